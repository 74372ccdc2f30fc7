#pragma once
// Money texts. Every amount is a signed 32-bit count of hundredths
// (1234,56 EUR is 123456); percentages use the same unit (19 % is 1900).
// The decimal mark and the currency text are process-wide: the open data
// file's options set them, texts made earlier are not updated.
#include <cstdint>

#include "platform/CString.h"

/// The current decimal mark ("," until something sets it). A non-empty
/// \p newMark replaces it first; an empty or null one only reads.
CString GetDecimalMark(const char* newMark = nullptr);

/// The current currency text ("EUR" until something sets it).
CString GetWaehrung();
/// Replaces the currency text with \p newWaehrung (an empty text included;
/// null only reads) and returns it.
CString GetWaehrung(const char* newWaehrung);

/// 1234,56 or -0,05 without grouping; a blank and \p unit follow when the
/// unit is not empty.
CString FormatBetragPlain(int32_t betrag, const char* unit = "");
/// The plain text, a blank and the currency; the blank stands even when the
/// currency text is empty.
CString FormatBetragWaehrung(int32_t betrag);
/// The plain text with "." as decimal mark whatever the setting (1234.56).
CString FormatBetragPunkt(int32_t betrag);
/// "12 EUR", or "12" when \p unit is empty.
CString FormatZahlEinheit(int32_t zahl, const char* unit = "");
/// "+5", "-3" or "0", then a blank and \p unit when the unit is not empty.
CString FormatSigned(int32_t zahl, const char* unit = "");
/// Whole units without a fraction when the hundredths are 0 (12 EUR), else
/// the plain text (12,50 EUR).
CString FormatBetragKurz(int32_t betrag, const char* unit = "");
/// The plain text without unit; a negative amount wrapped as "<red>...".
CString FormatBetragRot(int32_t betrag);
/// With thousands grouping (1.234.567,89; with the mark "." 1,234,567.89).
CString FormatBetragGrouped(int32_t betrag, const char* unit = "");
/// The grouped text with the current currency as unit.
CString FormatBetragGroupedWaehrung(int32_t betrag);
/// The grouped text with \p unit, wrapped as "<red>..." when negative: the
/// form of amounts in list rows, totals and report cells.
CString FormatBetrag(int32_t betrag, const char* unit = "");

/// Reads typed or imported money text into hundredths: 1.234,56 and 1,234.56
/// alike, "-12,5 EUR", "12.-". Everything but digits, ",", "." and "-" is
/// dropped; a lone "." or "," is the decimal mark; digits after the second
/// fraction digit are ignored (1,239 gives 123). The decimal-mark setting is
/// not consulted. A text without digits gives 0.
/// An amount that does not fit the 32-bit range of hundredths (more than
/// 21.474.836,47 either way, e.g. a long run of digits) is refused and gives
/// 0 as well, never a wrapped or clipped value; \p tooLarge (when given)
/// then says so.
int32_t ParseBetrag(const char* text, bool* tooLarge = nullptr);
