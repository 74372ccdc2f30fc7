#pragma once
// CGdiplusPainter: anti-aliased lines, rounded rectangles and circles on a
// DC, and image files rendered with their EXIF orientation.
#include <memory>

#include "controls/BitmapX.h"
#include "platform/Gdiplus.h"

class CGdiplusPainter
{
public:
    explicit CGdiplusPainter(CDC* dc);

    /// A line in the pen colour and width from the current position to (x, y),
    /// which becomes the current position.
    void DrawLine(int x, int y);
    /// A rounded rectangle (corners 8 pixels), filled unless the fill colour
    /// is 0, always outlined.
    void FillRoundRect(int left, int top, int right, int bottom);
    /// The largest circle at the top of the rectangle, centred across it;
    /// filled unless the fill colour is 0, outlined unless the pen colour is 0.
    void DrawCircle(int left, int top, int right, int bottom);
    /// The picture of an image file turned upright by its EXIF orientation,
    /// on \p background (0x010101: left unfilled). Null when the file cannot
    /// be read or is no picture.
    std::unique_ptr<CNewBitmapX> DrawImageFile(const char* path, COLORREF background);

    Gdiplus::Graphics m_graphics;
    int m_status = 0;           ///< the last failing GDI+ status, 0 while all went well
    CDC* m_dc = nullptr;
    int m_x = 0, m_y = 0;       ///< current position
    COLORREF m_penColor = 0;
    COLORREF m_fillColor = 0;   ///< 0: nothing is filled
    int m_penWidth = 1;

private:
    void Note(Gdiplus::Status s)
    {
        if (s != Gdiplus::Ok)
            m_status = int(s);
    }
};
