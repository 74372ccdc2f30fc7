/*
 * Carries out GDI-style device context calls with a QPainter. The selected pen, brush, font,
 * colours, origin and path live in DcState, and drawing calls apply them to the painter when they
 * need them. The painter comes either from BindDcToPainter or from selecting a bitmap into a
 * memory DC; without one, the DC still measures text and tracks state, and most drawing calls
 * report success without drawing. Between BeginPath and EndPath, lines and closed shapes collect
 * in the path instead, which a later fill, stroke or clip call uses up. Both DrawText overloads go
 * through DrawTextQt, which splits, wraps, shortens and places the lines.
 */
#include "platform/Dc.h"

#include "platform/DcPrivate.h"
#include "platform/QtBridge.h"

#include <QFontMetrics>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<GdiData> StockData(int i) { return SharedGdi(GetStockObject(i)); }

void ResetState(DcState& s)
{
    s.pen = StockData(BLACK_PEN);
    s.brush = StockData(WHITE_BRUSH);
    // A font that is already set stays; only a state without one gets the default.
    if (!s.font)
        s.font = DefaultGuiFont();
}

/// Rectangle of a GDI shape's outline: right and bottom are exclusive.
QRectF ShapeRect(int x1, int y1, int x2, int y2, const GdiData& pen)
{
    // Swapped corners are put in order. One is taken off each side because a one-pixel outline
    // adds it again: corners 0 and 10 give a size of 9, and the outline covers pixels 0 to 9.
    QRectF r(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1);
    if (pen.penStyle == PS_INSIDEFRAME && pen.penWidth > 1) {
        // Moves a thick outline inwards so that it stays within the shape. Example: a pen width of
        // 3 shifts each side by 1.5 - 0.5 = 1.
        const double in = pen.penWidth / 2.0;
        r.adjust(in - 0.5, in - 0.5, -in + 0.5, -in + 0.5);
    }
    return r;
}

/// Ends a memory DC's own painter and marks the bitmap \p dc holds as
/// selected nowhere, before the DC ends or takes another bitmap.
void ReleaseBitmap(DcState& s, const CDC* dc)
{
    // The painter has to end before its image goes away or gets another painter. s.painter still
    // points to the old one afterwards, so the caller must replace or clear it, as DeleteDC and
    // SelectObject do.
    if (s.ownPainter) {
        s.ownPainter->end();
        s.ownPainter.reset();
    }
    if (s.bitmap && s.bitmap->selectedInto == dc)
        s.bitmap->selectedInto = nullptr;
}

/// The painter with the DC's pen and brush set, for a filled shape; null
/// where the DC only measures.
QPainter* ShapePainter(DcState& s)
{
    // Pen and brush are set on each call, so a newly selected one takes effect with the next shape
    // without any work at selection time.
    if (!s.painter)
        return nullptr;
    s.painter->setPen(s.pen->ToQPen());
    s.painter->setBrush(s.brush->ToQBrush());
    return s.painter;
}

/// Hands the closed path to \p use (where the DC draws) and ends it.
/// Returns FALSE, leaving everything as it was, when no closed path exists.
template <class Use>
BOOL ConsumePath(DcState& s, Use use)
{
    // EndPath must have run first. On success the path is gone, even when there was no painter to
    // use it, so it serves one operation only.
    if (!s.path || s.pathOpen)
        return FALSE;
    if (s.painter)
        use(*s.painter, *s.path);
    s.path.reset();
    return TRUE;
}

}  // namespace

QFont DcFont(const DcState& s)
{
    return s.font ? s.font->font : DefaultGuiFont()->font;
}

// The DC does not own the painter, which must stay valid until DeleteDC lets go of it. release is
// called from there, once, and a null font keeps the one already selected.
void BindDcToPainter(CDC& dc, QPainter* painter, QSize deviceSize, std::shared_ptr<GdiData> font,
                     std::function<void()> release)
{
    DcState& s = *dc.State();
    s.painter = painter;
    s.deviceSize = deviceSize;
    s.release = std::move(release);
    // The transform the painter arrives with is kept as the base, so that SetViewportOrg moves the
    // origin relative to it.
    s.baseTransform = painter ? painter->transform() : QTransform();
    if (font)
        s.font = std::move(font);
    if (painter) {
        // Shapes get hard pixel edges as in GDI, while text is smoothed.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

// ---- construction ------------------------------------------------------------------

CDC::CDC() : d(std::make_unique<DcState>())
{
    ResetState(*d);
    // The handle is the object itself, so it is valid just as long as the object.
    m_hDC = this;
}

CDC::~CDC()
{
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    // Ends the old painter and runs a pending release before the state is replaced. The new state
    // has no painter until a bitmap is selected.
    DeleteDC();
    d = std::make_unique<DcState>();
    ResetState(*d);
    d->memory = true;
    m_hDC = this;
    return TRUE;
}

// The state object survives, so a second call, such as the one from the destructor, finds nothing
// left to release and does no harm.
BOOL CDC::DeleteDC()
{
    if (!d)
        return FALSE;
    ReleaseBitmap(*d, this);
    if (d->release) {
        // The callback is taken out of the state before it runs, so a DeleteDC from inside it
        // cannot run it a second time.
        auto release = std::move(d->release);
        d->release = nullptr;
        release();
    }
    d->painter = nullptr;
    return TRUE;
}

bool CDC::IsDrawing() const { return d->painter != nullptr; }
QPainter* CDC::GetPainter() const { return d->painter; }

// ---- state ---------------------------------------------------------------------

int CDC::SaveDC()
{
    // The painter is stored along with the state so that RestoreDC can tell whether it still is
    // the same one. The bitmap, the current position and the path are not saved.
    d->saved.push_back({d->pen, d->brush, d->font, d->textColor, d->bkColor, d->bkMode, d->stretchMode,
                        d->textAlign, d->origin, d->painter});
    if (d->painter)
        d->painter->save();
    // The level counts from 1 and can be handed to RestoreDC as it is.
    return int(d->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    const int n = int(d->saved.size());
    // A negative number counts back from the newest level. With three levels saved, -1 gives
    // target 3 and undoes one, -3 gives target 1 and undoes all three.
    const int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > n)
        return FALSE;
    while (int(d->saved.size()) >= target) {
        const DcSaved st = d->saved.back();
        d->saved.pop_back();
        // Selecting a bitmap replaces the painter, and the new one has no matching save(), so
        // restore() is called only on the painter that was saved.
        if (d->painter && d->painter == st.painter)
            d->painter->restore();
        // Each level overwrites the one restored before it, so the oldest level reached decides
        // the final state.
        d->pen = st.pen;
        d->brush = st.brush;
        d->font = st.font;
        d->textColor = st.textColor;
        d->bkColor = st.bkColor;
        d->bkMode = st.bkMode;
        d->stretchMode = st.stretchMode;
        d->textAlign = st.textAlign;
        d->origin = st.origin;
    }
    return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ h)
{
    CGdiObject* old = SelectObject(CGdiObject::FromHandle(h));
    return old ? old->GetSafeHandle() : nullptr;
}

// Puts the object into the slot of its kind and returns the one it replaces. Null means that
// nothing was selected, that the slot was empty, or that a region was given, which sets the clip
// instead.
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject || !pObject->GetSafeHandle())
        return nullptr;
    std::shared_ptr<GdiData> data = pObject->Data() ? SharedGdi(pObject->GetSafeHandle()) : nullptr;
    if (!data)
        return nullptr;
    std::shared_ptr<GdiData>* slot = nullptr;
    switch (data->kind) {
    case GdiData::Kind::Pen: slot = &d->pen; break;
    case GdiData::Kind::Brush: slot = &d->brush; break;
    case GdiData::Kind::Font: slot = &d->font; break;
    case GdiData::Kind::Bitmap: {
        // Only a memory DC can hold a bitmap; any other keeps drawing on its own target.
        if (!d->memory)
            return nullptr;
        // Must come before the slot changes, because it works on the bitmap still held there.
        ReleaseBitmap(*d, this);
        slot = &d->bitmap;
        break;
    }
    case GdiData::Kind::Region: SelectClipRgn(static_cast<CRgn*>(pObject)); return nullptr;
    }
    std::shared_ptr<GdiData> old = *slot;
    *slot = data;
    if (old) {
        // The caller gets a plain pointer to the old object, usually to select it back later. The
        // list keeps the last 16 replaced objects alive for that, dropping the oldest first.
        d->keepAlive.push_back(old);
        if (d->keepAlive.size() > 16)
            d->keepAlive.erase(d->keepAlive.begin());
    }
    if (data->kind == GdiData::Kind::Bitmap) {
        data->selectedInto = this;
        // The painter works directly on the bitmap's image, which the slot keeps alive. Drawing
        // therefore shows up in the bitmap at once.
        d->ownPainter = std::make_unique<QPainter>(&data->image);
        d->painter = d->ownPainter.get();
        d->deviceSize = data->image.size();
        d->baseTransform = QTransform();
        d->painter->setRenderHint(QPainter::Antialiasing, false);
        d->painter->setRenderHint(QPainter::TextAntialiasing, true);
        // A fresh painter starts without a transform, so an origin set earlier has to be applied
        // again.
        if (d->origin != CPoint())
            d->painter->setTransform(QTransform::fromTranslate(d->origin.x, d->origin.y));
    }
    return old ? CGdiObject::FromHandle(old.get()) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return SelectObject(CGdiObject::FromHandle(GetStockObject(nIndex)));
}

CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(d->pen.get()); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(d->brush.get()); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(d->font.get()); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(d->bitmap.get()); }

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(d->textColor, c); }
COLORREF CDC::GetTextColor() const { return d->textColor; }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(d->bkColor, c); }
COLORREF CDC::GetBkColor() const { return d->bkColor; }
int CDC::SetBkMode(int nMode) { return std::exchange(d->bkMode, nMode); }
int CDC::GetBkMode() const { return d->bkMode; }
UINT CDC::SetTextAlign(UINT nFlags) { return std::exchange(d->textAlign, nFlags); }
UINT CDC::GetTextAlign() const { return d->textAlign; }
int CDC::SetStretchBltMode(int nMode) { return std::exchange(d->stretchMode, nMode); }
int CDC::GetStretchBltMode() const { return d->stretchMode; }

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = d->origin;
    d->origin = CPoint(x, y);
    if (d->painter) {
        // Built anew from the base each time, so origins replace one another instead of adding up.
        // OffsetViewportOrg does the adding itself.
        QTransform t = d->baseTransform;
        t.translate(x, y);
        d->painter->setTransform(t);
    }
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(d->origin.x + dx, d->origin.y + dy);
}

CPoint CDC::GetViewportOrg() const { return d->origin; }

int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY: return GetScreenDpi();
    // A memory DC reports the size of its bitmap, any other DC that of the screen.
    case HORZRES: return d->memory ? d->deviceSize.width() : GetScreenSize().cx;
    case VERTRES: return d->memory ? d->deviceSize.height() : GetScreenSize().cy;
    // Millimetres are pixels * 25.4 / dpi, with both sides times ten to stay in integers: 1920
    // pixels at 96 dpi give 1920 * 254 / 960 = 508.
    case HORZSIZE: return MulDiv(GetScreenSize().cx, 254, GetScreenDpi() * 10);
    case VERTSIZE: return MulDiv(GetScreenSize().cy, 254, GetScreenDpi() * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // GDI reports -1 colours for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

// ---- shapes -----------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = d->pos;
    d->pos = CPoint(x, y);
    // In an open path this starts a new figure; otherwise only the position changes.
    if (d->pathOpen)
        d->path->moveTo(x, y);
    return old;
}

CPoint CDC::GetCurrentPosition() const { return d->pos; }

BOOL CDC::LineTo(int x, int y)
{
    const CPoint from = d->pos;
    // The position moves on even if nothing is drawn, so a chain of LineTo calls stays connected
    // in a measuring DC or with a null pen.
    d->pos = CPoint(x, y);
    if (d->pathOpen) {
        d->path->lineTo(x, y);
        return TRUE;
    }
    if (!d->painter || d->pen->penStyle == PS_NULL)
        return TRUE;
    // The end point itself is not drawn: a flat-capped line ends before it.
    if (from == CPoint(x, y))
        return TRUE;
    d->painter->setPen(d->pen->ToQPen());
    d->painter->drawLine(from.x, from.y, x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* pts, int nCount)
{
    if (nCount < 2)
        return FALSE;
    // Going through MoveTo and LineTo makes this work inside a path too. The position is put back
    // afterwards, since a GDI Polyline neither uses nor changes it.
    const CPoint keep = d->pos;
    MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < nCount; ++i)
        LineTo(pts[i].x, pts[i].y);
    d->pos = keep;
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int nCount)
{
    if (nCount < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < nCount; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    // Closing the figure joins the last point to the first, as drawPolygon does when drawing
    // directly.
    if (d->pathOpen) {
        d->path->addPolygon(poly);
        d->path->closeSubpath();
        return TRUE;
    }
    if (QPainter* p = ShapePainter(*d))
        p->drawPolygon(poly);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRectF r = ShapeRect(x1, y1, x2, y2, *d->pen);
    if (d->pathOpen) {
        // The path takes the full size, not the one from ShapeRect, because a filled path has no
        // outline to add the last pixel: 0 to 10 is 10 wide here and 9 there.
        d->path->addRect(QRectF(x1, y1, x2 - x1, y2 - y1));
        return TRUE;
    }
    if (QPainter* p = ShapePainter(*d))
        p->drawRect(r);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (d->pathOpen) {
        // x3 and y3 are the full width and height of the corner ellipse, while Qt wants radii,
        // hence the halves.
        d->path->addRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), x3 / 2.0, y3 / 2.0);
        return TRUE;
    }
    if (QPainter* p = ShapePainter(*d))
        p->drawRoundedRect(ShapeRect(x1, y1, x2, y2, *d->pen), x3 / 2.0, y3 / 2.0);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (d->pathOpen) {
        d->path->addEllipse(QRectF(x1, y1, x2 - x1, y2 - y1));
        return TRUE;
    }
    if (QPainter* p = ShapePainter(*d))
        p->drawEllipse(ShapeRect(x1, y1, x2, y2, *d->pen));
    return TRUE;
}

namespace {
// Angle in degrees, counter-clockwise from the right, between -180 and 180. y is negated because
// it grows downwards on the device.
double AngleOf(double cx, double cy, int x, int y)
{
    return std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
}

/// Start and span, in sixteenths of a degree, of the counter-clockwise arc in
/// \p r from the ray towards (\p x3, \p y3) to the ray towards (\p x4, \p y4).
void ArcAngles(const QRectF& r, int x3, int y3, int x4, int y4, int& start16, int& span16)
{
    const double a0 = AngleOf(r.center().x(), r.center().y(), x3, y3);
    double span = AngleOf(r.center().x(), r.center().y(), x4, y4) - a0;
    // Keeps the sweep counter-clockwise: from 90 to 0 degrees the difference of -90 becomes 270.
    // Two equal rays give 360, the whole ellipse.
    if (span <= 0)
        span += 360;
    start16 = int(a0 * 16);
    span16 = int(span * 16);
}
}  // namespace

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // The outline alone is drawn, so only the pen is set, and the current position stays where it
    // was.
    if (!d->painter)
        return TRUE;
    const QRectF r = ShapeRect(x1, y1, x2, y2, *d->pen);
    int start16 = 0, span16 = 0;
    ArcAngles(r, x3, y3, x4, y4, start16, span16);
    d->painter->setPen(d->pen->ToQPen());
    d->painter->drawArc(r, start16, span16);
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!d->painter)
        return TRUE;
    const QRectF r = ShapeRect(x1, y1, x2, y2, *d->pen);
    int start16 = 0, span16 = 0;
    ArcAngles(r, x3, y3, x4, y4, start16, span16);
    // ShapePainter cannot return null here because the painter was tested above. It sets the brush
    // for the area and the pen for the outline.
    ShapePainter(*d)->drawPie(r, start16, span16);
    return TRUE;
}

void CDC::FillRect(LPCRECT r, CBrush* pBrush)
{
    // Fills with the brush passed in; the selected pen and brush play no part and stay selected.
    if (!d->painter || !r || !pBrush || !pBrush->GetSafeHandle())
        return;
    d->painter->fillRect(ToQRect(*r), pBrush->GetSafeHandle()->ToQBrush());
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (d->painter && r)
        d->painter->fillRect(ToQRect(*r), ToQColor(c));
    d->bkColor = c;  // as GDI does: it fills through the background colour
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, c);
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush)
{
    if (!d->painter || !r || !pBrush || !pBrush->GetSafeHandle())
        return;
    const QBrush b = pBrush->GetSafeHandle()->ToQBrush();
    const CRect rc(r);
    // Four strips, one pixel thick, lie inside the rectangle. Right and bottom are exclusive, so
    // the last strips start at right - 1 and bottom - 1.
    d->painter->fillRect(QRect(rc.left, rc.top, rc.Width(), 1), b);
    d->painter->fillRect(QRect(rc.left, rc.bottom - 1, rc.Width(), 1), b);
    d->painter->fillRect(QRect(rc.left, rc.top, 1, rc.Height()), b);
    d->painter->fillRect(QRect(rc.right - 1, rc.top, 1, rc.Height()), b);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    if (!d->painter)
        return;
    // The top and left strips stop one pixel short, so the top right and bottom left corners
    // belong to br. With cx = 10 the top covers columns 0 to 8 and the right strip column 9.
    d->painter->fillRect(QRect(x, y, cx - 1, 1), ToQColor(tl));
    d->painter->fillRect(QRect(x, y, 1, cy - 1), ToQColor(tl));
    d->painter->fillRect(QRect(x + cx - 1, y, 1, cy), ToQColor(br));
    d->painter->fillRect(QRect(x, y + cy - 1, cx, 1), ToQColor(br));
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    const CRect rc(r);
    Draw3dRect(rc.left, rc.top, rc.Width(), rc.Height(), tl, br);
}

void CDC::DrawFocusRect(LPCRECT r)
{
    if (!d->painter || !r)
        return;
    QPen pen(QColor(0, 0, 0));
    pen.setDashPattern({1, 1});
    d->painter->save();
    d->painter->setPen(pen);
    d->painter->setBrush(Qt::NoBrush);
    // drawRect adds a pixel on the right and bottom, which the adjustment takes off so that the
    // dots stay inside the rectangle.
    d->painter->drawRect(QRectF(ToQRect(*r)).adjusted(0, 0, -1, -1));
    d->painter->restore();
}

BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT nFlags)
{
    if (!r)
        return FALSE;
    CRect rc(r);
    // Draws one ring and then shrinks rc, so the outer ring has to be drawn before the inner one.
    // A ring that nEdge does not ask for returns early and takes no room.
    auto side = [&](UINT raised, UINT sunken, COLORREF hi, COLORREF lo) {
        if (!(nEdge & (raised | sunken)))
            return;
        // A raised ring has the light colour at the top and left; a sunken one swaps the two.
        const COLORREF tl = (nEdge & raised) ? hi : lo;
        const COLORREF brc = (nEdge & raised) ? lo : hi;
        if (d->painter) {
            if (nFlags & BF_TOP) d->painter->fillRect(QRect(rc.left, rc.top, rc.Width(), 1), ToQColor(tl));
            if (nFlags & BF_LEFT) d->painter->fillRect(QRect(rc.left, rc.top, 1, rc.Height()), ToQColor(tl));
            if (nFlags & BF_BOTTOM) d->painter->fillRect(QRect(rc.left, rc.bottom - 1, rc.Width(), 1), ToQColor(brc));
            if (nFlags & BF_RIGHT) d->painter->fillRect(QRect(rc.right - 1, rc.top, 1, rc.Height()), ToQColor(brc));
        }
        // Shrinks only on the sides drawn, so the inner ring still reaches the border where a side
        // was left out.
        rc.DeflateRect(nFlags & BF_LEFT ? 1 : 0, nFlags & BF_TOP ? 1 : 0, nFlags & BF_RIGHT ? 1 : 0,
                       nFlags & BF_BOTTOM ? 1 : 0);
    };
    side(BDR_RAISEDOUTER, BDR_SUNKENOUTER, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    side(BDR_RAISEDINNER, BDR_SUNKENINNER, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (d->painter)
        d->painter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
    return c;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Pixels can be read back only from the image of a memory DC.
    if (!d->memory || !d->bitmap)
        return CLR_INVALID;
    const QImage& img = d->bitmap->image;
    // The image is read past the painter and its transform, so the origin has to be added by hand
    // before the range check.
    const int px = x + d->origin.x, py = y + d->origin.y;
    if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
        return CLR_INVALID;
    return FromQColor(img.pixelColor(px, py));
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    if (!d->painter)
        return TRUE;
    const QRect r(x, y, nWidth, nHeight);
    switch (dwRop) {
    case BLACKNESS: d->painter->fillRect(r, Qt::black); break;
    case WHITENESS: d->painter->fillRect(r, Qt::white); break;
    case DSTINVERT:
    case PATINVERT:
        d->painter->save();
        // This mode inverts what is there and ignores the source, so the white is only a filler.
        // save() and restore() bring the normal mode back.
        d->painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        d->painter->fillRect(r, Qt::white);
        d->painter->restore();
        break;
    default: d->painter->fillRect(r, d->brush->ToQBrush()); break;
    }
    return TRUE;
}

// ---- paths ---------------------------------------------------------------------

BOOL CDC::BeginPath()
{
    // A path that was begun or closed earlier and not yet used is dropped.
    d->path = std::make_unique<QPainterPath>();
    d->pathOpen = true;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!d->path)
        return FALSE;
    // The path stays stored after closing, and ConsumePath accepts it only in this state.
    d->pathOpen = false;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    d->path.reset();
    d->pathOpen = false;
    return TRUE;
}

BOOL CDC::SelectClipPath(int nMode)
{
    return ConsumePath(*d, [nMode](QPainter& p, const QPainterPath& path) {
        // Intersecting needs an existing clip; in every other case the path becomes the whole
        // clip.
        const Qt::ClipOperation op = (nMode == RGN_AND && p.hasClipping()) ? Qt::IntersectClip : Qt::ReplaceClip;
        p.setClipPath(path, op);
    });
}

BOOL CDC::FillPath()
{
    return ConsumePath(*d, [this](QPainter& p, const QPainterPath& path) { p.fillPath(path, d->brush->ToQBrush()); });
}

BOOL CDC::StrokePath()
{
    return ConsumePath(*d, [this](QPainter& p, const QPainterPath& path) { p.strokePath(path, d->pen->ToQPen()); });
}

BOOL CDC::StrokeAndFillPath()
{
    return ConsumePath(*d, [this](QPainter& p, const QPainterPath& path) {
        // The fill comes first so that the outline lies on top and keeps its full width.
        p.fillPath(path, d->brush->ToQBrush());
        p.strokePath(path, d->pen->ToQPen());
    });
}

// ---- text -----------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, str.GetString(), str.GetLength());
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int nCount)
{
    const QString text = ToQt(s, nCount);
    const QFont font = DcFont(*d);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    // TA_CENTER contains the TA_RIGHT bit, so all its bits are compared and it is tested first;
    // otherwise centred text would count as right-aligned. TA_BASELINE and TA_BOTTOM below overlap
    // in the same way.
    if ((d->textAlign & TA_CENTER) == TA_CENTER)
        x -= w / 2;
    else if (d->textAlign & TA_RIGHT)
        x -= w;
    // Qt places text by its baseline, while y means the top edge by default. With an ascent of 12,
    // y = 100 puts the baseline at 112.
    int baseline = y + fm.ascent();
    if ((d->textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (d->textAlign & TA_BOTTOM)
        baseline = y - fm.descent();
    if (!d->painter)
        return TRUE;
    const int esc = d->font ? d->font->lf.lfEscapement : 0;
    d->painter->save();
    d->painter->setFont(font);
    if (esc != 0) {
        d->painter->translate(x, baseline);
        // lfEscapement counts tenths of a degree counter-clockwise and Qt turns clockwise, hence
        // the sign: 900 becomes -90 and the text runs upwards. The translation before makes the
        // text turn around its own starting point.
        d->painter->rotate(-esc / 10.0);
        x = 0;
        baseline = 0;
    }
    // Painted before the text, which would otherwise be covered, and after the rotation, so that
    // the box turns with it.
    if (d->bkMode == OPAQUE)
        d->painter->fillRect(QRect(x, baseline - fm.ascent(), w, fm.height()), ToQColor(d->bkColor));
    d->painter->setPen(ToQColor(d->textColor));
    d->painter->drawText(QPoint(x, baseline), text);
    d->painter->restore();
    return TRUE;
}

namespace {

// One finished output line. underline is an index into text after the prefixes are gone, and -1
// stands for no underline.
struct Line {
    QString text;
    int underline = -1;   // index of the mnemonic character
};

/// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
Line StripPrefix(const QString& in, bool hide)
{
    Line out;
    for (int i = 0; i < in.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and stays as text. Only the first mark
        // sets the underline: "&Save && E&xit" becomes "Save & Exit" with index 0.
        if (in[i] == QLatin1Char('&') && i + 1 < in.size()) {
            ++i;
            if (in[i] != QLatin1Char('&') && out.underline < 0 && !hide)
                out.underline = int(out.text.size());
        }
        out.text += in[i];
    }
    return out;
}

QString ExpandTabs(const QString& s, const QFontMetrics& fm)
{
    if (!s.contains(QLatin1Char('\t')))
        return s;
    // Tab stops lie eight average characters apart. The minimum of 1 rules out a division by zero
    // below.
    const int tab = 8 * std::max(fm.averageCharWidth(), 1);
    QString out;
    for (QChar c : s) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        const int w = fm.horizontalAdvance(out);
        // The next stop strictly behind the text so far: with stops every 48 pixels, a width of 50
        // goes to 96, and so does 48. Blanks are added until it is reached, so the text may end
        // slightly beyond it.
        const int target = (w / tab + 1) * tab;
        while (fm.horizontalAdvance(out) < target)
            out += QLatin1Char(' ');
    }
    return out;
}

QString ElideEnd(const QString& s, int width, const QFontMetrics& fm)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    const QString dots = QStringLiteral("...");
    QString t = s;
    // Measured together with the dots, one character less each time. If not even the dots fit,
    // they are returned alone.
    while (!t.isEmpty() && fm.horizontalAdvance(t + dots) > width)
        t.chop(1);
    return t + dots;
}

/// \p s shortened in its middle to fit \p width: its start and its end
/// with "..." between them.
QString ElideMiddle(const QString& s, int width, const QFontMetrics& fm)
{
    const QString dots = QStringLiteral("...");
    // Assumes that the text is too long, since the dots go in regardless. The longer half loses
    // the character next to the gap: "abcdefg" starts as "abcd" and "efg" and first shrinks to
    // "abc...efg".
    QString head = s.left((s.size() + 1) / 2), tail = s.mid(head.size());
    while ((!head.isEmpty() || !tail.isEmpty()) && fm.horizontalAdvance(head + dots + tail) > width) {
        if (head.size() >= tail.size())
            head.chop(1);
        else
            tail.remove(0, 1);
    }
    return head + dots + tail;
}

/// A path shortened as the system does it: the file name after the last
/// separator ("\\" or "/") stays whole and the folders before it lose their
/// end; where the name alone does not fit, the text loses its middle.
QString ElidePath(const QString& s, int width, const QFontMetrics& fm)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    const QString dots = QStringLiteral("...");
    // The tail begins with the separator itself. "C:\dir\file.txt" splits into "C:\dir" and
    // "\file.txt" and can become "C:\d...\file.txt".
    const int cut = int(std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/'))));
    const QString tail = cut > 0 ? s.mid(cut) : QString();
    // Without a separator, or with one only at the very start, there is no folder part to shorten.
    if (cut <= 0 || fm.horizontalAdvance(dots + tail) > width)
        return ElideMiddle(s, width, fm);
    QString head = s.left(cut);
    while (!head.isEmpty() && fm.horizontalAdvance(head + dots + tail) > width)
        head.chop(1);
    return head + dots + tail;
}

/// One line of \p s as the ellipsis of \p format leaves it in \p width.
QString ElideLine(const QString& s, int width, const QFontMetrics& fm, UINT format)
{
    // The end ellipsis wins over the path ellipsis if both flags are set.
    if (format & DT_END_ELLIPSIS || format & DT_WORD_ELLIPSIS)
        return ElideEnd(s, width, fm);
    if (format & DT_PATH_ELLIPSIS)
        return ElidePath(s, width, fm);
    return s;
}

/// Breaks one paragraph at blanks so that each line fits \p width; a word
/// longer than the width stays whole (as the system does).
void WrapParagraph(const QString& para, int width, const QFontMetrics& fm, std::vector<QString>& out)
{
    // An empty paragraph still yields a line, so blank lines keep their height.
    if (para.isEmpty()) {
        out.push_back(QString());
        return;
    }
    QString line;
    int i = 0;
    const int n = int(para.size());
    while (i < n) {
        // Each round takes a word from i to j and the blanks after it up to k. Leading blanks give
        // an empty word, but k still moves on, so the loop ends.
        int j = i;
        while (j < n && para[j] != QLatin1Char(' '))
            ++j;
        int k = j;
        while (k < n && para[k] == QLatin1Char(' '))
            ++k;
        const QString word = para.mid(i, j - i);
        const QString candidate = line + word;
        // The blanks after a word do not count towards its own fit, only towards that of the next
        // word. If eight characters fit, "one two three" breaks into "one two" and "three". An
        // empty line takes a word of any width.
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        line += para.mid(j, k - j);
        i = k;
    }
    // At least one character is kept, so a paragraph of blanks alone ends as a single blank.
    while (line.endsWith(QLatin1Char(' ')) && line.size() > 1)
        line.chop(1);
    out.push_back(line);
}

}  // namespace

/// The classic average character width: lower-case letters and the blank
/// weighted by their frequency in text (what the system reports for its fonts).
int AverageCharWidth(const QFont& font)
{
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                     56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2, 166};
    const QFontMetricsF fm(font);
    // The weights run from a to z and then the blank, and add up to 1000. Dividing by that gives
    // the mean, and the 0.5 rounds to the nearest pixel.
    double sum = 0;
    for (int i = 0; i < 26; ++i)
        sum += kWeights[i] * fm.horizontalAdvance(QChar('a' + i));
    sum += kWeights[26] * fm.horizontalAdvance(QChar(' '));
    return int(sum / 1000.0 + 0.5);
}

// Serves drawing and measuring alike: with DT_CALCRECT it changes the rectangle and draws nothing.
// Text goes through paragraphs, tabs, wrapping, prefixes and ellipsis in that order, and the
// return value is a height in pixels, or 0 without a rectangle.
int DrawTextQt(DcState& s, const QString& input, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    const QFont font = DcFont(s);
    const QFontMetrics fm(font);
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max(fm.leading(), 0) : 0);
    CRect r(rect);
    const int width = r.Width();

    // Lines: split at line breaks (unless single-line), expand tabs, wrap.
    std::vector<QString> paragraphs;
    if (format & DT_SINGLELINE) {
        QString one = input;
        // The pair goes first so that it turns into one blank and not two.
        one.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        one.replace(QLatin1Char('\r'), QLatin1Char(' '));
        paragraphs.push_back(one);
    } else {
        QString t = input;
        // Brings all line ends to '\n'. The pair has to go first, or each "\r\n" would count as
        // two breaks.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& p : t.split(QLatin1Char('\n')))
            paragraphs.push_back(p);
        // A break at the very end adds no line of its own: "a\n" is one line, "a\n\n" is two.
        if (!paragraphs.empty() && paragraphs.back().isEmpty() && paragraphs.size() > 1)
            paragraphs.pop_back();
    }
    std::vector<Line> lines;
    for (QString p : paragraphs) {
        if (format & DT_EXPANDTABS)
            p = ExpandTabs(p, fm);
        std::vector<QString> wrapped;
        // When measuring with an empty rectangle there is no width to wrap to; wrapping would put
        // every word on its own line.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && !(format & DT_CALCRECT && width <= 0))
            WrapParagraph(p, width, fm, wrapped);
        else
            wrapped.push_back(p);
        // Prefixes are removed after wrapping, so that the underline index counts within its own
        // line.
        for (const QString& w : wrapped)
            lines.push_back((format & DT_NOPREFIX) ? Line{w, -1} : StripPrefix(w, format & DT_HIDEPREFIX));
    }
    if (lines.empty())
        lines.push_back(Line{});

    // Runs after the prefixes are gone, so '&' marks take no width here. Shortening can cut off
    // the marked character, which is why the underline index is checked again before drawing.
    for (Line& l : lines)
        l.text = ElideLine(l.text, width, fm, format);

    const int textHeight = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l.text));
        // The width becomes that of the widest line (wrapped or not).
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int y = r.top;
    if (format & DT_SINGLELINE) {
        // Vertical alignment applies to single-line text alone. With top 10, height 30 and a line
        // of 16, y becomes 10 + 14 / 2 = 17.
        if (format & DT_VCENTER)
            y = r.top + (r.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }
    if (s.painter) {
        s.painter->save();
        // The clip narrows the one already set, and the restore() below lifts it again.
        if (!(format & DT_NOCLIP))
            s.painter->setClipRect(ToQRect(r), Qt::IntersectClip);
        s.painter->setFont(font);
        int ly = y;
        for (const Line& l : lines) {
            const int w = fm.horizontalAdvance(l.text);
            int x = r.left;
            if (format & DT_CENTER)
                x = r.left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = r.right - w;
            if (s.bkMode == OPAQUE && !l.text.isEmpty())
                s.painter->fillRect(QRect(x, ly, w, lineHeight), ToQColor(s.bkColor));
            s.painter->setPen(ToQColor(s.textColor));
            s.painter->drawText(QPoint(x, ly + fm.ascent()), l.text);
            if (l.underline >= 0 && l.underline < l.text.size()) {
                // The mark is drawn by hand, one pixel high below the baseline. Its start is the
                // width of the text in front of the marked character.
                const int ux = x + fm.horizontalAdvance(l.text.left(l.underline));
                const int uw = fm.horizontalAdvance(l.text.at(l.underline));
                s.painter->fillRect(QRect(ux, ly + fm.ascent() + 1, uw, 1), ToQColor(s.textColor));
            }
            ly += lineHeight;
        }
        s.painter->restore();
    }
    // With these flags the result runs from the top of the rectangle to the bottom of the text,
    // including the gap above: 7 + 16 = 23 in the example of top 10 and height 30.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return y - r.top + textHeight;
    return textHeight;
}

int CDC::DrawText(const CString& str, LPRECT r, UINT nFormat)
{
    return DrawTextQt(*d, ToQt(str), r, nFormat);
}

int CDC::DrawText(LPCTSTR s, int nCount, LPRECT r, UINT nFormat)
{
    return DrawTextQt(*d, ToQt(s, nCount), r, nFormat);
}

// Uses the same shortening as DrawText and needs no painter. Prefixes are not removed, so an '&'
// counts as a character.
CString CDC::GetEllipsisText(const CString& str, int width, UINT nFormat) const
{
    return FromQt(ElideLine(ToQt(str), width, QFontMetrics(DcFont(*d)), nFormat));
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str.GetString(), str.GetLength());
}

CSize CDC::GetTextExtent(LPCTSTR s, int nCount) const
{
    // Measures a single line without handling breaks, tabs or prefixes. The height is that of the
    // font, whatever the text is.
    const QFontMetrics fm(DcFont(*d));
    return CSize(fm.horizontalAdvance(ToQt(s, nCount)), fm.height());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    if (!tm)
        return FALSE;
    const QFont font = DcFont(*d);
    const QFontMetrics fm(font);
    *tm = TEXTMETRIC{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.height();
    tm->tmInternalLeading = std::max(0, tm->tmHeight - font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = AverageCharWidth(font);
    tm->tmMaxCharWidth = fm.maxWidth();
    // A weight of 0 means "not specified" in a LOGFONT and is reported as normal.
    tm->tmWeight = d->font && d->font->lf.lfWeight ? d->font->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = font.italic() ? 1 : 0;
    tm->tmUnderlined = font.underline() ? 1 : 0;
    tm->tmStruckOut = font.strikeOut() ? 1 : 0;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = GetScreenDpi();
    // The lowest bit works the other way round from its GDI name, TMPF_FIXED_PITCH: set means
    // variable width.
    tm->tmPitchAndFamily = font.fixedPitch() ? 0 : 1;
    tm->tmCharSet = d->font ? d->font->lf.lfCharSet : 0;
    return TRUE;
}

int CDC::GetTextFace(CString& face) const
{
    face = d->font ? CString(d->font->lf.lfFaceName) : CString("MS Shell Dlg");
    return face.GetLength();
}

// ---- clipping ----------------------------------------------------------------------

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (!d->painter)
        return SIMPLEREGION;
    const QRect r(x1, y1, x2 - x1, y2 - y1);
    // Without a clip there is nothing to intersect, so the rectangle becomes the clip.
    d->painter->setClipRect(r, d->painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return SIMPLEREGION;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    if (!d->painter)
        return SIMPLEREGION;
    // Without a clip the whole device area is the starting point. Clips are in logical
    // coordinates, so the origin is subtracted: origin (10, 20) on a 100 x 50 device gives a
    // rectangle from (-10, -20).
    QRegion current = d->painter->hasClipping()
                          ? d->painter->clipRegion()
                          : QRegion(QRect(-d->origin.x, -d->origin.y, d->deviceSize.width(), d->deviceSize.height()));
    current -= QRegion(QRect(x1, y1, x2 - x1, y2 - y1));
    d->painter->setClipRegion(current);
    return current.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    if (!d->painter)
        return SIMPLEREGION;
    // No region means no clip at all, whatever nMode says.
    if (!pRgn || !pRgn->GetSafeHandle()) {
        d->painter->setClipping(false);
        return SIMPLEREGION;
    }
    // The region is in device coordinates while the painter's clip moves with the origin, so the
    // shift is taken out first.
    const QRegion region = pRgn->GetSafeHandle()->region.translated(-d->origin.x, -d->origin.y);
    Qt::ClipOperation op = Qt::ReplaceClip;
    if (nMode == RGN_AND && d->painter->hasClipping())
        op = Qt::IntersectClip;
    // Union and difference are computed as regions and then set as the new clip. A union without
    // an existing clip falls through and simply sets the region.
    if (nMode == RGN_OR && d->painter->hasClipping()) {
        d->painter->setClipRegion(d->painter->clipRegion().united(region));
        return COMPLEXREGION;
    }
    if (nMode == RGN_DIFF) {
        QRegion current = d->painter->hasClipping()
                              ? d->painter->clipRegion()
                              : QRegion(QRect(-d->origin.x, -d->origin.y, d->deviceSize.width(), d->deviceSize.height()));
        d->painter->setClipRegion(current.subtracted(region));
        return COMPLEXREGION;
    }
    d->painter->setClipRegion(region, op);
    return region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

int CDC::GetClipBox(LPRECT r) const
{
    if (!r)
        return RGN_ERROR;
    // The device area in logical coordinates, used as it stands when no clip is active.
    QRect box(-d->origin.x, -d->origin.y, d->deviceSize.width(), d->deviceSize.height());
    if (d->painter && d->painter->hasClipping())
        box = d->painter->clipBoundingRect().toAlignedRect();
    *r = FromQRect(box);
    return SIMPLEREGION;
}

// ---- blits --------------------------------------------------------------------------

namespace {

// A blit can read only from a memory DC with a bitmap selected; null makes the callers return
// FALSE.
const QImage* SourceImage(CDC* src)
{
    if (!src || !src->State()->memory || !src->State()->bitmap)
        return nullptr;
    return &src->State()->bitmap->image;
}

QRect SourceRect(CDC* src, int x, int y, int w, int h)
{
    // The source image is read without a painter, so its origin is added here. The target's origin
    // comes from its painter's transform.
    const CPoint o = src->GetViewportOrg();
    return QRect(x + o.x, y + o.y, w, h);
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // These operations read no source, so pSrcDC may be null for them.
    if (dwRop == BLACKNESS || dwRop == WHITENESS || dwRop == PATCOPY || dwRop == DSTINVERT)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    const QImage* img = SourceImage(pSrcDC);
    if (!img)
        return FALSE;
    if (!d->painter)
        return TRUE;
    d->painter->save();
    switch (dwRop) {
    case SRCAND: d->painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: d->painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCINVERT: d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case NOTSRCCOPY: d->painter->setCompositionMode(QPainter::RasterOp_NotSource); break;
    // Copies the pixels as they are instead of blending them by their alpha.
    default: d->painter->setCompositionMode(QPainter::CompositionMode_Source); break;
    }
    // Pixels are interpolated only in HALFTONE mode; other modes keep hard edges when scaling.
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, d->stretchMode == HALFTONE);
    d->painter->drawImage(QRect(x, y, nWidth, nHeight), *img, SourceRect(pSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight));
    d->painter->restore();
    return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                         int nSrcHeight, UINT crTransparent)
{
    const QImage* img = SourceImage(pSrcDC);
    if (!img)
        return FALSE;
    if (!d->painter)
        return TRUE;
    // Works on a copy, so the source bitmap keeps its pixels. The format has an alpha channel,
    // which the loop needs to mark pixels as transparent.
    QImage part = img->copy(SourceRect(pSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight))
                      .convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(crTransparent), GetGValue(crTransparent), GetBValue(crTransparent));
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            if ((line[col] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                line[col] = 0;
    }
    d->painter->save();
    // Scaling must not blend the key colour into the kept pixels.
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    d->painter->drawImage(QRect(x, y, nWidth, nHeight), part);
    d->painter->restore();
    return TRUE;
}

BOOL CDC::AlphaBlend(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, BLENDFUNCTION blend)
{
    const QImage* img = SourceImage(pSrcDC);
    if (!img)
        return FALSE;
    if (!d->painter)
        return TRUE;
    QImage part = img->copy(SourceRect(pSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight));
    // RGB32 carries no alpha, so without AC_SRC_ALPHA only the constant opacity below counts.
    if (!(blend.AlphaFormat & AC_SRC_ALPHA))
        part = part.convertToFormat(QImage::Format_RGB32);
    d->painter->save();
    // Scales 0 to 255 to 0.0 to 1.0; this multiplies with any alpha the pixels have.
    d->painter->setOpacity(blend.SourceConstantAlpha / 255.0);
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    d->painter->drawImage(QRect(x, y, nWidth, nHeight), part);
    d->painter->restore();
    return TRUE;
}

BOOL CDC::GradientFill(TRIVERTEX* v, ULONG nVertices, void* pMesh, ULONG nMesh, DWORD dwMode)
{
    // Only the two rectangle modes are handled, so triangle meshes return FALSE.
    if (!v || !pMesh || dwMode > GRADIENT_FILL_RECT_V)
        return FALSE;
    if (!d->painter)
        return TRUE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(pMesh);
    // Vertex colours have 16 bits per channel, and the upper eight are used: 0xFF00 becomes 255.
    auto color = [](const TRIVERTEX& t) { return QColor(t.Red >> 8, t.Green >> 8, t.Blue >> 8); };
    for (ULONG i = 0; i < nMesh; ++i) {
        // Guards the two vertex reads below. Rectangles before a bad one have already been filled
        // when this returns.
        if (rects[i].UpperLeft >= nVertices || rects[i].LowerRight >= nVertices)
            return FALSE;
        const TRIVERTEX& a = v[rects[i].UpperLeft];
        const TRIVERTEX& b = v[rects[i].LowerRight];
        // The lower right vertex is exclusive, hence the -1.
        const QRect r = QRect(QPoint(a.x, a.y), QPoint(b.x - 1, b.y - 1)).normalized();
        // Pixel centres: the first row or column is the first colour exactly.
        QLinearGradient g = dwMode == GRADIENT_FILL_RECT_H ? QLinearGradient(a.x + 0.5, 0, b.x + 0.5, 0)
                                                           : QLinearGradient(0, a.y + 0.5, 0, b.y + 0.5);
        g.setColorAt(0, color(a));
        g.setColorAt(1, color(b));
        d->painter->fillRect(r, g);
    }
    return TRUE;
}

BOOL CDC::DrawBitmap(CBitmap* pBitmap, int x, int y, int cx, int cy)
{
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return FALSE;
    if (!d->painter)
        return TRUE;
    const QImage& img = pBitmap->GetSafeHandle()->image;
    // A size of zero or less in either direction draws the bitmap at its own size.
    if (cx > 0 && cy > 0) {
        d->painter->save();
        d->painter->setRenderHint(QPainter::SmoothPixmapTransform, d->stretchMode == HALFTONE);
        d->painter->drawImage(QRect(x, y, cx, cy), img);
        d->painter->restore();
    } else {
        d->painter->drawImage(QPoint(x, y), img);
    }
    return TRUE;
}
