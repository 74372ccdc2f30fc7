/*
 * Paints one document page through an off-screen bitmap and keeps page rectangle, scroll position
 * and scroll bar in step. DrawItem drives this: it computes the page rectangle, has
 * UpdateScrollRange set the bar when the page size changed, and then places the page again. The
 * scroll handlers only change m_scrollPos and repaint; the following DrawItem shifts the page by
 * it. GetScrollMax reads the m_pageRect of the last placement, so scrolling relies on an earlier
 * paint.
 */
#include "controls/NewDCPreview.h"

#include <algorithm>

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/DruckDokumentBasis.h"

BEGIN_MESSAGE_MAP(CNewDCPreview, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CNewDCPreview::CNewDCPreview() : m_background(GetDesignColor(0)) {}

CRect CNewDCPreview::ComputePageRect(const CRect& client) const
{
    if (!m_fitWidth)
        return client;
    // The ratio is height per width: a client 1000 wide gives a page 1414 high, or 707 in
    // landscape.
    double ratio = m_landscape ? 70.0 / 99.0 : 99.0 / 70.0;
    // A document with a usable size replaces the default ratio; a 200 x 300 page gives 1.5, or
    // 0.67 in landscape.
    if (const CSize box = m_doc ? m_doc->GetPageSize() : CSize(); box.cx > 0 && box.cy > 0)
        ratio = m_landscape ? double(box.cx) / box.cy : double(box.cy) / box.cx;
    const int top = client.top - m_scrollPos;
    return CRect(client.left, top, client.right, top + int(client.Width() * ratio));
}

int CNewDCPreview::GetScrollMax() const
{
    CRect client;
    GetClientRect(&client);
    return std::max(0, m_pageRect.Height() - client.Height());
}

void CNewDCPreview::UpdateScrollRange()
{
    const int maximum = GetScrollMax();
    int low = 0, high = 0;
    GetScrollRange(SB_VERT, &low, &high);
    if (maximum == high)
        return;
    m_scrollPos = std::min(m_scrollPos, maximum);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = maximum;
    info.nPage = 1;
    info.nPos = m_scrollPos;
    SetScrollInfo(SB_VERT, &info, TRUE);
    // The scroll bar may have come or gone: the client area changed.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The page height follows the client width, so a bar that came or went changes the rectangle.
    CRect client;
    GetClientRect(&client);
    m_pageRect = ComputePageRect(client);
}

void CNewDCPreview::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    CRect client;
    GetClientRect(&client);

    const CRect page = ComputePageRect(client);
    // Only sizes are compared: scrolling moves the page but leaves the range as it is.
    if (page.Width() != m_pageRect.Width() || page.Height() != m_pageRect.Height()) {
        m_pageRect = page;
        UpdateScrollRange();
        GetClientRect(&client);
    }
    m_pageRect = ComputePageRect(client);

    // At least 1 x 1, so that an empty client area still gets a bitmap.
    CBitmapDC mem(dc, std::max(1, client.Width()), std::max(1, client.Height()));
    mem.FillSolidRect(&client, m_background);
    mem.FillSolidRect(&m_pageRect, m_background);
    if (m_doc)
        m_doc->DrawPage(mem, m_page, int(m_align), m_pageRect);
    mem.BlitTo(dc, 0, 0);
    dc->RestoreDC(saved);
}

void CNewDCPreview::Repaint()
{
    SetScrollPos(SB_VERT, m_scrollPos, TRUE);
    Invalidate(FALSE);
    UpdateWindow();
}

void CNewDCPreview::ScrollBy(int pixels)
{
    m_scrollPos = std::clamp(m_scrollPos + pixels, 0, GetScrollMax());
    Repaint();
}

void CNewDCPreview::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    const int maximum = GetScrollMax();
    int pos = m_scrollPos;
    switch (nSBCode) {
    case SB_LINEUP: if (pos > 0) --pos; break;
    case SB_LINEDOWN: if (pos < maximum) ++pos; break;
    case SB_PAGEUP: if (pos > 0) pos = std::max(0, pos - 10); break;
    case SB_PAGEDOWN: if (pos < maximum) pos = std::min(maximum, pos + 10); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = int(nPos); break;
    default: Default(); return;
    }
    if (pos != m_scrollPos) {
        m_scrollPos = pos;
        Repaint();
    }
    Default();
}

BOOL CNewDCPreview::OnMouseWheel(UINT, short zDelta, CPoint)
{
    if (!m_fitWidth || m_landscape)
        return BOOL(Default());
    // One wheel notch of 120 towards the user arrives as -120 and scrolls down 24 pixels.
    ScrollBy(-zDelta / 5);
    return TRUE;
}
