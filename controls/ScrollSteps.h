#pragma once
// The vertical scrolling the owner-drawn text and page views share: where
// a scroll bar message takes the content, and moving there with the
// scroll bar following and the window drawn at once.
#include <optional>

#include "platform/Wnd.h"

/// The position the vertical scroll message \p code asks for, from \p pos
/// now: a line \p line up or down, a page \p page up or down, or the
/// thumb at \p thumb. None for the other codes.
std::optional<int> VScrollTarget(UINT code, UINT thumb, int pos, int line, int page);

/// Scrolls \p wnd's content from \p scrollPos to \p pos, kept within 0 ..
/// \p scrollMax: the scroll bar follows and the window is drawn at once.
/// Nothing when that is where it is.
void ScrollContentTo(CWnd& wnd, int& scrollPos, int pos, int scrollMax);
