#pragma once
// The dialogs of the recognition rules: the rule list, the rule editor
// (CRegel::Edit) with its criteria and booking dialogs.
#include "banking/Regel.h"
#include "controls/AutoComboBox2.h"
#include "dialogs/NewDialog.h"
#include "foundation/MyArrays.h"
#include "resources/resource.h"

class CNewListCtrl3;

/// The criteria of a rule: six switches with their texts and the amount.
class RegelErkennungDlg : public CNewDialog
{
public:
    explicit RegelErkennungDlg(CWnd* parent);

    BOOL m_betragAn = 0, m_nameAn = 0, m_zweckAn = 0, m_credAn = 0, m_mandatAn = 0, m_nichtAn = 0;
    int32_t m_betrag = 0;
    CString m_name, m_zweck, m_cred, m_mandat, m_nicht;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateEnabled();
    DECLARE_MESSAGE_MAP()
};

/// How a recognised transaction is booked: amount method, accounts, text
/// modes, VAT rates, fixed texts and the fixed amount.
class CRegelBuchenEditDlg : public CNewDialog
{
public:
    explicit CRegelBuchenEditDlg(CWnd* parent);

    int32_t m_methode = 0;
    int32_t m_hauptKonto = 0, m_gebuehrKonto = 0;
    int32_t m_hauptTextArt = 0, m_gebuehrTextArt = 0;
    int32_t m_hauptUstSatz = 0, m_gebuehrUstSatz = 0;
    int32_t m_festBetrag = 0;
    int32_t m_euLand = -1;
    int32_t m_neueKontoArt = 1;   ///< kind of an account created from here
    CString m_hauptText, m_gebuehrText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void UpdateLayout();
    // Each field's kill-focus handler reads that field alone; the rates and
    // the fixed amount are refused when they are left.
    void OnKontoKillFocus(int id);
    void OnHauptKontoKillFocus() { OnKontoKillFocus(IDC_RB_KONTO); }
    void OnGebuehrKontoKillFocus() { OnKontoKillFocus(IDC_RB_GKONTO); }
    void OnWaehlen(int id);
    void OnHauptWaehlen() { OnWaehlen(IDC_RB_KONTO); }
    void OnGebuehrWaehlen() { OnWaehlen(IDC_RB_GKONTO); }
    /// Takes account \p text (as typed or chosen) into the main or fee
    /// account: number, shown text, standard text and VAT rate.
    void TakeKonto(int id, CString text);
    void OnEuLand();
    void OnUstKillFocus();
    void OnGebuehrUstKillFocus() { TakeLeftField(IDC_RB_GUST); }
    void OnFestBetragKillFocus() { TakeLeftField(IDC_RB_FIX); }
    /// True when the main account is an income account booked with the VAT
    /// of another EU country.
    bool IsEuHauptKonto() const;
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_ustAn = 1;
    CString m_hauptKontoText, m_gebuehrKontoText;
    CAutoComboBox2 m_hauptCombo, m_gebuehrCombo;
};

/// One rule: name, direction, bank account, and the summaries that open
/// the criteria and booking dialogs.
class CRegelEditDlg : public CNewDialog
{
public:
    explicit CRegelEditDlg(CWnd* parent);

    CRegel m_regel;   ///< the rule's fields; the reserved ones are not used

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void UpdateSummaries();
    /// The hint picture before the booking summary, shown while no main
    /// account is set; the summary starts after it then.
    void ShowBuchungHinweis(bool show);
    void OnBankkonto();
    void OnErkennung();
    void OnBuchung();
    DECLARE_MESSAGE_MAP()

private:
    CChoiceList m_konten;
};

/// The forgetting period: ticked with the months, or off.
class VergessenDlg : public CNewDialog
{
public:
    explicit VergessenDlg(CWnd* parent);

    BOOL m_an = 0;
    int32_t m_monate = 13;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateEnabled();
    void OnMonateKillFocus();
    DECLARE_MESSAGE_MAP()
};

/// The list of all rules: new, edit, delete, and the forgetting period.
class CRegelnDlg : public CNewDialog
{
public:
    explicit CRegelnDlg(CWnd* parent);

    BOOL m_geaendert = 0;
    int32_t m_vergessen = 0;   ///< data.ini "ForgetMonth"

    CNewListCtrl3* GetList();

protected:
    BOOL OnInitDialog() override;
    void SetRow(int row, const CRegel& r);
    void UpdateButtons();
    void UpdateVergessen();
    void OnNeu();
    void OnBearbeiten();
    void OnLoeschen();
    void OnVergessen();
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    /// The list reports a changed selection (a click, a key).
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
