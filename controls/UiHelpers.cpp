/*
 * Formats texts, fills amounts into them and paints a two-colour gradient. FormatBetragText loads
 * its translated pattern and leaves the replacing to ReplaceBetragPlaceholder, so a translation
 * can put the amount anywhere in the sentence.
 */
#include "controls/UiHelpers.h"

#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstdarg>

CString FormatString(const char* format, ...)
{
    CString out;
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
    return out;
}

void FormatString(CString& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
}

CString ReplaceBetragPlaceholder(const char* text, int32_t betrag)
{
    // A null text counts as empty and gives an empty result.
    CString out = text ? text : "";
    out.Replace("[BETRAG]", FormatBetragGroupedWaehrung(betrag));
    return out;
}

CString FormatBetragText(int32_t betrag)
{
    CString text;
    LoadStringTranslated(text, 537);
    return ReplaceBetragPlaceholder(text, betrag);
}

void FillGradientRect(CDC* dc, COLORREF top, COLORREF bottom, int left, int topEdge, int right, int bottomEdge)
{
    if (!dc)
        return;
    if (bottom == 1) {
        // The bottom must take the given colour before top is lightened. A channel of 100 becomes
        // 110, one of 240 stops at 255, and black stays black.
        bottom = top;
        auto lighter = [](int v) { return std::min(255, int(v * 1.1)); };
        top = RGB(lighter(GetRValue(top)), lighter(GetGValue(top)), lighter(GetBValue(top)));
    }
    TRIVERTEX v[2];
    v[0].x = left;
    v[0].y = topEdge;
    // The vertex channels have 16 bits, so 200 becomes 51200.
    v[0].Red = COLOR16(GetRValue(top) * 256);
    v[0].Green = COLOR16(GetGValue(top) * 256);
    v[0].Blue = COLOR16(GetBValue(top) * 256);
    v[1].x = right;
    v[1].y = bottomEdge;
    v[1].Red = COLOR16(GetRValue(bottom) * 256);
    v[1].Green = COLOR16(GetGValue(bottom) * 256);
    v[1].Blue = COLOR16(GetBValue(bottom) * 256);
    GRADIENT_RECT r;
    r.UpperLeft = 0;
    r.LowerRight = 1;
    dc->GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}
