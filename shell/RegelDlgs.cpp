/*
 * Lets the user list, create, edit and delete the rules that recognise bank transactions and say
 * how to book them. The list dialog loads a rule by the record id kept in its row and calls
 * CRegel::Edit, which runs the rule dialog on a copy; that one in turn hands groups of fields to
 * the criteria and booking dialogs and takes them back after OK. Edit changes the object in
 * memory, and the list then inserts or saves the record and refreshes its row. A further small
 * dialog sets after how many months rules are forgotten.
 */
#include "shell/RegelDlgs.h"

#include <algorithm>
#include <vector>

#include "banking/BankingKonto.h"
#include "cashbook/KontoText.h"
#include "controls/NewCheckBox.h"
#include "controls/ListMessages.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/KontoFelder.h"
#include "shell/MultiEditDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

/// "1200 Bank", or the formatted number alone for an unknown account.
CString KontoAnzeige(int32_t nummer)
{
    // Zero and negative numbers mean that no account is set.
    if (nummer <= 0)
        return CString();
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    if (dir.FindIndex(nummer) < 0)
        return FormatKontonummer(nummer);
    CString s;
    s.Format("%s %s", FormatKontonummer(nummer).GetString(), dir.Get(nummer).m_bezeichnung.GetString());
    return s;
}

// The position of a text in the list is the value stored in the rule, so the order of ids must not
// change. A control that is not a combo box is left alone.
void FillCombo(CWnd* wnd, std::initializer_list<UINT> ids, int selected)
{
    auto* combo = dynamic_cast<CComboBox*>(wnd);
    if (!combo)
        return;
    combo->ResetContent();
    for (UINT id : ids)
        combo->AddString(LoadStringId(id));
    combo->SetCurSel(selected);
}

int ComboSel(CWnd* wnd, int fallback)
{
    auto* combo = dynamic_cast<CComboBox*>(wnd);
    const int sel = combo ? combo->GetCurSel() : -1;
    // A combo box without a selection reports -1, which becomes the fallback here.
    return sel >= 0 ? sel : fallback;
}

}  // namespace

// --- criteria -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(RegelErkennungDlg, CNewDialog)
    ON_BN_CLICKED(IDC_ERK_BETRAG_AN, &RegelErkennungDlg::UpdateEnabled)
    ON_BN_CLICKED(IDC_ERK_NAME_AN, &RegelErkennungDlg::UpdateEnabled)
    ON_BN_CLICKED(IDC_ERK_ZWECK_AN, &RegelErkennungDlg::UpdateEnabled)
    ON_BN_CLICKED(IDC_ERK_CRED_AN, &RegelErkennungDlg::UpdateEnabled)
    ON_BN_CLICKED(IDC_ERK_MANDAT_AN, &RegelErkennungDlg::UpdateEnabled)
    ON_BN_CLICKED(IDC_ERK_NICHT_AN, &RegelErkennungDlg::UpdateEnabled)
END_MESSAGE_MAP()

RegelErkennungDlg::RegelErkennungDlg(CWnd* parent) : CNewDialog(IDD_REGEL_ERKENNUNG, parent) {}

BOOL RegelErkennungDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    UpdateData(FALSE);
    // UpdateEnabled asks the check boxes in the window and not the members, so it has to follow
    // UpdateData(FALSE).
    UpdateEnabled();
    return TRUE;
}

void RegelErkennungDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ERK_BETRAG_AN, m_betragAn);
    DDX_Check(pDX, IDC_ERK_NAME_AN, m_nameAn);
    DDX_Check(pDX, IDC_ERK_ZWECK_AN, m_zweckAn);
    DDX_Check(pDX, IDC_ERK_CRED_AN, m_credAn);
    DDX_Check(pDX, IDC_ERK_MANDAT_AN, m_mandatAn);
    DDX_Check(pDX, IDC_ERK_NICHT_AN, m_nichtAn);
    CString waehrung;
    DDX_BetragWaehrung(pDX, IDC_ERK_BETRAG, m_betrag, waehrung, GetWaehrung());
    DDX_Text(pDX, IDC_ERK_NAME, m_name);
    DDX_Text(pDX, IDC_ERK_ZWECK, m_zweck);
    DDX_Text(pDX, IDC_ERK_CRED, m_cred);
    DDX_Text(pDX, IDC_ERK_MANDAT, m_mandat);
    DDX_Text(pDX, IDC_ERK_NICHT, m_nicht);
}

// Unticking a criterion merely greys its field. The text stays, is still exchanged and goes back
// into the rule, so ticking the box again later brings it back.
void RegelErkennungDlg::UpdateEnabled()
{
    const std::pair<int, int> kPaare[] = {{IDC_ERK_BETRAG_AN, IDC_ERK_BETRAG}, {IDC_ERK_NAME_AN, IDC_ERK_NAME},
                                          {IDC_ERK_ZWECK_AN, IDC_ERK_ZWECK},   {IDC_ERK_CRED_AN, IDC_ERK_CRED},
                                          {IDC_ERK_MANDAT_AN, IDC_ERK_MANDAT}, {IDC_ERK_NICHT_AN, IDC_ERK_NICHT}};
    for (const auto& [box, edit] : kPaare)
        GetDlgItem(edit)->EnableWindow(IsDlgButtonChecked(box) == BST_CHECKED);
}

// --- booking ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRegelBuchenEditDlg, CNewDialog)
    ON_CBN_SELCHANGE(IDC_RB_METHODE, &CRegelBuchenEditDlg::UpdateLayout)
    ON_CBN_SELCHANGE(IDC_RB_TEXTART, &CRegelBuchenEditDlg::UpdateLayout)
    ON_CBN_SELCHANGE(IDC_RB_GTEXTART, &CRegelBuchenEditDlg::UpdateLayout)
    ON_CBN_KILLFOCUS(IDC_RB_KONTO, &CRegelBuchenEditDlg::OnHauptKontoKillFocus)
    ON_CBN_KILLFOCUS(IDC_RB_GKONTO, &CRegelBuchenEditDlg::OnGebuehrKontoKillFocus)
    ON_BN_CLICKED(IDC_RB_WAEHLEN, &CRegelBuchenEditDlg::OnHauptWaehlen)
    ON_BN_CLICKED(IDC_RB_GWAEHLEN, &CRegelBuchenEditDlg::OnGebuehrWaehlen)
    ON_BN_CLICKED(IDC_RB_EULAND, &CRegelBuchenEditDlg::OnEuLand)
    ON_EN_KILLFOCUS(IDC_RB_UST, &CRegelBuchenEditDlg::OnUstKillFocus)
    ON_EN_KILLFOCUS(IDC_RB_GUST, &CRegelBuchenEditDlg::OnGebuehrUstKillFocus)
    ON_EN_KILLFOCUS(IDC_RB_FIX, &CRegelBuchenEditDlg::OnFestBetragKillFocus)
END_MESSAGE_MAP()

CRegelBuchenEditDlg::CRegelBuchenEditDlg(CWnd* parent) : CNewDialog(IDD_REGEL_BUCHEN, parent)
{
    // Whether the bookkeeping uses VAT is read once here; without it UpdateLayout hides the rates
    // and the EU country link.
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
}

// Order matters: the account texts are made from the numbers before UpdateData shows them, and the
// combo boxes are filled before UpdateLayout reads them back into the members. Called on empty
// boxes, UpdateLayout would set the method and both text kinds to 0.
BOOL CRegelBuchenEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    m_hauptKontoText = KontoAnzeige(m_hauptKonto);
    m_gebuehrKontoText = KontoAnzeige(m_gebuehrKonto);
    InitKontoCombo(m_hauptCombo, IDC_RB_KONTO, *this);
    InitKontoCombo(m_gebuehrCombo, IDC_RB_GKONTO, *this);
    FillCombo(GetDlgItem(IDC_RB_METHODE), {29991, 29992, 29993}, std::clamp(m_methode, 0, 2));
    FillCombo(GetDlgItem(IDC_RB_TEXTART), {29994, 29995, 29996, 29997, 29998}, std::clamp(m_hauptTextArt, 0, 4));
    FillCombo(GetDlgItem(IDC_RB_GTEXTART), {29994, 29995, 29996, 29997, 29998}, std::clamp(m_gebuehrTextArt, 0, 4));
    UpdateData(FALSE);
    UpdateLayout();
    return TRUE;
}

// The method and the two text kinds are missing here on purpose of UpdateLayout, which fetches
// them from their combo boxes.
void CRegelBuchenEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RB_KONTO, m_hauptKontoText);
    DDX_Text(pDX, IDC_RB_GKONTO, m_gebuehrKontoText);
    DDX_Percent(pDX, IDC_RB_UST, m_hauptUstSatz);
    DDX_Percent(pDX, IDC_RB_GUST, m_gebuehrUstSatz);
    DDX_Text(pDX, IDC_RB_TEXT, m_hauptText);
    DDX_Text(pDX, IDC_RB_GTEXT, m_gebuehrText);
    DDX_Betrag(pDX, IDC_RB_FIX, m_festBetrag, GetWaehrung());
}

// True for a known income account marked for the VAT of another EU country. Only then do the
// country link and the country code in the rate field apply.
bool CRegelBuchenEditDlg::IsEuHauptKonto() const
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    if (m_hauptKonto <= 0 || dir.FindIndex(m_hauptKonto) < 0)
        return false;
    const CKontoInfo& konto = dir.Get(m_hauptKonto);
    return konto.m_art == CKonto::ART_EINNAHME && konto.m_euUstAnderesLand;
}

// Takes the three combo box choices into the members and then shows what they call for. Method 0
// needs the main account alone, method 1 adds the fee account, and method 2 splits the amount and
// also shows the fixed amount. Since every choice is read here, OnOK calls this as well before it
// closes.
void CRegelBuchenEditDlg::UpdateLayout()
{
    m_methode = ComboSel(GetDlgItem(IDC_RB_METHODE), 0);
    m_hauptTextArt = ComboSel(GetDlgItem(IDC_RB_TEXTART), 0);
    m_gebuehrTextArt = ComboSel(GetDlgItem(IDC_RB_GTEXTART), 0);
    const bool split = m_methode == 2, gebuehr = m_methode >= 1;
    CString head;
    head.Format("<h1><blue>%s", LoadStringId(split ? 29968 : 29967).GetString());
    SetDlgItemText(IDC_RB_HEAD1, head);
    head.Format("<h1><blue>%s", LoadStringId(split ? 29969 : 29966).GetString());
    SetDlgItemText(IDC_RB_HEAD2, head);
    const auto show = [this](int id, bool on) { GetDlgItem(id)->ShowWindow(on ? SW_SHOW : SW_HIDE); };
    show(IDC_RB_FIX, split);
    show(IDC_RB_FIX_LABEL, split);
    show(IDC_RB_HINWEIS, !split);
    for (int id : {IDC_RB_HEAD2, IDC_RB_GKONTO_LABEL, IDC_RB_GKONTO, IDC_RB_GWAEHLEN, IDC_RB_GTEXTART})
        show(id, gebuehr);
    show(IDC_RB_GUST, gebuehr && m_ustAn);
    show(IDC_RB_GUST_LABEL, gebuehr && m_ustAn);
    // The last two of the five text kinds, 3 and 4, use a text typed by the user, so the field
    // appears for these.
    show(IDC_RB_GTEXT, gebuehr && m_gebuehrTextArt >= 3);
    show(IDC_RB_TEXT, m_hauptTextArt >= 3);
    show(IDC_RB_UST, m_ustAn != 0);
    show(IDC_RB_UST_LABEL, m_ustAn != 0);
    ShowEuLandLink(*this, IDC_RB_EULAND, m_ustAn && IsEuHauptKonto(), m_euLand);
    if (m_helpCtrl.GetSafeHwnd()) {
        // One help text per method: 243 for method 0 up to 245 for method 2.
        m_helpCtrl.SetWindowText(LoadStringId(243 + UINT(std::clamp(m_methode, 0, 2))));
        m_helpCtrl.Invalidate();
    }
    ShowKontoAnfang(m_hauptCombo);
    ShowKontoAnfang(m_gebuehrCombo);
}

// Takes over as much as the text gives. Without a number nothing changes here, and OnOK resolves
// the text later. An unknown number is kept with its text, but rate and booking text stay. A known
// account also brings its rate and, if it has one, its standard booking text.
void CRegelBuchenEditDlg::TakeKonto(int id, CString text)
{
    const bool haupt = id == IDC_RB_KONTO;
    int32_t nummer = 0, satz = 0;
    CString standard;
    // The EU country bears on the main account alone; the fee account passes -1 in its place.
    const bool bekannt = ParseKontoText(text, nummer, satz, standard, haupt ? m_euLand : -1);
    if (nummer <= 0)
        return;
    (haupt ? m_hauptKonto : m_gebuehrKonto) = nummer;
    (haupt ? m_hauptKontoText : m_gebuehrKontoText) = text;
    if (!bekannt)
        return;
    (haupt ? m_hauptUstSatz : m_gebuehrUstSatz) = satz;
    if (!standard.IsEmpty())
        (haupt ? m_hauptText : m_gebuehrText) = standard;
}

void CRegelBuchenEditDlg::OnKontoKillFocus(int id)
{
    const bool haupt = id == IDC_RB_KONTO;
    const CString alt = haupt ? m_hauptKontoText : m_gebuehrKontoText;
    // Only a changed account brings its rate: a rate typed since stays.
    if (!UpdateField(id) || (haupt ? m_hauptKontoText : m_gebuehrKontoText) == alt)
        return;
    const CString text = haupt ? m_hauptKontoText : m_gebuehrKontoText;
    const int textId = haupt ? IDC_RB_TEXT : IDC_RB_GTEXT;
    // Reads the booking text before it is written back below; otherwise a text typed just before
    // would be lost.
    UpdateField(textId);   // the text has no handler of its own
    if (text.IsEmpty())
        (haupt ? m_hauptKonto : m_gebuehrKonto) = 0;
    else
        TakeKonto(id, text);
    // Writes back just the fields that the account can change, so the other side's fields keep
    // what was typed.
    for (int shown : {id, textId, haupt ? IDC_RB_UST : IDC_RB_GUST})
        UpdateField(shown, FALSE);
    UpdateLayout();
}

// Number and text are taken from the choice. The rate follows only if the account's details came
// with it; konto may be null, and then the old rate stays.
void CRegelBuchenEditDlg::OnWaehlen(int id)
{
    int32_t nummer = 0;
    CString text;
    const CKontoInfo* konto = nullptr;
    if (!ChooseKontoFor(*this, nummer, text, konto))
        return;
    if (id == IDC_RB_KONTO) {
        m_hauptKonto = nummer;
        m_hauptKontoText = text;
        if (konto)
            m_hauptUstSatz = konto->m_euUstAnderesLand ? EuLandSatzFuer(nummer, m_euLand) : konto->m_ustSatz;
    } else {
        // The fee account books at its own rate, whatever its kind.
        m_gebuehrKonto = nummer;
        m_gebuehrKontoText = text;
        if (konto)
            m_gebuehrUstSatz = konto->m_ustSatz;
    }
    UpdateData(FALSE);
    UpdateLayout();
}

void CRegelBuchenEditDlg::OnEuLand()
{
    // UpdateLayout renews the link, whose text depends on m_euLand.
    if (ChooseEuLandIn(*this, IDC_RB_EULAND, [this] { return m_hauptKonto; }, m_euLand, m_hauptUstSatz))
        UpdateLayout();
}

// For an EU income account the field is first offered to TakeEuLandCode. If that declines, or for
// any other account, the entry is taken like that of an ordinary rate field.
void CRegelBuchenEditDlg::OnUstKillFocus()
{
    const auto konto = [this] { return m_hauptKonto; };
    if (IsEuHauptKonto() && TakeEuLandCode(*this, IDC_RB_UST, konto, m_euLand, m_hauptUstSatz))
        UpdateLayout();
    else
        TakeLeftField(IDC_RB_UST);
}

// Nothing closes until both account texts are resolved; a failure puts the cursor into the account
// field concerned. The country is confirmed last, because ConfirmEuLand needs the final main
// account number.
void CRegelBuchenEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    UpdateLayout();
    CBuchungFragenDlg fragen(this);
    if (!ResolveKontoText(m_hauptKontoText, m_hauptKonto, m_neueKontoArt, fragen)) {
        GotoDlgCtrl(GetDlgItem(IDC_RB_KONTO));
        return;
    }
    if (!ResolveKontoText(m_gebuehrKontoText, m_gebuehrKonto, m_neueKontoArt, fragen)) {
        GotoDlgCtrl(GetDlgItem(IDC_RB_GKONTO));
        return;
    }
    if (!ConfirmEuLand(*this, IDC_RB_KONTO, m_hauptKonto, m_euLand, m_hauptUstSatz))
        return;
    EndDialog(IDOK);
}

// --- one rule -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRegelEditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_REGEL_BANKKONTO, &CRegelEditDlg::OnBankkonto)
    ON_BN_CLICKED(IDC_REGEL_KRITERIEN, &CRegelEditDlg::OnErkennung)
    ON_BN_CLICKED(IDC_REGEL_ERKENNUNG_BTN, &CRegelEditDlg::OnErkennung)
    ON_BN_CLICKED(IDC_REGEL_BUCHUNG, &CRegelEditDlg::OnBuchung)
    ON_BN_CLICKED(IDC_REGEL_BUCHEN_BTN, &CRegelEditDlg::OnBuchung)
END_MESSAGE_MAP()

CRegelEditDlg::CRegelEditDlg(CWnd* parent) : CNewDialog(IDD_REGEL_EDIT, parent) {}

// The bank accounts have to be collected before UpdateSummaries, which looks up the name for the
// rule's stored account id in m_konten.
BOOL CRegelEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_helpCtrl.GetSafeHwnd())
        m_helpCtrl.SetWindowText(m_helpCtrl.GetWindowTextString() + LoadStringId(247) + LoadStringId(248));
    FillCombo(GetDlgItem(IDC_REGEL_RICHTUNG), {29988, 29989, 29990}, std::clamp(m_regel.m_richtung, 0, 2));
    CBankingKonto konto;
    while (konto.ReadNext())
        m_konten.Add(konto.m_bezeichnung, int32_t(konto.GetId()), konto.m_symbol, "");
    m_konten.SortByName();
    UpdateData(FALSE);
    UpdateSummaries();
    return TRUE;
}

void CRegelEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REGEL_NAME, m_regel.m_name);
    // The direction is set once when the combo box is filled, so it is exchanged in one direction
    // only: from the window into the rule.
    if (pDX->m_bSaveAndValidate)
        m_regel.m_richtung = ComboSel(GetDlgItem(IDC_REGEL_RICHTUNG), 0);
}

// Rebuilds the three clickable summaries, bank account, criteria and booking, from m_regel. Every
// handler that changes the rule ends here, so the window and the rule agree.
void CRegelEditDlg::UpdateSummaries()
{
    const CRegel& r = m_regel;
    CString text;
    if (r.m_kontoFilter) {
        // The bank account of the filter may no longer be in the list; text 29973 then stands in
        // for its name.
        const int i = m_konten.FindData(r.m_kontoId);
        CString link;
        link.Format("<link>%s</link>", i >= 0 ? m_konten[i].name.GetString() : LoadStringId(29973).GetString());
        CString satz = LoadStringId(29971);
        satz.Replace("[BANKKONTO]", link);
        text = "<h1>" + satz;
    } else {
        text = "<h1>" + LoadStringId(29972);
    }
    SetDlgItemText(IDC_REGEL_BANKKONTO, text);

    std::vector<CString> zeilen;
    // Each active criterion becomes one line, shortened so that a long pattern does not fill the
    // window.
    const auto add = [&zeilen](UINT id, const CString& wert) {
        CString s;
        FormatStringId(s, id, ShortenText(wert).GetString());
        zeilen.push_back(s);
    };
    if (r.m_betragAktiv)
        add(29979, FormatBetragPlain(r.m_betrag, r.m_waehrung));
    if (r.m_nameAktiv)
        add(29980, r.m_nameMuster);
    if (r.m_zweckAktiv)
        add(29981, r.m_zweckMuster);
    if (r.m_credIdAktiv)
        add(29982, r.m_credIdText);
    if (r.m_mandatAktiv)
        add(29983, r.m_mandatText);
    if (r.m_ausschlussAktiv)
        add(29984, r.m_verwendungNicht);
    if (zeilen.empty()) {
        text.Format("<h1><link><red>%s</red></link>", LoadStringId(29974).GetString());
    } else {
        CString joined;
        // The bullet of the first line comes from the format string below, those of the later
        // lines from here.
        for (size_t i = 0; i < zeilen.size(); ++i)
            joined += (i ? "<br>* " : "") + zeilen[i];
        text.Format("<h1>* %s", joined.GetString());
    }
    SetDlgItemText(IDC_REGEL_KRITERIEN, text);

    // A missing main account is shown in red as something still to do. The fee account is named
    // only if the method uses one: with method 0 a number left from an earlier choice stays in the
    // rule but is not shown.
    if (r.m_hauptKonto <= 0)
        text.Format("<h1><link><red>%s</red></link>", LoadStringId(29975).GetString());
    else if (r.m_gebuehrKonto > 0 && r.m_betragsArt > 0)
        text.Format("<h1><link><green>%s</link> , <link><green>%s</link>", KontoAnzeige(r.m_hauptKonto).GetString(),
                    KontoAnzeige(r.m_gebuehrKonto).GetString());
    else
        text.Format("<h1><link><green>%s</link>", KontoAnzeige(r.m_hauptKonto).GetString());
    SetDlgItemText(IDC_REGEL_BUCHUNG, text);
    ShowBuchungHinweis(r.m_hauptKonto <= 0);
    for (int id : {IDC_REGEL_BANKKONTO, IDC_REGEL_KRITERIEN, IDC_REGEL_BUCHUNG})
        GetDlgItem(id)->Invalidate();
}

// Makes room for the hint picture beside the booking summary, or gives the room back. The new left
// edge is derived from the picture, which does not move, so repeated calls do not shift the
// summary further.
void CRegelEditDlg::ShowBuchungHinweis(bool show)
{
    CWnd* bild = GetDlgItem(IDC_REGEL_HINWEIS);
    CWnd* summary = GetDlgItem(IDC_REGEL_BUCHUNG);
    if (!bild || !summary)
        return;
    CRect b, s;
    bild->GetWindowRect(&b);
    ScreenToClient(&b);
    summary->GetWindowRect(&s);
    ScreenToClient(&s);
    // With the picture from 10 to 40, the summary starts at 40 + 30 / 3 = 50 while the hint shows
    // and at 10 otherwise. Its right edge stays, so the width makes up the difference.
    const int left = show ? b.right + b.Width() / 3 : b.left;
    if (s.left != left)
        summary->SetWindowPos(nullptr, left, s.top, s.right - left, s.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    bild->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRegelEditDlg::OnBankkonto()
{
    if (m_konten.GetSize() == 0)
        return;
    // "Alle Bankkonten" needs an id of its own to tell it from a dismissed
    // popup: one past every bank account's record id.
    int32_t alle = 1;
    // Bank account ids 3 and 7 give 8 for "all"; with no id above 0 it stays 1, so it is never 0.
    for (int i = 0; i < m_konten.GetSize(); ++i)
        alle = std::max(alle, m_konten[i].recordId + 1);
    CChoiceList auswahl;
    auswahl.Add(LoadStringId(29976), alle, -1, "");
    for (int i = 0; i < m_konten.GetSize(); ++i)
        auswahl.Add(m_konten[i].name, m_konten[i].recordId, m_konten[i].value, "");
    CRect r;
    GetDlgItem(IDC_REGEL_BANKKONTO)->GetWindowRect(&r);
    int32_t chosen = m_regel.m_kontoFilter ? m_regel.m_kontoId : alle;
    if (!auswahl.ShowPopup(this, chosen, 0, r.left, r.bottom + 4))
        return;   // dismissed: the filter stays as it was
    // The made-up id must not reach the rule: there 0 with the filter off stands for all bank
    // accounts.
    if (chosen == alle)
        chosen = 0;
    UpdateData(TRUE);
    m_regel.m_kontoId = chosen;
    m_regel.m_kontoFilter = chosen != 0;
    UpdateSummaries();
}

void CRegelEditDlg::OnErkennung()
{
    // Takes over the name and direction typed so far, so that m_regel is up to date before the
    // criteria change it.
    UpdateData(TRUE);
    CRegel& r = m_regel;
    RegelErkennungDlg dlg(this);
    dlg.m_betragAn = r.m_betragAktiv;
    dlg.m_betrag = r.m_betrag;
    dlg.m_nameAn = r.m_nameAktiv;
    dlg.m_name = r.m_nameMuster;
    dlg.m_zweckAn = r.m_zweckAktiv;
    dlg.m_zweck = r.m_zweckMuster;
    dlg.m_credAn = r.m_credIdAktiv;
    dlg.m_cred = r.m_credIdText;
    dlg.m_mandatAn = r.m_mandatAktiv;
    dlg.m_mandat = r.m_mandatText;
    dlg.m_nichtAn = r.m_ausschlussAktiv;
    dlg.m_nicht = r.m_verwendungNicht;
    if (dlg.DoModal() != IDOK)
        return;
    // Switches and texts are copied separately, so a criterion that is switched off keeps its text
    // in the rule.
    r.m_betragAktiv = dlg.m_betragAn;
    r.m_betrag = dlg.m_betrag;
    r.m_nameAktiv = dlg.m_nameAn;
    r.m_nameMuster = dlg.m_name;
    r.m_zweckAktiv = dlg.m_zweckAn;
    r.m_zweckMuster = dlg.m_zweck;
    r.m_credIdAktiv = dlg.m_credAn;
    r.m_credIdText = dlg.m_cred;
    r.m_mandatAktiv = dlg.m_mandatAn;
    r.m_mandatText = dlg.m_mandat;
    r.m_ausschlussAktiv = dlg.m_nichtAn;
    r.m_verwendungNicht = dlg.m_nicht;
    UpdateSummaries();
}

void CRegelEditDlg::OnBuchung()
{
    UpdateData(TRUE);
    CRegel& r = m_regel;
    CRegelBuchenEditDlg dlg(this);
    dlg.m_methode = r.m_betragsArt;
    dlg.m_hauptKonto = r.m_hauptKonto;
    dlg.m_gebuehrKonto = r.m_gebuehrKonto;
    dlg.m_hauptTextArt = r.m_hauptTextArt;
    dlg.m_gebuehrTextArt = r.m_gebuehrTextArt;
    dlg.m_hauptUstSatz = r.m_hauptUstSatz;
    dlg.m_gebuehrUstSatz = r.m_gebuehrUstSatz;
    dlg.m_festBetrag = r.m_festBetrag;
    dlg.m_euLand = r.m_euLand;
    dlg.m_hauptText = r.m_buchungsText;
    dlg.m_gebuehrText = r.m_gebuehrText;
    // The sign of the rule's amount picks the kind that ResolveKontoText is given for a new
    // account: 2 for a negative amount, 1 for zero or more.
    dlg.m_neueKontoArt = r.m_betrag < 0 ? 2 : 1;
    if (dlg.DoModal() != IDOK)
        return;
    r.m_betragsArt = dlg.m_methode;
    r.m_hauptKonto = dlg.m_hauptKonto;
    r.m_gebuehrKonto = dlg.m_gebuehrKonto;
    r.m_hauptTextArt = dlg.m_hauptTextArt;
    r.m_gebuehrTextArt = dlg.m_gebuehrTextArt;
    r.m_hauptUstSatz = dlg.m_hauptUstSatz;
    r.m_gebuehrUstSatz = dlg.m_gebuehrUstSatz;
    r.m_festBetrag = dlg.m_festBetrag;
    r.m_euLand = dlg.m_euLand;
    r.m_buchungsText = dlg.m_hauptText;
    r.m_gebuehrText = dlg.m_gebuehrText;
    UpdateSummaries();
}

// Checks in order and stops at the first failure with the dialog still open: a name, at least one
// criterion, then the texts of ticked criteria. Missing accounts lead to a question and not to a
// refusal.
void CRegelEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const CRegel& r = m_regel;
    if (r.m_name.IsEmpty()) {
        ShowHtmlMessageId(236, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_REGEL_NAME));
        return;
    }
    // The exclusion text is left out on purpose of this test: a rule that merely says what must
    // not occur has nothing to recognise a transaction by.
    if (!r.m_kontoFilter && !r.m_betragAktiv && !r.m_nameAktiv && !r.m_zweckAktiv && !r.m_credIdAktiv &&
        !r.m_mandatAktiv) {
        ShowHtmlMessageId(237, MB_ICONINFORMATION);
        return;
    }
    // A ticked purpose without a text counts as no criterion and gets the same message as above.
    if (r.m_zweckAktiv && r.m_zweckMuster.IsEmpty()) {
        ShowHtmlMessageId(237, MB_ICONINFORMATION);
        return;
    }
    if (r.m_nameAktiv && r.m_nameMuster.IsEmpty()) {
        ShowHtmlMessageId(238, MB_ICONINFORMATION);
        return;
    }
    // The fee account is asked for only with a method above 0. The user may keep an incomplete
    // rule, but Cancel is the default button.
    if ((r.m_hauptKonto <= 0 || (r.m_betragsArt > 0 && r.m_gebuehrKonto <= 0)) &&
        ShowHtmlMessageId(246, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    EndDialog(IDOK);
}

// Works on a copy, so a cancelled dialog leaves this rule untouched. After OK the object is
// changed and the data file marked as changed, but storing the record is up to the caller, as
// OnNeu and OnBearbeiten do.
bool CRegel::Edit(CWnd* parent)
{
    CRegelEditDlg dlg(parent);
    dlg.m_regel = *this;
    if (dlg.DoModal() != IDOK)
        return false;
    // The assignment below replaces the whole object. The record id and the two reserved fields
    // are set aside first and put back, so the rule stays the same record.
    const BOOL flag = m_reserviertFlag;
    const CString text = m_reserviertText;
    const DWORD id = GetId();
    *this = dlg.m_regel;
    SetId(id);
    m_reserviertFlag = flag;
    m_reserviertText = text;
    m_bearbeitet = 1;
    SetDataFileChanged(true);
    return true;
}

// --- forgetting ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(VergessenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_VERGESSEN_AN, &VergessenDlg::UpdateEnabled)
    ON_EN_KILLFOCUS(IDC_VERGESSEN_MONATE, &VergessenDlg::OnMonateKillFocus)
END_MESSAGE_MAP()

VergessenDlg::VergessenDlg(CWnd* parent) : CNewDialog(IDD_VERGESSEN, parent) {}

BOOL VergessenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    UpdateData(FALSE);
    UpdateEnabled();
    return TRUE;
}

void VergessenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_VERGESSEN_AN, m_an);
    // The field shows the number together with its unit.
    DDX_IntWithUnit(pDX, IDC_VERGESSEN_MONATE, m_monate, "Monate");
}

void VergessenDlg::UpdateEnabled()
{
    GetDlgItem(IDC_VERGESSEN_MONATE)->EnableWindow(IsDlgButtonChecked(IDC_VERGESSEN_AN) == BST_CHECKED);
}

// Entries below 1 become 1 as soon as the field is left; writing it back also restores the unit.
// Switching the forgetting off is the task of the check box, not of a 0 here.
void VergessenDlg::OnMonateKillFocus()
{
    if (!UpdateData(TRUE))
        return;
    m_monate = std::max(1, m_monate);
    UpdateData(FALSE);
}

// --- the list -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRegelnDlg, CNewDialog)
    ON_BN_CLICKED(IDC_REGELN_NEU, &CRegelnDlg::OnNeu)
    ON_BN_CLICKED(IDC_REGELN_BEARBEITEN, &CRegelnDlg::OnBearbeiten)
    ON_BN_CLICKED(IDC_REGELN_LOESCHEN, &CRegelnDlg::OnLoeschen)
    ON_BN_CLICKED(IDC_REGELN_VERGESSEN, &CRegelnDlg::OnVergessen)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_REGELN_LIST, &CRegelnDlg::OnItemChanged)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CRegelnDlg::OnListSelChange)
    ON_NOTIFY(NM_DBLCLK, IDC_REGELN_LIST, &CRegelnDlg::OnDblClk)
END_MESSAGE_MAP()

CRegelnDlg::CRegelnDlg(CWnd* parent) : CNewDialog(IDD_REGELN, parent) {}

// Null while there is no window or if the control is of another class; the callers test for it.
CNewListCtrl3* CRegelnDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_REGELN_LIST)) : nullptr;
}

BOOL CRegelnDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CNewListCtrl3* list = GetList()) {
        UseSymbolStrip(list, GetSymbolStripId());
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES);
        list->SetColumnCount(3);
        list->SetColumn(0, LoadStringId(29985), LVCFMT_LEFT, 0);
        list->SetColumn(1, LoadStringId(29986), LVCFMT_LEFT, 0);
        list->SetColumn(2, LoadStringId(29987), LVCFMT_LEFT, 2);
        const int counts[] = {20, 30, 20};
        list->SetColumnWidthsByChars(1, counts);
        CRegel r;
        // Appends one empty row per rule and lets SetRow fill it, the same way OnNeu adds a row.
        while (r.ReadNext())
            SetRow(list->InsertItem(list->GetItemCount(), ""), r);
    }
    UpdateVergessen();
    UpdateButtons();
    return TRUE;
}

// Fills all columns of an existing row, for new and edited rules alike. A negative row, as after a
// failed insert, is ignored.
void CRegelnDlg::SetRow(int row, const CRegel& r)
{
    CNewListCtrl3* list = GetList();
    if (!list || row < 0)
        return;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CString konten = KontoAnzeige(r.m_hauptKonto);
    if (r.m_hauptKonto > 0 && r.m_gebuehrKonto > 0)
        konten += ", " + KontoAnzeige(r.m_gebuehrKonto);
    // The row takes the symbol of the main account; -1 means none if the account is unknown.
    const int symbol = dir.FindIndex(r.m_hauptKonto) >= 0 ? dir.Get(r.m_hauptKonto).m_symbol : -1;
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, r.m_name, symbol, 0, 0, 0);
    list->SetItemText(row, 1, r.m_hauptKonto > 0 ? konten : CString());
    list->SetItemText(row, 2, r.m_datum.IsSet() ? FormatDatum(r.m_datum) : CString());
    // The record id is the link between row and rule: editing and deleting find the record through
    // it.
    list->SetItemData(row, r.GetId());
}

void CRegelnDlg::UpdateButtons()
{
    CNewListCtrl3* list = GetList();
    const bool any = list && list->GetSelectedCount() > 0;
    GetDlgItem(IDC_REGELN_BEARBEITEN)->EnableWindow(any);
    GetDlgItem(IDC_REGELN_LOESCHEN)->EnableWindow(any);
}

void CRegelnDlg::UpdateVergessen()
{
    CString text;
    // 0 stands for never forgetting and has a text of its own; a larger value is the number of
    // months.
    if (m_vergessen > 0)
        FormatStringId(text, 29977, m_vergessen);
    else
        text = LoadStringId(29978);
    SetDlgItemText(IDC_REGELN_VERGESSEN, "<link>" + text + "</link>");
}

void CRegelnDlg::OnNeu()
{
    CRegel r;
    r.Init();
    // The record is inserted only after OK, and the row is made only once that has worked, because
    // SetRow stores the record's id in it.
    if (!r.Edit(this) || !GetMainStore().InsertRecord(r, true))
        return;
    CNewListCtrl3* list = GetList();
    const int row = list ? list->InsertItem(list->GetItemCount(), "") : -1;
    SetRow(row, r);
    if (row >= 0)
        list->EnsureSelected(row);
    m_geaendert = 1;
}

void CRegelnDlg::OnBearbeiten()
{
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    CRegel r;
    // Reads the rule afresh from the store instead of relying on the row. With several rows
    // selected, the first one is edited.
    if (row < 0 || !GetMainStore().LoadRecord(r, DWORD(list->GetItemData(row))))
        return;
    if (!r.Edit(this) || !GetMainStore().SaveRecord(r))
        return;
    SetRow(row, r);
    m_geaendert = 1;
}

void CRegelnDlg::OnLoeschen()
{
    CNewListCtrl3* list = GetList();
    if (!list || list->GetSelectedCount() <= 0)
        return;
    if (ShowHtmlMessageId(250, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    // All ids are collected before a row is removed, because each removal moves the rows below up.
    // If rows 1 and 2 are selected, deleting row 1 turns the second one into row 1; looking it up
    // by its id still finds it.
    std::vector<DWORD> ids;
    for (int pos = -1, row = list->GetNextSelected(nullptr); row >= 0; row = list->GetNextSelected(&pos)) {
        pos = row;
        ids.push_back(DWORD(list->GetItemData(row)));
    }
    for (DWORD id : ids) {
        CRegel r;
        if (!GetMainStore().LoadRecord(r, id))
            continue;
        // A rule is deleted by saving it with status 0. Its row goes only if the save succeeded; a
        // rule that cannot be loaded or saved stays in the list.
        r.SetStatus(0);
        if (GetMainStore().SaveRecord(r))
            list->DeleteItem(list->FindItemData(id));
    }
    m_geaendert = 1;
    SetDataFileChanged(true);
    UpdateButtons();
}

void CRegelnDlg::OnVergessen()
{
    VergessenDlg dlg(this);
    dlg.m_an = m_vergessen >= 1;
    // If forgetting is off, the field starts with 13 months as a proposal.
    dlg.m_monate = m_vergessen >= 1 ? m_vergessen : 13;
    if (dlg.DoModal() != IDOK)
        return;
    // One number holds both the switch and the months: unticked gives 0, ticked with 0 entered
    // gives 1. The lower bound is applied again because OK may come without the field having been
    // left.
    m_vergessen = dlg.m_an ? std::max(1, dlg.m_monate) : 0;
    // Written at once, so the choice holds however the list of rules is closed afterwards.
    CStammdaten().WriteGlobalInt("ForgetMonth", m_vergessen);
    UpdateVergessen();
}

void CRegelnDlg::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    UpdateButtons();
    *pResult = 0;
}

// Selection changes can arrive as this message or as the notification above; both lead to the same
// update of the buttons.
LRESULT CRegelnDlg::OnListSelChange(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

void CRegelnDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted, so the rule opens after the list has finished handling the double click. The command
    // arrives even if no row is selected; OnBearbeiten then finds none and returns.
    PostMessage(WM_COMMAND, IDC_REGELN_BEARBEITEN, 0);
    *pResult = 0;
}
