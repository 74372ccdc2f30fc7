#include "platform/Gdiplus.h"

#include "platform/QtBridge.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace Gdiplus {
namespace {

QColor ToQ(const Color& c) { return QColor(c.r, c.g, c.b, c.a); }

QPen ToQPen(const Pen* p)
{
    QPen pen(ToQ(p->m_color));
    pen.setWidthF(p->m_width);
    return pen;
}

}  // namespace

Image::Image() : m_image(std::make_unique<QImage>()) {}
Image::~Image() = default;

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
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    *img->m_image = reader.read();
    if (img->m_image->isNull())
        img->m_status = InvalidParameter;
    return img;
}

Image* Image::FromBytesAsStored(const void* data, size_t size)
{
    auto* img = new Image;
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    *img->m_image = reader.read();
    if (img->m_image->isNull()) {
        img->m_status = InvalidParameter;
        return img;
    }
    // The reader knows the stored orientation as the turn it would apply.
    switch (int(reader.transformation())) {
    case QImageIOHandler::TransformationNone: img->m_orientation = 1; break;
    case QImageIOHandler::TransformationMirror: img->m_orientation = 2; break;
    case QImageIOHandler::TransformationRotate180: img->m_orientation = 3; break;
    case QImageIOHandler::TransformationFlip: img->m_orientation = 4; break;
    case QImageIOHandler::TransformationFlipAndRotate90: img->m_orientation = 5; break;
    case QImageIOHandler::TransformationRotate90: img->m_orientation = 6; break;
    case QImageIOHandler::TransformationMirrorAndRotate90: img->m_orientation = 7; break;
    case QImageIOHandler::TransformationRotate270: img->m_orientation = 8; break;
    default: break;
    }
    if (img->m_orientation == 1 && !reader.supportsOption(QImageIOHandler::ImageTransformation))
        img->m_orientation = 0;
    return img;
}

Status Image::RotateFlip(RotateFlipType type)
{
    if (m_image->isNull())
        return InvalidParameter;
    const int t = int(type);
    QTransform turn;
    turn.rotate(90.0 * (t & 3));
    QImage out = m_image->transformed(turn);
    if (t & 4)
        out = out.mirrored(true, false);
    *m_image = out;
    return Ok;
}

UINT Image::GetWidth() const { return UINT(m_image->width()); }
UINT Image::GetHeight() const { return UINT(m_image->height()); }
const QImage& Image::Qt() const { return *m_image; }

Status Image::Save(LPCTSTR path) const
{
    return !m_image->isNull() && m_image->save(ToQt(path)) ? Ok : GenericError;
}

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

Graphics::Graphics(HDC hdc) : m_painter(hdc ? hdc->GetPainter() : nullptr)
{
    if (m_painter)
        m_painter->save();
}

Graphics::Graphics(Image* image)
{
    if (auto* bmp = dynamic_cast<Bitmap*>(image)) {
        m_own = std::make_unique<QPainter>(&bmp->Qt());
        m_painter = m_own.get();
    }
}

Graphics::~Graphics()
{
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
    TV_NEED_PAINTER
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(ToQ(brush->m_color));
    m_painter->drawEllipse(QRectF(x, y, w, h));
    return Ok;
}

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
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(QRectF(x, y, w, h), image->Qt());
    m_painter->restore();
    return Ok;
}

GraphicsPath::GraphicsPath() : m_path(std::make_unique<QPainterPath>()) {}
GraphicsPath::~GraphicsPath() = default;
const QPainterPath& GraphicsPath::Qt() const { return *m_path; }

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    if (m_path->elementCount() == 0 || m_path->currentPosition() != QPointF(x1, y1)) {
        if (m_path->elementCount() == 0)
            m_path->moveTo(x1, y1);
        else
            m_path->lineTo(x1, y1);
    }
    m_path->lineTo(x2, y2);
    return Ok;
}

Status GraphicsPath::AddArc(float x, float y, float w, float h, float start, float sweep)
{
    const QRectF box(x, y, w, h);
    if (m_path->elementCount() == 0)
        m_path->arcMoveTo(box, -start);
    m_path->arcTo(box, -start, -sweep);
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    m_path->closeSubpath();
    return Ok;
}

Status Graphics::FillPath(const SolidBrush* brush, const GraphicsPath* path)
{
    TV_NEED_PAINTER
    if (!brush || !path)
        return InvalidParameter;
    m_painter->fillPath(path->Qt(), ToQ(brush->m_color));
    return Ok;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    TV_NEED_PAINTER
    if (!pen || !path)
        return InvalidParameter;
    m_painter->strokePath(path->Qt(), ToQPen(pen));
    return Ok;
}

}  // namespace Gdiplus
