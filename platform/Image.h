#pragma once
// CImage: a picture held as a bitmap (from a file, from bytes, or made
// empty), drawn with its transparent colour or its alpha channel.
#include "platform/Dc.h"
#include "platform/Gdi.h"

#include <memory>

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

class CImage
{
public:
    CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    virtual ~CImage();

    bool IsNull() const;
    void Destroy();
    /// Reads a BMP, PNG, JPEG or GIF file as it is stored (no EXIF turn).
    HRESULT Load(LPCTSTR path);
    /// The same from bytes in memory (what the system reads from a stream).
    HRESULT Load(const void* data, size_t size);
    /// An empty picture; \p bpp 32 keeps an alpha channel, other depths are opaque.
    BOOL Create(int nWidth, int nHeight, int nBPP, DWORD dwFlags = 0);
    /// Writes PNG, JPEG or BMP by the file's ending.
    HRESULT Save(LPCTSTR path) const;

    int GetWidth() const;
    int GetHeight() const;
    /// 32 for pictures with an alpha channel, else 24 (or the depth given to Create).
    int GetBPP() const;
    /// A memory DC that draws into the picture; release it with ReleaseDC.
    CDC* GetDC() const;
    void ReleaseDC() const;
    /// Takes \p hBitmap's data as the picture (shared, see Gdi.h).
    void Attach(HBITMAP hBitmap);
    HBITMAP Detach();
    operator HBITMAP() const;
    /// The colour drawn as transparent by Draw; CLR_INVALID: none. Returns the old one.
    COLORREF SetTransparentColor(COLORREF color);
    COLORREF GetTransparentColor() const { return m_transparent; }
    void SetHasAlphaChannel(bool hasAlpha) { m_hasAlpha = hasAlpha; }

    /// Draws the source rectangle into the target: TransparentBlt with the
    /// transparent colour, blending with the alpha channel of 32-bit pictures,
    /// else StretchBlt.
    BOOL Draw(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
              int nSrcHeight) const;
    BOOL Draw(CDC* pDC, const RECT& rectDest, const RECT& rectSrc) const;
    BOOL Draw(CDC* pDC, const RECT& rectDest) const;
    BOOL Draw(CDC* pDC, int xDest, int yDest) const;
    BOOL StretchBlt(CDC* pDC, const RECT& rectDest, const RECT& rectSrc, DWORD dwROP = SRCCOPY) const;
    BOOL StretchBlt(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, DWORD dwROP = SRCCOPY) const;
    BOOL TransparentBlt(CDC* pDC, const RECT& rectDest, UINT crTransparent) const;

protected:
    bool FromQImageData(std::shared_ptr<GdiData> data, int bpp);
    CBitmap m_bitmap;
    int m_bpp = 0;
    bool m_hasAlpha = false;
    COLORREF m_transparent = CLR_INVALID;
    mutable std::unique_ptr<CDC> m_dc;
};
