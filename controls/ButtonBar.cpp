/*
 * Draws a row of flat text buttons inside one owner-drawn control and turns clicks into commands
 * or drop-down menus. Painting first lays the row out when m_layout is set, which takes over the
 * window text, and then draws into a memory bitmap. The mouse handlers look points up in the
 * rectangles of that layout, keep the result in m_hovered and m_pressed (-1 for none) and repaint
 * on a change.
 */
#include "controls/ButtonBar.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/MetroMenu.h"
#include "controls/UiFonts.h"
#include "foundation/TokenList.h"
#include "resources/resource.h"

#include <algorithm>
#include <strings.h>

BEGIN_MESSAGE_MAP(CButtonBar, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CButtonBar::CButtonBar() = default;

void CButtonBar::ParseCaption()
{
    const CString text = GetSafeHwnd() ? GetWindowTextString() : CString();
    if (text.IsEmpty())
        return;
    CTokenList parts(text, "|");
    m_count = std::min(parts.GetCount(), kMaxButtons);
    for (int i = 0; i < m_count; ++i) {
        CString part = parts.GetAt(i);
        m_bold[i] = strncasecmp(part.GetString(), "<b>", 3) == 0;
        m_texts[i] = m_bold[i] ? part.Mid(3) : part;
    }
    SetWindowText("");
}

int CButtonBar::HitTest(CPoint point) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_rects[i].PtInRect(point))
            return i;
    return -1;
}

CWnd* CButtonBar::GetTarget() const { return m_toFrame ? GetTopLevelParent() : GetParent(); }

void CButtonBar::LayoutButtons()
{
    if (!m_layout || !GetSafeHwnd())
        return;
    // Menus set after this point widen their buttons only once m_layout is set again.
    m_layout = 0;
    ParseCaption();
    CClientDC dc(this);
    // Widths are measured in bold for normal texts too, so either style fits.
    CFont bold;
    CreateUiBoldPointFont(bold, 90, GetUiFontName());
    CGdiObject* old = dc.SelectObject(&bold);
    const int a = dc.GetTextExtent(CString("A")).cx;
    CRect client;
    GetClientRect(&client);
    int x = client.left;
    for (int i = 0; i < m_count; ++i) {
        // Four widths of "A" are padding and 16 pixels hold the menu arrow: a text of 40 with A =
        // 7 gives 40 + 28 + 16 = 84.
        const int width = dc.GetTextExtent(m_texts[i]).cx + 4 * a + (m_menus[i] ? 16 : 0);
        m_rects[i].SetRect(x, client.top, x + width, client.bottom);
        x = m_rects[i].right + 1;
    }
    dc.SelectObject(old);
    // x is one past the last button's right edge, so a row ending at 199 in a client width of 300
    // moves by 300 - 200 - 1 = 99. A row that is too wide is not moved and starts at the left
    // edge.
    if (m_align == 2 && client.right - x - 1 > 0)
        for (int i = 0; i < m_count; ++i)
            m_rects[i].OffsetRect(client.right - x - 1, 0);
}

void CButtonBar::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    LayoutButtons();
    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    // The image list is made at the first painting and kept until OnDestroy. If the strip cannot
    // be loaded, the bare background is shown and the next painting tries again.
    if (!m_arrows.GetSafeHandle()) {
        CBitmap strip;
        if (!strip.LoadBitmap(IDB_BUTTONBAR_ARROWS) || !m_arrows.Create(10, 10, ILC_COLOR24 | ILC_MASK, 3, 1)) {
            mem.BlitTo(dc, 0, 0);
            return;
        }
        m_arrows.Add(&strip, kTransparentColor);
    }
    CFont normal, bold;
    CreateUiPointFont(normal, 90, GetUiFontName());
    CreateUiBoldPointFont(bold, 90, GetUiFontName());
    CPen line(PS_SOLID, 1, m_lineColor);
    CPen frame(PS_SOLID, 1, m_frameColor);
    mem.SetBkMode(TRANSPARENT);
    for (int i = 0; i < m_count; ++i) {
        const CRect& r = m_rects[i];
        const bool enabled = !m_disabled[i];
        const bool down = i == m_pressed || m_checked[i];
        // While one button is held down, the others lose the hover highlight; a checked button
        // keeps its highlight as long as it is enabled.
        const bool highlighted = enabled && ((i == m_hovered && m_pressed < 0) || down);
        if (highlighted)
            mem.FillSolidRect(&r, m_highlight);
        if (enabled && down) {
            CGdiObject* oldPen = mem.SelectObject(&frame);
            CGdiObject* oldBrush = mem.SelectStockObject(NULL_BRUSH);
            mem.Rectangle(&r);
            mem.SelectObject(oldPen);
            mem.SelectObject(oldBrush);
        }
        CGdiObject* oldPen = mem.SelectObject(&line);
        // The line takes the pixel left free between neighbours, on the right of each button or,
        // for a right-aligned row, on its left.
        const int lx = m_align == 2 ? r.left - 1 : r.right;
        mem.MoveTo(lx, r.top + 1);
        mem.LineTo(lx, r.bottom - 1);
        mem.SelectObject(oldPen);

        CGdiObject* oldFont = mem.SelectObject(m_bold[i] ? &bold : &normal);
        mem.SetTextColor(highlighted ? m_highlightText : !enabled ? m_disabledText : m_textColor);
        const int textWidth = mem.GetTextExtent(m_texts[i]).cx;
        const int mark = m_menus[i] || m_checked[i] ? 16 : 0;
        CRect tr = r;
        // Text and mark are centred together. With a width of 84, a mark of 16 and a text of 40
        // the text begins 14 pixels in; a pressed button shifts text and symbol by 1.
        tr.left = r.left + (r.Width() - mark - textWidth) / 2 + (enabled && down ? 1 : 0);
        tr.right = tr.left + textWidth;
        mem.DrawText(m_texts[i], &tr, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        mem.SelectObject(oldFont);
        if (mark) {
            const int image = m_checked[i] ? 2 : m_menusUp ? 0 : 1;
            m_arrows.Draw(&mem, image, CPoint(tr.right + 3, r.top + (r.Height() - 10) / 2), ILD_TRANSPARENT);
        }
    }
    mem.BlitTo(dc, 0, 0);
}

void CButtonBar::Repaint()
{
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void CButtonBar::OnMouseMove(UINT nFlags, CPoint point)
{
    const int hit = HitTest(point);
    if (hit != m_hovered) {
        m_hovered = hit;
        Repaint();
    }
    HookButton::OnMouseMove(nFlags, point);
}

void CButtonBar::OpenMenu(int button)
{
    CMetroMenu menu;
    if (!menu.LoadMenu(m_menus[button]))
        return;
    menu.MakeOwnerDraw(&menu, 1);
    menu.SetFontSize(90);
    menu.m_imageWidth = menu.m_imageHeight = 16;
    menu.DropImageLists();
    CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
    CWnd* target = GetTarget();
    if (m_toFrame && target)
        target->SetForegroundWindow();
    CPoint anchor(m_rects[button].left, m_menusUp ? m_rects[button].top : m_rects[button].bottom);
    ClientToScreen(&anchor);
    // The capture taken in OnLButtonDown has to be given up before the popup tracks the mouse
    // itself.
    if (m_capture) {
        m_capture = 0;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(m_menusUp ? UINT(TPM_BOTTOMALIGN) : UINT(TPM_LEFTBUTTON), anchor.x, anchor.y, target);
    CMetroMenu::SetCurrent(before);
}

void CButtonBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_capture) {
        SetCapture();
        m_capture = 1;
    }
    const int hit = HitTest(point);
    if (hit != m_pressed) {
        m_pressed = hit;
        Repaint();
    }
    if (m_pressed >= 0 && m_menus[m_pressed] && !m_disabled[m_pressed]) {
        // The handle is copied because with m_autoDelete the object may be gone when OpenMenu
        // returns; no member may be read before IsWindow has confirmed the window.
        const HWND self = GetSafeHwnd();
        OpenMenu(m_pressed);
        if (!::IsWindow(self))
            return;   // a command of the menu closed the window
        m_pressed = m_hovered = -1;
        Repaint();
    }
    HookButton::OnLButtonDown(nFlags, point);
}

void CButtonBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_capture) {
        m_capture = 0;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    if (m_pressed >= 0) {
        const int b = m_pressed;
        // The command goes out only if the mouse is released over the button it was pressed on. It
        // is posted, so its handler runs after this method has finished with the object.
        if (HitTest(point) == b && !m_menus[b] && m_commands[b] && !m_disabled[b])
            if (CWnd* target = GetTarget())
                target->PostMessage(WM_COMMAND, WPARAM(m_commands[b]), 0);
        m_pressed = m_hovered = -1;
        Repaint();
    }
    HookButton::OnLButtonUp(nFlags, point);
}

void CButtonBar::OnSize(UINT nType, int cx, int cy)
{
    m_layout = 1;
    HookButton::OnSize(nType, cx, cy);
}

void CButtonBar::OnDestroy()
{
    m_arrows.DeleteImageList();
    HookButton::OnDestroy();
}

void CButtonBar::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // Must come last, as the members are gone afterwards; m_autoDelete therefore demands an object
    // made with new.
    if (m_autoDelete)
        delete this;
}
