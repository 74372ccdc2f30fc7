#include "foundation/JsonText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "foundation/JsonValue.h"
#include "platform/Cp1252.h"
#include "tests/foundation/AllocationWatchClass.h"
#include "tests/foundation/JsonBound.h"

TEST(JsonText, AcceptsAndRefuses)
{
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {" [ ] ", true},     {"\t{ \r\n }\n", true}, {"", false},      {"   ", false},
        {"[1,2]", true},     {"[1,2,]", false},      {"[1 2]", false}, {"[1,2", false},
        {"{\"a\":1,}", false}, {"{a:1}", false},     {"{\"a\" 1}", false}, {"{\"a\":}", false},
        {"TRUE", true},      {"False", true},        {"NULL", true},   {"tru", false},
        {"\"\\u00e4\"", true}, {"\"\\x41\"", false}, {"\"\\u12G4\"", false}, {"\"\\u0000\"", false},
        {"\"open", false},   {"-", false},           {"1.", false},    {"{}garbage", true},
        {"{", false},        {"[", false},           {"{\"a\":1", false},
    };
    for (const Case& c : cases) {
        XJsonValue v;
        EXPECT_EQ(v.ParseAnsi(c.text), c.ok) << c.text;
    }
}

TEST(JsonText, NumbersBecomeIntsOrAmounts)
{
    struct Case { const char* text; XJsonType type; int32_t value; };
    const Case cases[] = {
        {"1.5", JSON_AMOUNT, 150},   {"-0.05", JSON_AMOUNT, -5},  {"2", JSON_INT, 2},
        {"2.0", JSON_AMOUNT, 200},   {"0.995", JSON_AMOUNT, 100}, {"12.3456", JSON_AMOUNT, 1235},
        {"1.050", JSON_AMOUNT, 105}, {"0.1249", JSON_AMOUNT, 12}, {"-1.005", JSON_AMOUNT, -101},
        {"012", JSON_INT, 0},        {"1e5", JSON_INT, 1},        {"-7", JSON_INT, -7},
        {"2147483647", JSON_INT, 2147483647},
    };
    for (const Case& c : cases) {
        XJsonValue v;
        ASSERT_TRUE(v.ParseAnsi(c.text)) << c.text;
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        EXPECT_EQ(v.GetInt(), c.value) << c.text;
    }
}

// A number beyond 32 bits keeps its wrapped int value, and is read exactly
// where a caller asks for 64 bits; beyond those it is refused.
TEST(JsonText, IntegersBeyond32BitsAreReadExactlyOnRequest)
{
    struct Case { const char* text; bool ok; int64_t value; };
    const Case cases[] = {
        {"2147483647", true, 2147483647},   {"-2147483648", true, INT32_MIN},
        {"4294967396", true, 4294967396LL}, {"-2147483649", true, -2147483649LL},
        {"99999999999999999", true, 99999999999999999LL},
        {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},  {"-99999999999999999999", false, 0},
        {"\"123456789012\"", true, 123456789012LL}, {"1.5", true, 150},
    };
    for (const Case& c : cases) {
        XJsonValue v;
        ASSERT_TRUE(v.ParseAnsi(c.text)) << c.text;
        int64_t got = 4711;
        EXPECT_EQ(v.GetInt64(got), c.ok) << c.text;
        EXPECT_EQ(got, c.ok ? c.value : 4711) << c.text;
    }
    XJsonValue v;
    ASSERT_TRUE(v.Parse("[4294967396]"));
    EXPECT_EQ(v[0].GetInt(), 100);   // the int value wraps as before
    EXPECT_EQ(v[0].ToJson(), "100");
    XJsonValue copy = v[0];
    int64_t got = 0;
    EXPECT_TRUE(copy.GetInt64(got));
    EXPECT_EQ(got, 4294967396LL);
    copy.SetInt(7);
    EXPECT_TRUE(copy.GetInt64(got));
    EXPECT_EQ(got, 7);
}

TEST(JsonText, StringEscapes)
{
    XJsonValue v;
    ASSERT_TRUE(v.ParseAnsi("\"a\\u00e4\\u20ac\\u0100\\n\\/\\\"\""));
    EXPECT_EQ(v.GetText(), "a\xe4\x80?\n/\"");  // the euro sign is 0x80; no form gives ?
    ASSERT_TRUE(v.Parse("\"\xc3\xa4\""));       // UTF-8 in, code page inside
    EXPECT_EQ(v.GetText(), "\xe4");
}

TEST(JsonText, FailedParseKeepsWhatWasRead)
{
    XJsonValue v;
    EXPECT_FALSE(v.ParseAnsi("{\"a\":1,\"b\":[2,x]}"));
    EXPECT_EQ(v.GetType(), JSON_OBJECT);
    EXPECT_EQ(v.GetCount(), 1);  // the failing member is not appended
    EXPECT_EQ(v["a"].GetInt(), 1);
    EXPECT_FALSE(v.ParseAnsi("\"abc"));
    EXPECT_EQ(v.GetText(), "abc");
}

TEST(JsonText, WritesCompactText)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"{\"x\": [1, true, null, \"s\", 1.50]}", "{\"x\":[1,true,null,\"s\",1.5]}"},
        {"[ 1.0 , -1.5, 0.05, 12.3, -0.5, 1.05 ]", "[1.0,-1.5,0.05,12.3,-0.5,1.05]"},
        {"\"q\\\"b\\\\t\\t\"", "\"q\\\"b\\\\t\\t\""},
        {"\"\\u00e9\\u00f6\\u00df\\u0001\\u007f\"", "\"\\u00E9\xf6\xdf\\u0001\\u007F\""},
        {"\"a/b\"", "\"a/b\""},  // the slash is not escaped
    };
    for (const Case& c : cases) {
        XJsonValue v;
        ASSERT_TRUE(v.ParseAnsi(c.in)) << c.in;
        EXPECT_EQ(v.ToJson(), c.out) << c.in;
    }
    EXPECT_EQ(XJsonValue().ToJson(), "{}");
    EXPECT_EQ(XJsonValue::Invalid().ToJson(), "\"\"");
    XJsonValue euro("\x80 \xe4");
    EXPECT_EQ(euro.ToJsonUtf8(), "\"\\u20AC \xc3\xa4\"");
}

// The UTF-8 text of every byte of the code page, in a value's texts and
// its members' names: what the code page's text gives in UTF-8. Appended
// behind what stands, looking at a stop flag: a set flag ends the writing
// of a text of megabytes within it, not behind it, and nothing else.
TEST(JsonText, TheUtf8TextIsTheCodePagesInUtf8AndHearsAStop)
{
    std::string alle;
    for (int c = 1; c < 256; ++c)
        alle += char(c);
    XJsonValue v;
    v.SetMemberString(alle.c_str(), alle.c_str());
    v.SetMemberInt("n\xFC", 7);
    XJsonValue& liste = v.SetMember("liste", XJsonValue());
    liste.Append(XJsonValue::FromAmount(-150));
    liste.Append(XJsonValue("M\xFCller \x80"));
    const std::string erwartet = Cp1252ToUtf8(v.ToJson().view());
    EXPECT_EQ(v.ToJsonUtf8(), erwartet);
    std::string davor = "[";
    EXPECT_TRUE(v.AppendJsonUtf8(davor, nullptr));
    EXPECT_EQ(davor, "[" + erwartet);
    const std::atomic<bool> los{false};
    std::string mitFlag;
    EXPECT_TRUE(v.AppendJsonUtf8(mitFlag, &los));
    EXPECT_EQ(mitFlag, erwartet);

    const std::atomic<bool> halt{true};
    const XJsonValue gross(std::string(4 << 20, 'x').c_str());
    std::string gestoppt;
    EXPECT_FALSE(gross.AppendJsonUtf8(gestoppt, &halt));
    EXPECT_LT(gestoppt.size(), size_t(4) << 20);
}

// A read given a stop flag ends, failed, soon after the flag is set: in a
// text of megabytes, and in a list of many values.
TEST(JsonText, AReadHearsItsStopFlag)
{
    const std::string text = "[\"" + std::string(4 << 20, 'x') + "\"]";
    std::string werte = "[";
    for (int i = 0; i < 200000; ++i)
        werte += i ? ",1" : "1";
    werte += ']';
    for (const std::string* json : std::initializer_list<const std::string*>{&text, &werte}) {
        const std::atomic<bool> halt{true}, los{false};
        XJsonLimit limit;
        limit.stop = &los;
        XJsonValue v;
        EXPECT_TRUE(v.Parse(json->c_str(), limit));
        limit.stop = &halt;
        EXPECT_FALSE(v.Parse(json->c_str(), limit));
    }
}

// Given a stop flag that is set, a read makes no room for a text of
// megabytes, and a UTF-8 text is not even converted: the read fails having
// built next to nothing of it.
TEST(JsonText, AStoppedReadBuildsNothingOfALongText)
{
    const std::string text = "[\"" + std::string(2 << 20, 'x') + "M\xC3\xBCller\"]";
    const std::atomic<bool> halt{true};
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        XJsonLimit limit;
        limit.stop = &halt;
        XJsonValue v;
        AllocationWatch watch;
        EXPECT_FALSE(utf8 ? v.Parse(text.c_str(), limit) : v.ParseAnsi(text.c_str(), limit));
        EXPECT_LT(watch.Bytes(), text.size() / 4);
    }
}

// The display and the JSON text of a value looking at a stop flag: while
// it is not set, what they give without one, for every kind and for
// references that show a member. Once set, the JSON text ends at once,
// false and empty, and so does the display text of an array or object (a
// reference whose member is one too), while a text, a number and the like
// are shown as they are.
TEST(JsonText, TheTextOfAValueHearsAStop)
{
    XJsonValue gross;
    for (int i = 0; i < 50000; ++i)
        gross.SetMember(("Zeile" + std::to_string(i)).c_str(), XJsonValue("M\xFCller"));
    XJsonValue liste;
    liste.Append(XJsonValue("a"));
    liste.AppendInt(7);
    liste.Append(XJsonValue::FromAmount(-150));
    const auto verweis = [](const char* type, const char* member, const XJsonValue& wert) {
        XJsonValue v;
        v.SetMemberString("__type", type);
        v.SetMember(member, wert);
        return v;
    };
    XJsonValue datei = verweis("File", "name", XJsonValue("beleg.pdf"));
    datei.SetMemberString("url", "https://example.org/beleg.pdf");
    const struct {
        XJsonValue v;
        bool gestoppt;   // a set flag ends its display text
    } kCases[] = {
        {XJsonValue("M\xFCller\n"), false},
        {XJsonValue::FromInt(-42), false},
        {XJsonValue::FromAmount(1234), false},
        {XJsonValue::FromBool(true), false},
        {XJsonValue(static_cast<const char*>(nullptr)), false},
        {XJsonValue(), false},
        {liste, true},
        {gross, true},
        {verweis("Pointer", "objectId", XJsonValue("abc")), false},
        {datei, false},
        {verweis("file", "name", XJsonValue("b.pdf")), false},
        {verweis("Date", "iso", XJsonValue("2025-03-12")), false},
        {verweis("andere", "iso", XJsonValue("x")), true},
        {verweis("pointer", "objectId", gross), true},
    };
    const std::atomic<bool> los{false}, halt{true};
    for (const auto& c : kCases) {
        const XJsonValue& v = c.v;
        SCOPED_TRACE(v.ToString().Left(60).GetString());
        CString text = "vorher";
        EXPECT_TRUE(v.ToString(text, &los));
        EXPECT_EQ(text, v.ToString());
        EXPECT_TRUE(v.ToString(text, nullptr));
        EXPECT_EQ(text, v.ToString());
        EXPECT_TRUE(v.ToJson(text, &los));
        EXPECT_EQ(text, v.ToJson());
        text = "vorher";
        EXPECT_EQ(v.ToString(text, &halt), !c.gestoppt);
        EXPECT_EQ(text, c.gestoppt ? CString() : v.ToString());
        text = "vorher";
        EXPECT_FALSE(v.ToJson(text, &halt));
        EXPECT_TRUE(text.IsEmpty());
    }
}

TEST(JsonText, RoundTripsKeepKinds)
{
    XJsonValue empty;
    XJsonValue back;
    ASSERT_TRUE(back.ParseAnsi(empty.ToJson()));
    EXPECT_EQ(back.GetType(), JSON_OBJECT);  // an empty value comes back as {}
    for (const int32_t n : {100, -150, 5, -5, 0, 1230, 2147483647, -2147483647 - 1}) {
        XJsonValue amount = XJsonValue::FromAmount(n);
        ASSERT_TRUE(back.ParseAnsi(amount.ToJson())) << n;
        EXPECT_EQ(back.GetType(), JSON_AMOUNT) << n;
        EXPECT_EQ(back.GetInt(), n) << amount.ToJson().GetString();
    }
    const char* doc = "{\"name\":\"M\xfcller\",\"items\":[{\"id\":1,\"betrag\":-12.5},{}],\"ok\":false}";
    ASSERT_TRUE(back.ParseAnsi(doc));
    EXPECT_EQ(back.ToJson(), doc);
    XJsonValue utf8;
    ASSERT_TRUE(utf8.Parse(back.ToJsonUtf8()));
    EXPECT_EQ(utf8.ToJson(), doc);
}

TEST(JsonText, FormatJsonBetrag)
{
    struct Case { int32_t n; const char* text; };
    const Case cases[] = {{100, "1.0"}, {0, "0.0"}, {-300, "-3.0"}, {50, "0.5"}, {1230, "12.3"},
                          {-50, "-0.5"}, {5, "0.05"}, {105, "1.05"}, {-5, "-0.05"}, {-150, "-1.5"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatJsonBetrag(c.n), c.text) << c.n;
    EXPECT_EQ(EscapeUnicodeChar(0xE9), "\\u00E9");
    EXPECT_EQ(EscapeUnicodeChar(0x80), "\\u20AC");
    EXPECT_EQ(JsonQuote("a\"b"), "\"a\\\"b\"");
}

TEST(JsonText, DeepNestingFailsInsteadOfOverflowing)
{
    const std::string deep(1000000, '[');
    XJsonValue v;
    EXPECT_FALSE(v.ParseAnsi(deep.c_str()));
    std::string ok(XJsonParser::kMaxDepth, '[');
    ok += std::string(XJsonParser::kMaxDepth, ']');
    EXPECT_TRUE(v.ParseAnsi(ok.c_str()));
}

// A read with a most of values: the elements and members at every depth
// count; one beyond fails the read and is noted, a text at the most reads.
TEST(JsonText, AReadStopsAtTheMostValues)
{
    struct Case { const char* text; size_t most; bool ok; bool reached; };
    const Case kCases[] = {{"[0,0,0]", 3, true, false},                    // at the most
                           {"[0,0,0,0]", 3, false, true},                  // one beyond
                           {"{\"a\":[0,0],\"b\":{\"c\":1}}", 5, true, false},  // a, 2 zeros, b, c
                           {"{\"a\":[0,0],\"b\":{\"c\":1}}", 4, false, true},  // nested ones count
                           {"[0,0,", 10, false, false},                    // damaged, not beyond
                           {"7", 0, true, false}};                         // a value alone is no element
    for (const Case& c : kCases) {
        XJsonValue v;
        XJsonLimit limit{c.most};
        EXPECT_EQ(v.Parse(c.text, limit), c.ok) << c.text;
        EXPECT_EQ(limit.reached, c.reached) << c.text;
    }
    XJsonValue v;
    XJsonLimit none;
    EXPECT_TRUE(v.Parse("[0,0,0,0]", none));
}

namespace {

/// \p n times \p one, separated by commas, inside \p open and \p close.
std::string Repeated(const std::string& one, size_t n, const char* open = "[", const char* close = "]")
{
    std::string text = open;
    text.reserve(n * (one.size() + 1) + 2);
    for (size_t i = 0; i < n; ++i) {
        if (i)
            text += ',';
        text += one;
    }
    return text + close;
}

}  // namespace

// A read counts what it builds in the bytes it takes, not in the bytes of
// its text: every shape that takes many times its own text reads at its
// bound and fails, noting it, one byte below.
TEST(JsonText, AReadStopsAtTheBytesItBuilds)
{
    struct Case { const char* what; std::string text; size_t values; };
    const Case kCases[] = {
        {"tiny values", Repeated("0", 1000), 1000},
        {"empty arrays", Repeated("[]", 1000), 1000},
        {"empty objects", Repeated("{}", 1000), 1000},
        {"long keys", Repeated("\"" + std::string(40, 'k') + "\":0", 1000, "{", "}"), 1000},
        {"deep-ish nesting", Repeated(std::string(30, '[') + std::string(30, ']'), 100), 3000},
        {"long texts", Repeated("\"" + std::string(100, 'x') + "\"", 1000), 1000},
        {"numbers beyond 32 bits", Repeated("123456789012345678901234567890", 1000), 1000},
    };
    for (const Case& c : kCases) {
        XJsonValue v;
        ExpectReadStopsAtItsBytes([&](XJsonLimit& limit) { return v.ParseAnsi(c.text.c_str(), limit); }, c.values,
                                  c.what);
    }
}

// A read without a bound of its own takes the default: a text of tiny values
// beyond it is refused, noted, before all of them are built.
TEST(JsonText, EveryReadIsBoundedByDefault)
{
    EXPECT_EQ(XJsonLimit{}.maxBytes, XJsonLimit::kDefaultBytes);
    EXPECT_EQ(XJsonLimit{}.maxValues, SIZE_MAX);
    const std::string beyond = Repeated("0", XJsonLimit::kDefaultBytes / sizeof(XJsonValue));
    XJsonValue v;
    XJsonLimit limit;
    EXPECT_FALSE(v.Parse(beyond.c_str(), limit));
    EXPECT_TRUE(limit.reached);
    EXPECT_LE(limit.built, XJsonLimit::kDefaultBytes);
}
