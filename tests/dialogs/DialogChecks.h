#pragma once
// Checks for the dialog tests.
//
// What a rendered dialog shows: colours at points and whether something is
// drawn inside a rectangle. They do not depend on how a font rasterises:
// they ask for ink in a control's rectangle, or for the exact colour of an
// area the program fills itself.
//
// Whether the messages posted so far have been handled, without counting
// event rounds.
#include "platform/Geometry.h"
#include "platform/TestDriver.h"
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

/// Waits until the messages posted so far, to any window, have been handled.
/// The layer hands posted messages over in the order they were posted, so a
/// message posted after them to a window of the test's own arrives after
/// them. (A message that a handler posts in turn may come later.)
inline bool PostedMessagesHandled()
{
    constexpr UINT kMarker = WM_USER + 0x7F0;
    class MarkerWnd : public CWnd
    {
    public:
        bool seen = false;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == kMarker) {
                seen = true;
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    MarkerWnd marker;
    if (!marker.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0))
        return false;
    marker.PostMessage(kMarker);
    const bool handled = TestDriver::WaitUntil([&] { return marker.seen; });
    marker.DestroyWindow();
    return handled;
}
