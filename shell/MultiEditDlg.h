#pragma once
// CMultiEditDlg: the collective booking of several marked bank
// transactions: what is marked (count, dates, sum, fees), one account and
// VAT rate for all of them, an account for the fees they contain, and
// which transaction texts become the booking text. The page books them.
#include <vector>

#include "dialogs/NewDialog.h"

class CMultiEditDlg : public CNewDialog
{
public:
    explicit CMultiEditDlg(CWnd* parent);

    // Set by the caller.
    int32_t m_finanzkonto = 0;
    DWORD m_kontoId = 0;
    std::vector<DWORD> m_ids;

    // Read back after IDOK.
    int32_t m_hauptKonto = 0;
    int32_t m_hauptUstSatz = 0;
    int32_t m_gebuehrKonto = 0;
    int32_t m_gebuehrUstSatz = 0;
    int32_t m_euLand = -1;
    BOOL m_auftraggeber = 1;
    BOOL m_verwendung = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnKontoKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_ustAn = 1;
    bool m_gebuehren = false;
    int m_einnahmen = 0;
    int m_ausgaben = 0;
    CString m_kontoText;
    CString m_gebuehrText;
};

/// After message 453: the EU country of an account booked with another EU
/// country's VAT, chosen from a popup under \p anchor ("Kein EU-Land" and
/// the 28 countries). True when a country was chosen: \p euLand is its
/// index and \p ustSatz its reduced or standard rate as account \p konto asks.
bool ChooseEuLandFor(CWnd* parent, CWnd* anchor, int32_t konto, int32_t& euLand, int32_t& ustSatz);
