/*
 * Paints a push button whose caption can begin with formatting tags, and tracks whether the mouse
 * is over it. DrawItem passes on to DrawButton, which strips the tags, derives the colours from
 * m_hover and the item state, and composes the button off screen. The mouse handlers go through
 * UpdateHover, which switches m_hover and the mouse capture together and repaints at once.
 */
#include "controls/NewButtonCtrl2.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"

#include <algorithm>
#include <strings.h>

namespace {

HCURSOR HandCursor()
{
    static const HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    return hand;
}

/// Removes \p tag from the start of \p text (ignoring case); true when it was there.
bool TakePrefix(CString& text, const char* tag, int length)
{
    // The length must be that of the tag, as it sets both how much is compared and how much is cut
    // off.
    if (strncasecmp(text.GetString(), tag, size_t(length)) != 0)
        return false;
    text = text.Mid(length);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CNewButtonCtrl2, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CNewButtonCtrl2::CNewButtonCtrl2()
    : m_borderColor(GetDesignColor(25)), m_fillColor(GetDesignColor(20)), m_hoverColor(GetDesignColor(26))
{
}

void CNewButtonCtrl2::DrawItem(LPDRAWITEMSTRUCT dis) { DrawButton(CDC::FromHandle(dis->hDC), dis->itemState); }

void CNewButtonCtrl2::DrawButton(CDC* dc, UINT state)
{
    CString text = GetWindowTextString();
    LOGFONT lf;
    GetUiLogFont(&lf, 90);
    // Each test looks only at the start of what is left, so the order counts: "<left><b>OK" gives
    // a bold, left-aligned "OK", while "<b><left>OK" shows "<left>OK" in bold.
    const bool left = TakePrefix(text, "<left>", 6);
    if (TakePrefix(text, "<big>", 5))
        lf.lfHeight = -MulDiv(10, dc->GetDeviceCaps(LOGPIXELSY), 72);
    if (TakePrefix(text, "<b>", 3))
        lf.lfWeight = FW_BOLD;

    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const COLORREF base = m_hover ? m_hoverColor : m_fillColor;
    const COLORREF variant = AddToColor(base, GetLuminance(base) > 160 ? -50 : 50);
    // std::max compares the colours as plain numbers, in which blue is the highest byte and red
    // the lowest. The variant is used when it is the larger number; a disabled button keeps its
    // base colour.
    const COLORREF fill = disabled ? base : std::max(base, variant);
    COLORREF textColor = GetLuminance(fill) > 150 ? RGB(20, 20, 20) : RGB(255, 255, 255);
    if (disabled)
        textColor = AddToColor(fill, GetLuminance(fill) < 128 ? 30 : -30);

    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    // Pixels left in this key colour are skipped by TransparentBlt at the end, so the parent's
    // background stays visible outside the round corners.
    mem.FillSolidRect(&client, kTransparentColor);
    mem.BeginPath();
    mem.RoundRect(client.left, client.top, client.right, client.bottom, 4, 4);
    mem.EndPath();
    // FillSolidRect knows only rectangles; the clip path cuts the fill to the rounded shape.
    mem.SelectClipPath(RGN_COPY);
    mem.FillSolidRect(&client, fill);
    if (pressed) {
        CPen shade(PS_SOLID, 1, AddToColor(m_borderColor, -10));
        CGdiObject* oldPen = mem.SelectObject(&shade);
        CGdiObject* oldBrush = mem.SelectStockObject(NULL_BRUSH);
        // Shifted by one pixel, the right and bottom edges fall outside the bitmap, so just the
        // left and top lines appear, like an inner shadow.
        mem.Rectangle(client.left + 1, client.top + 1, client.right + 1, client.bottom + 1);
        mem.SelectObject(oldPen);
        mem.SelectObject(oldBrush);
    }
    // The clip must go before the border is drawn, or it could cut into the outline.
    mem.SelectClipRgn(nullptr);
    CPen border(PS_SOLID, 1, m_borderColor);
    CGdiObject* oldPen = mem.SelectObject(&border);
    CGdiObject* oldBrush = mem.SelectStockObject(NULL_BRUSH);
    mem.RoundRect(client.left, client.top, client.right, client.bottom, 4, 4);

    CFont font;
    CreateUiFontIndirect(font, lf);
    CGdiObject* oldFont = mem.SelectObject(&font);
    CRect textRect = client;
    if (pressed)
        textRect.OffsetRect(1, 1);
    textRect.DeflateRect(4, 0);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(textColor);
    // Without DT_NOPREFIX an ampersand in the caption underlines the next letter.
    mem.DrawText(text, &textRect, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | (left ? 0u : UINT(DT_CENTER)));
    if (state & ODS_FOCUS) {
        CRect frame = client;
        frame.DeflateRect(2, 2);
        DrawFocusFrame(&mem, frame, fill);
    }
    // The old objects go back first, because a font, pen or brush must not be deleted while it is
    // selected.
    mem.SelectObject(oldFont);
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBrush);
    dc->TransparentBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, client.Width(), client.Height(),
                       kTransparentColor);
}

void CNewButtonCtrl2::UpdateHover(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point) != FALSE;
    if (inside)
        SetCursor(HandCursor());
    if (inside && !m_hover) {
        m_hover = 1;
        // Without the capture no mouse move would arrive once the pointer is outside, and the
        // highlight would stay on.
        SetCapture();
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    } else if (inside) {
        // Something else may have taken the capture while the pointer stayed inside, so it is
        // taken again.
        if (GetCapture() != this)
            SetCapture();
    } else if (m_hover) {
        m_hover = 0;
        if (GetCapture() == this)
            ReleaseCapture();
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
}

void CNewButtonCtrl2::OnMouseMove(UINT nFlags, CPoint point)
{
    UpdateHover(point);
    CButton::OnMouseMove(nFlags, point);
}

void CNewButtonCtrl2::OnLButtonDown(UINT nFlags, CPoint point)
{
    UpdateHover(point);
    CButton::OnLButtonDown(nFlags, point);
}

void CNewButtonCtrl2::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_hover) {
        // The highlight ends with the release; the next mouse move over the button turns it on
        // again through UpdateHover.
        m_hover = 0;
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
    if (GetCapture() == this)
        ReleaseCapture();   // the button's own handling ends its capture
    CButton::OnLButtonUp(nFlags, point);
}

void CNewButtonCtrl2::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Nothing may use the object after this, and with m_autoDelete set it must come from new.
    if (m_autoDelete)
        delete this;
}
