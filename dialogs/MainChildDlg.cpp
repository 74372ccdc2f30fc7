/*
 * Turns a dialog template into a resizable page. Once the dialog is initialised, the control
 * rectangles are captured in client coordinates, and each later WM_SIZE places the controls anew
 * from that capture; until then resizes are ignored. A page can instead compute its own positions
 * from the dialog's font metrics through the page area and placement helpers. The remaining
 * methods fill the bar command tables, carry list views over by control id, paint background parts
 * and run the year menu, which shares its result through the global StatistikJahr.
 */
#include "dialogs/MainChildDlg.h"

#include "controls/DesignTable.h"
#include "controls/MyTabCtrl.h"
#include "controls/PopupCmdList.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/StatistikJahr.h"
#include "foundation/Today.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CMainChildDlg, CNewDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CMainChildDlg::CMainChildDlg(UINT templateId, CWnd*) : m_templateId(templateId)
{
    m_nIDTemplate = templateId;
    m_embedded = TRUE;
    m_surroundColor = GetDesignColor(53);
    m_areaColor = GetDesignColor(0);
    m_frameColor = GetDesignColor(2);
    m_insideTextColor = GetDesignColor(1);
}

// The three arrays are parallel: index i in each describes the same button. Append to all of them
// together, or the later flags and text marks shift to the wrong command.
void CMainChildDlg::AddBarCommand(UINT command, UINT flags, UINT textOff)
{
    m_barCommands.Add(command);
    m_barFlags.Add(flags);
    m_barTextOff.Add(textOff);
}

BOOL CMainChildDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CaptureLayout();
    return TRUE;
}

// Entry 0 holds the client rectangle, so the count is at least 1 after a capture, even for a page
// without controls. Children with id 0 take no entry, and recording stops when the table is full,
// which leaves further children where the template put them.
BOOL CMainChildDlg::CaptureLayout()
{
    // Clears what an earlier capture left, since a new one may fill fewer entries.
    for (LayoutEntry& e : m_layout)
        e = LayoutEntry();
    m_layoutCount = 0;
    CRect client;
    GetClientRect(&client);
    m_layout[0].rect = client;
    int next = 1;
    for (CWnd* child = GetTopWindow(); child && next < kMaxLayoutEntries; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        if (id == 0)
            continue;
        LayoutEntry& e = m_layout[next++];
        CString name = child->GetClassName();
        name.MakeLower();
        e.id = UINT(id);
        e.keepHeight = name.Find("combobox") >= 0;
        // The low style bits of a static hold its type; 0x0E is SS_BITMAP. Stretching such a
        // control would not suit its fixed image.
        e.keepSize = name.Find("static") >= 0 && (child->GetStyle() & 0x0E) == 0x0E;
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        e.rect = r;
    }
    m_layoutCount = next;
    return TRUE;
}

// Scales from the captured rectangles, not from the present ones, so rounding losses don't add up
// over many resizes. With a captured width of 400 and a client width of 600, rx is 1.5: a control
// at left 10 with width 101 goes to left 15 with width 151.
void CMainChildDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() < 1 || client.Height() < 1 || m_layoutCount <= 1)
        return;
    const CRect ref(m_layout[0].rect);
    if (ref.Width() < 1 || ref.Height() < 1)
        return;   // a page captured while it had no size has nothing to scale by
    const double rx = double(client.Width()) / ref.Width();
    const double ry = double(client.Height()) / ref.Height();
    for (int i = 1; i < m_layoutCount; ++i) {
        const LayoutEntry& e = m_layout[i];
        const CRect r(e.rect);
        const int x = int(r.left * rx), y = int(r.top * ry);
        int cx = int(r.Width() * rx), cy = int(r.Height() * ry);
        if (e.keepHeight || e.keepSize)
            cy = r.Height();
        if (e.keepSize)
            cx = r.Width();
        if (CWnd* w = GetDlgItem(int(e.id)))
            w->SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool CMainChildDlg::GetPageArea(CRect& area) const
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() < 1 || client.Height() < 1 || m_layoutCount == 0)
        return false;
    // The metrics are held to at least 1 so that the margins never turn negative. They are used
    // like dialog units, a quarter of the width and an eighth of the height; multiplying first
    // keeps the fraction. With 6 and 13, the side margins are 15 pixels, the top 8 and the bottom
    // 11.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    area.SetRect(client.left + 10 * du / 4, client.top + 5 * lu / 8, client.right - 10 * du / 4,
                 client.bottom - 7 * lu / 8);
    return true;
}

void CMainChildDlg::PlaceItem(UINT id, int left, int top, int right, int bottom)
{
    if (CWnd* w = GetDlgItem(int(id)))
        w->SetWindowPos(nullptr, left, top, std::max(0, right - left), std::max(0, bottom - top),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

int CMainChildDlg::PlaceHeadAndTabs(const CRect& area, UINT title, UINT link, UINT tabs, int tabsWidth, UINT toggle)
{
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    const int head = 18 * lu / 8;
    // The link gets at most a third of the row. With a character width of 6 and an area 900 wide,
    // that is min(300, 270) = 270, and the title takes the other 630.
    const int linkWidth = std::min(area.Width() / 3, 180 * du / 4);
    PlaceItem(title, area.left, area.top, area.right - linkWidth, area.top + head);
    PlaceItem(link, area.right - linkWidth, area.top, area.right, area.top + head);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    // The row's height follows the interface font plus 8 pixels, not the dialog units, so the tab
    // text fits whatever the template's font is.
    const int tabsTop = area.top + head + 3 * lu / 8, tabsBottom = tabsTop + int(tm.tmHeight) + 8;
    PlaceItem(tabs, area.left, tabsTop, area.left + tabsWidth, tabsBottom);
    PlaceItem(toggle, area.right - std::min(area.Width() / 4, 100 * du / 4), tabsTop, area.right, tabsBottom);
    return tabsBottom;
}

CHtmlTextCtrl* CMainChildDlg::GetMarkupCtrl(UINT id) const
{
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(int(id))) : nullptr;
}

CMyTabCtrl* CMainChildDlg::GetTabs(UINT id) const
{
    return GetSafeHwnd() ? dynamic_cast<CMyTabCtrl*>(GetDlgItem(int(id))) : nullptr;
}

void CMainChildDlg::StyleHeadAndTabs(UINT title, UINT link, UINT tabs, std::initializer_list<COLORREF> colors,
                                     UINT toggle, bool netto)
{
    if (auto* head = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(int(title)))) {
        head->m_showArrows = TRUE;
        head->m_fontSize = DpiUnscale(140, 120);
    }
    if (auto* konto = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(int(link)))) {
        konto->m_fontSize = DpiUnscale(120, 110);
        konto->m_sideStrip = UINT(GetDesignId(3));
        konto->m_sideSymbolSize = 16;
    }
    // Shared by the tab row and the switch; returns null when the control is absent or of another
    // class, so both callers test the result.
    auto flat = [this](UINT id) {
        auto* ctrl = dynamic_cast<CMyTabCtrl*>(GetDlgItem(int(id)));
        if (ctrl) {
            ctrl->m_flat = 1;
            ctrl->m_hoverHighlight = 1;
            ctrl->m_coloredText = RGB(255, 255, 255);
            ctrl->m_gradientColor = RGB(60, 60, 60);
        }
        return ctrl;
    };
    if (CMyTabCtrl* ctrl = flat(tabs)) {
        int i = 0;
        // Colours beyond the control's fixed array are dropped.
        for (COLORREF c : colors)
            if (i < CMyTabCtrl::kMaxTabs)
                ctrl->m_colors[i++] = c;
    }
    if (CMyTabCtrl* ctrl = flat(toggle))
        ctrl->m_selected = netto ? 1 : 0;
}

void CMainChildDlg::OnSize(UINT nType, int cx, int cy)
{
    CNewDialog::OnSize(nType, cx, cy);
    if (m_layoutCount == 0)
        return;
    // Must run before the content area is read below, because it moves the placeholder control
    // whose rectangle is taken.
    ApplyLayout();
    CWnd* content = GetDlgItem(IDC_CONTENT_AREA);
    if (m_contentArea.IsRectEmpty() || !content)
        return;
    CRect r;
    content->GetClientRect(&r);
    content->ClientToScreen(&r);
    ScreenToClient(&r);
    // The placeholder only marks a place: its rectangle, converted to page coordinates, is kept
    // and the control itself stays hidden. An empty m_contentArea switches this off.
    m_contentArea = r;
    content->ShowWindow(SW_HIDE);
}

void CMainChildDlg::IdleUpdate()
{
    if (GetSafeHwnd())
        UpdateDialogControls(this, FALSE);
}

void CMainChildDlg::OnLeave() {}

namespace {

/// The page's own lists: its children that are the program's report lists.
std::vector<CFittedListCtrl*> ListsOf(const CWnd& page)
{
    std::vector<CFittedListCtrl*> lists;
    for (HWND h = ::GetWindow(page.GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (auto* list = dynamic_cast<CFittedListCtrl*>(CWnd::FromHandle(h)))
            lists.push_back(list);
    return lists;
}

}  // namespace

PageAnsicht CMainChildDlg::GetAnsicht() const
{
    PageAnsicht ansicht;
    for (CFittedListCtrl* list : ListsOf(*this))
        ansicht.emplace_back(UINT(list->GetDlgCtrlID()), list->GetAnsicht());
    return ansicht;
}

// Matches by control id, so a list without an entry keeps its present state and an entry without a
// list is ignored.
void CMainChildDlg::SetAnsicht(const PageAnsicht& ansicht)
{
    for (CFittedListCtrl* list : ListsOf(*this))
        for (const auto& [id, a] : ansicht)
            if (id == UINT(list->GetDlgCtrlID()))
                list->SetAnsicht(a);
}

bool CMainChildDlg::DrawBarButtonImage(CDC*, const RECT&, COLORREF, const MetroBarButton&) { return false; }

void CMainChildDlg::ShowDropDownMenu(int, int, CWnd*, const MetroBarButton&) {}

void CMainChildDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    CNewDialog::DrawBackground(dc, clip);
    if (!dc || !GetDesignFlag(5))
        return;
    const int saved = dc->SaveDC();
    const CRect clipRect(clip);
    // An empty clip rectangle means no restriction here; intersecting with it would suppress all
    // drawing.
    if (!clipRect.IsRectEmpty())
        dc->IntersectClipRect(&clipRect);
    CRect client;
    GetClientRect(&client);
    CPen pen(PS_SOLID, 1, m_frameColor);
    dc->SelectObject(&pen);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.top);
    // Takes the pen out of the DC before its destructor runs; a GDI object must not be deleted
    // while selected.
    dc->RestoreDC(saved);
}

void CMainChildDlg::FillAroundChild(CDC* dc, const RECT& clip, CWnd* child)
{
    if (!dc)
        return;
    const int saved = dc->SaveDC();
    const CRect clipRect(clip);
    if (!clipRect.IsRectEmpty())
        dc->IntersectClipRect(&clipRect);
    // Cutting the child's rectangle out of the clip region keeps the fill from overwriting what
    // the child paints, which would flicker.
    if (child) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        dc->ExcludeClipRect(&r);
    }
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_areaColor);
    dc->RestoreDC(saved);
}

bool CMainChildDlg::ShowYearMenu(int baseYear, int x, int y)
{
    if (baseYear < 0)
        baseYear = GetToday().GetYear() + 1;
    CPopupCmdList list;
    for (int i = 0; i < 10; ++i) {
        // The last of the ten entries is baseYear itself: 2025 lists 2016 to 2025.
        const int year = baseYear - 9 + i;
        CString text;
        text.Format("%04d", year);
        list.AddItem(text, -1, DWORD(year));
    }
    // Passed in as the preselected year and read back as the choice. A cancelled menu and picking
    // the same year both return false, so a caller reloads only on a real change.
    int32_t value = StatistikJahr;
    CWnd* owner = GetParent() ? GetParent() : this;
    if (!list.ChooseItem(value, owner, 0, 0xFFFF, x, y) || value == StatistikJahr)
        return false;
    StatistikJahr = value;
    return true;
}

bool IsInActiveWindow(CWnd* wnd)
{
    CWnd* active = CWnd::GetActiveWindow();
    if (!active)
        return false;
    for (CWnd* w = wnd; w; w = w->GetParent())
        if (w->GetSafeHwnd() == active->GetSafeHwnd())
            return true;
    return false;
}
