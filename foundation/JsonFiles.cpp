// The binary form of XJsonValue, JSON, binary and XML files, and the small
// XML reader.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/ByteArray.h"
#include "foundation/FileSystem.h"
#include "foundation/JsonText.h"
#include "foundation/JsonValue.h"
#include "foundation/ZipText.h"
#include "platform/Cp1252.h"

namespace {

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
    out.Add(0);
}

bool ReadInt32(const uint8_t*& p, const uint8_t* end, int32_t& v)
{
    if (end - p < 4)
        return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
                             | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    p += 4;
    return true;
}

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
    out.assign(bytes.vec().begin(), bytes.vec().end());
    return ok;
}

constexpr int kMaxDepth = XJsonParser::kMaxDepth;

} // namespace

// --- binary form --------------------------------------------------------------

bool XJsonValue::WriteBson(ByteArray& out) const
{
    switch (m_type) {
    case JSON_EMPTY:  // an empty value is stored as an empty object
        out.Add(JSON_OBJECT);
        AppendInt32(out, 0);
        break;
    case JSON_NULL:
        out.Add(JSON_NULL);
        break;
    case JSON_INT:
    case JSON_AMOUNT:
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
            if (m_type == JSON_OBJECT)
                AppendCText(out, child.m_name);
            child.WriteBson(out);
        }
        break;
    }
    return true;
}

class XBsonReader {
public:
    static bool Read(const uint8_t*& p, const uint8_t* end, XJsonValue& value, int depth);
};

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
        value.SetBool(*p++ == 1);
        return true;
    case JSON_STRING:
        value.SetString("");
        return ReadCText(p, end, value.m_text);
    case JSON_ARRAY:
    case JSON_OBJECT: {
        if (depth >= kMaxDepth || !value.MakeContainer(static_cast<XJsonType>(kind)))
            return false;
        int32_t count = 0;
        if (!ReadInt32(p, end, count))
            return false;
        // Nothing is reserved for the count: a damaged count fails when the
        // data runs out, not by allocating for it.
        for (int32_t i = 0; i < count; ++i) {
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

bool XJsonValue::ReadBson(const uint8_t*& cursor, const uint8_t* end, XJsonValue& value)
{
    try {
        return XBsonReader::Read(cursor, end, value, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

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
    if (EndsWithNoCase(fileName, ".bson"))
        return SaveBson(fileName);
    std::FILE* f = OpenFileAnsi(fileName, "wb");
    if (!f)
        return false;
    const std::string text = ToJsonUtf8() + "\r\n";
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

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
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            continue;
        joined += text[i];
    }
    if (joined.compare(0, 3, "\xEF\xBB\xBF") == 0)
        joined.erase(0, 3);  // a byte-order mark another program may have written
    return Parse(joined.c_str());
}

// --- XML ----------------------------------------------------------------------

class XmlReader {
public:
    /// A reader within \p limit: it fails at the element or text that would
    /// go past it, before that is made.
    XmlReader(const char* text, const XJsonLimit& limit) : m_p(text ? text : ""), m_built(limit) {}

    /// Reads one level of elements into \p value.
    bool ReadXml(XJsonValue& value, int depth);
    /// Reads the entity after "&" up to ";" and gives its character.
    bool ReadEntity(char& out);
    const XJsonBuilt& Built() const { return m_built; }

private:
    static bool IsWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
    /// Appends an empty member named \p name. A text before the first child
    /// is dropped; members read before a text are kept.
    XJsonValue* AddMember(XJsonValue& value, const std::string& name);
    const char* m_p;
    XJsonBuilt m_built;
};

XJsonValue* XmlReader::AddMember(XJsonValue& value, const std::string& name)
{
    if (!m_built.TakeValue() || !m_built.TakeText(name.size()))
        return nullptr;
    if (value.m_type != JSON_OBJECT || !value.m_children) {
        if (value.m_children && value.m_children->GetSize() > 0) {
            value.m_type = JSON_OBJECT;
            value.m_text.Empty();
        } else {
            value.Clear();
            if (!m_built.TakeList() || !value.MakeContainer(JSON_OBJECT))
                return nullptr;
        }
    }
    auto member = std::make_unique<XJsonValue>();
    member->m_name = CString(name);
    XJsonValue* raw = member.release();
    return value.m_children->Add(raw) < 0 ? nullptr : raw;
}

bool XmlReader::ReadEntity(char& out)
{
    const char* semicolon = std::strchr(m_p, ';');
    if (!semicolon)
        return false;
    CString name(m_p, static_cast<int>(semicolon - m_p));
    name.MakeLower();
    m_p = semicolon + 1;
    if (name == "quot")
        out = '"';
    else if (name == "apos")
        out = '\'';
    else if (name == "lt")
        out = '<';
    else if (name == "gt")
        out = '>';
    else if (name == "amp")
        out = '&';
    else
        out = ' ';  // numeric references and unknown names
    return true;
}

bool XmlReader::ReadXml(XJsonValue& value, int depth)
{
    if (depth >= kMaxDepth)
        return false;
    for (;;) {
        if (!*m_p)
            return true;
        while (IsWhite(*m_p))
            ++m_p;
        if (!*m_p)
            return true;
        if (*m_p == '<') {
            ++m_p;
            std::string tag;
            while (*m_p != '>') {
                if (!*m_p)
                    return false;
                if (IsWhite(*m_p)) {
                    if (tag.empty() || tag.back() != ' ')
                        tag += ' ';
                } else {
                    tag += *m_p;
                }
                ++m_p;
            }
            ++m_p;  // >
            if (!tag.empty() && tag.front() == '/')
                return true;  // the closing tag ends this level
            if (!tag.empty() && tag.back() == '/') {
                tag.pop_back();
                if (!AddMember(value, tag))
                    return false;
                continue;
            }
            XJsonValue* member = AddMember(value, tag);
            if (!member || !ReadXml(*member, depth + 1))
                return false;
            continue;
        }
        // Text up to the next tag, entities decoded, in room made at once.
        const char* tag = std::strchr(m_p, '<');
        const size_t span = tag ? size_t(tag - m_p) : std::strlen(m_p);
        if (!m_built.TakeText(value.m_text.GetLength() + span))
            return false;
        std::string text;
        text.reserve(value.m_text.GetLength() + span);
        text = value.m_text.str();
        while (*m_p && *m_p != '<') {
            if (*m_p == '&') {
                ++m_p;
                char c;
                if (!ReadEntity(c)) {
                    value.m_type = JSON_STRING;
                    value.m_text = CString(std::move(text));
                    return false;
                }
                text += c;
            } else {
                text += *m_p++;
            }
        }
        value.m_type = JSON_STRING;
        value.m_text = CString(std::move(text));
    }
}

bool XJsonValue::ParseXmlAnsi(const char* ansi)
{
    XJsonLimit bound;
    return ParseXmlAnsi(ansi, bound);
}

bool XJsonValue::ParseXmlAnsi(const char* ansi, XJsonLimit& limit)
{
    Clear();
    XmlReader reader(ansi, limit);
    try {
        const bool ok = reader.ReadXml(*this, 0);
        limit.reached = reader.Built().IsBeyond();
        limit.built = reader.Built().GetBytes();
        return ok;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool XJsonValue::ParseXml(const char* utf8)
{
    XJsonLimit bound;
    return ParseXml(utf8, bound);
}

bool XJsonValue::ParseXml(const char* utf8, XJsonLimit& limit)
{
    const std::string ansi = Utf8ToCp1252(utf8 ? utf8 : "");
    return ParseXmlAnsi(ansi.c_str(), limit);
}

bool XJsonValue::LoadXml(const char* fileName)
{
    Clear();
    const CString path(fileName ? fileName : "");
    if (path.IsEmpty() || !FileExists(path))
        return false;
    // Read as a text file (or the one text of its zip archive): lines end
    // in "\n", carriage returns are gone.
    const CString text = ReadTextOrZip(path);
    return ParseXml(text.GetString());
}
