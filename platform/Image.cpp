/*
 * Holds a picture as a bitmap object and draws it through a memory DC. Loading, creating and
 * attaching first destroy the old content, then store the bitmap with its bit depth and alpha
 * flag. Drawing selects the bitmap into a DC that is made on first use and kept, and the alpha
 * flag and transparent colour decide which blit is used. That DC must go before the bitmap is
 * deleted or detached.
 */
#include "platform/Image.h"

#include "platform/GdiPrivate.h"
#include "platform/QtBridge.h"

#include <QBuffer>
#include <QImageReader>

namespace {

QImage ReadImage(QImageReader& reader)
{
    // Pixels are kept as stored in the file: an orientation tag is not applied, unlike in
    // Gdiplus::Image.
    reader.setAutoTransform(false);
    return reader.read();
}

}  // namespace

CImage::CImage() = default;
CImage::~CImage() { Destroy(); }

bool CImage::IsNull() const { return !m_bitmap.GetSafeHandle(); }

void CImage::Destroy()
{
    // The DC still has the bitmap selected, so it is released before the bitmap is deleted.
    ReleaseDC();
    m_bitmap.DeleteObject();
    m_bpp = 0;
    m_hasAlpha = false;
    m_transparent = CLR_INVALID;
}

// The pixel data is always 32 bits wide, so bpp is passed separately to record the nominal depth;
// 32 here means that the picture has alpha.
bool CImage::FromQImageData(std::shared_ptr<GdiData> data, int bpp)
{
    if (!data)
        return false;
    m_bitmap.Attach(data.get());
    m_bpp = bpp;
    m_hasAlpha = bpp == 32;
    return true;
}

HRESULT CImage::Load(LPCTSTR path)
{
    // The old picture is gone even if loading then fails, and the image is left null.
    Destroy();
    QImageReader reader(ToQt(path));
    const QImage img = ReadImage(reader);
    if (img.isNull())
        return E_FAIL;
    return FromQImageData(MakeBitmapData(img), img.hasAlphaChannel() ? 32 : 24) ? S_OK : E_FAIL;
}

HRESULT CImage::Load(const void* data, size_t size)
{
    Destroy();
    if (!data || size == 0)
        return E_FAIL;
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage img = ReadImage(reader);
    if (img.isNull())
        return E_FAIL;
    return FromQImageData(MakeBitmapData(img), img.hasAlphaChannel() ? 32 : 24) ? S_OK : E_FAIL;
}

// A negative height is accepted and only its absolute value is used; the sign is not kept. The
// flags argument is ignored.
BOOL CImage::Create(int nWidth, int nHeight, int nBPP, DWORD)
{
    Destroy();
    if (nWidth <= 0 || nHeight == 0)
        return FALSE;
    const bool alpha = nBPP == 32;
    QImage img(nWidth, std::abs(nHeight), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it starts fully transparent with alpha and black
    // without.
    img.fill(alpha ? Qt::transparent : Qt::black);
    FromQImageData(MakeBitmapData(img), nBPP);
    m_hasAlpha = alpha;
    return TRUE;
}

HRESULT CImage::Save(LPCTSTR path) const
{
    return !IsNull() && m_bitmap.GetSafeHandle()->image.save(ToQt(path)) ? S_OK : E_FAIL;
}

int CImage::GetWidth() const { return IsNull() ? 0 : m_bitmap.GetSafeHandle()->image.width(); }
int CImage::GetHeight() const { return IsNull() ? 0 : m_bitmap.GetSafeHandle()->image.height(); }
int CImage::GetBPP() const { return IsNull() ? 0 : m_bpp; }

// The DC belongs to this object and is reused by later calls until ReleaseDC, Destroy or Detach
// drops it. Callers must not delete it.
CDC* CImage::GetDC() const
{
    if (IsNull())
        return nullptr;
    if (!m_dc) {
        m_dc = std::make_unique<CDC>();
        m_dc->CreateCompatibleDC(nullptr);
        m_dc->SelectObject(const_cast<CBitmap*>(&m_bitmap));
    }
    return m_dc.get();
}

void CImage::ReleaseDC() const { m_dc.reset(); }

void CImage::Attach(HBITMAP hBitmap)
{
    Destroy();
    if (hBitmap && m_bitmap.Attach(hBitmap)) {
        // The depth is derived from the image: 32 with an alpha channel, otherwise 24.
        m_bpp = hBitmap->image.hasAlphaChannel() ? 32 : 24;
        m_hasAlpha = m_bpp == 32;
    }
}

HBITMAP CImage::Detach()
{
    // Frees the bitmap from the cached DC before the handle passes to the caller.
    ReleaseDC();
    m_bpp = 0;
    return static_cast<HBITMAP>(m_bitmap.Detach());
}

CImage::operator HBITMAP() const { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }

COLORREF CImage::SetTransparentColor(COLORREF color)
{
    const COLORREF old = m_transparent;
    m_transparent = color;
    return old;
}

// A transparent colour takes precedence over alpha: once one is set, TransparentBlt is used even
// for a 32-bit picture. With neither, the pixels are copied as they are.
BOOL CImage::Draw(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight) const
{
    if (IsNull() || !pDC)
        return FALSE;
    CDC* src = GetDC();
    if (m_transparent != CLR_INVALID)
        return pDC->TransparentBlt(xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight,
                                   m_transparent);
    if (m_hasAlpha) {
        BLENDFUNCTION bf;
        bf.AlphaFormat = AC_SRC_ALPHA;
        return pDC->AlphaBlend(xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight, bf);
    }
    return pDC->StretchBlt(xDest, yDest, nDestWidth, nDestHeight, src, xSrc, ySrc, nSrcWidth, nSrcHeight, SRCCOPY);
}

BOOL CImage::Draw(CDC* pDC, const RECT& d, const RECT& s) const
{
    // Edges become a corner and a size: (10, 20, 110, 70) is drawn at (10, 20), 100 wide and 50
    // high.
    return Draw(pDC, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                s.bottom - s.top);
}

BOOL CImage::Draw(CDC* pDC, const RECT& d) const
{
    return Draw(pDC, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, GetWidth(), GetHeight());
}

BOOL CImage::Draw(CDC* pDC, int xDest, int yDest) const
{
    return Draw(pDC, xDest, yDest, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}

// Applies the raster operation directly, without regard to alpha or the transparent colour.
BOOL CImage::StretchBlt(CDC* pDC, const RECT& d, const RECT& s, DWORD dwROP) const
{
    if (IsNull() || !pDC)
        return FALSE;
    return pDC->StretchBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, GetDC(), s.left, s.top,
                           s.right - s.left, s.bottom - s.top, dwROP);
}

BOOL CImage::StretchBlt(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP) const
{
    return StretchBlt(pDC, CRect(xDest, yDest, xDest + nDestWidth, yDest + nDestHeight),
                      CRect(0, 0, GetWidth(), GetHeight()), dwROP);
}

// Uses the colour passed in for this call and leaves the stored transparent colour unchanged.
BOOL CImage::TransparentBlt(CDC* pDC, const RECT& d, UINT crTransparent) const
{
    if (IsNull() || !pDC)
        return FALSE;
    return pDC->TransparentBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, GetDC(), 0, 0, GetWidth(),
                               GetHeight(), crTransparent);
}
