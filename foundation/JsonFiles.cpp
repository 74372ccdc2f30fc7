// The binary form of XJsonValue, and JSON, binary and XML files.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/ByteArray.h"
#include "foundation/FileSystem.h"
#include "foundation/JsonText.h"
#include "foundation/JsonValue.h"
#include "foundation/XmlReader.h"
#include "foundation/ZipText.h"

namespace {

// Writes the lowest byte first whatever the machine's own order, as ReadInt32 expects: 258 becomes
// 02 01 00 00. The shifts work on the unsigned copy, so -1 becomes FF FF FF FF.
void AppendInt32(ByteArray& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    const BYTE b[4] = {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
                       static_cast<BYTE>(u >> 24)};
    out.Append(b, 4);
}

void AppendCText(ByteArray& out, const CString& text)
{
    // A text holds no NUL in this form: it ends at the first one.
    out.Append(text.GetString(), static_cast<int>(std::strlen(text.GetString())));
    // The closing zero is what ReadCText searches for, so an empty text still takes one byte.
    out.Add(0);
}

// With fewer than four bytes left it fails and changes neither the cursor nor v.
bool ReadInt32(const uint8_t*& p, const uint8_t* end, int32_t& v)
{
    if (end - p < 4)
        return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
                             | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    p += 4;
    return true;
}

// Takes the bytes up to the next zero and sets the cursor behind that zero. When no zero comes
// before the end, it fails with cursor and out unchanged.
bool ReadCText(const uint8_t*& p, const uint8_t* end, CString& out)
{
    const void* zero = std::memchr(p, 0, end - p);
    if (!zero)
        return false;
    const auto* z = static_cast<const uint8_t*>(zero);
    out = CString(std::string(reinterpret_cast<const char*>(p), z - p));
    p = z + 1;
    return true;
}

bool EndsWithNoCase(const char* name, const char* ending)
{
    // The length test must come first: for a name shorter than the ending, name + n - e would
    // point before the name.
    const size_t n = std::strlen(name), e = std::strlen(ending);
    return n >= e && CString(name + n - e).CompareNoCase(ending) == 0;
}

/// The whole file, or false when it cannot be read.
bool ReadWholeFile(const char* fileName, std::string& out)
{
    std::FILE* f = OpenFileAnsi(fileName, "rb");
    if (!f)
        return false;
    ByteArray bytes;
    const bool ok = bytes.ReadFile(f);
    std::fclose(f);
    // Runs after a failed read as well, so out counts only when the result is true.
    out.assign(bytes.vec().begin(), bytes.vec().end());
    return ok;
}

constexpr int kMaxDepth = XJsonParser::kMaxDepth;

// Reads XML into value and reports through limit whether the bound was reached and how many bytes
// were built. When memory runs out, both fields keep what they held before the call, and value may
// be partly filled.
bool ParseXmlText(const char* text, XmlReader::Encoding encoding, XJsonLimit& limit, XJsonValue& value)
{
    XmlReader reader(text ? text : "", encoding, limit);
    try {
        const bool ok = reader.ReadDocument(value);
        limit.reached = reader.IsBeyond();
        limit.built = reader.Built().GetBytes();
        return ok;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

// --- binary form --------------------------------------------------------------

bool XJsonValue::WriteBson(ByteArray& out) const
{
    // Each value is one kind byte followed by its content. An array holding the integer 5 takes 10
    // bytes: kind, count 1 in four bytes, kind, 5 in four bytes.
    switch (m_type) {
    // The count 0 makes it complete for the reader, which gives back an object without members,
    // not JSON_EMPTY.
    case JSON_EMPTY:  // an empty value is stored as an empty object
        out.Add(JSON_OBJECT);
        AppendInt32(out, 0);
        break;
    case JSON_NULL:
        out.Add(JSON_NULL);
        break;
    case JSON_INT:
    case JSON_AMOUNT:
        // An amount goes out as its count of hundredths, 12.34 as 1234; the kind byte alone tells
        // it from an integer.
        out.Add(static_cast<BYTE>(m_type));
        AppendInt32(out, m_int);
        break;
    case JSON_BOOL:
        out.Add(JSON_BOOL);
        out.Add(m_int == 1 ? 1 : 0);
        break;
    case JSON_STRING:
    case JSON_INVALID:
        out.Add(static_cast<BYTE>(m_type));
        AppendCText(out, m_text);
        break;
    case JSON_ARRAY:
    case JSON_OBJECT:
        out.Add(static_cast<BYTE>(m_type));
        AppendInt32(out, GetCount());
        for (int i = 0; i < GetCount(); ++i) {
            const XJsonValue& child = GetAt(i);
            // The name precedes the member's kind byte, and array elements have none.
            // XBsonReader::Read depends on this order.
            if (m_type == JSON_OBJECT)
                AppendCText(out, child.m_name);
            child.WriteBson(out);
        }
        break;
    }
    return true;
}

// Rebuilds a value from the bytes of WriteBson, filling the value's text, name and children
// directly. The depth passed in is the number of containers already around the value.
class XBsonReader {
public:
    static bool Read(const uint8_t*& p, const uint8_t* end, XJsonValue& value, int depth);
};

// Moves the shared cursor as it reads, so each nested call goes on where the last one ended. On
// failure the cursor stays where reading broke off and value keeps the part read so far.
bool XBsonReader::Read(const uint8_t*& p, const uint8_t* end, XJsonValue& value, int depth)
{
    if (p >= end)
        return false;
    const uint8_t kind = *p++;
    int32_t number = 0;
    switch (kind) {
    case JSON_NULL:
        value.SetNull();
        return true;
    case JSON_INT:
    case JSON_AMOUNT:
        if (!ReadInt32(p, end, number))
            return false;
        value.SetIntTyped(number, static_cast<XJsonType>(kind));
        return true;
    case JSON_BOOL:
        if (p >= end)
            return false;
        // A byte other than 1 reads as false.
        value.SetBool(*p++ == 1);
        return true;
    case JSON_STRING:
        // Sets the type first; ReadCText then puts the text straight into the member.
        value.SetString("");
        return ReadCText(p, end, value.m_text);
    case JSON_ARRAY:
    case JSON_OBJECT: {
        // Bounds the recursion, so deeply nested data cannot use up the stack. The outermost
        // container is read at depth 0, which lets kMaxDepth containers lie within each other.
        if (depth >= kMaxDepth || !value.MakeContainer(static_cast<XJsonType>(kind)))
            return false;
        int32_t count = 0;
        if (!ReadInt32(p, end, count))
            return false;
        // Nothing is reserved for the count: a damaged count fails when the
        // data runs out, not by allocating for it.
        for (int32_t i = 0; i < count; ++i) {
            // Held by the unique_ptr until release, so the early returns below free a half-read
            // element.
            auto element = std::make_unique<XJsonValue>();
            if (kind == JSON_OBJECT && !ReadCText(p, end, element->m_name))
                return false;
            if (!Read(p, end, *element, depth + 1))
                return false;
            if (value.m_children->Add(element.release()) < 0)
                return false;
        }
        return true;
    }
    default:  // 0 and every kind from 8 up
        return false;
    }
}

// Turns running out of memory into a plain false; value may then hold part of the tree.
bool XJsonValue::ReadBson(const uint8_t*& cursor, const uint8_t* end, XJsonValue& value)
{
    try {
        return XBsonReader::Read(cursor, end, value, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Empty input counts as success and leaves an empty value. Otherwise one value is read from the
// start, and bytes after it are not looked at.
bool XJsonValue::FromBson(const ByteArray& bytes)
{
    Clear();
    if (bytes.IsEmpty())
        return true;
    const uint8_t* p = bytes.GetData();
    return ReadBson(p, p + bytes.GetSize(), *this);
}

bool XJsonValue::SaveBson(const char* fileName) const
{
    ByteArray bytes;
    // The bytes are complete in memory before the file is written.
    return WriteBson(bytes) && bytes.WriteFile(fileName);
}

bool XJsonValue::LoadBson(const char* fileName)
{
    Clear();
    std::FILE* f = OpenFileAnsi(fileName, "rb");
    if (!f)
        return false;
    ByteArray bytes;
    const bool read = bytes.ReadFile(f);
    std::fclose(f);
    return read && FromBson(bytes);
}

// --- files by extension -------------------------------------------------------

bool XJsonValue::Save(const char* fileName) const
{
    if (!fileName)
        return false;
    // The ending alone chooses the binary form, in upper or lower case.
    if (EndsWithNoCase(fileName, ".bson"))
        return SaveBson(fileName);
    std::FILE* f = OpenFileAnsi(fileName, "wb");
    if (!f)
        return false;
    const std::string text = ToJsonUtf8() + "\r\n";
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The value is cleared first, so nothing of its old content survives a failed load. The ending
// picks the binary or XML reader; other names are read as UTF-8 JSON.
bool XJsonValue::Load(const char* fileName)
{
    Clear();
    if (!fileName)
        return false;
    if (EndsWithNoCase(fileName, ".bson"))
        return LoadBson(fileName);
    if (EndsWithNoCase(fileName, ".xml"))
        return LoadXml(fileName);
    std::string text;
    if (!ReadWholeFile(fileName, text))
        return false;
    // The lines are joined without their line ends.
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A line feed is dropped wherever it stands, a carriage return only directly before one:
        // "a", CR, LF, "b" becomes "ab". A lone carriage return stays.
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            continue;
        joined += text[i];
    }
    // compare stops at the end of a text shorter than three bytes, so no length test is needed.
    if (joined.compare(0, 3, "\xEF\xBB\xBF") == 0)
        joined.erase(0, 3);  // a byte-order mark another program may have written
    return Parse(joined.c_str());
}

// --- XML ----------------------------------------------------------------------

bool XJsonValue::ParseXmlAnsi(const char* ansi)
{
    // Reads with the default bounds; the outcome noted in bound is dropped, so the caller sees
    // only true or false.
    XJsonLimit bound;
    return ParseXmlAnsi(ansi, bound);
}

bool XJsonValue::ParseXmlAnsi(const char* ansi, XJsonLimit& limit)
{
    return ParseXmlText(ansi, XmlReader::Encoding::Ansi, limit, *this);
}

bool XJsonValue::ParseXml(const char* utf8)
{
    XJsonLimit bound;
    return ParseXml(utf8, bound);
}

bool XJsonValue::ParseXml(const char* utf8, XJsonLimit& limit)
{
    return ParseXmlText(utf8, XmlReader::Encoding::Utf8, limit, *this);
}

bool XJsonValue::LoadXml(const char* fileName)
{
    Clear();
    const CString path(fileName ? fileName : "");
    // A null or empty name ends here, with the value already cleared.
    if (path.IsEmpty() || !FileExists(path))
        return false;
    // Read as a text file (or the one text of its zip archive): lines end
    // in "\n", carriage returns are gone.
    const CString text = ReadTextOrZip(path);
    // The text goes on as UTF-8, under the default bounds.
    return ParseXml(text.GetString());
}
