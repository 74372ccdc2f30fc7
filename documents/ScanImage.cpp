/*
 * Two functions that share no state: one turns pixel counts and resolution into tenths of a
 * millimetre with integer arithmetic, the other rewrites a picture's pixels in place against one
 * sampled paper colour.
 */
#include "documents/ScanImage.h"

#include <algorithm>
#include <cstdlib>

CRect FitScanOnA4(int width, int height, int xres, int yres)
{
    if (width <= 0 || height <= 0)
        return CRect(0, 0, 0, 0);
    const int xr = xres > 0 ? xres : 100, yr = yres > 0 ? yres : 100;
    int w = width * 254 / xr;
    int h = height * 254 / yr;
    if (w > 2100 || h > 2970) {
        // The larger ratio governs both sides, so the proportions stay: 850 x 1100 pixels at 100
        // dpi give 2159 x 2794, and the height drops to 2717.
        const double shrink = std::max(w / 2100.0, h / 2970.0);
        w = int(w / shrink);
        h = int(h / shrink);
    }
    const int x = std::max((2100 - w) / 2, 0), y = std::max((2970 - h) / 2, 0);
    return CRect(x, y, x + w, y + h);
}

bool CleanScanBackground(QImage& image)
{
    if (image.isNull() || image.depth() < 24)
        return false;
    image = image.convertToFormat(QImage::Format_RGB32);
    QRgb paper = image.pixel(0, 0);
    if (qRed(paper) < 170 || qGreen(paper) < 170 || qBlue(paper) < 170)
        paper = qRgb(210, 210, 210);
    const int pr = qRed(paper), pg = qGreen(paper), pb = qBlue(paper);
    for (int y = 0; y < image.height(); ++y) {
        // The conversion to 32-bit pixels above makes this cast valid for 24-bit input.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const bool near = std::abs(r - pr) < 40 && std::abs(g - pg) < 40 && std::abs(b - pb) < 40;
            const bool brighter = r >= pr && g >= pg && b >= pb;
            if (near || brighter)
                line[x] = qRgb(255, 255, 255);
        }
    }
    return true;
}
