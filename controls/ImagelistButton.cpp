/*
 * Paints a button as a plain background with one image of a strip on it. The image list is built
 * during painting from the bitmap id, background and size; changing the strip or the size deletes
 * it, and the next paint makes a new one. Changing the index keeps it, since the list holds the
 * whole strip.
 */
#include "controls/ImagelistButton.h"

#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "platform/Dc.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CImagelistButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CImagelistButton::CImagelistButton()
    : m_bitmapId(UINT(GetDesignId(8))), m_background(GetDesignColor(4)), m_cursor(LoadCursor(nullptr, IDC_HAND))
{
}

void CImagelistButton::Repaint()
{
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void CImagelistButton::SetImageSize(int size)
{
    if (size > 0 && size != m_imageSize)
        m_images.DeleteImageList();
    m_imageSize = size;
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Both sides are set when either is too small: at size 32, a 20 x 40 window becomes 32 x 32.
    if (client.Width() < size || client.Height() < size)
        SetWindowPos(nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CImagelistButton::SetImageIndex(int index)
{
    m_imageIndex = index;
    Repaint();
}

void CImagelistButton::ResetImages()
{
    if (m_bitmapId == kCountryFlagStrip)
        return;
    m_bitmapId = kCountryFlagStrip;
    m_images.DeleteImageList();
    Repaint();
}

void CImagelistButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // A failed build leaves no list, so only the background appears and the next paint tries
    // again.
    if (m_bitmapId && !m_images.GetSafeHandle())
        CreateThemedImageList(m_images, m_bitmapId, m_background, m_imageSize);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    int y = client.top;
    // Bit 8 wins over 4. In a client 50 high, an image of 32 starts at 18 at the bottom or 9
    // centred; one too tall starts at the top.
    if (m_align & 8)
        y = std::max<int>(client.top, client.bottom - m_imageSize);
    else if ((m_align & 4) && client.Height() >= m_imageSize)
        y = client.top + (client.Height() - m_imageSize) / 2;
    if (m_imageIndex >= 0 && m_images.GetSafeHandle()) {
        // ILD_NORMAL fills the masked pixels with the list's background colour, which therefore
        // has to match the fill above.
        m_images.SetBkColor(m_background);
        m_images.Draw(dc, m_imageIndex, CPoint(client.left, y), ILD_NORMAL);
    }
}

void CImagelistButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_handCursor)
        SetCursor(m_cursor);
    CButton::OnMouseMove(nFlags, point);
}

void CImagelistButton::PostNcDestroy()
{
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
