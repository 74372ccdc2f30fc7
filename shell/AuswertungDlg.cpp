/*
 * Turns clicks on the head of an evaluation page into changes of account, period or net/gross
 * choice, and lets the page rebuild only when something changed. Title clicks and steps go through
 * the virtual StepPeriod and ChoosePeriod, which by default work on the period shared by the
 * reports. The account lives in the page's own variable, held by reference, so writing m_konto
 * here changes it for the page too.
 */
#include "shell/AuswertungDlg.h"

#include "cashbook/BuchungSuche.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "shell/SelectKontoDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"

namespace {

constexpr UINT kSuchergebnis = 32897;   // the main window shows the journal's search result
constexpr UINT kAlleKonten = 171;

}  // namespace

CAuswertungDlg::CAuswertungDlg(UINT templateId, const Kopf& kopf, int32_t& konto, UINT zeitraumCommand)
    : CBasicDlg(templateId), m_kopf(kopf), m_konto(konto)
{
    m_ust = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1) != 0;
    // Without VAT the page starts gross whatever is stored; the stored choice itself is left as it
    // is.
    m_netto = m_ust && CStammdaten().ReadGlobalInt("SummenNetto", 0) != 0;
    AddBarCommand(zeitraumCommand, kBarTextOnly, 0);
    AddBarCommand(0);
    m_paging = 1;
}

void CAuswertungDlg::StyleKopf(std::initializer_list<COLORREF> colors)
{
    StyleHeadAndTabs(m_kopf.titel, m_kopf.konto, m_kopf.arten, colors, m_kopf.netto, m_netto);
}

int CAuswertungDlg::PlaceKopf(const CRect& area, int tabsWidth)
{
    return PlaceHeadAndTabs(area, m_kopf.titel, m_kopf.konto, m_kopf.arten, tabsWidth, m_kopf.netto);
}

void CAuswertungDlg::DropStaleKonto()
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int index = m_konto ? dir.FindIndex(m_konto) : -1;
    // An account missing from the directory, or one whose m_art is not 0, falls back to 0, all
    // accounts. With m_konto already 0 the index is -1 and the assignment changes nothing.
    if (index < 0 || dir.GetAt(index).m_art != 0)
        m_konto = 0;
}

void CAuswertungDlg::SelectArt(int art)
{
    if (CMyTabCtrl* tabs = GetTabs(m_kopf.arten)) {
        tabs->m_selected = art;
        tabs->Invalidate();
    }
}

CString CAuswertungDlg::KontoText() const
{
    return m_konto ? GetKontenVerzeichnis().Get(m_konto).m_bezeichnung : LoadStringId(kAlleKonten);
}

CString CAuswertungDlg::ZeitraumTitel() const
{
    CString text;
    text.Format("<h1>%s   <link>%s</link>", KontoText().GetString(), GetReportZeitraum().GetCaption().GetString());
    return text;
}

void CAuswertungDlg::UpdateKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(m_kopf.konto);
    if (!link)
        return;
    CString name = LoadStringId(kAlleKonten);
    // Cleared first, so that going back to all accounts does not keep the symbol of the account
    // shown before.
    link->m_sideSymbol = -1;
    if (m_konto) {
        const CKontoInfo konto = GetKontenVerzeichnis().Get(m_konto);
        name.Format("%s %s", FormatKontonummer(konto.m_nummer).GetString(), konto.m_bezeichnung.GetString());
        link->m_sideSymbol = konto.m_symbol;
    }
    CString text;
    text.Format("<h1><link>%s</link>", name.GetString());
    link->SetWindowText(text);
    link->Invalidate();
}

void CAuswertungDlg::ShowSuchergebnis(int32_t konto, int32_t zweitesKonto, const CZeitraum& zeitraum)
{
    CBuchungSuche& suche = GetBuchungSuche();
    suche.Reset();
    suche.m_kontoAktiv = TRUE;
    suche.m_konto = konto;
    suche.m_zweitesKonto = zweitesKonto;
    suche.m_zeitraumAktiv = TRUE;
    suche.m_zeitraum = zeitraum;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kSuchergebnis, 0);
}

void CAuswertungDlg::OnBruttoNetto()
{
    CMyTabCtrl* tabs = GetTabs(m_kopf.netto);
    if (!tabs)
        return;
    // Tab 1 is net. The member is set before OnNettoChanged, which reads the new choice from it.
    m_netto = tabs->m_selected == 1;
    CStammdaten().WriteGlobalInt("SummenNetto", m_netto ? 1 : 0);
    OnNettoChanged();
}

void CAuswertungDlg::OnTitleLink()
{
    CHtmlTextCtrl* title = GetMarkupCtrl(m_kopf.titel);
    if (!title)
        return;
    // An arrow index of 0 or more is a step, not a click on the link: 1 reaches StepPeriod as true
    // (forward), 0 as false (back). A negative index opens the period menu.
    if (title->m_pressedArrow >= 0) {
        m_stepDirection = title->m_pressedArrow;
        OnStep();
        return;
    }
    POINT at;
    title->GetLinkPopupPoint(&at, 0, FALSE);
    if (ChoosePeriod(at))
        Reload();
}

void CAuswertungDlg::OnKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(m_kopf.konto);
    if (!link)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    // The selection works on a copy, so a cancelled one leaves the page's account untouched.
    int32_t nummer = m_konto;
    if (!ShowKontoAuswahl(nummer, this, TRUE, TRUE, kAlleKonten, 0, at.x, at.y))
        return;
    m_konto = nummer;
    UpdateKontoLink();
    Reload();
}

void CAuswertungDlg::OnZeitraum()
{
    if (GetReportZeitraum().EditDialog(this))
        Reload();
}

void CAuswertungDlg::OnStep()
{
    if (m_stepDirection < 0)
        return;
    if (StepPeriod(m_stepDirection == 1))
        Reload();
}

bool CAuswertungDlg::StepPeriod(bool forward)
{
    return GetReportZeitraum().Step(forward);
}

bool CAuswertungDlg::ChoosePeriod(const POINT& at)
{
    return GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y);
}
