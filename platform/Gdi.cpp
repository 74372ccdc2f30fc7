/*
 * Implements pens, brushes, fonts, bitmaps and regions in the Windows manner on top of Qt's own
 * types. The Create and Load methods fill a new GdiData and swap it in through SetData, whereas
 * SetBitmapBits, OffsetRgn and CombineRgn edit existing data in place, so each object sharing that
 * data sees the change. A raw handle is a plain GdiData pointer that owns nothing; SharedGdi turns
 * it back into an owning reference. Fonts are resolved to a Qt font once, when they are made,
 * while pens and brushes stay as plain values until ToQPen or ToQBrush is called. Screen DPI and
 * size are process-wide values that the font code and the system metrics read at the moment of the
 * call.
 */
#include "platform/Gdi.h"

#include "platform/GdiPrivate.h"
#include "platform/QtBridge.h"
#include "platform/Resources.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

int g_dpi = 96;
// In pixels, and independent of g_dpi: a higher DPI enlarges fonts, scroll bars and captions, but
// the screen keeps this size.
CSize g_screen{1920, 1080};

// The first name is compared without regard to case. The second is only a wish: Installed still
// checks that the family exists and falls back if it does not.
struct FaceMap {
    const char* windows;
    const char* installed;
};
// Liberation Sans has Arial's metrics and serves for the other sans faces of
// Windows dialogs; Liberation Mono has Courier New's, Liberation Serif Times'.
const FaceMap kFaces[] = {
    {"Arial", "Liberation Sans"},           {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},   {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},          {"Segoe UI", "Liberation Sans"},
    {"Segoe UI Semibold", "Liberation Sans"}, {"Calibri", "Liberation Sans"},
    {"System", "Liberation Sans"},          {"Arial Narrow", "Liberation Sans Narrow"},
    {"Verdana", "DejaVu Sans"},             {"Segoe UI Symbol", "DejaVu Sans"},
    {"Segoe MDL2 Assets", "DejaVu Sans"},   {"Wingdings", "DejaVu Sans"},
    {"Marlett", "DejaVu Sans"},             {"Symbol", "DejaVu Sans"},
    {"Courier New", "Liberation Mono"},     {"Courier", "Liberation Mono"},
    {"Consolas", "Liberation Mono"},        {"Lucida Console", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},        {"Terminal", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Georgia", "Liberation Serif"},        {"Cambria", "Liberation Serif"},
};

bool FamilyInstalled(const QString& family)
{
    // The list is read once, at the first lookup. Fonts the program brings along must be
    // registered before that, or they count as missing for the rest of the run.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

// Tries the wanted family, then Liberation Sans, then names DejaVu Sans without checking for it,
// which leaves the last substitution to Qt.
QString Installed(const char* wanted)
{
    const QString w = QString::fromLatin1(wanted);
    if (FamilyInstalled(w))
        return w;
    const QString sans = QStringLiteral("Liberation Sans");
    return FamilyInstalled(sans) ? sans : QStringLiteral("DejaVu Sans");
}

std::shared_ptr<GdiData> NewData(GdiData::Kind k) { return std::make_shared<GdiData>(k); }

std::shared_ptr<GdiData> StockPen(COLORREF c, int style)
{
    auto d = NewData(GdiData::Kind::Pen);
    d->color = c;
    d->penStyle = style;
    d->stock = true;
    return d;
}

std::shared_ptr<GdiData> StockBrush(COLORREF c, UINT style)
{
    auto d = NewData(GdiData::Kind::Brush);
    d->color = c;
    d->brushStyle = style;
    d->stock = true;
    return d;
}

// The dialog font of 8 points as a negative height, which ResolveFont takes as an em size: at 96
// DPI 8 * 96 / 72 = 10.67, rounded to 11 pixels, so -11.
LOGFONT GuiLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -MulDiv(8, GetScreenDpi(), 72);
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    return lf;
}

}  // namespace

// ---- data ------------------------------------------------------------------------

QPen GdiData::ToQPen() const
{
    if (penStyle == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(color));
    pen.setWidth(std::max(penWidth, 1));
    // Qt's default square cap lengthens each dash by half the pen width at both ends, which would
    // close the gaps of a dotted line. Flat caps keep the patterns below as written.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, not pixels: {6, 2} is 6 on and 2 off for a pen of
    // width 1, but 18 on and 6 off for width 3. Solid and unlisted styles get a continuous line.
    switch (penStyle) {
    case PS_DASH: pen.setDashPattern({6, 2}); break;
    case PS_DOT: pen.setDashPattern({1, 1}); break;
    case PS_DASHDOT: pen.setDashPattern({6, 2, 1, 2}); break;
    case PS_DASHDOTDOT: pen.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    default: break;
    }
    return pen;
}

QBrush GdiData::ToQBrush() const
{
    switch (brushStyle) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_PATTERN: return QBrush(pattern);
    case BS_HATCHED: {
        // The order must follow the HS_ constants 0 to 5, because the hatch number is the index. A
        // number outside that range is clamped to the nearest end instead of reading past the
        // table.
        static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(ToQColor(color), styles[std::clamp(hatch, 0, 5)]);
    }
    default: return QBrush(ToQColor(color));
    }
}

// Works only on data already owned by a shared_ptr, as everything made through NewData is. The
// result adds a real owner, even when the handle came from a wrapper that owns nothing.
std::shared_ptr<GdiData> SharedGdi(HGDIOBJ h)
{
    return h ? h->shared_from_this() : nullptr;
}

// Turns a LOGFONT into the Qt font used in its place. Only face, height, width, weight, italic,
// underline and strike-out have an effect here; the remaining fields are merely kept in the stored
// record.
QFont ResolveFont(const LOGFONT& lf)
{
    QFont f(Installed(MapFontFace(lf.lfFaceName)));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    int px = 0;
    if (lf.lfHeight < 0) {
        px = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height: find the em size that gives it.
        QFont probe(f);
        // Measuring at 100 pixels gives the ratio of cell to em height. If the cell measures 115
        // there, a requested cell height of 23 gives 23 * 100 / 115 = 20 pixels.
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        px = cell > 0 ? int(std::lround(lf.lfHeight * 100.0 / cell)) : lf.lfHeight;
    } else {
        px = MulDiv(8, GetScreenDpi(), 72);
    }
    f.setPixelSize(std::max(px, 1));
    // Weight 0 means "don't care" and becomes normal (400). Other values are clamped to 1..1000,
    // the range Qt accepts.
    f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // A requested width becomes a stretch in percent of the natural average width: 8 wanted where
    // the font has 10 gives 80. This comes last because the average depends on the size, weight
    // and style set above. Width 0 keeps the natural proportions.
    if (lf.lfWidth > 0) {
        QFont probe(f);
        const int avg = QFontMetrics(probe).averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp(int(lf.lfWidth * 100 / avg), 25, 400));
    }
    return f;
}

std::shared_ptr<GdiData> MakeFontData(const LOGFONT& lf)
{
    auto d = NewData(GdiData::Kind::Font);
    d->lf = lf;
    d->font = ResolveFont(lf);
    return d;
}

// One shared font, rebuilt when the DPI differs from that of the last call. The rebuild drops this
// function's hold on the earlier data, so whoever needs the font across a DPI change must hold the
// shared_ptr and not just the raw handle.
std::shared_ptr<GdiData> DefaultGuiFont()
{
    static std::shared_ptr<GdiData> font;
    static int dpi = 0;
    if (!font || dpi != GetScreenDpi()) {
        font = MakeFontData(GuiLogFont());
        font->stock = true;
        dpi = GetScreenDpi();
    }
    return font;
}

// Brings any picture into one of two 32-bit formats, with or without alpha. GetBitmapBits and
// SetBitmapBits rely on this when they treat a row as QRgb values. A picture already in the right
// format is not copied; it shares its pixels until one side writes.
std::shared_ptr<GdiData> MakeBitmapData(const QImage& image)
{
    auto d = NewData(GdiData::Kind::Bitmap);
    d->image = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                       : image.convertToFormat(QImage::Format_RGB32);
    return d;
}

// ---- objects -------------------------------------------------------------------

void CGdiObject::SetData(std::shared_ptr<GdiData> d)
{
    m_data = std::move(d);
    m_hObject = m_data.get();
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    m_data.reset();
    m_hObject = nullptr;
    return TRUE;
}

// A null handle leaves the object as it was, still holding its former data.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    SetData(SharedGdi(h));
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_data.reset();
    m_hObject = nullptr;
    return h;
}

// The wrapper is made at the first request and stored in the data, so repeated calls return the
// same object. The kind selects the class, which is what the static_cast in the typed FromHandle
// of CPen, CFont and the others depends on: the handle must be of the matching kind.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    if (!h->alias) {
        switch (h->kind) {
        case GdiData::Kind::Pen: h->alias = std::make_unique<CPen>(); break;
        case GdiData::Kind::Brush: h->alias = std::make_unique<CBrush>(); break;
        case GdiData::Kind::Font: h->alias = std::make_unique<CFont>(); break;
        case GdiData::Kind::Bitmap: h->alias = std::make_unique<CBitmap>(); break;
        case GdiData::Kind::Region: h->alias = std::make_unique<CRgn>(); break;
        }
        // The wrapper must not keep its owner alive: share without owning.
        h->alias->m_data = std::shared_ptr<GdiData>(std::shared_ptr<GdiData>(), h);
        h->alias->m_hObject = h;
    }
    return h->alias.get();
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    auto d = NewData(GdiData::Kind::Pen);
    d->penStyle = nPenStyle;
    d->penWidth = std::max(nWidth, 1);
    d->color = crColor;
    SetData(d);
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    auto d = NewData(GdiData::Kind::Brush);
    d->color = crColor;
    SetData(d);
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    auto d = NewData(GdiData::Kind::Brush);
    d->brushStyle = BS_HATCHED;
    d->hatch = nIndex;
    d->color = crColor;
    SetData(d);
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return FALSE;
    auto d = NewData(GdiData::Kind::Brush);
    d->brushStyle = BS_PATTERN;
    // The brush holds its own QImage value. A later SetBitmapBits on the bitmap detaches the
    // pixels first, so the brush keeps the picture as it was at this moment.
    d->pattern = pBitmap->GetSafeHandle()->image;
    SetData(d);
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    return CreateSolidBrush(GetSysColor(nIndex));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    SetData(MakeFontData(*lf));
    return TRUE;
}

// The record starts out zeroed and at most LF_FACESIZE - 1 characters of the name are copied, so
// the name stays terminated; one longer than 31 characters is cut.
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename)
        std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*)
{
    LOGFONT lf;
    lf.lfHeight = nPointSize;
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC*)
{
    if (!lf)
        return FALSE;
    LOGFONT px = *lf;
    // 720 is 72 points per inch times ten, since the height comes in tenths of a point: 90 (9
    // points) at 96 DPI gives 90 * 96 / 720 = 12. The minus sign marks it as an em size rather
    // than a cell height.
    px.lfHeight = -MulDiv(lf->lfHeight, GetScreenDpi(), 720);
    return CreateFontIndirect(&px);
}

// Hands back the record as it was requested: a font asked for as "Arial" reports "Arial", though
// it may be drawn with Liberation Sans.
int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!m_data || !lf)
        return 0;
    *lf = m_data->lf;
    return int(sizeof(LOGFONT));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    QImage img(std::max(nWidth, 1), std::max(nHeight, 1), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled. Sizes below 1 were raised to 1
    // above because Qt would otherwise make a null image.
    img.fill(Qt::black);
    SetData(MakeBitmapData(img));
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits)
{
    QImage img(std::max(nWidth, 1), std::max(nHeight, 1),
               nBitcount == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(Qt::black);
    // The data must be in place before SetBitmapBits, which writes into m_data. The caller's
    // buffer has to hold width * height * 4 bytes, for example 1024 for 16 x 16.
    SetData(MakeBitmapData(img));
    if (lpBits && nBitcount == 32)
        SetBitmapBits(DWORD(nWidth * nHeight * 4), lpBits);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    const ResourceBytes bytes = FindBitmapResource(nIDResource);
    if (!bytes.data)
        return FALSE;
    // The program's pictures are decoded once: the symbol strips are loaded
    // for every list of symbols, and decoding them is most of the time their
    // controls take to be made. A picture shares its pixels with the cached
    // one until it is changed.
    static std::mutex mutex;
    // Keyed by the address of the resource bytes, not by the ID. This relies on a resource staying
    // at the same address, with the same content, as long as the program runs.
    static std::map<const void*, QImage> decoded;
    std::unique_lock lock(mutex);
    if (const auto it = decoded.find(bytes.data); it != decoded.end()) {
        const QImage image = it->second;
        lock.unlock();
        SetData(MakeBitmapData(image));
        return TRUE;
    }
    // The lock is not held while decoding, so other pictures can load meanwhile. Two threads may
    // then decode the same picture; emplace below keeps the first entry and ignores the second. A
    // failed decode is not remembered and is tried again next time.
    lock.unlock();
    if (!LoadFromBytes(bytes.data, bytes.size))
        return FALSE;
    lock.lock();
    decoded.emplace(bytes.data, m_data->image);
    return TRUE;
}

// On failure the bitmap keeps whatever it held before, because SetData is reached only after a
// successful decode.
BOOL CBitmap::LoadFromBytes(const void* data, size_t size)
{
    QImage img;
    if (!data || !img.loadFromData(static_cast<const uchar*>(data), int(size)))
        return FALSE;
    SetData(MakeBitmapData(img));
    return TRUE;
}

BOOL CBitmap::LoadFromFile(LPCTSTR path)
{
    QImageReader reader(ToQt(path));
    // Applies the orientation stored in the file, so a photo taken sideways comes in upright and
    // GetSize reports the turned dimensions.
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull())
        return FALSE;
    SetData(MakeBitmapData(img));
    return TRUE;
}

BOOL CBitmap::SaveToPng(LPCTSTR path) const
{
    return m_data && m_data->image.save(ToQt(path), "PNG");
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!m_data || !bm)
        return 0;
    bm->bmWidth = m_data->image.width();
    bm->bmHeight = m_data->image.height();
    bm->bmBitsPixel = 32;
    // Rows have no padding at 4 bytes per pixel, matching what GetBitmapBits writes: 10 pixels
    // make 40 bytes.
    bm->bmWidthBytes = bm->bmWidth * 4;
    bm->bmPlanes = 1;
    return int(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const
{
    return m_data ? CSize(m_data->image.width(), m_data->image.height()) : CSize();
}

// Copies whole pixels only and returns the bytes written: with room for 10 bytes it writes 2
// pixels and returns 8. Colours of a bitmap with alpha come out premultiplied, as they are stored.
DWORD CBitmap::GetBitmapBits(DWORD dwCount, void* lpBits) const
{
    if (!m_data || !lpBits)
        return 0;
    const QImage& img = m_data->image;
    auto* out = static_cast<unsigned char*>(lpBits);
    DWORD n = 0;
    for (int y = 0; y < img.height() && n + 4 <= dwCount; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width() && n + 4 <= dwCount; ++x, n += 4) {
            // The top byte of an RGB32 pixel is not guaranteed to mean anything, so it is forced
            // to 255 and callers see an opaque pixel.
            const QRgb p = img.format() == QImage::Format_RGB32 ? (row[x] | 0xFF000000u) : row[x];
            out[n] = uchar(qBlue(p));
            out[n + 1] = uchar(qGreen(p));
            out[n + 2] = uchar(qRed(p));
            out[n + 3] = uchar(qAlpha(p));
        }
    }
    return n;
}

// The counterpart of GetBitmapBits: input colours are stored as they come, so for a bitmap with
// alpha they must already be premultiplied. Too short a buffer changes only the first pixels.
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    if (!m_data || !lpBits)
        return 0;
    QImage& img = m_data->image;
    const auto* in = static_cast<const unsigned char*>(lpBits);
    DWORD n = 0;
    for (int y = 0; y < img.height() && n + 4 <= dwCount; ++y) {
        // The non-const scanLine detaches shared pixels before writing. Without that, a change
        // here would show in LoadBitmap's cached picture and in pattern brushes made from this
        // bitmap.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width() && n + 4 <= dwCount; ++x, n += 4)
            row[x] = qRgba(in[n + 2], in[n + 1], in[n], img.format() == QImage::Format_RGB32 ? 255 : in[n + 3]);
    }
    return n;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    auto d = NewData(GdiData::Kind::Region);
    // The right and bottom edges are outside the region: x1 = 10 and x2 = 20 cover columns 10 to
    // 19. Normalizing allows the corners to be given in either order.
    d->region = QRegion(QRect(x1, y1, x2 - x1, y2 - y1).normalized());
    SetData(d);
    return TRUE;
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    QPainterPath path;
    // x3 and y3 are the full width and height of the corner ellipse, but Qt wants radii, hence the
    // halves: 10 becomes 5.0.
    path.addRoundedRect(QRectF(x1, y1, x2 - x1, y2 - y1), x3 / 2.0, y3 / 2.0);
    auto d = NewData(GdiData::Kind::Region);
    d->region = QRegion(path.toFillPolygon().toPolygon());
    SetData(d);
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    auto d = NewData(GdiData::Kind::Region);
    d->region = QRegion(QRect(x1, y1, x2 - x1, y2 - y1), QRegion::Ellipse);
    SetData(d);
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* pts, int nCount, int nMode)
{
    QPolygon poly;
    for (int i = 0; i < nCount; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    auto d = NewData(GdiData::Kind::Region);
    d->region = QRegion(poly, nMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    SetData(d);
    return TRUE;
}

// Existing data is changed in place, so other holders of the same region follow. Only an object
// without data gets a new one.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    if (!m_data)
        CreateRectRgn(x1, y1, x2, y2);
    else
        m_data->region = QRegion(QRect(x1, y1, x2 - x1, y2 - y1).normalized());
}

namespace {
// Qt keeps a region as rectangles that do not overlap, so a count of one means a plain rectangle.
int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// The result goes into this object and the return value tells its kind. A missing b counts as
// empty: AND then gives an empty region, while OR, XOR and DIFF give a unchanged. RGN_COPY and
// unknown modes take the default branch and copy a.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int nMode)
{
    if (!a || !a->m_data)
        return RGN_ERROR;
    if (!m_data)
        SetData(NewData(GdiData::Kind::Region));
    // Both operands are copied before anything is written, because this object may itself be a or
    // b.
    const QRegion ra = a->m_data->region;
    const QRegion rb = b && b->m_data ? b->m_data->region : QRegion();
    switch (nMode) {
    case RGN_AND: m_data->region = ra.intersected(rb); break;
    case RGN_OR: m_data->region = ra.united(rb); break;
    case RGN_XOR: m_data->region = ra.xored(rb); break;
    case RGN_DIFF: m_data->region = ra.subtracted(rb); break;
    default: m_data->region = ra; break;
    }
    return RegionKind(m_data->region);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_data && m_data->region.contains(QPoint(x, y));
}

int CRgn::OffsetRgn(int x, int y)
{
    if (!m_data)
        return RGN_ERROR;
    m_data->region.translate(x, y);
    return RegionKind(m_data->region);
}

int CRgn::GetRgnBox(LPRECT r) const
{
    if (!m_data || !r)
        return RGN_ERROR;
    *r = FromQRect(m_data->region.boundingRect());
    return RegionKind(m_data->region);
}

// Objects are made at first use and stay owned by the static table, so callers get a handle they
// need not release. Indexes without an object, such as 9, 10 and 15, return null. The proportional
// fonts bypass the table, since DefaultGuiFont follows the DPI.
HGDIOBJ GetStockObject(int i)
{
    static std::shared_ptr<GdiData> stock[18];
    if (i < 0 || i >= 18)
        return nullptr;
    if (i == DEFAULT_GUI_FONT || i == ANSI_VAR_FONT || i == SYSTEM_FONT || i == DEVICE_DEFAULT_FONT)
        return DefaultGuiFont().get();
    if (!stock[i]) {
        switch (i) {
        case WHITE_BRUSH: stock[i] = StockBrush(RGB(255, 255, 255), BS_SOLID); break;
        case LTGRAY_BRUSH: stock[i] = StockBrush(RGB(192, 192, 192), BS_SOLID); break;
        case GRAY_BRUSH: stock[i] = StockBrush(RGB(128, 128, 128), BS_SOLID); break;
        case DKGRAY_BRUSH: stock[i] = StockBrush(RGB(64, 64, 64), BS_SOLID); break;
        case BLACK_BRUSH: stock[i] = StockBrush(RGB(0, 0, 0), BS_SOLID); break;
        case NULL_BRUSH: stock[i] = StockBrush(0, BS_NULL); break;
        case WHITE_PEN: stock[i] = StockPen(RGB(255, 255, 255), PS_SOLID); break;
        case BLACK_PEN: stock[i] = StockPen(RGB(0, 0, 0), PS_SOLID); break;
        case NULL_PEN: stock[i] = StockPen(0, PS_NULL); break;
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: {
            LOGFONT lf;
            lf.lfHeight = -MulDiv(10, GetScreenDpi(), 72);
            std::strcpy(lf.lfFaceName, "Courier New");
            stock[i] = MakeFontData(lf);
            stock[i]->stock = true;
            break;
        }
        default: return nullptr;
        }
    }
    return stock[i].get();
}

BOOL DeleteObject(HGDIOBJ)
{
    // The data goes when its last owner lets go; a handle alone owns nothing.
    return TRUE;
}

// Returns the bytes filled in, or 0 with the buffer untouched when the handle is neither a font
// nor a bitmap or cb is smaller than the record.
int GetObject(HGDIOBJ h, int cb, void* out)
{
    if (!h || !out)
        return 0;
    if (h->kind == GdiData::Kind::Font && cb >= int(sizeof(LOGFONT))) {
        *static_cast<LOGFONT*>(out) = h->lf;
        return int(sizeof(LOGFONT));
    }
    if (h->kind == GdiData::Kind::Bitmap && cb >= int(sizeof(BITMAP))) {
        auto* bm = static_cast<BITMAP*>(out);
        *bm = BITMAP{};
        bm->bmWidth = h->image.width();
        bm->bmHeight = h->image.height();
        bm->bmBitsPixel = 32;
        bm->bmWidthBytes = bm->bmWidth * 4;
        return int(sizeof(BITMAP));
    }
    return 0;
}

// ---- screen --------------------------------------------------------------------

int GetScreenDpi() { return g_dpi; }
void SetScreenDpi(int dpi) { g_dpi = std::clamp(dpi, 72, 480); }
int GetPlatformWindowsVersion() { return 10; }
CSize GetScreenSize() { return g_screen; }
void SetScreenSize(CSize size) { g_screen = size; }

// An empty name gets the default family, and an unlisted one passes through unchanged, leaving it
// to Installed to find out whether it exists.
CString MapFontFace(LPCTSTR windowsFace)
{
    if (!windowsFace || !*windowsFace)
        return "Liberation Sans";
    for (const FaceMap& m : kFaces)
        if (strcasecmp(m.windows, windowsFace) == 0)
            return m.installed;
    return windowsFace;
}

COLORREF GetSysColor(int nIndex)
{
    // A COLORREF holds blue, green and red from the high byte down, the reverse of web notation:
    // entry 13 (COLOR_HIGHLIGHT), 0xD77800, is red 0x00, green 0x78, blue 0xD7. The position is
    // the COLOR_ index, so entries must not be moved.
    static const COLORREF kColors[] = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
    if (nIndex < 0 || nIndex >= int(std::size(kColors)))
        return 0;
    return kColors[nIndex];
}

HBRUSH GetSysColorBrush(int nIndex)
{
    // The size must equal the number of colours in GetSysColor; a colour added there needs a slot
    // here too. The table owns the brushes, so the handles stay valid while the program runs.
    static std::shared_ptr<GdiData> brushes[31];
    if (nIndex < 0 || nIndex >= 31)
        return nullptr;
    if (!brushes[nIndex])
        brushes[nIndex] = StockBrush(GetSysColor(nIndex), BS_SOLID);
    return brushes[nIndex].get();
}

int GetSystemMetrics(int nIndex)
{
    // Scales a size given for 96 DPI: 17 at 144 DPI is 25.5 and rounds to 26. Screen sizes,
    // borders, edges and the double-click distance below are returned unscaled.
    auto s = [](int px) { return MulDiv(px, GetScreenDpi(), 96); };
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXVIRTUALSCREEN: return g_screen.cx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYVIRTUALSCREEN: return g_screen.cy;
    case SM_CYFULLSCREEN: return g_screen.cy - s(63);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return s(17);
    case SM_CYCAPTION: return s(23);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return s(3);
    case SM_CXFRAME:
    case SM_CYFRAME: return s(4);
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return s(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return s(16);
    case SM_CYMENU: return s(20);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return s(15);
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

// The product is formed in 64 bits, as it can exceed an int before the division brings it back.
// Rounding is done on magnitudes and the sign put back afterwards: MulDiv(5, 1, 2) is 3 and
// MulDiv(-5, 1, 2) is -3. A zero denominator gives -1, which a caller cannot tell from a true
// result of -1.
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const long long p = (long long)nNumber * nNumerator;
    // Rounded half away from zero.
    const long long q = (p >= 0) == (nDenominator > 0) ? (std::llabs(p) + std::llabs(nDenominator) / 2) / std::llabs(nDenominator)
                                                      : -((std::llabs(p) + std::llabs(nDenominator) / 2) / std::llabs(nDenominator));
    return int(q);
}
