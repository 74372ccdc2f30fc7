#include "shell/HandbuchDlg.h"

#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl2.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UiFonts.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"
#include "shell/UniDruckenDlg.h"
#include "store/OptionTable.h"

#include <algorithm>

namespace {

constexpr UINT kPrint = 32777;
constexpr UINT kAbout = 57664;

}  // namespace

ManualPageState& GetManualPageState()
{
    static ManualPageState state;
    return state;
}

BEGIN_MESSAGE_MAP(CHandbuchDlg, CBasicDlg)
    ON_BN_CLICKED(ID_MANUAL_LOAD, &CHandbuchDlg::OnLoadManual)
    ON_BN_CLICKED(ID_MANUAL_SIZE, &CHandbuchDlg::OnSizeColumns)
    ON_BN_CLICKED(IDC_MANUAL_TABS, &CHandbuchDlg::OnTabChanged)
    ON_BN_CLICKED(IDC_MANUAL_VIEW, &CHandbuchDlg::OnViewClicked)
    ON_NOTIFY(NM_DBLCLK, IDC_MANUAL_CHAPTERS, &CHandbuchDlg::OnChapter)
    ON_COMMAND(kPrint, &CHandbuchDlg::OnPrint)
    ON_UPDATE_COMMAND_UI(kPrint, &CHandbuchDlg::OnUpdatePrint)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHandbuchDlg::CHandbuchDlg() : CBasicDlg(IDD_MANUAL_PAGE)
{
    AddBarCommand(0, kBarRightGroup);
    AddBarCommand(kPrint, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

CMyTabCtrl* CHandbuchDlg::GetTabs()
{
    return GetSafeHwnd() ? dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_MANUAL_TABS)) : nullptr;
}

CNewListCtrl2* CHandbuchDlg::GetChapterList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl2*>(GetDlgItem(IDC_MANUAL_CHAPTERS)) : nullptr;
}

BOOL CHandbuchDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    if (auto* head = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_MANUAL_HEAD)))
        head->m_fontSize = DpiUnscale(140, 120);
    if (CMyTabCtrl* tabs = GetTabs()) {
        tabs->m_flat = 1;
        tabs->m_hoverHighlight = 1;
        tabs->m_fontSize = DpiUnscale(120, 110);
        tabs->m_coloredText = RGB(255, 255, 255);
        tabs->m_gradientColor = RGB(60, 60, 60);
        tabs->m_colors[0] = 0x8C6450;
        tabs->m_colors[1] = 0x3CA028;
    }
    for (CNewHtmlCtrl* view : {&m_view, &m_notes}) {
        view->Attach(view == &m_view ? IDC_MANUAL_VIEW : IDC_MANUAL_NOTES, this);
        GetUiLogFont(&view->m_font, 100);
        view->m_margins = CRect(DpiScale(16), DpiScale(12), DpiScale(16), DpiScale(12));
        view->m_selectable = TRUE;
    }
    GetUiLogFont(&m_notes.m_font, 120);
    if (CNewListCtrl2* list = GetChapterList()) {
        list->ModifyStyle(WS_BORDER, 0);
        list->SetColumnCount(3);
        list->SetColumn(0, TranslateText("Thema"), LVCFMT_LEFT, 0);
        list->SetColumn(1, TranslateText("Seite"), LVCFMT_CENTER, 0);
        list->SetColumn(2, "  ", LVCFMT_CENTER, 0);
    }
    PostMessage(WM_COMMAND, ID_MANUAL_LOAD, 0);
    return TRUE;
}

void CHandbuchDlg::ApplyLayout()
{
    CRect area;
    if (!GetPageArea(area))
        return;
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    int y = area.top;
    PlaceItem(IDC_MANUAL_HEAD, area.left, y, area.right, y + 18 * lu / 8);
    y += 21 * lu / 8;
    TEXTMETRIC tm;
    CMyTabCtrl* tabs = GetTabs();
    GetUiTextMetrics(&tm, tabs ? tabs->m_fontSize : 120);
    const int tabsHeight = int(tm.tmHeight) + 8;
    PlaceItem(IDC_MANUAL_TABS, area.left, y, std::min(int(area.right), int(area.left) + 200 * du / 4), y + tabsHeight);
    y += tabsHeight;
    PlaceItem(IDC_PAGE_HEADLINE, area.left, y, area.right, y + 3);
    y += 3 + 3 * lu / 8;
    const int listRight = area.left + std::min(250 * du / 4, area.Width() * 3 / 10);
    PlaceItem(IDC_MANUAL_CHAPTERS, area.left, y, listRight, area.bottom);
    PlaceItem(IDC_MANUAL_VIEW, listRight + 6 * du / 4, y, area.right, area.bottom);
    PlaceItem(IDC_MANUAL_NOTES, area.left, y, area.right, area.bottom);
}

void CHandbuchDlg::LoadManual()
{
    const bool found = m_manual.Load(GetManualFile("manual"));
    CStringArray notes;
    ReadTextLines(GetManualFile("update"), notes);
    m_notes.SetWindowText(NotesToViewText(notes));
    m_notes.Invalidate();

    if (CNewListCtrl2* list = GetChapterList()) {
        list->DeleteAllItems();
        for (int i = 0; i < m_manual.GetCount(); ++i) {
            const int row = list->InsertItem(i, m_manual.GetChapter(i).title);
            CString number;
            number.Format("%d", i + 1);
            list->SetItemText(row, 1, number);
            list->SetItemData(row, DWORD_PTR(i + 1));
        }
    }
    ManualPageState& state = GetManualPageState();
    const int keptScroll = state.scrollPos;
    if (found && m_manual.GetCount() > 0) {
        ShowChapter(std::clamp(state.chapter, 0, m_manual.GetCount() - 1));
        m_view.UpdateWindow();
        m_view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(keptScroll, 0xFFFF)), 0);
    } else {
        m_links.clear();
        m_view.SetWindowText("<h1>" + TranslateText("Handbuch") + "</h1><br><br>" +
                             TranslateText("Das Handbuch wurde nicht gefunden."));
    }
    ShowTab(state.tab);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    PostMessage(WM_COMMAND, ID_MANUAL_SIZE, 0);
}

void CHandbuchDlg::OnSizeColumns()
{
    if (CNewListCtrl2* list = GetChapterList()) {
        CUIntArray counts;
        counts.Add(10);
        counts.Add(7);
        counts.Add(2);
        list->SetColumnWidthsByCharsArray(0, counts);
    }
}

void CHandbuchDlg::ShowTab(int tab)
{
    ManualPageState& state = GetManualPageState();
    state.tab = tab == 1 ? 1 : 0;
    if (CMyTabCtrl* tabs = GetTabs(); tabs && tabs->m_selected != state.tab) {
        tabs->m_selected = state.tab;
        tabs->Invalidate();
    }
    const bool manual = state.tab == 0;
    m_view.ShowWindow(manual ? SW_SHOW : SW_HIDE);
    if (CWnd* list = GetDlgItem(IDC_MANUAL_CHAPTERS))
        list->ShowWindow(manual ? SW_SHOW : SW_HIDE);
    m_notes.ShowWindow(manual ? SW_HIDE : SW_SHOW);
    (manual ? m_view : m_notes).SetFocus();
}

void CHandbuchDlg::ShowChapter(int index)
{
    if (index < 0 || index >= m_manual.GetCount())
        index = 0;
    GetManualPageState().chapter = index;
    m_view.SetWindowText(m_manual.ToViewText(index, m_links));
    m_view.m_scrollPos = 0;
    m_view.Invalidate();
    if (CNewListCtrl2* list = GetChapterList(); list && index < list->GetItemCount())
        list->SelectOnly(index);
}

void CHandbuchDlg::OnTabChanged()
{
    if (CMyTabCtrl* tabs = GetTabs(); tabs && tabs->m_selected != GetManualPageState().tab)
        ShowTab(tabs->m_selected);
}

void CHandbuchDlg::OnChapter(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CNewListCtrl2* list = GetChapterList();
    if (!list)
        return;
    const int row = list->GetNextSelected(nullptr);
    if (row < 0)
        return;
    const int number = int(list->GetItemData(row));
    if (GetManualPageState().tab != 0)
        ShowTab(0);
    ShowChapter(number - 1);   // a number below 1 shows the first chapter from its top
    m_view.UpdateWindow();
    m_view.SetFocus();
}

void CHandbuchDlg::OnViewClicked()
{
    // The view's regions hold web links and chapter links in text order;
    // the k-th chapter link is the k-th button region.
    const int pressed = m_view.m_pressedRegion;
    if (pressed < 0 || pressed >= CNewHtmlCtrl::kRegionCount)
        return;
    int k = 0;
    for (int i = 0; i < pressed; ++i)
        if (m_view.m_regions[i].kind == CNewHtmlCtrl::kButtonRegion)
            ++k;
    if (m_view.m_regions[pressed].kind != CNewHtmlCtrl::kButtonRegion || k >= int(m_links.size()))
        return;
    const int chapter = m_manual.FindChapter(m_links[size_t(k)]);
    if (chapter >= 0)
        ShowChapter(chapter);
}

CString CHandbuchDlg::GetPrintMarkup() const
{
    if (GetManualPageState().tab == 1)
        return ViewTextToPrintMarkup(m_notes.GetWindowTextString());
    // The whole manual, chapter after chapter.
    CString markup;
    std::vector<CString> links;
    for (int i = 0; i < m_manual.GetCount(); ++i) {
        if (i > 0)
            markup += "<br><br>";
        markup += ViewTextToPrintMarkup(m_manual.ToViewText(i, links));
    }
    return markup;
}

void CHandbuchDlg::OnPrint()
{
    const CString markup = GetPrintMarkup();
    if (markup.IsEmpty())
        return;
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    AddMarkupText(g_DruckHoch, markup, left, top, right, bottom);
    ShowPrintPagePortrait();   // this page is gone afterwards
}

void CHandbuchDlg::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetPrintMarkup().IsEmpty()); }

void CHandbuchDlg::OnDestroy()
{
    GetManualPageState().scrollPos = m_view.m_scrollPos;
    CBasicDlg::OnDestroy();
}
