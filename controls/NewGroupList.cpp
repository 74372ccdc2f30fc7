/*
 * Stacks child panels in a scrolling button and turns clicks on them into commands for the parent.
 * Changes of content, size or folding only set flags: m_measure on a panel for its item heights,
 * m_layout on the list for the positions. The next DrawItem then runs Layout, which measures the
 * panels, moves their windows and sets the scroll range. Panels post toggle and activate messages
 * carrying their m_index, and the list checks that index before acting. AddGroup makes the panels
 * on the heap, and they delete themselves once their windows are gone.
 */
#include "controls/NewGroupList.h"

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>

// ---- one group ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGroupListPanel, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CGroupListPanel::HitTestItem(CPoint point) const
{
    // A collapsed panel has no items to hit, and the 6 pixels below the title belong to none.
    if (m_collapsed || point.y < kTitleHeight + 6)
        return -1;
    // Must start and advance as OnPaint does, or clicks land on the wrong item. With heights 22
    // and 36 the first item covers y 30 to 51, the second 52 to 87.
    int y = kTitleHeight + 6;
    for (int i = 0; i < m_count; ++i) {
        if (point.y >= y && point.y < y + m_heights[i])
            return i;
        y += m_heights[i];
    }
    return -1;
}

// Draws with the heights MeasureText left in m_heights and measures nothing itself, so the list's
// Layout has to run after items change.
void CGroupListPanel::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_background);
    dc.FillSolidRect(client.left, client.top, client.Width(), kTitleHeight, m_titleBack);
    CFont font, bold;
    CreateUiPointFont(font, m_fontSize);
    CreateUiBoldPointFont(bold, m_fontSize);
    CGdiObject* old = dc.SelectObject(&bold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_textColor);
    // An arrow before the title: right when collapsed, down when open.
    const int cx = client.left + 14, cy = client.top + kTitleHeight / 2;
    const POINT right[] = {{cx - 3, cy - 5}, {cx + 3, cy}, {cx - 3, cy + 5}};
    const POINT down[] = {{cx - 5, cy - 3}, {cx + 5, cy - 3}, {cx, cy + 3}};
    CBrush arrow(m_textColor);
    CPen none(PS_SOLID, 1, m_textColor);
    CGdiObject* oldBrush = dc.SelectObject(&arrow);
    CGdiObject* oldPen = dc.SelectObject(&none);
    dc.Polygon(m_collapsed ? right : down, 3);
    // Brush, pen and fonts are declared after dc and so destroyed before it; the old objects must
    // be selected again by then.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    CRect title(client.left + 28, client.top, client.right - 5, client.top + kTitleHeight);
    dc.DrawText(m_title, &title, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(&font);
    if (!m_collapsed) {
        int y = client.top + kTitleHeight + 6;
        for (int i = 0; i < m_count; ++i) {
            // The side margins 35 and 5 are those of MeasureText, so the lines break where they
            // were measured.
            CRect r(client.left + 35, y + 3, client.right - 5, y + m_heights[i]);
            dc.DrawText(m_texts[i], &r, DT_WORDBREAK | DT_NOPREFIX);
            y += m_heights[i];
        }
    }
    dc.SelectObject(old);
}

// A click counts on release: above kTitleHeight it toggles the group, on an item it activates that
// item. The messages are posted, so this handler has returned before the list changes the panel.
void CGroupListPanel::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd* list = GetParent();
    if (list && point.y < kTitleHeight)
        list->PostMessage(WM_GROUPLIST_TOGGLE, WPARAM(m_index), 0);
    else if (const int item = HitTestItem(point); list && item >= 0)
        list->PostMessage(WM_GROUPLIST_ACTIVATE, WPARAM(m_index), LPARAM(item));
    // Not handed on: the list itself would take it for a click on it.
    (void)nFlags;
}

void CGroupListPanel::OnSize(UINT nType, int cx, int cy)
{
    m_measure = 1;   // a new width wraps the items anew
    CWnd::OnSize(nType, cx, cy);
}

void CGroupListPanel::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    // Must stay the last statement, since no member may be touched after it.
    delete this;
}

// ---- the list -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNewGroupList, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_MESSAGE(WM_GROUPLIST_TOGGLE, &CNewGroupList::OnToggle)
    ON_MESSAGE(WM_GROUPLIST_ACTIVATE, &CNewGroupList::OnActivate)
END_MESSAGE_MAP()

CNewGroupList::CNewGroupList() : m_margin(DpiScale(10)), m_gap(DpiScale(10)), m_background(GetDesignColor(10)) {}

// Needs the list's window to exist, because the panel is created as its child. The returned index
// is also the panel's m_index, which comes back in its messages.
int CNewGroupList::AddGroup(const char* title, int fontSize)
{
    if (m_count >= kMaxGroups || !GetSafeHwnd())
        return -1;
    auto* group = new CGroupListPanel;
    group->m_title = title ? title : "";
    group->m_fontSize = fontSize;
    group->m_index = m_count;
    CRect client;
    GetClientRect(&client);
    // A provisional place with the height of the title only; Layout sets the real one at the next
    // paint.
    const CRect r(client.left + m_margin, 0, client.right - m_margin, CGroupListPanel::kTitleHeight);
    if (!group->Create(nullptr, group->m_title, WS_CHILD | WS_VISIBLE, r, this, UINT(1000 + m_count))) {
        delete group;
        return -1;
    }
    m_groups[m_count] = group;
    m_layout = 1;
    Invalidate();
    // Returns the index before counting up: the first group gives 0 and leaves m_count at 1.
    return m_count++;
}

bool CNewGroupList::AddItem(int group, const char* text, UINT command)
{
    if (group < 0 || group >= m_count || !m_groups[group])
        return false;
    CGroupListPanel& g = *m_groups[group];
    if (g.m_count >= CGroupListPanel::kMaxItems)
        return false;
    // Text, command and height of an item share one index, so the three arrays must stay in step.
    g.m_texts[g.m_count] = text ? text : "";
    g.m_commands[g.m_count] = command;
    ++g.m_count;
    g.m_measure = 1;
    m_layout = 1;
    Invalidate();
    return true;
}

// Wraps the texts at the panel's present width, so the heights hold only until that width changes;
// OnSize then sets m_measure again.
void CNewGroupList::MeasureText(int group)
{
    CGroupListPanel* g = group >= 0 && group < m_count ? m_groups[group] : nullptr;
    if (!g)
        return;
    CClientDC dc(g);
    CFont font;
    CreateUiPointFont(font, g->m_fontSize);
    CGdiObject* old = dc.SelectObject(&font);
    g->m_charSize = dc.GetTextExtent(CString("X"));
    CRect client;
    g->GetClientRect(&client);
    g->m_total = 0;
    for (int i = 0; i < g->m_count; ++i) {
        CRect r(client.left + 35, 0, client.right - 5, 0);
        dc.DrawText(g->m_texts[i], &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        // Short items get a minimum height: a text 16 high takes 22 pixels, one 17 high takes 23
        // and one 30 high takes 36.
        g->m_heights[i] = r.Height() < 17 ? 22 : r.Height() + 6;
        g->m_total += g->m_heights[i];
    }
    dc.SelectObject(old);
    g->m_measure = 0;
}

// An open group is its items plus 36: the title's 24 and 6 pixels above and below the items. Items
// of 22 and 36 give 94. A collapsed group skips measuring, so its m_measure flag waits until it is
// opened.
int CNewGroupList::MeasureItemHeight(int group)
{
    CGroupListPanel* g = group >= 0 && group < m_count ? m_groups[group] : nullptr;
    if (!g)
        return 0;
    if (g->m_collapsed)
        return 24;
    if (g->m_measure)
        MeasureText(group);
    return g->m_total + 36;
}

// Places the groups from top to bottom, shifted up by m_scroll, then derives the scroll range from
// the height reached.
void CNewGroupList::Layout()
{
    CRect client;
    GetClientRect(&client);
    int y = m_gap, none = 0;
    DpiScaleSize(y, none);
    for (int i = 0; i < m_count; ++i) {
        CGroupListPanel* g = m_groups[i];
        int h = MeasureItemHeight(i);
        auto place = [&]() {
            m_rects[i].SetRect(client.left + m_margin, client.top + y - m_scroll, client.right - m_margin,
                               client.top + y + h - m_scroll);
            if (g)
                g->MoveWindow(&m_rects[i], TRUE);
        };
        place();
        // Moving the panel may change its width, whereupon its OnSize asks for a new measurement.
        // The second call picks up the newly wrapped height, and the panel is placed again if it
        // differs.
        if (const int again = MeasureItemHeight(i); again != h) {
            h = again;
            place();
        }
        y += m_gap + h;
    }
    // y includes the gap after the last group. Content of 500 in a client area of 300 can scroll
    // by 200; content that fits gives 0.
    m_maxScroll = std::max<int>(0, client.top + y - client.bottom);
    m_scroll = std::min(m_scroll, m_maxScroll);
    if (GetStyle() & WS_VSCROLL) {
        // Set without redrawing, as SetScrollPos draws the bar right after.
        SetScrollRange(SB_VERT, 0, m_maxScroll, FALSE);
        SetScrollPos(SB_VERT, m_scroll, TRUE);
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_layout = 0;
}

void CNewGroupList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Layout is put off until here, so adding many items in a row costs one layout, not one for
    // each.
    if (m_layout)
        Layout();
    CRect client;
    GetClientRect(&client);
    CDC::FromHandle(dis->hDC)->FillSolidRect(&client, m_background);
}

BOOL CNewGroupList::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_background);
    return TRUE;
}

void CNewGroupList::ScrollTo(int pos)
{
    pos = std::clamp(pos, 0, m_maxScroll);
    if (pos == m_scroll)
        return;
    // The panels move against the scroll direction: from 0 to 10 gives -10, which shifts them up.
    const int delta = m_scroll - pos;
    m_scroll = pos;
    if (GetStyle() & WS_VSCROLL)
        SetScrollPos(SB_VERT, m_scroll, TRUE);
    for (int i = 0; i < m_count; ++i) {
        m_rects[i].OffsetRect(0, delta);
        if (m_groups[i])
            m_groups[i]->MoveWindow(&m_rects[i], TRUE);
    }
}

void CNewGroupList::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    switch (nSBCode) {
    // Line and page steps are the same 10 pixels; ScrollTo keeps the result within the range.
    case SB_LINEUP:
    case SB_PAGEUP: ScrollTo(m_scroll - 10); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: ScrollTo(m_scroll + 10); break;
    case SB_THUMBTRACK: ScrollTo(int(nPos)); break;
    case SB_THUMBPOSITION:
        ScrollTo(int(nPos));
        // Once the thumb is released, the next paint lays the groups out afresh; while dragging
        // they are only shifted.
        m_layout = 1;
        Invalidate();
        break;
    default: break;
    }
    CButton::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CNewGroupList::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Only the sign of zDelta counts: each message moves 10 pixels.
    ScrollTo(zDelta < 0 ? m_scroll + 10 : m_scroll - 10);
    return TRUE;
}

void CNewGroupList::OnSize(UINT nType, int cx, int cy)
{
    m_layout = 1;
    CButton::OnSize(nType, cx, cy);
}

LRESULT CNewGroupList::OnToggle(WPARAM wParam, LPARAM)
{
    const int group = int(wParam);
    if (group < 0 || group >= m_count || !m_groups[group])
        return 0;
    m_groups[group]->m_collapsed = !m_groups[group]->m_collapsed;
    // Has the items measured afresh when the group opens; a collapsed group ignores the flag.
    m_groups[group]->m_measure = 1;
    m_groups[group]->Invalidate();
    m_layout = 1;
    Invalidate();
    return 0;
}

LRESULT CNewGroupList::OnActivate(WPARAM wParam, LPARAM lParam)
{
    const int group = int(wParam), item = int(lParam);
    // The message was posted and its indexes are plain numbers, so both are checked against the
    // present counts before the arrays are read.
    if (group < 0 || group >= m_count || !m_groups[group] || item < 0 || item >= m_groups[group]->m_count)
        return 0;
    const UINT id = m_commandMode == 1 ? m_groups[group]->m_commands[item] : UINT(GetDlgCtrlID());
    // With lParam 0 the parent receives it like a menu command, in either command mode.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM(id), 0);
    return 0;
}

void CNewGroupList::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Only for a list made with new: with m_autoDelete set, nobody else may delete the object.
    if (m_autoDelete)
        delete this;
}
