// The XML reader reads XML 1.0: comments, processing instructions and CDATA
// sections wherever XML allows them, a document streamed element by element,
// and nothing that is no well-formed document, whatever the piece of the
// text the reader stands in.
#include "foundation/XmlReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "tests/foundation/JsonBound.h"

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
    static const char* const kFailures[] = {"None",       "Malformed", "Truncated", "Dtd",
                                            "Attributes", "TooDeep",   "Beyond",    "Stopped"};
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
// a NUL inside it, an entity neither XML nor HTML knows, the entities of a
// DTD (declared or only used), a document cut short, an element of more
// attributes than the bound.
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
        {"<!DOCTYPE Rpt [<!ENTITY auml \"x\">]>\n<Rpt>&auml;</Rpt>", "Dtd 1"},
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
