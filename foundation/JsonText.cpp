/*
 * Turns JSON text into a tree of XJsonValue and such a tree back into compact JSON. UTF-8 input is
 * first converted to Windows-1252, so one recursive parser walks a single NUL-terminated string
 * with one cursor. Before the parser makes a value, a list or a longer text, it charges the size
 * to an XJsonBuilt, and a refused charge ends the read. The totals go back through the caller's
 * XJsonLimit. The writer appends to one string as it recurses, and both directions look at an
 * optional stop flag from time to time.
 */
#include "foundation/JsonText.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string_view>
#include <strings.h>

#include "foundation/ByteArray.h"
#include "foundation/JsonValue.h"
#include "foundation/LeadingInt.h"
#include "platform/Cp1252.h"

namespace {

// NUL is not white space, which is what stops SkipWhite at the end of the text.
bool IsWhite(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}


/// Appends \p c as "\uXXXX", the code of its letter in Unicode.
void AppendUnicodeEscape(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char32_t u = Cp1252ToUnicode(c);
    const char escape[6] = {'\\', 'u', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF],
                            kHex[u & 0xF]};
    // The array has no closing zero, so its size must be given.
    out.append(escape, sizeof escape);
}

/// How often the writer looks at its stop flag: every so many bytes of
/// text, and every so many values.
constexpr size_t kStopSchritt = size_t(64) << 10;

/// Writes compact JSON text, in the code page or in UTF-8: control
/// characters escaped, the umlauts and ß as themselves, other bytes above
/// 0x7E as \uXXXX. Where it has a stop flag it looks at it as it goes and
/// stops soon after it is set.
class JsonSchreiber {
public:
    // Keeps a reference to out and the pointer to the flag; both must outlive the writer.
    JsonSchreiber(std::string& out, bool utf8, const std::atomic<bool>* stop) : m_out(out), m_utf8(utf8), m_stop(stop) {}

    /// False when the stop flag ended the writing.
    bool Value(const XJsonValue& v)
    {
        // Counts a value as one unit, so a tree of many tiny values still comes to look at the
        // flag.
        if (Stopped(1))
            return false;
        switch (v.GetType()) {
        case JSON_EMPTY:
            m_out += "{}";
            return true;
        case JSON_NULL:
            m_out += "null";
            return true;
        case JSON_INT:
            m_out += std::to_string(v.GetInt());
            return true;
        case JSON_BOOL:
            m_out += v.GetInt() == 1 ? "true" : "false";
            return true;
        case JSON_AMOUNT:
            m_out += FormatJsonBetrag(v.GetInt()).str();
            return true;
        case JSON_STRING:
        case JSON_INVALID:
            // The text of a JSON_INVALID value is written as an ordinary string.
            return Quoted(v.GetText().view());
        case JSON_ARRAY:
            m_out += '[';
            for (int i = 0; i < v.GetCount(); ++i) {
                if (i)
                    m_out += ',';
                if (!Value(v.GetAt(i)))
                    return false;
            }
            m_out += ']';
            return true;
        case JSON_OBJECT:
            m_out += '{';
            for (int i = 0; i < v.GetCount(); ++i) {
                if (i)
                    m_out += ',';
                const XJsonValue& m = v.GetAt(i);
                // The comma expression adds the colon only once the name is complete. After a stop
                // the output simply ends in the middle.
                if (!Quoted(m.GetName().view()) || (m_out += ':', !Value(m)))
                    return false;
            }
            m_out += '}';
            return true;
        }
        return true;
    }

    /// \p text quoted; false when stopped on the way.
    bool Quoted(std::string_view text)
    {
        m_out += '"';
        // Long texts go in pieces of 65536 bytes, so one of 200000 bytes gives four chances to
        // stop. Each character is one byte here, so a cut cannot split one. An empty text skips
        // the loop and leaves just the two quotes.
        for (size_t von = 0; von < text.size(); von += kStopSchritt) {
            // Charges a full step even for a short piece, so each piece starts with a real look at
            // the flag.
            if (Stopped(kStopSchritt))
                return false;
            const std::string_view stueck = text.substr(von, kStopSchritt);
            // Runs of characters written as they are go at once.
            for (size_t i = 0; i < stueck.size();) {
                size_t lauf = i;
                while (lauf < stueck.size() && IsPlain(static_cast<unsigned char>(stueck[lauf])))
                    ++lauf;
                m_out.append(stueck.data() + i, lauf - i);
                // The run ended either at the end of the piece or at a byte that needs escaping.
                // That byte is written and passed over, and the next run starts behind it.
                if (lauf < stueck.size())
                    Escaped(static_cast<unsigned char>(stueck[lauf++]));
                i = lauf;
            }
        }
        m_out += '"';
        return true;
    }

private:
    // 0x7F is not plain either and goes out as an escape.
    static bool IsPlain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }
    // The code page bytes of Ä, Ö, Ü, ß, ä, ö and ü, in this order.
    static bool IsUmlaut(unsigned char c)
    {
        return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
    }

    void Escaped(unsigned char c)
    {
        switch (c) {
        case '\b': m_out += "\\b"; return;
        case '\t': m_out += "\\t"; return;
        case '\n': m_out += "\\n"; return;
        case '\f': m_out += "\\f"; return;
        case '\r': m_out += "\\r"; return;
        case '"': m_out += "\\\""; return;
        case '\\': m_out += "\\\\"; return;
        default:
            break;
        }
        // ä (0xE4) becomes the two bytes C3 A4 in UTF-8 and stays one byte in the code page. Other
        // letters above 0x7E, such as é, are escaped in both forms.
        if (IsUmlaut(c)) {
            if (m_utf8)
                AppendUtf8(m_out, Cp1252ToUnicode(c));
            else
                m_out += char(c);
            return;
        }
        AppendUnicodeEscape(m_out, c);
    }

    /// Whether the stop flag is set, looked at once \p schritt more has
    /// come since the last look.
    bool Stopped(size_t schritt)
    {
        if (!m_stop)
            return false;
        m_seit += schritt;
        if (m_seit < kStopSchritt)
            return false;
        m_seit = 0;
        // Relaxed order is enough: only the flag itself is read, and no other data depends on it.
        return m_stop->load(std::memory_order_relaxed);
    }

    std::string& m_out;
    bool m_utf8;
    const std::atomic<bool>* m_stop;
    size_t m_seit = kStopSchritt;   // the first look comes at once
};

/// The block the allocator hands out for \p bytes: its header and rounding.
size_t HeapBlock(size_t bytes)
{
    // Adds a pointer-sized header and rounds to a multiple of 16. With 8-byte pointers, 24 bytes
    // count as 32 and 25 bytes as 48.
    return (bytes + sizeof(void*) + 15) & ~size_t(15);
}

/// The bytes after the cursor up to a string's closing quote (the rest of
/// the text when it has none): as many as the string's text holds at most.
size_t StringSpan(const char* p)
{
    const char* start = p;
    for (;;) {
        p = std::strpbrk(p, "\"\\");
        if (!p)
            return std::strlen(start);
        // A backslash right before the end of the text must stop the search here, because the step
        // of two below would jump over the terminator.
        if (*p == '"' || p[1] == '\0')
            return size_t(p - start);
        // Skips the backslash and the character after it, so an escaped quote does not end the
        // string. For ab\"c" the span is 5, though the decoded text has 4 characters.
        p += 2;
    }
}

} // namespace

// Atomic, so threads can read and change the default without a lock.
std::atomic<size_t> XJsonLimit::s_defaultBytes{XJsonLimit::kDefaultBytes};

// --- what a read builds -------------------------------------------------------

XJsonBuilt::XJsonBuilt() : XJsonBuilt(XJsonLimit{}) {}

// Copies the bounds, so a later change to the caller's limit does not affect a read under way.
XJsonBuilt::XJsonBuilt(const XJsonLimit& limit) : m_maxValues(limit.maxValues), m_maxBytes(limit.maxBytes) {}

// Charges bytes against the bound, and a refusal is final. With a bound of 100 and 90 used, 10
// more fit; a request for 11 is refused, and after it even one for 1.
bool XJsonBuilt::Take(size_t bytes)
{
    // Compares with what is left instead of adding first, which could overflow. The subtraction
    // cannot go below zero, because m_bytes never passes m_maxBytes.
    if (m_beyond || bytes > m_maxBytes - m_bytes) {
        m_beyond = true;
        return false;
    }
    m_bytes += bytes;
    return true;
}

bool XJsonBuilt::TakeValue()
{
    // The value that exactly reaches maxValues still passes; the next one is refused.
    if (++m_values > m_maxValues) {
        m_beyond = true;
        return false;
    }
    // The list's place counts twice: a vector grows to twice its size.
    return Take(HeapBlock(sizeof(XJsonValue)) + 2 * sizeof(void*));
}

bool XJsonBuilt::TakeList()
{
    // Charged on top of the value itself, since an array or object has a separate list.
    return Take(HeapBlock(sizeof(XJsonArray)));
}

bool XJsonBuilt::TakeText(size_t length)
{
    // The capacity of an empty string is the length it holds without the heap, and such texts cost
    // nothing. Where that is 15, a text of 16 is charged as HeapBlock(17), which is 32 bytes with
    // 8-byte pointers.
    static const size_t inPlace = std::string().capacity();
    return length <= inPlace || Take(HeapBlock(length + 1));
}

// --- reading ------------------------------------------------------------------

XJsonParser::XJsonParser(const char* text, const XJsonLimit& limit)
    : m_cursor(text ? text : ""), m_built(limit), m_stop(limit.stop)
{
}

// Counts its calls, which come from characters and values alike, and loads the flag once in
// kStopSchritt of them. That keeps the cost per character small.
bool XJsonParser::Stopped()
{
    if (!m_stop || ++m_bisBlick < kStopSchritt)
        return false;
    m_bisBlick = 0;
    return m_stop->load(std::memory_order_relaxed);
}

void XJsonParser::SkipWhite()
{
    while (IsWhite(*m_cursor))
        ++m_cursor;
}

// Picks the kind of value from its first character, so the caller must have skipped white space
// before. On success the cursor stands directly behind the value; on failure it stays near the
// fault, and value may be partly filled.
bool XJsonParser::ReadValue(XJsonValue& value)
{
    const char c = *m_cursor;
    if (c == '"') {
        // Makes the value a string first, since ReadString fills only the text.
        value.SetString("");
        return ReadString(value.m_text);
    }
    if (c == '-' || (c >= '0' && c <= '9'))
        return ReadNumber(value);
    if (c == 't' || c == 'T') {
        // Accepts the word in any mix of cases. The comparison ends at the terminator, so a
        // cut-off "tr" is not read past its end.
        if (strncasecmp(m_cursor, "true", 4) != 0)
            return false;
        value.SetBool(true);
        m_cursor += 4;
        return true;
    }
    if (c == 'f' || c == 'F') {
        if (strncasecmp(m_cursor, "false", 5) != 0)
            return false;
        value.SetBool(false);
        m_cursor += 5;
        return true;
    }
    if (c == 'n' || c == 'N') {
        if (strncasecmp(m_cursor, "null", 4) != 0)
            return false;
        value.SetNull();
        m_cursor += 4;
        return true;
    }
    if (c == '[' || c == '{') {
        // The order matters: the depth and the byte bound are tested before MakeContainer takes
        // memory. The depth test also keeps the recursion through ReadArray and ReadObject finite.
        if (m_depth >= kMaxDepth || !m_built.TakeList() || !value.MakeContainer(c == '[' ? JSON_ARRAY : JSON_OBJECT))
            return false;
        ++m_depth;
        const bool ok = c == '[' ? ReadArray(value) : ReadObject(value);
        --m_depth;
        return ok;
    }
    return false;
}

// Expects the cursor behind the "u" and moves it only when four hex digits are there. The result
// is one code page byte: 20AC gives 0x80.
bool XJsonParser::ReadUnicodeEscape(char& out)
{
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = HexDigitValue(m_cursor[i]);
        if (d < 0)
            return false;
        unit = unit * 16 + static_cast<unsigned>(d);
    }
    m_cursor += 4;
    // A zero is refused because it would end the text early wherever it is used as a C string.
    if (unit == 0)
        return false;
    // Halves of surrogate pairs and letters without a place in the code page become "?". A
    // character written as a pair of escapes therefore gives two question marks.
    const int byte = (unit >= 0xD800 && unit <= 0xDFFF) ? -1 : UnicodeToCp1252(unit);
    out = byte < 0 ? '?' : static_cast<char>(byte);
    return true;
}

bool XJsonParser::Take(char c)
{
    if (*m_cursor != c)
        return false;
    ++m_cursor;
    return true;
}

// Reads a quoted text, for values and member names alike. Once reading has begun, out receives
// what was decoded even on failure, so the result must be tested.
bool XJsonParser::ReadString(CString& out)
{
    if (*m_cursor != '"')
        return false;
    ++m_cursor;
    // Room for the text at once: a long one takes its own length, not the
    // twice that growing by doubling leaves.
    const size_t span = StringSpan(m_cursor);
    // Once stopped, no room is made for a text of megabytes.
    if (span >= kStopSchritt && m_stop && m_stop->load(std::memory_order_relaxed))
        return false;
    if (!m_built.TakeText(span))
        return false;
    std::string text;
    text.reserve(span);
    bool ok = false;
    for (;;) {
        const char c = *m_cursor;
        // A zero here means the closing quote is missing; ok stays false, as it does after a stop.
        if (c == '\0' || Stopped())
            break;
        ++m_cursor;
        if (c == '"') {
            ok = true;
            break;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        const char e = *m_cursor;
        // The text ends right after a backslash. Leaving before the step keeps the cursor on the
        // terminator.
        if (e == '\0')
            break;
        ++m_cursor;
        char decoded;
        switch (e) {
        case '"': case '/': case '\\': decoded = e; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
            if (!ReadUnicodeEscape(decoded)) {
                out = CString(std::move(text));
                return false;
            }
            break;
        default:
            out = CString(std::move(text));
            return false;
        }
        text += decoded;
    }
    out = CString(std::move(text));
    return ok;
}

// Unsigned arithmetic makes overflow wrap in a defined way: 4294967297 gives 1. Without a digit it
// fails and leaves out alone.
bool XJsonParser::ReadDigits(uint32_t& out)
{
    if (*m_cursor < '0' || *m_cursor > '9')
        return false;
    out = 0;
    while (*m_cursor >= '0' && *m_cursor <= '9')
        out = out * 10 + static_cast<uint32_t>(*m_cursor++ - '0');
    return true;
}

// Reads an integer, or with a decimal point an amount in hundredths. 12.5 gives 1250; 12.345 gives
// 34 hundredths, rounded up to 35 by the third decimal, so 1235.
bool XJsonParser::ReadNumber(XJsonValue& value)
{
    const char* literal = m_cursor;
    const bool negative = *m_cursor == '-';
    if (negative)
        ++m_cursor;
    value.SetIntTyped(0, JSON_INT);
    uint32_t whole = 0;
    if (*m_cursor == '0')
        ++m_cursor;  // a single 0: 012 reads as 0
    else if (*m_cursor < '1' || *m_cursor > '9' || !ReadDigits(whole))
        return false;

    uint32_t result = whole;
    if (*m_cursor == '.') {
        ++m_cursor;
        if (*m_cursor < '0' || *m_cursor > '9')
            return false;
        // The first decimal counts ten hundredths, so a number with one decimal needs no further
        // step.
        uint32_t hundredths = static_cast<uint32_t>(*m_cursor++ - '0') * 10;
        if (*m_cursor >= '0' && *m_cursor <= '9') {
            hundredths += static_cast<uint32_t>(*m_cursor++ - '0');
            // Only the third decimal decides; later ones are skipped. 0.999 becomes 99 + 1 = 100
            // hundredths, which the sum below turns into 1.00.
            if (*m_cursor >= '5' && *m_cursor <= '9')
                ++hundredths;  // half up; the carry may reach the whole part
            while (*m_cursor >= '0' && *m_cursor <= '9')
                ++m_cursor;
        }
        result = whole * 100u + hundredths;  // beyond the range it wraps
        value.SetIntTyped(0, JSON_AMOUNT);
    }
    // The sign comes last, on the unsigned number, so a half rounds away from zero: -1.235 gives
    // -124.
    value.m_int = static_cast<int32_t>(negative ? 0u - result : result);
    // The sign counts as a character, so -123456789 is checked too although it fits. For
    // 4294967297, m_int holds 1 and m_text the ten digits.
    if (value.m_type == JSON_INT && m_cursor - literal > 9) {
        // Beyond 32 bits the value wraps; its digits are kept for GetInt64.
        // Nine characters or fewer always fit.
        const std::string_view digits(literal, static_cast<size_t>(m_cursor - literal));
        bool beyond = false;
        ReadLeadingInt(digits, &beyond);
        if (beyond) {
            if (!m_built.TakeText(digits.size()))
                return false;
            value.m_text = CString(digits);
        }
    }
    return true;
}

bool XJsonParser::ReadArray(XJsonValue& value)
{
    ++m_cursor;  // [
    for (bool first = true;; first = false) {
        SkipWhite();
        if (AtEnd())
            return false;
        // The closing bracket is accepted here only before the first element, so [] is read but
        // [1,] fails: after the comma ReadValue meets the bracket.
        if (first && *m_cursor == ']') {
            ++m_cursor;
            return true;
        }
        // The charge comes before the allocation, so a refused element takes no memory.
        if (!m_built.TakeValue() || Stopped())
            return false;
        auto element = std::make_unique<XJsonValue>();
        if (!ReadValue(*element))
            return false;
        if (value.m_children->Add(element.release()) < 0)
            return false;
        SkipWhite();
        if (*m_cursor == ']') {
            ++m_cursor;
            return true;
        }
        if (*m_cursor != ',')
            return false;
        ++m_cursor;
    }
}

// Adds the members in the order of the text, without checking for repeated names. Members read
// before a failure stay in value.
bool XJsonParser::ReadObject(XJsonValue& value)
{
    ++m_cursor;  // {
    if (AtEnd())
        return false;
    for (bool first = true;; first = false) {
        SkipWhite();
        if (AtEnd())
            return false;
        // As in an array, the end may come here only before the first member; after a comma
        // ReadString requires a quote.
        if (first && *m_cursor == '}') {
            ++m_cursor;
            return true;
        }
        CString name;
        if (!ReadString(name))
            return false;
        SkipWhite();
        if (*m_cursor != ':')
            return false;
        ++m_cursor;
        SkipWhite();
        if (AtEnd())
            return false;
        // Charges the member's value only; ReadString has already charged the name.
        if (!m_built.TakeValue() || Stopped())
            return false;
        auto member = std::make_unique<XJsonValue>();
        if (!ReadValue(*member))
            return false;
        // The name is attached only once the member's value has been read whole.
        member->m_name = std::move(name);
        if (value.m_children->Add(member.release()) < 0)
            return false;
        SkipWhite();
        if (*m_cursor == '}') {
            ++m_cursor;
            return true;
        }
        if (*m_cursor != ',')
            return false;
        ++m_cursor;
        if (AtEnd())
            return false;
    }
}

bool XJsonValue::ParseAnsi(const char* text)
{
    // Uses the default bounds and drops the outcome noted in them.
    XJsonLimit bound;
    return ParseAnsi(text, bound);
}

// Clears the value, reads one value from the start of the text and does not look at what follows
// it. On failure the parts already read stay. When memory runs out, limit keeps its old reached
// and built.
bool XJsonValue::ParseAnsi(const char* text, XJsonLimit& limit)
{
    Clear();
    XJsonParser parser(text, limit);
    // ReadValue skips no white space itself, so leading blanks must go first.
    parser.SkipWhite();
    try {
        const bool ok = parser.ReadValue(*this);
        limit.reached = parser.Built().IsBeyond();
        limit.built = parser.Built().GetBytes();
        return ok;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool XJsonValue::Parse(const char* utf8)
{
    XJsonLimit bound;
    return Parse(utf8, bound);
}

bool XJsonValue::Parse(const char* utf8, XJsonLimit& limit)
{
    // A text of many megabytes hears the stop flag as it is converted too.
    std::string ansi;
    // Null is taken as an empty text, which then fails in ReadValue. If the conversion is stopped,
    // the outcome is reset so that limit does not show figures from an earlier read.
    if (!AppendUtf8AsCp1252(ansi, utf8 ? std::string_view(utf8) : std::string_view(), limit.stop)) {
        Clear();
        limit.reached = false;
        limit.built = 0;
        return false;
    }
    return ParseAnsi(ansi.c_str(), limit);
}

// --- writing ------------------------------------------------------------------

CString XJsonValue::ToJson() const
{
    std::string out;
    // The result needs no test: without a flag the writing cannot be stopped.
    JsonSchreiber(out, false, nullptr).Value(*this);
    return CString(std::move(out));
}

bool XJsonValue::ToJson(CString& out, const std::atomic<bool>* stop) const
{
    std::string text;
    // A stopped writing leaves half a text, so out is emptied instead of receiving it.
    if (!JsonSchreiber(text, false, stop).Value(*this)) {
        out.Empty();
        return false;
    }
    out = CString(std::move(text));
    return true;
}

std::string XJsonValue::ToJsonUtf8() const
{
    std::string out;
    JsonSchreiber(out, true, nullptr).Value(*this);
    return out;
}

// Appends behind what out already holds. On false the part written before the stop remains there,
// and the caller has to discard it.
bool XJsonValue::AppendJsonUtf8(std::string& out, const std::atomic<bool>* stop) const
{
    return JsonSchreiber(out, true, stop).Value(*this);
}

CString JsonQuote(const char* text)
{
    std::string out;
    // Null gives a pair of quotes, like an empty text.
    JsonSchreiber(out, false, nullptr).Quoted(text ? text : "");
    return CString(std::move(out));
}

CString EscapeUnicodeChar(unsigned char c)
{
    std::string s;
    AppendUnicodeEscape(s, c);
    return CString(std::move(s));
}

// Writes hundredths with one decimal where that is enough: 1200 gives 12.0, 1250 gives 12.5 and
// 1234 gives 12.34. The minus sign is never split off, so the lowest 32-bit number works too.
CString FormatJsonBetrag(int32_t n)
{
    CString s;
    if (n % 100 == 0) {
        s.Format("%d.0", n / 100);
    } else if (n % 10 == 0) {
        // The width keeps a zero before the point and is one more for negatives, because the sign
        // takes a place: 50 gives "05" and 0.5, -50 gives "-05" and -0.5.
        s.Format(n < 0 ? "%03d" : "%02d", n / 10);
        s.Insert(s.GetLength() - 1, '.');
    } else {
        // Pads to at least three digits in the same way: 5 gives "005" and 0.05, -5 gives "-005"
        // and -0.05.
        s.Format(n < 0 ? "%04d" : "%03d", n);
        s.Insert(s.GetLength() - 2, '.');
    }
    return s;
}
