// The XML reader reads XML 1.0: comments, processing instructions and CDATA
// sections wherever XML allows them, a document streamed element by element,
// and nothing that is no well-formed document, whatever the piece of the
// text the reader stands in.
#include "foundation/XmlReader.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Cp1252.h"
#include "tests/foundation/AllocationWatch.h"
#include "tests/foundation/JsonBound.h"
#include "tests/foundation/Utf16Bytes.h"

namespace {

/// The tree of \p xml as JSON text, or "refused".
std::string TreeOf(const std::string& xml, XmlReader::Encoding encoding = XmlReader::Encoding::Ansi)
{
    XmlReader reader(xml, encoding, XJsonLimit{});
    XJsonValue tree;
    return reader.ReadDocument(tree) ? tree.ToJson().str() : "refused";
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    return text;
}

}  // namespace

// Wherever a comment, a processing instruction or a CDATA section stands,
// the tree is the document's own: no entry becomes the child of another.
TEST(XmlReader, CommentsInstructionsAndCdataAreNoElements)
{
    const std::string plain = "{\"Rpt\":{\"Ntry\":\"1\",\"Ntry\":\"<x> & y\",\"Bal\":{}}}";
    const char* const kDocuments[] = {
        "<Rpt><Ntry>1</Ntry><Ntry>&lt;x&gt; &amp; y</Ntry><Bal/></Rpt>",
        "<!-- Bericht --><Rpt><Ntry>1</Ntry><Ntry>&lt;x&gt; &amp; y</Ntry><Bal/></Rpt>",
        "<?xml version=\"1.0\"?><?bank info?><!-- a --><Rpt><Ntry>1</Ntry><Ntry>&lt;x&gt; &amp; y</Ntry><Bal/></Rpt>"
        "<!-- b --><?end?>\n",
        "<Rpt><Ntry>1</Ntry><!-- <Ntry>2</Ntry> --><Ntry>&lt;x&gt; &amp; y</Ntry><Bal/></Rpt>",
        "<Rpt><Ntry>1</Ntry><?bank info?><Ntry>&lt;x&gt; &amp; y</Ntry><Bal/></Rpt>",
        "<Rpt><Ntry>1</Ntry><Ntry><![CDATA[<x> & y]]></Ntry><Bal/></Rpt>",
        "<Rpt><Ntry>1</Ntry><Ntry><![CDATA[<x>]]> &amp;<!-- - --> y</Ntry><Bal/></Rpt>",
        "<Rpt><Ntry><!-- a -->1<?b?></Ntry><Ntry>&lt;x&gt; &amp; y</Ntry><Bal><!-- c --></Bal></Rpt>",
        "<!DOCTYPE Rpt><Rpt><Ntry>1</Ntry><Ntry>&lt;x&gt; &amp; y</Ntry><Bal></Bal></Rpt>",
    };
    for (const char* xml : kDocuments)
        EXPECT_EQ(TreeOf(xml), plain) << xml;
}

// What is no well-formed document is refused, never read as another tree.
TEST(XmlReader, WhatIsNoWellFormedDocumentIsRefused)
{
    const char* const kDocuments[] = {
        "",
        "  \n",
        "Kein XML",
        "<Rpt><Ntry>1</Bal></Rpt>",                         // end tag of another element
        "<Rpt><Ntry>1</Ntry>",                             // never closed
        "<Rpt/><Rpt/>",                                    // two roots
        "<Rpt/>Text",
        "<Rpt><!-- <Ntry>1</Ntry></Rpt>",                 // a comment never closed
        "<Rpt><![CDATA[<Ntry>1</Ntry></Rpt>",
        "<Rpt><?bank info</Rpt>",
        "<Rpt/><?xml version=\"1.0\"?>",                   // a declaration behind the root
        "<Rpt>&Ntry;</Rpt>",                               // an entity XML does not know
        "<!DOCTYPE Rpt [<!ENTITY e \"x\">]><Rpt>&e;</Rpt>",  // the document's own entities
        "<!DOCTYPE Rpt [<!ENTITY e SYSTEM \"/etc/passwd\">]><Rpt>&e;</Rpt>",
        "<Rpt>\x01</Rpt>",                                // no character of XML
        "<Rpt a=\"1\" a=\"2\"/>",
    };
    for (const char* xml : kDocuments)
        EXPECT_EQ(TreeOf(xml), "refused") << xml;
}

// A caller walks the elements as they stream past and reads those it wants,
// each counted as a tree of its own.
TEST(XmlReader, ElementsStreamPastAndAreReadOneByOne)
{
    const std::string xml = "<Doc xmlns=\"urn:x\"><Rpt><Ntry><Amt Ccy='EUR'>1.00</Amt></Ntry><!-- x -->"
                            "<Ntry><Amt Ccy=\"EUR\">2.00</Amt></Ntry></Rpt><Rpt/></Doc>";
    XmlReader reader(xml, XmlReader::Encoding::Utf8, XJsonLimit{});
    std::vector<std::string> seen;
    while (reader.NextElement()) {
        seen.push_back(std::to_string(reader.Depth()) + " " + reader.Tag().str());
        if (reader.Tag() == "Ntry") {
            XJsonValue ntry;
            ASSERT_TRUE(reader.ReadElement(ntry));
            seen.push_back(ntry.ToJson().str());
        }
    }
    EXPECT_FALSE(reader.IsFailed());
    EXPECT_EQ(seen, (std::vector<std::string>{"0 Doc xmlns=\"urn:x\"", "1 Rpt", "2 Ntry",
                                              "{\"Amt Ccy=\\\"EUR\\\"\":\"1.00\"}", "2 Ntry",
                                              "{\"Amt Ccy=\\\"EUR\\\"\":\"2.00\"}", "1 Rpt"}));

    // Within a bound of one element's tree: read anew each time, every one
    // reads; counted together, the second goes past it.
    XJsonLimit one{SIZE_MAX, SIZE_MAX};
    {
        XmlReader first(xml, XmlReader::Encoding::Utf8, one);
        XJsonValue ntry;
        while (first.NextElement() && first.Tag() != "Ntry") {
        }
        ASSERT_TRUE(first.ReadElement(ntry));
        one.maxBytes = first.Built().GetBytes();
    }
    for (const bool anew : {true, false}) {
        XmlReader bounded(xml, XmlReader::Encoding::Utf8, one);
        int read = 0;
        while (bounded.NextElement())
            if (bounded.Tag() == "Ntry") {
                if (anew)
                    bounded.CountAnew();
                XJsonValue ntry;
                read += bounded.ReadElement(ntry) ? 1 : 0;
            }
        EXPECT_EQ(read, anew ? 2 : 1);
        EXPECT_EQ(bounded.IsFailed(), !anew);
        EXPECT_EQ(bounded.IsBeyond(), !anew);
    }
}

// Elements nested deeper than the bound refuse the document, whether they
// are built into a tree or only stream past.
TEST(XmlReader, NestingBeyondTheBoundIsRefused)
{
    for (const int depth : {XmlReader::kMaxDepth, XmlReader::kMaxDepth + 1}) {
        const std::string xml = "<Doc>" + Nested(depth - 1) + "</Doc>";
        const bool within = depth <= XmlReader::kMaxDepth;
        EXPECT_EQ(TreeOf(xml) != "refused", within) << depth;
        XmlReader walk(xml, XmlReader::Encoding::Ansi, XJsonLimit{});
        int elements = 0;
        while (walk.NextElement())
            ++elements;
        EXPECT_EQ(walk.IsFailed(), !within) << depth;
        EXPECT_EQ(walk.IsTooDeep(), !within) << depth;
        EXPECT_EQ(elements, within ? depth : XmlReader::kMaxDepth) << depth;
    }
}

// The text reaches Qt's reader in pieces: whatever stands where one piece
// ends - the root's end tag, a character of several bytes, a comment, a
// CDATA section, a tag - the document reads as it stands, and what may not
// follow its root is refused.
TEST(XmlReader, PiecesJoinAsTheTextStands)
{
    // The root's end tag ends where the piece does, or the piece inside it.
    for (size_t shift = 0; shift < 7; ++shift) {
        SCOPED_TRACE(shift);
        const std::string root =
            "<Doc><Ustrd>" + std::string(XmlReader::kPieceBytes - 26 + shift, 'x') + "</Ustrd></Doc>";
        for (const auto& [tail, read] : std::vector<std::pair<std::string, bool>>{
                 {"", true}, {"\n <!-- Ende --> <?bank ende?>\n", true}, {"<Doc/>", false}, {" Text", false},
                 {"<!-- offen", false}, {"<?xml version=\"1.0\"?>", false}}) {
            EXPECT_EQ(TreeOf(root + tail) != "refused", read) << tail;
        }
    }
    // Umlauts of two bytes and markup, the piece ending at each of their bytes.
    const std::string mitte = "\xC3\xA4<!-- -->\xC3\xBC<![CDATA[<]]>\xC3\xB6";
    for (size_t shift = 0; shift <= mitte.size(); ++shift) {
        SCOPED_TRACE(shift);
        const std::string vorn(XmlReader::kPieceBytes - 12 - shift, 'a');
        const std::string want = "{\"Doc\":{\"Ustrd\":\"" + vorn + "\xE4\xFC<\xF6" "b\",\"Bal\":{}}}";
        const std::string tree =
            TreeOf("<Doc><Ustrd>" + vorn + mitte + "b</Ustrd><Bal/></Doc>", XmlReader::Encoding::Utf8);
        EXPECT_TRUE(tree == want) << tree.substr(tree.size() < 60 ? 0 : tree.size() - 60);
    }
}

// The bytes of a document are read as its declaration names them; without
// one as UTF-8 where they are UTF-8, and in the program's code page where
// they are not; a byte that is no part of a UTF-8 character counts as one
// of the code page.
TEST(XmlReader, EncodingOfADocument)
{
    using E = XmlReader::Encoding;
    struct Case {
        std::string xml;
        E encoding;
        const char* text;
    };
    const Case kCases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>M\xC3\xBCller</t>", E::Utf8, "M\xFCller"},
        {"<?xml version='1.0' encoding='utf-8'?><t>M\xC3\xBCller</t>", E::Utf8, "M\xFCller"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>M\xFCller</t>", E::Ansi, "M\xFCller"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><t>M\xFCller \x80</t>", E::Ansi, "M\xFCller \x80"},
        {"<?xml version=\"1.0\"?><t>M\xFCller</t>", E::Ansi, "M\xFCller"},
        {"<t>M\xC3\xBCller</t>", E::Utf8, "M\xFCller"},
        {"\xEF\xBB\xBF<t>M\xC3\xBCller</t>", E::Utf8, "M\xFCller"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>M\xFCller \xC3\xA4</t>", E::Utf8, "M\xFCller \xE4"},
        // The declaration names ISO-8859-1 though the bytes are UTF-8: as named.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>M\xC3\xBCller</t>", E::Ansi, "M\xC3\xBCller"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(XmlReader::EncodingOf(c.xml), c.encoding) << c.xml;
        XmlReader reader(c.xml, XmlReader::EncodingOf(c.xml), XJsonLimit{});
        XJsonValue tree;
        ASSERT_TRUE(reader.ReadDocument(tree)) << c.xml;
        EXPECT_EQ(tree["t"].GetText(), c.text) << c.xml;
    }
}

namespace {

/// What a read of \p xml ended with: the tree as JSON text, or why and
/// where it was refused ("Malformed 3").
std::string ReadOf(const std::string& xml, XmlReader::Names names = XmlReader::Names::AsWritten)
{
    XmlReader reader(xml, XmlReader::EncodingOf(xml), XJsonLimit{}, names);
    XJsonValue tree;
    if (reader.ReadDocument(tree))
        return tree.ToJson().str();
    static const char* const kFailures[] = {"None",    "Malformed",    "Truncated", "Dtd",       "Attributes",
                                            "TooDeep", "Beyond",       "Stopped",   "Declarations", "Names",
                                            "Namespaces"};
    return std::string(kFailures[int(reader.GetFailure())]) + " " + std::to_string(reader.GetLine());
}

std::string Attributes(int n)
{
    std::string tag = "<Amt";
    for (int i = 0; i < n; ++i)
        tag += " a" + std::to_string(i) + "=\"x\"";
    return tag + ">1</Amt>";
}

}  // namespace

// Documents as other systems write them read as the document: white space
// and byte-order marks before the declaration, white space and NUL bytes
// behind the root, the entities of HTML in texts and attributes.
TEST(XmlReader, DocumentsAsOtherSystemsWriteThemAreRead)
{
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rpt><Nm>M\xC3\xBCller</Nm></Rpt>";
    const std::string plain = "{\"Rpt\":{\"Nm\":\"M\xFCller\"}}";
    const std::string kDocuments[] = {
        "\r\n  " + body,
        "\xEF\xBB\xBF" + body,
        "\xEF\xBB\xBF\r\n" + body,
        "\n\xEF\xBB\xBF" + body,
        body + "\r\n",
        body + std::string("\0\0\0", 3),
        body + std::string("\r\n\0 \0", 5),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rpt><Nm>M&uuml;ller</Nm></Rpt>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Rpt><Nm>M\xFCller</Nm></Rpt>\n\n",
    };
    for (const std::string& xml : kDocuments)
        EXPECT_EQ(ReadOf(xml), plain) << xml;
    const std::string html = "<t a=\"&Auml;&nbsp;\">&euro; 5&nbsp;&szlig;&amp;&#228;</t>";
    XmlReader reader(html, XmlReader::Encoding::Utf8, XJsonLimit{});
    XJsonValue tree;
    ASSERT_TRUE(reader.ReadDocument(tree));
    EXPECT_EQ(tree.GetAt(0).GetName(), "t a=\"\xC4\xA0\"");
    EXPECT_EQ(tree.GetAt(0).GetText(), "\x80 5\xA0\xDF&\xE4");
}

// What is still refused says why and in which line: text behind the root,
// a NUL inside it, an entity neither XML nor HTML knows, a DTD that
// declares entities, an entity only an outer DTD could declare, a document
// cut short, an element of more attributes than the bound.
TEST(XmlReader, WhatIsRefusedSaysWhyAndWhere)
{
    const struct {
        std::string xml;
        const char* read;
    } kCases[] = {
        {"\n\n<Rpt>\n</Rpt>\nText", "Malformed 5"},
        {"<Rpt>\n" + std::string("\0", 1) + "</Rpt>", "Malformed 2"},
        {"<Rpt>\n<Nm>&Auml</Nm></Rpt>", "Malformed 2"},
        {"<Rpt>\n<Nm>&AUML;</Nm></Rpt>", "Malformed 2"},
        {"<!DOCTYPE Rpt [<!ENTITY auml \"x\">]>\n<Rpt>&auml;</Rpt>", "Declarations 1"},
        {"<!DOCTYPE Rpt SYSTEM \"camt.dtd\">\n<Rpt>\n&eigen;</Rpt>", "Dtd 3"},
        {"<Rpt>\n<Nm>1</Nm>\n", "Truncated 2"},
        {"<Rpt>\n" + Attributes(XmlReader::kMaxAttributes) + "\n" + Attributes(XmlReader::kMaxAttributes + 1) + "</Rpt>",
         "Attributes 3"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ReadOf(c.xml), c.read) << c.xml;
    XmlReader reader("<Rpt><Nm>1</Rpt>", XmlReader::Encoding::Utf8, XJsonLimit{});
    XJsonValue tree;
    EXPECT_FALSE(reader.ReadDocument(tree));
    EXPECT_EQ(reader.GetCause(), "Opening and ending tag mismatch: Nm line 1 and Rpt");
    // An element of as many attributes as a page holds is refused without
    // Qt's reader seeing it.
    std::string many = "<Rpt>";
    while (many.size() < 16 * XmlReader::kPieceBytes)
        many += Attributes(XmlReader::kMaxAttributes + 1);
    EXPECT_EQ(ReadOf(many + "</Rpt>"), "Attributes 1");
}

// An attribute value, or a literal of a DOCTYPE, as long as the bound reads
// (with the character references and entities it holds); one byte more is
// refused in the line where it begins, naming the bound, wherever a piece
// ends, before the parser reads the tag.
TEST(XmlReader, AttributeValuesAreBounded)
{
    const size_t most = XmlReader::kMaxValueBytes;
    const std::string bound = std::to_string(most) + " bytes";
    for (const size_t before : {size_t(0), XmlReader::kPieceBytes - 9, 3 * XmlReader::kPieceBytes}) {
        SCOPED_TRACE(before);
        const std::string vorn = "<Rpt>\n<Pad>" + std::string(before, 'x') + "</Pad>\n";
        const std::string value = std::string(most - 12, 'v') + "&auml;&#252;";
        const struct {
            std::string xml;
            std::string read;   // the start of what ReadOf gives
            const char* cause;
        } kCases[] = {
            {vorn + "<Amt Ccy=\"" + value + "\"/></Rpt>", "{", ""},
            {vorn + "<Amt a='1'\nCcy='" + value + "v'/></Rpt>", "Malformed 4", "Attribute value longer than "},
            {vorn + "<Amt Ccy=\"" + std::string(20 * most, '\'') + "\"/></Rpt>", "Malformed 3",
             "Attribute value longer than "},
            {vorn + "<Amt Ccy=\"" + std::string(20 * most, 'v'), "Malformed 3", "Attribute value longer than "},
            {"<!DOCTYPE Rpt SYSTEM \"" + std::string(most, 'd') + "\">\n" + vorn + "</Rpt>", "{", ""},
            {"<!DOCTYPE Rpt SYSTEM\n'" + std::string(most + 1, 'd') + "'>\n" + vorn + "</Rpt>", "Malformed 2",
             "Literal longer than "},
        };
        for (const auto& c : kCases) {
            EXPECT_EQ(ReadOf(c.xml).substr(0, c.read.size()), c.read) << c.read;
            XmlReader reader(c.xml, XmlReader::Encoding::Utf8, XJsonLimit{});
            XJsonValue tree;
            reader.ReadDocument(tree);
            EXPECT_EQ(reader.GetCause().str(), *c.cause ? c.cause + bound : "") << c.read;
        }
    }
}

// A comment, CDATA section or processing instruction longer than a piece
// reads as one, wherever a piece ends in it: beside a "-", "]" or "?" of
// its text or its end, inside a character of several bytes. One that is
// no well-formed XML is still refused.
TEST(XmlReader, SectionsLongerThanAPieceReadWhole)
{
    const std::string lang = std::string(XmlReader::kPieceBytes - 40, 'x') + "a-b]c?d\xC3\xA4" "e]]f" +
                             std::string(3 * XmlReader::kPieceBytes, 'y');
    for (size_t shift = 0; shift < 40; ++shift) {
        SCOPED_TRACE(shift);
        const std::string vorn(shift, 'v');
        const std::string cdata = lang + "]";
        EXPECT_EQ(ReadOf("<Doc><Ustrd>" + vorn + "<![CDATA[" + cdata + "]]>z</Ustrd></Doc>"),
                  "{\"Doc\":{\"Ustrd\":\"" + vorn + Utf8ToCp1252(cdata) + "z\"}}");
        EXPECT_EQ(ReadOf("<Doc>" + vorn + "<!--" + lang + "-->" + "<?bank " + lang + "?><Bal/></Doc>"),
                  "{\"Doc\":{\"Bal\":{}}}");
        EXPECT_EQ(ReadOf("<Doc>" + vorn + "<!--" + lang + "-- x--><Bal/></Doc>").substr(0, 9), "Malformed");
        EXPECT_EQ(ReadOf("<Doc>" + vorn + "<![CDATA[" + lang + "]]>]]></Doc>").substr(0, 9), "Malformed");
    }
}

// By namespace, an element is named by its local name whatever prefix it
// carries; one of another namespace by that namespace. A prefix the
// document does not declare is refused.
TEST(XmlReader, ElementsAreNamedByTheirNamespace)
{
    const std::string tree = "{\"Document\":{\"Rpt\":{\"Amt Ccy=\\\"EUR\\\"\":\"1.00\",\"{urn:bank}Info\":\"x\"}}}";
    const std::string kDocuments[] = {
        "<Document xmlns=\"urn:camt\"><Rpt><Amt Ccy=\"EUR\">1.00</Amt><Info xmlns=\"urn:bank\">x</Info></Rpt></Document>",
        "<ns2:Document xmlns:ns2=\"urn:camt\" xmlns:b=\"urn:bank\"><ns2:Rpt><ns2:Amt Ccy=\"EUR\">1.00</ns2:Amt>"
        "<b:Info>x</b:Info></ns2:Rpt></ns2:Document>",
        "<a:Document xmlns:a=\"urn:camt\"><Rpt xmlns=\"urn:camt\"><a:Amt Ccy=\"EUR\">1.00</a:Amt>"
        "<a:Info xmlns:a=\"urn:bank\">x</a:Info></Rpt></a:Document>",
    };
    for (const std::string& xml : kDocuments)
        EXPECT_EQ(ReadOf(xml, XmlReader::Names::ByNamespace), tree) << xml;
    EXPECT_EQ(ReadOf("<ns2:Document><ns2:Rpt/></ns2:Document>", XmlReader::Names::ByNamespace), "Malformed 1");
    EXPECT_EQ(ReadOf("<ns2:Document><ns2:Rpt/></ns2:Document>"), "{\"ns2:Document\":{\"ns2:Rpt\":{}}}");
}

// The read stops soon after its stop flag is set, on a page of many pieces,
// with texts between its tags or none.
TEST(XmlReader, AReadStopsAtItsFlag)
{
    for (const std::string one : {"<Ntry><Amt>1</Amt></Ntry>", "<a/>"}) {
        SCOPED_TRACE(one);
        std::string xml = "<Doc>";
        while (xml.size() < 20 * XmlReader::kPieceBytes)
            xml += one;
        xml += "</Doc>";
        std::atomic<bool> stop{false};
        XmlReader reader(xml, XmlReader::Encoding::Utf8, XJsonLimit{});
        reader.SetStopFlag(&stop);
        int elements = 0;
        while (reader.NextElement()) {
            if (++elements == 10)
                stop = true;
        }
        EXPECT_EQ(reader.GetFailure(), XmlReader::Failure::Stopped);
        EXPECT_LT(elements, 2 * int(XmlReader::kPieceBytes / 4));
    }
}

namespace {

const char* const kCamt = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><Rpt><Ntry>"
                          "<Amt Ccy=\"EUR\">1.00</Amt></Ntry></Rpt></Document>";

}  // namespace

// A DOCTYPE that declares anything (entities, parameter entities,
// elements, attributes with their defaults, notations) refuses the
// document before the parser reads a byte of it: not even its root comes,
// and no entry gets an attribute the document did not write. The line of
// the declarations is named.
TEST(XmlReader, ADoctypeThatDeclaresAnythingIsRefusedAtOnce)
{
    const struct {
        const char* what;
        std::string doctype;
        int line;
    } kCases[] = {
        {"an attribute's default on every entry", "<!DOCTYPE Document [<!ATTLIST Ntry Sts CDATA \"BOOK\">]>", 1},
        {"a default namespace", "<!DOCTYPE Document [<!ATTLIST Amt xmlns CDATA #FIXED \"urn:x\">]>", 1},
        {"an element", "<!DOCTYPE Document [<!ELEMENT Document ANY>]>", 1},
        {"an entity", "<!DOCTYPE Document [<!ENTITY kunde \"Kunde\">]>", 1},
        {"an entity of a file", "<!DOCTYPE Document [<!ENTITY k SYSTEM \"/etc/passwd\">]>", 1},
        {"a parameter entity", "<!DOCTYPE Document [<!ENTITY % p \"<!ATTLIST Ntry a CDATA 'x'>\"> %p;]>", 1},
        {"a notation", "<!DOCTYPE Document [<!NOTATION pdf SYSTEM \"application/pdf\">]>", 1},
        {"an unparsed entity",
         "<!DOCTYPE Document [<!NOTATION p SYSTEM \"p\"><!ENTITY b SYSTEM \"b.pdf\" NDATA p>]>", 1},
        {"beside an outer DTD", "<!DOCTYPE Document SYSTEM \"camt[1].dtd\" [<!ATTLIST Ntry Sts CDATA \"BOOK\">]>", 1},
        {"beside a public one", "<!DOCTYPE Document PUBLIC \"-//Bank//camt//DE\" 'c.dtd' [<!ELEMENT Rpt ANY>]>", 1},
        {"nothing", "<!DOCTYPE Document []>", 1},
        {"a comment", "<!DOCTYPE Document [<!-- keine -->]>", 1},
        {"over lines behind the declaration",
         "<?xml version=\"1.0\"?>\n<!-- Bericht -->\n<!DOCTYPE Document\n  [\n<!ATTLIST Ntry Sts CDATA \"BOOK\">\n]>",
         4},
    };
    for (const auto& c : kCases) {
        const std::string xml = c.doctype + "\n" + kCamt;
        XmlReader reader(xml, XmlReader::Encoding::Utf8, XJsonLimit{});
        EXPECT_FALSE(reader.NextElement()) << c.what;
        EXPECT_EQ(reader.GetFailure(), XmlReader::Failure::Declarations) << c.what;
        EXPECT_EQ(reader.GetLine(), c.line) << c.what;
    }
}

// A DOCTYPE without declarations is read, and the DTD it names is never
// loaded, even where it is a file: its defaults add no attribute, and an
// entity only it declares is refused.
TEST(XmlReader, ADoctypeWithoutDeclarationsIsReadWithoutItsDtd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string dtd = dir.filePath("camt.dtd").toStdString();
    QFile file(dir.filePath("camt.dtd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!ATTLIST Ntry Sts CDATA \"BOOK\">\n<!ENTITY kunde \"Kunde\">\n");
    file.close();
    const std::string plain = "{\"Rpt\":{\"Ntry\":\"1\"}}";
    const std::string kDoctypes[] = {
        "<!DOCTYPE Rpt>",
        "<!DOCTYPE Rpt SYSTEM \"" + dtd + "\">",
        "<!DOCTYPE Rpt SYSTEM \"file://" + dtd + "\">",
        "<!DOCTYPE Rpt PUBLIC \"-//Bank//camt//DE\" \"" + dtd + "\">",
        "<!DOCTYPE Rpt SYSTEM 'camt[1].dtd'>",   // a bracket in a literal opens no subset
    };
    for (const std::string& doctype : kDoctypes) {
        EXPECT_EQ(ReadOf(doctype + "\n<Rpt><Ntry>1</Ntry></Rpt>"), plain) << doctype;
        EXPECT_EQ(ReadOf(doctype + "\n<Rpt>\n<Ntry>&kunde;</Ntry></Rpt>"), "Dtd 3") << doctype;
    }
}

// The entities of HTML read as their characters in texts and attribute
// values, however often they stand there and wherever a piece ends; an
// ampersand the document wrote as one stays one, in namespaces too, and in
// comments and CDATA sections an entity's name is text.
TEST(XmlReader, EntitiesOfHtmlReadAsTheirCharacters)
{
    const struct {
        std::string xml;
        std::string tree;
    } kCases[] = {
        {"<t>&auml;&auml;&nbsp;&auml;</t>", "{\"t\":\"\xE4\xE4\\u00A0\xE4\"}"},
        {"<t a=\"&auml;&auml;&#228;\"/>", "{\"t a=\\\"\xE4\xE4\xE4\\\"\":{}}"},
        {"<t a=\"&amp;auml; &#38;nbsp;&#x26;\"/>", "{\"t a=\\\"&auml; &nbsp;&\\\"\":{}}"},
        {"<t a=\"&lt;&gt;&apos;&euro;\"/>", "{\"t a=\\\"<>'\\u20AC\\\"\":{}}"},
        {"<t>&amp;auml;<![CDATA[&auml;]]><!-- &auml; --></t>", "{\"t\":\"&auml;&auml;\"}"},
        {"<t xmlns:b=\"urn:b&amp;&auml;\" b:a=\"&Uuml;\"/>", "{\"t xmlns:b=\\\"urn:b&\xE4\\\" b:a=\\\"\xDC\\\"\":{}}"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ReadOf(c.xml), c.tree) << c.xml;
    // A namespace too.
    const std::string ns = "<t xmlns=\"urn:t\"><b:u xmlns:b=\"urn:b&amp;&auml;\"/></t>";
    EXPECT_EQ(ReadOf(ns, XmlReader::Names::ByNamespace), "{\"t\":{\"{urn:b&\xE4}u\":{}}}");
    XmlReader named(ns, XmlReader::Encoding::Utf8, XJsonLimit{}, XmlReader::Names::ByNamespace);
    ASSERT_TRUE(named.NextElement() && named.NextElement());
    EXPECT_EQ(named.NamespaceUri(), "urn:b&\xE4");
    std::string many;
    for (size_t i = 0; many.size() < 2 * XmlReader::kPieceBytes; ++i)
        many += i % 2 ? "&auml;" : "x&nbsp;";
    const std::string xml = "<t>" + many + "</t>";
    XmlReader reader(xml, XmlReader::Encoding::Utf8, XJsonLimit{});
    XJsonValue tree;
    ASSERT_TRUE(reader.ReadDocument(tree));
    const CString text = tree["t"].GetText();
    EXPECT_EQ(std::count(text.view().begin(), text.view().end(), '\xE4'), std::count(many.begin(), many.end(), 'u'));
    EXPECT_EQ(std::count(text.view().begin(), text.view().end(), '\xA0'), std::count(many.begin(), many.end(), 'n'));
    EXPECT_EQ(text.view().find('&'), std::string_view::npos);
}

// A document in UTF-16 reads as its text: little- and big-endian, after its
// byte-order mark or, without one, as its declaration names it. One that
// is no UTF-16 is refused in the line where it stops being one, naming it.
TEST(XmlReader, Utf16IsReadAsItsText)
{
    using E = XmlReader::Encoding;
    const std::string body = "\n<Rpt><Nm a=\"\xE2\x82\xAC\">M\xC3\xBCller &auml; \xF0\x9F\x98\x80</Nm></Rpt>\n";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body;
    const std::string tree = "{\"Rpt\":{\"Nm a=\\\"\\u20AC\\\"\":\"M\xFCller \xE4 ?\"}}";
    const struct {
        const char* what;
        std::string xml;
        E encoding;
        std::string read;
    } kCases[] = {
        {"little-endian", Utf16Bytes(declared, true, true), E::Utf16Le, tree},
        {"big-endian", Utf16Bytes(declared, false, true), E::Utf16Be, tree},
        {"little-endian without a mark", Utf16Bytes(declared, true, false), E::Utf16Le, tree},
        {"big-endian without a mark", Utf16Bytes(declared, false, false), E::Utf16Be, tree},
        {"without a declaration", Utf16Bytes("<Rpt/>", true, true), E::Utf16Le, "{\"Rpt\":{}}"},
        {"padded with zeros", Utf16Bytes(declared, false, true) + std::string(6, '\0'), E::Utf16Be, tree},
        {"declared as UTF-16LE", Utf16Bytes("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><Rpt/>", true, false),
         E::Utf16Le, "{\"Rpt\":{}}"},
        {"a surrogate alone",
         Utf16Bytes(declared.substr(0, 60), true, true) + "\x3D\xD8" + Utf16Bytes(declared.substr(60), true, false),
         E::Utf16Le, "Malformed 2"},
        {"a byte alone at its end", Utf16Bytes(declared, false, true) + "\x3C", E::Utf16Be, "Malformed 3"},
        {"declared as UTF-8", Utf16Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rpt/>", true, false), E::Utf16Le,
         "Malformed 1"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(XmlReader::EncodingOf(c.xml), c.encoding) << c.what;
        EXPECT_EQ(ReadOf(c.xml), c.read) << c.what;
    }
    const std::string alone = Utf16Bytes("<Rpt>\n", true, true) + "\x3D\xD8";
    XmlReader reader(alone, E::Utf16Le, XJsonLimit{});
    XJsonValue read;
    EXPECT_FALSE(reader.ReadDocument(read));
    EXPECT_EQ(reader.GetCause(), "Input is not proper UTF-16LE");
}

namespace {

/// The texts of the entries \p xml holds, read as a camt reader reads
/// them, one entry at a time; "refused: " and the cause when the read
/// stopped, behind the entries read before.
std::vector<std::string> EntriesOf(const std::string& xml)
{
    XmlReader reader(xml, XmlReader::EncodingOf(xml), XJsonLimit{});
    std::vector<std::string> entries;
    while (reader.NextElement())
        if (reader.IsNamed("Ntry")) {
            XJsonValue entry;
            if (reader.ReadElement(entry))
                entries.push_back(entry.GetText().str());
        }
    if (reader.IsFailed())
        entries.push_back("refused: " + reader.GetCause().str());
    return entries;
}

}  // namespace

// One document in every form of the encodings it may come in reads to the
// same entries: UTF-8 with and without its mark and declaration, UTF-16 of
// either byte order with or without its mark, Windows-1252 and ISO-8859-1
// (the characters they lack as references). UTF-32 of any byte order is
// refused naming it, and so are bytes of another encoding than their mark
// or declaration names, naming both; nothing is read before the refusal.
TEST(XmlReader, EveryEncodingReadsTheSameOrIsRefusedByName)
{
    const auto document = [](const std::string& declared, const std::string& euro, const std::string& ue,
                             const std::string& zhong, const std::string& lachen) {
        const std::string declaration =
            declared.empty() ? "" : "<?xml version=\"1.0\" encoding=\"" + declared + "\"?>\r\n";
        return declaration + "<Rpt>\n<Ntry>M" + euro + "ller</Ntry>\n<Ntry>M" + ue + "ller</Ntry>\n<Ntry>M" + zhong +
               "ller</Ntry>\n<Ntry a=\"" + ue + "\">" + lachen + " M" + euro + "</Ntry>\n</Rpt>\n";
    };
    const auto utf8 = [&](const std::string& declared) {
        return document(declared, "\xE2\x82\xAC", "\xC3\xBC", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80");
    };
    const auto ansi = [&](const std::string& declared) {
        return document(declared, "\x80", "\xFC", "&#x4E2D;", "&#128512;");
    };
    // The declaration as some systems write it: in single quotes.
    const auto single = [](std::string xml) {
        std::replace(xml.begin(), xml.begin() + std::ptrdiff_t(xml.find("?>")), '"', '\'');
        return xml;
    };
    const std::vector<std::string> read = {"M\x80ller", "M\xFCller", "M?ller", "? M\x80"};
    const std::string bom8 = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> names;   // empty: read; else named in the refusal
    };
    const Case kCases[] = {
        {"UTF-8", utf8("UTF-8"), {}},
        {"UTF-8 after its mark", bom8 + utf8("UTF-8"), {}},
        {"UTF-8 without a declaration", utf8(""), {}},
        {"UTF-8 after its mark without a declaration", bom8 + utf8(""), {}},
        {"UTF-16LE", Utf16Bytes(utf8("UTF-16"), true, true), {}},
        {"UTF-16BE", Utf16Bytes(utf8("UTF-16"), false, true), {}},
        {"UTF-16LE without a mark", Utf16Bytes(utf8("UTF-16"), true, false), {}},
        {"UTF-16BE without a mark", Utf16Bytes(utf8("UTF-16"), false, false), {}},
        {"UTF-16LE without a declaration", Utf16Bytes(utf8(""), true, true), {}},
        {"UTF-16BE declared with its order", Utf16Bytes(utf8("UTF-16BE"), false, true), {}},
        {"UTF-8 declared in lower case, in single quotes", single(utf8("utf-8")), {}},
        {"UTF-8 after its mark and white space", bom8 + "\r\n " + utf8("UTF-8"), {}},
        {"UTF-8 after white space", "\r\n\t" + utf8("UTF-8"), {}},
        {"UTF-16LE after its mark and white space", Utf16Bytes("\r\n " + utf8("UTF-16"), true, true), {}},
        {"UTF-16LE declared in lower case with its order", Utf16Bytes(utf8("utf-16le"), true, true), {}},
        {"UTF-16LE declared as UTF16LE", Utf16Bytes(single(utf8("UTF16LE")), true, false), {}},
        {"UTF-16BE declared as UCS2", Utf16Bytes(utf8("UCS2"), false, true), {}},
        {"UTF-16BE declared as UCS-2", Utf16Bytes(utf8("ucs-2"), false, true), {}},
        {"Windows-1252", ansi("windows-1252"), {}},
        {"ISO-8859-1", ansi("ISO-8859-1"), {}},
        {"ISO-8859-1 in lower case, in single quotes", single(ansi("iso-8859-1")), {}},
        {"UTF-32LE", Utf32Bytes(utf8("UTF-32"), true, true), {"UTF-32LE"}},
        {"UTF-32BE", Utf32Bytes(utf8("UTF-32"), false, true), {"UTF-32BE"}},
        {"UTF-32LE without a mark", Utf32Bytes(utf8("UTF-32"), true, false), {"UTF-32LE"}},
        {"UTF-32BE without a mark", Utf32Bytes(utf8("UTF-32"), false, false), {"UTF-32BE"}},
        {"UTF-32LE without a declaration", Utf32Bytes(utf8(""), true, true), {"UTF-32LE"}},
        {"UTF-32LE declared as UTF-16", Utf32Bytes(utf8("UTF-16"), true, true), {"UTF-32LE"}},
        {"UTF-32BE declared as UTF-8, without a mark", Utf32Bytes(utf8("UTF-8"), false, false), {"UTF-32BE"}},
        {"UTF-32 of an odd byte order", std::string("\0\0\xFF\xFE", 4) + Utf16Bytes(utf8(""), true, false), {"UTF-32"}},
        {"UTF-16LE declared as UTF-8", Utf16Bytes(utf8("UTF-8"), true, false), {"UTF-8", "UTF-16LE"}},
        {"UTF-16BE declared as UTF-8 after its mark", Utf16Bytes(utf8("UTF-8"), false, true), {"UTF-8", "UTF-16BE"}},
        {"UTF-16LE declared as ISO-8859-1", Utf16Bytes(utf8("ISO-8859-1"), true, true), {"ISO-8859-1", "UTF-16LE"}},
        {"UTF-16BE declared as UTF-16LE", Utf16Bytes(utf8("UTF-16LE"), false, true), {"UTF-16LE", "UTF-16BE"}},
        {"UTF-16LE declared as UTF16BE", Utf16Bytes(utf8("UTF16BE"), true, true), {"UTF16BE", "UTF-16LE"}},
        {"UTF-8 declared as UCS2", utf8("UCS2"), {"UCS2", "UTF-8"}},
        {"a UTF-8 mark before UTF-16LE", bom8 + Utf16Bytes(utf8("UTF-16"), true, false), {"UTF-8", "UTF-16LE"}},
        {"a UTF-16LE mark before UTF-8", "\xFF\xFE" + utf8("UTF-8"), {"UTF-16LE", "UTF-8"}},
        {"a UTF-16BE mark before UTF-16LE", "\xFE\xFF" + Utf16Bytes(utf8("UTF-16"), true, false),
         {"UTF-16BE", "UTF-16LE"}},
        {"UTF-8 declared as UTF-16", utf8("UTF-16"), {"UTF-16", "UTF-8"}},
        {"UTF-8 declared as UTF-32", utf8("UTF-32"), {"UTF-32"}},
        {"Windows-1252 declared as UTF-16", ansi("UTF-16"), {"UTF-16"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> entries = EntriesOf(c.xml);
        if (c.names.empty()) {
            EXPECT_EQ(entries, read);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);   // the refusal alone
        for (const std::string& name : c.names)
            EXPECT_NE(entries[0].find(name), std::string::npos) << entries[0];
        EXPECT_EQ(entries[0].rfind("refused: ", 0), 0u) << entries[0];
    }
}

// A document that begins with the first bytes of a byte-order mark and not
// the rest (EF, EF BB, FF or FE: a file or transfer that lost bytes) is
// refused naming those bytes and the mark they begin, in the line they
// stand in, however the bytes behind them look: as UTF-8, Windows-1252 or
// UTF-16 (which a lone byte turns into the other byte order). A whole mark
// before the text it names, and the same bytes as characters of the text
// (Windows-1252 "\xEF\xBB", "\xFF", "\xFE"), still read.
TEST(XmlReader, AByteOrderMarkCutShortIsRefusedByName)
{
    const auto Replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rpt>\n<Ntry>M\xC3\xBCller</Ntry>\n</Rpt>\n";
    const std::string ansi = Replaced(Replaced(utf8, "UTF-8", "windows-1252"), "\xC3\xBC", "\xFC");
    const std::string utf16 = Replaced(utf8, "UTF-8", "UTF-16");
    const std::string kUtf8 = "of the UTF-8 mark EF BB BF";
    const std::string kLe = "FF of the UTF-16LE mark FF FE", kBe = "FE of the UTF-16BE mark FE FF";
    const struct {
        const char* what;
        std::string xml;
        std::string cause;   // behind "Document begins with a cut byte-order mark: "; empty: read
        int line = 1;
    } kCases[] = {
        {"EF before UTF-8", "\xEF" + utf8, "EF " + kUtf8},
        {"EF BB before UTF-8", "\xEF\xBB" + utf8, "EF BB " + kUtf8},
        {"EF BB before Windows-1252", "\xEF\xBB" + ansi, "EF BB " + kUtf8},
        {"EF BB before a document without a declaration", "\xEF\xBB<Rpt/>", "EF BB " + kUtf8},
        {"EF BB alone", "\xEF\xBB", "EF BB " + kUtf8},
        {"EF alone", "\xEF", "EF " + kUtf8},
        {"FF before UTF-8", "\xFF" + utf8, kLe},
        {"FE before UTF-8", "\xFE" + utf8, kBe},
        {"FF alone", "\xFF", kLe},
        {"FE alone", "\xFE", kBe},
        {"FF before UTF-16LE", "\xFF" + Utf16Bytes(utf16, true, false), kLe},
        {"FE before UTF-16BE", "\xFE" + Utf16Bytes(utf16, false, false), kBe},
        {"FF before UTF-16BE", "\xFF" + Utf16Bytes(utf16, false, false), kLe},
        {"FE before UTF-16LE", "\xFE" + Utf16Bytes(utf16, true, false), kBe},
        {"EF BB after line ends", "\r\n\n\xEF\xBB" + utf8, "EF BB " + kUtf8, 3},
        {"EF BB behind a whole mark", "\xEF\xBB\xBF\xEF\xBB" + utf8, "EF BB " + kUtf8},
        // The other side: whole marks, and the bytes as the text's characters.
        {"the UTF-8 mark before UTF-8", "\xEF\xBB\xBF" + utf8, ""},
        {"the UTF-8 mark twice, white space between", "\xEF\xBB\xBF\n\xEF\xBB\xBF" + utf8, ""},
        {"the UTF-8 mark before Windows-1252", "\xEF\xBB\xBF" + ansi, ""},
        {"the UTF-16LE mark before UTF-16LE", Utf16Bytes(utf16, true, true), ""},
        {"the UTF-16BE mark before UTF-16BE", Utf16Bytes(utf16, false, true), ""},
        {"Windows-1252 text of those bytes", Replaced(ansi, "M\xFCller", "\xEF\xBB \xFF \xFE"), ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        XmlReader reader(c.xml, XmlReader::EncodingOf(c.xml), XJsonLimit{});
        XJsonValue tree;
        const bool read = reader.ReadDocument(tree);
        if (c.cause.empty()) {
            EXPECT_TRUE(read) << reader.GetCause().str();
            const std::string entry = tree["Rpt"]["Ntry"].ToString().str();
            EXPECT_TRUE(entry == "M\xFCller" || entry == "\xEF\xBB \xFF \xFE") << entry;
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.GetFailure(), XmlReader::Failure::Malformed);
        EXPECT_EQ(reader.GetCause().str(), "Document begins with a cut byte-order mark: " + c.cause);
        EXPECT_EQ(reader.GetLine(), c.line);
        EXPECT_EQ(EntriesOf(c.xml), std::vector<std::string>{"refused: " + reader.GetCause().str()});
    }
}

// What no document begins with is refused by name, before anything is
// read: a UTF-32 mark cut short, zero bytes before text of single bytes,
// and the mark of UTF-16 or UTF-32 behind the mark of UTF-8 or behind white
// space. The beginnings of documents of those encodings without their mark
// read, or are refused as before.
TEST(XmlReader, ABeginningNoDocumentHasIsRefusedByName)
{
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rpt>\n<Ntry>M\xC3\xBCller</Ntry>\n</Rpt>\n";
    std::string utf16 = utf8;
    utf16.replace(utf16.find("UTF-8"), 5, "UTF-16");
    const std::string kBom = "\xEF\xBB\xBF";
    const std::string kCut = "Document begins with a cut byte-order mark: ";
    const struct {
        const char* what;
        std::string xml;
        std::string cause;   // empty: read
        int line = 1;
    } kCases[] = {
        {"00 00 FE before UTF-8", std::string("\0\0\xFE", 3) + utf8,
         kCut + "00 00 FE of the UTF-32BE mark 00 00 FE FF"},
        {"00 00 FE before UTF-32BE", std::string("\0\0\xFE", 3) + Utf32Bytes(utf8, false, false),
         kCut + "00 00 FE of the UTF-32BE mark 00 00 FE FF"},
        {"FF FE 00 before UTF-32LE", std::string("\xFF\xFE\0", 3) + Utf32Bytes(utf8, true, false),
         kCut + "FF FE 00 of the UTF-32LE mark FF FE 00 00"},
        {"two zero bytes before UTF-8", std::string(2, '\0') + utf8, "Document begins with 2 zero bytes: 00 00"},
        {"four zero bytes before UTF-8", std::string(4, '\0') + utf8,
         "Document begins with 4 zero bytes: 00 00 00 00"},
        {"many zero bytes before UTF-8", std::string(9, '\0') + utf8, "Document begins with 9 zero bytes"},
        {"zero bytes behind the UTF-8 mark", kBom + std::string(2, '\0') + utf8,
         "Document begins with 2 zero bytes: 00 00"},
        {"zero bytes behind white space", "\r\n" + std::string(2, '\0') + utf8,
         "Document begins with 2 zero bytes: 00 00", 2},
        {"zero bytes alone", std::string(2, '\0'), "Document begins with 2 zero bytes: 00 00"},
        {"the UTF-16LE mark behind the UTF-8 mark", kBom + Utf16Bytes(utf16, true, true),
         "Document begins with two byte-order marks: EF BB BF of UTF-8, then FF FE of UTF-16LE"},
        {"the UTF-16BE mark behind the UTF-8 mark", kBom + Utf16Bytes(utf16, false, true),
         "Document begins with two byte-order marks: EF BB BF of UTF-8, then FE FF of UTF-16BE"},
        {"the UTF-32LE mark behind the UTF-8 mark", kBom + Utf32Bytes(utf8, true, true),
         "Document begins with two byte-order marks: EF BB BF of UTF-8, then FF FE 00 00 of UTF-32LE"},
        {"the UTF-16LE mark behind white space", "\n" + Utf16Bytes(utf16, true, true),
         "Document begins with white space before the byte-order mark FF FE of UTF-16LE", 2},
        // The other side: what documents of those encodings begin with.
        {"UTF-16BE without a mark", Utf16Bytes(utf16, false, false), ""},
        {"UTF-16LE without a mark", Utf16Bytes(utf16, true, false), ""},
        {"UTF-16LE behind its mark", Utf16Bytes(utf16, true, true), ""},
        {"UTF-8 behind its mark and white space", kBom + "\r\n" + utf8, ""},
        {"UTF-32BE without a mark", Utf32Bytes(utf8, false, false), "Unsupported encoding UTF-32BE"},
        {"UTF-32LE behind its mark", Utf32Bytes(utf8, true, true), "Unsupported encoding UTF-32LE"},
        {"UTF-32BE behind its mark", Utf32Bytes(utf8, false, true), "Unsupported encoding UTF-32BE"},
        {"UTF-32BE behind the UTF-8 mark", kBom + Utf32Bytes(utf8, false, false), "Unsupported encoding UTF-32BE"},
        {"UTF-16BE behind the UTF-8 mark", kBom + Utf16Bytes(utf16, false, false),
         "Document labelled UTF-8 but has UTF-16BE content"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        XmlReader reader(c.xml, XmlReader::EncodingOf(c.xml), XJsonLimit{});
        XJsonValue tree;
        const bool read = reader.ReadDocument(tree);
        if (c.cause.empty()) {
            EXPECT_TRUE(read) << reader.GetCause().str();
            EXPECT_EQ(tree["Rpt"]["Ntry"].ToString().str(), "M\xFCller");
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.GetFailure(), XmlReader::Failure::Malformed);
        EXPECT_EQ(reader.GetCause().str(), c.cause);
        EXPECT_EQ(reader.GetLine(), c.line);
        EXPECT_EQ(EntriesOf(c.xml), std::vector<std::string>{"refused: " + c.cause});
    }
}

// Asked to, an element keeps the text it has of its own beside its
// children, a mark at each child's place, and its children as before; white
// space alone between children is no text of its own. Not asked, the text
// is left out as before.
TEST(XmlReader, AnElementKeepsItsTextBesideItsChildrenWhenAsked)
{
    const std::string k(1, XmlReader::kKindStelle);
    const struct {
        const char* xml;
        std::string text;   // of the root's value, asked
        const char* json;   // its members
    } kCases[] = {
        {"<U>Miete<Br/>Januar</U>", "Miete" + k + "Januar", "{\"Br\":{}}"},
        {"<U>Miete<Br/>Januar<Br/></U>", "Miete" + k + "Januar" + k, "{\"Br\":{},\"Br\":{}}"},
        {"<U>  Miete <b>Jan</b> 2025 </U>", "Miete " + k + " 2025 ", "{\"b\":\"Jan\"}"},
        {"<U><Br/>M&#252;ller &amp; <![CDATA[S\xC3\xB6hne]]></U>", k + "M\xFCller & S\xF6hne", "{\"Br\":{}}"},
        {"<U>\n  <a>1</a>\n  <b/>\n</U>", "", "{\"a\":\"1\",\"b\":{}}"},
        {"<U><Br/><Br/></U>", "", "{\"Br\":{},\"Br\":{}}"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.xml);
        for (const bool asked : {false, true}) {
            XmlReader reader(c.xml, XmlReader::Encoding::Utf8, XJsonLimit{});
            reader.KeepTextBesideChildren(asked);
            XJsonValue tree;
            ASSERT_TRUE(reader.ReadDocument(tree)) << reader.GetCause().str();
            const XJsonValue& u = tree["U"];
            EXPECT_EQ(u.GetType(), JSON_OBJECT);
            EXPECT_EQ(u.GetText().str(), asked ? c.text : std::string());
            EXPECT_EQ(u.ToJson().str(), c.json);
        }
    }
}

// A document of single bytes reads them as the encoding its declaration
// names, by any of that encoding's names: ISO-8859-15 its euro and the
// seven letters where it differs from ISO-8859-1 (all of them in the code
// page, at other bytes); ISO-8859-1 and US-ASCII as the code page, as
// before. A name the reader does not know is refused, naming it, where the
// document holds a byte above 7F (it would be read as other letters than
// meant), and read where it holds none, unless its ASCII bytes mean other
// characters: an encoding that shifts by ASCII bytes (UTF-7, HZ, ISO-2022)
// is refused by its name whatever the text, and one whose bytes of the
// document read otherwise (DIN 66003, EBCDIC, Shift_JIS's yen) is refused
// where they do.
TEST(XmlReader, SingleBytesReadAsTheirDeclarationNamesThem)
{
    const std::string latin9 = "10 \xA4 \xA6\xA8\xB4\xB8\xBC\xBD\xBE \xE4\xFC\xDF \x80";
    const std::string alsLatin9 = "10 \x80 \x8A\x9A\x8E\x9E\x8C\x9C\x9F \xE4\xFC\xDF \x80";
    struct Case {
        const char* name;
        std::string text;
        std::string read;   // the entry's text, or the refusal
    };
    const Case kCases[] = {
        {"ISO-8859-15", latin9, alsLatin9},
        {"iso-8859-15", latin9, alsLatin9},
        {"ISO_8859-15", latin9, alsLatin9},
        {"ISO8859-15", latin9, alsLatin9},
        {"ISO8859_15", latin9, alsLatin9},
        {"Latin-9", latin9, alsLatin9},
        {"latin9", latin9, alsLatin9},
        {"l9", latin9, alsLatin9},
        {"csISOLatin9", latin9, alsLatin9},
        {"csISO885915", latin9, alsLatin9},
        // The code page's letters at 80 to 9F, where ISO-8859-1 has none.
        {"ISO-8859-1", latin9, latin9},
        {"iso-8859-1", latin9, latin9},
        {"ISO_8859-1", latin9, latin9},
        {"ISO8859_1", latin9, latin9},
        {"latin1", latin9, latin9},
        {"l1", latin9, latin9},
        {"iso-ir-100", latin9, latin9},
        {"CP819", latin9, latin9},
        {"IBM819", latin9, latin9},
        {"csISOLatin1", latin9, latin9},
        {"windows-1252", latin9, latin9},
        {"cp1252", latin9, latin9},
        {"US-ASCII", "M\xFCller", "M\xFCller"},
        {"ascii", "M\xFCller", "M\xFCller"},
        {"ANSI_X3.4-1968", "M\xFCller", "M\xFCller"},
        {"us", "M\xFCller", "M\xFCller"},
        {"ISO-8859-2", "\xA9koda", "refused: Unsupported encoding ISO-8859-2"},
        {"KOI8-R", "\xE1", "refused: Unsupported encoding KOI8-R"},
        {"ISO-8859-16", latin9, "refused: Unsupported encoding ISO-8859-16"},
        {"ISO-8859-2", "Skoda", "Skoda"},
        {"Shift_JIS", "Rechnung 12", "Rechnung 12"},
        {"UTF-7", "B+AOQ-ckerei M+APw-ller", "refused: Unsupported encoding UTF-7"},
        {"utf-7", "Rechnung 12", "refused: Unsupported encoding utf-7"},
        {"UTF7", "B+AOQ-ckerei", "refused: Unsupported encoding UTF7"},
        {"UNICODE-1-1-UTF-7", "B+AOQ-ckerei", "refused: Unsupported encoding UNICODE-1-1-UTF-7"},
        {"UTF-7-IMAP", "B&AOQ-ckerei", "refused: Unsupported encoding UTF-7-IMAP"},
        {"HZ-GB-2312", "~{<:Ky2;S{#,NpJ)l6HK!#~}", "refused: Unsupported encoding HZ-GB-2312"},
        {"HZ", "Rechnung 12", "refused: Unsupported encoding HZ"},
        {"ISO-2022-JP", "\x1B$B$3$s$K$A$O\x1B(B", "refused: Unsupported encoding ISO-2022-JP"},
        {"ISO-2022-JP", "Rechnung 12", "refused: Unsupported encoding ISO-2022-JP"},
        {"iso-2022-kr", "Rechnung 12", "refused: Unsupported encoding iso-2022-kr"},
        {"csISO2022JP", "Rechnung 12", "refused: Unsupported encoding csISO2022JP"},
        {"DIN_66003", "M}ller", "refused: Unsupported encoding DIN_66003"},
        {"ISO646-DE", "Stra~e", "refused: Unsupported encoding ISO646-DE"},
        {"ISO646-DE", "Rechnung 12", "Rechnung 12"},
        {"IBM037", "Rechnung 12", "refused: Unsupported encoding IBM037"},
        {"Shift_JIS", "C:\\Belege", "refused: Unsupported encoding Shift_JIS"},
        {"x-kein-bekannter-name", "Rechnung 12", "Rechnung 12"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.name + "\"?>\n<Rpt><Ntry>" + c.text + "</Ntry></Rpt>";
        EXPECT_EQ(EntriesOf(xml), std::vector<std::string>{c.read});
    }
    EXPECT_EQ(XmlReader::EncodingOf("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><t/>"),
              XmlReader::Encoding::Latin9);
}

// More distinct names than kMaxNames (of elements, attributes, prefixes,
// instructions and namespaces, all counted together) refuse the document in
// the line that brings the one too many; as many read, and so does a page
// that uses them again and again.
TEST(XmlReader, DistinctNamesAreBounded)
{
    const struct {
        const char* what;
        std::function<std::string(int)> one;
        int fixed;   // the names beside the numbered ones, the root's among them
    } kCases[] = {
        {"elements", [](int i) { return "<e" + std::to_string(i) + "/>"; }, 1},
        {"attributes", [](int i) { return "<e a" + std::to_string(i) + "=\"\"/>"; }, 2},
        {"namespaces", [](int i) { return "<e xmlns=\"urn:" + std::to_string(i) + "\"/>"; }, 2},
        {"prefixes",
         [](int i) {
             const std::string p = "p" + std::to_string(i);
             return "<" + p + ":e xmlns:" + p + "=\"urn:x\"/>";
         },
         3},
        {"instructions", [](int i) { return "<?t" + std::to_string(i) + "?>"; }, 1},
    };
    for (const auto& c : kCases) {
        for (const int more : {0, 1}) {
            const int n = XmlReader::kMaxNames - c.fixed + more;
            std::string xml = "<r>";
            for (int i = 0; i < n; ++i)
                xml += "\n" + c.one(i);
            if (!more)   // the same names again
                for (int i = 0; i < n; ++i)
                    xml += c.one(i);
            xml += "</r>";
            EXPECT_EQ(ReadOf(xml).substr(0, more ? 100 : 1), more ? "Names " + std::to_string(n + 1) : "{")
                << c.what;
        }
    }
}

// Namespaces declared around an element are bounded: kMaxNamespaces of
// them, one on each element around it, read; one more refuses the document
// at that element, whether each declares a namespace of its own, binds a
// prefix anew or declares the same again. Those of closed elements count
// no longer.
TEST(XmlReader, NamespacesDeclaredAroundAnElementAreBounded)
{
    // \p n elements, each in the one before and declaring \p ns(i).
    const auto nested = [](int n, const std::function<std::string(int)>& ns) {
        std::string open, close;
        for (int i = 0; i < n; ++i) {
            open += "<e " + ns(i) + ">\n";
            close += "</e>";
        }
        return open + close;
    };
    const auto own = [](int i) { return "xmlns:p" + std::to_string(i) + "=\"urn:x\""; };
    const auto rebound = [](int i) { return "xmlns:p=\"urn:" + std::to_string(i % 2) + "\""; };
    const auto same = [](int) { return std::string("xmlns=\"urn:camt\""); };
    const int most = XmlReader::kMaxNamespaces;
    const struct {
        const char* what;
        std::string xml;
        const char* read;   // the start of what ReadOf gives
    } kCases[] = {
        {"as many as the bound", nested(most, own), "{"},
        {"one more", nested(most + 1, own), "Namespaces 129"},
        {"a prefix bound anew on each element", nested(most + 1, rebound), "Namespaces 129"},
        {"the same namespace on each element", nested(most, same), "{"},
        {"the same namespace on one more", nested(most + 1, same), "Namespaces 129"},
        {"each element the last of as many", "<r>" + nested(most, own) + nested(most, own) + "</r>", "{"},
    };
    static_assert(XmlReader::kMaxNamespaces == 128 && XmlReader::kMaxNamespaces < XmlReader::kMaxDepth);
    for (const auto& c : kCases)
        EXPECT_EQ(ReadOf(c.xml).substr(0, std::strlen(c.read)), c.read) << c.what;
}

namespace {

/// The processor time of the thread whose clock is \p clock, in seconds;
/// -1 when the thread is gone.
double CpuSeconds(clockid_t clock)
{
    timespec t{};
    return clock_gettime(clock, &t) == 0 ? double(t.tv_sec) + double(t.tv_nsec) / 1e9 : -1;
}

/// What \p one makes of 0, 1, 2 ... until the text holds \p bytes, within
/// \p open and \p close.
std::string Page(const std::string& open, const std::function<std::string(size_t)>& one, size_t bytes,
                 const std::string& close)
{
    std::string text = open;
    for (size_t i = 0; text.size() < bytes; ++i)
        text += one(i);
    return text + close;
}

}  // namespace

// In every shape that costs the parser the most, the read ends within a
// second of the processor's time after its stop flag is set, the flag set
// while the read is well under way; or it ends by itself before, read or
// refused at once, which is an outcome, not a failure: the reading thread
// is joined before anything is asserted.
TEST(XmlReader, AStopEndsTheReadWithinASecondInEveryShape)
{
    const size_t kBytes = 4 << 20;
    std::string viele = "<!DOCTYPE r [<!ATTLIST a", elemente;
    for (int i = 0; i < 16000; ++i)
        viele += " a" + std::to_string(i) + " CDATA \"\"";
    for (int i = 0; i < 30; ++i)
        elemente += "<a/>";
    std::string umgeben = "<r xmlns:q=\"urn:q\">", zu = "</r>";
    for (int i = 1; i < XmlReader::kMaxNamespaces; ++i) {
        umgeben += "<e xmlns:p" + std::to_string(i) + "=\"urn:x\">";
        zu = "</e>" + zu;
    }
    std::string praefixe = "<q:e";
    for (int i = 0; i < XmlReader::kMaxAttributes - 1; ++i)
        praefixe += " q:a" + std::to_string(i) + "=\"\"";
    praefixe += "/>";
    const auto ntry = [](size_t i) { return "<Ntry><Nm>M\xC3\xBCller " + std::to_string(i) + "</Nm></Ntry>"; };
    using F = XmlReader::Failure;
    const struct {
        const char* what;
        std::string xml;
        XmlReader::Encoding encoding;
        F ended;   // how the read ends when it ends before the stop
    } kCases[] = {
        {"a default of 4 KB on every element",
         Page("<!DOCTYPE r [<!ATTLIST a b CDATA \"" + std::string(4 << 10, 'x') + "\">]><r>",
              [](size_t) { return std::string("<a/>"); }, kBytes, "</r>"),
         XmlReader::Encoding::Utf8, F::Declarations},
        {"16 000 defaults on one element", viele + ">]><r>" + elemente + "</r>", XmlReader::Encoding::Utf8,
         F::Declarations},
        {"distinct names", Page("<r>", [](size_t i) { return "<e" + std::to_string(i) + "/>"; }, kBytes, "</r>"),
         XmlReader::Encoding::Utf8, F::Names},
        {"distinct namespaces",
         Page("<r>", [](size_t i) { return "<e xmlns=\"urn:" + std::to_string(i) + "\"/>"; }, kBytes, "</r>"),
         XmlReader::Encoding::Utf8, F::Names},
        {"as many names as the bound, again and again",
         Page("<r>", [](size_t i) { return "<e" + std::to_string(i % (XmlReader::kMaxNames - 1)) + "/>"; }, kBytes,
              "</r>"),
         XmlReader::Encoding::Utf8, F::None},
        {"as many namespaces around prefixed attributes as the bound",
         Page(umgeben, [&](size_t) { return praefixe; }, kBytes, zu), XmlReader::Encoding::Utf8, F::None},
        {"entities of HTML", Page("<r>", [](size_t) { return std::string("&auml;&nbsp;"); }, kBytes, "</r>"),
         XmlReader::Encoding::Utf8, F::None},
        {"UTF-16", Utf16Bytes(Page("<r>", ntry, kBytes / 2, "</r>"), true, true), XmlReader::Encoding::Utf16Le,
         F::None},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false}, ended{false}, clockTaken{false};
        F failure = F::None;
        double end = 0;
        clockid_t clock{};
        int clockFailed = 0;
        std::thread reading([&] {
            // Its clock is taken by the thread itself, which surely runs
            // then; a read refused at once may end before another thread
            // could ask for it.
            clockFailed = pthread_getcpuclockid(pthread_self(), &clock);
            clockTaken = true;
            clockTaken.notify_all();
            XmlReader reader(c.xml, c.encoding, XJsonLimit{});
            reader.SetStopFlag(&stop);
            while (reader.NextElement()) {
            }
            failure = reader.GetFailure();
            end = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            ended = true;
            // The clock stays to be read until the stop is given.
            stop.wait(false);
        });
        clockTaken.wait(false);
        // The stop once the read has taken 50 ms of the processor.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        double at = clockFailed == 0 ? CpuSeconds(clock) : -1;
        while (!ended && at >= 0 && at < 0.05 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            at = CpuSeconds(clock);
        }
        const bool before = ended;
        stop = true;
        stop.notify_all();
        reading.join();
        EXPECT_EQ(clockFailed, 0);
        if (before) {
            EXPECT_EQ(int(failure), int(c.ended));
            continue;
        }
        EXPECT_GE(at, 0.0);
        EXPECT_EQ(int(failure), int(F::Stopped));
        EXPECT_LT(end - at, 1.0);
    }
}

// The parser looks at the stop flag itself every 256 elements and entities
// it reports, so that a piece of many costly ones ends soon after the stop,
// not only between pieces. The flag set while the parser reads the first
// piece (at the element of a long name, whose copy is a block of a size
// nothing else takes), at most 256 of the elements behind that one are
// read, of the thousands the piece holds, and the read ends stopped.
TEST(XmlReader, AStopEndsTheReadInsideThePieceTheParserReads)
{
    const std::string lang(4999, 'N');
    std::string xml = "<r><" + lang + "/>";
    while (xml.size() < 4 * XmlReader::kPieceBytes)
        xml += "<e/>";
    xml += "</r>";
    const size_t inFirstPiece = (XmlReader::kPieceBytes - 3 - lang.size() - 3) / 4;
    for (const XmlReader::Encoding encoding : {XmlReader::Encoding::Utf8, XmlReader::Encoding::Utf16Le}) {
        const std::string text = encoding == XmlReader::Encoding::Utf8 ? xml : Utf16Bytes(xml, true, true);
        std::atomic<bool> stop{false};
        XmlReader reader(text, encoding, XJsonLimit{});
        reader.SetStopFlag(&stop);
        int behind = -1;
        {
            AllocationWatch watch;
            watch.SetFlagAt(lang.size() + 1, &stop);
            while (reader.NextElement())
                if (behind >= 0 || reader.IsNamed(lang))
                    ++behind;
        }
        EXPECT_TRUE(stop);
        EXPECT_EQ(reader.GetFailure(), XmlReader::Failure::Stopped);
        EXPECT_GE(behind, 0);
        EXPECT_LE(behind, 256) << "of " << inFirstPiece;
    }
}
