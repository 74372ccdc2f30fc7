#pragma once
// The dialogs in which the user picks a data file. None opens a file: each
// leaves a path for its caller.
//   COpenDlg: the recent files, the file dialog (opened at once over the
//     list) and the disk search.
//   CErrorOpenDlg / CNeuOderOeffnenDlg: after a file could not be opened
//     (missing, not writable, password not given): try again, another file
//     or a new bookkeeping.
//   COpenTvlXDlg: where a package is to be unpacked.
#include "controls/MultiListCtrl.h"
#include "dialogs/NewDialog.h"

class CNewListCtrl3;

class COpenDlg : public CNewDialog
{
public:
    explicit COpenDlg(CWnd* parent);

    CString m_pfad;   ///< after IDOK: the chosen file (never empty)

    /// The size of a file as the list shows it: whole KB, rounded up.
    static unsigned long SizeInKb(int64_t bytes);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnWaehlen();
    void OnSuchen();
    void OnDateiOeffnen();
    void OnAusListeEntfernen();
    void OnUpdateSelected(CCmdUI* pCmdUI);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CNewListCtrl3* GetList();
    void Fill();
    void UpdateSelection();

    CMultiListCtrl m_list;   ///< the recent files, two lines a row, no symbols
};

/// The choice after a data file could not be opened (missing or not
/// writable): message 131 with the path, "Wiederholen", another file or a
/// new bookkeeping. IDOK: the caller tries m_pfad (again); IDCANCEL ends.
class CErrorOpenDlg : public CNewDialog
{
public:
    explicit CErrorOpenDlg(CWnd* parent) : CErrorOpenDlg(parent, 135) {}

    CString m_pfad;
    /// Why the file was not opened, shown instead of the dialog's own text
    /// when not empty.
    CString m_text;

protected:
    CErrorOpenDlg(CWnd* parent, UINT templateId);
    BOOL OnInitDialog() override;
    void OnAndere();
    void OnNeu();
    DECLARE_MESSAGE_MAP()
};

/// The same choice after the password was not given (or m_text).
class CNeuOderOeffnenDlg : public CErrorOpenDlg
{
public:
    explicit CNeuOderOeffnenDlg(CWnd* parent) : CErrorOpenDlg(parent, 136) {}
};

/// Asks where the package m_paket is to be unpacked; after IDOK m_ziel is
/// the path of the data file (its documents go beside it into ".files").
class COpenTvlXDlg : public CNewDialog
{
public:
    explicit COpenTvlXDlg(CWnd* parent);

    CString m_paket;
    CString m_ziel;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOrdner();
    DECLARE_MESSAGE_MAP()
};
