#include "foundation/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <libxml/HTMLparser.h>

#include "platform/Cp1252.h"

namespace {

bool IsXmlWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsXmlWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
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

/// \p text in the program's code page, appended to \p out.
void AppendCodePage(std::string& out, QStringView text)
{
    const char16_t* p = text.utf16();
    const size_t n = size_t(text.size());
    size_t ascii = 0;
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    out.reserve(out.size() + n);
    for (size_t i = 0; i < ascii; ++i)
        out += char(p[i]);
    if (ascii < n)
        out += Utf16ToCp1252(std::u16string_view(p + ascii, n - ascii));
}

std::string XmlCodePage(QStringView text)
{
    std::string out;
    AppendCodePage(out, text);
    return out;
}

bool IsAsciiEqual(QStringView text, std::string_view ascii)
{
    if (size_t(text.size()) != ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (text[qsizetype(i)].unicode() != static_cast<unsigned char>(ascii[i]))
            return false;
    return true;
}

/// \p bytes as UTF-8 for Qt: Windows-1252 converted, and in UTF-8 text a
/// byte that is no part of a UTF-8 character read as Windows-1252.
void AppendXmlBytes(QByteArray& out, std::string_view bytes, XmlReader::Encoding encoding)
{
    if (encoding == XmlReader::Encoding::Utf8 && QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8()) {
        out.append(bytes.data(), qsizetype(bytes.size()));
        return;
    }
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            utf8 += char(c);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = encoding == XmlReader::Encoding::Utf8 ? DecodeUtf8(bytes, i, cp) : 0;
        if (len == 0)
            cp = Cp1252ToUnicode(c);
        AppendUtf8(utf8, cp);
        i += len == 0 ? 1 : len;
    }
    out.append(utf8.data(), qsizetype(utf8.size()));
}

/// The entities of HTML, which some systems write into their XML.
class HtmlEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        const QByteArray latin = name.toLatin1();
        const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(latin.constData()));
        if (!entity)
            return QString();
        const char32_t value = entity->value;
        return QString::fromUcs4(&value, 1);
    }
};

}  // namespace

struct XmlReader::Stream {
    QXmlStreamReader xml;
    HtmlEntities entities;
    QString rootNamespace;
};

XmlReader::XmlReader(std::string_view text, Encoding encoding, const XJsonLimit& limit, Names names)
    : m_stream(std::make_unique<Stream>()), m_encoding(encoding), m_names(names), m_limit(limit), m_built(limit)
{
    // Passed over: what comes before the declaration, and padding behind
    // the root.
    const size_t skip = LeadingSkip(text);
    m_prefixLines = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(skip), '\n'));
    text.remove_prefix(skip);
    while (!text.empty() && (IsXmlWhite(text.back()) || text.back() == '\0'))
        text.remove_suffix(1);
    m_text = text;
    m_lineBase = m_prefixLines;
    Prepare();
}

XmlReader::~XmlReader() = default;

void XmlReader::Prepare()
{
    QXmlStreamReader& xml = m_stream->xml;
    xml.setNamespaceProcessing(m_names == Names::ByNamespace);
    xml.setEntityResolver(&m_stream->entities);
    // A text given as a QString is read as UTF-8 whatever the declaration
    // names: the pieces follow as UTF-8 bytes, as this reader made them.
    xml.addData(QString());
}

XmlReader::Encoding XmlReader::EncodingOf(std::string_view text)
{
    bool bom = false;
    text.remove_prefix(LeadingSkip(text, &bom));
    if (bom)
        return Encoding::Utf8;
    // Qt's reader reads the declaration; the declaration alone, so that
    // it does not decode the rest by the name it finds.
    if (text.substr(0, 5) == "<?xml") {
        const size_t end = text.substr(0, 1024).find("?>");
        if (end != std::string_view::npos) {
            const std::string_view declaration = text.substr(0, end + 2);
            QXmlStreamReader probe(QString::fromLatin1(declaration.data(), qsizetype(declaration.size())));
            if (probe.readNext() == QXmlStreamReader::StartDocument && !probe.documentEncoding().isEmpty())
                return probe.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) == 0
                               || probe.documentEncoding().compare(u"UTF8", Qt::CaseInsensitive) == 0
                           ? Encoding::Utf8
                           : Encoding::Ansi;
        }
    }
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
            // Text goes on across pieces; a "]" or a CR before the cut is
            // left with the text behind it.
            for (size_t at = std::max(p, from); at < lt; ++at)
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
                p = lt + 2;
            }
            break;
        }
        case Scan::Tag:
        case Scan::Declaration: {
            // A tag without quotes ends at its '>', its attributes counted by
            // their '=' at once.
            if (m_scan == Scan::Tag && m_quote == 0) {
                const size_t gt = std::min(t.find('>', p), end);
                const std::string_view inner = t.substr(p, gt - p);
                if (!std::memchr(inner.data(), '"', inner.size()) && !std::memchr(inner.data(), '\'', inner.size())) {
                    m_attributes += int(std::count(inner.begin(), inner.end(), '='));
                    if (m_attributes > kMaxAttributes) {
                        m_scanned = p;
                        return std::string_view::npos;
                    }
                    p = gt;
                }
            }
            // Else to the '>' outside quotes (and, in a DTD, outside
            // brackets).
            for (; p < end; ++p) {
                const char c = t[p];
                if (m_quote) {
                    if (c == m_quote)
                        m_quote = 0;
                } else if (c == '"' || c == '\'') {
                    m_quote = c;
                } else if (c == '=' && m_scan == Scan::Tag) {
                    if (++m_attributes > kMaxAttributes) {
                        m_scanned = p;
                        return std::string_view::npos;
                    }
                } else if (c == '[' && m_scan == Scan::Declaration) {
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
    if (m_fed >= m_text.size())
        return false;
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
        Fail(Failure::Attributes, m_scanned);
        return false;
    }
    QByteArray piece;
    piece.reserve(qsizetype(reopen.size() + (cut - m_fed) + close.size()));
    piece.append(reopen.data(), qsizetype(reopen.size()));
    AppendXmlBytes(piece, m_text.substr(m_fed, cut - m_fed), m_encoding);
    piece.append(close.data(), qsizetype(close.size()));
    m_stream->xml.addData(piece);
    m_fed = cut;
    return true;
}

XmlReader::Token XmlReader::Fail(Failure failure, size_t at)
{
    if (m_failure == Failure::None) {
        m_failure = failure;
        m_line = at == std::string_view::npos ? m_lineBase + int(m_stream->xml.lineNumber()) : LineAt(at);
    }
    return Token::Failed;
}

XmlReader::Token XmlReader::Step()
{
    if (m_failure != Failure::None)
        return Token::Failed;
    if (m_done)
        return Token::Done;
    QXmlStreamReader& xml = m_stream->xml;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            const bool premature = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            if (premature && Feed())
                continue;
            if (m_failure != Failure::None)
                return Token::Failed;   // the feed stopped
            m_cause = CString(XmlCodePage(xml.errorString()));
            return Fail(premature ? Failure::Truncated : Failure::Malformed);
        }
        if (token == QXmlStreamReader::EndDocument) {
            if (m_fed < m_text.size()) {
                // The root element ended where a piece did: what follows it
                // is read behind a stand-in root, which lets pass only what
                // may follow a document's root.
                m_lineBase = LineAt(m_fed) - 1;
                xml.clear();
                Prepare();
                xml.addData(QByteArrayLiteral("<end/>"));
                m_tail = true;
                if (!Feed() && m_failure != Failure::None)
                    return Token::Failed;
                continue;
            }
            m_done = true;
            return Token::Done;
        }
        if (m_tail)
            continue;   // the stand-in root, comments and processing instructions
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++m_open > kMaxDepth)
                return Fail(Failure::TooDeep);
            return Token::Start;
        case QXmlStreamReader::EndElement:
            --m_open;
            return Token::End;
        case QXmlStreamReader::Characters:
            return Token::Text;
        case QXmlStreamReader::DTD:
            // Entities of the document's own declarations would make of a
            // small text a large one, or name a file: not read.
            if (!xml.entityDeclarations().isEmpty()) {
                m_cause = CString(XmlCodePage(xml.entityDeclarations().front().name()));
                return Fail(Failure::Dtd);
            }
            return Token::Other;
        case QXmlStreamReader::EntityReference:
            // An entity of a DTD outside the document: its text would be lost.
            m_cause = CString(XmlCodePage(xml.name()));
            return Fail(Failure::Dtd);
        default:
            return Token::Other;   // the declaration, comments, processing instructions
        }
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

void XmlReader::AppendName(std::string& out) const
{
    const QXmlStreamReader& xml = m_stream->xml;
    if (m_names == Names::AsWritten) {
        AppendCodePage(out, xml.qualifiedName());
        return;
    }
    const QStringView ns = xml.namespaceUri();
    if (ns != QStringView(m_stream->rootNamespace)) {
        out += '{';
        AppendCodePage(out, ns);
        out += '}';
    }
    AppendCodePage(out, xml.name());
}

CString XmlReader::Name() const
{
    std::string name;
    AppendName(name);
    return CString(std::move(name));
}

CString XmlReader::CurrentTag() const
{
    const QXmlStreamReader& xml = m_stream->xml;
    std::string tag;
    AppendName(tag);
    const QXmlStreamAttributes attributes = xml.attributes();   // shared, not copied
    for (const QXmlStreamAttribute& a : attributes) {
        tag += ' ';
        AppendCodePage(tag, a.qualifiedName());
        tag += "=\"";
        AppendCodePage(tag, a.value());
        tag += '"';
    }
    return CString(std::move(tag));
}

bool XmlReader::IsNamed(std::string_view name) const
{
    const QXmlStreamReader& xml = m_stream->xml;
    if (m_names == Names::AsWritten)
        return IsAsciiEqual(xml.qualifiedName(), name);
    return xml.namespaceUri() == QStringView(m_stream->rootNamespace) && IsAsciiEqual(xml.name(), name);
}

CString XmlReader::NamespaceUri() const
{
    if (m_names == Names::AsWritten || m_depth < 0)
        return CString();
    return CString(XmlCodePage(m_stream->xml.namespaceUri()));
}

bool XmlReader::NextElement()
{
    for (;;) {
        switch (Step()) {
        case Token::Start:
            m_depth = m_open - 1;
            m_tagMade = false;
            if (m_depth == 0)
                m_stream->rootNamespace = m_stream->xml.namespaceUri().toString();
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
    // the code page, without the white space before it).
    struct Open {
        XJsonValue* value;
        std::string text;
        bool children = false;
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
                parent.text.clear();
                if (!m_built.TakeList() || !parent.value->MakeContainer(JSON_OBJECT))
                    return beyond();
            }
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
            if (at.children)
                break;
            QStringView text = m_stream->xml.text();
            if (at.text.empty()) {
                qsizetype from = 0;
                while (from < text.size() && IsXmlWhite(text[from]))
                    ++from;
                text = text.mid(from);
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
