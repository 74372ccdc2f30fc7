/*
 * Frames a rectangle in a colour chosen by the background's luminance and leaves the DC's pen and
 * brush as they were.
 */
#include "controls/FocusFrame.h"

#include "foundation/UiUtil.h"
#include "platform/Gdi.h"

COLORREF FocusFrameColor(COLORREF background)
{
    return GetLuminance(background) > 150 ? RGB(0, 95, 184) : RGB(255, 255, 255);
}

void DrawFocusFrame(CDC* dc, const CRect& rect, COLORREF background)
{
    if (!dc || rect.IsRectEmpty())
        return;
    // PS_INSIDEFRAME keeps both pixels of the width within the rectangle.
    CPen pen(PS_INSIDEFRAME, 2, FocusFrameColor(background));
    CGdiObject* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&rect);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}
