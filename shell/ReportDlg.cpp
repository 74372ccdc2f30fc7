/*
 * Runs the report page: tabs choose between income, expense, complete, profit and loss, months
 * and, with VAT, two VAT reports. Kind, account, year and direction are static and the period
 * comes from one shared object, so BuildReport copies them into the parameters before each build.
 * ShowKind is the full switch, with options, links, build, title and visible controls, while
 * Rebuild renews only content and title. The months fill a list control, the other kinds a model
 * for the report control. A report row carries a coded number, which the Show...Buchungen methods
 * decode into a journal filter or search before they post the main-window command that displays
 * it.
 */
#include "shell/ReportDlg.h"

#include <algorithm>

#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/ColumnWnd.h"
#include "controls/ListMessages.h"
#include "controls/ListSupport.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl6.h"
#include "controls/PopupCmdList.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "evaluations/BuchungsReport.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/GuvReport.h"
#include "evaluations/MonateReport.h"
#include "evaluations/MossReport.h"
#include "evaluations/UstReport.h"
#include "foundation/FileDialogs.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "shell/KontenWaehlenDlg.h"
#include "shell/OptionGuVDlg.h"
#include "shell/SelectKontoDlg.h"
#include "shell/UniDruckenDlg.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

// These four belong to the class, not to one page object, so a page created later opens with the
// kind, direction, year and account last used.
int CReportDlg::s_kind = kReportGuv;
int CReportDlg::s_monateRichtung = 2;
// 0 means not yet set; the constructor then puts in the current year.
int CReportDlg::s_monateJahr = 0;
// 0 means that no single account is chosen; the title and the account link then show text 171
// instead of an account name.
int32_t CReportDlg::s_finanzkonto = 0;

namespace {

// The tab captions are consecutive string ids, found by adding the kind to this one. Renumbering
// the kinds therefore means renumbering the strings.
constexpr UINT kFirstTabText = 4584;
constexpr UINT kFirstKontenTitel = 4224;
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;
constexpr UINT kPrint = 32777;
// Stands in a row's code where a rate would be, meaning the row is not limited to one rate. It has
// to stay at or below 16383, because the MOSS code keeps only 14 bits for the rate.
constexpr int32_t kJederSatz = 11111;
constexpr int kKontoSymbole = 162;
// Main-window commands that show the journal on the journal filter or on the search.
constexpr UINT kSystemJournal = 33012;
constexpr UINT kSuchergebnis = 32897;

// The index is the kind itself, not the position of the tab, so the order of the colours follows
// the values of the kinds.
COLORREF KindColor(int kind)
{
    static const COLORREF kColors[] = {RGB(40, 160, 60),  RGB(160, 50, 50), RGB(240, 240, 120), RGB(80, 100, 140),
                                       RGB(160, 50, 50), RGB(150, 90, 190), RGB(100, 100, 100)};
    // A kind outside the table gets 0, which is black, instead of reading past the array.
    return kind >= 0 && kind < 7 ? kColors[kind] : 0;
}

/// Shows or hides a command bar button from its update handler.
void ShowInBar(CCmdUI* pCmdUI, bool show)
{
    // The same update handlers can also be called for a menu. The cast then gives null and only
    // the enabling takes effect.
    if (auto* bar = dynamic_cast<CMetroBarCtrl*>(pCmdUI->m_pOther))
        bar->ShowButton(pCmdUI->m_nID, show ? TRUE : FALSE);
}

// The command is posted, so it runs after the calling handler has returned. Callers must have
// filled the shared filter or search completely before they call this.
void PostToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, command, 0);
}

CString RateSuffix(int32_t satz)
{
    // The leading space lets callers append the result directly to a title.
    return " " + FormatBetragKurz(satz, "%");
}

}  // namespace

// The tabs, the links and the report control announce clicks as button notifications, which is why
// they appear here as BN_CLICKED and BN_DOUBLECLICKED. Bar buttons, menus and posted messages all
// arrive as commands.
BEGIN_MESSAGE_MAP(CReportDlg, CBasicDlg)
    ON_BN_CLICKED(IDC_REPORT_TABS, &CReportDlg::OnTab)
    ON_COMMAND(kPrint, &CReportDlg::OnDrucken)
    ON_COMMAND(ID_REPORT_KONTEN_WAEHLEN, &CReportDlg::OnKontenWaehlen)
    ON_BN_CLICKED(IDC_REPORT_TITLE, &CReportDlg::OnTitleLink)
    ON_COMMAND(ID_REPORT_ZEITRAUM, &CReportDlg::OnZeitraum)
    ON_COMMAND(ID_REPORT_BUCHUNGEN, &CReportDlg::OnBuchungenAnzeigen)
    ON_BN_DOUBLECLICKED(IDC_REPORT_CTRL, &CReportDlg::OnReportDoubleClick)
    ON_COMMAND(ID_REPORT_VORJAHR, &CReportDlg::OnVorjahrAnzeigen)
    ON_BN_CLICKED(IDC_REPORT_KONTO, &CReportDlg::OnKontoLink)
    ON_BN_CLICKED(IDC_REPORT_RICHTUNG, &CReportDlg::OnRichtungLink)
    ON_NOTIFY(NM_DBLCLK, IDC_REPORT_LIST, &CReportDlg::OnListDoubleClick)
    ON_COMMAND(ID_REPORT_MONAT_BUCHUNGEN, &CReportDlg::OnMonatBuchungen)
    ON_COMMAND(ID_REPORT_NETTO, &CReportDlg::OnNetto)
    ON_COMMAND(ID_REPORT_BRUTTO, &CReportDlg::OnBrutto)
    ON_COMMAND(ID_REPORT_MOSS_CSV, &CReportDlg::OnMossCsv)
    ON_COMMAND(ID_PAGE_STEP, &CReportDlg::OnStep)
    ON_MESSAGE(WM_LIST_RCLICK, &CReportDlg::OnListRightClick)
    ON_UPDATE_COMMAND_UI(ID_REPORT_BUCHUNGEN, &CReportDlg::OnUpdateBuchungen)
    ON_UPDATE_COMMAND_UI(ID_REPORT_VORJAHR, &CReportDlg::OnUpdateVorjahr)
    ON_UPDATE_COMMAND_UI(ID_REPORT_KONTEN_WAEHLEN, &CReportDlg::OnUpdateKontenWaehlen)
    ON_UPDATE_COMMAND_UI(ID_REPORT_ZEITRAUM, &CReportDlg::OnUpdateZeitraum)
    ON_UPDATE_COMMAND_UI(ID_REPORT_MONAT_ANZEIGEN, &CReportDlg::OnUpdateMonatAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_REPORT_OPTIONEN, &CReportDlg::OnUpdateOptionen)
    ON_UPDATE_COMMAND_UI(ID_REPORT_NETTO, &CReportDlg::OnUpdateNetto)
    ON_UPDATE_COMMAND_UI(ID_REPORT_BRUTTO, &CReportDlg::OnUpdateBrutto)
    ON_UPDATE_COMMAND_UI(ID_REPORT_MOSS_CSV, &CReportDlg::OnUpdateMossCsv)
END_MESSAGE_MAP()

CReportDlg::CReportDlg() : CBasicDlg(IDD_REPORT_PAGE)
{
    // Gives the comparison period a valid value until the first profit and loss build replaces it.
    m_vorjahr.InitLast30Days();
    // The options have to be loaded before anything else is set up, because the VAT flag read from
    // them decides on net amounts, bar buttons and tabs.
    m_param.LoadOptions(-1);
    const bool ust = m_param.m_ust;
    // Net amounts need VAT: a stored 1 is ignored while VAT is off, and the stored setting itself
    // stays as it is.
    m_param.m_netto = CStammdaten().ReadGlobalInt("SummenNetto", 0) != 0 && ust;

    // The buttons of all kinds are added once here. Which of them are visible for the current kind
    // is decided later by the update handlers through ShowInBar.
    AddBarCommand(ID_REPORT_ZEITRAUM, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_REPORT_BUCHUNGEN, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_REPORT_MONAT_ANZEIGEN, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_REPORT_MOSS_CSV, 0, 0);
    AddBarCommand(0);
    if (ust) {
        AddBarCommand(ID_REPORT_OPTIONEN, kBarTextOnly | kBarRightGroup, 0);
        AddBarCommand(0, kBarRightGroup, 0);
    }
    AddBarCommand(ID_REPORT_KONTEN_WAEHLEN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(kPrint, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);

    // The order of this array is the order of the tabs. OnTab turns a tab index into a kind
    // through it, and ShowKind searches it for the way back, so captions and colours must be
    // filled from the same array.
    for (int kind : {kReportEinnahmen, kReportAusgaben, kReportKomplett, kReportGuv, kReportMonate})
        m_kinds.Add(kind);
    // The VAT kinds come last, so without VAT the months are the last entry, which OnInitDialog
    // relies on.
    if (ust) {
        m_kinds.Add(kReportUst);
        m_kinds.Add(kReportMoss);
    }
    if (s_monateJahr == 0)
        s_monateJahr = GetToday().GetYear();
    m_paging = 1;
}

CReportDlg::~CReportDlg() = default;

CNewListCtrl6* CReportDlg::GetList() const
{
    // Gives null while the page has no window and also when the control is of another class, so
    // callers have to test the result. The two getters below work the same way.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_REPORT_LIST)) : nullptr;
}

CColumnWnd* CReportDlg::GetSummen() const
{
    return GetSafeHwnd() ? dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_REPORT_SUMMEN)) : nullptr;
}

CMyTabCtrl* CReportDlg::GetTabs() const
{
    return GetSafeHwnd() ? dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_REPORT_TABS)) : nullptr;
}

BOOL CReportDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    if (CNewListCtrl6* list = GetList()) {
        StripControlBorder(list, 0);
        if (CColumnWnd* summen = GetSummen()) {
            list->m_pColumnWnd = summen;
            summen->m_fontSize = DpiUnscale(100, 90);
        }
    }
    if (CHtmlTextCtrl* title = GetMarkupCtrl(IDC_REPORT_TITLE)) {
        // The arrows step the period or the year; OnTitleLink tells them from a click on the link
        // by m_pressedArrow.
        title->m_showArrows = TRUE;
        title->m_fontSize = DpiUnscale(140, 120);
        title->m_minFontSize = 90;   // a long period stays on the title's line
    }
    for (UINT id : {IDC_REPORT_KONTO, IDC_REPORT_RICHTUNG}) {
        if (CHtmlTextCtrl* link = GetMarkupCtrl(id)) {
            link->m_fontSize = DpiUnscale(120, 110);
            link->m_sideStrip = kKontoSymbole;
            link->m_sideSymbolSize = 16;
        }
    }
    // A bar button opens the menu registered for its command. The months button has
    // kPageDropDownMenu instead of a resource, and its menu is built in ShowDropDownMenu.
    SetCommandMenu(ID_REPORT_BUCHUNGEN, IDR_BUCHUNGEN_ANZEIGEN_MENU);
    SetCommandMenu(ID_REPORT_MONAT_ANZEIGEN, kPageDropDownMenu);
    SetCommandMenu(ID_REPORT_OPTIONEN, IDR_REPORT_NETTO_MENU);

    if (CMyTabCtrl* tabs = GetTabs()) {
        CString captions;
        for (int i = 0; i < m_kinds.GetSize(); ++i) {
            if (i > 0)
                captions += "|";
            captions += LoadStringId(kFirstTabText + UINT(m_kinds[i]));
            // The caption string takes any number of kinds, but the colours are written only up to
            // kMaxTabs, which keeps the index within the control's limit.
            if (i < CMyTabCtrl::kMaxTabs)
                tabs->m_colors[i] = KindColor(m_kinds[i]);
        }
        tabs->SetWindowText(captions);
        tabs->m_fontSize = DpiUnscale(120, 110);
        tabs->m_gradientColor = RGB(255, 255, 255);
        tabs->m_coloredText = RGB(60, 60, 60);
    }
    // The remembered kind may be a VAT report although VAT is now off and its tab is gone. It
    // falls back to the last kind present, the months; if it was the months already, nothing
    // changes.
    if (!m_param.m_ust && s_kind > kReportGuv)
        s_kind = m_kinds[m_kinds.GetSize() - 1];

    // The report control must be attached and set up before ShowKind, which loads the first model
    // into it and may give it the focus.
    m_report.Attach(IDC_REPORT_CTRL, this);
    m_report.m_contextMenuId = IDR_REPORT_CONTEXT_MENU;
    m_report.m_ownerDrawMenu = 1;
    // Enter on a row sends the same command as the bar button, and a double click posts it too, so
    // all three ways end in OnBuchungenAnzeigen.
    m_report.m_enterCommand = ID_REPORT_BUCHUNGEN;
    ShowKind(s_kind);
    return TRUE;
}

// ---- kinds, title and links ------------------------------------------------------------

void CReportDlg::ShowKind(int kind)
{
    // Set first, because the build, the title and the update handlers all read the static kind
    // rather than this parameter.
    s_kind = kind;
    if (CMyTabCtrl* tabs = GetTabs()) {
        // Stays -1, no tab selected, when the kind has no tab. After a click the control already
        // holds the right index and is not repainted again.
        int selected = -1;
        for (int i = 0; i < m_kinds.GetSize(); ++i)
            if (m_kinds[i] == kind)
                selected = i;
        if (tabs->m_selected != selected) {
            tabs->m_selected = selected;
            tabs->Invalidate();
        }
    }
    m_report.m_fontSize = DpiUnscale(100, 90);
    if (kind == kReportMonate) {
        // The months cannot choose accounts: they leave none out, whichever
        // kind was shown before.
        m_param.m_ohneKonten.RemoveAll();
        m_report.m_fontSize = DpiUnscale(90, 80);
        if (CNewListCtrl6* list = GetList()) {
            list->m_contextMenuId = kListMenuByParent;
            list->m_pCommandTarget = GetTopLevelParent();
        }
    } else {
        // Reads the options of this kind anew, so what was loaded or chosen for the kind shown
        // before does not carry over.
        m_param.LoadOptions(kind);
    }
    UpdateKontoLink();
    UpdateRichtungLink();
    BuildReport();
    UpdateTitle();

    const bool monate = kind == kReportMonate;
    // Whether the keys are with the page, asked before the view that has
    // them may be hidden: then the view now shown takes them over, so that
    // Page Up and Page Down go on stepping the period.
    CWnd* focus = GetFocus();
    const bool keysHere = focus && (focus == this || IsChild(focus));
    m_report.ShowWindow(monate ? SW_HIDE : SW_SHOW);
    if (CNewListCtrl6* list = GetList()) {
        list->ShowWindow(monate ? SW_SHOW : SW_HIDE);
        if (monate)
            list->FitColumns(-1, -1);   // built while hidden: the columns take the list's width now
    }
    if (CColumnWnd* summen = GetSummen())
        summen->ShowWindow(monate ? SW_SHOW : SW_HIDE);
    // The account link belongs to the income, expense and complete reports. The chosen account
    // stays in s_finanzkonto while the link is hidden and is there again on return.
    if (CWnd* konto = GetDlgItem(IDC_REPORT_KONTO))
        konto->ShowWindow(kind <= kReportKomplett ? SW_SHOW : SW_HIDE);
    if (CWnd* richtung = GetDlgItem(IDC_REPORT_RICHTUNG))
        richtung->ShowWindow(monate ? SW_SHOW : SW_HIDE);
    // IsWindowVisible also looks at the parent windows, so no focus is taken while the page itself
    // is hidden, for example during its creation.
    CWnd* view = monate ? static_cast<CWnd*>(GetList()) : static_cast<CWnd*>(&m_report);
    if (keysHere && view && view->IsWindowVisible() && GetFocus() != view)
        view->SetFocus();
}

void CReportDlg::BuildReport()
{
    // The shared period and the statics are copied here and nowhere else. A handler that changes
    // one of them sees no effect until it calls this method.
    m_param.m_zeitraum = GetReportZeitraum();
    m_param.m_finanzkonto = s_finanzkonto;
    m_param.m_monateJahr = s_monateJahr;
    m_param.m_monateRichtung = s_monateRichtung;
    CReportModel model;
    // Four columns are set up without VAT and three more with it, so the builders must deliver
    // cells to match. The column colours below cover just the first four.
    for (int c : {0, 1, 0, 2})
        model.m_alignments.Add(c);
    if (m_param.m_ust)
        for (int c : {1, 2, 2})
            model.m_alignments.Add(c);
    for (COLORREF c : {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(235, 255, 235)})
        model.m_columnColors.Add(c);
    model.m_stretchColumn = 2;

    // Each builder fills the model and supplies the title for printing. The months go into the
    // list control instead and leave early, so the model in the report control stays untouched.
    switch (s_kind) {
    case kReportEinnahmen:
    case kReportAusgaben:
    case kReportKomplett: {
        CBuchungsReport report;
        report.Build(s_kind, m_param, model);
        m_printTitle = report.m_printTitle;
        break;
    }
    case kReportGuv: {
        CGuvReport report;
        report.Build(m_param, model);
        m_printTitle = report.m_printTitle;
        // Kept for OnVorjahrAnzeigen, which shows the bookings of exactly the period this report
        // compared with.
        m_vorjahr = report.m_vorjahr;
        break;
    }
    case kReportUst: {
        CUstReport report;
        report.Build(m_param, model);
        m_printTitle = report.m_printTitle;
        break;
    }
    case kReportMoss: {
        CMossReport report;
        report.Build(m_param, model);
        m_printTitle = report.m_printTitle;
        // Kept for OnMossCsv, so the file holds the lines of the report on screen without a second
        // build.
        m_mossLines.Copy(report.m_mossLines);
        break;
    }
    case kReportMonate:
        BuildMonateReport();
        return;
    default:
        return;
    }
    // A new model starts without a selected row, since an old row number could point to a
    // different account or rate.
    model.m_selected = -1;
    m_report.LoadModel(model);
}

void CReportDlg::BuildMonateReport()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    CMonateReport report;
    report.Build(m_param);

    // Painting is off until the list is complete. The item count is brought in line with the store
    // right after clearing and again once the rows are in, so the control does not go on counting
    // rows that are gone.
    list->SetRedraw(FALSE);
    list->m_store.ClearRows();
    list->SyncItemCount();
    list->SetColumnCount(CMonateReport::kSpalten);
    // Relative widths 20 : 12 : ... : 12, scaled to the characters the list can show.
    CRect client;
    list->GetClientRect(&client);
    // Pixels that are not available for text: a margin for the first column, 14 for each further
    // one, and the vertical scroll bar, so that its appearance does not push the last column out
    // of view.
    const int padding = 30 + 14 * (CMonateReport::kSpalten - 1) + GetSystemMetrics(SM_CXVSCROLL);
    const int chars = std::max(0, client.Width() - padding) / std::max(1, CNewListCtrl6::GetAverageCharWidth());
    // The sum of all shares. For 14 columns it would be 20 + 12 * 13 = 176; a list with room for
    // 88 characters then gives 88 * 20 / 176 = 10 to the first column and 6 to each other.
    const int teile = 20 + 12 * (CMonateReport::kSpalten - 1);
    CUIntArray widths;
    for (int c = 0; c < CMonateReport::kSpalten; ++c) {
        list->SetColumn(c, CMonateReport::GetHeading(c), c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, c == 0 ? 0 : 1);
        const int teil = c == 0 ? 20 : 12;
        // No column gets fewer than 4 characters: with 44 characters and 176 shares, 44 * 12 / 176
        // = 3 becomes 4. If the list has no room at all, the plain shares 20 and 12 are used, and
        // ShowKind fits the columns once the list is visible.
        widths.Add(UINT(chars > 0 ? std::max(4, chars * teil / teile) : teil));
    }
    list->SetColumnWidthsArray(0, widths);
    for (int r = 0; r < int(report.m_zeilen.size()); ++r) {
        // The account number travels with the row; OnMonatBuchungen reads it back through
        // GetRowData to filter the journal.
        const int row = list->m_store.AddRow(report.m_zeilen[size_t(r)].m_text, -1, DWORD(report.m_zeilen[size_t(r)].m_konto), -1);
        for (int c = 1; c < CMonateReport::kSpalten; ++c)
            list->m_store.SetText(row, c, report.GetCell(r, c));
    }
    // The totals are added up from the cells of the list, so this has to come after the rows are
    // filled. Column 0 holds the names and gets no total.
    if (CColumnWnd* summen = GetSummen()) {
        for (int c = 1; c < CMonateReport::kSpalten; ++c)
            summen->m_texts[c] = FormatBetragGrouped(list->SumColumn(c, FALSE), "");
        summen->SetCaptionFromString();
    }
    list->SyncItemCount();
    list->SetRedraw(TRUE);
    list->Invalidate();
}

void CReportDlg::UpdateTitle()
{
    // The period stands inside the link, so clicking it leads to OnTitleLink. The months show the
    // year in its place, because they do not use the shared period.
    const CString period = GetReportZeitraum().GetCaption();
    CString text;
    switch (s_kind) {
    case kReportGuv:
        text.Format("<h1>%s   <link>%s</link>", LoadStringId(396).GetString(), period.GetString());
        break;
    case kReportUst:
        text.Format("<h1>%s   <link>%s</link>", LoadStringId(373).GetString(), period.GetString());
        break;
    case kReportMonate:
        // The direction is 1 or 2, the only values OnRichtungLink offers; UpdateRichtungLink picks
        // from the same two texts.
        text.Format("<h1>%s   <link>%04d</link>", LoadStringId(s_monateRichtung == 2 ? 350 : 335).GetString(),
                    s_monateJahr);
        break;
    default: {
        const CString name = s_finanzkonto == 0 ? LoadStringId(171)
                                                : GetKontenVerzeichnis().Get(s_finanzkonto).m_bezeichnung;
        text.Format("<h1>%s   <link>%s</link>", name.GetString(), period.GetString());
        break;
    }
    }
    SetDlgItemText(IDC_REPORT_TITLE, text);
}

void CReportDlg::UpdateKontoLink()
{
    CString name = LoadStringId(171);
    // -1 shows no symbol, as no account is chosen.
    int symbol = -1;
    if (s_finanzkonto != 0) {
        const CKontoInfo konto = GetKontenVerzeichnis().Get(s_finanzkonto);
        name.Format("%s %s", FormatKontonummer(s_finanzkonto).GetString(), konto.m_bezeichnung.GetString());
        symbol = konto.m_symbol;
    }
    CString text;
    text.Format("<h1><link>%s</link>", name.GetString());
    if (CHtmlTextCtrl* link = GetMarkupCtrl(IDC_REPORT_KONTO)) {
        link->m_sideSymbol = symbol;
        link->SetWindowText(text);
        // The symbol is drawn beside the text and is not part of it, so a repaint is requested
        // explicitly.
        link->Invalidate();
    }
}

void CReportDlg::UpdateRichtungLink()
{
    CString text;
    text.Format("<h1><link>%s</link>", LoadStringId(s_monateRichtung == 1 ? 335 : 350).GetString());
    SetDlgItemText(IDC_REPORT_RICHTUNG, text);
}

void CReportDlg::Rebuild()
{
    // Enough when the kind stays the same: options, links and the visible controls are left alone.
    // A change of kind needs ShowKind.
    BuildReport();
    UpdateTitle();
}

void CReportDlg::OnTab()
{
    CMyTabCtrl* tabs = GetTabs();
    if (!tabs)
        return;
    // The tab control has already stored the new index when it reports the click. An index outside
    // the array leads to the first kind.
    const int i = tabs->m_selected;
    ShowKind(i >= 0 && i < m_kinds.GetSize() ? m_kinds[i] : (m_kinds.IsEmpty() ? 0 : m_kinds[0]));
}

// ---- period, year, account and direction --------------------------------------------------

void CReportDlg::OnTitleLink()
{
    CHtmlTextCtrl* title = GetMarkupCtrl(IDC_REPORT_TITLE);
    if (!title)
        return;
    // An arrow was pressed, not the link. The direction is stored first and the step is posted, so
    // it runs after this click has been dealt with.
    if (title->m_pressedArrow >= 0) {
        m_stepDirection = title->m_pressedArrow;
        PostMessage(WM_COMMAND, ID_PAGE_STEP, 0);
        return;
    }
    POINT at;
    title->GetLinkPopupPoint(&at, 0, FALSE);
    if (s_kind == kReportMonate) {
        CPopupCmdList years;
        // Offers the shown year and the ten before it: 2024 gives 2014 to 2024. Choosing 2014 and
        // opening the menu again gives 2004 to 2014; later years are reached with the arrow.
        for (int y = s_monateJahr - 10; y <= s_monateJahr; ++y) {
            CString text;
            text.Format("%d", y);
            years.AddItem(text, -1, DWORD(y));
        }
        int32_t year = s_monateJahr;
        if (!years.ChooseItem(year, this, 0, 0xFFFF, at.x + 4, at.y))
            return;
        s_monateJahr = year;
        Rebuild();
        return;
    }
    if (GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y))
        Rebuild();
}

void CReportDlg::OnZeitraum()
{
    if (s_kind == kReportMonate)
        return;
    if (GetReportZeitraum().EditDialog(this))
        Rebuild();
}

void CReportDlg::OnStep()
{
    // A negative direction means that none has been set, so the command does nothing. 1 goes
    // forward, any other value back.
    if (m_stepDirection < 0)
        return;
    if (s_kind == kReportMonate) {
        // The year has no limit here, whereas the shared period may refuse a step, and then
        // nothing is rebuilt.
        s_monateJahr += m_stepDirection == 1 ? 1 : -1;
    } else if (!GetReportZeitraum().Step(m_stepDirection == 1)) {
        return;
    }
    UpdateTitle();
    BuildReport();
}

void CReportDlg::OnKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(IDC_REPORT_KONTO);
    if (!link)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    // The chooser works on a copy, so cancelling leaves the current account as it was.
    int32_t nummer = s_finanzkonto;
    if (!ShowKontoAuswahl(nummer, this, TRUE, TRUE, 171, 0, at.x, at.y + 4))
        return;
    s_finanzkonto = nummer;
    UpdateKontoLink();
    Rebuild();
    // Gives the keys back to the report after the popup, so its rows can be reached at once.
    m_report.SetFocus();
}

void CReportDlg::OnRichtungLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(IDC_REPORT_RICHTUNG);
    if (!link)
        return;
    CPopupCmdList choice;
    // Symbol 27 marks the direction in use; the other entry has none.
    choice.AddItemById(335, s_monateRichtung == 1 ? 27 : -1, 1);
    choice.AddSeparator();
    choice.AddItemById(350, s_monateRichtung == 2 ? 27 : -1, 2);
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    int32_t richtung = s_monateRichtung;
    if (!choice.ChooseItem(richtung, this, 0, 0, at.x, at.y + 4))
        return;
    s_monateRichtung = richtung;
    UpdateRichtungLink();
    UpdateTitle();
    BuildReport();
}

void CReportDlg::OnKontenWaehlen()
{
    // One command serves two dialogs: the profit and loss edits its options, the three booking
    // reports choose the accounts to leave out.
    if (s_kind == kReportGuv) {
        COptionGuVDlg dlg(this);
        if (dlg.DoModal() != IDOK)
            return;
        // The dialog stored its options; the VAT, private and heading choices
        // are read anew with them.
        m_param.LoadOptions(s_kind);
        // The dialog's own values are laid over the freshly loaded options, so these lines must
        // follow LoadOptions.
        m_param.m_ohneKonten.Copy(dlg.m_ohneKonten);
        m_param.m_vorjahr = dlg.m_vorjahr != 0;
        m_param.m_kontengruppen = dlg.m_gruppen != 0;
        BuildReport();
        return;
    }
    if (s_kind > kReportKomplett)
        return;
    CKontenWaehlenDlg dlg(this);
    dlg.m_titel = LoadStringId(kFirstKontenTitel + UINT(s_kind));
    // Each kind keeps its own list of excluded accounts under 8 + s_kind. Reading and writing have
    // to use the same number, or a choice would turn up in another report.
    GetOptionTable().GetOptionIdList(8 + s_kind, dlg.m_ausgeschlossen);
    if (dlg.DoModal() != IDOK)
        return;
    m_param.m_ohneKonten.Copy(dlg.m_ausgeschlossen);
    if (!GetOptionTable().SetIntList(8 + s_kind, dlg.m_ausgeschlossen))
        return;
    // The title does not depend on the excluded accounts, so the report alone is built again.
    BuildReport();
}

void CReportDlg::SetNetto(bool netto)
{
    if (m_param.m_netto == netto)
        return;
    m_param.m_netto = netto;
    // The constructor reads this key, so the choice also holds for a page opened later. The
    // caption of the options button follows from its update handler.
    CStammdaten().WriteGlobalInt("SummenNetto", netto ? 1 : 0);
    ShowKind(s_kind);
}

void CReportDlg::OnNetto() { SetNetto(true); }

void CReportDlg::OnBrutto() { SetNetto(false); }

// ---- the bookings behind a row ------------------------------------------------------------

void CReportDlg::OnReportDoubleClick()
{
    PostMessage(WM_COMMAND, ID_REPORT_BUCHUNGEN, 0);
}

void CReportDlg::OnBuchungenAnzeigen()
{
    const int row = m_report.GetSelectedRow();
    if (row < 0)
        return;
    // The row's number is coded differently for each kind, so it has to be decoded by the method
    // that belongs to the kind being shown.
    const int32_t value = m_report.m_model.GetValue(row);
    if (s_kind == kReportGuv)
        ShowGuvBuchungen(value, GetReportZeitraum());
    else if (s_kind == kReportUst)
        ShowUstBuchungen(value);
    else if (s_kind == kReportMoss)
        ShowMossBuchungen(value);
}

void CReportDlg::OnVorjahrAnzeigen()
{
    if (s_kind != kReportGuv || m_report.GetSelectedRow() < 0)
        return;
    ShowGuvBuchungen(m_report.m_model.GetValue(m_report.GetSelectedRow()), m_vorjahr);
}

void CReportDlg::ShowGuvBuchungen(int32_t value, const CZeitraum& zeitraum)
{
    // The value is the account number times two, plus 1 for a group row: 2400 is account 1200,
    // 2401 the group that account 1200 belongs to. Below 2 there is no account, so such a row
    // opens nothing.
    if (value < 2)
        return;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const CKontoInfo konto = dir.Get(value / 2);
    if (value % 2 == 0) {
        // A single account goes through the search, a group through the journal filter. Both
        // objects are shared, so Reset must come first to drop conditions from earlier use.
        CBuchungSuche& suche = GetBuchungSuche();
        suche.Reset();
        suche.m_konto = value / 2;
        suche.m_kontoAktiv = TRUE;
        suche.m_zeitraumAktiv = TRUE;
        suche.m_zeitraum = zeitraum;
        PostToMainWindow(kSuchergebnis);
        return;
    }
    // A group row names its group through one of its accounts; without a group name there is
    // nothing to collect.
    if (konto.m_gruppe.IsEmpty())
        return;
    CJournalFilter& filter = GetJournalFilter();
    filter.Reset();
    filter.m_zeitraum = zeitraum;
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& k = dir.GetAt(i);
        // The kind of account is compared as well, so a group of the same name among accounts of
        // another kind is not mixed in.
        if (k.m_gruppe == konto.m_gruppe && k.m_art == konto.m_art)
            filter.m_konten.Add(DWORD(k.m_nummer));
    }
    filter.m_titel.Format("<h1>%s '%s'  %s", LoadStringId(456).GetString(), konto.m_gruppe.GetString(),
                          zeitraum.GetCaption().GetString());
    PostToMainWindow(kSystemJournal);
}

void CReportDlg::ShowUstBuchungen(int32_t value)
{
    // The low byte is the direction, the next one the group, the rest the rate. 1900 * 65536 + 3 *
    // 256 + 1 = 124519169 decodes to direction 1, group 3 and rate 1900.
    const int32_t richtung = value & 0xFF;
    const int32_t gruppe = (value >> 8) & 0xFF;
    const int32_t satz = value / 65536;
    // Rows without a valid group, such as one with the value 0, have no bookings to show and leave
    // the shared filter untouched.
    if (gruppe < 1 || gruppe > 3)
        return;
    CJournalFilter& filter = GetJournalFilter();
    filter.Reset();
    filter.m_zeitraum = GetReportZeitraum();
    filter.m_art = richtung;
    filter.m_umbuchung = 0;
    filter.m_privat = 0;
    filter.m_ustSatz = satz == kJederSatz ? -1 : satz;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& k = dir.GetAt(i);
        // Groups 1 and 2 name the accounts they want. Group 3 is the remainder, so it names those
        // to leave out: every account with either of the two EU marks.
        if (gruppe == 1 && k.m_euSteuerfrei)
            filter.m_konten.Add(DWORD(k.m_nummer));
        else if (gruppe == 2 && k.m_euUstAnderesLand)
            filter.m_konten.Add(DWORD(k.m_nummer));
        else if (gruppe == 3 && (k.m_euSteuerfrei || k.m_euUstAnderesLand))
            filter.m_ohneKonten.Add(DWORD(k.m_nummer));
    }
    // The title mentions a rate only when the row stands for one particular rate other than 0.
    const CString rate = satz != 0 && satz != kJederSatz ? RateSuffix(satz) : CString();
    if (gruppe == 1) {
        filter.m_titel = LoadStringId(richtung == 1 ? 379 : 380) + rate;
    } else if (gruppe == 2) {
        filter.m_euLand = -2;
        filter.m_titel = LoadStringId(440);
    } else {
        // -1 asks for bookings without an EU country, the same value that ShowMossBuchungen uses
        // for them.
        filter.m_euLand = -1;
        filter.m_titel = LoadStringId(richtung == 1 ? 173 : 174) + rate;
    }
    PostToMainWindow(kSystemJournal);
}

void CReportDlg::ShowMossBuchungen(int32_t value)
{
    if (value <= 0)
        return;
    // Bookings without a country are coded as 1: their country reads -1, none.
    const int32_t satz = value & 0x3FFF;
    // The lower 14 bits hold the rate, the part above them the country plus 2. Country 5 at rate
    // 2000 is 7 * 16384 + 2000 = 116688, and 116688 / 16384 - 2 gives 5 again. A value up to 16383
    // yields -2, which is not tied to one country and takes the general title.
    const int32_t land = value / 16384 - 2;
    CJournalFilter& filter = GetJournalFilter();
    filter.Reset();
    filter.m_euLand = land;
    filter.m_zeitraum = GetReportZeitraum();
    filter.m_umbuchung = 0;
    filter.m_privat = 0;
    filter.m_titel = value > 0x3FFF ? FormatEuLand(land) : LoadStringId(455);
    // For a row covering all rates the filter's rate stays as Reset left it.
    if (satz != kJederSatz) {
        filter.m_ustSatz = satz;
        filter.m_titel += RateSuffix(satz);
    }
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i)
        if (dir.GetAt(i).m_euUstAnderesLand)
            filter.m_konten.Add(DWORD(dir.GetAt(i).m_nummer));
    PostToMainWindow(kSystemJournal);
}

// ---- months: drill-down and menus -------------------------------------------------------

void CReportDlg::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
    // 0 means the whole year. It has to be set here because a month picked earlier from the menu
    // is still stored.
    m_chosenMonth = 0;
    PostMessage(WM_COMMAND, ID_REPORT_MONAT_BUCHUNGEN, 0);
    *pResult = 0;
}

void CReportDlg::OnMonatBuchungen()
{
    CNewListCtrl6* list = GetList();
    if (s_kind != kReportMonate || !list)
        return;
    int position = -1;
    const int row = list->GetNextSelected(&position);
    if (row < 0)
        return;
    CJournalFilter& filter = GetJournalFilter();
    filter.Reset();
    int jahr = s_monateJahr;
    // Two-digit years are completed around 51: 50 becomes 2050 and 51 becomes 1951.
    if (jahr < 100)
        jahr += jahr < 51 ? 2000 : 1900;
    // Beyond 2100 no dates are formed, and the filter keeps the period it has after Reset.
    if (jahr <= 2100) {
        CDatum von(1, m_chosenMonth >= 1 ? m_chosenMonth : 1, jahr);
        CDatum bis;
        // Day 31 is passed for any month, and the end is then read back from the date object
        // instead of being assumed. Without a chosen month the range runs from 1 January to 31
        // December.
        bis.SetDate(31, m_chosenMonth >= 1 ? m_chosenMonth : 12, jahr);
        filter.m_zeitraum.InitDMY(von.GetDay(), von.GetMonth(), von.GetYear(), bis.GetDay(), bis.GetMonth(),
                                  bis.GetYear());
    }
    filter.m_umbuchung = 0;
    filter.m_art = s_monateRichtung;
    filter.m_konten.Add(list->GetRowData(row));
    filter.m_titel.Format("%s %04d", list->GetPlainText(row, 0).GetString(), s_monateJahr);
    PostToMainWindow(kSystemJournal);
}

void CReportDlg::ShowMonthMenu(int x, int y)
{
    CPopupCmdList months;
    // The entry with 0 stands for the whole year and the months are 1 to 12, while the name lookup
    // counts from 0; hence the m + 1.
    months.AddItemById(480, -1, 0);
    months.AddSeparator();
    for (int m = 0; m < 12; ++m)
        months.AddItem(GetMonthNameByIndex(m), -1, DWORD(m + 1));
    int32_t month = m_chosenMonth;
    if (!months.ChooseItem(month, this, 0, 0xFFFF, x, y))
        return;
    // The month is stored before the command is posted, since OnMonatBuchungen takes it from the
    // member when it runs.
    m_chosenMonth = month;
    PostMessage(WM_COMMAND, ID_REPORT_MONAT_BUCHUNGEN, 0);
}

void CReportDlg::ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button)
{
    // The months button alone builds its menu here; the others use the menus registered in
    // OnInitDialog.
    if (button.command != ID_REPORT_MONAT_ANZEIGEN) {
        CBasicDlg::ShowDropDownMenu(x, y, owner, button);
        return;
    }
    if (s_kind == kReportMonate)
        ShowMonthMenu(x, y);
}

LRESULT CReportDlg::OnListRightClick(WPARAM, LPARAM lParam)
{
    // Screen coordinates are negative on a monitor to the left of or above the main one. Without
    // the cast to short, -10 would arrive as 65526 and the menu would open in the wrong place.
    if (s_kind == kReportMonate)
        ShowMonthMenu(short(LOWORD(lParam)), short(HIWORD(lParam)));
    return 0;
}

// ---- printing and the MOSS file ---------------------------------------------------------

void CReportDlg::OnDrucken()
{
    // Both orientations are filled on every print, so the preview can switch between them. They
    // are shared documents and would keep the pages of the previous print if not cleared.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    if (s_kind == kReportMonate) {
        CNewListCtrl6* list = GetList();
        if (!list)
            return;
        // The months take their heading from the screen, because their build sets no print title
        // and m_printTitle may still belong to another kind.
        const CString title = GetPlainWindowText(GetDlgItem(IDC_REPORT_TITLE));
        list->PrintList(g_DruckHoch, title, -1, false, left, top, right, bottom);
        list->PrintList(g_DruckQuer, title, 0, true, left, top, right, bottom);
    } else {
        m_report.Print(g_DruckHoch, false, m_printTitle, left, top, right, bottom);
        m_report.Print(g_DruckQuer, true, m_printTitle, left, top, right, bottom);
    }
    // The preview opens in the report's own orientation, not in the one it
    // was last switched to: the months table is wide, the others are not.
    DruckVorschauState& preview = GetDruckVorschauState();
    preview.querformat = s_kind == kReportMonate ? 1 : 0;
    if (preview.querformat)
        preview.zoom = 0;
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
}

void CReportDlg::OnMossCsv()
{
    const CString name = GetMossFileName(GetCurrentDataFile(), GetReportZeitraum().GetCaption());
    const CString path = ChooseSaveFileForType(name);
    // An empty path means that no file was chosen, and nothing is written.
    if (path.IsEmpty())
        return;
    WriteLinesToFile(m_mossLines, path, false);
}

// ---- command states ---------------------------------------------------------------------

void CReportDlg::OnUpdateBuchungen(CCmdUI* pCmdUI)
{
    const bool kind = s_kind >= kReportGuv && s_kind <= kReportMoss;
    // The button is visible for the whole kind but can be used only while a row is selected, as
    // the row tells which bookings to show.
    pCmdUI->Enable(kind && m_report.GetSelectedRow() >= 0);
    ShowInBar(pCmdUI, kind);
}

void CReportDlg::OnUpdateVorjahr(CCmdUI* pCmdUI)
{
    // Needs no ShowInBar, because the constructor puts no button for this command in the bar.
    pCmdUI->Enable(s_kind == kReportGuv && m_report.GetSelectedRow() >= 0);
}

void CReportDlg::OnUpdateKontenWaehlen(CCmdUI* pCmdUI)
{
    // The income, expense and complete reports choose their accounts, the
    // profit and loss its options.
    pCmdUI->Enable(s_kind <= kReportGuv);
    // Hidden for the months only. In the VAT reports the button stays visible but disabled, as
    // they have no accounts or options to choose.
    ShowInBar(pCmdUI, s_kind != kReportMonate);
}

void CReportDlg::OnUpdateZeitraum(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // The command itself remains enabled for the months; OnZeitraum returns at once for them.
    ShowInBar(pCmdUI, s_kind != kReportMonate);
}

void CReportDlg::OnUpdateMonatAnzeigen(CCmdUI* pCmdUI)
{
    int position = -1;
    CNewListCtrl6* list = GetList();
    // The search starts at -1, before the first row, so one selected row anywhere in the list is
    // enough.
    pCmdUI->Enable(list && list->GetNextSelected(&position) >= 0);
    ShowInBar(pCmdUI, s_kind == kReportMonate);
}

void CReportDlg::OnUpdateOptionen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    ShowInBar(pCmdUI, s_kind == kReportMonate);
    // The button shows the mode in use as its caption, so it changes by itself after SetNetto.
    if (auto* bar = dynamic_cast<CMetroBarCtrl*>(pCmdUI->m_pOther))
        bar->SetButtonText(pCmdUI->m_nID, LoadStringId(m_param.m_netto ? 374 : 516));
}

void CReportDlg::OnUpdateNetto(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(s_kind == kReportMonate);
    // Net and gross are a pair read from one flag, so exactly one of the two entries is ticked.
    pCmdUI->SetCheck(m_param.m_netto ? 1 : 0);
}

void CReportDlg::OnUpdateBrutto(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(s_kind == kReportMonate);
    pCmdUI->SetCheck(m_param.m_netto ? 0 : 1);
}

void CReportDlg::OnUpdateMossCsv(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // The lines to save come from the MOSS build, so the button is offered only while that report
    // is shown.
    ShowInBar(pCmdUI, s_kind == kReportMoss);
}
