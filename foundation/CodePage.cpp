/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, and writes or resolves C and XML escapes.
 * Functions taking a const char* read it through View, so null acts as an empty text.
 * Utf8ViewToWide is the common UTF-8 reader behind Utf8ToWide and Utf8LineToAnsi, which narrows
 * its result again.
 */
#include "foundation/CodePage.h"

#include <cstring>
#include <string_view>

#include "platform/Cp1252.h"

namespace {

std::string_view View(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

} // namespace

WideString AnsiToWide(const char* text)
{
    WideString out;
    for (unsigned char c : View(text))
        out += static_cast<char16_t>(Cp1252ToUnicode(c));
    return out;
}

CString WideToAnsi(const WideString& text)
{
    // Without a NUL, find gives npos and substr then takes the whole text.
    const size_t nul = text.find(u'\0');
    return CString(Utf16ToCp1252(std::u16string_view(text).substr(0, nul), '?'));
}

WideString Utf8ToWide(const char* text)
{
    return Utf8ViewToWide(View(text));
}

CString Utf8LineToAnsi(std::string_view line)
{
    return CString(Utf16ToCp1252(Utf8ViewToWide(line), '?'));
}

CString WideLineToAnsi(std::u16string_view line)
{
    return CString(Utf16ToCp1252(line, '?'));
}

WideString Utf8ViewToWide(std::string_view s)
{
    WideString out;
    // Enough for any input: a UTF-8 sequence never has fewer bytes than the UTF-16 units it
    // becomes, and a malformed byte becomes one unit.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8(s, i, cp);
        if (n == 0) {
            // Only one byte is consumed here, so decoding resumes at the very next one: 0xE4
            // followed by 'b' is read as "äb".
            out += static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(s[i])));
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += n;
    }
    return out;
}

CString WideToUtf8(const WideString& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size() && text[i] != u'\0'; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of
            // i passes over its second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;    // a lone surrogate
        }
        AppendUtf8(out, cp);
    }
    return CString(std::move(out));
}

CString AnsiToUtf8(const char* text)
{
    return CString(Cp1252ToUtf8(View(text)));
}

CString Utf8ToAnsi(const char* text)
{
    return CString(Utf8ToCp1252(View(text), '?'));
}

CString EscapeCText(const char* text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned here: a negative char would fail the range tests and index kHex
    // out of bounds.
    for (unsigned char c : View(text)) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return CString(std::move(out));
}

namespace {

// Value of the digits of \p s in \p base, reading until the first that is
// not one.
int ReadDigits(std::string_view s, int base)
{
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // Stops base 8 at the digits 8 and 9, so "18" reads as 1. Without any valid digit the
        // value is 0.
        if (d >= base)
            break;
        v = v * base + d;
    }
    return v;
}

} // namespace

CString UnescapeCText(const char* text)
{
    const std::string_view s = View(text);
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // A backslash that ends the text has no escape letter and is copied as it is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i++];
            continue;
        }
        const char e = s[i + 1];
        const size_t left = s.size() - (i + 2);   // characters after the escape letter
        switch (e) {
        case '"': case '\'': case '\\': out += e; i += 2; break;
        case 'n': out += '\n'; i += 2; break;
        case 'r': out += '\r'; i += 2; break;
        case 't': out += '\t'; i += 2; break;
        case 'x':
            // Exactly two characters are consumed, whether or not both are hex digits. With fewer
            // left only "\x" is dropped, so "\x4" at the end leaves "4".
            if (left >= 2) {
                out += static_cast<char>(ReadDigits(s.substr(i + 2, 2), 16));
                i += 4;
            } else {
                i += 2;
            }
            break;
        default:
            if (e >= '0' && e <= '9') {
                if (left >= 2) {
                    // The first digit is e itself, hence the start at i + 1 and the need for only
                    // two more characters. "\101" gives 64 + 1 = 65, 'A'; the mask cuts values
                    // above 255, such as "\777", to their low byte.
                    out += static_cast<char>(ReadDigits(s.substr(i + 1, 3), 8) & 0xFF);
                    i += 4;
                } else {
                    i += 2;
                }
            } else {
                i += 2;     // unknown escape: dropped with its backslash
            }
        }
    }
    return CString(std::move(out));
}

// Each input character is replaced once in a single pass, so the '&' of an entity just written is
// not escaped again.
CString EscapeXml(const char* text)
{
    std::string out;
    for (char c : View(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return CString(std::move(out));
}
