#pragma once
// Small text functions beside the translation table.
#include "platform/CString.h"

/// A copy of \p text.
CString CopyString(CString text);
/// Replaces every "&#N;" (decimal, the ';' may be missing at the end) by the
/// UTF-8 bytes of code N; an '&' without '#' stays. True.
bool DecodeNumericEntities(CString& text);
/// Converts \p text from UTF-8 to Windows-1252.
void Utf8ToAnsiInPlace(CString& text);
/// Position of \p find in \p text at or after \p start ignoring case; -1
/// when absent or when \p start lies outside 0..length.
int FindNoCase(const char* text, const char* find, int start = 0);
/// Replaces umlauts and accented letters by plain letters (Ä -> AE, é -> e).
void TransliterateUmlauts(CString& text);
/// The text before the first '.'; the whole text when it has none.
CString GetNameBeforeDot(const char* text);
