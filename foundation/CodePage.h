#pragma once
// Conversions between the program's single-byte text (Windows-1252), UTF-8
// and UTF-16, and the escapes for texts that travel inside other formats.
// A NUL in the input ends the result (but for the line conversions, which
// keep it); nothing here fails visibly.
#include <string>
#include <string_view>

#include "platform/CString.h"

/// UTF-16 text at the borders (Qt, files, libraries).
using WideString = std::u16string;

WideString AnsiToWide(const char* text);
/// Characters Windows-1252 cannot hold become '?'.
CString WideToAnsi(const WideString& text);
/// Malformed UTF-8 bytes are read as Windows-1252 bytes, never dropped.
WideString Utf8ToWide(const char* text);
/// The same for a text that may hold NUL bytes: they stay.
WideString Utf8ViewToWide(std::string_view text);
/// A line read from a file, converted whole: a NUL byte of a damaged file
/// stays and ends nothing. Otherwise as Utf8ToWide and WideToAnsi.
CString Utf8LineToAnsi(std::string_view line);
CString WideLineToAnsi(std::u16string_view line);
CString WideToUtf8(const WideString& text);
CString AnsiToUtf8(const char* text);
CString Utf8ToAnsi(const char* text);

/// C-style escapes: \t \n \r \" \' \\ and "\xhh" for every other control
/// byte and every byte above 126, so the result is printable ASCII.
CString EscapeCText(const char* text);
/// Resolves the escapes of EscapeCText, also octal "\101"; an unknown
/// escape disappears with its backslash.
CString UnescapeCText(const char* text);
/// & " ' < > as XML entities; nothing else changes.
CString EscapeXml(const char* text);
