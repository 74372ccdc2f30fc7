/*
 * Shows the manual with its chapter list on one tab and the update notes on the other.
 * OnInitDialog only sets up the controls and posts ID_MANUAL_LOAD; LoadManual then fills them,
 * restores tab and scroll position and posts ID_MANUAL_SIZE for the column widths. The one
 * ManualPageState outlives the dialog: ShowTab writes its tab at once, OnDestroy its scroll
 * position, and printing goes by its tab.
 */
#include "shell/HandbuchDlg.h"

#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl2.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"
#include "shell/ManualPdf.h"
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
    // Null before the window exists and when the control is of another class, so callers test the
    // result.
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
    if (m_viewer.SubclassDlgItem(IDC_MANUAL_VIEW, this)) {
        m_viewer.ModifyStyle(WS_BORDER, WS_VSCROLL, SWP_FRAMECHANGED);
        m_viewer.m_background = RGB(0xA0, 0xA0, 0xA0);
        m_viewer.m_maxWidth = DpiScale(900);
    }
    m_notes.Attach(IDC_MANUAL_NOTES, this);
    GetUiLogFont(&m_notes.m_font, 120);
    m_notes.m_margins = CRect(DpiScale(16), DpiScale(12), DpiScale(16), DpiScale(12));
    m_notes.m_selectable = TRUE;
    if (CNewListCtrl2* list = GetChapterList()) {
        list->ModifyStyle(WS_BORDER, 0);
        list->SetColumnCount(3);
        list->SetColumn(0, TranslateText("Thema"), LVCFMT_LEFT, 0);
        list->SetColumn(1, TranslateText("Seite"), LVCFMT_CENTER, 0);
        list->SetColumn(2, "  ", LVCFMT_CENTER, 0);
    }
    // Posted, not called, so the dialog finishes its set-up before the PDF is opened. The
    // notification code in the high word is 0, which is BN_CLICKED, so the button entry of the
    // message map takes it.
    PostMessage(WM_COMMAND, ID_MANUAL_LOAD, 0);
    return TRUE;
}

void CHandbuchDlg::ApplyLayout()
{
    CRect area;
    if (!GetPageArea(area))
        return;
    // Sizes are in dialog units, 4 to an average character and 8 to a line: with a line of 16
    // pixels the heading gets 18 * 16 / 8 = 36, and the tabs start 42 below the top.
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
    // At most 250 units and three tenths of the width: at 8 pixels a character and 1200 wide, 360
    // wins over 500.
    const int listRight = area.left + std::min(250 * du / 4, area.Width() * 3 / 10);
    PlaceItem(IDC_MANUAL_CHAPTERS, area.left, y, listRight, area.bottom);
    PlaceItem(IDC_MANUAL_VIEW, listRight + 6 * du / 4, y, area.right, area.bottom);
    // Same place as the list and the pages together; ShowTab keeps only one of the two sets
    // visible.
    PlaceItem(IDC_MANUAL_NOTES, area.left, y, area.right, area.bottom);
}

void CHandbuchDlg::LoadManual()
{
    // Without a manual the pages and the chapters stay empty.
    m_viewer.OpenFile(GetManualPdfFile());
    CStringArray notes;
    ReadTextLines(GetManualFile("update"), notes);
    m_notes.SetWindowText(NotesToViewText(notes));
    m_notes.Invalidate();

    if (CNewListCtrl2* list = GetChapterList()) {
        list->DeleteAllItems();
        // The outline comes from the document just opened, so OpenFile has to run first.
        CIdNameList outline;
        const int count = m_viewer.m_document.ReadOutlines(outline);
        for (int i = 0; i < count; ++i) {
            const int page = int(outline.m_ids.GetAt(i));
            const int row = list->InsertItem(i, outline.m_names.GetAt(i));
            CString number;
            number.Format("%d", page);
            list->SetItemText(row, 1, number);
            // OnChapter reads the page number back from here, not from the column's text.
            list->SetItemData(row, DWORD_PTR(page));
        }
    }
    ManualPageState& state = GetManualPageState();
    ShowTab(state.tab);
    // The pages are laid out before scrolling, since the kept position is a distance within the
    // laid-out pages.
    m_viewer.LayoutIfNeeded();
    m_viewer.SetScrollPosition(state.scrollPos);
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
    // Everything but 1 becomes 0, so no other value gets into the state here.
    state.tab = tab == 1 ? 1 : 0;
    if (CMyTabCtrl* tabs = GetTabs(); tabs && tabs->m_selected != state.tab) {
        tabs->m_selected = state.tab;
        tabs->Invalidate();
    }
    const bool manual = state.tab == 0;
    m_viewer.ShowWindow(manual ? SW_SHOW : SW_HIDE);
    if (CWnd* list = GetDlgItem(IDC_MANUAL_CHAPTERS))
        list->ShowWindow(manual ? SW_SHOW : SW_HIDE);
    m_notes.ShowWindow(manual ? SW_HIDE : SW_SHOW);
    // The focus goes to the window just shown; otherwise it could stay on the hidden one.
    if (manual)
        m_viewer.SetFocus();
    else
        m_notes.SetFocus();
}

void CHandbuchDlg::ShowPage(int page)
{
    m_viewer.LayoutIfNeeded();
    // Each page takes m_stripHeight: at 1000, page 3 starts at 2000. This holds only while the
    // pages have equal strips.
    m_viewer.SetScrollPosition(page < 1 ? 0 : (page - 1) * m_viewer.m_stripHeight);
}

void CHandbuchDlg::OnTabChanged()
{
    // A click on the tab already shown ends here, so it does not move the focus.
    if (CMyTabCtrl* tabs = GetTabs(); tabs && tabs->m_selected != GetManualPageState().tab)
        ShowTab(tabs->m_selected);
}

void CHandbuchDlg::OnChapter(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CNewListCtrl2* list = GetChapterList();
    if (!list)
        return;
    // Negative when no row is selected, as can happen with a double click beside the entries.
    const int row = list->GetNextSelected(nullptr);
    if (row < 0)
        return;
    if (GetManualPageState().tab != 0)
        ShowTab(0);
    ShowPage(int(list->GetItemData(row)));
    m_viewer.UpdateWindow();
    m_viewer.SetFocus();
}

CString CHandbuchDlg::GetNotesPrintMarkup() const
{
    return ViewTextToPrintMarkup(m_notes.GetWindowTextString());
}

void CHandbuchDlg::OnPrint()
{
    if (GetManualPageState().tab == 0) {
        // The manual is a PDF already: it goes to the printer as it is.
        m_viewer.Print();
        return;
    }
    const CString markup = GetNotesPrintMarkup();
    if (markup.IsEmpty())
        return;
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    // Both documents are emptied, though only the portrait one is filled, so no pages of an
    // earlier print remain in either.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    AddMarkupText(g_DruckHoch, markup, left, top, right, bottom);
    ShowPrintPagePortrait();   // this page is gone afterwards
}

void CHandbuchDlg::OnUpdatePrint(CCmdUI* pCmdUI)
{
    const bool manual = GetManualPageState().tab == 0;
    // For the notes this is the test OnPrint makes too; the mark-up is built anew for each query.
    pCmdUI->Enable(manual ? m_viewer.m_document.IsLoaded() : !GetNotesPrintMarkup().IsEmpty());
}

void CHandbuchDlg::OnDestroy()
{
    // Read before the base class takes the window down. The tab needs no saving here.
    GetManualPageState().scrollPos = m_viewer.m_scrollPos;
    CBasicDlg::OnDestroy();
}
