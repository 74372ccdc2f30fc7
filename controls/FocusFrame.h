#pragma once
// The keyboard focus as the program's own controls show it: a two-pixel
// frame that stands out from the colour it is drawn on, light on dark
// surfaces and blue on light ones. A control that lets the arrow keys move
// between its items frames the item the keys are on.
#include "platform/Dc.h"

/// The frame colour on \p background.
COLORREF FocusFrameColor(COLORREF background);
/// Frames \p rect (inside it) on \p dc for a surface of \p background.
void DrawFocusFrame(CDC* dc, const CRect& rect, COLORREF background);

/// The next index from \p current in \p step (+1 / -1) among \p count items
/// that \p usable accepts; -1 when none is left in that direction.
template <class Usable>
int NextUsableIndex(int current, int step, int count, Usable usable)
{
    for (int i = current + step; i >= 0 && i < count; i += step)
        if (usable(i))
            return i;
    return -1;
}
