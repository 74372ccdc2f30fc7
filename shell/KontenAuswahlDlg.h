#pragma once
// CKontenAuswahlDlg: one account out of a list filtered by kind on four tabs
// (all, finance, income, expense); accounts can be added and edited from
// inside. The tab used last is kept for the program run.
#include "dialogs/NewDialog.h"
#include "platform/Arrays.h"

class CNewListCtrl3;
struct CKontoInfo;

class CKontenAuswahlDlg : public CNewDialog
{
public:
    explicit CKontenAuswahlDlg(CWnd* parent);

    int32_t m_ustAn = 1;            ///< option 5, read at construction
    int32_t m_result = 0;           ///< the chosen account's number after OK

    /// The tab shown: 0 all, 1 finance, 2 income, 3 expense accounts.
    static int& TabFilter();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTab();
    void OnNeu();
    void OnBearbeiten();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CNewListCtrl3* GetList();
    int ListNumber() const { return m_ustAn ? 5 : 6; }
    void Fill();
    void SetRow(int row, DWORD id);
    void UpdateButtons();
    /// Shows the tab of kind \p art unless the current tab shows it; selects record \p id.
    void ShowKonto(int art, DWORD id);

    CUIntArray m_breiten;   ///< column widths in characters
};

/// The account field of an entry dialog: the user picks an account in the
/// chooser. Confirmed, \p konto is its number (0 when none was picked) and
/// \p text the field's text, and the result is true; \p info points to its
/// entry in the chart of accounts, or is null for a number the chart does
/// not hold.
bool ChooseKontoField(CWnd* parent, int32_t& konto, CString& text, const CKontoInfo*& info);
/// The account field after the user typed into it: \p konto is the number
/// at the start of \p text (0 without one). For an account of the chart
/// \p text becomes its field text and the result is its entry; otherwise
/// \p text stays and the result is null.
const CKontoInfo* ReadKontoField(CString& text, int32_t& konto);
