#pragma once
// The small anti-aliased drawing and image subset the program uses, in the
// names of the system's GDI+ flat classes, drawn through Qt.
#include "platform/CString.h"
#include "platform/Dc.h"

#include <memory>

class QImage;
class QPainter;

namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, FileNotFound = 10 };
enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };

struct Color {
    BYTE a = 255, r = 0, g = 0, b = 0;
    Color() = default;
    Color(BYTE red, BYTE green, BYTE blue) : r(red), g(green), b(blue) {}
    Color(BYTE alpha, BYTE red, BYTE green, BYTE blue) : a(alpha), r(red), g(green), b(blue) {}
    void SetFromCOLORREF(COLORREF c) { a = 255; r = BYTE(GetRValue(c)); g = BYTE(GetGValue(c)); b = BYTE(GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(r, g, b); }
};

struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(float x, float y, float w, float h) : X(x), Y(y), Width(w), Height(h) {}
};
struct Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(int x, int y, int w, int h) : X(x), Y(y), Width(w), Height(h) {}
};
struct PointF {
    float X = 0, Y = 0;
};

class Pen
{
public:
    explicit Pen(const Color& c, float width = 1.0f) : m_color(c), m_width(width) {}
    Color m_color;
    float m_width;
};

class SolidBrush
{
public:
    explicit SolidBrush(const Color& c) : m_color(c) {}
    Color m_color;
};

/// A picture loaded from a file or from bytes (EXIF orientation applied).
class Image
{
public:
    Image();
    virtual ~Image();
    static Image* FromFile(LPCTSTR path);
    static Image* FromBytes(const void* data, size_t size);
    Status GetLastStatus() const { return m_status; }
    UINT GetWidth() const;
    UINT GetHeight() const;
    /// Writes PNG, JPEG or BMP by the file's ending.
    Status Save(LPCTSTR path) const;
    const QImage& Qt() const;

protected:
    std::unique_ptr<QImage> m_image;
    Status m_status = Ok;
};

class Bitmap : public Image
{
public:
    Bitmap(int width, int height);
    Status GetPixel(int x, int y, Color* c) const;
    Status SetPixel(int x, int y, const Color& c);
    QImage& Qt();
};

/// Draws on a DC while it draws somewhere (or on a Bitmap), anti-aliased when asked.
class Graphics
{
public:
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    ~Graphics();
    Status SetSmoothingMode(SmoothingMode mode);
    Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
    Status DrawRectangle(const Pen* pen, float x, float y, float w, float h);
    Status FillRectangle(const SolidBrush* brush, float x, float y, float w, float h);
    Status DrawEllipse(const Pen* pen, float x, float y, float w, float h);
    Status FillEllipse(const SolidBrush* brush, float x, float y, float w, float h);
    /// Angles in degrees, clockwise from the x axis (as GDI+).
    Status DrawArc(const Pen* pen, float x, float y, float w, float h, float start, float sweep);
    Status FillPie(const SolidBrush* brush, float x, float y, float w, float h, float start, float sweep);
    Status FillPolygon(const SolidBrush* brush, const PointF* points, int count);
    Status DrawPolygon(const Pen* pen, const PointF* points, int count);
    Status DrawImage(const Image* image, float x, float y, float w, float h);

private:
    QPainter* m_painter = nullptr;
    std::unique_ptr<QPainter> m_own;
};

}  // namespace Gdiplus
