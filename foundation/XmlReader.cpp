#include "foundation/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <iconv.h>

#include <QString>
#include <QXmlStreamReader>

#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include "platform/Cp1252.h"

namespace {

bool IsXmlWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

/// The white space and byte-order marks before a document's first markup.
size_t LeadingSkip(std::string_view text, bool* bom = nullptr)
{
    size_t i = 0;
    for (;;) {
        if (i < text.size() && IsXmlWhite(text[i])) {
            ++i;
        } else if (text.substr(i, 3) == kBom) {
            if (bom)
                *bom = true;
            i += 3;
        } else {
            return i;
        }
    }
}

/// UTF-8 \p text in the program's code page, appended to \p out.
void AppendCodePage(std::string& out, std::string_view text)
{
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    out.append(text.data(), ascii);
    if (ascii < text.size())
        out += Utf8ToCp1252(text.substr(ascii));
}

std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::string_view View(const xmlChar* begin, const xmlChar* end)
{
    return std::string_view(reinterpret_cast<const char*>(begin), size_t(end - begin));
}

/// The character of byte \p c of ISO-8859-15: Windows-1252's but at the
/// eight bytes where ISO-8859-15 has other letters than ISO-8859-1.
char32_t Latin9ToUnicode(unsigned char c)
{
    return Cp1252ToUnicode(Latin9ToCp1252(c));
}

/// \p bytes as UTF-8 for the parser: Windows-1252 (or ISO-8859-15) converted, and in UTF-8
/// text a byte that is no part of a UTF-8 character read as Windows-1252.
/// False when they are UTF-8 as they stand.
bool ToXmlBytes(std::string_view bytes, XmlReader::Encoding encoding, std::string& out)
{
    if (encoding == XmlReader::Encoding::Utf8 && IsValidUtf8(bytes))
        return false;
    out.reserve(out.size() + bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = encoding == XmlReader::Encoding::Utf8 ? DecodeUtf8(bytes, i, cp) : 0;
        if (len == 0)
            cp = encoding == XmlReader::Encoding::Latin9 ? Latin9ToUnicode(c) : Cp1252ToUnicode(c);
        AppendUtf8(out, cp);
        i += len == 0 ? 1 : len;
    }
    return true;
}

/// UTF-16 \p text (little-endian when \p le) as UTF-8 in \p out. False
/// at the first byte that is no part of a UTF-16 character (a surrogate
/// without its other half, a byte alone at the end); \p at is then its place.
bool Utf16ToUtf8(std::string_view text, bool le, std::string& out, size_t& at)
{
    const auto unit = [&](size_t i) {
        const auto b0 = static_cast<unsigned char>(text[i]), b1 = static_cast<unsigned char>(text[i + 1]);
        return char16_t(le ? b0 | b1 << 8 : b0 << 8 | b1);
    };
    out.clear();
    out.reserve(text.size() / 2 + text.size() / 8);
    for (at = 0; at + 1 < text.size(); at += 2) {
        const char16_t u = unit(at);
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        char32_t cp = u;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (u >= 0xDC00 || at + 3 >= text.size())
                return false;
            const char16_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(out, cp);
    }
    return at == text.size();
}

/// What the bytes of a document say of their encoding: the encoding its
/// byte-order mark names, and the one the zero bytes of its first
/// character (ASCII in every XML document) show.
struct ByteForm {
    std::string_view mark;      // "UTF-8", "UTF-16LE", ..., "UTF-32" (an odd byte order); empty: none
    size_t markBytes = 0;
    std::string_view content;   // "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "UTF-32"; empty: bytes of 8 bits
};

bool IsUtf32(std::string_view name)
{
    return name.substr(0, 6) == "UTF-32";
}

ByteForm FormOf(std::string_view text)
{
    using namespace std::string_view_literals;
    static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
        {"\0\0\xFE\xFF"sv, "UTF-32BE"}, {"\xFF\xFE\0\0"sv, "UTF-32LE"}, {"\0\0\xFF\xFE"sv, "UTF-32"},
        {"\xFE\xFF\0\0"sv, "UTF-32"},   {"\xEF\xBB\xBF"sv, "UTF-8"},     {"\xFE\xFF"sv, "UTF-16BE"},
        {"\xFF\xFE"sv, "UTF-16LE"},
    };
    ByteForm form;
    for (const auto& [bytes, name] : kMarks)
        if (text.substr(0, bytes.size()) == bytes) {
            // A mark again is a character of no account (as white space is).
            form.mark = name;
            while (text.substr(form.markBytes, bytes.size()) == bytes)
                form.markBytes += bytes.size();
            break;
        }
    const std::string_view first = text.substr(form.markBytes, 4);
    const auto zero = [&](size_t i) { return i < first.size() && first[i] == '\0'; };
    const auto other = [&](size_t i) { return i < first.size() && first[i] != '\0'; };
    if (zero(0) && zero(1) && zero(2) && other(3))
        form.content = "UTF-32BE";
    else if (other(0) && zero(1) && zero(2) && zero(3))
        form.content = "UTF-32LE";
    else if ((zero(0) && zero(1) && other(2) && zero(3)) || (zero(0) && other(1) && zero(2) && zero(3)))
        form.content = "UTF-32";
    else if (zero(0) && other(1))
        form.content = "UTF-16BE";
    else if (other(0) && zero(1))
        form.content = "UTF-16LE";
    return form;
}

/// The encoding the XML declaration at the start of \p text names (its
/// ASCII read; white space and UTF-8 marks before it passed over); empty
/// when there is none or it names none.
std::string DeclaredEncoding(std::string_view text)
{
    text.remove_prefix(LeadingSkip(text));
    if (text.substr(0, 5) != "<?xml")
        return std::string();
    const size_t end = text.substr(0, 1024).find("?>");
    if (end == std::string_view::npos)
        return std::string();
    // Qt's reader reads the declaration alone, so that it does not decode
    // the rest by the name it finds.
    const std::string_view declaration = text.substr(0, end + 2);
    QXmlStreamReader probe(QString::fromLatin1(declaration.data(), qsizetype(declaration.size())));
    if (probe.readNext() != QXmlStreamReader::StartDocument)
        return std::string();
    return probe.documentEncoding().toString().toStdString();
}

/// \p name is \p as (upper case), letter case left out.
bool SameName(std::string_view name, std::string_view as)
{
    return name.size() == as.size() && std::equal(name.begin(), name.end(), as.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? a - 32 : a) == b;
           });
}

/// \p name without its hyphens, underscores and blanks, in capitals: how
/// the names below are compared ("iso_8859-15" is ISO885915).
std::string BareName(std::string_view name)
{
    std::string bare;
    for (const char c : name)
        if (c != '-' && c != '_' && c != ' ')
            bare += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return bare;
}

/// A name of ISO-8859-15.
bool NamesLatin9(std::string_view name)
{
    const std::string bare = BareName(name);
    for (const std::string_view latin9 : {"ISO885915", "LATIN9", "L9", "CSISO885915", "CSISOLATIN9"})
        if (bare == latin9)
            return true;
    return false;
}

/// A name of an encoding read as Windows-1252 that holds its bytes above
/// 7F as it does: Windows-1252 itself, ISO-8859-1 (which has control
/// characters where Windows-1252 has its letters from 80 to 9F) and
/// US-ASCII (which has none above 7F: such a byte is taken as the code
/// page's, as most writers of that name mean it).
bool NamesCodePage(std::string_view name)
{
    const std::string bare = BareName(name);
    for (const std::string_view known :
         {"WINDOWS1252", "CP1252", "XCP1252", "ISO88591", "LATIN1", "L1", "CP819", "IBM819", "CSISOLATIN1",
          "ISOIR100", "USASCII", "ASCII", "ANSIX3.41968", "ANSIX3.41986", "ISO646US", "CP367", "IBM367", "US",
          "CSASCII", "ISOIR6"})
        if (bare == known)
            return true;
    return false;
}

/// A name of an encoding that shifts into other characters by ASCII bytes,
/// so that its text of ASCII bytes alone may mean other characters than
/// those bytes: UTF-7 ("B+AOQ-ckerei"), HZ and the ISO-2022 family.
bool NamesShifting(std::string_view name)
{
    const std::string bare = BareName(name);
    // UTF-7, UTF-7-IMAP, UNICODE-1-1-UTF-7 ...
    if (bare.starts_with("UTF7") || bare.ends_with("UTF7"))
        return true;
    for (const std::string_view hz : {"HZ", "HZGB2312", "CSHZGB2312", "XHZ"})
        if (bare == hz)
            return true;
    for (const std::string_view family : {"ISO2022", "CSISO2022", "XISO2022"})
        if (bare.starts_with(family))
            return true;
    return false;
}

/// Whether \p text, bytes below 80 alone, reads as other characters than
/// ASCII's in the encoding \p name names, as iconv reads it: a national
/// variant of ISO 646 ("M}ller" of DIN 66003), EBCDIC, the yen sign of
/// Shift_JIS. False for a name iconv does not know.
bool ReadsAsOtherAscii(std::string_view name, std::string_view text)
{
    const iconv_t cd = iconv_open("UTF-8", std::string(name).c_str());
    if (cd == iconv_t(-1))
        return false;
    constexpr size_t kStueck = size_t(64) << 10;
    std::string read(4 * kStueck, '\0');
    bool anders = false;
    for (size_t at = 0; at < text.size() && !anders; at += kStueck) {
        const std::string_view stueck = text.substr(at, kStueck);
        char* in = const_cast<char*>(stueck.data());
        char* out = read.data();
        size_t inLeft = stueck.size(), outLeft = read.size();
        anders = iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0 ||
                 std::string_view(read.data(), read.size() - outLeft) != stueck;
    }
    char* out = read.data();
    size_t outLeft = read.size();
    anders = anders || iconv(cd, nullptr, nullptr, &out, &outLeft) == size_t(-1) || outLeft != read.size();
    iconv_close(cd);
    return anders;
}

/// A name of UTF-16 or UTF-32, which single bytes cannot be in.
bool NamesWide(std::string_view name)
{
    for (const std::string_view wide : {"UTF-16", "UTF16", "UTF-32", "UTF32", "UCS-2", "UCS2", "UCS-4", "UCS4",
                                        "ISO-10646-UCS"})
        if (name.size() >= wide.size() && SameName(name.substr(0, wide.size()), wide))
            return true;
    return false;
}

/// What a UTF-16 document of \p order ("UTF-16LE" or "UTF-16BE") may
/// declare: a name of UTF-16 that names no byte order or its own, with or
/// without the hyphen.
bool FitsUtf16(std::string_view declared, std::string_view order)
{
    using namespace std::string_view_literals;
    const std::string_view bare = order == "UTF-16LE" ? "UTF16LE"sv : "UTF16BE"sv;
    for (const std::string_view name : {"UTF-16"sv, "UTF16"sv, order, bare, "UCS-2"sv, "UCS2"sv, "ISO-10646-UCS-2"sv})
        if (SameName(declared, name))
            return true;
    return false;
}

std::string Mismatch(std::string_view labelled, std::string_view content)
{
    return "Document labelled " + std::string(labelled) + " but has " + std::string(content) + " content";
}

/// Why the bytes of \p text do not fit the encoding its mark names or the
/// caller reads them in (\p encoding); empty when they fit. UTF-32 is
/// named as unsupported.
std::string MarkRefusal(const ByteForm& form, XmlReader::Encoding encoding)
{
    using E = XmlReader::Encoding;
    if (IsUtf32(form.mark))
        return "Unsupported encoding " + std::string(form.mark);
    if (IsUtf32(form.content))
        return "Unsupported encoding " + std::string(form.content);
    if (encoding == E::Utf32)
        return "Unsupported encoding UTF-32";
    const std::string_view content = form.content.empty() ? "UTF-8" : form.content;
    if (!form.mark.empty() && form.mark != content)
        return Mismatch(form.mark, content);
    const std::string_view read = encoding == E::Utf16Le  ? "UTF-16LE"
                                  : encoding == E::Utf16Be  ? "UTF-16BE"
                                  : encoding == E::Utf8     ? "UTF-8"
                                  : encoding == E::Latin9   ? "ISO-8859-15"
                                                            : "windows-1252";
    const bool wide = !form.content.empty(), readWide = encoding == E::Utf16Le || encoding == E::Utf16Be;
    if (wide != readWide || (wide && read != form.content))
        return Mismatch(read, content);
    return std::string();
}

/// \p bytes as hex digits, a blank between two bytes ("EF BB").
std::string HexBytes(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

/// Why \p text (whose bytes say \p form) cannot begin as it does; empty
/// when it can. Where its first markup should stand (behind white space
/// and UTF-8 marks) it holds:
/// - the first bytes of a byte-order mark without the rest (EF or EF BB,
///   FF, FE, 00 00 FE, FF FE 00: a file or transfer that lost bytes), which
///   no document begins with; zero bytes or FF FE that are the beginning of
///   a document of another encoding are no such bytes;
/// - zero bytes before text of single bytes;
/// - the byte-order mark of UTF-16 or UTF-32 behind a UTF-8 mark or white
///   space, which no reader of either encoding passes over.
/// A whole mark at the very beginning is told by FormOf, or passed over.
std::string StartRefusal(std::string_view text, const ByteForm& form)
{
    using namespace std::string_view_literals;
    struct Mark {
        std::string_view bytes, name;
        size_t shortest;   // the fewest of its first bytes that are no other beginning
    };
    static constexpr Mark kMarks[] = {{"\xEF\xBB\xBF"sv, "UTF-8", 1},
                                      {"\xFF\xFE"sv, "UTF-16LE", 1},
                                      {"\xFE\xFF"sv, "UTF-16BE", 1},
                                      // 00 and 00 00 begin UTF-16BE and UTF-32BE text, FF FE
                                      // the mark of UTF-16LE.
                                      {"\0\0\xFE\xFF"sv, "UTF-32BE", 3},
                                      {"\xFF\xFE\0\0"sv, "UTF-32LE", 3}};
    bool utf8 = false;
    const size_t skip = LeadingSkip(text, &utf8);
    const std::string_view start = text.substr(skip);
    for (const Mark& mark : kMarks) {
        size_t same = 0;
        while (same < mark.bytes.size() && same < start.size() && start[same] == mark.bytes[same])
            ++same;
        if (same < mark.shortest || same == mark.bytes.size())
            continue;
        return "Document begins with a cut byte-order mark: " + HexBytes(mark.bytes.substr(0, same)) + " of the " +
               std::string(mark.name) + " mark " + HexBytes(mark.bytes);
    }
    // A mark at the very beginning, and the zero bytes of a wide encoding
    // behind the marks, are the encoding's, told by FormOf.
    if ((skip == 0 && !form.mark.empty()) || (!form.content.empty() && skip == form.markBytes))
        return std::string();
    size_t zeros = 0;
    while (zeros < start.size() && start[zeros] == '\0')
        ++zeros;
    if (zeros >= 2) {
        return "Document begins with " + std::to_string(zeros) + " zero bytes" +
               (zeros <= 4 ? ": " + HexBytes(start.substr(0, zeros)) : std::string());
    }
    if (skip == 0)
        return std::string();
    const ByteForm behind = FormOf(start);
    if (behind.mark.empty() || behind.mark == "UTF-8")
        return std::string();
    const std::string what =
        "the byte-order mark " + HexBytes(start.substr(0, behind.markBytes)) + " of " + std::string(behind.mark);
    if (utf8)
        return "Document begins with two byte-order marks: " + HexBytes(kBom) + " of UTF-8, then " +
               HexBytes(start.substr(0, behind.markBytes)) + " of " + std::string(behind.mark);
    return "Document begins with white space before " + what;
}

/// The value of an attribute (or a namespace) as the parser hands it when
/// it substitutes no entities, in the code page, appended to \p out: each
/// '&' in it begins "&#38;", an ampersand of the document, or the reference
/// of an entity of HTML, which reads as its character.
void AppendAttributeValue(std::string& out, std::string_view value)
{
    for (size_t amp = value.find('&'); amp != std::string_view::npos; amp = value.find('&')) {
        AppendCodePage(out, value.substr(0, amp));
        value.remove_prefix(amp + 1);
        const size_t semicolon = std::min(value.find(';'), value.size());
        const std::string name(value.substr(0, semicolon));
        value.remove_prefix(std::min(semicolon + 1, value.size()));
        const htmlEntityDesc* html = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
        if (name == "#38") {
            out += '&';
        } else if (html) {
            std::string character;
            AppendUtf8(character, char32_t(html->value));
            AppendCodePage(out, character);
        } else {   // none the parser lets through: kept as written
            out += "&" + name + ";";
        }
    }
    AppendCodePage(out, value);
}

/// The entities of HTML (&auml;, &nbsp; ...), which some systems write into
/// their XML, for one document: made as they are named, as entities the
/// document might have declared itself.
class HtmlEntities {
public:
    HtmlEntities() = default;
    HtmlEntities(const HtmlEntities&) = delete;
    HtmlEntities& operator=(const HtmlEntities&) = delete;
    ~HtmlEntities()
    {
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    /// The entity named \p name; null for a name HTML does not know.
    xmlEntityPtr Get(const xmlChar* name)
    {
        const htmlEntityDesc* html = htmlEntityLookup(name);
        if (!html)
            return nullptr;
        if (!m_doc) {
            m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
            if (!m_doc || !xmlCreateIntSubset(m_doc, reinterpret_cast<const xmlChar*>("html"), nullptr, nullptr))
                return nullptr;
        }
        if (xmlEntityPtr known = xmlGetDocEntity(m_doc, name))
            return known;
        std::string text;
        AppendUtf8(text, char32_t(html->value));
        return xmlAddDocEntity(m_doc, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr,
                               reinterpret_cast<const xmlChar*>(text.c_str()));
    }

private:
    xmlDocPtr m_doc = nullptr;
};

}  // namespace

/// What the parser reported, queued until the reader takes it.
struct XmlReader::Event {
    Token token = Token::Other;
    std::string name;         // Start: the element's name, in the code page
    std::string attributes;   // Start: ' name="value"' for each attribute, in the code page
    std::string text;         // Text: UTF-8
    const xmlChar* uri = nullptr;   // Start: its namespace (the parser's own copy)
};

struct XmlReader::Stream {
    xmlParserCtxtPtr parser = nullptr;
    std::vector<Event> events;
    size_t queued = 0;   // events in use
    size_t next = 0;     // the next one to take
    const xmlChar* rootUri = nullptr;
    int depth = 0;       // open elements as the parser saw them
    bool dtd = false;
    size_t namesBefore = 0;   // what the parser's table of names holds before the document
    // The first error, taken once the events before it are.
    Failure failure = Failure::None;
    CString cause;
    int line = 0;
    bool atEnd = false;   // the parser is told that the text ended
    XmlReader::Names names = XmlReader::Names::AsWritten;
    HtmlEntities entities;
    std::vector<std::string> open;   // the open elements' names (UTF-8)
    const std::atomic<bool>* stop = nullptr;   // the reader's stop flag
    unsigned reports = 0;                      // of elements and entities, to look at it

    ~Stream()
    {
        if (!parser)
            return;
        // What the parser keeps of a DTD for itself, even when it only
        // reports, is the caller's to free.
        if (parser->myDoc)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
    Event& Push(Token token)
    {
        if (queued == events.size())
            events.emplace_back();
        Event& e = events[queued++];
        e.token = token;
        return e;
    }
};


// The parser's reports, as events of the reader's stream.
struct XmlSax {
    using Stream = XmlReader::Stream;
    using Event = XmlReader::Event;
    using Token = XmlReader::Token;

    static void Fail(Stream& s, XmlReader::Failure failure, const CString& cause, int line)
    {
        if (s.failure != XmlReader::Failure::None)
            return;
        s.failure = failure;
        s.cause = cause;
        s.line = line;
        xmlStopParser(s.parser);
    }

    /// True once the stop flag is set, looked at every so many elements
    /// and entities: a piece of many costly ones ends soon after it.
    static bool Stopped(Stream& s)
    {
        if (!s.stop || (++s.reports & 0xFF) != 0 || !s.stop->load(std::memory_order_relaxed))
            return false;
        Fail(s, XmlReader::Failure::Stopped, CString(), xmlSAX2GetLineNumber(s.parser));
        return true;
    }

    /// The distinct names and namespaces so far, and the namespaces
    /// declared around the element the parser stands in, within their
    /// bounds; false (the read failed) when not.
    static bool WithinBounds(Stream& s)
    {
        const xmlParserCtxtPtr p = s.parser;
        if (xmlDictSize(p->dict) - s.namesBefore > size_t(XmlReader::kMaxNames))
            Fail(s, XmlReader::Failure::Names, CString(), xmlSAX2GetLineNumber(p));
        else if (p->nsNr / 2 > XmlReader::kMaxNamespaces)
            Fail(s, XmlReader::Failure::Namespaces, CString(), xmlSAX2GetLineNumber(p));
        return s.failure == XmlReader::Failure::None;
    }

    static void Start(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                      const xmlChar** declared, int attributes, int defaulted, const xmlChar** values)
    {
        Stream& s = *static_cast<Stream*>(user);
        if (!WithinBounds(s) || Stopped(s))
            return;
        // Only what the document wrote: an attribute a DTD would add is
        // none of its.
        if (defaulted > 0) {
            Fail(s, XmlReader::Failure::Declarations, CString(), xmlSAX2GetLineNumber(s.parser));
            return;
        }
        if (s.depth++ == 0)
            s.rootUri = uri;
        s.open.emplace_back(View(local));
        Event& e = s.Push(Token::Start);
        e.name.clear();
        e.attributes.clear();
        e.uri = uri;
        if (s.names == XmlReader::Names::AsWritten) {
            if (prefix) {
                AppendCodePage(e.name, View(prefix));
                e.name += ':';
            }
        } else if (View(uri) != View(s.rootUri)) {
            e.name += '{';
            AppendAttributeValue(e.name, View(uri));
            e.name += '}';
        }
        AppendCodePage(e.name, View(local));
        // As written, namespace declarations are attributes like any other.
        for (int i = 0; s.names == XmlReader::Names::AsWritten && i < namespaces; ++i) {
            e.attributes += declared[2 * i] ? " xmlns:" : " xmlns";
            AppendCodePage(e.attributes, View(declared[2 * i]));
            e.attributes += "=\"";
            AppendAttributeValue(e.attributes, View(declared[2 * i + 1]));
            e.attributes += '"';
        }
        // Each attribute: local name, prefix, namespace, value and its end.
        for (int i = 0; i < attributes; ++i) {
            const xmlChar* const* a = values + 5 * i;
            e.attributes += ' ';
            if (a[1]) {
                AppendCodePage(e.attributes, View(a[1]));
                e.attributes += ':';
            }
            AppendCodePage(e.attributes, View(a[0]));
            e.attributes += "=\"";
            AppendAttributeValue(e.attributes, View(a[3], a[4]));
            e.attributes += '"';
        }
    }

    static void End(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Stream& s = *static_cast<Stream*>(user);
        --s.depth;
        if (!s.open.empty())
            s.open.pop_back();
        s.Push(Token::End);
    }

    static void Text(void* user, const xmlChar* text, int length)
    {
        Stream& s = *static_cast<Stream*>(user);
        // The pieces of one text are one event.
        if (s.queued > 0 && s.events[s.queued - 1].token == Token::Text) {
            s.events[s.queued - 1].text.append(reinterpret_cast<const char*>(text), size_t(length));
            return;
        }
        Event& e = s.Push(Token::Text);
        e.text.assign(reinterpret_cast<const char*>(text), size_t(length));
    }

    /// A name no entity of XML is: one of HTML; in a document with a DTD
    /// one of that DTD, which is not read.
    static xmlEntityPtr Entity(void* user, const xmlChar* name)
    {
        Stream& s = *static_cast<Stream*>(user);
        if (Stopped(s))
            return nullptr;
        if (xmlEntityPtr html = s.entities.Get(name))
            return html;
        if (s.dtd)
            Fail(s, XmlReader::Failure::Dtd, CString(Utf8ToCp1252(View(name))), xmlSAX2GetLineNumber(s.parser));
        return nullptr;
    }

    /// Told after the characters of an entity of HTML (which are read), and
    /// of an entity no declaration the reader sees names.
    static void Reference(void* user, const xmlChar* name)
    {
        Stream& s = *static_cast<Stream*>(user);
        if (!htmlEntityLookup(name))
            Fail(s, XmlReader::Failure::Dtd, CString(Utf8ToCp1252(View(name))), xmlSAX2GetLineNumber(s.parser));
    }

    static void Subset(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<Stream*>(user)->dtd = true;
    }

    // An internal subset is refused before the parser sees it; should one
    // reach it, its first declaration ends the read.
    static void Declared(void* user)
    {
        Stream& s = *static_cast<Stream*>(user);
        Fail(s, XmlReader::Failure::Declarations, CString(), xmlSAX2GetLineNumber(s.parser));
    }
    static void EntityDecl(void* user, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        Declared(user);
    }
    static void ElementDecl(void* user, const xmlChar*, int, xmlElementContentPtr) { Declared(user); }
    static void AttributeDecl(void* user, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                              xmlEnumerationPtr tree)
    {
        xmlFreeEnumeration(tree);   // the handler's to free
        Declared(user);
    }
    static void NotationDecl(void* user, const xmlChar*, const xmlChar*, const xmlChar*) { Declared(user); }
    static void UnparsedEntityDecl(void* user, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        Declared(user);
    }

    // The target of an instruction is a name of the parser's table too.
    static void Instruction(void* user, const xmlChar*, const xmlChar*)
    {
        WithinBounds(*static_cast<Stream*>(user));
    }

    static void Error(void* user, xmlErrorPtr error)
    {
        Stream& s = *static_cast<Stream*>(user);
        if (!error || error->level < XML_ERR_ERROR)
            return;
        // A prefix without its namespace is a name as written.
        if (error->domain == XML_FROM_NAMESPACE && s.names == XmlReader::Names::AsWritten)
            return;
        // An element the end of the text leaves open, the parser standing
        // at that end, is a document cut short; the cause is that element.
        const xmlParserInputPtr input = s.parser->input;
        if (s.atEnd && !s.open.empty() && input && input->cur >= input->end) {
            // A start tag the end cuts is no element yet: the one around it is left open.
            const bool tag = error->code == XML_ERR_GT_REQUIRED && s.open.size() > 1;
            Fail(s, XmlReader::Failure::Truncated, CString(Utf8ToCp1252(s.open[s.open.size() - (tag ? 2 : 1)])),
                 error->line);
            return;
        }
        std::string cause = error->message ? error->message : "";
        while (!cause.empty() && IsXmlWhite(cause.back()))
            cause.pop_back();
        Fail(s, XmlReader::Failure::Malformed, CString(Utf8ToCp1252(cause)), error->line);
    }
};

XmlReader::XmlReader(std::string_view text, Encoding encoding, const XJsonLimit& limit, Names names)
    : m_stream(std::make_unique<Stream>()), m_encoding(encoding), m_names(names), m_limit(limit), m_built(limit)
{
    // A mark cut short (in the line it stands in; the bytes behind it may
    // look like another encoding's), bytes of another encoding than their
    // mark names or than they are read in, and UTF-32 are refused before
    // anything is read.
    const ByteForm form = FormOf(text);
    if (std::string refusal = StartRefusal(text, form); !refusal.empty()) {
        m_failure = Failure::Malformed;
        m_line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(LeadingSkip(text)), '\n'));
        m_cause = CString(std::move(refusal));
        text = std::string_view();
    } else if (std::string refusal = MarkRefusal(form, encoding); !refusal.empty()) {
        m_failure = Failure::Malformed;
        m_line = 1;
        m_cause = CString(std::move(refusal));
        text = std::string_view();
    }
    // UTF-16 is read as the same text in UTF-8, its mark left out.
    if (m_failure == Failure::None && (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be)) {
        m_encoding = Encoding::Utf8;
        const bool le = encoding == Encoding::Utf16Le;
        text.remove_prefix(form.markBytes);
        size_t at = 0;
        if (!Utf16ToUtf8(text, le, m_utf8, at)) {   // refused in the line it stops in
            m_failure = Failure::Malformed;
            m_line = 1 + int(std::count(m_utf8.begin(), m_utf8.end(), '\n'));
            m_cause = le ? "Input is not proper UTF-16LE" : "Input is not proper UTF-16BE";
        }
        text = m_utf8;
    }
    // So is a declaration that names another encoding than the bytes are
    // in: UTF-16 that declares UTF-8, single bytes that declare UTF-16.
    if (m_failure == Failure::None) {
        const std::string declared = DeclaredEncoding(text);
        const bool wide = !form.content.empty();
        if (!declared.empty() && (wide ? !FitsUtf16(declared, form.content) : NamesWide(declared))) {
            m_failure = Failure::Malformed;
            m_line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(LeadingSkip(text)), '\n'));
            m_cause = CString(Mismatch(declared, wide ? form.content : std::string_view("UTF-8")));
            text = std::string_view();
        } else if (!declared.empty() && !wide && !SameName(declared, "UTF-8") && !SameName(declared, "UTF8") &&
                   !NamesLatin9(declared) && !NamesCodePage(declared) &&
                   (std::any_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) ||
                    NamesShifting(declared) || ReadsAsOtherAscii(declared, text))) {
            // Bytes above 7F of an encoding the reader does not know would
            // be read as other letters than the document means, and so
            // would ASCII bytes that mean other characters in the encoding
            // named ("B+AOQ-ckerei" of UTF-7, "M}ller" of DIN 66003).
            m_failure = Failure::Malformed;
            m_line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(LeadingSkip(text)), '\n'));
            m_cause = CString("Unsupported encoding " + declared);
            text = std::string_view();
        }
    }
    // Passed over: what comes before the declaration, and padding behind
    // the root.
    const size_t skip = LeadingSkip(text);
    m_prefixLines = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(skip), '\n'));
    text.remove_prefix(skip);
    while (!text.empty() && (IsXmlWhite(text.back()) || text.back() == '\0'))
        text.remove_suffix(1);
    m_text = text;

    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &XmlSax::Start;
    sax.endElementNs = &XmlSax::End;
    sax.characters = &XmlSax::Text;
    sax.cdataBlock = &XmlSax::Text;
    sax.getEntity = &XmlSax::Entity;
    sax.reference = &XmlSax::Reference;
    sax.internalSubset = &XmlSax::Subset;
    sax.entityDecl = &XmlSax::EntityDecl;
    sax.elementDecl = &XmlSax::ElementDecl;
    sax.attributeDecl = &XmlSax::AttributeDecl;
    sax.notationDecl = &XmlSax::NotationDecl;
    sax.unparsedEntityDecl = &XmlSax::UnparsedEntityDecl;
    sax.processingInstruction = &XmlSax::Instruction;
    sax.serror = &XmlSax::Error;
    Stream& s = *m_stream;
    s.names = names;
    // libxml2 sets itself up once, before any thread parses.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    s.parser = xmlCreatePushParserCtxt(&sax, &s, nullptr, 0, nullptr);
    // The text comes as UTF-8, as this reader made it, whatever the
    // declaration names; no file or network is reached, and no DTD is
    // loaded (no handler of an outer subset, no option that asks for one
    // or for the attributes it declares). Entities are not substituted:
    // the parser hands the characters of those of HTML on and leaves their
    // references in attribute values, which are read here. The reader's
    // own bounds (depth, a tree's bytes, attributes, names, the pieces)
    // stand in for the parser's fixed ones, which refuse a page of many
    // elements without text between them.
    if (s.parser) {
        xmlCtxtUseOptions(s.parser, XML_PARSE_IGNORE_ENC | XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_HUGE);
        // The names the parser itself brings, taken before the document's.
        for (const char* own : {"xml", "xmlns", reinterpret_cast<const char*>(XML_XML_NAMESPACE)})
            xmlDictLookup(s.parser->dict, reinterpret_cast<const xmlChar*>(own), -1);
        s.namesBefore = xmlDictSize(s.parser->dict);
    } else if (m_failure == Failure::None) {
        m_failure = Failure::Malformed;
    }
}

XmlReader::~XmlReader() = default;

XmlReader::Encoding XmlReader::EncodingOf(std::string_view text)
{
    // Wide by the zero bytes of the first character, else by the mark.
    const ByteForm form = FormOf(text);
    if (IsUtf32(form.mark) || IsUtf32(form.content))
        return Encoding::Utf32;
    const std::string_view wide = form.content.empty() ? form.mark : form.content;
    if (wide == "UTF-16LE")
        return Encoding::Utf16Le;
    if (wide == "UTF-16BE")
        return Encoding::Utf16Be;
    bool bom = false;
    text.remove_prefix(LeadingSkip(text, &bom));
    if (bom)
        return Encoding::Utf8;
    const std::string declared = DeclaredEncoding(text);
    if (!declared.empty())
        return SameName(declared, "UTF-8") || SameName(declared, "UTF8") ? Encoding::Utf8
               : NamesLatin9(declared)                                    ? Encoding::Latin9
                                                                          : Encoding::Ansi;
    return IsValidUtf8(text) ? Encoding::Utf8 : Encoding::Ansi;
}

void XmlReader::CountAnew()
{
    if (!m_built.IsBeyond())
        m_built = XJsonBuilt(m_limit);
}

int XmlReader::LineAt(size_t at) const
{
    at = std::min(at, m_text.size());
    return m_prefixLines + 1 + int(std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(at), '\n'));
}

size_t XmlReader::NextCut(size_t from, std::string& close)
{
    const std::string_view t = m_text;
    const size_t end = t.size();
    const auto continuation = [&](size_t at) {
        return m_encoding == Encoding::Utf8 && at < end && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80;
    };
    // The first place in [at, limit) where a section may be cut: neither
    // byte beside it is \p mark (no end mark is made or broken), nor is it
    // inside a character.
    const auto sectionCut = [&](size_t at, size_t limit, char mark) {
        for (at = std::max(at, size_t(1)); at < limit; ++at)
            if (t[at - 1] != mark && t[at] != mark && !continuation(at))
                return at;
        return std::string_view::npos;
    };
    size_t p = m_scanned;
    for (;;) {
        switch (m_scan) {
        case Scan::Content: {
            if (m_until == std::string_view::npos)
                m_until = std::min(t.find('<', p), end);
            const size_t lt = m_until;
            // Text goes on across pieces, and a piece may end before the next
            // markup; a "]" or a CR before the cut is left with the text
            // behind it.
            for (size_t at = std::max(p, from); at <= lt && at < end; ++at)
                if (t[at - 1] != ']' && t[at - 1] != '\r' && !continuation(at)) {
                    m_scanned = at;
                    return at;
                }
            if (lt >= end) {
                m_scanned = end;
                return end;
            }
            m_until = std::string_view::npos;
            const std::string_view rest = t.substr(lt);
            const char second = rest.size() > 1 ? rest[1] : 0;
            if (second != '!' && second != '?') {
                m_scan = Scan::Tag;
                m_quote = 0;
                m_attributes = 0;
                p = lt + 1;
            } else if (rest.substr(0, 4) == "<!--") {
                m_scan = Scan::Comment;
                p = lt + 4;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                m_scan = Scan::CData;
                p = lt + 9;
            } else if (second == '?') {
                // The instruction's target, to begin the next piece with it
                // (one of a length no name has: the instruction is not cut).
                size_t name = lt + 2;
                while (name < end && !IsXmlWhite(t[name]) && t[name] != '?')
                    ++name;
                m_piTarget.assign(name - lt < 256 ? t.substr(lt + 2, name - lt - 2) : std::string_view());
                m_scan = Scan::Pi;
                p = name;
            } else {
                m_scan = Scan::Declaration;
                m_quote = 0;
                m_brackets = 0;
                m_doctype = rest.substr(0, 9) == "<!DOCTYPE";
                p = lt + 2;
            }
            break;
        }
        case Scan::Tag:
        case Scan::Declaration: {
            // A tag without quotes ends at its '>', its attributes counted by
            // their '=' at once.
            if (m_scan == Scan::Tag && m_quote == 0) {
                size_t q = p;
                int equals = 0;
                while (q < end && t[q] != '>' && t[q] != '"' && t[q] != '\'')
                    equals += t[q++] == '=';
                if (q >= end || t[q] == '>') {
                    m_attributes += equals;
                    if (m_attributes > kMaxAttributes) {
                        m_scanned = p;
                        m_refusal = Failure::Attributes;
                        return std::string_view::npos;
                    }
                    p = q;
                }
            }
            // Else to the '>' outside quotes (and, in a DTD, outside
            // brackets).
            for (; p < end; ++p) {
                const char c = t[p];
                if (m_quote) {
                    // To the value's end, which comes within the bound.
                    const size_t limit = std::min(end, m_quoteAt + kMaxValueBytes + 1);
                    const size_t close = std::min(t.substr(0, limit).find(m_quote, p), limit);
                    if (close - m_quoteAt > kMaxValueBytes) {
                        m_scanned = m_quoteAt;
                        m_refusal = Failure::Malformed;
                        m_cause.Format("%s longer than %zu bytes",
                                       m_scan == Scan::Tag ? "Attribute value" : "Literal", kMaxValueBytes);
                        return std::string_view::npos;
                    }
                    p = close;
                    if (p >= end)
                        break;
                    m_quote = 0;
                } else if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_quoteAt = p + 1;
                } else if (c == '=' && m_scan == Scan::Tag) {
                    if (++m_attributes > kMaxAttributes) {
                        m_scanned = p;
                        m_refusal = Failure::Attributes;
                        return std::string_view::npos;
                    }
                } else if (c == '[' && m_scan == Scan::Declaration) {
                    // What a DOCTYPE declares is refused before the
                    // parser reads any of it.
                    if (m_doctype) {
                        m_scanned = p;
                        m_refusal = Failure::Declarations;
                        return std::string_view::npos;
                    }
                    ++m_brackets;
                } else if (c == ']' && m_scan == Scan::Declaration) {
                    --m_brackets;
                } else if (c == '>' && m_brackets <= 0) {
                    break;
                }
            }
            if (p >= end) {
                m_scanned = end;
                return end;
            }
            m_scan = Scan::Content;
            ++p;
            break;
        }
        case Scan::Comment:
        case Scan::CData:
        case Scan::Pi: {
            const char* endMark = m_scan == Scan::Comment ? "-->" : m_scan == Scan::CData ? "]]>" : "?>";
            if (m_until == std::string_view::npos)
                m_until = std::min(t.find(endMark, p), end);
            const size_t last = m_until;
            // A section going on past the piece is cut into sections of its
            // kind; the declaration is not.
            const bool declaration = m_piTarget.size() == 3 && (m_piTarget[0] | 0x20) == 'x' &&
                                     (m_piTarget[1] | 0x20) == 'm' && (m_piTarget[2] | 0x20) == 'l';
            if (last > from && !(m_scan == Scan::Pi && (m_piTarget.empty() || declaration))) {
                // In an instruction behind the blank after its target.
                const size_t begin = m_scan == Scan::Pi ? std::max(from, p + 1) : std::max(from, p);
                const size_t at = sectionCut(begin, last, endMark[0]);
                if (at != std::string_view::npos) {
                    close = endMark;
                    m_reopen = m_scan == Scan::Comment ? "<!--"
                               : m_scan == Scan::CData ? "<![CDATA["
                                                       : "<?" + m_piTarget + " ";
                    m_scanned = at;
                    return at;
                }
            }
            if (last >= end) {
                m_scanned = end;
                return end;
            }
            m_until = std::string_view::npos;
            m_scan = Scan::Content;
            p = last + std::strlen(endMark);
            break;
        }
        }
    }
}

bool XmlReader::Feed()
{
    Stream& s = *m_stream;
    if (m_fed >= m_text.size()) {
        if (s.atEnd)
            return false;
        // The end of the text: what is still open is cut short.
        s.atEnd = true;
        xmlParseChunk(s.parser, nullptr, 0, 1);
        return true;
    }
    if (m_stop && m_stop->load()) {
        Fail(Failure::Stopped, m_fed);
        return false;
    }
    // A section cut at the piece before goes on as one of its kind.
    const std::string reopen = std::move(m_reopen);
    m_reopen.clear();
    std::string close;
    const size_t cut = NextCut(std::min(m_fed + kPieceBytes, m_text.size()), close);
    if (cut == std::string_view::npos) {
        Fail(m_refusal, m_scanned);
        return false;
    }
    const std::string_view bytes = m_text.substr(m_fed, cut - m_fed);
    m_fed = cut;
    std::string piece = reopen;
    if (!ToXmlBytes(bytes, m_encoding, piece)) {
        if (piece.empty() && close.empty()) {
            xmlParseChunk(s.parser, bytes.data(), int(bytes.size()), 0);
            return true;
        }
        piece.append(bytes);
    }
    piece += close;
    xmlParseChunk(s.parser, piece.data(), int(piece.size()), 0);
    return true;
}

void XmlReader::SetStopFlag(const std::atomic<bool>* stop)
{
    m_stop = stop;
    m_stream->stop = stop;
}

XmlReader::Token XmlReader::Fail(Failure failure, size_t at)
{
    if (m_failure == Failure::None) {
        m_failure = failure;
        m_line = at == std::string_view::npos ? m_prefixLines + xmlSAX2GetLineNumber(m_stream->parser) : LineAt(at);
    }
    return Token::Failed;
}

XmlReader::Token XmlReader::Step()
{
    Stream& s = *m_stream;
    for (;;) {
        if (m_failure != Failure::None)
            return Token::Failed;
        if (s.next < s.queued) {
            Event& e = s.events[s.next++];
            m_event = &e;
            switch (e.token) {
            case Token::Start:
                if (++m_open > kMaxDepth)
                    return Fail(Failure::TooDeep);
                return Token::Start;
            case Token::End:
                --m_open;
                return Token::End;
            default:
                return e.token;
            }
        }
        s.next = s.queued = 0;
        m_event = nullptr;
        // The events before an error are taken; then the error.
        if (s.failure != Failure::None) {
            m_failure = s.failure;
            m_cause = s.cause;
            m_line = m_prefixLines + s.line;
            return Token::Failed;
        }
        if (m_done || (s.atEnd && m_fed >= m_text.size()))
            return Token::Done;
        if (!Feed())
            return m_failure != Failure::None ? Token::Failed : Token::Done;
    }
}

const CString& XmlReader::Tag() const
{
    if (!m_tagMade) {
        m_tag = CurrentTag();
        m_tagMade = true;
    }
    return m_tag;
}

CString XmlReader::CurrentTag() const
{
    if (!m_event)
        return CString();
    return CString(m_event->name + m_event->attributes);
}

CString XmlReader::Name() const
{
    return m_event ? CString(m_event->name) : CString();
}

bool XmlReader::IsNamed(std::string_view name) const
{
    return m_event && m_event->name == name;
}

CString XmlReader::NamespaceUri() const
{
    if (m_names == Names::AsWritten || !m_event)
        return CString();
    std::string uri;
    AppendAttributeValue(uri, View(m_event->uri));
    return CString(std::move(uri));
}

bool XmlReader::NextElement()
{
    for (;;) {
        switch (Step()) {
        case Token::Start:
            m_depth = m_open - 1;
            m_tagMade = false;
            return true;
        case Token::Done:
        case Token::Failed:
            return false;
        default:
            break;
        }
    }
}

bool XmlReader::ReadElement(XJsonValue& member)
{
    if (m_failure != Failure::None)
        return false;
    if (m_depth < 0) {
        Fail(Failure::Malformed);
        return false;
    }
    const auto beyond = [this] {
        Fail(Failure::Beyond);
        return false;
    };
    member.Clear();
    member.m_name = Tag();
    if (!m_built.TakeValue() || !m_built.TakeText(size_t(m_tag.GetLength())))
        return beyond();
    // The open elements from \p member down, each with its text so far (in
    // the code page, without the white space before it); beside children,
    // the text kept of its own (KeepTextBesideChildren).
    struct Open {
        XJsonValue* value;
        std::string text;
        bool children = false;
        bool beside = false;   // text of its own beside its children, not white space alone
    };
    std::vector<Open> open;
    open.push_back({&member, std::string()});
    m_depth = -1;   // read to its end, the element is no longer where the reader stands
    while (!open.empty()) {
        switch (Step()) {
        case Token::Start: {
            Open& parent = open.back();
            if (!parent.children) {
                parent.children = true;
                if (m_keepBeside)
                    parent.beside = !parent.text.empty();
                else
                    parent.text.clear();
                if (!m_built.TakeList() || !parent.value->MakeContainer(JSON_OBJECT))
                    return beyond();
            }
            if (m_keepBeside)
                parent.text += kKindStelle;
            CString tag = CurrentTag();
            if (!m_built.TakeValue() || !m_built.TakeText(size_t(tag.GetLength())))
                return beyond();
            auto child = std::make_unique<XJsonValue>();
            child->m_name = std::move(tag);
            XJsonValue* raw = child.release();
            if (parent.value->m_children->Add(raw) < 0)
                return beyond();
            open.push_back({raw, std::string()});
            break;
        }
        case Token::Text: {
            Open& at = open.back();
            if (at.children && !m_keepBeside)
                break;
            std::string_view text = m_event->text;
            if (at.children)
                at.beside = at.beside || std::any_of(text.begin(), text.end(), [](char c) { return !IsXmlWhite(c); });
            if (at.text.empty()) {
                size_t from = 0;
                while (from < text.size() && IsXmlWhite(text[from]))
                    ++from;
                text.remove_prefix(from);
            }
            AppendCodePage(at.text, text);
            // A text beyond the bound is refused as it grows, not when whole.
            if (at.text.size() > m_limit.maxBytes)
                return beyond();
            break;
        }
        case Token::End: {
            Open& done = open.back();
            if (!done.children && !done.text.empty()) {
                if (!m_built.TakeText(done.text.size()))
                    return beyond();
                done.value->m_type = JSON_STRING;
                done.value->m_text = CString(std::move(done.text));
            } else if (done.beside) {
                if (!m_built.TakeText(done.text.size()))
                    return beyond();
                done.value->m_text = CString(std::move(done.text));   // beside its members
            }
            open.pop_back();
            break;
        }
        case Token::Other:
            break;
        case Token::Done:
            Fail(Failure::Truncated);
            return false;
        case Token::Failed:
            return false;
        }
    }
    return true;
}

bool XmlReader::ReadDocument(XJsonValue& value)
{
    value.Clear();
    if (!NextElement())
        return false;
    if (!m_built.TakeList() || !value.MakeContainer(JSON_OBJECT)) {
        Fail(Failure::Beyond);
        return false;
    }
    auto root = std::make_unique<XJsonValue>();
    const bool read = ReadElement(*root);
    if (value.m_children->Add(root.release()) < 0) {
        Fail(Failure::Beyond);
        return false;
    }
    if (!read)
        return false;
    // After the root only what XML lets follow it.
    for (;;) {
        switch (Step()) {
        case Token::Done:
            return true;
        case Token::Failed:
            return false;
        default:
            break;
        }
    }
}
