#pragma once
// The nine style colours of the flat buttons (XDesignButton, XIconBtn):
// 0 blue, 1 grey, 2 green, 3 red, 4 orange, 5 teal, 6 white, 7 dark, 8 white.
#include "platform/WinTypes.h"

/// Style colour of \p style; styles outside 0..8 are clamped.
COLORREF GetButtonStyleColor(int style);
