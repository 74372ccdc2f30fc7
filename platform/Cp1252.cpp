/*
 * Converts text between Windows-1252 and UTF-8, UTF-16 or ISO-8859-15, and maps case inside the
 * code page. Decoding and encoding meet at single code points: DecodeUtf8 or surrogate joining
 * yields one, UnicodeToCp1252 looks up its byte, and the way back runs through Cp1252ToUnicode.
 * The functions keep no state between calls, so their order does not matter. Unmappable characters
 * and malformed input are handled differently: the first become the caller's replacement, the
 * second are copied as bytes when reading UTF-8.
 */
#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Picks the sequence length from the size of cp and does not check that cp is a valid code point;
// a surrogate would come out as three bytes. Example: U+20AC gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Requires i < text.size(), since the first byte is read without a check. On a return of 0, cp may
// already hold a partial value and must not be used.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // min is the smallest code point that needs this many bytes. Example: 0xC0 0x80 decodes to 0,
    // which is below 0x80, so the final check rejects it as overlong.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    // Keeps the loop below from reading past the end when a sequence is cut off.
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;  // overlong forms and surrogates are not UTF-8
    return len;
}

// Above U+FFFF the 20 bits left after subtracting 0x10000 are split into two halves of ten.
// Example: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

char32_t Cp1252ToUnicode(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F)
        return kHigh[c - 0x80];
    return c;
}

int UnicodeToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // The undefined bytes are found here too, because the table holds them under their own number:
    // U+0081 gives 0x81. U+0080 is not in the table and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // A lower bound only: 0x80, the euro sign, grows to three bytes.
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement)
{
    std::string out;
    AppendUtf8AsCp1252(out, utf8, nullptr, replacement);
    return out;
}

// Appends to out and leaves what was there before. Characters without a byte become the
// replacement, while bytes that do not decode are copied one at a time.
bool AppendUtf8AsCp1252(std::string& out, std::string_view utf8, const std::atomic<bool>* stop, char replacement)
{
    // A text of many megabytes hears its stop flag a piece at a time.
    constexpr size_t kStueck = size_t(64) << 10;
    if (stop && stop->load(std::memory_order_relaxed))
        return false;   // no room made for it
    // Each sequence or stray byte yields one output byte, so the result cannot be longer than the
    // input and this one reservation suffices.
    out.reserve(out.size() + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        if (i > 0 && stop && stop->load(std::memory_order_relaxed))
            return false;
        // The piece limits only how often the flag is read. DecodeUtf8 still sees the whole text,
        // so a character across the border stays intact and i may end up to three bytes beyond
        // stueck.
        const size_t stueck = std::min(utf8.size(), i + kStueck);
        while (i < stueck) {
            // A run of ASCII goes as it stands.
            size_t lauf = i;
            while (lauf < stueck && static_cast<unsigned char>(utf8[lauf]) < 0x80)
                ++lauf;
            out.append(utf8.data() + i, lauf - i);
            i = lauf;
            if (i >= stueck)
                break;
            char32_t cp = 0;
            const size_t len = DecodeUtf8(utf8, i, cp);
            if (len == 0) {
                out += utf8[i];  // a stray byte is most likely already Windows-1252
                ++i;
                continue;
            }
            const int b = UnicodeToCp1252(cp);
            out += b < 0 ? replacement : static_cast<char>(b);
            i += len;
        }
    }
    return true;
}

std::string Utf16ToCp1252(std::u16string_view utf16, char replacement)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        // A surrogate without its partner stays as it is, finds no byte in UnicodeToCp1252 and
        // becomes the replacement. A proper pair becomes one replacement, not two.
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size()
            && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        const int b = UnicodeToCp1252(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII eight bytes at a time.
        if (uint64_t word = 0; i + sizeof word <= text.size()) {
            // memcpy allows a read at any alignment. The mask tests the top bit of every byte, so
            // the byte order of the machine does not matter.
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

unsigned char Cp1252ToLower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // 0xD7 and 0xF7 are the multiplication and division signs; they lie 32 apart like a case pair
    // but are not letters.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    default: return c;
    }
}

unsigned char Cp1252ToUpper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // 0xFF is left out of the range because its capital is 0x9F, not 0xDF.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

// A byte counts as a letter when its two cases differ. The four listed ones are letters without a
// case partner here: ß, ª, º and ƒ.
bool Cp1252IsAlpha(unsigned char c)
{
    return Cp1252ToLower(c) != Cp1252ToUpper(c) || c == 0xDF || c == 0xAA || c == 0xBA
        || c == 0x83;
}

namespace {

// ISO-8859-15's bytes of the eight letters and the code page's.
constexpr unsigned char kLatin9Anders[8][2] = {{0xA4, 0x80}, {0xA6, 0x8A}, {0xA8, 0x9A}, {0xB4, 0x8E},
                                               {0xB8, 0x9E}, {0xBC, 0x8C}, {0xBD, 0x9C}, {0xBE, 0x9F}};

}  // namespace

unsigned char Latin9ToCp1252(unsigned char c)
{
    for (const auto& [latin9, cp1252] : kLatin9Anders)
        if (c == latin9)
            return cp1252;
    return c;
}

// Two code page bytes can end on the same result: 0x80 becomes 0xA4, and 0xA4 itself passes
// through unchanged.
unsigned char Cp1252ToLatin9(unsigned char c)
{
    for (const auto& [latin9, cp1252] : kLatin9Anders)
        if (c == cp1252)
            return latin9;
    return c;
}
