/*
 * Fills a control's record of text paddings and leaves it alone while the screen's dpi stays the
 * same.
 */
#include "controls/DpiPaddings.h"

#include "controls/UiFonts.h"
#include "platform/Dc.h"

#include <algorithm>

void GetDpiPaddings(DpiPaddings& record)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // A lower or failed reading counts as 96, so a fresh record with dpi 0 is always computed.
    const int dpi = std::max(screen.GetDeviceCaps(LOGPIXELSX), 96);
    if (dpi == record.dpi)
        return;
    record.dpi = dpi;
    if (dpi == 96) {
        TEXTMETRIC tm;
        GetUiTextMetrics(&tm, 90);
        record.padding = tm.tmAveCharWidth;
        record.lineHeight = tm.tmHeight;
    } else {
        // Integer division rounds down: 144 dpi gives padding 9 and line height 22.
        record.padding = dpi * 6 / 96;
        record.lineHeight = dpi * 15 / 96;
    }
}
