#pragma once
// SaldoDlg: the opening balance of a finance account, the balance before its
// first booking. When the shown period starts later, the bookings before it
// and the balance on the day before it are shown too, so that the user sees
// how the opening balance carries through. The caller stores the balance.
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class SaldoDlg : public CNewDialog
{
public:
    explicit SaldoDlg(CWnd* parent);

    CDatum m_datum;                 ///< the account's first booking (today without one)
    int32_t m_konto = 0;
    int32_t m_anfangsbestand = 0;
    CDatum m_periodeDatum;          ///< the day before the shown period
    int32_t m_buchungenVorher = 0;  ///< sum of the bookings before the period

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnBetragKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSummen();
};
