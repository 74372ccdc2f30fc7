#pragma once
// CMultiEditDlg: the collective booking of several marked bank
// transactions: what is marked (count, dates, sum, fees), one account and
// VAT rate for all of them, an account for the fees they contain, and
// which transaction texts become the booking text. The page books them.
#include <vector>

#include "controls/AutoComboBox2.h"
#include "dialogs/NewDialog.h"
#include "shell/KontoFelder.h"   // the account fields and EU-country helpers it uses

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
    // Each field's kill-focus handler reads that field alone; the rates are
    // refused when they are left.
    void OnKontoKillFocus();
    void OnGebuehrKillFocus();
    void OnGebuehrUstKillFocus();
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
