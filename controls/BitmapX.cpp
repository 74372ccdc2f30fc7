/*
 * Draws, copies, scales and recolours bitmaps and assembles symbol strips from several resources.
 * The work runs through short-lived memory DCs, and pixels of kTransparentColor count as
 * see-through. Loading ends in JoinStrip or CopyRegion, followed by Recolor where a symbol is to
 * take the caller's colours; scaling flattens the picture onto a plain colour first and brings the
 * transparency back afterwards. A bitmap can be selected into only one DC at a time, which is why
 * many steps stand in a block of their own: the DC must end before the next one takes the same
 * bitmap.
 */
#include "controls/BitmapX.h"

#include "controls/DesignTable.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>
#include <new>

namespace {

/// A memory DC with \p bitmap selected for the lifetime of the object.
class BitmapDc : public CDC
{
public:
    // Without a bitmap the DC keeps its default one, so callers check the handle or size
    // beforehand.
    explicit BitmapDc(CBitmap* bitmap)
    {
        CreateCompatibleDC(nullptr);
        if (bitmap && bitmap->GetSafeHandle())
            SelectObject(bitmap);
    }
};

// Whatever the bitmap held is dropped first, so a caller that still needs the old picture must
// have moved or copied it before.
bool MakeBitmap(CBitmap& bitmap, int width, int height, COLORREF fill)
{
    bitmap.DeleteObject();
    if (!bitmap.CreateCompatibleBitmap(nullptr, width, height))
        return false;
    BitmapDc dc(&bitmap);
    dc.FillSolidRect(0, 0, width, height, fill);
    return true;
}

// Blends one colour channel: 50 and 200 with m = 0.5 give 125. Fractions are cut off, and the
// upper limit keeps the value within a byte.
BYTE Mix(int dark, int light, double m)
{
    return BYTE(std::min(255.0, dark * (1.0 - m) + light * m));
}

}  // namespace

// ---- free functions ---------------------------------------------------------------------

BOOL DrawBitmapKeyed(CBitmap* bitmap, CDC* dc, COLORREF key, int x, int y)
{
    if (!bitmap || !bitmap->GetSafeHandle() || !dc)
        return FALSE;
    const CSize s = bitmap->GetSize();
    BitmapDc src(bitmap);
    // Key 0 stands for "no key", so black cannot be chosen as the transparent colour here.
    if (key != 0)
        return dc->TransparentBlt(x, y, s.cx, s.cy, &src, 0, 0, s.cx, s.cy, key);
    return dc->BitBlt(x, y, s.cx, s.cy, &src, 0, 0, SRCCOPY);
}

BOOL CopyBitmapKeyed(CBitmap* source, CBitmap* target, COLORREF key, int sourceX, int sourceY, int width, int height,
                     int targetX, int targetY)
{
    if (!source || !source->GetSafeHandle() || !target || !target->GetSafeHandle())
        return FALSE;
    const CSize s = source->GetSize();
    // A size of zero, or one larger than the source, means the whole source from its top left
    // corner; the target position stays as given. Callers pass zeros to copy everything.
    if (width == 0 || height == 0 || s.cx < width || s.cy < height) {
        sourceX = sourceY = 0;
        width = s.cx;
        height = s.cy;
    }
    BitmapDc src(source);
    BitmapDc dst(target);
    if (key != 0)
        return dst.TransparentBlt(targetX, targetY, width, height, &src, sourceX, sourceY, width, height, key);
    return dst.BitBlt(targetX, targetY, width, height, &src, sourceX, sourceY, SRCCOPY);
}

CSize FitSizeKeepAspect(int width, int height, int boxWidth, int boxHeight)
{
    if (width == 0 || height == 0)
        return CSize(0, 0);
    // The smaller factor wins so that both sides fit: 200 x 100 in a box of 50 x 50 gives
    // min(0.25, 0.5) and thus 50 x 25. Smaller pictures are enlarged by the same rule.
    const double f = std::min(double(boxWidth) / width, double(boxHeight) / height);
    return CSize(int(width * f), int(height * f));
}

// Bit 1 centres and bit 2 aligns right, bit 4 centres vertically and bit 8 aligns at the bottom; 2
// wins over 1 and 8 over 4. A width of 20 in a rectangle from 0 to 100 with bit 1 starts at 40. A
// side larger than the rectangle starts at its left or top edge and runs past the other.
CRect AlignRect(UINT flags, int width, int height, const RECT& rect)
{
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    int x = rect.left, y = rect.top;
    if (width <= rw) {
        if (flags & 2)
            x = rect.right - width;
        else if (flags & 1)
            x = rect.left + (rw - width) / 2;
    }
    if (height <= rh) {
        if (flags & 8)
            y = rect.bottom - height;
        else if (flags & 4)
            y = rect.top + (rh - height) / 2;
    }
    return CRect(x, y, x + width, y + height);
}

// ---- CNewBitmapX ----------------------------------------------------------------------------

CSize CNewBitmapX::GetSize() const
{
    // Zero for an empty object lets callers test the size instead of the handle.
    return GetSafeHandle() ? CBitmap::GetSize() : CSize(0, 0);
}

// Sets up a DC for each call, so it suits single probes rather than loops. The bitmap must not be
// selected into another DC meanwhile.
COLORREF CNewBitmapX::PixelAt(int x, int y) const
{
    BitmapDc dc(const_cast<CNewBitmapX*>(this));
    return dc.GetPixel(x, y);
}

BOOL CNewBitmapX::StretchDraw(CDC* dc, int left, int top, int right, int bottom)
{
    if (!GetSafeHandle() || !dc)
        return FALSE;
    const CSize s = GetSize();
    BitmapDc src(this);
    // This mode drops surplus rows and columns when shrinking, so no mixed colours arise;
    // StretchDraw2 averages them instead, which looks smoother but changes colours.
    const int old = dc->SetStretchBltMode(COLORONCOLOR);
    const BOOL ok = dc->StretchBlt(left, top, right - left, bottom - top, &src, 0, 0, s.cx, s.cy, SRCCOPY);
    dc->SetStretchBltMode(old);
    return ok;
}

BOOL CNewBitmapX::StretchDraw2(CDC* dc, int left, int top, int right, int bottom)
{
    if (!GetSafeHandle() || !dc)
        return FALSE;
    const CSize s = GetSize();
    BitmapDc src(this);
    const int old = dc->SetStretchBltMode(HALFTONE);
    const BOOL ok = dc->StretchBlt(left, top, right - left, bottom - top, &src, 0, 0, s.cx, s.cy, SRCCOPY);
    dc->SetStretchBltMode(old);
    return ok;
}

BOOL CNewBitmapX::DrawTransparent(CDC* dc, int left, int top, int right, int bottom)
{
    if (!GetSafeHandle() || !dc)
        return FALSE;
    const CSize s = GetSize();
    BitmapDc src(this);
    // Saving both DCs lets the stretch modes set below be undone in one step, whatever they were.
    const int saved = dc->SaveDC();
    const int savedSrc = src.SaveDC();
    dc->SetStretchBltMode(HALFTONE);
    src.SetStretchBltMode(HALFTONE);
    const BOOL ok = dc->TransparentBlt(left, top, right - left, bottom - top, &src, 0, 0, s.cx, s.cy, kTransparentColor);
    src.RestoreDC(savedSrc);
    dc->RestoreDC(saved);
    return ok;
}

BOOL CNewBitmapX::CopyRegion(CBitmap& target, int left, int top, int right, int bottom, int targetX, int targetY)
{
    if (!GetSafeHandle())
        return FALSE;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return FALSE;
    // An empty target gets a bitmap of exactly the region's size, and the target position is then
    // ignored. LoadThemed relies on this when it has deleted its own bitmap beforehand.
    if (!target.GetSafeHandle()) {
        if (!target.CreateCompatibleBitmap(nullptr, w, h))
            return FALSE;
        targetX = targetY = 0;
    }
    BitmapDc src(this);
    BitmapDc dst(&target);
    return dst.BitBlt(targetX, targetY, w, h, &src, left, top, SRCCOPY);
}

// Works in three steps: flatten onto the background, stretch smoothly, then copy everything but
// the background over a ground of kTransparentColor. The picture's own pixels that equal the
// background therefore become transparent too.
BOOL CNewBitmapX::StretchInto(CDC* dc, COLORREF background, const RECT& rect)
{
    const CSize s = GetSize();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!dc || s.cx <= 0 || s.cy <= 0 || w <= 0 || h <= 0)
        return FALSE;
    // Transparent parts take the background, so halftone edges blend into it.
    CBitmap flat;
    if (!MakeBitmap(flat, s.cx, s.cy, background))
        return FALSE;
    {
        // This DC has to end before the stretch below selects the same bitmap again.
        BitmapDc f(&flat);
        DrawBitmapKeyed(this, &f, kTransparentColor, 0, 0);
    }
    CBitmap stretched;
    if (!MakeBitmap(stretched, w, h, background))
        return FALSE;
    {
        BitmapDc f(&flat);
        BitmapDc st(&stretched);
        st.SetStretchBltMode(HALFTONE);
        st.StretchBlt(0, 0, w, h, &f, 0, 0, s.cx, s.cy, SRCCOPY);
    }
    // What is still exactly the background becomes transparent again.
    dc->FillSolidRect(&rect, kTransparentColor);
    // Edge pixels mixed with the background differ from it and are copied; only exact matches
    // leave the ground visible.
    BitmapDc st(&stretched);
    return dc->TransparentBlt(rect.left, rect.top, w, h, &st, 0, 0, w, h, background);
}

// Maps brightness to a colour between two ends: black becomes dark, white becomes light, grey a
// blend. A grey of 51 gives m = 0.2, so a channel going from 100 to 200 becomes 120. The original
// hue is lost, as only the average of the three channels counts.
BOOL CNewBitmapX::Recolor(COLORREF dark, COLORREF light)
{
    if (!GetSafeHandle())
        return FALSE;
    BITMAP bm;
    GetBitmap(&bm);
    // Bytes per pixel taken from the row length: 10 pixels in 40 bytes give 4, in 20 bytes give 2,
    // which is too few for separate colour bytes.
    const int bpp = bm.bmWidthBytes / std::max<LONG>(bm.bmWidth, 1);
    if (bpp < 3) {
        // Other depths pixel by pixel through a DC.
        BitmapDc dc(this);
        for (int y = 0; y < bm.bmHeight; ++y)
            for (int x = 0; x < bm.bmWidth; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                const int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                const double m = v / 255.0;
                // The two ends are taken over directly, without rounding. The average is a whole
                // number, so nearly black pixels such as RGB(1, 1, 0) count as 0.
                const COLORREF n = v == 0 ? dark
                                 : v >= 255 ? light
                                 : RGB(Mix(GetRValue(dark), GetRValue(light), m), Mix(GetGValue(dark), GetGValue(light), m),
                                       Mix(GetBValue(dark), GetBValue(light), m));
                dc.SetPixelV(x, y, n);
            }
        return TRUE;
    }
    const size_t size = size_t(bm.bmHeight) * size_t(bm.bmWidthBytes);
    std::vector<BYTE> bits;
    // When the memory for the pixels is lacking, the bitmap is still unchanged and the caller gets
    // FALSE.
    try {
        bits.resize(size);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    GetBitmapBits(DWORD(size), bits.data());
    // The colour bytes lie in the order blue, green, red; with four bytes per pixel the fourth is
    // left as it was.
    for (size_t i = 0; i + 2 < size; i += size_t(bpp)) {
        BYTE& b = bits[i];
        BYTE& g = bits[i + 1];
        BYTE& r = bits[i + 2];
        const int v = (r + g + b) / 3;
        if (v == 0) {
            r = BYTE(GetRValue(dark));
            g = BYTE(GetGValue(dark));
            b = BYTE(GetBValue(dark));
        } else if (v >= 255) {
            r = BYTE(GetRValue(light));
            g = BYTE(GetGValue(light));
            b = BYTE(GetBValue(light));
        } else {
            const double m = v / 255.0;
            r = Mix(GetRValue(dark), GetRValue(light), m);
            g = Mix(GetGValue(dark), GetGValue(light), m);
            b = Mix(GetBValue(dark), GetBValue(light), m);
        }
    }
    // The loop changed only the copy; without this call the bitmap would keep its old colours.
    SetBitmapBits(DWORD(size), bits.data());
    return TRUE;
}

// Places the parts side by side: widths of 64, 32 and 16 give 112 in all and offsets of 0, 64 and
// 96. Every part is loaded before the own bitmap is deleted, so a missing one leaves the old
// picture in place.
BOOL CNewBitmapX::JoinStrip(const std::vector<UINT>& ids)
{
    if (ids.empty())
        return FALSE;   // nothing to join
    m_resourceId = ids.front();
    std::vector<CNewBitmapX> parts(ids.size());
    int width = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!parts[i].LoadBitmap(ids[i]))
            return FALSE;
        width += parts[i].GetSize().cx;
    }
    // The first part sets the height; what reaches below it in a taller part is cut off.
    const int height = parts.front().GetSize().cy;
    DeleteObject();
    if (!CreateCompatibleBitmap(nullptr, width, height))
        return FALSE;
    int x = 0;
    for (CNewBitmapX& part : parts) {
        CopyBitmapKeyed(&part, this, 0, 0, 0, 0, 0, x, 0);
        x += part.GetSize().cx;
    }
    return TRUE;
}

BOOL CNewBitmapX::BuildStripFromList(const std::vector<UINT>& ids, COLORREF dark, COLORREF light)
{
    // Recolouring runs only on a complete strip; the two-colour scheme expects parts drawn in
    // white on black.
    return JoinStrip(ids) && Recolor(dark, light);
}

BOOL CNewBitmapX::BuildStripFromList2(const std::vector<UINT>& ids) { return JoinStrip(ids); }

BOOL CNewBitmapX::LoadSymbols(UINT id, COLORREF background, COLORREF symbol)
{
    // The light strip keeps its own colours, so the caller's symbol colour has no effect on it.
    if (id == kSymbolsLight)
        return LoadThemed(kSymbolsLight, background, kAutoSymbolColor);
    if (id == kSymbolsDark)
        return LoadThemed(kSymbolsDark, background, symbol);
    m_resourceId = id;
    DeleteObject();
    if (!LoadBitmap(id))
        return FALSE;
    return Recolor(background, symbol);
}

BOOL CNewBitmapX::LoadThemed(UINT id, COLORREF background, COLORREF symbol)
{
    // For the strips JoinStrip later overwrites this with the id of their first part.
    m_resourceId = id;
    const int lum = GetLuminance(background);
    // The automatic colour is white up to a luminance of 230 and a design colour on brighter
    // backgrounds.
    if (symbol == kAutoSymbolColor)
        symbol = lum <= 230 ? RGB(255, 255, 255) : GetDesignColor(35);
    const bool metro = GetDesignFlag(6) == 2;
    // Chosen by the background: a luminance of 128 still gives the dark strip, 129 the light one.
    // The two checks below then treat the result like a direct request.
    if (id == kSymbolsAuto)
        id = lum <= 128 ? kSymbolsDark : kSymbolsLight;
    if (id == kSymbolsDark)
        return BuildStripFromList({metro ? UINT(GetDesignId(19)) : 24671u, metro ? UINT(GetDesignId(20)) : 24692u, 24721u},
                                  background, symbol);
    if (id == kSymbolsLight)
        return BuildStripFromList2(
            {metro ? UINT(GetDesignId(17)) : 24676u, metro ? UINT(GetDesignId(18)) : 24693u, 24722u});
    // Loaded into a separate object, so that a missing resource leaves the present picture alone.
    CNewBitmapX loaded;
    if (!loaded.LoadBitmap(id))
        return FALSE;
    const CSize s = loaded.GetSize();
    // Leaves this object empty on purpose: CopyRegion then creates the bitmap in the size of the
    // part it copies.
    DeleteObject();
    // A bitmap of 64 x 32 is taken as two halves of 32 x 32 when the pixel at (32, 0), the corner
    // of the second half, is black.
    if (s.cx == 2 * s.cy && (loaded.PixelAt(s.cx / 2, 0) & 0xFFFFFF) == 0) {
        // Two halves: the symbol in its own colours, and white on black.
        if (GetDesignFlag(6) <= 0 || background == RGB(255, 255, 255))
            return loaded.CopyRegion(*this, 0, 0, s.cx / 2, s.cy, 0, 0);
        return loaded.CopyRegion(*this, s.cx / 2, 0, s.cx, s.cy, 0, 0) && Recolor(background, symbol);
    }
    // A black corner marks a symbol drawn on black, to be recoloured; other pictures keep their
    // colours.
    const bool recolour = (loaded.PixelAt(0, 0) & 0xFFFFFF) == 0;
    if (!loaded.CopyRegion(*this, 0, 0, s.cx, s.cy, 0, 0))
        return FALSE;
    return recolour ? Recolor(background, symbol) : TRUE;
}

// A negative side is derived from the other in proportion: for 64 x 32, width -1 and height 16
// give 32 x 16. A side of zero, given or arising from rounding down, ends in FALSE with the
// picture unchanged.
BOOL CNewBitmapX::Scale(COLORREF background, int width, int height)
{
    const CSize s = GetSize();
    if (s.cx <= 0 || s.cy <= 0)
        return FALSE;
    if (width > 0 && height < 0)
        height = int(double(width) / s.cx * s.cy);
    else if (width <= 0 && height <= 0)
        return FALSE;
    else if (width < 0 && height > 0)
        width = int(double(height) / s.cy * s.cx);
    if (width <= 0 || height <= 0)
        return FALSE;
    // Keeps the old picture reachable while this object receives a new bitmap of the target size.
    CNewBitmapX old;
    old.Attach(GetSafeHandle());
    DeleteObject();
    if (!MakeBitmap(*this, width, height, background))
        return FALSE;
    BitmapDc dc(this);
    // Parts showing nothing but background end up as kTransparentColor, not as the background
    // colour itself.
    return old.StretchInto(&dc, background, CRect(0, 0, width, height));
}

// Unlike Scale it takes no background: transparent parts are flattened onto white, so smoothed
// edges blend towards white. Negative sides are derived as there.
BOOL CNewBitmapX::ScaleTransparent(int width, int height)
{
    const CSize s = GetSize();
    if (width == 0 || height == 0 || s.cx <= 0 || s.cy <= 0)
        return FALSE;
    if (height < 0)
        height = int(double(width) / s.cx * s.cy);
    if (width < 0)
        width = int(double(height) / s.cy * s.cx);
    if (width <= 0 || height <= 0)
        return FALSE;
    // Has to be read now, because flattening onto white removes the colour it looks for.
    const bool transparentCorner = (PixelAt(0, 0) & 0xFFFFFF) == kTransparentColor;
    CBitmap white;
    if (!MakeBitmap(white, s.cx, s.cy, RGB(255, 255, 255)))
        return FALSE;
    {
        BitmapDc w(&white);
        DrawBitmapKeyed(this, &w, kTransparentColor, 0, 0);
    }
    // Drops the own picture, which by now lives on in the white copy.
    if (!MakeBitmap(*this, width, height, RGB(255, 255, 255)))
        return FALSE;
    {
        BitmapDc dst(this);
        BitmapDc src(&white);
        dst.SetStretchBltMode(HALFTONE);
        dst.StretchBlt(0, 0, width, height, &src, 0, 0, s.cx, s.cy, SRCCOPY);
    }
    // White turns transparent only if the corner was transparent before; pure white inside the
    // picture then goes with it.
    return transparentCorner ? ReplaceColor(RGB(255, 255, 255), kTransparentColor) : TRUE;
}

BOOL CNewBitmapX::MakeColorTransparent(COLORREF color) { return ReplaceColor(color, kTransparentColor); }

BOOL CNewBitmapX::ReplaceColor(COLORREF oldColor, COLORREF newColor)
{
    const CSize s = GetSize();
    if (s.cx <= 0 || s.cy <= 0)
        return FALSE;
    // No pixel loop: the old pixels are the ones a keyed copy leaves out.
    CBitmap copy;
    if (!copy.CreateCompatibleBitmap(nullptr, s.cx, s.cy))
        return FALSE;
    // Key 0 and the zero size make this a plain copy of the whole picture, which the fill below
    // would otherwise destroy.
    CopyBitmapKeyed(this, &copy, 0, 0, 0, 0, 0, 0, 0);
    BitmapDc dst(this);
    dst.FillSolidRect(0, 0, s.cx, s.cy, newColor);
    BitmapDc src(&copy);
    // Copies back all but the old colour, so the new colour shows through exactly where the old
    // one was.
    return dst.TransparentBlt(0, 0, s.cx, s.cy, &src, 0, 0, s.cx, s.cy, oldColor);
}

// Turns black into white and white into the given colour, with blends between: a grey of 51 gives
// 204 in a channel where the colour has 0. Transparent pixels are flattened to white first and so
// take the full colour as well.
BOOL CNewBitmapX::TintInverted(COLORREF color)
{
    const CSize s = GetSize();
    if (s.cx <= 0 || s.cy <= 0)
        return FALSE;
    CBitmap white;
    if (!MakeBitmap(white, s.cx, s.cy, RGB(255, 255, 255)))
        return FALSE;
    {
        BitmapDc w(&white);
        DrawBitmapKeyed(this, &w, kTransparentColor, 0, 0);
    }
    DeleteObject();
    // From here on this object holds the flattened copy; the DC that drew it has ended, so it can
    // be selected again below.
    Attach(white.GetSafeHandle());
    white.DeleteObject();
    BitmapDc dc(this);
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            const int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
            const double m = v / 255.0;
            const COLORREF n = v == 0 ? RGB(255, 255, 255)
                             : v >= 255 ? color
                             : RGB(Mix(255, GetRValue(color), m), Mix(255, GetGValue(color), m),
                                   Mix(255, GetBValue(color), m));
            dc.SetPixelV(x, y, n);
        }
    return TRUE;
}
