/*
 * Drives the totals page from two globals, the kind and the finance account, and from the shared
 * report period. Data runs in three stages: Compute fills the sums, BuildColumns sets up the
 * report model's columns, and BuildReport writes rows and CSV lines into them. Each handler
 * repeats only the stages its change touches, so a gross/net switch needs BuildReport alone while
 * a new kind needs all three in that order. Bookings, CSV file and printout then work from the
 * last report built.
 */
#include "shell/SummenDlg.h"

#include <algorithm>
#include <string>

#include "controls/DesignTable.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/UiFonts.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/ReportParameter.h"
#include "foundation/FileDialogs.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "shell/KontenWaehlenDlg.h"
#include "shell/UniDruckenDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

int g_SummenArt = kSummenEinnahmen;
int32_t g_SummenKonto = 0;

namespace {

// One stored id list per kind, found by adding the kind to this base; the balances have no such
// list and must not be used as an offset.
constexpr int32_t kOptOhneKonten = 11;   // + kind
constexpr int32_t kOptVorjahr = 31;
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;
constexpr UINT kKontenTitel = 4228;      // + kind: title of the account choice
constexpr UINT kCsvErstellt = 138;
// Compared with the client width: 849 gives a table of 100 percent, 850 one of 80.
constexpr int kSchmal = 850;             // below: the table fills the whole width

}  // namespace

BEGIN_MESSAGE_MAP(CSummenDlg, CAuswertungDlg)
    ON_BN_CLICKED(IDC_SUMMEN_ART, &CSummenDlg::OnTab)
    ON_BN_CLICKED(IDC_SUMMEN_NETTO, &CSummenDlg::OnBruttoNetto)
    ON_BN_CLICKED(IDC_SUMMEN_TITEL, &CSummenDlg::OnTitleLink)
    ON_BN_CLICKED(IDC_SUMMEN_KONTO, &CSummenDlg::OnKontoLink)
    ON_COMMAND(ID_SUMMEN_ZEITRAUM, &CSummenDlg::OnZeitraum)
    ON_COMMAND(ID_PAGE_STEP, &CSummenDlg::OnStep)
    ON_COMMAND(ID_SUMMEN_BUCHUNGEN, &CSummenDlg::OnBuchungenAnzeigen)
    ON_COMMAND(ID_SUMMEN_VORJAHR, &CSummenDlg::OnVorjahrAnzeigen)
    ON_COMMAND(ID_SUMMEN_KONTEN, &CSummenDlg::OnKontenWaehlen)
    ON_COMMAND(ID_SUMMEN_VERGLEICH, &CSummenDlg::OnVorjahresvergleich)
    ON_COMMAND(ID_SUMMEN_CSV, &CSummenDlg::OnCsvDatei)
    ON_COMMAND(ID_SUMMEN_DRUCKEN, &CSummenDlg::OnDrucken)
    ON_UPDATE_COMMAND_UI(ID_SUMMEN_BUCHUNGEN, &CSummenDlg::OnUpdateBuchungen)
    ON_UPDATE_COMMAND_UI(ID_SUMMEN_VORJAHR, &CSummenDlg::OnUpdateVorjahr)
    ON_UPDATE_COMMAND_UI(ID_SUMMEN_KONTEN, &CSummenDlg::OnUpdateKonten)
    ON_UPDATE_COMMAND_UI(ID_SUMMEN_VERGLEICH, &CSummenDlg::OnUpdateVergleich)
END_MESSAGE_MAP()

CSummenDlg::CSummenDlg()
    : CAuswertungDlg(IDD_SUMMEN_PAGE, {IDC_SUMMEN_TITEL, IDC_SUMMEN_KONTO, IDC_SUMMEN_ART, IDC_SUMMEN_NETTO},
                     g_SummenKonto, ID_SUMMEN_ZEITRAUM)
{
    m_vorjahr = GetOptionTable().GetInt(kOptVorjahr, 1) != 0;
    // Read once here and handed to each BuildReport, so a changed setting reaches the CSV lines
    // only with a new page object. Setting 1 gives a semicolon, every other value a tab.
    m_trenner = CStammdaten().GetTrennzeichen() == 1 ? ";" : "\t";

    AddBarCommand(ID_SUMMEN_BUCHUNGEN, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_SUMMEN_OPTIONEN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(ID_SUMMEN_AUSGABE, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

BOOL CSummenDlg::OnInitDialog()
{
    CAuswertungDlg::OnInitDialog();
    SetCommandMenu(ID_SUMMEN_OPTIONEN, IDR_SUMMEN_OPTIONEN_MENU);
    SetCommandMenu(ID_SUMMEN_BUCHUNGEN, IDR_BUCHUNGEN_ANZEIGEN_MENU);
    SetCommandMenu(ID_SUMMEN_AUSGABE, IDR_SUMMEN_AUSGABE_MENU);
    StyleKopf({RGB(40, 160, 60), RGB(160, 50, 50), RGB(240, 240, 120), RGB(80, 100, 140)});
    m_report.Attach(IDC_SUMMEN_REPORT, this);
    m_report.m_contextMenuId = IDR_SUMMEN_CONTEXT_MENU;
    m_report.m_ownerDrawMenu = 1;
    CRect client;
    GetClientRect(&client);
    m_report.m_model.m_fillPercent = client.Width() < kSchmal ? 100 : 80;

    // Must come before ShowKind, whose Compute evaluates g_SummenKonto; the global may still hold
    // an account from an earlier showing of the page.
    DropStaleKonto();
    UpdateKontoLink();
    UpdateTitle();
    ShowKind(g_SummenArt);
    return TRUE;
}

void CSummenDlg::ApplyLayout()
{
    CRect area;
    if (!GetPageArea(area))
        return;
    // The head takes the smaller of three fifths of the area and a width that grows with the font.
    // With a character width of 7 the second limit is 525: an area of 1000 gives 525, one of 800
    // gives 480. At least 1 is used so that the limit cannot become zero.
    const int du = std::max(1, m_avgCharWidth);
    const int tabsBottom = PlaceKopf(area, std::min(area.Width() * 3 / 5, 300 * du / 4));
    PlaceItem(IDC_SUMMEN_REPORT, area.left, tabsBottom + 2, area.right, area.bottom);
    if (m_report.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_report.m_model.m_fillPercent = client.Width() < kSchmal ? 100 : 80;
        m_report.Refresh();
    }
}

void CSummenDlg::ShowKind(int art)
{
    // An index outside the kinds falls back to the nearest one, since the value is later added to
    // option and string numbers.
    g_SummenArt = std::clamp(art, int(kSummenEinnahmen), int(kSummenSalden));
    SelectArt(g_SummenArt);
    // Emptied first so that the balances, which load no list, are not computed with the exclusions
    // of the kind shown before. The list must be complete before Compute reads it.
    m_ohneKonten.RemoveAll();
    if (g_SummenArt != kSummenSalden)
        GetOptionTable().GetOptionIdList(kOptOhneKonten + g_SummenArt, m_ohneKonten);
    if (CWnd* link = GetDlgItem(IDC_SUMMEN_KONTO))
        link->ShowWindow(g_SummenArt == kSummenSalden ? SW_HIDE : SW_SHOW);
    if (CWnd* tabs = GetDlgItem(IDC_SUMMEN_NETTO))
        tabs->ShowWindow(g_SummenArt != kSummenSalden && m_ust ? SW_SHOW : SW_HIDE);
    Compute();
    BuildColumns();
    BuildReport();
}

void CSummenDlg::Compute()
{
    m_summen.Compute(GetReportZeitraum(), g_SummenKonto, m_ohneKonten);
}

void CSummenDlg::BuildColumns()
{
    m_summen.BuildColumns(g_SummenArt, m_ust, m_vorjahr, m_report.m_model);
}

void CSummenDlg::BuildReport()
{
    CReportModel& model = m_report.m_model;
    // The kind's columns and colours stay; rows, values and selection go.
    m_summen.BuildReport(g_SummenArt, m_netto, m_trenner, model);
    // The selection is a row index, and after a rebuild the same index may belong to another
    // account. With -1, SelectedKonto returns 0 and the commands that need a line are disabled.
    model.m_selected = -1;
    m_report.Refresh();
}

void CSummenDlg::UpdateTitle()
{
    SetDlgItemText(IDC_SUMMEN_TITEL, ZeitraumTitel());
}

void CSummenDlg::Reload()
{
    // The columns depend on the kind, m_ust and m_vorjahr, not on period or account, so they are
    // left as they are.
    Compute();
    BuildReport();
    UpdateTitle();
}

void CSummenDlg::OnTab()
{
    if (CMyTabCtrl* tabs = GetTabs(IDC_SUMMEN_ART))
        ShowKind(tabs->m_selected);
}

void CSummenDlg::OnKontoLink()
{
    if (g_SummenArt != kSummenSalden)
        CAuswertungDlg::OnKontoLink();
}

int32_t CSummenDlg::SelectedKonto() const
{
    const CReportModel& model = m_report.m_model;
    const int row = model.m_selected;
    // The values run parallel to the rows and hold account numbers. With 5 values, rows -1 and 5
    // both give 0, which callers take as no account.
    return row >= 0 && row < model.m_values.GetSize() ? model.m_values[row] : 0;
}

void CSummenDlg::ShowBuchungen(const CZeitraum& zeitraum, int32_t finanzkonto)
{
    if (const int32_t konto = SelectedKonto())
        ShowSuchergebnis(konto, finanzkonto, zeitraum);
}

void CSummenDlg::OnBuchungenAnzeigen()
{
    ShowBuchungen(GetReportZeitraum(), g_SummenKonto);
}

void CSummenDlg::OnVorjahrAnzeigen()
{
    if (g_SummenArt != kSummenEinnahmen && g_SummenArt != kSummenAusgaben)
        return;
    ShowBuchungen(GetVorjahresZeitraum(GetReportZeitraum(), true), 0);
}

void CSummenDlg::OnKontenWaehlen()
{
    if (g_SummenArt == kSummenSalden)
        return;
    // The dialog edits its own copy of the list, so cancelling leaves both the page and the stored
    // option unchanged.
    CKontenWaehlenDlg dlg(this);
    dlg.m_titel = LoadStringId(kKontenTitel + UINT(g_SummenArt));
    GetOptionTable().GetOptionIdList(kOptOhneKonten + g_SummenArt, dlg.m_ausgeschlossen);
    if (dlg.DoModal() != IDOK)
        return;
    // The result replaces the old list; appending without emptying would keep accounts excluded
    // that the user has just put back.
    m_ohneKonten.RemoveAll();
    m_ohneKonten.Append(dlg.m_ausgeschlossen);
    // Stored under the current kind, where ShowKind reads it again at the next change of tab.
    GetOptionTable().SetIntList(kOptOhneKonten + g_SummenArt, m_ohneKonten);
    Compute();
    BuildReport();
}

void CSummenDlg::OnVorjahresvergleich()
{
    if (g_SummenArt != kSummenEinnahmen && g_SummenArt != kSummenAusgaben)
        return;
    m_vorjahr = !m_vorjahr;
    GetOptionTable().SetInt(kOptVorjahr, m_vorjahr ? 1 : 0);
    Compute();
    // The comparison flag is an input of the columns, so they are rebuilt before BuildReport fills
    // them.
    BuildColumns();
    BuildReport();
    UpdateTitle();
}

void CSummenDlg::OnCsvDatei()
{
    CString name = LoadStringId(178) + ".csv", path;
    if (!ChooseSaveFile("CSV-Dateien (*.csv)|*.csv||", "", "csv", name, path))
        return;
    std::string content;
    // The lines come from the last BuildReport and so match the gross/net choice on screen. Every
    // line, the last included, ends in CR LF.
    for (int i = 0; i < GetCsvLines().GetSize(); ++i) {
        content += GetCsvLines()[i].GetString();
        content += "\r\n";
    }
    // A file that cannot be written gets no success message.
    if (!WriteFileAtomic(path, content))
        return;
    ShowHtmlMessageId(kCsvErstellt, MB_ICONINFORMATION);
}

void CSummenDlg::OnDrucken()
{
    CString titel;
    titel.Format("%s %s  (%s)", KontoText().GetString(), GetReportZeitraum().GetCaption().GetString(),
                 GetCurrentDataFileBase().GetString());
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    // These documents outlive the call, so pages of an earlier printout are removed first. Both
    // orientations are then filled before the preview opens.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    m_report.Print(g_DruckHoch, false, titel, left, top, right, bottom);
    m_report.Print(g_DruckQuer, true, titel, left, top, right, bottom);
    // The preview starts with the portrait document and prints nothing by itself.
    ShowPrintPagePortrait();
}

void CSummenDlg::OnUpdateBuchungen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SelectedKonto() != 0);
}

void CSummenDlg::OnUpdateVorjahr(CCmdUI* pCmdUI)
{
    pCmdUI->Enable((g_SummenArt == kSummenEinnahmen || g_SummenArt == kSummenAusgaben) && SelectedKonto() != 0);
}

void CSummenDlg::OnUpdateKonten(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_SummenArt != kSummenSalden);
}

void CSummenDlg::OnUpdateVergleich(CCmdUI* pCmdUI)
{
    const bool possible = g_SummenArt == kSummenEinnahmen || g_SummenArt == kSummenAusgaben;
    pCmdUI->Enable(possible);
    // The tick disappears for the other kinds, but m_vorjahr keeps its value and the tick returns
    // with income or expenses.
    pCmdUI->SetCheck(possible && m_vorjahr ? 1 : 0);
}
