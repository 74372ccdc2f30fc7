/*
 * Searches, converts and rewrites byte texts held in a CString. The rewriting functions assign a
 * finished new string at the end, because they read from the buffer of the text they replace. The
 * encoding ties them together: DecodeNumericEntities writes UTF-8, Utf8ToAnsiInPlace turns that
 * into Windows-1252, and TransliterateUmlauts and FindNoCase work on single Windows-1252 bytes. A
 * UTF-8 text with references therefore has to be decoded first, converted second and only then
 * searched or transliterated.
 */
#include "foundation/TextFunctions.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/CodePage.h"
#include "platform/Cp1252.h"

CString CopyString(CString text)
{
    return text;
}

bool DecodeNumericEntities(CString& text)
{
    const std::string& s = text.str();
    if (s.find("&#") == std::string::npos)
        return true;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // An "&#" without a digit behind it, also at the very end of the text, is ordinary text
        // and is copied byte by byte.
        if (s.compare(i, 2, "&#") != 0 || i + 2 >= s.size() || s[i + 2] < '0' || s[i + 2] > '9') {
            out += s[i++];
            continue;
        }
        size_t j = i + 2;
        unsigned long n = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            // The cap after each digit keeps a long run of digits from overflowing and the code
            // within the three-byte form below.
            n = std::min<unsigned long>(n * 10 + (s[j] - '0'), 0xFFFF);
            ++j;
        }
        if (j < s.size() && s[j] != ';') {
            out += s[i++];      // "&#12x": not a reference, copied as it stands
            continue;
        }
        if (j < s.size())
            ++j;                // the ';' is dropped
        if (n < 0x80) {
            out += static_cast<char>(n);
        } else if (n < 0x800) {
            // Code 228 is 0xE4: its upper bits give 0xC3, its lower six 0xA4.
            out += static_cast<char>(0xC0 | (n >> 6));
            out += static_cast<char>(0x80 | (n & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (n >> 12));
            out += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (n & 0x3F));
        }
        i = j;
    }
    text = CString(std::move(out));
    return true;
}

void Utf8ToAnsiInPlace(CString& text)
{
    text = Utf8ToAnsi(text);
}

int FindNoCase(const char* text, const char* find, int start)
{
    // Compared where they stand, letter by letter as MakeLower leaves them:
    // a text may hold megabytes.
    const std::string_view t(text ? text : ""), f(find ? find : "");
    if (start < 0 || size_t(start) > t.size())
        return -1;
    const auto klein = [](char c) { return Cp1252ToLower(static_cast<unsigned char>(c)); };
    // Adding to i instead of subtracting the lengths avoids an unsigned wrap-around when find is
    // longer than the text. An empty find matches at once at start, even when start equals the
    // length.
    for (size_t i = size_t(start); i + f.size() <= t.size(); ++i) {
        size_t k = 0;
        while (k < f.size() && klein(t[i + k]) == klein(f[k]))
            ++k;
        if (k == f.size())
            return int(i);
    }
    return -1;
}

void TransliterateUmlauts(CString& text)
{
    const std::string& s = text.str();
    bool high = false;
    for (unsigned char c : s)
        high |= c >= 0x80;
    if (!high)
        return;
    std::string out;
    out.reserve(s.size() + 8);
    // The bytes must be unsigned: as a signed char, 0xE4 would be negative and match no case.
    for (unsigned char c : s) {
        switch (c) {
        case 0xC4: out += "AE"; break;  // Ä
        case 0xD6: out += "OE"; break;  // Ö
        case 0xDC: out += "UE"; break;  // Ü
        case 0xDF: out += "ss"; break;  // ß
        case 0xE4: out += "ae"; break;  // ä
        case 0xF6: out += "oe"; break;  // ö
        case 0xFC: out += "ue"; break;  // ü
        case 0xC1: case 0xC2: out += 'A'; break;                // Á Â
        case 0xC9: case 0xC8: out += 'E'; break;                // É È
        case 0xCD: out += 'I'; break;                           // Í
        case 0xD3: out += 'O'; break;                           // Ó
        case 0xDA: out += 'U'; break;                           // Ú
        case 0xD1: out += 'N'; break;                           // Ñ
        case 0xE1: case 0xE2: out += 'a'; break;                // á â
        case 0xE9: case 0xE8: out += 'e'; break;                // é è
        case 0xED: out += 'i'; break;                           // í
        case 0xF3: out += 'o'; break;                           // ó
        case 0xFA: out += 'u'; break;                           // ú
        case 0xF1: out += 'n'; break;                           // ñ
        // High bytes without a case stay, so the result is not necessarily plain ASCII.
        default: out += static_cast<char>(c); break;
        }
    }
    text = CString(std::move(out));
}

CString GetNameBeforeDot(const char* text)
{
    const CString s(text);
    const int dot = s.Find('.');
    // ".txt" gives an empty text, "a.b.c" gives "a".
    return dot < 0 ? s : s.Left(dot);
}
