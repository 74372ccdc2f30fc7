#pragma once
// LaenderDlg: the page of the EU countries with their standard and reduced
// VAT rates (page 12). A country's rates are changed in LandEditDlg and
// stored at once as the country's EuLand record; the process-wide list is
// updated in place, so every other page sees the new rates.
#include "dialogs/BasicDlg.h"

class CNewListCtrl3;

class LaenderDlg : public CBasicDlg
{
public:
    LaenderDlg();

    CNewListCtrl3* GetList();

protected:
    BOOL OnInitDialog() override;
    void OnEdit();
    void OnUpdateEdit(CCmdUI* pCmdUI);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void Fill();
    void SetRow(int row, int32_t index);
};
