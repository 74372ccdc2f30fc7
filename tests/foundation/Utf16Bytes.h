#pragma once
// A UTF-8 text as the bytes of UTF-16 or UTF-32, as some systems write XML
// documents.
#include <string>
#include <string_view>

#include "platform/Cp1252.h"

/// \p utf8 in UTF-16, little-endian when \p le, with its byte-order mark
/// when \p bom.
inline std::string Utf16Bytes(std::string_view utf8, bool le, bool bom)
{
    std::u16string units = bom ? u"\uFEFF" : u"";
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        AppendUtf16(units, len ? cp : U'?');
        i += len ? len : 1;
    }
    std::string bytes;
    bytes.reserve(2 * units.size());
    for (const char16_t u : units) {
        bytes += char(le ? u & 0xFF : u >> 8);
        bytes += char(le ? u >> 8 : u & 0xFF);
    }
    return bytes;
}

/// \p utf8 in UTF-32, little-endian when \p le, with its byte-order mark
/// when \p bom.
inline std::string Utf32Bytes(std::string_view utf8, bool le, bool bom)
{
    std::string bytes;
    const auto append = [&](char32_t cp) {
        for (int i = 0; i < 4; ++i)
            bytes += char(cp >> 8 * (le ? i : 3 - i) & 0xFF);
    };
    if (bom)
        append(0xFEFF);
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        append(len ? cp : U'?');
        i += len ? len : 1;
    }
    return bytes;
}
