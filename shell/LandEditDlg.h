#pragma once
// LandEditDlg: the standard and reduced VAT rate of one EU country.
// EuLand::Edit fills it from the record and copies the rates back on OK;
// the rates are not range-checked, 0 is a valid rate.
#include "dialogs/NewDialog.h"

class LandEditDlg : public CNewDialog
{
public:
    explicit LandEditDlg(CWnd* parent);

    int32_t m_index = 0;       ///< country index 0..27
    int32_t m_standard = 0;    ///< hundredths of a percent
    int32_t m_ermaessigt = 0;  ///< hundredths of a percent

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ReformatOnKillFocus();
    DECLARE_MESSAGE_MAP()
};
