#pragma once
// CNewBitmapX: bitmaps of the own controls. Command symbols stand side by
// side in strips of square symbols; symbol bitmaps drawn white on black are
// recoloured for the background they are shown on, and the colour 0x800080
// is transparent everywhere (the key of TransparentBlt and of image lists).
#include <vector>

#include "platform/Gdi.h"

class CDC;

/// The transparent colour of every bitmap of the program.
inline constexpr COLORREF kTransparentColor = RGB(128, 0, 128);
/// The themed command-symbol strips: for light backgrounds (own colours),
/// for dark backgrounds (recoloured), and chosen by the background.
inline constexpr UINT kSymbolsLight = 0xFFF0;
inline constexpr UINT kSymbolsDark = 0xFFF1;
inline constexpr UINT kSymbolsAuto = 0xFFF2;
/// Symbol colour argument of LoadThemed: white, or the accent on light backgrounds.
inline constexpr COLORREF kAutoSymbolColor = 1;

class CNewBitmapX : public CBitmap
{
public:
    ~CNewBitmapX() override = default;

    /// The id the bitmap was last loaded from (first id of a strip); 0 at first.
    UINT m_resourceId = 0;

    /// Width and height; (0, 0) without a bitmap.
    CSize GetSize() const;
    /// StretchBlt of the whole bitmap (COLORONCOLOR).
    BOOL StretchDraw(CDC* dc, int left, int top, int right, int bottom);
    /// The same smoothed (HALFTONE).
    BOOL StretchDraw2(CDC* dc, int left, int top, int right, int bottom);
    /// TransparentBlt of the whole bitmap with the key 0x800080, smoothed.
    BOOL DrawTransparent(CDC* dc, int left, int top, int right, int bottom);
    /// Copies a region into \p target; a target without a bitmap gets one of
    /// the region's size and the copy lands at (0, 0).
    BOOL CopyRegion(CBitmap& target, int left, int top, int right, int bottom, int targetX, int targetY);
    /// Draws the bitmap scaled into \p rect of \p dc keeping its transparent
    /// parts; the edges blend towards \p background.
    BOOL StretchInto(CDC* dc, COLORREF background, const RECT& rect);
    /// Maps each pixel by its brightness (R+G+B)/3: black to \p dark, white
    /// to \p light, linear between.
    BOOL Recolor(COLORREF dark, COLORREF light);
    /// Joins the bitmaps side by side, then Recolor. False for an empty list
    /// or a missing bitmap.
    BOOL BuildStripFromList(const std::vector<UINT>& ids, COLORREF dark, COLORREF light);
    /// Joins the bitmaps without recolouring.
    BOOL BuildStripFromList2(const std::vector<UINT>& ids);
    /// A symbol bitmap recoloured from white on black to \p symbol on
    /// \p background (the themed strips for 0xFFF0 and 0xFFF1).
    BOOL LoadSymbols(UINT id, COLORREF background, COLORREF symbol);
    /// A symbol bitmap for \p background (see the source for the rules).
    BOOL LoadThemed(UINT id, COLORREF background, COLORREF symbol = kAutoSymbolColor);
    /// Replaces the bitmap by a scaled copy; a negative width or height
    /// follows the aspect ratio. Transparent parts stay transparent.
    BOOL Scale(COLORREF background, int width, int height);
    /// Scaled copy of a picture on white; when its top-left pixel was
    /// transparent, every white pixel of the result becomes transparent.
    BOOL ScaleTransparent(int width, int height);
    /// Every pixel of exactly \p color becomes 0x800080.
    BOOL MakeColorTransparent(COLORREF color);
    /// Every pixel of exactly \p oldColor becomes \p newColor.
    BOOL ReplaceColor(COLORREF oldColor, COLORREF newColor);
    /// Dark strokes on white become white strokes on \p color.
    BOOL TintInverted(COLORREF color);

private:
    BOOL JoinStrip(const std::vector<UINT>& ids);
    COLORREF PixelAt(int x, int y) const;
};

/// The whole bitmap at (x, y): TransparentBlt with \p key, or BitBlt when the key is 0.
BOOL DrawBitmapKeyed(CBitmap* bitmap, CDC* dc, COLORREF key, int x, int y);
/// Copies a block of \p source (the whole bitmap unless \p width and
/// \p height are both given and fit) into \p target, with the same key rule.
BOOL CopyBitmapKeyed(CBitmap* source, CBitmap* target, COLORREF key, int sourceX, int sourceY, int width, int height,
                     int targetX, int targetY);
/// The size scaled by the smaller factor of box / size (up or down); (0, 0) for an empty size.
CSize FitSizeKeepAspect(int width, int height, int boxWidth, int boxHeight);
/// A rectangle of the size placed in \p rect: 1 centre, 2 right (wins over 1),
/// 4 middle, 8 bottom (wins over 4); too large or no flag: the left or top edge.
CRect AlignRect(UINT flags, int width, int height, const RECT& rect);
