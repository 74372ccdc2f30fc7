/*
 * Paints an owner-drawn button with one symbol on a rounded fill that changes under the cursor.
 * Mouse moves set the hover flag, and the outside point posted by the mouse hook clears it.
 * Painting fills in whatever is unset, the image size first and then the three image lists made
 * for that size, so a resize only has to reset them.
 */
#include "controls/IconBtn.h"

#include "controls/BitmapDC.h"
#include "controls/ButtonStyles.h"
#include "controls/DpiPaddings.h"
#include "controls/ImageLists.h"
#include "foundation/SymbolNames.h"

BEGIN_MESSAGE_MAP(XIconBtn, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

void XIconBtn::SetIcon(const char* name)
{
    m_icon = FindSymbolName(name);
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

COLORREF XIconBtn::GetStyleColor() const
{
    if (m_style < 0)
        return 0xFF8000;
    return GetButtonStyleColor(m_style > 7 ? 7 : m_style);
}

int XIconBtn::ComputeImageSize(int clientHeight) const
{
    static DpiPaddings paddings;
    GetDpiPaddings(paddings);
    const int margin = paddings.lineHeight ? MulDiv(4, paddings.lineHeight, 8) : 4;
    // The limit never drops below 16. With a margin of 8, a height of 40 gives 32 and a preferred
    // size of 24 is kept; a height of 20 gives 12, which is raised to 16.
    const int limit = clientHeight - margin > 15 ? clientHeight - margin : 16;
    return m_preferredSize < limit ? m_preferredSize : limit;
}

void XIconBtn::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (m_imageSize < 1)
        m_imageSize = ComputeImageSize(client.Height());
    const COLORREF style = GetStyleColor();
    const COLORREF fill = m_hover ? style : m_background;
    // A list keeps the bitmap and colours it was built with, so a later change of m_bitmapId,
    // m_background or m_style reaches the symbols only after the list is deleted.
    if (!m_normalImages.GetSafeHandle())
        CreateThemedImageList(m_normalImages, m_bitmapId, m_background, m_imageSize);
    if (!m_hoverImages.GetSafeHandle())
        CreateThemedImageList(m_hoverImages, m_bitmapId, style, m_imageSize);
    if (!m_disabledImages.GetSafeHandle())
        CreateHighlightImageList(m_disabledImages, m_bitmapId, style, m_imageSize);

    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    CRect r = client;
    if ((dis->itemState & ODS_SELECTED) && !m_flat)
        r.OffsetRect(1, 1);
    CBrush brush(fill);
    CPen pen(PS_SOLID, 1, fill);
    CGdiObject* oldBrush = mem.SelectObject(&brush);
    CGdiObject* oldPen = mem.SelectObject(&pen);
    mem.RoundRect(r.left, r.top, r.right, r.bottom, 4, 4);
    // The local brush and pen are destroyed before mem, and GDI does not delete an object that is
    // still selected, so the old ones go back first.
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldPen);
    if (m_icon >= 0) {
        const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
        CImageList& list = disabled ? m_disabledImages : m_hover ? m_hoverImages : m_normalImages;
        // Centred when there is room, otherwise at the left edge: a width of 40 and an image of 24
        // leave 8 pixels on each side.
        const int x = r.Width() > m_imageSize ? r.left + (r.Width() - m_imageSize) / 2 : r.left;
        const int y = r.Height() > m_imageSize ? r.top + (r.Height() - m_imageSize) / 2 : r.top;
        if (list.GetSafeHandle())
            list.Draw(&mem, m_icon, CPoint(x, y), ILD_NORMAL);
    }
    mem.BlitTo(dc, 0, 0);
}

void XIconBtn::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const BYTE hover = !m_flat && client.PtInRect(point) && IsWindowEnabled() ? 1 : 0;
    if (hover != m_hover) {
        m_hover = hover;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    HookButton::OnMouseMove(nFlags, point);
}

void XIconBtn::OnSize(UINT nType, int cx, int cy)
{
    HookButton::OnSize(nType, cx, cy);
    // Only the height counts, so a change of width, or of height within the same image size, keeps
    // the lists.
    if (ComputeImageSize(cy) == m_imageSize)
        return;
    m_imageSize = 0;
    m_normalImages.DeleteImageList();
    m_hoverImages.DeleteImageList();
    m_disabledImages.DeleteImageList();
}

void XIconBtn::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // Nothing may touch the object after this.
    if (m_autoDelete)
        delete this;
}
