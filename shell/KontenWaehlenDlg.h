#pragma once
// CKontenWaehlenDlg: a check list of all accounts; the accounts left
// unticked are not evaluated by a report.
#include "dialogs/NewDialog.h"
#include "foundation/MyArrays.h"

class CNewListCtrl3;

class CKontenWaehlenDlg : public CNewDialog
{
public:
    explicit CKontenWaehlenDlg(CWnd* parent);

    CString m_titel;
    /// In: the accounts shown unticked; out after OK: those left unticked.
    CMyDWordArray m_ausgeschlossen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAlle();
    void OnKeine();
    DECLARE_MESSAGE_MAP()

private:
    CNewListCtrl3* GetList();
    void CheckAll(int state);
};
