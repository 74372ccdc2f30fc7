#include "foundation/XmlReader.h"

#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QXmlStreamReader>

#include "platform/Cp1252.h"

namespace {

QString XmlPieceText(std::string_view bytes, XmlReader::Encoding encoding)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const size_t len = encoding == XmlReader::Encoding::Utf8 ? DecodeUtf8(bytes, i, cp) : 0;
        if (len == 0)
            cp = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
        AppendUtf16(text, cp);
        i += len == 0 ? 1 : len;
    }
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

std::string XmlCodePage(QStringView text)
{
    return Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

bool IsXmlWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

struct XmlReader::Stream {
    QXmlStreamReader xml;
};

XmlReader::XmlReader(std::string_view text, Encoding encoding, const XJsonLimit& limit)
    : m_stream(std::make_unique<Stream>()), m_text(text), m_encoding(encoding), m_limit(limit), m_built(limit)
{
    // Prefixes stay part of the names, and namespace declarations are
    // attributes like any other.
    m_stream->xml.setNamespaceProcessing(false);
}

XmlReader::~XmlReader() = default;

XmlReader::Encoding XmlReader::EncodingOf(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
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

bool XmlReader::Feed()
{
    if (m_fed >= m_text.size())
        return false;
    size_t end = m_text.size() - m_fed > kPieceBytes ? m_fed + kPieceBytes : m_text.size();
    // A piece does not end inside a UTF-8 character.
    for (int back = 0; m_encoding == Encoding::Utf8 && back < 3 && end < m_text.size() && end > m_fed + 1
                       && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80;
         ++back)
        --end;
    m_stream->xml.addData(XmlPieceText(m_text.substr(m_fed, end - m_fed), m_encoding));
    m_fed = end;
    return true;
}

bool XmlReader::Fail()
{
    m_failed = true;
    return false;
}

XmlReader::Token XmlReader::Step()
{
    if (m_failed)
        return Token::Failed;
    if (m_done)
        return Token::Done;
    QXmlStreamReader& xml = m_stream->xml;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && Feed())
                continue;
            Fail();
            return Token::Failed;
        }
        if (token == QXmlStreamReader::EndDocument) {
            if (m_fed < m_text.size()) {
                // The root element ended where a piece did: what follows it
                // is read behind a stand-in root, which lets pass only what
                // may follow a document's root.
                xml.clear();
                xml.setNamespaceProcessing(false);
                xml.addData(QStringLiteral("<end/>"));
                m_tail = true;
                Feed();
                continue;
            }
            m_done = true;
            return Token::Done;
        }
        if (m_tail)
            continue;   // the stand-in root, comments and processing instructions
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (++m_open > kMaxDepth) {
                m_tooDeep = true;
                Fail();
                return Token::Failed;
            }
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
                Fail();
                return Token::Failed;
            }
            return Token::Other;
        case QXmlStreamReader::EntityReference:
            Fail();   // an entity the reader cannot resolve: its text would be lost
            return Token::Failed;
        default:
            return Token::Other;   // the declaration, comments, processing instructions
        }
    }
}

CString XmlReader::CurrentTag() const
{
    const QXmlStreamReader& xml = m_stream->xml;
    QString tag = xml.qualifiedName().toString();
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        tag += u' ';
        tag += a.qualifiedName();
        tag += u"=\"";
        tag += a.value();
        tag += u'"';
    }
    return CString(XmlCodePage(tag));
}

bool XmlReader::NextElement()
{
    for (;;) {
        switch (Step()) {
        case Token::Start:
            m_depth = m_open - 1;
            m_tag = CurrentTag();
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
    if (m_failed || m_depth < 0)
        return Fail();
    member.Clear();
    member.m_name = m_tag;
    if (!m_built.TakeValue() || !m_built.TakeText(size_t(m_tag.GetLength())))
        return Fail();
    // The open elements from \p member down, each with its text so far.
    struct Open {
        XJsonValue* value;
        QString text;
        bool children = false;
    };
    std::vector<Open> open;
    open.push_back({&member, QString()});
    m_depth = -1;   // read to its end, the element is no longer where the reader stands
    while (!open.empty()) {
        switch (Step()) {
        case Token::Start: {
            Open& parent = open.back();
            if (!parent.children) {
                parent.children = true;
                parent.text.clear();
                if (!m_built.TakeList() || !parent.value->MakeContainer(JSON_OBJECT))
                    return Fail();
            }
            const CString tag = CurrentTag();
            if (!m_built.TakeValue() || !m_built.TakeText(size_t(tag.GetLength())))
                return Fail();
            auto child = std::make_unique<XJsonValue>();
            child->m_name = tag;
            XJsonValue* raw = child.release();
            if (parent.value->m_children->Add(raw) < 0)
                return Fail();
            open.push_back({raw, QString()});
            break;
        }
        case Token::Text:
            if (!open.back().children)
                open.back().text += m_stream->xml.text();
            break;
        case Token::End: {
            Open& done = open.back();
            if (!done.children) {
                qsizetype from = 0;
                while (from < done.text.size() && IsXmlWhite(done.text[from]))
                    ++from;
                if (from < done.text.size()) {
                    std::string text = XmlCodePage(QStringView(done.text).mid(from));
                    done.text.clear();
                    if (!m_built.TakeText(text.size()))
                        return Fail();
                    done.value->m_type = JSON_STRING;
                    done.value->m_text = CString(std::move(text));
                }
            }
            open.pop_back();
            break;
        }
        case Token::Other:
            break;
        case Token::Done:
        case Token::Failed:
            return Fail();
        }
    }
    return true;
}

bool XmlReader::ReadDocument(XJsonValue& value)
{
    value.Clear();
    if (!NextElement())
        return false;
    if (!m_built.TakeList() || !value.MakeContainer(JSON_OBJECT))
        return Fail();
    auto root = std::make_unique<XJsonValue>();
    const bool read = ReadElement(*root);
    if (value.m_children->Add(root.release()) < 0 || !read)
        return Fail();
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
