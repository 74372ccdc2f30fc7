#pragma once
// What a rendered dialog shows, for the dialog tests: colours at points and
// whether something is drawn inside a rectangle. The checks do not depend on
// how a font rasterises: they ask for ink in a control's rectangle, or for
// the exact colour of an area the program fills itself.
#include "platform/Geometry.h"
#include "platform/Wnd.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

/// The window rectangle of \p child in the client coordinates of \p parent.
inline CRect ClientRectOf(CWnd* parent, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

/// Pixels inside \p r (clipped to the image) that stand out from
/// \p background by more than \p delta in some colour channel: text, a
/// line or a symbol drawn there.
inline int InkIn(const QImage& image, const CRect& r, COLORREF background, int delta = 60)
{
    int ink = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x) {
            const COLORREF c = PixelAt(image, x, y);
            ink += std::abs(GetRValue(c) - GetRValue(background)) > delta ||
                   std::abs(GetGValue(c) - GetGValue(background)) > delta ||
                   std::abs(GetBValue(c) - GetBValue(background)) > delta;
        }
    return ink;
}

/// Whether some pixel inside \p r is within \p tolerance of \p colour in
/// every channel (anti-aliased text rarely has its exact colour).
inline bool HasColourNear(const QImage& image, const CRect& r, COLORREF colour, int tolerance = 40)
{
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x) {
            const COLORREF c = PixelAt(image, x, y);
            if (std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
                std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
                std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance)
                return true;
        }
    return false;
}
