#pragma once
// XmlReader: reads an XML 1.0 document (with libxml2's push parser, which
// knows comments, processing instructions, CDATA sections, character
// references and namespaces) and builds XJsonValue trees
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
// another tree than the document's; the reader then says why and where.
//
// Documents as other systems write them are read: white space and
// byte-order marks before the declaration and white space or NUL bytes
// after the root are passed over, the entities of HTML (&auml;, &nbsp;
// ...) read as their characters, and a document in UTF-16 is read as the
// same text in UTF-8. A document whose bytes are not of the encoding its
// byte-order mark or declaration names (UTF-16 that declares UTF-8, a
// UTF-8 mark before UTF-16, single bytes that declare UTF-16), and one in
// UTF-32, is refused before the parser reads a byte of it, the cause
// naming the encodings; so is one that begins with a byte-order mark cut
// short (EF or EF BB, FF, FE, 00 00 FE, FF FE 00), with zero bytes, or with
// the mark of UTF-16 or UTF-32 behind a UTF-8 mark or white space, the
// cause naming its bytes. So is one that declares an encoding whose ASCII
// bytes mean other characters (UTF-7, HZ, ISO-2022-JP ...; DIN 66003 or
// EBCDIC where its bytes read otherwise), the cause naming the encoding. A document whose DOCTYPE declares anything (an
// internal subset: entities, elements, attributes with their defaults,
// notations) is refused before the parser reads a byte of it: entities
// would make of a small text a large one, or name a file, and defaults
// would add to every element attributes the document did not write. A
// DOCTYPE without an internal subset is read; the DTD it names is never
// loaded, and an entity only that DTD could declare is refused.
//
// The text goes to the parser in pieces of about kPieceBytes, each ending
// where the parser goes on without reading the piece again: a comment,
// CDATA section or processing instruction longer than a piece is handed on
// as several of its kind. Together with the bounds of an element's
// attributes and their values, of the distinct names and of the namespaces
// declared around an element a document is read, or refused, in time that
// grows with its size, and the stop flag ends a read within a piece.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/JsonText.h"
#include "foundation/JsonValue.h"
#include "platform/CString.h"

class XmlReader {
public:
    /// How the bytes of the text are read: Windows-1252, or UTF-8 where a
    /// byte that is no part of a UTF-8 character counts as Windows-1252.
    /// Utf16Le and Utf16Be: UTF-16, converted to UTF-8 once when the
    /// reader is made (its copy at most half again the text's bytes).
    /// Utf32: UTF-32 of any byte order, which the reader refuses, naming it.
    /// Latin9: ISO-8859-15, which has other letters than Windows-1252 at
    /// eight bytes (A4 A6 A8 B4 B8 BC BD BE: € Š š Ž ž Œ œ Ÿ, all of them
    /// in the code page); its bytes 80 to 9F are read as Windows-1252's, as
    /// those of ISO-8859-1 are.
    enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be, Utf32, Latin9 };
    /// How elements are named: as written (a prefix is part of the name,
    /// namespace declarations are attributes like any other), or by their
    /// namespace: an element of the root's namespace by its local name, any
    /// other by its namespace in braces and its local name ("{urn:x}Nm").
    enum class Names { AsWritten, ByNamespace };
    /// Why a read stopped.
    enum class Failure {
        None,
        Malformed,    ///< no well-formed XML, bytes of another encoding than the one named, UTF-32, an
                      ///< encoding whose ASCII bytes mean other characters, a byte-order mark cut short
                      ///< or behind another, zero bytes first, an attribute value past kMaxValueBytes
                      ///< (Cause and Line say why and where)
        Truncated,    ///< the text ends before the document does (Cause: the element left open)
        Dtd,          ///< the document uses an entity only the DTD it names could declare
        Attributes,   ///< an element has more than kMaxAttributes attributes
        TooDeep,      ///< elements nested deeper than kMaxDepth
        Beyond,       ///< the bound of a tree's bytes or values
        Stopped,      ///< the stop flag was set
        Declarations, ///< the DOCTYPE declares something (an internal subset)
        Names,        ///< more than kMaxNames distinct names and namespaces
        Namespaces,   ///< more than kMaxNamespaces namespaces declared around an element
    };
    /// Elements nested deeper than this refuse the document.
    static constexpr int kMaxDepth = XJsonParser::kMaxDepth;
    /// An element with more attributes refuses the document at once: the
    /// parser compares each attribute with all before it.
    static constexpr int kMaxAttributes = 32;
    /// A longer attribute value (or literal of a declaration) refuses the
    /// document where it begins (Malformed, the cause naming the bound): the
    /// parser reads a start tag in one step, whatever the stop flag says.
    /// A camt report's longest are some hundred bytes.
    static constexpr size_t kMaxValueBytes = size_t(16) << 10;
    /// More distinct names (of elements, attributes, prefixes and
    /// processing instructions) and namespaces, all counted together,
    /// refuse the document at the element that brings them: the parser
    /// keeps them in a table whose lookups slow down as it grows past some
    /// thousands. A camt report of any version uses a few hundred.
    static constexpr int kMaxNames = 10000;
    /// More namespaces declared on an element and the elements around it
    /// (each declaration counted, one that declares a namespace again too)
    /// refuse the document: the parser looks a prefix up among all of them,
    /// for the element and each of its attributes.
    static constexpr int kMaxNamespaces = 128;
    /// The text goes to the parser in pieces of about this many bytes, so
    /// that a large document never stands whole again in another form.
    static constexpr size_t kPieceBytes = size_t(64) << 10;

    /// How a document's bytes are to be read: as its declaration names it
    /// (UTF-8; ISO-8859-15; Windows-1252, ISO-8859-1 and US-ASCII as
    /// Windows-1252, and so any other name, whose bytes above 7F the reader
    /// refuses, naming the encoding, as it refuses a name of an encoding
    /// whose ASCII bytes mean other characters), or after a UTF-8 byte-order
    /// mark as UTF-8; without either, as UTF-8 when they are UTF-8 and as
    /// Windows-1252 otherwise. White space and byte-order marks before the
    /// declaration are passed over. UTF-16 where its first character has
    /// the zero byte of UTF-16 (or after a UTF-16 mark), whatever its
    /// declaration; UTF-32 likewise. The reader refuses a document whose
    /// mark or declaration names another encoding than its bytes are in.
    static Encoding EncodingOf(std::string_view text);

    /// A reader of \p text (borrowed: it must outlive the reader) whose
    /// trees are bounded by \p limit.
    XmlReader(std::string_view text, Encoding encoding, const XJsonLimit& limit, Names names = Names::AsWritten);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    /// The read stops (Failure::Stopped) soon after \p stop is set (borrowed).
    void SetStopFlag(const std::atomic<bool>* stop);
    /// The character byte that stands for a child element in the text that
    /// an element keeps of its own beside its children (KeepTextBesideChildren).
    static constexpr char kKindStelle = '\x01';
    /// An element with children that has text of its own beside them
    /// ("Miete<Br/>Januar") keeps that text, as GetText of its value (an
    /// object), kKindStelle standing at each child's place; white space
    /// alone between children is kept no more than without this. XML 1.0
    /// has no such character, so it stands for nothing else.
    void KeepTextBesideChildren(bool keep) { m_keepBeside = keep; }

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
    const CString& Tag() const;
    /// The name of the element the reader stands on (its tag text without
    /// the attributes).
    CString Name() const;
    /// True when the element the reader stands on is named \p name (an
    /// ASCII name).
    bool IsNamed(std::string_view name) const;
    /// The namespace of the element the reader stands on (Names::ByNamespace;
    /// empty otherwise and for none).
    CString NamespaceUri() const;
    /// The element the reader stands on, read to its end tag into
    /// \p member (its name and value); the reader then stands behind it.
    /// False when it cannot be read whole (IsFailed).
    bool ReadElement(XJsonValue& member);
    /// The next ReadElement counts against the bound from nothing, as a
    /// tree of its own.
    void CountAnew();

    /// The text is no well-formed document, or a bound or the stop flag
    /// stopped the read.
    bool IsFailed() const { return m_failure != Failure::None; }
    Failure GetFailure() const { return m_failure; }
    /// The line of the text where the read stopped (1: the first), 0 when
    /// it did not.
    int GetLine() const { return m_line; }
    /// The parser's words for a malformed or truncated document, the name of
    /// a DTD's entity; in the program's code page.
    const CString& GetCause() const { return m_cause; }
    /// The bound of a tree's bytes or values stopped the read.
    bool IsBeyond() const { return m_built.IsBeyond(); }
    /// Elements nested deeper than kMaxDepth stopped the read.
    bool IsTooDeep() const { return m_failure == Failure::TooDeep; }
    const XJsonBuilt& Built() const { return m_built; }

private:
    friend struct XmlSax;
    struct Event;
    struct Stream;
    enum class Token { Start, End, Text, Other, Done, Failed };
    /// Where the scan of the text for the pieces' ends stands.
    enum class Scan { Content, Tag, Comment, CData, Pi, Declaration };

    /// The next token of the document, the text fed as the reader needs it.
    Token Step();
    /// Hands the reader the next piece of the text; false at its end and
    /// when the read stops.
    bool Feed();
    /// Where the next piece ends: the first place at or behind \p from
    /// where the parser goes on without reading the piece again; \p close is what
    /// ends a comment, CDATA section or instruction cut there, and the
    /// next piece begins with m_reopen. npos when an element has too many
    /// attributes or one too long, or the DOCTYPE an internal subset
    /// (m_refusal says which).
    size_t NextCut(size_t from, std::string& close);
    CString CurrentTag() const;
    Token Fail(Failure failure, size_t at = std::string_view::npos);
    /// The line of byte \p at of the text.
    int LineAt(size_t at) const;

    std::unique_ptr<Stream> m_stream;
    std::string m_utf8;        // a UTF-16 text converted
    std::string_view m_text;   // from the declaration to the root's end
    int m_prefixLines = 0;     // line ends passed over before it
    Encoding m_encoding;
    Names m_names;
    const std::atomic<bool>* m_stop = nullptr;
    size_t m_fed = 0;
    // The scan for the pieces' ends, ahead of what the parser has read.
    size_t m_scanned = 0;
    Scan m_scan = Scan::Content;
    char m_quote = 0;
    size_t m_quoteAt = 0;      // where the value in m_quote begins
    int m_attributes = 0;
    int m_brackets = 0;
    bool m_doctype = false;    // the declaration the scan stands in is the DOCTYPE
    Failure m_refusal = Failure::None;   // why NextCut gave npos
    std::string m_piTarget;
    /// Where the text or section the scan stands in ends (the next '<', the
    /// section's end mark), found once for all the pieces it spans.
    size_t m_until = std::string_view::npos;
    std::string m_reopen;
    const Event* m_event = nullptr;   // the event the reader stands on
    Failure m_failure = Failure::None;
    int m_line = 0;
    CString m_cause;
    bool m_done = false;
    int m_open = 0;
    int m_depth = -1;
    mutable CString m_tag;
    mutable bool m_tagMade = false;
    XJsonLimit m_limit;
    XJsonBuilt m_built;
    bool m_keepBeside = false;
};
