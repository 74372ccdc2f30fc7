// MeasureText: text sizes in 0.1 mm with which the print document places
// its texts. The screen's fonts measure when there is a screen; without one
// the Helvetica-Bold width table (also the PDF writer's) stands in.
#include "controls/MeasureText.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

#include "platform/Dc.h"

namespace {

// Helvetica-Bold advance widths (1/1000 em) of the characters 32 to 122, in
// the Windows code page's order; 39 and 96 are the typographic quotes.
constexpr short kHelveticaBold[91] = {
    278, 333, 474, 556, 556, 889, 722, 278, 333, 333, 389, 584, 278, 333, 278, 278,  // 32..47
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,  // 48..63
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,  // 64..79
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,  // 80..95
    278, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,  // 96..111
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500,                           // 112..122
};

// 254 / dpi for each direction, read once per process.
double g_mmPerDotX = 0;
double g_mmPerDotY = 0;

}  // namespace

int HelveticaBoldUnits(unsigned char c)
{
    return c >= 32 && c <= 122 ? kHelveticaBold[c - 32] : 500;
}

int PdfTextWidthUnits(const char* text)
{
    int sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
        sum += HelveticaBoldUnits(*p);
    return sum;
}

CSize MeasureText(const char* face, int size, BOOL bold, const char* text)
{
    if (!QGuiApplication::instance()) {
        const int units = PdfTextWidthUnits(text);
        return CSize(int(units * size * 35.4 / 10000), int((size + size * 200 / 1000) * 35.4 / 10));
    }
    CClientDC dc(nullptr);
    const int saved = dc.SaveDC();
    if (g_mmPerDotX == 0) {
        g_mmPerDotX = 254.0 / std::max(dc.GetDeviceCaps(LOGPIXELSX), 72);
        g_mmPerDotY = 254.0 / std::max(dc.GetDeviceCaps(LOGPIXELSY), 72);
    }
    LOGFONT lf;
    lf.lfHeight = size * 10;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::strncpy(lf.lfFaceName, face ? face : "", LF_FACESIZE - 1);
    CFont font;
    font.CreatePointFontIndirect(&lf, &dc);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const CSize extent = dc.GetTextExtent(CString(text));
    dc.RestoreDC(saved);
    return CSize(int(extent.cx * g_mmPerDotX * 1.03), int((tm.tmHeight + tm.tmExternalLeading) * g_mmPerDotY));
}
