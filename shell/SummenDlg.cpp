#include "shell/SummenDlg.h"

#include <algorithm>
#include <string>

#include "cashbook/BuchungSuche.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UiFonts.h"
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
#include "shell/SelectKontoDlg.h"
#include "shell/UniDruckenDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

int g_SummenArt = kSummenEinnahmen;
int32_t g_SummenKonto = 0;

namespace {

constexpr int32_t kOptUmsatzsteuer = 5;
constexpr int32_t kOptOhneKonten = 11;   // + kind
constexpr int32_t kOptVorjahr = 31;
constexpr UINT kSuchergebnis = 32897;    // the main window shows the journal's search result
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;
constexpr UINT kKontenTitel = 4228;      // + kind: title of the account choice
constexpr UINT kAlleKonten = 171;
constexpr UINT kCsvErstellt = 138;
constexpr int kSchmal = 850;             // below: the table fills the whole width

}  // namespace

BEGIN_MESSAGE_MAP(CSummenDlg, CBasicDlg)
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

CSummenDlg::CSummenDlg() : CBasicDlg(IDD_SUMMEN_PAGE)
{
    const COptionTable& options = GetOptionTable();
    m_ust = options.GetInt(kOptUmsatzsteuer, 1) != 0;
    m_vorjahr = options.GetInt(kOptVorjahr, 1) != 0;
    CStammdaten settings;
    m_netto = m_ust && settings.ReadGlobalInt("SummenNetto", 0) != 0;
    m_trenner = settings.GetTrennzeichen() == 1 ? ";" : "\t";

    AddBarCommand(ID_SUMMEN_ZEITRAUM, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_SUMMEN_BUCHUNGEN, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_SUMMEN_OPTIONEN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(ID_SUMMEN_AUSGABE, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
    m_paging = 1;
}

BOOL CSummenDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_SUMMEN_OPTIONEN, IDR_SUMMEN_OPTIONEN_MENU);
    SetCommandMenu(ID_SUMMEN_BUCHUNGEN, IDR_BUCHUNGEN_ANZEIGEN_MENU);
    SetCommandMenu(ID_SUMMEN_AUSGABE, IDR_SUMMEN_AUSGABE_MENU);
    StyleHeadAndTabs(IDC_SUMMEN_TITEL, IDC_SUMMEN_KONTO, IDC_SUMMEN_ART,
                     {RGB(40, 160, 60), RGB(160, 50, 50), RGB(240, 240, 120), RGB(80, 100, 140)}, IDC_SUMMEN_NETTO,
                     m_netto);
    m_report.Attach(IDC_SUMMEN_REPORT, this);
    m_report.m_contextMenuId = IDR_SUMMEN_CONTEXT_MENU;
    m_report.m_ownerDrawMenu = 1;
    CRect client;
    GetClientRect(&client);
    m_report.m_model.m_fillPercent = client.Width() < kSchmal ? 100 : 80;

    // A chosen account that is no finance account any more is dropped.
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int index = g_SummenKonto ? dir.FindIndex(g_SummenKonto) : -1;
    if (index < 0 || dir.GetAt(index).m_art != 0)
        g_SummenKonto = 0;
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
    const int du = std::max(1, m_avgCharWidth);
    const int tabsBottom = PlaceHeadAndTabs(area, IDC_SUMMEN_TITEL, IDC_SUMMEN_KONTO, IDC_SUMMEN_ART,
                                            std::min(area.Width() * 3 / 5, 300 * du / 4), IDC_SUMMEN_NETTO);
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
    g_SummenArt = std::clamp(art, int(kSummenEinnahmen), int(kSummenSalden));
    if (CMyTabCtrl* tabs = GetTabs(IDC_SUMMEN_ART)) {
        tabs->m_selected = g_SummenArt;
        tabs->Invalidate();
    }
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
    model.m_selected = -1;
    m_report.Refresh();
}

void CSummenDlg::UpdateTitle()
{
    const CString name = g_SummenKonto ? GetKontenVerzeichnis().Get(g_SummenKonto).m_bezeichnung
                                       : LoadStringId(kAlleKonten);
    CString text;
    text.Format("<h1>%s   <link>%s</link>", name.GetString(), GetReportZeitraum().GetCaption().GetString());
    SetDlgItemText(IDC_SUMMEN_TITEL, text);
}

void CSummenDlg::UpdateKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(IDC_SUMMEN_KONTO);
    if (!link)
        return;
    CString name = LoadStringId(kAlleKonten);
    link->m_sideSymbol = -1;
    if (g_SummenKonto) {
        const CKontoInfo konto = GetKontenVerzeichnis().Get(g_SummenKonto);
        name.Format("%s %s", FormatKontonummer(konto.m_nummer).GetString(), konto.m_bezeichnung.GetString());
        link->m_sideSymbol = konto.m_symbol;
    }
    CString text;
    text.Format("<h1><link>%s</link>", name.GetString());
    link->SetWindowText(text);
    link->Invalidate();
}

void CSummenDlg::Reload()
{
    Compute();
    BuildReport();
    UpdateTitle();
}

void CSummenDlg::OnTab()
{
    if (CMyTabCtrl* tabs = GetTabs(IDC_SUMMEN_ART))
        ShowKind(tabs->m_selected);
}

void CSummenDlg::OnBruttoNetto()
{
    CMyTabCtrl* tabs = GetTabs(IDC_SUMMEN_NETTO);
    if (!tabs)
        return;
    m_netto = tabs->m_selected == 1;
    CStammdaten().WriteGlobalInt("SummenNetto", m_netto ? 1 : 0);
    BuildReport();
}

void CSummenDlg::OnTitleLink()
{
    CHtmlTextCtrl* title = GetMarkupCtrl(IDC_SUMMEN_TITEL);
    if (!title)
        return;
    bool changed = false;
    if (title->m_pressedArrow >= 0) {
        changed = GetReportZeitraum().Step(title->m_pressedArrow == 1);
    } else {
        POINT at;
        title->GetLinkPopupPoint(&at, 0, FALSE);
        changed = GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y);
    }
    if (changed)
        Reload();
}

void CSummenDlg::OnKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(IDC_SUMMEN_KONTO);
    if (!link || g_SummenArt == kSummenSalden)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    int32_t nummer = g_SummenKonto;
    if (!ShowKontoAuswahl(nummer, this, TRUE, TRUE, kAlleKonten, 0, at.x, at.y))
        return;
    g_SummenKonto = nummer;
    UpdateKontoLink();
    Reload();
}

void CSummenDlg::OnZeitraum()
{
    if (GetReportZeitraum().EditDialog(this))
        Reload();
}

void CSummenDlg::OnStep()
{
    if (m_stepDirection < 0)
        return;
    if (GetReportZeitraum().Step(m_stepDirection == 1))
        Reload();
}

int32_t CSummenDlg::SelectedKonto() const
{
    const CReportModel& model = m_report.m_model;
    const int row = model.m_selected;
    return row >= 0 && row < model.m_values.GetSize() ? model.m_values[row] : 0;
}

void CSummenDlg::ShowBuchungen(const CZeitraum& zeitraum, int32_t finanzkonto)
{
    const int32_t konto = SelectedKonto();
    if (konto == 0)
        return;
    CBuchungSuche& suche = GetBuchungSuche();
    suche.Reset();
    suche.m_kontoAktiv = TRUE;
    suche.m_konto = konto;
    suche.m_zeitraumAktiv = TRUE;
    suche.m_zeitraum = zeitraum;
    suche.m_zweitesKonto = finanzkonto;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kSuchergebnis, 0);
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
    CKontenWaehlenDlg dlg(this);
    dlg.m_titel = LoadStringId(kKontenTitel + UINT(g_SummenArt));
    GetOptionTable().GetOptionIdList(kOptOhneKonten + g_SummenArt, dlg.m_ausgeschlossen);
    if (dlg.DoModal() != IDOK)
        return;
    m_ohneKonten.RemoveAll();
    m_ohneKonten.Append(dlg.m_ausgeschlossen);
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
    const CString konto = g_SummenKonto ? GetKontenVerzeichnis().Get(g_SummenKonto).m_bezeichnung
                                        : LoadStringId(kAlleKonten);
    CString titel;
    titel.Format("%s %s  (%s)", konto.GetString(), GetReportZeitraum().GetCaption().GetString(),
                 GetCurrentDataFileBase().GetString());
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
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
    pCmdUI->SetCheck(possible && m_vorjahr ? 1 : 0);
}
