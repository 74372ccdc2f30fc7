/*
 * Runs the search dialog on a copy of the caller's values and writes them back on OK, so a
 * cancelled dialog changes nothing. The search text travels through the data exchange; the three
 * filters live in members that the link handlers change at once. Each handler opens a menu below
 * its link, turns the choice into members and calls the matching Show method, which builds the
 * link text from those members. The account chooser is a function installed from outside through
 * SetSuchenKontoWahl.
 */
#include "dialogs/SuchenDlg.h"

#include <utility>

#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "platform/DataExchange.h"
#include "resources/resource.h"
#include "store/KontenVerzeichnis.h"

BEGIN_MESSAGE_MAP(CSuchenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_SUCHEN_KONTO, &CSuchenDlg::OnKonto)
    ON_BN_CLICKED(IDC_SUCHEN_ZEITRAUM, &CSuchenDlg::OnZeitraum)
    ON_BN_CLICKED(IDC_SUCHEN_MARKIERUNG, &CSuchenDlg::OnMarkierung)
END_MESSAGE_MAP()

namespace {

// A static inside the function is built on first use, so a chooser can be installed even while
// other globals are still being initialised.
KontoWahlFn& InstalledKontoWahl()
{
    static KontoWahlFn wahl;
    return wahl;
}

// Values of the account menu.
enum : DWORD { kAlleKonten = 1, kOhneKonto = 2, kKontoWaehlen = 3 };

// The labels are grey on a light area; a dark area keeps its own text colour,
// on which the grey could hardly be read.
constexpr COLORREF kLabelGrey = RGB(0x64, 0x64, 0x64);
constexpr int kDarkArea = 140;

}  // namespace

KontoWahlFn SetSuchenKontoWahl(KontoWahlFn wahl)
{
    // The old function is moved out first and handed back, so a caller can put it in again later.
    KontoWahlFn before = std::move(InstalledKontoWahl());
    InstalledKontoWahl() = std::move(wahl);
    return before;
}

bool RunSuchenDialog(CWnd* parent, SuchenDialogWerte& werte)
{
    CSuchenDlg dlg(parent);
    dlg.m_suchtext = werte.suchtext;
    dlg.m_zeitraumAktiv = werte.zeitraumAktiv;
    dlg.m_zeitraum = werte.zeitraum;
    dlg.m_kontoAktiv = werte.kontoAktiv;
    dlg.m_konto = werte.konto;
    dlg.m_markierung = werte.markierung;
    if (dlg.DoModal() != IDOK)
        return false;
    werte.suchtext = dlg.m_suchtext;
    werte.zeitraumAktiv = dlg.m_zeitraumAktiv;
    werte.zeitraum = dlg.m_zeitraum;
    werte.kontoAktiv = dlg.m_kontoAktiv;
    werte.konto = dlg.m_konto;
    werte.markierung = dlg.m_markierung;
    return true;
}

CString GetMarkierungName(int32_t markierung)
{
    // The strings of the marks lie in a row from 4520 on; OnMarkierung builds its menu from the
    // same ids, so the two must change together.
    return LoadStringId(4520 + markierung);
}

CSuchenDlg::CSuchenDlg(CWnd* parent) : CNewDialog(IDD_SUCHEN, parent) {}

BOOL CSuchenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (GetLuminance(m_areaColor) >= kDarkArea)
        m_insideTextColor = kLabelGrey;
    ShowKonto();
    ShowZeitraum();
    ShowMarkierung();
    return TRUE;
}

void CSuchenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SUCHEN_TEXT, m_suchtext);
}

void CSuchenDlg::ShowLink(int id, const CString& text)
{
    CWnd* link = GetDlgItem(id);
    if (!link)
        return;
    // Another kind of control still gets the text below, just without the background and the
    // keyboard setting.
    if (auto* html = dynamic_cast<CHtmlTextCtrl*>(link)) {
        html->m_background = m_areaColor;
        html->m_keyboardActivation = TRUE;   // Return or Down on the focused link opens its menu
    }
    link->SetWindowText(FormatLink(text));
    link->Invalidate();
}

CPoint CSuchenDlg::MenuPoint(int id)
{
    CRect r;
    GetDlgItem(id)->GetWindowRect(&r);
    return CPoint(r.left, r.bottom + 2);
}

void CSuchenDlg::ShowKonto()
{
    CString text;
    // m_kontoAktiv is asked first, as m_konto alone cannot tell "all accounts" from "no account":
    // 0 has a meaning only while the filter is on.
    if (!m_kontoAktiv) {
        text = TranslateText("Alle Konten");
    } else if (m_konto == 0) {
        text = TranslateText("Ohne Kontoangabe");
    } else {
        text = FormatKontonummer(m_konto);
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        // An account that is not in the directory is shown by its number alone.
        if (const int i = dir.FindIndex(m_konto); i >= 0)
            text += " " + dir.GetAt(i).m_bezeichnung;
    }
    ShowLink(IDC_SUCHEN_KONTO, text);
}

void CSuchenDlg::ShowZeitraum()
{
    ShowLink(IDC_SUCHEN_ZEITRAUM, m_zeitraumAktiv ? m_zeitraum.GetCaption() : LoadStringId(480));
}

void CSuchenDlg::ShowMarkierung()
{
    CString text;
    if (m_markierung < 0)
        text = LoadStringId(481);
    else if (m_markierung == 0)
        text = LoadStringId(482);
    else
        text = GetMarkierungName(m_markierung);
    ShowLink(IDC_SUCHEN_MARKIERUNG, text);
}

void CSuchenDlg::OnKonto()
{
    CPopupCmdList list;
    list.AddItem(TranslateText("Alle Konten"), -1, kAlleKonten);
    list.AddSeparator();
    list.AddItem(TranslateText("Ohne Kontoangabe"), -1, kOhneKonto);
    list.AddSeparator();
    list.AddItem(TranslateText("Konto w\xe4hlen..."), -1, kKontoWaehlen);
    // Goes into the menu as the entry for the present state and comes back as the one picked.
    int32_t chosen = !m_kontoAktiv ? kAlleKonten : m_konto == 0 ? kOhneKonto : kKontoWaehlen;
    const CPoint at = MenuPoint(IDC_SUCHEN_KONTO);
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    if (chosen == kAlleKonten) {
        // m_konto keeps its number, so the chooser is still handed it when it is opened later.
        m_kontoAktiv = 0;
    } else if (chosen == kOhneKonto) {
        m_kontoAktiv = 1;
        m_konto = 0;
    } else {
        const KontoWahlFn& wahl = InstalledKontoWahl();
        // The chooser works on a copy, so leaving it without a choice keeps both the number and
        // the filter as they were.
        int32_t konto = m_konto;
        // Calling an empty std::function throws, so that is tested first.
        if (!wahl || !wahl(this, konto))
            return;
        m_kontoAktiv = 1;
        m_konto = konto;
    }
    ShowKonto();
}

void CSuchenDlg::OnZeitraum()
{
    const CPoint at = MenuPoint(IDC_SUCHEN_ZEITRAUM);
    if (!m_zeitraum.ShowMenu(this, kZeitraumMenuAll | kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y))
        return;
    // "Alles" leaves an open end: no period then.
    if (m_zeitraum.IsOpenEnd()) {
        m_zeitraumAktiv = 0;
        // The open end has served as the sign for "Alles"; it is cleared so that m_zeitraum does
        // not carry it back to the caller.
        m_zeitraum.SetOpenEnd(false);
    } else {
        m_zeitraumAktiv = 1;
    }
    ShowZeitraum();
}

void CSuchenDlg::OnMarkierung()
{
    // The entries' values are the mark filter + 1, as the filter -1 cannot be a menu value.
    CPopupCmdList list;
    list.AddItemWithKey(481, RGB(255, 255, 255), 0);
    list.AddSeparator();
    list.AddItemWithKey(482, RGB(0xA0, 0xA0, 0xA0), 1);
    list.AddSeparator();
    for (int32_t mark = 1; mark <= 4; ++mark)
        list.AddItemWithKey(UINT(4520 + mark), GetMarkColor(mark), DWORD(mark + 1));
    // Filters -1 to 4 are the menu values 0 to 5: mark 3 goes in as 4 and is turned back into 3
    // below.
    int32_t chosen = m_markierung + 1;
    const CPoint at = MenuPoint(IDC_SUCHEN_MARKIERUNG);
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y))
        return;
    m_markierung = chosen - 1;
    ShowMarkierung();
}
