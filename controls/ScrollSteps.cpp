/*
 * VScrollTarget only computes a target, which may lie out of range; ScrollContentTo limits, stores
 * and shows it.
 */
#include "controls/ScrollSteps.h"

#include <algorithm>

std::optional<int> VScrollTarget(UINT code, UINT thumb, int pos, int line, int page)
{
    switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return int(thumb);
    default: return std::nullopt;
    }
}

void ScrollContentTo(CWnd& wnd, int& scrollPos, int pos, int scrollMax)
{
    // From 10, a page up of 50 asks for -40 and ends at 0. scrollMax must not be negative.
    pos = std::clamp(pos, 0, scrollMax);
    if (pos == scrollPos)
        return;
    scrollPos = pos;
    wnd.SetScrollPos(SB_VERT, scrollPos, TRUE);
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
}
