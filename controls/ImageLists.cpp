/*
 * Turns symbol strips into masked image lists and draws from such lists. The functions that build
 * a list from a bitmap id delete the old list first, so it is gone even when they fail; then they
 * load the strip in the wanted colours, bring it to the requested height and add it in one call,
 * which cuts it into images of the list's width. The drawing helpers take their measures from the
 * list itself.
 */
#include "controls/ImageLists.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "foundation/UiUtil.h"

bool CreateImageListFromBitmap(CImageList& list, UINT id, COLORREF background, COLORREF symbol, int size)
{
    list.DeleteImageList();
    CNewBitmapX bitmap;
    if (!bitmap.LoadSymbols(id, background, symbol))
        return false;
    const CSize s = bitmap.GetSize();
    if (size < 0 || size == s.cy) {
        bitmap.MakeColorTransparent(background);
        size = s.cy;
    } else {
        bitmap.Scale(background, -1, size);
    }
    if (size <= 0 || !list.Create(size, size, ILC_COLOR24 | ILC_MASK, s.cx / size, 1))
        return false;
    list.Add(&bitmap, kTransparentColor);
    return true;
}

bool CreateThemedImageList(CImageList& list, UINT id, COLORREF background, int size)
{
    list.DeleteImageList();
    CNewBitmapX bitmap;
    if (size == 0 || !bitmap.LoadThemed(id, background, kAutoSymbolColor))
        return false;
    const CSize s = bitmap.GetSize();
    // Resolved before the comparison below, so a strip wanted at its own height is not scaled.
    if (size < 0)
        size = s.cy;
    if (s.cy != size)
        bitmap.Scale(background, -1, size);
    const CSize scaled = bitmap.GetSize();
    // The height is tested before it divides. The quotient is the initial capacity: a strip of 240
    // x 24 gives 10.
    if (size <= 0 || scaled.cy <= 0 || !list.Create(size, size, ILC_COLOR24 | ILC_MASK, scaled.cx / scaled.cy, 1))
        return false;
    list.Add(&bitmap, kTransparentColor);
    return true;
}

bool CreateHighlightImageList(CImageList& list, UINT id, COLORREF background, int size)
{
    list.DeleteImageList();
    // A luminance of exactly 160 still counts as dark and gets lighter symbols.
    const COLORREF symbol = AddToColor(background, GetLuminance(background) > 160 ? -128 : 128);
    CNewBitmapX bitmap;
    // A negative size fails here; it does not stand for the bitmap's height.
    if (size <= 0 || !bitmap.LoadThemed(id, background, symbol))
        return false;
    bitmap.Scale(background, -1, size);
    if (!list.Create(size, size, ILC_COLOR24 | ILC_MASK, bitmap.GetSize().cx / size, 1))
        return false;
    list.Add(&bitmap, kTransparentColor);
    return true;
}

CSize GetImageListImageSize(const CImageList& list)
{
    if (!list.GetSafeHandle() || list.GetImageCount() == 0)
        return CSize(0, 0);
    int cx = 0, cy = 0;
    list.GetIconSize(&cx, &cy);
    return CSize(cx, cy);
}

bool AddBitmapToImageList(CImageList& list, CBitmap& bitmap)
{
    if (!bitmap.GetSafeHandle())
        return false;
    // The image size of a list is fixed when it is created, so the first bitmap decides it for
    // those added later.
    if (!list.GetSafeHandle() || list.GetImageCount() == 0) {
        const CSize s = bitmap.GetSize();
        list.DeleteImageList();
        if (!list.Create(s.cx, s.cy, ILC_COLOR24 | ILC_MASK, 1, 1))
            return false;
    }
    return list.Add(&bitmap, kTransparentColor) >= 0;
}

void DrawImageListImageScaled(CImageList& list, CDC* dc, int index, COLORREF background, int size, int x, int y)
{
    const CSize s = GetImageListImageSize(list);
    if (!dc || s.cx <= 0)
        return;
    // The image is drawn at its own size off screen, because the list's Draw does not scale, and
    // only the finished square is stretched.
    CBitmapDC mem(dc, s.cx, s.cy);
    mem.FillSolidRect(0, 0, s.cx, s.cy, background);
    list.Draw(&mem, index, CPoint(0, 0), ILD_NORMAL);
    mem.StretchTo(dc, x, y, x + size, y + size);
}

int DrawImageListRepeated(CImageList& list, CDC* dc, int index, UINT style, int count, int x, int y)
{
    // The image width is the step: three images 16 wide from x = 10 land at 10, 26 and 42, and the
    // result is 48.
    const CSize s = GetImageListImageSize(list);
    for (int i = 0; i < count; ++i)
        list.Draw(dc, index, CPoint(x + i * s.cx, y), style);
    return count * s.cx;
}
