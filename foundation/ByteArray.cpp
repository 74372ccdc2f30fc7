#include "foundation/ByteArray.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/Cp1252.h"

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";

int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;  // '-' and '_' are the base64url forms
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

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
        std::vector<BYTE>& bytes = vec();
        bytes.resize(std::strlen(p) / 4 * 3 + 2);
        BYTE* o = bytes.data();
        uint32_t group = 0;
        int have = 0;
        for (; *p; ++p) {
            const int v = Base64Value(static_cast<unsigned char>(*p));
            if (v < 0)
                continue;  // padding, blanks, line breaks and strays
            group = (group << 6) | static_cast<uint32_t>(v);
            if (++have == 4) {
                o[0] = static_cast<BYTE>(group >> 16);
                o[1] = static_cast<BYTE>(group >> 8);
                o[2] = static_cast<BYTE>(group);
                o += 3;
                group = 0;
                have = 0;
            }
        }
        if (have == 2) {
            *o++ = static_cast<BYTE>(group >> 4);
        } else if (have == 3) {
            *o++ = static_cast<BYTE>(group >> 10);
            *o++ = static_cast<BYTE>(group >> 2);
        }
        bytes.resize(size_t(o - bytes.data()));
    } catch (const std::bad_alloc&) {
        RemoveAll();
        return false;
    }
    return true;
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
