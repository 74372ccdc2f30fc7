#pragma once
// CExportOptionDlg: all ledger accounts with their export options; a row is
// edited in CKontoExportEditDlg and saved at once.
#include "dialogs/NewDialog.h"

class CKonto;
class CNewListCtrl3;

class CExportOptionDlg : public CNewDialog
{
public:
    explicit CExportOptionDlg(CWnd* parent);

    int32_t m_changed = 0;          ///< 1 once an account was changed

protected:
    BOOL OnInitDialog() override;
    void OnBearbeiten();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CNewListCtrl3* GetList();
    void SetRow(int row, const CKonto& konto);
};
