#pragma once
// CKontenDlg: page 0, the chart of accounts. It lists every ledger account
// of the open file; accounts are created, edited, replaced in all bookings,
// deleted (bookings still using one move to a replacement in one step) and
// de-duplicated here, and the list prints itself. Every change is written
// at once and mirrored in the account directory.
#include "dialogs/BasicDlg.h"
#include "platform/Arrays.h"

class CKonto;
class CNewListCtrl3;

class CKontenDlg : public CBasicDlg
{
public:
    CKontenDlg();

    CNewListCtrl3* GetList();
    /// Fills the list and the account directory from the stored accounts.
    void Refresh();
    /// 1 with the VAT column, 0 without: the key of the stored widths.
    int ListNumber() const { return m_ustAn ? 1 : 0; }
    /// Heading fixed, the list takes the rest.
    void ApplyLayout() override;

protected:
    BOOL OnInitDialog() override;
    void OnNeu();
    void OnBearbeiten();
    void OnUpdateBearbeiten(CCmdUI* pCmdUI);
    void OnLoeschen();
    void OnUpdateLoeschen(CCmdUI* pCmdUI);
    void OnErsetzen();
    void OnDoppelteLoeschen();
    void OnDrucken();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    /// Writes the cells and the image of \p row from \p konto.
    void SetRow(int row, const CKonto& konto);

    int32_t m_ustAn = 1;          ///< option 5 when the page was made
    CUIntArray m_breiten;         ///< preferred widths in characters
};
