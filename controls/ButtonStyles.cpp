/*
 * Looks up a flat button's colour by style number in a table written as 0xBBGGRR.
 */
#include "controls/ButtonStyles.h"

#include <algorithm>

COLORREF GetButtonStyleColor(int style)
{
    static constexpr COLORREF kColors[9] = {0xFF8000, 0x7D766C, 0x45A728, 0x4535DC, 0x4696F0,
                                            0xB8A217, 0xFFFFFF, 0x403A34, 0xFFFFFF};
    return kColors[std::clamp(style, 0, 8)];
}
