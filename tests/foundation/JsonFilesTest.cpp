#include "foundation/JsonValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/ByteArray.h"
#include "foundation/JsonText.h"
#include "foundation/ZipText.h"
#include "tests/foundation/JsonBound.h"

namespace {
XJsonValue Json(const char* text)
{
    XJsonValue v;
    EXPECT_TRUE(v.ParseAnsi(text)) << text;
    return v;
}

CString Hex(const XJsonValue& v)
{
    ByteArray b;
    v.WriteBson(b);
    return b.ToHex();
}

bool FromHex(XJsonValue& v, const char* hex)
{
    ByteArray b;
    b.FromHex(hex);
    return v.FromBson(b);
}

std::string ReadFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}
} // namespace

TEST(JsonBinary, EncodesEachKind)
{
    struct Case { XJsonValue value; const char* hex; };
    const Case cases[] = {
        {XJsonValue::FromInt(1), "0201000000"},
        {XJsonValue::FromAmount(150), "0596000000"},
        {XJsonValue::FromBool(true), "0301"},
        {XJsonValue("abc"), "0461626300"},
        {XJsonValue(static_cast<const char*>(nullptr)), "01"},
        {Json("{\"a\":1}"), "070100000061000201000000"},
        {XJsonValue(), "0700000000"},  // empty is stored as an empty object
        {XJsonValue::Invalid(), "0800"},
        {Json("[-1]"), "060100000002FFFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(c.value), c.hex) << c.value.ToJson().GetString();
}

TEST(JsonBinary, ReadsBackAndRefusesDamage)
{
    const XJsonValue doc = Json("{\"n\":\"M\xfcller\",\"l\":[1,2.5,true,null,{}],\"o\":{\"x\":\"\"}}");
    ByteArray b;
    doc.WriteBson(b);
    XJsonValue back;
    ASSERT_TRUE(back.FromBson(b));
    EXPECT_EQ(back.ToJson(), doc.ToJson());
    EXPECT_EQ(back["l"][1].GetType(), JSON_AMOUNT);

    // Every cut short of the whole buffer fails instead of reading past it.
    for (int cut = 1; cut < b.GetSize(); ++cut) {
        ByteArray part;
        part.Append(b.GetData(), cut);
        XJsonValue v;
        EXPECT_FALSE(v.FromBson(part)) << cut;
    }

    struct Case { const char* hex; bool ok; XJsonType type; };
    const Case cases[] = {
        {"", true, JSON_EMPTY},            // an empty buffer is an empty value
        {"0800", false, JSON_INVALID},     // invalid cannot be read back
        {"00", false, JSON_EMPTY},
        {"09", false, JSON_EMPTY},
        {"06FFFFFFFF", true, JSON_ARRAY},  // a count below 1 is empty
        {"0302", true, JSON_BOOL},         // only 1 is true
        {"0201000000FFFF", true, JSON_INT},  // bytes after the value are ignored
        {"06FFFFFF7F0201000000", false, JSON_ARRAY},  // a huge count fails at the end of the data
        {"0461", false, JSON_STRING},      // text without its end
    };
    for (const Case& c : cases) {
        XJsonValue v;
        EXPECT_EQ(FromHex(v, c.hex), c.ok) << c.hex;
        if (c.ok) {
            EXPECT_EQ(v.GetType(), c.type) << c.hex;
        }
    }
    XJsonValue v;
    ASSERT_TRUE(FromHex(v, "0302"));
    EXPECT_EQ(v.GetInt(), 0);
}

TEST(JsonBinary, DeepNestingFails)
{
    ByteArray b;
    for (int i = 0; i < 100000; ++i) {
        b.Add(JSON_ARRAY);
        const BYTE one[] = {1, 0, 0, 0};
        b.Append(one, 4);
    }
    b.Add(JSON_NULL);
    XJsonValue v;
    EXPECT_FALSE(v.FromBson(b));
}

TEST(JsonFiles, SaveAndLoadByExtension)
{
    QTemporaryDir dir;
    const XJsonValue doc = Json("{\"token\":\"\xe4\\u20ac\",\"n\":1.5,\"e\":{}}");
    for (const char* name : {"t.bson", "T.BSON", "t.json", "t.txt"}) {
        const std::string path = dir.filePath(name).toStdString();
        ASSERT_TRUE(doc.Save(path.c_str())) << name;
        XJsonValue back;
        ASSERT_TRUE(back.Load(path.c_str())) << name;
        EXPECT_EQ(back.ToJson(), doc.ToJson()) << name;
    }
    // The text form is UTF-8 with CR LF at the end and no byte-order mark.
    EXPECT_EQ(ReadFile(dir.filePath("t.json")),
              "{\"token\":\"\xc3\xa4\\u20AC\",\"n\":1.5,\"e\":{}}\r\n");
    EXPECT_EQ(ReadFile(dir.filePath("t.bson")).substr(0, 5), std::string("\x07\x03\0\0\0", 5));

    // Line breaks between tokens do not matter; the lines are joined.
    WriteFile(dir.filePath("lines.json"), "{\r\n \"a\": 1,\n \"b\": [2,\n3]\n}\n");
    XJsonValue lines;
    ASSERT_TRUE(lines.Load(dir.filePath("lines.json").toStdString().c_str()));
    EXPECT_EQ(lines.ToJson(), "{\"a\":1,\"b\":[2,3]}");

    XJsonValue empty;
    ASSERT_TRUE(XJsonValue().SaveBson(dir.filePath("e.bson").toStdString().c_str()));
    ASSERT_TRUE(empty.LoadBson(dir.filePath("e.bson").toStdString().c_str()));
    EXPECT_EQ(empty.GetType(), JSON_OBJECT);
    EXPECT_EQ(empty.GetCount(), 0);

    WriteFile(dir.filePath("bad.bson"), std::string("\x08\x00", 2));
    XJsonValue bad;
    EXPECT_FALSE(bad.Load(dir.filePath("bad.bson").toStdString().c_str()));
    EXPECT_FALSE(bad.Load(dir.filePath("missing.json").toStdString().c_str()));
    EXPECT_FALSE(doc.Save(dir.filePath("no/such/dir/x.json").toStdString().c_str()));
}

TEST(JsonXml, ElementsBecomeMembers)
{
    XJsonValue v;
    ASSERT_TRUE(v.ParseXmlAnsi("<a><b>1</b><c/></a>"));
    EXPECT_EQ(v.ToJson(), "{\"a\":{\"b\":\"1\",\"c\":{}}}");
    EXPECT_EQ(v["a"]["c"].GetType(), JSON_EMPTY);

    // The declaration is no element: the document's root is the tree's one member.
    ASSERT_TRUE(v.ParseXmlAnsi("<?xml version=\"1.0\"?>\n<Doc>\n  <Ntry\n   id=\"5\">\n    <Amt>12.50 x</Amt>\n  </Ntry>\n"
                               "  <Ntry id='6'><Amt>3</Amt></Ntry>\n</Doc>\n"));
    ASSERT_EQ(v.GetCount(), 1);
    const XJsonValue& doc = v["Doc"];
    ASSERT_EQ(doc.GetCount(), 2);
    EXPECT_EQ(doc.GetAt(0).GetName(), "Ntry id=\"5\"");  // attributes stay in the name
    EXPECT_EQ(doc["Ntry id=\"5\""]["Amt"].GetText(), "12.50 x");
    EXPECT_EQ(doc["Ntry id=\"6\""]["Amt"].GetInt(), 3);

    struct Case { const char* xml; const char* text; };
    const Case cases[] = {
        {"<t>&amp;lt;</t>", "&lt;"},   // decoded once only
        {"<t>&quot;&apos;&gt;&lt;&amp;</t>", "\"'><&"},
        {"<t>&#228;&#xFC;x</t>", "\xE4\xFCx"},     // character references
        {"<t>&#x20AC;&#x4E2D;</t>", "\x80?"},     // the euro sign in the code page; what it lacks a '?'
        {"<t>a  b </t>", "a  b "},     // white space inside and at the end stays
        {"<t>\n  a</t>", "a"},         // white space before the text does not
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(v.ParseXmlAnsi(c.xml)) << c.xml;
        EXPECT_EQ(v["t"].GetText(), c.text) << c.xml;
    }
    EXPECT_FALSE(v.ParseXmlAnsi("<t>&amp</t>"));   // no ';' before the end
    EXPECT_FALSE(v.ParseXmlAnsi("<t>&AMP;</t>"));  // no entity XML knows
    EXPECT_FALSE(v.ParseXmlAnsi("<t"));            // end inside a tag
    ASSERT_TRUE(v.ParseXml("<t>\xc3\xa4</t>"));    // UTF-8 in, code page inside
    EXPECT_EQ(v["t"].GetText(), "\xe4");

    // Text before the first child is dropped; children read before a text stay.
    ASSERT_TRUE(v.ParseXmlAnsi("<a>x<b>1</b>y<c>2</c></a>"));
    EXPECT_EQ(v["a"]["b"].GetText(), "1");
    EXPECT_EQ(v["a"]["c"].GetText(), "2");
}

TEST(JsonXml, DeepNestingFailsAndFilesLoad)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    XJsonValue v;
    EXPECT_FALSE(v.ParseXmlAnsi(deep.c_str()));

    QTemporaryDir dir;
    WriteFile(dir.filePath("s.Xml"), "<a>\r\n<b>\xc3\xbc</b>\r\n</a>\r\n");
    ASSERT_TRUE(v.Load(dir.filePath("s.Xml").toStdString().c_str()));
    EXPECT_EQ(v["a"]["b"].GetText(), "\xfc");
    EXPECT_FALSE(v.LoadXml(dir.filePath("none.xml").toStdString().c_str()));
}

// A zipped XML file (rechnung.xml.zip holding rechnung.xml) is read like
// the plain one.
TEST(JsonXml, LoadXmlReadsAZippedFile)
{
    QTemporaryDir dir;
    const CString zipped(dir.filePath("rechnung.xml.zip").toStdString().c_str());
    ASSERT_TRUE(WriteTextOrZip(zipped, "<a>\r\n<b>M\xC3\xBCller</b>\r\n<c/>\r\n</a>\r\n"));   // UTF-8
    XJsonValue v;
    ASSERT_TRUE(v.LoadXml(zipped));
    EXPECT_EQ(v["a"].GetType(), JSON_OBJECT);
    EXPECT_EQ(v["a"]["b"].GetText(), "M\xFCller");
    EXPECT_EQ(v["a"]["c"].GetType(), JSON_EMPTY);
    EXPECT_FALSE(v.LoadXml(CString(dir.filePath("fehlt.xml.zip").toStdString().c_str())));
}

namespace {

std::string Elements(const std::string& one, size_t n)
{
    std::string text = "<Document>";
    for (size_t i = 0; i < n; ++i)
        text += one;
    return text + "</Document>";
}

}  // namespace

// The XML reader counts what it builds as the JSON reader does: empty
// elements, long tag texts, nesting and texts each read at their bound and
// fail, noting it, one byte below.
TEST(JsonXml, AReadStopsAtTheBytesItBuilds)
{
    std::string nested;
    for (int i = 0; i < 30; ++i)
        nested = "<n>" + nested + "</n>";
    struct Case { const char* what; std::string xml; size_t elements; };
    const Case kCases[] = {
        {"empty elements", Elements("<a/>", 1000), 1001},
        {"elements with text", Elements("<a>1</a>", 1000), 1001},
        {"long tag texts", Elements("<Amt Ccy=\"EUR\" " + std::string(60, 'x') + "=\"1\"/>", 1000), 1001},
        {"deep-ish nesting", Elements(nested, 100), 3001},
        {"long texts", Elements("<Ustrd>" + std::string(200, 'y') + "&amp;</Ustrd>", 1000), 1001},
    };
    for (const Case& c : kCases) {
        XJsonValue v;
        ExpectReadStopsAtItsBytes([&](XJsonLimit& limit) { return v.ParseXmlAnsi(c.xml.c_str(), limit); }, c.elements,
                                  c.what);
        XJsonLimit fewer{c.elements - 1};   // a caller may count the elements too
        EXPECT_FALSE(v.ParseXmlAnsi(c.xml.c_str(), fewer)) << c.what;
        EXPECT_TRUE(fewer.reached) << c.what;
    }
}

// Every way in reads within the default bound: the texts, the files and
// XML; a text beyond it fails, one within it reads.
TEST(JsonFiles, EveryReaderTakesTheDefaultBound)
{
    QTemporaryDir dir;
    const std::string json = "[" + std::string(5000, '1') + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    const std::string xml = Elements("<a/>", 1000);
    WriteFile(dir.filePath("d.json"), json);
    WriteFile(dir.filePath("d.xml"), xml);
    const std::string jsonFile = dir.filePath("d.json").toStdString(), xmlFile = dir.filePath("d.xml").toStdString();
    const auto readAll = [&](std::vector<bool>& ok) {
        XJsonValue v;
        ok = {v.Parse(json.c_str()), v.ParseAnsi(json.c_str()), v.Load(jsonFile.c_str()), v.ParseXml(xml.c_str()),
              v.ParseXmlAnsi(xml.c_str()), v.LoadXml(xmlFile.c_str()), v.Load(xmlFile.c_str())};
    };
    XJsonLimit jsonFree{SIZE_MAX, SIZE_MAX}, xmlFree{SIZE_MAX, SIZE_MAX};
    XJsonValue v;
    ASSERT_TRUE(v.ParseAnsi(json.c_str(), jsonFree));
    ASSERT_TRUE(v.ParseXmlAnsi(xml.c_str(), xmlFree));
    std::vector<bool> ok;
    {
        LowerJsonBound bound(std::max(jsonFree.built, xmlFree.built));
        readAll(ok);
        EXPECT_EQ(ok, std::vector<bool>(7, true));
    }
    {
        LowerJsonBound bound(std::min(jsonFree.built, xmlFree.built) - 1);
        readAll(ok);
        EXPECT_EQ(ok, std::vector<bool>(7, false));
    }
    readAll(ok);
    EXPECT_EQ(ok, std::vector<bool>(7, true));
}
