/*
 * Lets the user book a group of marked bank transactions in one go. OnInitDialog scans the bank
 * items for the marked ids, adds up amounts and fees, and from that decides which rows are shown
 * and how tall the dialog is. While the user works, the handlers keep account text, VAT rate and
 * EU country in step, mostly through helpers that take the members by name. OnOK turns the account
 * texts into numbers and closes when every question is answered. The caller has to set the account
 * and the ids before the dialog opens, because the scan runs during its initialisation.
 */
#include "shell/MultiEditDlg.h"

#include <algorithm>
#include <set>

#include "banking/BankingItem.h"
#include "banking/UmsatzBuchen.h"
#include "cashbook/KontoText.h"
#include "controls/NewCheckBox.h"
#include "dialogs/DialogDataExchange.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/KontenAuswahlDlg.h"
#include "shell/KontoFelder.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

namespace {
constexpr int kOptAuftraggeber = 17;
constexpr int kOptVerwendung = 18;
}  // namespace

BEGIN_MESSAGE_MAP(CMultiEditDlg, CNewDialog)
    ON_CBN_KILLFOCUS(IDC_SAMMEL_KONTO, &CMultiEditDlg::OnKontoKillFocus)
    ON_CBN_KILLFOCUS(IDC_SAMMEL_GEBUEHR, &CMultiEditDlg::OnGebuehrKillFocus)
    ON_BN_CLICKED(IDC_SAMMEL_AUSWAHL, &CMultiEditDlg::OnAuswahl)
    ON_BN_CLICKED(IDC_SAMMEL_GAUSWAHL, &CMultiEditDlg::OnGebuehrAuswahl)
    ON_BN_CLICKED(IDC_SAMMEL_EULAND, &CMultiEditDlg::OnEuLand)
    ON_EN_KILLFOCUS(IDC_SAMMEL_UST, &CMultiEditDlg::OnUstKillFocus)
    ON_EN_KILLFOCUS(IDC_SAMMEL_GUST, &CMultiEditDlg::OnGebuehrUstKillFocus)
END_MESSAGE_MAP()

CMultiEditDlg::CMultiEditDlg(CWnd* parent) : CNewDialog(IDD_BANKING_SAMMEL, parent)
{
    const COptionTable& options = GetOptionTable();
    m_auftraggeber = options.GetInt(kOptAuftraggeber, 1) != 0;
    m_verwendung = options.GetInt(kOptVerwendung, 0) != 0;
    // OnOK refuses a booking text made of neither part, so a stored pair of 0 and 0 must not be
    // the starting state.
    if (!m_auftraggeber && !m_verwendung)
        m_auftraggeber = 1;
    m_ustAn = options.GetInt(OPT_UMSATZSTEUER, 1);
}

BOOL CMultiEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><b>%s %s", FormatKontonummer(m_finanzkonto).GetString(),
                GetKontenVerzeichnis().Get(m_finanzkonto).m_bezeichnung.GetString());
    SetDlgItemText(IDC_SAMMEL_HEAD, head);

    // The scan below walks through the bank items and asks for each one whether it is marked; the
    // set keeps that lookup cheap for long lists.
    const std::set<DWORD> ids(m_ids.begin(), m_ids.end());
    int32_t summe = 0, gebuehren = 0;
    CDatum von, bis;
    CBankingItem t;
    while (t.ReadNext()) {
        // Items of another account, booked ones and unmarked ones add nothing to sums, dates or
        // the income and expense counts.
        if (DWORD(t.m_kontoId) != m_kontoId || t.IsGebucht() || !ids.count(t.GetId()))
            continue;
        const UmsatzTeile teile = GetUmsatzTeile(t);
        summe += teile.betrag;
        gebuehren += teile.gebuehr;
        // One transaction with a fee is enough. The flag does not come from the total: fees of 50
        // and -50 add up to 0, yet the fee row is still needed.
        m_gebuehren |= teile.gebuehr != 0;
        // Both dates start unset, so the first matching item sets both ends and later ones widen
        // the period. With no match they stay unset.
        if (!von.IsSet() || t.m_datum.IsBefore(von))
            von = t.m_datum;
        if (!bis.IsSet() || t.m_datum.IsAfter(bis))
            bis = t.m_datum;
        (t.m_betrag >= 0 ? m_einnahmen : m_ausgaben)++;
    }
    CString text;
    FormatStringId(text, 193, int(m_ids.size()));
    SetDlgItemText(IDC_SAMMEL_ANZAHL, "<h1>" + text);
    text.Format("%s - %s", FormatDatum(von).GetString(), FormatDatum(bis).GetString());
    SetDlgItemText(IDC_SAMMEL_ZEITRAUM, text);
    const CString summeText = FormatBetrag(summe, GetWaehrung());
    if (m_gebuehren)
        text.Format("%s        %s %s", summeText.GetString(), LoadStringId(29999).GetString(),
                    FormatBetrag(gebuehren, GetWaehrung()).GetString());
    else
        text = summeText;
    SetDlgItemText(IDC_SAMMEL_SUMME, "<b>" + text);

    if (m_helpCtrl.GetSafeHwnd()) {
        CString help = m_helpCtrl.GetWindowTextString() + LoadStringId(227);
        if (m_gebuehren)
            help += LoadStringId(230);
        m_helpCtrl.SetWindowText(help);
    }
    // From here on m_gebuehren must be final: it steers the visible rows, the height and later the
    // question in OnOK.
    const int feeShow = m_gebuehren ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_SAMMEL_GEBUEHR_LABEL, IDC_SAMMEL_GEBUEHR, IDC_SAMMEL_GAUSWAHL})
        GetDlgItem(id)->ShowWindow(feeShow);
    // The fee rate needs both conditions: fees among the transactions and VAT switched on.
    for (int id : {IDC_SAMMEL_GUST_LABEL, IDC_SAMMEL_GUST})
        GetDlgItem(id)->ShowWindow(m_gebuehren && m_ustAn ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_SAMMEL_UST_LABEL, IDC_SAMMEL_UST})
        GetDlgItem(id)->ShowWindow(m_ustAn ? SW_SHOW : SW_HIDE);
    InitKontoCombo(m_kontoCombo, IDC_SAMMEL_KONTO, *this);
    InitKontoCombo(m_gebuehrCombo, IDC_SAMMEL_GEBUEHR, *this);
    if (!m_gebuehren)
        ShortenWithoutFees();
    // The boxes get their texts before UpdateEuLand, which adjusts how the account boxes show
    // them.
    UpdateData(FALSE);
    UpdateEuLand();
    return TRUE;
}

void CMultiEditDlg::ShortenWithoutFees()
{
    CRect fee, next;
    GetDlgItem(IDC_SAMMEL_GUST)->GetWindowRect(&fee);   // an edit: a combo's rect may hold its list
    GetDlgItem(IDC_SAMMEL_AUFTRAGGEBER)->GetWindowRect(&next);
    ScreenToClient(&fee);
    ScreenToClient(&next);
    // The distance from the fee row to the row below it. With the fee edit at 200 and the next row
    // at 230, dy is 30, and a control at 230 ends up at 200. Zero or less means there is no gap to
    // close.
    const int dy = next.top - fee.top;
    if (dy <= 0)
        return;
    // SWP_NOZORDER matters in this loop: GW_HWNDNEXT follows the z-order, so a changed order could
    // skip children or visit them twice.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        if (child->GetDlgCtrlID() == 49321)   // the help panel spans the height
            child->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() - dy, SWP_NOMOVE | SWP_NOZORDER);
        else if (r.top >= fee.bottom)
            child->SetWindowPos(nullptr, r.left, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The bottom bar is a rectangle of the dialog and no child window, so the loop above does not
    // move it.
    if (!m_bottomBar.IsRectEmpty())
        m_bottomBar.OffsetRect(0, -dy);
    // The outer window size is reduced, frame included, which takes the same dy off the client
    // area.
    CRect w;
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.Width(), w.Height() - dy, SWP_NOMOVE | SWP_NOZORDER);
}

void CMultiEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SAMMEL_KONTO, m_kontoText);
    DDX_Text(pDX, IDC_SAMMEL_GEBUEHR, m_gebuehrText);
    DDX_Percent(pDX, IDC_SAMMEL_UST, m_hauptUstSatz);
    DDX_Percent(pDX, IDC_SAMMEL_GUST, m_gebuehrUstSatz);
    DDX_Check(pDX, IDC_SAMMEL_AUFTRAGGEBER, m_auftraggeber);
    DDX_Check(pDX, IDC_SAMMEL_VERWENDUNG, m_verwendung);
}

void CMultiEditDlg::UpdateEuLand()
{
    ShowKontoAnfang(m_kontoCombo);
    ShowKontoAnfang(m_gebuehrCombo);
    // The link belongs to an income account taxed at another EU country's rate.
    const int32_t nummer = HauptNummer();
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // FindIndex is asked before Get, so an unknown number, typed by hand for instance, simply
    // hides the link.
    const bool eu = m_ustAn && nummer > 0 && dir.FindIndex(nummer) >= 0 &&
                    dir.Get(nummer).m_art == CKonto::ART_EINNAHME && dir.Get(nummer).m_euUstAnderesLand;
    ShowEuLandLink(*this, IDC_SAMMEL_EULAND, eu, m_euLand);
}

int32_t CMultiEditDlg::HauptNummer() const
{
    int32_t nummer = 0;
    CString name;
    SplitKontoText(m_kontoText, nummer, name);
    return nummer;
}

void CMultiEditDlg::OnKontoKillFocus()
{
    // A changed account shows its name and brings its VAT rate.
    const CString alt = m_kontoText;
    // An unchanged text ends here. Otherwise just passing through the account box would replace a
    // rate the user had typed with the account's own.
    if (!UpdateField(IDC_SAMMEL_KONTO) || m_kontoText == alt)
        return;
    CString text = m_kontoText;
    // satz is a working copy. It reaches the member after a successful parse with a positive
    // number, so a text that names no account leaves the rate as it was.
    int32_t nummer = 0, satz = m_hauptUstSatz;
    CString standard;
    if (!text.IsEmpty() && ParseKontoText(text, nummer, satz, standard, m_euLand) && nummer > 0) {
        m_kontoText = FormatKontoText(nummer);
        m_hauptUstSatz = satz;
        // Just the two affected boxes are rewritten; the other fields keep what they show.
        UpdateField(IDC_SAMMEL_KONTO, FALSE);
        UpdateField(IDC_SAMMEL_UST, FALSE);
    }
    UpdateEuLand();
}

void CMultiEditDlg::OnGebuehrKillFocus()
{
    // The fees are booked at the fee account's own rate.
    const CString alt = m_gebuehrText;
    if (!UpdateField(IDC_SAMMEL_GEBUEHR) || m_gebuehrText == alt)
        return;
    int32_t nummer = 0;
    // Without a matching account the typed text and the present fee rate stay; OnOK deals with the
    // text later.
    if (const CKontoInfo* konto = ReadKontoField(m_gebuehrText, nummer)) {
        m_gebuehrUstSatz = konto->m_ustSatz;
        UpdateField(IDC_SAMMEL_GEBUEHR, FALSE);
        UpdateField(IDC_SAMMEL_GUST, FALSE);
        UpdateEuLand();
    }
}

void CMultiEditDlg::OnGebuehrUstKillFocus() { TakeLeftField(IDC_SAMMEL_GUST); }

void CMultiEditDlg::OnAuswahl() { ChooseKonto(m_kontoText, m_hauptUstSatz); }

void CMultiEditDlg::OnGebuehrAuswahl() { ChooseKonto(m_gebuehrText, m_gebuehrUstSatz); }

void CMultiEditDlg::ChooseKonto(CString& kontoText, int32_t& ustSatz)
{
    int32_t nummer = 0;
    CString text;
    const CKontoInfo* konto = nullptr;
    // A cancelled choice leaves text and rate alone. A choice without account data still takes
    // over the text but keeps the rate.
    if (!ChooseKontoFor(*this, nummer, text, konto))
        return;
    kontoText = text;
    if (konto)
        ustSatz = konto->m_ustSatz;
    UpdateData(FALSE);
    UpdateEuLand();
}

void CMultiEditDlg::OnEuLand()
{
    // The account number is passed as a function, so it is worked out from m_kontoText at the
    // moment the helper asks for it.
    if (ChooseEuLandIn(*this, IDC_SAMMEL_EULAND, [this] { return HauptNummer(); }, m_euLand, m_hauptUstSatz))
        UpdateEuLand();
}

void CMultiEditDlg::OnUstKillFocus()
{
    // While the EU link is visible, TakeEuLandCode gets the rate box first. If it declines, or the
    // link is hidden, the box is read like the fee rate.
    if (GetDlgItem(IDC_SAMMEL_EULAND)->IsWindowVisible() &&
        TakeEuLandCode(*this, IDC_SAMMEL_UST, [this] { return HauptNummer(); }, m_euLand, m_hauptUstSatz))
        UpdateEuLand();
    else
        TakeLeftField(IDC_SAMMEL_UST);
}

void CMultiEditDlg::OnOK()
{
    // Each early return below keeps the dialog open with the user's entries.
    if (!UpdateData(TRUE))
        return;
    if (!m_auftraggeber && !m_verwendung) {
        ShowHtmlMessageId(228, MB_ICONINFORMATION);
        return;
    }
    // Stored before the accounts are checked, so the choice is remembered even if a later question
    // is cancelled. The defaults 0 and 1 must match those in the constructor, or an unset option
    // would be compared with the wrong value.
    COptionTable& options = GetOptionTable();
    if (options.GetInt(kOptVerwendung, 0) != m_verwendung)
        options.SetInt(kOptVerwendung, m_verwendung);
    if (options.GetInt(kOptAuftraggeber, 1) != m_auftraggeber)
        options.SetInt(kOptAuftraggeber, m_auftraggeber);
    CBuchungFragenDlg fragen(this);
    // Reset on every attempt, as an earlier OK that stopped further down may have left a number
    // here.
    m_hauptKonto = 0;
    // Trim works on the member itself, so a text of blanks counts as empty. If the user agrees to
    // go on without an account, the caller gets m_hauptKonto 0.
    if (m_kontoText.Trim().IsEmpty()) {
        if (ShowHtmlMessageId(229, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            GotoDlgCtrl(GetDlgItem(IDC_SAMMEL_KONTO));
            return;
        }
    } else {
        // The more frequent direction decides the kind: 3 expenses and 2 incomes give an expense
        // account, a tie of 2 and 2 an income account.
        const int32_t art = m_ausgaben > m_einnahmen ? CKonto::ART_AUSGABE : CKonto::ART_EINNAHME;
        if (!ResolveKontoText(m_kontoText, m_hauptKonto, art, fragen) || m_hauptKonto == 0) {
            GotoDlgCtrl(GetDlgItem(IDC_SAMMEL_KONTO));
            return;
        }
    }
    // Fees resolve as an expense whatever the main direction is. An empty text raises a question
    // just when the transactions contain fees; otherwise the box is hidden and its 0 is expected.
    m_gebuehrKonto = 0;
    if (!m_gebuehrText.Trim().IsEmpty()) {
        if (!ResolveKontoText(m_gebuehrText, m_gebuehrKonto, CKonto::ART_AUSGABE, fragen)) {
            GotoDlgCtrl(GetDlgItem(IDC_SAMMEL_GEBUEHR));
            return;
        }
    } else if (m_gebuehren && ShowHtmlMessageId(231, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    // Has to follow the account step, since it works with the resolved m_hauptKonto.
    if (!ConfirmEuLand(*this, IDC_SAMMEL_KONTO, m_hauptKonto, m_euLand, m_hauptUstSatz))
        return;
    // With VAT off the rate boxes are hidden, but choosing an account still copies its rate into
    // the members; the caller must not receive those.
    if (!m_ustAn)
        m_hauptUstSatz = m_gebuehrUstSatz = 0;
    // Closes without reading the fields again: another UpdateData(TRUE) would refill the rates
    // just set to 0 from their boxes.
    EndDialog(IDOK);
}
