/*
 * Paints a flat, rounded push button and tracks the mouse for its hover look. DrawItem builds the
 * picture in a memory bitmap and copies it in one go, which together with the empty background
 * erase avoids flicker. The mouse handler only updates m_hover and asks for a repaint; DrawButton
 * turns that flag, the style and the item state into colours.
 */
#include "controls/DesignButton.h"

#include "controls/BitmapDC.h"
#include "controls/ButtonStyles.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"

BEGIN_MESSAGE_MAP(XDesignButton, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

bool XDesignButton::Attach(UINT nID, CWnd* parent)
{
    if (!HookButton::Attach(nID, parent))
        return false;
    if (nID == IDOK)
        m_style = 2;
    return true;
}

void XDesignButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    DrawButton(&mem, client, dis->itemState);
    mem.BlitTo(dc, 0, 0);
}

void XDesignButton::DrawButton(CDC* dc, CRect rect, UINT state)
{
    // A style outside 0..8 is held at the nearest end, so -3 draws as 0 and 12 as 8.
    const int style = m_style < 0 ? 0 : m_style > 8 ? 8 : m_style;
    COLORREF base = GetButtonStyleColor(style);
    if (m_hover)
        base = style == 6 ? COLORREF(0x7D766C) : AddToColor(base, -30);
    COLORREF text = base == RGB(255, 255, 255) ? RGB(40, 40, 40) : RGB(255, 255, 255);
    // Disabled is tested after hover and overrides its colours: grey text on white.
    if (state & ODS_DISABLED) {
        text = RGB(192, 192, 192);
        base = RGB(255, 255, 255);
    }
    // A pressed button is drawn one pixel to the right and down, shape and text alike.
    if (state & ODS_SELECTED)
        rect.OffsetRect(1, 1);
    const int saved = dc->SaveDC();
    CBrush brush(base);
    // Except in style 6, the outline has the colour of the surroundings and so does not show as a
    // border.
    CPen pen(PS_SOLID, 1, style == 6 ? AddToColor(m_background, -60) : m_background);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 4, 4);
    CFont font;
    CreateUiPointFont(font, m_fontSize);
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->DrawText(GetWindowTextString(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    // Restoring the DC deselects brush, pen and font before their destructors delete them.
    dc->RestoreDC(saved);
}

void XDesignButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const BYTE hover = client.PtInRect(point) && IsWindowEnabled() ? 1 : 0;
    // Repaints only when the hover state changes, not on every mouse move.
    if (hover != m_hover) {
        m_hover = hover;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    HookButton::OnMouseMove(nFlags, point);
}

void XDesignButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_clickPos = point;
    HookButton::OnLButtonDown(nFlags, point);
}

// Deleting must come last, as no member may be touched afterwards. m_autoDelete starts at 1, so an
// object not created with new has to clear it.
void XDesignButton::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
