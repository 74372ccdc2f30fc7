#pragma once
// CUniRechnerDlg: the pocket calculator with which the user works out an
// amount for the field that opened it. "=" (and Enter) computes and stays
// open; "OK" computes and hands the result over in hundredths.
#include <cstdint>

#include "dialogs/NewDialog.h"
#include "dialogs/RechnerLogik.h"

class CUniRechnerDlg : public CNewDialog
{
public:
    explicit CUniRechnerDlg(CWnd* parent);

    /// The result in hundredths (0 when it does not fit into 32 bits).
    int32_t GetBetrag() const { return m_logik.GetBetrag(); }
    const CRechnerLogik& GetLogik() const { return m_logik; }

protected:
    BOOL OnInitDialog() override;
    /// "=": computes; the dialog stays open.
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDigit(UINT id);
    void OnOperator(UINT id);
    void OnComma();
    void OnPercent();
    void OnClear();
    void OnClearAll();
    /// "OK": computes and ends with IDOK, unless the result is too large for an amount.
    void OnTakeOver();
    void ShowDisplay();
    DECLARE_MESSAGE_MAP()

    CRechnerLogik m_logik;
};

/// Runs the calculator; true with the result in \p betrag (hundredths) on
/// OK, false and \p betrag unchanged on Cancel.
bool RunCalculator(int32_t& betrag, CWnd* parent);
