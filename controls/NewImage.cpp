/*
 * Loads pictures from files or base64 text, shrinks them and draws them through an off-screen
 * bitmap. The loaders fill the CImage base, the drawing methods do nothing while it is empty, and
 * ResizeImageFile chains a scaled load with a save.
 */
#include "controls/NewImage.h"

#include "controls/BitmapDC.h"
#include "controls/GdiplusPainter.h"
#include "foundation/MyArrays.h"

#include <algorithm>

bool CNewImage::LoadFile(const char* path, COLORREF background)
{
    Destroy();
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CGdiplusPainter painter(&screen);
    std::unique_ptr<CNewBitmapX> bitmap = painter.DrawImageFile(path, background);
    if (!bitmap)
        return false;
    Attach(static_cast<HBITMAP>(bitmap->GetSafeHandle()));
    return !IsNull();
}

bool CNewImage::LoadBase64(const char* text)
{
    // The old picture goes first, so it is lost even when the new text cannot be read.
    Destroy();
    CByteBuffer bytes;
    if (!bytes.DecodeBase64(text))
        return false;
    if (bytes.GetLength() == 0)
        return true;
    return SUCCEEDED(Load(bytes.GetData(), size_t(bytes.GetLength())));
}

bool CNewImage::LoadScaled(const char* path, int maxWidth, int maxHeight)
{
    CImage loaded;
    if (FAILED(loaded.Load(path)) || loaded.GetWidth() == 0 || loaded.GetHeight() == 0)
        return false;
    const int w = loaded.GetWidth(), h = loaded.GetHeight();
    // The smaller factor keeps the aspect: 400 x 200 into 100 x 100 gives 0.25 and so 100 x 50.
    const double f = std::min(double(maxWidth) / w, double(maxHeight) / h);
    const int nw = f <= 1 ? int(w * f) : w;
    const int nh = f <= 1 ? int(h * f) : h;
    // A very thin picture can shrink to nothing: 4000 x 1 into 100 x 100 gives height 0 and fails.
    if (nw <= 0 || nh <= 0 || !Create(nw, nh, loaded.GetBPP()))
        return false;
    CDC* dc = GetDC();
    dc->FillSolidRect(0, 0, nw, nh, RGB(255, 255, 255));
    dc->SetStretchBltMode(HALFTONE);
    loaded.StretchBlt(dc, CRect(0, 0, nw, nh), CRect(0, 0, w, h));
    ReleaseDC();
    return true;
}

void CNewImage::DrawAt(CDC* dc, int x, int y) const
{
    if (IsNull() || !dc)
        return;
    CBitmapDC mem(dc, GetWidth(), GetHeight());
    Draw(&mem, 0, 0);
    mem.BlitTo(dc, x, y);
}

void CNewImage::DrawFit(CDC* dc, COLORREF background, int left, int top, int right, int bottom) const
{
    if (IsNull() || !dc)
        return;
    CBitmapDC mem(dc, GetWidth(), GetHeight());
    // The background is filled in at the picture's own size, then stretched together with it.
    mem.FillSolidRect(0, 0, GetWidth(), GetHeight(), background);
    Draw(&mem, 0, 0);
    mem.StretchTo(dc, left, top, right, bottom);
}

bool ResizeImageFile(const char* source, const char* target, int maxWidth, int maxHeight)
{
    CNewImage image;
    // Nothing is written when loading fails, as && stops there.
    return image.LoadScaled(source, maxWidth, maxHeight) && SUCCEEDED(image.Save(target));
}
