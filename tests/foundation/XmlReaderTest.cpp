// The XML reader reads XML 1.0: comments, processing instructions and CDATA
// sections wherever XML allows them, a document streamed element by element,
// and nothing that is no well-formed document, whatever the piece of the
// text the reader stands in.
#include "foundation/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
