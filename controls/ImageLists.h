#pragma once
// Image lists of symbol strips: 24-bit images with the mask colour 0x800080,
// square, growing by one.
#include "platform/ImageList.h"

class CDC;

/// A list of the symbols of bitmap \p id recoloured to \p symbol on
/// \p background (LoadSymbols), \p size pixels square (< 0: the bitmap's height).
bool CreateImageListFromBitmap(CImageList& list, UINT id, COLORREF background, COLORREF symbol, int size);
/// A list of the themed symbols for \p background (LoadThemed with the
/// automatic symbol colour); \p size < 0: the bitmap's height; 0 fails.
bool CreateThemedImageList(CImageList& list, UINT id, COLORREF background, int size);
/// As CreateThemedImageList with symbols 128 darker (light backgrounds) or
/// lighter than \p background.
bool CreateHighlightImageList(CImageList& list, UINT id, COLORREF background, int size);
/// Width and height of image 0; (0, 0) for a missing or empty list.
CSize GetImageListImageSize(const CImageList& list);
/// Adds \p bitmap masked; an empty list is made with the bitmap's size first.
bool AddBitmapToImageList(CImageList& list, CBitmap& bitmap);
/// Draws image \p index on \p background and stretches it into the square
/// (x, y, x + size, y + size).
void DrawImageListImageScaled(CImageList& list, CDC* dc, int index, COLORREF background, int size, int x, int y);
/// Draws image \p index \p count times side by side; the width drawn.
int DrawImageListRepeated(CImageList& list, CDC* dc, int index, UINT style, int count, int x, int y);
