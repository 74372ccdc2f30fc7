/*
 * Shows a picture in an owner-drawn button. Both loaders drop the old picture before reading the
 * new one, and a failed load returns without a repaint. Painting composes the picture off screen,
 * first choosing its size, then its place, and leaves the result in m_imageRect, which stays empty
 * when there is no picture.
 */
#include "controls/ImageControl.h"

#include "controls/BitmapDC.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CImageControl, HookButton)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CImageControl::CImageControl() : m_cursor(LoadCursor(nullptr, IDC_HAND)) {}

void CImageControl::Repaint()
{
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

bool CImageControl::LoadFile(const char* path)
{
    m_image.Destroy();
    if (!m_image.LoadFile(path, m_background))
        return false;
    Repaint();
    return true;
}

bool CImageControl::LoadBase64(const char* text)
{
    m_image.Destroy();
    if (!m_image.LoadBase64(text))
        return false;
    if (m_image.IsNull())
        return true;   // nothing to show
    Repaint();
    return true;
}

void CImageControl::ClearImage()
{
    m_image.Destroy();
    Repaint();
}

void CImageControl::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // The mouse hook also sends a move with an outside point after the cursor has left; the hand
    // must not be set for that one.
    if (client.PtInRect(point))
        SetCursor(m_cursor);
    HookButton::OnMouseMove(nFlags, point);
}

void CImageControl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    CPen pen(PS_SOLID, 1, m_background);
    CBrush brush(m_background);
    mem.SelectObject(&pen);
    mem.SelectObject(&brush);
    mem.Rectangle(&client);
    m_imageRect.SetRectEmpty();
    const int iw = m_image.GetWidth(), ih = m_image.GetHeight();
    if (!m_image.IsNull() && iw > 0 && ih > 0) {
        const double fit = std::min(double(client.Height()) / ih, double(client.Width()) / iw);
        int w = iw, h = ih;
        // Scaled only if the fitting percentage is within m_maxZoom. A 400 x 100 picture in a 200
        // x 100 client fits at 50 percent and becomes 200 x 50; a 100 x 50 one would need 200
        // percent, so at the default limit of 100 it keeps its size.
        if (m_maxZoom >= int(fit * 100)) {
            w = int(iw * fit);
            h = int(ih * fit);
        }
        // Bit 1 wins over 2 and bit 4 over 8.
        int x = 0, y = 0;
        if (m_align & 1)
            x = (client.Width() - w) / 2;
        else if (m_align & 2)
            x = client.right - w - 3;
        if (m_align & 4)
            y = (client.Height() - h) / 2;
        else if (m_align & 8)
            y = client.bottom - h - 3;
        // A picture as wide as the client and aligned right would start at -3 because of the gap.
        x = std::max(x, 0);
        y = std::max(y, 0);
        mem.SetStretchBltMode(m_stretchMode);
        if (w > 0 && h > 0) {
            if (m_image.GetBPP() > 24)
                m_image.DrawFit(&mem, m_background, x, y, x + w, y + h);
            else
                m_image.Draw(&mem, CRect(x, y, x + w, y + h), CRect(0, 0, iw, ih));
        }
        m_imageRect.SetRect(x, y, x + w, y + h);
    }
    mem.BlitTo(dc, 0, 0);
}
