#pragma once
// XmlReader: reads an XML 1.0 document (with Qt's stream reader, which
// knows comments, processing instructions, CDATA sections, character
// references and the document's own entities) and builds XJsonValue trees
// of its elements. An element becomes a member named by its tag text (its
// name, then each attribute as name="value", one blank between them); its
// value is its text (white space before the first other character left
// out), its child elements as members (then its text is dropped), or
// nothing (kind empty). Texts and names come in the program's code page.
//
// A caller builds one tree of the whole document (ReadDocument), or walks
// its elements as they stream past (NextElement) and builds a tree of each
// one it wants (ReadElement), so that a large document never stands whole
// in memory. What is no well-formed document is refused, never read as
// another tree than the document's.
#include <cstddef>
#include <memory>
#include <string_view>

#include "foundation/JsonText.h"
#include "foundation/JsonValue.h"
#include "platform/CString.h"

class XmlReader {
public:
    /// How the bytes of the text are read: Windows-1252, or UTF-8 where a
    /// byte that is no part of a UTF-8 character counts as Windows-1252.
    enum class Encoding { Ansi, Utf8 };
    /// Elements nested deeper than this refuse the document.
    static constexpr int kMaxDepth = XJsonParser::kMaxDepth;
    /// The text goes to Qt's reader in pieces of this many bytes, so that
    /// a large document never stands whole again in another form.
    static constexpr size_t kPieceBytes = size_t(64) << 10;

    /// How a document's bytes are to be read: as its declaration names it
    /// (UTF-8; any other name as Windows-1252), or after a UTF-8 byte-order
    /// mark as UTF-8; without either, as UTF-8 when they are UTF-8 and as
    /// Windows-1252 otherwise.
    static Encoding EncodingOf(std::string_view text);

    /// A reader of \p text (borrowed: it must outlive the reader) whose
    /// trees are bounded by \p limit.
    XmlReader(std::string_view text, Encoding encoding, const XJsonLimit& limit);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    /// The whole document as one member (its root element) of \p value.
    /// False when it cannot be read whole or goes past the bound; \p value
    /// then holds what was read and is to be discarded.
    bool ReadDocument(XJsonValue& value);

    /// Steps to the next element's start tag, at any depth, in document
    /// order. False at the document's end and when the reader stops
    /// (IsFailed).
    bool NextElement();
    /// The element the reader stands on: its depth (0: the root) and tag text.
    int Depth() const { return m_depth; }
    const CString& Tag() const { return m_tag; }
    /// The element the reader stands on, read to its end tag into
    /// \p member (its name and value); the reader then stands behind it.
    /// False when it cannot be read whole (IsFailed).
    bool ReadElement(XJsonValue& member);
    /// The next ReadElement counts against the bound from nothing, as a
    /// tree of its own.
    void CountAnew();

    /// The text is no well-formed document, or a bound stopped the read.
    bool IsFailed() const { return m_failed; }
    /// The bound of a tree's bytes or values stopped the read.
    bool IsBeyond() const { return m_built.IsBeyond(); }
    /// Elements nested deeper than kMaxDepth stopped the read.
    bool IsTooDeep() const { return m_tooDeep; }
    const XJsonBuilt& Built() const { return m_built; }

private:
    struct Stream;
    enum class Token { Start, End, Text, Other, Done, Failed };

    /// The next token of the document, the text fed as the reader needs it.
    Token Step();
    /// Hands the reader the next piece of the text; false at its end.
    bool Feed();
    CString CurrentTag() const;
    bool Fail();

    std::unique_ptr<Stream> m_stream;
    std::string_view m_text;
    Encoding m_encoding;
    size_t m_fed = 0;
    /// Past the root element: only comments, processing instructions and
    /// white space may follow.
    bool m_tail = false;
    bool m_failed = false;
    bool m_tooDeep = false;
    bool m_done = false;
    int m_open = 0;
    int m_depth = -1;
    CString m_tag;
    XJsonLimit m_limit;
    XJsonBuilt m_built;
};
