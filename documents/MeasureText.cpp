// MeasureText: text sizes in 0.1 mm with which the print document places
// its texts. The screen's fonts measure when there is a screen; without one
// the width table of the PDF writer stands in.
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

#include "documents/PdfWriter.h"
#include "platform/Dc.h"

namespace {

// 254 / dpi for each direction, read once per process.
double g_mmPerDotX = 0;
double g_mmPerDotY = 0;

}  // namespace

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
