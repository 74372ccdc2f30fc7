/*
 * Turns a bank transaction into markup text and shows it in a dialog that adapts its height to
 * that text. BuildDetailsText collects the lines in a Text object, choosing fields by whether the
 * transaction is SEPA, PayPal or already booked. The dialog sets this text first and calls FitText
 * afterwards, both on opening and after the booking note was edited, because the fitting measures
 * the content.
 */
#include "shell/BankingDetailsDlg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "banking/BankingItem.h"
#include "controls/UiFonts.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "shell/BankKontoDlgs.h"

namespace {

constexpr int kLabel = 50;
constexpr int kWert = 165;

std::vector<CString> Zeilen(const CString& text)
{
    // Starts with one line, so the result has an element even for empty text and BuildDetailsText
    // can use zweck[0] unchecked. "A\r\nB" gives "A" and "B"; a trailing line feed adds an empty
    // last line.
    std::vector<CString> lines(1);
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '\n')
            lines.emplace_back();
        else if (text[i] != '\r')
            lines.back() += text[i];
    }
    return lines;
}

// Collects the markup in m_s. Zeile and Weiter pass their value through MarkupText, while Roh
// appends its argument unchanged and is meant for tags only.
class Text
{
public:
    void Kopf(int bmp, UINT label)
    {
        m_s.AppendFormat("<bmp%d><tab%d><blue>%s</blue><br><newline5>", bmp, kLabel, LoadStringId(label).GetString());
    }
    /// One line: \p fmt holds the label and value places. The value is
    /// shown as text, whatever the bank wrote into it.
    void Zeile(const char* fmt, UINT label, const CString& wert)
    {
        m_s.AppendFormat(fmt, kLabel, LoadStringId(label).GetString(), kWert, MarkupText(wert).GetString());
    }
    void Weiter(const CString& wert) { m_s.AppendFormat("<tab%d>%s<br>", kWert, MarkupText(wert).GetString()); }
    void Roh(const char* s) { m_s += s; }
    CString m_s;
};

// Zeile feeds each of these formats the same four arguments: label position, label, value
// position, value. A new format must keep the order %d %s %d %s, since variable arguments are not
// converted to fit.
constexpr const char* F1 = "<tab%d>%s<tab%d>%s<br>";
constexpr const char* F2 = "<tab%d>%s<tab%d>%s<br><newline1>";
constexpr const char* F3 = "<tab%d>%s<tab%d><b>%s</b><br><newline1>";
constexpr const char* F4 = "<tab%d>%s<tab%d><b>%s</b><br>";
constexpr const char* F5 = "<tab%d>%s<tab%d><red><b>%s</b></red><br>";
constexpr const char* F6 = "<tab%d>%s<tab%d><red>%s</red><br>";
constexpr const char* F9 = "<tab%d>%s:<tab%d>%s<br>";
constexpr const char* F10 = "<tab%d>%s<tab%d><green>%s<br>";

}  // namespace

CString BuildDetailsText(const CBankingItem& t)
{
    const bool sepa = t.HasSepaVerwendung();
    const bool paypal = t.m_quelle == CBankingItem::QUELLE_PAYPAL;
    Text x;
    x.Kopf(168, 200);
    x.Zeile(F3, 202, FormatDatum(t.m_datum));
    const std::vector<CString> zweck = Zeilen(sepa ? t.m_sepaVerwendung : t.m_verwendung);
    x.Zeile(F1, 204, zweck[0]);
    for (size_t i = 1; i < zweck.size(); ++i)
        x.Weiter(zweck[i]);
    x.Roh("<newline1>");
    x.Zeile(t.m_betrag < 0 ? F5 : F4, 203, FormatBetragPlain(t.m_betrag, t.m_waehrung));
    // PayPal shows the fee line even when it is 0, other sources only when there is a fee. The
    // SEPA line below appears only without one and prints both amounts without their sign.
    if (t.m_gebuehr != 0 || paypal) {
        x.Roh("<newline1>");
        x.Zeile(t.m_gebuehr < 0 ? F6 : F1, 207, FormatBetragPlain(t.m_gebuehr, t.m_waehrung));
    } else if (sepa && t.m_coam != 0) {
        x.m_s.AppendFormat("<newline1><tab%d>%s + %s %s<br>", kWert, FormatBetragPlain(std::abs(t.m_oamt)).GetString(),
                           FormatBetragPlain(std::abs(t.m_coam), t.m_waehrung).GetString(),
                           LoadStringId(445).GetString());
    }
    // The key is padded to four digits, so 5 appears as (0005). Without a key the booking text
    // stands alone, or the line is left out when it is empty.
    if (t.m_buchungsschluessel >= 1)
        x.m_s.AppendFormat("<tab%d>%s<tab%d>%s (%04d)<br>", kLabel, LoadStringId(211).GetString(), kWert,
                           MarkupText(t.m_buchungstext).GetString(), t.m_buchungsschluessel);
    else if (!t.m_buchungstext.IsEmpty())
        x.Zeile(F1, 211, t.m_buchungstext);
    // The outer test keeps the spacing from appearing when neither id is present.
    if (sepa && (!t.m_kundenId.IsEmpty() || !t.m_endToEndId.IsEmpty())) {
        x.Roh("<newline1>");
        if (!t.m_kundenId.IsEmpty())
            x.Zeile(F2, 443, t.m_kundenId);
        if (!t.m_endToEndId.IsEmpty())
            x.Zeile(F2, 444, t.m_endToEndId);
    }
    x.Roh("<newline15>");
    x.Kopf(169, 201);
    if (sepa && !t.m_credId.IsEmpty())
        x.Zeile(F2, 442, t.m_credId);
    x.Zeile(F2, 208, t.m_name);
    if (paypal) {
        x.Zeile(F1, 209, t.m_kontonummer);
    } else {
        if (!t.m_kontonummer.IsEmpty()) {
            x.Zeile(F1, 205, t.m_kontonummer);
            if (!t.m_bank.IsEmpty())
                x.Roh("<newline1>");
        }
        if (!t.m_bank.IsEmpty())
            x.Zeile(sepa ? F9 : F1, sepa ? 298 : 206, t.m_bank);
    }
    if (t.IsGebucht() && !t.m_gebuchtAuf.IsEmpty()) {
        x.Roh("<newline15>");
        x.Kopf(168, 190);
        x.Zeile(F10, 216, t.m_gebuchtAuf);
    }
    return x.m_s;
}

BEGIN_MESSAGE_MAP(CDetailsDlg, CNewDialog)
    ON_BN_CLICKED(IDC_DETAILS_DRUCKEN, &CDetailsDlg::OnDrucken)
END_MESSAGE_MAP()

CDetailsDlg::CDetailsDlg(CWnd* parent, CBankingItem& t) : CNewDialog(IDD_BANKING_DETAILS, parent), m_umsatz(t) {}

BOOL CDetailsDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_DETAILS_TEXT));
    if (view) {
        // Keeps the original size of the text area, which is FitText's upper limit, so it must be
        // taken before the first fitting.
        view->GetWindowRect(&m_textRect);
        ScreenToClient(&m_textRect);
        view->SetWindowText(BuildDetailsText(m_umsatz));
        view->Invalidate();
    }
    // A booked transaction is booked already: its button edits the note of
    // the ledger accounts it went to instead.
    if (m_umsatz.IsGebucht())
        SetDlgItemText(IDOK, LoadStringId(190));
    FitText();
    return TRUE;
}

void CDetailsDlg::FitText()
{
    auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_DETAILS_TEXT));
    if (!view || m_textRect.IsRectEmpty())
        return;
    CRect now;
    view->GetWindowRect(&now);
    const int h = m_textRect.Height();
    // Content height plus 15, held between half and the full original height. With an original
    // 300, content of 100 gives 150, 200 gives 215 and 400 gives 300.
    const int neu = std::max(std::min(view->GetContentHeight() + 15, h), h / 2);
    // Measured against the current height, so repeated calls work. Going from 300 to 215 gives 85:
    // buttons move up and the window shrinks by that much. A later 250 gives -35, and both grow
    // back.
    const int diff = now.Height() - neu;
    if (diff == 0)
        return;
    view->SetWindowPos(nullptr, 0, 0, now.Width(), neu, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDOK, IDCANCEL, IDC_DETAILS_DRUCKEN}) {
        CWnd* b = GetDlgItem(id);
        CRect r;
        b->GetWindowRect(&r);
        ScreenToClient(&r);
        b->SetWindowPos(nullptr, r.left, r.top - diff, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect w;
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.Width(), w.Height() - diff, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

void CDetailsDlg::OnOK()
{
    // For an unbooked transaction OK simply closes with IDOK. For a booked one it opens the note
    // and the dialog stays open.
    if (!m_umsatz.IsGebucht()) {
        EndDialog(IDOK);
        return;
    }
    CBuchungskontenDlg dlg(this);
    dlg.m_text = m_umsatz.m_gebuchtAuf;
    if (dlg.DoModal() != IDOK)
        return;
    m_umsatz.m_gebuchtAuf = dlg.m_text;
    m_notizGeaendert = TRUE;
    if (auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_DETAILS_TEXT))) {
        view->SetWindowText(BuildDetailsText(m_umsatz));
        view->Invalidate();
    }
    FitText();
}

// A confirmed note must reach the caller, so closing then returns IDOK even through Cancel. Only
// the booked path of OnOK sets m_notizGeaendert, which tells this case from the IDOK of an
// unbooked transaction.
void CDetailsDlg::OnCancel() { EndDialog(m_notizGeaendert ? IDOK : IDCANCEL); }

void CDetailsDlg::OnDrucken()
{
    if (auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_DETAILS_TEXT)))
        view->m_printDoc.Print(false, this);
}
