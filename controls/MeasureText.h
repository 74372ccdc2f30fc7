#pragma once
// Text measures of printed pages: the sizes with which the print document
// places its texts, and the Helvetica-Bold widths the print layouts and the
// PDF writer measure with.
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

/// Advance width of the character \p c (Windows-1252) in Helvetica-Bold, in
/// thousandths of the font size: the characters 32 to 122 from the font's
/// metrics (39 and 96 as the typographic quotes), 500 for every other byte.
int HelveticaBoldUnits(unsigned char c);

/// Width of \p text (Windows-1252) in thousandths of the font size, from
/// the Helvetica-Bold metrics (the measure of print layouts) for the characters 32 to 122 and 500 for
/// every other byte.
int PdfTextWidthUnits(const char* text);

/// Size of \p text in 0.1 mm in the face at \p size points: measured with
/// the screen's fonts, or from the width table when there is no screen.
CSize MeasureText(const char* face, int size, BOOL bold, const char* text);
