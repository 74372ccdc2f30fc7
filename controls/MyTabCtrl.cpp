/*
 * Splits the window text into tabs, gives each a rectangle and paints the strip, either joined to
 * a frame line or as flat blocks. LayoutTabs fills m_texts, m_rects and m_layoutFontSize; HitTest
 * and both drawing methods work from these. It does nothing while m_layout is 0, so a change of
 * text, visibility, style or font size reaches the rectangles only after m_layout is set, as
 * OnSize does. Mouse and StepTab change m_selected or m_hovered and then ask for a repaint.
 */
#include "controls/MyTabCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "controls/UiHelpers.h"
#include "foundation/TokenList.h"
#include "foundation/UiUtil.h"

#include <algorithm>

namespace {

struct Spacing {
    int pad, raise, extra;
};

Spacing TabSpacing()
{
    // DpiScaleSize takes its values in pairs, so none merely fills the second place beside extra.
    int pad = 20, raise = 2, extra = 9, none = 0;
    DpiScaleSize(pad, raise);
    DpiScaleSize(extra, none);
    return {pad, raise, extra};
}

/// A tab with a colour of its own: a gradient towards \p to when one is set.
void FillTab(CDC* dc, const CRect& r, COLORREF from, COLORREF to)
{
    // Colour 0 stands for "not set" here and in m_colors, so pure black cannot be chosen as a tab
    // colour or gradient end.
    if (to)
        FillGradientRect(dc, from, to, r.left, r.top, r.right, r.bottom);
    else
        dc->FillSolidRect(&r, from);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMyTabCtrl, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CMyTabCtrl::CMyTabCtrl()
    : m_unselectedFill(GetDesignColor(56)),
      m_unselectedText(GetDesignColor(57)),
      m_background(GetDesignColor(0)),
      m_selectedText(GetDesignColor(1)),
      m_separatorColor(GetDesignColor(55)),
      m_frameColor(GetDesignColor(54)),
      m_cursor(LoadCursor(nullptr, IDC_HAND))
{
    std::fill(std::begin(m_visible), std::end(m_visible), 1);
}

int CMyTabCtrl::HitTest(CPoint point) const
{
    // While a layout is pending the rectangles may belong to the old size or text, so no tab is
    // hit.
    if (m_layout || m_count == 0)
        return -1;
    for (int i = 0; i < m_count; ++i)
        if (m_rects[i].PtInRect(point))
            return i;
    return -1;
}

void CMyTabCtrl::LayoutTabs()
{
    // Without a window there is no text or device context to measure with; m_layout stays set and
    // a later call does the work.
    if (!m_layout || !GetSafeHwnd())
        return;
    // Derived from the style flags at each layout, so a value written to m_rightToLeft directly
    // does not last.
    m_rightToLeft = (m_styleFlags & 2) ? 1 : 0;
    CTokenList parts(GetWindowTextString(), "|");
    m_count = std::min(parts.GetCount(), kMaxTabs);
    for (int i = 0; i < m_count; ++i)
        m_texts[i] = parts.GetAt(i);

    const Spacing sp = TabSpacing();
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    // Tabs wider than the strip are written smaller, half a point at a time.
    const int room = client.Width() - 2 * sp.pad;
    // Each layout starts again from m_fontSize, so the text grows back when the strip gets wider.
    // From 90 the sizes tried are 90, 85, 80, 75 and 70; at 70 the loop ends even if the tabs are
    // still too wide, because 65 is below kSmallestFontSize.
    m_layoutFontSize = m_fontSize;
    for (;; m_layoutFontSize -= 5) {
        CFont measure;
        CreateUiBoldPointFont(measure, DpiUnscaleFont(m_layoutFontSize));
        CGdiObject* before = dc.SelectObject(&measure);
        int total = 0;
        for (int i = 0; i < m_count; ++i)
            if (m_visible[i])
                total += int(dc.GetTextExtent(m_texts[i]).cx) + sp.pad;
        // The font must leave the device context before measure is destroyed at the end of this
        // pass.
        dc.SelectObject(before);
        if (total <= room || m_layoutFontSize - 5 < kSmallestFontSize)
            break;
    }
    CFont bold;
    CreateUiBoldPointFont(bold, DpiUnscaleFont(m_layoutFontSize));
    CGdiObject* old = dc.SelectObject(&bold);
    // With a pad of 20, joined tabs with texts 50 and 60 wide take 20 to 90 and 90 to 170. From
    // the right edge the first tab is the rightmost. Widths come from the bold font, so selecting
    // a tab does not move its neighbours.
    int x = m_rightToLeft ? client.right - sp.pad : client.left + (m_flat ? 0 : sp.pad);
    for (int i = 0; i < m_count; ++i) {
        const CSize extent = dc.GetTextExtent(m_texts[i]);
        const int width = extent.cx + sp.pad;
        int top, bottom;
        if (m_styleFlags & 8) {
            top = client.bottom - extent.cy - 8;
            // Joined tabs stop one pixel short, which leaves the bottom row to the frame line of
            // DrawJoined.
            bottom = m_flat ? client.bottom : client.bottom - 1;
        } else {
            top = client.top;
            bottom = std::min<int>(top + extent.cy + sp.extra, client.bottom);
        }
        if (!m_visible[i]) {
            // An empty rectangle contains no point, so HitTest passes over invisible tabs without
            // asking m_visible.
            m_rects[i].SetRectEmpty();
            continue;
        }
        if (m_rightToLeft) {
            m_rects[i].SetRect(x - width, top, x, bottom);
            x -= width;
        } else {
            m_rects[i].SetRect(x, top, x + width, bottom);
            x += width;
        }
    }
    dc.SelectObject(old);
    m_layout = 0;
}

void CMyTabCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Must come before the fonts are made, because the layout chooses m_layoutFontSize.
    LayoutTabs();
    CRect client;
    GetClientRect(&client);
    // Drawn off screen and copied in one go; OnEraseBkgnd paints nothing, so the whole client area
    // has to be covered here.
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    CFont normal, bold;
    CreateUiPointFont(normal, DpiUnscaleFont(m_layoutFontSize));
    CreateUiBoldPointFont(bold, DpiUnscaleFont(m_layoutFontSize));
    mem.SetBkMode(TRANSPARENT);
    if (m_flat)
        DrawFlat(&mem, normal);
    else
        DrawJoined(&mem, client, normal, bold);
    mem.BlitTo(dc, 0, 0);
}

void CMyTabCtrl::DrawJoined(CDC* dc, const CRect& client, CFont& normal, CFont& bold)
{
    const Spacing sp = TabSpacing();
    const bool hasSelected = m_selected >= 0 && m_selected < m_count && m_visible[m_selected];
    // Without a visible selected tab an empty rectangle in the bottom right corner stands in, and
    // the line follows the base across the strip.
    const CRect sel = hasSelected ? m_rects[m_selected] : CRect(client.right, client.bottom, client.right, client.bottom);
    const int base = client.bottom - 1;
    CPen frame(PS_SOLID, 1, m_frameColor);
    CGdiObject* oldPen = dc->SelectObject(&frame);
    const POINT line[] = {{client.left, base},      {sel.left, base},      {sel.left, sel.top - sp.raise},
                          {sel.right - 1, sel.top - sp.raise}, {sel.right - 1, base}, {client.right - 1, base}};
    dc->Polyline(line, 6);
    dc->SelectObject(oldPen);

    CPen separator(PS_SOLID, 1, m_separatorColor);
    for (int i = 0; i < m_count; ++i) {
        if (!m_visible[i])
            continue;
        const CRect& r = m_rects[i];
        COLORREF text;
        if (i == m_selected) {
            // Stays inside the frame's sides: for a tab from 20 to 90 the frame runs in columns 20
            // and 89 and the fill covers 21 to 88. One row more at the bottom opens the tab
            // towards the page below.
            const CRect fill(r.left + 1, r.top - 1, r.right - 1, r.bottom + 1);
            text = m_selectedText;
            if (m_colors[i]) {
                FillTab(dc, fill, m_colors[i], m_gradientColor);
            } else if (m_gradientColor) {
                dc->FillSolidRect(&fill, m_gradientColor);
                if (m_coloredText)
                    text = m_coloredText;
            }
            dc->SelectObject(&bold);
        } else {
            if (m_colors[i])
                FillTab(dc, r, m_colors[i], m_gradientColor);
            else
                dc->FillSolidRect(&r, m_unselectedFill);
            // The tab after the selected one gets no separator, since in a left-to-right strip the
            // frame's side already divides the two. With tab 2 selected, tab 3 has none.
            if (i > 0 && i != m_selected + 1) {
                CGdiObject* old = dc->SelectObject(&separator);
                dc->MoveTo(r.left, client.bottom - 3);
                dc->LineTo(r.left, r.top + 1);
                dc->SelectObject(old);
            }
            text = m_unselectedText;
            dc->SelectObject(&normal);
        }
        CRect tr = r;
        tr.bottom -= sp.raise;
        // The layout added one pad to the text width, so half of it goes in front of the text.
        tr.left += sp.pad / 2;
        dc->SetTextColor(text);
        dc->DrawText(m_texts[i], &tr, DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CMyTabCtrl::DrawFlat(CDC* dc, CFont& normal)
{
    CGdiObject* old = dc->SelectObject(&normal);
    for (int i = 0; i < m_count; ++i) {
        const bool own = m_colors[i] != 0;
        COLORREF fill = own ? m_colors[i] : m_gradientColor;
        const bool hovered = i == m_hovered && i != m_selected;
        if (hovered)
            fill = AddToColor(fill, 40);
        // A tab with its own colour gets white or near-black text by the luminance of that colour,
        // not of the brightened hover fill.
        COLORREF text = !own ? m_coloredText : GetLuminance(m_colors[i]) < 151 ? RGB(255, 255, 255) : RGB(20, 20, 20);
        // Colours show on the selected and the hovered tab; the others blend into the background.
        if (i != m_selected && !hovered) {
            fill = m_background;
            text = m_selectedText;
        }
        dc->FillSolidRect(&m_rects[i], fill);
        if (!m_visible[i])
            continue;
        CRect tr = m_rects[i];
        dc->SetTextColor(text);
        dc->DrawText(m_texts[i], &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc->SelectObject(old);
}

void CMyTabCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // HitTest answers -1 while a layout is pending, so a click straight after a resize needs the
    // layout first.
    LayoutTabs();
    const int hit = HitTest(point);
    if (hit >= 0 && hit != m_selected) {
        m_selected = hit;
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
    HookButton::OnLButtonDown(nFlags, point);
}

bool CMyTabCtrl::StepTab(int step)
{
    if (m_count <= 0 || step == 0)
        return false;
    for (int n = 1; n < m_count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added m_count: from tab
        // 0 of 5 backwards, -1 % 5 is -1, plus 5 gives 4. Only the sign of step counts, and n
        // stays below m_count, so the search does not come back to the selected tab.
        const int i = ((m_selected + (step > 0 ? n : -n)) % m_count + m_count) % m_count;
        if (!m_visible[i])
            continue;
        m_selected = i;
        InvalidateRect(nullptr, TRUE);
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        return true;
    }
    return false;
}

void CMyTabCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    const int hit = HitTest(point);
    if (hit >= 0 && hit != m_selected)
        SetCursor(m_cursor);
    // Mouse moves arrive in quick succession, so the strip is redrawn only when the hovered tab
    // changes.
    if (m_hoverHighlight && hit != m_hovered) {
        m_hovered = hit;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    HookButton::OnMouseMove(nFlags, point);
}

void CMyTabCtrl::OnSize(UINT nType, int cx, int cy)
{
    m_layout = 1;
    HookButton::OnSize(nType, cx, cy);
}

void CMyTabCtrl::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // The object must have been made with new when m_autoDelete is set, and nothing may touch a
    // member after this.
    if (m_autoDelete)
        delete this;
}
