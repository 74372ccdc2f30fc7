#pragma once
// Texts and a gradient of the own controls.
#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDC;

/// printf-style formatting into a new text.
CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FormatString(CString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// \p text with every "[BETRAG]" replaced by the amount's text.
CString ReplaceBetragPlaceholder(const char* text, int32_t betrag);
/// "Nur Buchung über [BETRAG] anzeigen" (string 537), translated, with the amount.
CString FormatBetragText(int32_t betrag);

/// One vertical gradient over the rectangle from \p top to \p bottom colour.
/// A bottom colour of 1 makes \p top the bottom colour and a 1.1 times
/// lighter one (each channel, at most 255) the top colour.
void FillGradientRect(CDC* dc, COLORREF top, COLORREF bottom, int left, int topEdge, int right, int bottomEdge);
