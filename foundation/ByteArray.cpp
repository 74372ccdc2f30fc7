/*
 * Converts a byte array to and from base64, hex, text and files, working directly on the vector
 * behind vec(). The From functions and ReadFile replace the old content, which is gone even when
 * they fail, while the Append functions add at the end. FromBase64 drives a Base64Decoder: Decode
 * for the text, then Finish for a group left open. The decoder keeps that group and the end mark
 * between calls and writes into room the caller provides.
 */
#include "foundation/ByteArray.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "platform/Cp1252.h"

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";

// The value of each character in either alphabet; kBase64Skip for the rest.
constexpr uint8_t kBase64Skip = 0x80;
// Real values stay below 64, so the skip mark uses a bit none of them has, and one OR over several
// entries shows whether any must be skipped.
constexpr std::array<uint8_t, 256> kBase64Values = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kBase64Skip);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kBase64[i])] = static_cast<uint8_t>(i);
    values['-'] = 62;   // '-' and '_' are the base64url forms
    values['_'] = 63;
    return values;
}();

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The source must not lie inside this array, because insert may move the storage it is reading
// from.
void ByteArray::Append(const void* bytes, int count)
{
    if (!bytes || count <= 0)
        return;
    const auto* p = static_cast<const BYTE*>(bytes);
    vec().insert(vec().end(), p, p + count);
}

int ByteArray::AppendZeros(int count)
{
    if (count > 0)
        vec().resize(vec().size() + count, 0);
    return GetSize() - 1;
}

void ByteArray::AppendReversed(const void* bytes, int count)
{
    if (!bytes || count <= 0)
        return;
    const auto* p = static_cast<const BYTE*>(bytes);
    for (int i = count - 1; i >= 0; --i)
        vec().push_back(p[i]);
}

CString ByteArray::ToBase64Text() const
{
    try {
        // Written in place: a FinTS message of many megabytes goes through here.
        const std::vector<BYTE>& v = vec();
        const BYTE* in = v.data();
        const size_t size = v.size();
        // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8. The '=' filled in here remains as padding wherever nothing is written below.
        std::string out((size + 2) / 3 * 4, '=');
        char* o = out.data();
        size_t i = 0;
        for (; i + 2 < size; i += 3, o += 4) {
            const uint32_t n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
            o[0] = kBase64[n >> 18];
            o[1] = kBase64[(n >> 12) & 63];
            o[2] = kBase64[(n >> 6) & 63];
            o[3] = kBase64[n & 63];
        }
        if (i < size) {   // one or two bytes left: "=" pads the rest
            // A missing byte counts as zero: the single byte 0x4D makes n 0x4D0000, whose first
            // two six-bit values, 19 and 16, give "TQ" before the two '=' already there.
            const uint32_t n = (in[i] << 16) | (i + 1 < size ? in[i + 1] << 8 : 0);
            o[0] = kBase64[n >> 18];
            o[1] = kBase64[(n >> 12) & 63];
            if (i + 1 < size)
                o[2] = kBase64[(n >> 6) & 63];
        }
        return CString(std::move(out));
    } catch (const std::bad_alloc&) {
        return CString();
    }
}

bool ByteArray::FromBase64(const char* text)
{
    RemoveAll();
    try {
        // Written in place, into room for the most the text can hold.
        const char* p = text ? text : "";
        const size_t length = std::strlen(p);
        std::vector<BYTE>& bytes = vec();
        // "TWFuTQ" gets room for 6 / 4 * 3 + 3 = 6 bytes; Decode writes 3, Finish 1, and the last
        // resize cuts the array to 4.
        bytes.resize(Base64Decoder::MaxDecoded(length));
        Base64Decoder decoder;
        size_t n = decoder.Decode(p, length, bytes.data());
        n += decoder.Finish(bytes.data() + n);
        bytes.resize(n);
    } catch (const std::bad_alloc&) {
        RemoveAll();
        return false;
    }
    return true;
}

size_t Base64Decoder::Decode(const char* text, size_t n, BYTE* out)
{
    BYTE* o = out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // After a zero byte every further piece is an empty range, until Finish resets the decoder.
    const auto* const end = p + (m_ended ? 0 : n);
    while (p < end) {
        // Whole groups of four alphabet characters at a time, the bulk of
        // a text between its line breaks.
        while (m_have == 0 && end - p >= 4) {
            const uint32_t a = kBase64Values[p[0]], b = kBase64Values[p[1]], c = kBase64Values[p[2]],
                           d = kBase64Values[p[3]];
            if ((a | b | c | d) & kBase64Skip)
                break;
            // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
            const uint32_t group = a << 18 | b << 12 | c << 6 | d;
            o[0] = static_cast<BYTE>(group >> 16);
            o[1] = static_cast<BYTE>(group >> 8);
            o[2] = static_cast<BYTE>(group);
            o += 3;
            p += 4;
        }
        if (p == end)
            break;
        const unsigned char ch = *p++;
        const uint32_t v = kBase64Values[ch];
        if (v & kBase64Skip) {
            if (ch == 0) {
                m_ended = true;
                break;
            }
            continue;   // padding, blanks, line breaks and strays
        }
        m_group = m_group << 6 | v;
        if (++m_have == 4) {
            o[0] = static_cast<BYTE>(m_group >> 16);
            o[1] = static_cast<BYTE>(m_group >> 8);
            o[2] = static_cast<BYTE>(m_group);
            o += 3;
            m_group = 0;
            m_have = 0;
        }
    }
    return size_t(o - out);
}

// Two characters carry 12 bits and three carry 18; the shifts drop the 4 or 2 filler bits at the
// low end. A single leftover character has too few bits for a byte and yields nothing. Call this
// after the last Decode, as it also clears the end mark.
size_t Base64Decoder::Finish(BYTE* out)
{
    size_t n = 0;
    if (m_have == 2) {
        out[n++] = static_cast<BYTE>(m_group >> 4);
    } else if (m_have == 3) {
        out[n++] = static_cast<BYTE>(m_group >> 10);
        out[n++] = static_cast<BYTE>(m_group >> 2);
    }
    *this = Base64Decoder();
    return n;
}

CString ByteArray::ToHex() const
{
    std::string out;
    out.reserve(vec().size() * 2);
    for (const BYTE b : vec()) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return CString(std::move(out));
}

void ByteArray::FromHex(const char* text)
{
    RemoveAll();
    if (!text)
        return;
    // "4G7" gives the one byte 0x40: 'G' counts as 0 and '7' has no partner. Testing p[0] first
    // keeps p[1] from reaching beyond the terminator.
    for (const char* p = text; p[0] && p[1]; p += 2)
        vec().push_back(static_cast<BYTE>(std::max(0, HexDigitValue(p[0])) * 16 + std::max(0, HexDigitValue(p[1]))));
}

void ByteArray::FromText(const CString& text)
{
    vec().assign(text.str().begin(), text.str().end());
}

CString ByteArray::ToText() const
{
    return CString(std::string(vec().begin(), vec().end()));
}

bool ByteArray::ReadFile(std::FILE* file)
{
    RemoveAll();
    if (!file || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    BYTE block[60000];
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, file);
        Append(block, static_cast<int>(n));
        // A short read means the end or an error, which ferror tells apart; bytes read before an
        // error stay in the array.
        if (n < sizeof block)
            return !std::ferror(file);
    }
}

bool ByteArray::WriteFile(const char* fileName) const
{
    std::FILE* f = OpenFileAnsi(fileName, "wb");
    if (!f)
        return false;
    const bool ok = WriteTo(f);
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}

bool ByteArray::WriteTo(std::FILE* file) const
{
    if (!file)
        return false;
    return vec().empty() || std::fwrite(vec().data(), 1, vec().size(), file) == vec().size();
}

std::FILE* OpenFileAnsi(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    return std::fopen(Cp1252ToUtf8(path).c_str(), mode);
}
