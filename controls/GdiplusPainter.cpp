/*
 * Draws anti-aliased shapes through one Graphics bound to the caller's DC, with pen, fill and
 * position taken from the public members at each call. Image files go another way: they are
 * decoded, turned upright and drawn into a memory bitmap that is handed to the caller. A failed
 * drawing call does not stop a method; Note keeps the last failure in m_status.
 */
#include "controls/GdiplusPainter.h"

#include "controls/BitmapDC.h"
#include "foundation/ByteArray.h"

#include <algorithm>
#include <cstdio>

namespace {

Gdiplus::Color ToColor(COLORREF c)
{
    Gdiplus::Color g;
    g.SetFromCOLORREF(c);
    return g;
}

}  // namespace

CGdiplusPainter::CGdiplusPainter(CDC* dc) : m_graphics(dc ? dc->GetSafeHdc() : nullptr), m_dc(dc)
{
    Note(m_graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias));
}

void CGdiplusPainter::DrawLine(int x, int y)
{
    const Gdiplus::Pen pen(ToColor(m_penColor), float(m_penWidth));
    Note(m_graphics.DrawLine(&pen, float(m_x), float(m_y), float(x), float(y)));
    m_x = x;
    m_y = y;
}

void CGdiplusPainter::FillRoundRect(int left, int top, int right, int bottom)
{
    const float l = float(left), t = float(top), r = float(right), b = float(bottom);
    Gdiplus::GraphicsPath path;
    // Each arc is a quarter of an 8-pixel circle, so the radius is 4. The lines may stop at r - 8
    // or b - 8 although the arc starts 4 pixels further on, because a GDI+ path joins consecutive
    // pieces with a straight line.
    path.AddLine(l + 4, t, r - 8, t);
    path.AddArc(r - 8, t, 8, 8, 270, 90);
    path.AddLine(r, t + 4, r, b - 8);
    path.AddArc(r - 8, b - 8, 8, 8, 0, 90);
    path.AddLine(r - 8, b, l + 4, b);
    path.AddArc(l, b - 8, 8, 8, 90, 90);
    path.AddLine(l, b - 8, l, t + 4);
    path.AddArc(l, t, 8, 8, 180, 90);
    path.CloseFigure();
    if (m_fillColor != 0) {
        const Gdiplus::SolidBrush brush(ToColor(m_fillColor));
        Note(m_graphics.FillPath(&brush, &path));
    }
    const Gdiplus::Pen pen(ToColor(m_penColor), float(m_penWidth));
    Note(m_graphics.DrawPath(&pen, &path));
}

void CGdiplusPainter::DrawCircle(int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    // A 30 by 20 rectangle gives d = 20 and x = left + 5; spare height stays below the circle.
    const int d = std::min(w, h);
    const float x = float(left + (w - d) / 2), y = float(top);
    if (m_fillColor != 0) {
        const Gdiplus::SolidBrush brush(ToColor(m_fillColor));
        Note(m_graphics.FillEllipse(&brush, x, y, float(d), float(d)));
    }
    if (m_penColor != 0) {
        const Gdiplus::Pen pen(ToColor(m_penColor), float(m_penWidth));
        Note(m_graphics.DrawEllipse(&pen, x, y, float(d), float(d)));
    }
}

std::unique_ptr<CNewBitmapX> CGdiplusPainter::DrawImageFile(const char* path, COLORREF background)
{
    std::FILE* file = OpenFileAnsi(path, "rb");
    if (!file)
        return nullptr;
    ByteArray bytes;
    bytes.ReadFile(file);
    std::fclose(file);
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromBytesAsStored(bytes.GetData(), size_t(bytes.GetSize())));
    if (!image || image->GetLastStatus() != Gdiplus::Ok) {
        Note(image ? image->GetLastStatus() : Gdiplus::OutOfMemory);
        return nullptr;
    }
    // Orientations 5 to 8 turn the picture by a quarter, which swaps width and height, so the size
    // is read only afterwards. Other values outside 2 to 4 leave it as stored.
    switch (image->GetOrientation()) {
    case 2: Note(image->RotateFlip(Gdiplus::RotateNoneFlipX)); break;
    case 3: Note(image->RotateFlip(Gdiplus::Rotate180FlipNone)); break;
    case 4: Note(image->RotateFlip(Gdiplus::RotateNoneFlipY)); break;
    case 5: Note(image->RotateFlip(Gdiplus::Rotate90FlipX)); break;
    case 6: Note(image->RotateFlip(Gdiplus::Rotate90FlipNone)); break;
    case 7: Note(image->RotateFlip(Gdiplus::Rotate270FlipX)); break;
    case 8: Note(image->RotateFlip(Gdiplus::Rotate270FlipNone)); break;
    default: break;
    }
    const int w = int(image->GetWidth()), h = int(image->GetHeight());
    CBitmapDC mem(m_dc, w, h);
    if (background != RGB(1, 1, 1))
        mem.FillSolidRect(0, 0, w, h, background);
    {
        // The inner scope ends the Graphics before TakeBitmap, so GDI+ has let go of the DC when
        // the bitmap leaves it.
        Gdiplus::Graphics g(mem.GetSafeHdc());
        Note(g.DrawImage(image.get(), 0, 0, float(w), float(h)));
    }
    return mem.TakeBitmap();
}
