#pragma once
// CMultiEditDlg: the collective booking of several marked bank
// transactions: what is marked (count, dates, sum, fees), one account and
// VAT rate for all of them, an account for the fees they contain, and
// which transaction texts become the booking text. The page books them.
#include <vector>

#include "controls/AutoComboBox2.h"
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
    void OnGebuehrKillFocus();
    void OnAuswahl();
    void OnGebuehrAuswahl();
    /// The account chooser for one of the two account fields: the chosen
    /// account goes into \p kontoText and its VAT rate into \p ustSatz.
    void ChooseKonto(CString& kontoText, int32_t& ustSatz);
    void OnEuLand();
    void OnUstKillFocus();
    /// The EU-country link as the main account asks; the account boxes
    /// show the starts of their texts.
    void UpdateEuLand();
    /// Without fees the rows below the fee row move up by its height and
    /// the dialog is that much shorter.
    void ShortenWithoutFees();
    /// The number at the start of the main account's text; 0 without one.
    int32_t HauptNummer() const;
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_ustAn = 1;
    bool m_gebuehren = false;
    int m_einnahmen = 0;
    int m_ausgaben = 0;
    CString m_kontoText;
    CString m_gebuehrText;
    CAutoComboBox2 m_kontoCombo, m_gebuehrCombo;
};

/// The text of an EU-country link: "<link>Belgien (BE)</link>", or
/// "Kein EU-Land" in red for -1.
CString EuLandLinkText(int32_t euLand);
/// The VAT rate of EU country \p euLand for account \p konto: its reduced
/// rate when the account asks for it, else its standard rate (also when
/// \p konto is 0 or not in the directory); 0 for no country.
int32_t EuLandSatzFuer(int32_t konto, int32_t euLand);
/// Clicking an EU-country link: a popup under \p link with "Kein EU-Land"
/// and the 28 countries. True when something was chosen: \p euLand is the
/// country (-1 for "Kein EU-Land") and \p ustSatz its rate for \p konto
/// (0 for none). False when dismissed; nothing changes.
bool ChooseEuLandLink(CWnd* parent, CWnd* link, int32_t konto, int32_t& euLand, int32_t& ustSatz);
/// The country whose code was typed into a VAT field: \p typed upper-cased
/// is two characters, the first A-Z, and a country's code. Its index, else -1.
int32_t EuLandAusCode(CString typed);

/// An account combo box the user is not typing in shows the start of its
/// text: a long account name keeps its number in sight.
void ShowKontoAnfang(CComboBox& combo);

/// After message 453: the EU country of an account booked with another EU
/// country's VAT, chosen from a popup under \p anchor ("Kein EU-Land" and
/// the 28 countries). True when a country was chosen: \p euLand is its
/// index and \p ustSatz its reduced or standard rate as account \p konto asks.
bool ChooseEuLandFor(CWnd* parent, CWnd* anchor, int32_t konto, int32_t& euLand, int32_t& ustSatz);
