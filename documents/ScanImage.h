#pragma once
// Small pure helpers of the scan dialog: where a scanned page lies on an A4
// page, and the clean-up that turns the paper's grey into white.
#include <QImage>

#include "platform/Geometry.h"

/// The rectangle in 0.1 mm on the page box 2100 x 2970 of a scan of
/// \p width x \p height pixels at \p xres x \p yres dots per inch (0 counts
/// as 100): its natural size centred, shrunk to fit when it is larger.
CRect FitScanOnA4(int width, int height, int xres, int yres);
/// Paper colour = the first pixel when its channels are all at least 170,
/// else (210, 210, 210); every pixel whose channels each differ from it by
/// less than 40, or that is at least as bright in all three, becomes white.
/// Only 24/32-bit pictures are processed; false (unchanged) otherwise.
bool CleanScanBackground(QImage& image);
