/*
 * Keeps a value as text or as bytes, with type deciding which of the two counts. Bytes are either
 * owned in data or borrowed from the message read; GetBinary settles which, and the other binary
 * readers go through it. Setting a text resets the borrowed view but leaves old bytes in data, so
 * readers must check the type first.
 */
#include "fints/FinElement.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "fints/FinStream.h"
#include "foundation/ByteArray.h"

// The sum is 64 bits wide and the loop stops at the first value above INT_MAX, so long digit runs
// cannot overflow: "-5000000000" gives INT_MIN.
int32_t FinDecimal(const char* text)
{
    if (!text)
        return 0;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

CString EscapeFinText(const char* text)
{
    CString out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '?' || *p == '+' || *p == ':' || *p == '\'' || *p == '@')
            out += '?';
        out += *p;
    }
    return out;
}

void FinElement::SetInt(int32_t n)
{
    type = FIN_TEXT;
    borrowed = {};
    text.Format("%d", n);
}

void FinElement::SetString(const char* s)
{
    type = FIN_TEXT;
    borrowed = {};
    text = s;
}

void FinElement::SetString(CString&& s)
{
    type = FIN_TEXT;
    borrowed = {};
    text = std::move(s);
}

void FinElement::AddInt(int32_t n)
{
    // Only the leading digits count; the kind is left as it is.
    int64_t value = 0;
    // A sign ends the scan at once, so "-5" counts as 0. Leading zeros are lost: "0012" plus 1
    // gives "13".
    for (const char* p = text.GetString(); *p >= '0' && *p <= '9' && value <= INT_MAX; ++p)
        value = value * 10 + (*p - '0');
    value += n;
    text.Format("%lld", static_cast<long long>(value));
}

CString FinElement::GetString() const
{
    if (type == FIN_BINARY) {
        const std::string_view bytes = GetBinary();
        // Without a zero byte find returns npos, and substr then takes everything.
        return CString(bytes.substr(0, bytes.find('\0')));
    }
    return text;
}

std::string_view FinElement::GetBinary() const
{
    if (type != FIN_BINARY)
        return std::string_view();
    // The pointer is tested, not the size, so an empty borrowed value with a valid pointer still
    // counts as borrowed.
    if (borrowed.data())
        return borrowed;
    return std::string_view(data).substr(0, size_t(std::max(length, 0)));
}

CString FinElement::GetEscaped() const
{
    return EscapeFinText(text);
}

bool FinElement::ReadBinary(FinStream& stream, int n)
{
    data.clear();
    borrowed = {};
    type = FIN_BINARY;
    length = 0;
    try {
        // Appends to data, which is why it was emptied above; length is then taken from what
        // really arrived.
        stream.ReadAppend(data, n);
    } catch (const std::bad_alloc&) {
        data.clear();
        return false;
    }
    length = static_cast<int32_t>(data.size());
    return true;
}

void FinElement::BorrowBinary(std::string_view bytes)
{
    data.clear();
    type = FIN_BINARY;
    borrowed = bytes;
    length = static_cast<int32_t>(bytes.size());
}

void FinElement::SetBinary(const std::string& bytes)
{
    type = FIN_BINARY;
    borrowed = {};
    data = bytes;
    length = static_cast<int32_t>(data.size());
}

CString FinElement::ToBase64() const
{
    ByteArray bytes;
    // An empty text still encodes its zero byte and gives "AA==".
    if (type == FIN_BINARY)
        bytes.Append(GetBinary().data(), int(GetBinary().size()));
    else
        bytes.Append(text.GetString(), text.GetLength() + 1);  // with its zero byte
    return bytes.ToBase64Text();
}

void FinElement::WriteBinaryTo(FinStream& stream) const
{
    stream.Truncate();
    AppendBinaryTo(stream);
}

void FinElement::AppendBinaryTo(FinStream& stream) const
{
    const std::string_view bytes = GetBinary();
    if (!bytes.empty())
        stream.Write(bytes.data(), int(bytes.size()));
}

void FinElement::CopyBinaryTo(ByteArray& out) const
{
    out.RemoveAll();
    const std::string_view bytes = GetBinary();
    if (!bytes.empty())
        out.Append(bytes.data(), int(bytes.size()));
}

void FinElement::Clear()
{
    data.clear();
    // clear alone usually keeps the capacity; this asks for the memory of large values back.
    data.shrink_to_fit();
    borrowed = {};
    position = 0;
    type = FIN_TEXT;
    length = 0;
    text.Empty();
}
