#pragma once
// What the dialog and the dialog bar share when they paint their background.
#include "platform/Dc.h"
#include "platform/Gdi.h"

/// Prepares a DC for painting a background: clipped to \p clip (empty: the
/// whole DC), the frame pen and the area brush selected. The DC's state comes
/// back when the scope ends.
class CBackgroundScope
{
public:
    CBackgroundScope(CDC& dc, const RECT& clip, COLORREF frame, COLORREF area)
        : pen(PS_SOLID, 1, frame), brush(area), m_dc(dc), m_saved(dc.SaveDC())
    {
        const CRect clipRect(clip);
        if (!clipRect.IsRectEmpty())
            dc.IntersectClipRect(&clipRect);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
    }
    ~CBackgroundScope() { m_dc.RestoreDC(m_saved); }
    CBackgroundScope(const CBackgroundScope&) = delete;
    CBackgroundScope& operator=(const CBackgroundScope&) = delete;

    CPen pen;
    CBrush brush;

private:
    CDC& m_dc;
    int m_saved;
};

/// Answers WM_PAINT_BACKGROUND: \p wnd paints its background at once in the
/// rectangle \p lParam points to (none: nothing is painted).
template <class Wnd>
LRESULT PaintBackgroundNow(Wnd& wnd, LPARAM lParam)
{
    const auto* r = reinterpret_cast<const RECT*>(lParam);
    if (!r)
        return 0;
    CClientDC dc(&wnd);
    wnd.DrawBackground(&dc, *r);
    return 0;
}
