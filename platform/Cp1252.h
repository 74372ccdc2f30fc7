#pragma once
// Windows-1252 is the program's text encoding. These conversions are the
// fixed table (0x80..0x9F included), independent of any system locale, so a
// data file reads the same on every machine.
#include <atomic>
#include <string>
#include <string_view>

/// Unicode code point of a Windows-1252 byte. The five bytes the code page
/// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
/// the same number, so every byte survives a round trip.
char32_t Cp1252ToUnicode(unsigned char c);

/// Windows-1252 byte of a code point, or -1 when the code page cannot hold it.
int UnicodeToCp1252(char32_t cp);

/// The Windows-1252 byte of an ISO-8859-15 byte. The two differ in eight
/// letters (€ Š š Ž ž Œ œ Ÿ), which ISO-8859-15 holds where ISO-8859-1 has
/// other signs; every other byte is the same. Cp1252ToLatin9 the other way.
unsigned char Latin9ToCp1252(unsigned char c);
unsigned char Cp1252ToLatin9(unsigned char c);

std::string Cp1252ToUtf8(std::string_view text);
std::u16string Cp1252ToUtf16(std::string_view text);

/// Characters that Windows-1252 cannot hold become \p replacement; malformed
/// UTF-8 bytes are read as Windows-1252 bytes, so nothing is dropped silently.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
/// The same appended to \p out, looking at \p stop (null: none) every
/// 64 KB: false, \p out holding a part of the text, when it was set.
bool AppendUtf8AsCp1252(std::string& out, std::string_view utf8, const std::atomic<bool>* stop,
                        char replacement = '?');
std::string Utf16ToCp1252(std::u16string_view utf16, char replacement = '?');

/// Appends code point \p cp to \p out as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
/// Appends code point \p cp to \p out as UTF-16 (a surrogate pair above U+FFFF).
void AppendUtf16(std::u16string& out, char32_t cp);
/// Length of the well-formed UTF-8 sequence at \p text[i] with its code
/// point in \p cp, or 0 when the bytes there are not UTF-8 (overlong forms
/// and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp);

/// True when \p text is well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);

/// Case mapping with the Windows-1252 rules (Ä/ä, Š/š, Ÿ/ÿ, ...). ß and the
/// symbols have no single-byte counterpart and stay.
unsigned char Cp1252ToLower(unsigned char c);
unsigned char Cp1252ToUpper(unsigned char c);
bool Cp1252IsAlpha(unsigned char c);
