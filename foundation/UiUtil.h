#pragma once
// Small shared rules of the own controls: lightening and darkening colours
// for contrast, lengths that follow the screen's dpi, the dialog base units
// of the interface font, a vertical gradient, and one-line interface texts.
#include <cstdint>
#include <utility>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class QPainter;

/// Rec. 709 luminance 0..255 (integer part).
int GetLuminance(COLORREF color);
/// \p amount added to each channel, each kept within 0..255 (no carry).
COLORREF AddToColor(COLORREF color, int amount);
/// Lighter by \p amount on dark colours (luminance below 161), else darker.
COLORREF ShadeForContrast(COLORREF color, int amount);
/// White on backgrounds of luminance 150 or less, else RGB(20, 20, 20).
COLORREF GetContrastTextColor(COLORREF background);
/// Fills the rectangle row by row from \p top colour to \p bottom colour;
/// the last row is exactly \p bottom.
void FillGradientV(QPainter& painter, COLORREF from, COLORREF to, int left, int top, int right, int bottom);

/// The screen's horizontal dpi (96 without a screen), read once.
int GetScreenDpi();
/// Replaces the screen dpi (the interface layer at start-up, tests) and
/// forgets the factors and units computed from it.
void SetScreenDpi(int dpi);
/// Scales both up for screens above 120 dpi (factor dpi/96, at most 2.0);
/// 0 and negative values stay.
void DpiScaleSize(int& width, int& height);
int DpiScale(int length);
/// \p value divided by dpi/96 (limited to 1.0..1.5), rounded, at least \p minimum.
int DpiUnscale(int value, int minimum);
/// Font sizes are not reduced for large dpi settings.
inline int DpiUnscaleFont(int size) { return size; }

/// (horizontal, vertical) dialog base units of the 9-point interface font.
std::pair<int, int> GetDialogBaseUnits();
/// Replaces the dialog base units (tests, or the interface layer).
void SetDialogBaseUnits(int horizontal, int vertical);
/// a * b / c rounded to the nearest integer; -1 when c is 0.
int MulDiv(int a, int b, int c);
/// Converts a rectangle (left, top, right, bottom members) from dialog
/// units to pixels; left alone when a unit is 0 or less.
template <typename Rect>
void MapDialogRectUi(Rect& rect)
{
    const auto [h, v] = GetDialogBaseUnits();
    if (h <= 0 || v <= 0)
        return;
    rect.left = MulDiv(rect.left, h, 4);
    rect.right = MulDiv(rect.right, h, 4);
    rect.top = MulDiv(rect.top, v, 8);
    rect.bottom = MulDiv(rect.bottom, v, 8);
}

/// The operating-system class the interface layer asks for its look: this
/// program always runs with the current look (class 10).
int GetWindowsVersion();

CString FormatInt(int32_t value);
/// The text as a link of the mark-up language.
CString FormatLink(const char* text);
/// The shared header text of printed reports (empty at start).
CString& GetPrintHeaderText();
