/*
 * Draws shapes and pictures with a QPainter and decodes, stores and edits pixels in a QImage.
 * Graphics borrows the painter of a DC or makes its own on a Bitmap; with neither, its drawing
 * methods return GenericError. Pens and brushes are plain values that are turned into Qt ones at
 * each call and set on the painter just before drawing. The Image loaders return an object even
 * when decoding fails and put the outcome in its status.
 */
#include "platform/Gdiplus.h"

#include "platform/QtBridge.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace Gdiplus {
namespace {

QColor ToQ(const Color& c) { return QColor(c.r, c.g, c.b, c.a); }

// The width stays fractional. Qt treats width 0 as a cosmetic pen, one pixel wide whatever the
// scale.
QPen ToQPen(const Pen* p)
{
    QPen pen(ToQ(p->m_color));
    pen.setWidthF(p->m_width);
    return pen;
}

}  // namespace

Image::Image() : m_image(std::make_unique<QImage>()) {}
Image::~Image() = default;

// Never returns null: an unreadable file gives an image of size 0 by 0 with status FileNotFound.
// The caller owns the object and must delete it.
Image* Image::FromFile(LPCTSTR path)
{
    auto* img = new Image;
    QImageReader reader(ToQt(path));
    reader.setAutoTransform(true);
    *img->m_image = reader.read();
    if (img->m_image->isNull())
        img->m_status = FileNotFound;
    return img;
}

Image* Image::FromBytes(const void* data, size_t size)
{
    auto* img = new Image;
    // QByteArray copies the bytes and read() decodes them at once, so the caller's memory need
    // only last for this call.
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    *img->m_image = reader.read();
    if (img->m_image->isNull())
        img->m_status = InvalidParameter;
    return img;
}

UINT Image::GetWidth() const { return UINT(m_image->width()); }
UINT Image::GetHeight() const { return UINT(m_image->height()); }
const QImage& Image::Qt() const { return *m_image; }

Status Image::Save(LPCTSTR path) const
{
    return !m_image->isNull() && m_image->save(ToQt(path)) ? Ok : GenericError;
}

// Sizes below 1 are raised to 1, so 0 by -5 becomes a 1 by 1 bitmap. The fill is needed because a
// new QImage has undefined pixels.
Bitmap::Bitmap(int width, int height)
{
    *m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    m_image->fill(Qt::transparent);
}

QImage& Bitmap::Qt() { return *m_image; }

Status Bitmap::GetPixel(int x, int y, Color* c) const
{
    if (!c || !m_image->valid(x, y))
        return InvalidParameter;
    // The pixels are stored premultiplied, so a colour with low alpha may come back slightly
    // rounded, and one with alpha 0 comes back without its red, green and blue.
    const QColor q = m_image->pixelColor(x, y);
    *c = Color(BYTE(q.alpha()), BYTE(q.red()), BYTE(q.green()), BYTE(q.blue()));
    return Ok;
}

Status Bitmap::SetPixel(int x, int y, const Color& c)
{
    if (!m_image->valid(x, y))
        return InvalidParameter;
    m_image->setPixelColor(x, y, ToQ(c));
    return Ok;
}

// The DC's painter is shared with other drawing, so its state is saved here and put back by the
// destructor. The painter must still be active then.
Graphics::Graphics(HDC hdc) : m_painter(hdc ? hdc->GetPainter() : nullptr)
{
    if (m_painter)
        m_painter->save();
}

Graphics::Graphics(Image* image)
{
    // A null image or one that is not a Bitmap leaves m_painter null. The painter works directly
    // on the bitmap's pixels, so the Bitmap must outlive this object.
    if (auto* bmp = dynamic_cast<Bitmap*>(image)) {
        m_own = std::make_unique<QPainter>(&bmp->Qt());
        m_painter = m_own.get();
    }
}

Graphics::~Graphics()
{
    // Only the borrowed painter had its state saved; an own painter simply ends with m_own.
    if (m_painter && !m_own)
        m_painter->restore();
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (!m_painter)
        return GenericError;
    m_painter->setRenderHint(QPainter::Antialiasing, mode == SmoothingModeAntiAlias || mode == SmoothingModeHighQuality);
    return Ok;
}

// Ends in its own semicolon, so it is used without one, as the first statement of a drawing
// method.
#define TV_NEED_PAINTER \
    if (!m_painter)     \
        return GenericError;

Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2)
{
    TV_NEED_PAINTER
    m_painter->setPen(ToQPen(pen));
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, float x, float y, float w, float h)
{
    TV_NEED_PAINTER
    m_painter->setPen(ToQPen(pen));
    // Without this, a brush left by an earlier fill would paint the inside of the outline.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(x, y, w, h));
    return Ok;
}

Status Graphics::FillRectangle(const SolidBrush* brush, float x, float y, float w, float h)
{
    TV_NEED_PAINTER
    m_painter->fillRect(QRectF(x, y, w, h), ToQ(brush->m_color));
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, float x, float y, float w, float h)
{
    TV_NEED_PAINTER
    m_painter->setPen(ToQPen(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(x, y, w, h));
    return Ok;
}

Status Graphics::FillEllipse(const SolidBrush* brush, float x, float y, float w, float h)
{
    // The pen is switched off below, since drawEllipse would otherwise also trace an outline with
    // the last pen set.
    TV_NEED_PAINTER
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQ(brush->m_color));
    m_painter->drawEllipse(QRectF(x, y, w, h));
    return Ok;
}

// Qt counts angles counter-clockwise in sixteenths of a degree, hence the minus sign and the
// factor 16: start 90 and sweep 45 become -1440 and -720.
Status Graphics::DrawArc(const Pen* pen, float x, float y, float w, float h, float start, float sweep)
{
    TV_NEED_PAINTER
    m_painter->setPen(ToQPen(pen));
    m_painter->drawArc(QRectF(x, y, w, h), int(-start * 16), int(-sweep * 16));
    return Ok;
}

Status Graphics::FillPie(const SolidBrush* brush, float x, float y, float w, float h, float start, float sweep)
{
    TV_NEED_PAINTER
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQ(brush->m_color));
    m_painter->drawPie(QRectF(x, y, w, h), int(-start * 16), int(-sweep * 16));
    return Ok;
}

Status Graphics::FillPolygon(const SolidBrush* brush, const PointF* points, int count)
{
    TV_NEED_PAINTER
    QPolygonF poly;
    // A count of 0 or less reads no points and leaves the polygon empty.
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQ(brush->m_color));
    m_painter->drawPolygon(poly);
    return Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, int count)
{
    TV_NEED_PAINTER
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    m_painter->setPen(ToQPen(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(poly);
    return Ok;
}

Status Graphics::DrawImage(const Image* image, float x, float y, float w, float h)
{
    TV_NEED_PAINTER
    if (!image || image->Qt().isNull())
        return InvalidParameter;
    // The smooth scaling hint is meant for this image alone, so save and restore keep it from
    // later drawing.
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(QRectF(x, y, w, h), image->Qt());
    m_painter->restore();
    return Ok;
}

}  // namespace Gdiplus
