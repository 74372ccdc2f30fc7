/*
 * Exercises XJsonValue through its public calls: lookups that miss, writes that change a value's
 * kind, copies, number and amount reads, display texts, comparison and bulk edits of members. Most
 * inputs are parsed from JSON text by ParsedJson and many results are compared as ToJson() text,
 * so a failure here can also come from the reader or the writer. Each test builds its own values;
 * only the threaded one shares an object, which its threads reach through const lookups alone.
 */
#include "foundation/JsonValue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/JsonText.h"

namespace {
// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the test therefore goes on with whatever was read.
XJsonValue ParsedJson(const char* text)
{
    XJsonValue v;
    EXPECT_TRUE(v.ParseAnsi(text)) << text;
    return v;
}
} // namespace

TEST(JsonValue, FailedLookupsGiveTheInvalidValue)
{
    const XJsonValue number = XJsonValue::FromInt(5);
    XJsonValue& miss = number.GetMember("a");
    EXPECT_EQ(miss.GetType(), JSON_INVALID);
    EXPECT_EQ(miss.ToString(), "");
    const XJsonValue obj = ParsedJson("{\"a\":{\"b\":3}}");
    EXPECT_EQ(obj["a"]["b"].GetInt(), 3);
    EXPECT_EQ(obj["x"]["y"].GetInt(), 0);   // a chain past a miss reads 0
    EXPECT_EQ(obj["x"]["y"].GetBetrag(), 0);
    // The object has one member, so 0 is the only valid index; -1 and 1 lie just outside it on
    // either side.
    EXPECT_EQ(obj.GetAt(-1).GetType(), JSON_INVALID);
    EXPECT_EQ(obj.GetAt(1).GetType(), JSON_INVALID);

    // Writing into the invalid value leaves nothing behind for the next miss.
    obj["stamp"].SetString("written");
    obj["stamp"].SetMemberInt("n", 1);
    EXPECT_EQ(obj["other"].GetType(), JSON_INVALID);
    EXPECT_EQ(obj["other"].GetCount(), 0);
    // The writes to "stamp" must not have added a member to obj either.
    EXPECT_EQ(obj.GetCount(), 1);
}

TEST(JsonValue, InvalidValueIsSafeOnSeveralThreads)
{
    // Every thread writes into what its failed lookups return; each must
    // still read back a clean invalid value afterwards.
    const XJsonValue obj = ParsedJson("{\"a\":1}");
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    // The index t is captured by value because the loop changes it while threads run; obj and bad
    // are shared by reference and outlive the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&obj, &bad, t] {
            for (int i = 0; i < 20000; ++i) {
                // From the second round on, this lookup follows a write by the same thread, so a
                // text or kind left over from it would be counted as bad.
                XJsonValue& miss = obj["missing"];
                if (miss.GetType() != JSON_INVALID || !miss.GetText().IsEmpty())
                    ++bad;
                miss.SetString(t % 2 ? "text" : "other");
                miss.SetMemberString("k", "v");
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(bad, 0);
}

// SetMember appends without replacing a member of the same name, and a lookup by name finds the
// last: after 1 and 2 the count is 2, "a" reads 2, and the written text holds both.
TEST(JsonValue, MembersAppendAndTheLastOneWins)
{
    XJsonValue v;
    v.SetMember("a", XJsonValue::FromInt(1));
    v.SetMember("a", XJsonValue::FromInt(2));
    EXPECT_EQ(v.GetCount(), 2);
    EXPECT_EQ(v["a"].GetInt(), 2);
    EXPECT_EQ(v.ToJson(), "{\"a\":1,\"a\":2}");
    EXPECT_TRUE(v.HasMember("a"));
    EXPECT_FALSE(v.HasMember("A"));  // names are case-sensitive
}

TEST(JsonValue, SettingChangesTheKind)
{
    XJsonValue arr = ParsedJson("[1,2]");
    // Setting a member on an array drops its elements and turns it into an object; appending to an
    // object below does the reverse.
    arr.SetMemberInt("x", 5);
    EXPECT_EQ(arr.ToJson(), "{\"x\":5}");
    XJsonValue str("abc");
    str.SetMemberBool("b", true);
    EXPECT_EQ(str.ToJson(), "{\"b\":true}");
    XJsonValue obj = ParsedJson("{\"a\":1}");
    obj.AppendInt(7);
    EXPECT_EQ(obj.ToJson(), "[7]");

    // The parsed tree is a temporary that ends with this statement, so named has to be a copy and
    // not a reference into it.
    XJsonValue named = ParsedJson("{\"n\":[1]}")["n"];  // a copy keeps the name
    EXPECT_EQ(named.GetName(), "n");
    named.Clear();
    EXPECT_EQ(named.GetName(), "n");  // Clear keeps the name
    EXPECT_EQ(named.GetType(), JSON_EMPTY);
    XJsonValue other = XJsonValue::FromInt(1);
    other.SetName("o");
    named.Assign(other);
    EXPECT_EQ(named.GetName(), "o");  // Assign copies it

    EXPECT_EQ(XJsonValue(static_cast<const char*>(nullptr)).GetType(), JSON_NULL);
}

// Appended copied or taken over, an element is the same tree: members,
// texts and name alike; appending one of the array's own elements copies it
// before anything changes.
TEST(JsonValue, AppendCopiesOrTakesATreeOver)
{
    const char* text = R"({"id":7,"text":"M\u00fcller","list":[1,{"a":"b"}]})";
    XJsonValue tree = ParsedJson(text);
    tree.SetName("item");
    XJsonValue list;
    // The copying append has to come first, since the move below gives the contents of tree away.
    list.Append(tree);
    list.Append(std::move(tree));
    list.Append(list[0]);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Compared with a fresh parse, because tree has been moved from by now.
        EXPECT_EQ(list[i].ToJson(), ParsedJson(text).ToJson()) << i;
        EXPECT_EQ(list[i].GetName(), "item") << i;
    }
}

TEST(JsonValue, CopiesAreDeep)
{
    XJsonValue a = ParsedJson("{\"list\":[1,{\"x\":2}]}");
    XJsonValue b = a;
    b["list"][1].SetMemberInt("y", 3);
    EXPECT_EQ(a.ToJson(), "{\"list\":[1,{\"x\":2}]}");
    EXPECT_EQ(b.ToJson(), "{\"list\":[1,{\"x\":2,\"y\":3}]}");
    // Assigning a value its own descendant works.
    a.Assign(a["list"]);
    EXPECT_EQ(a.ToJson(), "[1,{\"x\":2}]");
    EXPECT_EQ(a.GetName(), "list");
}

TEST(JsonValue, ReadingNumbersAndAmounts)
{
    struct Case { const char* json; int32_t asInt; int32_t betrag; const char* display; };
    // GetBetrag scales an int by 100, so 12 gives 1200, while an amount gives its hundredths to
    // both calls. In a string, " 42abc" reads as 42 up to the first letter, and "12,50" stops at
    // the comma as an int but gives 1250 as an amount.
    const Case cases[] = {
        {"12", 12, 1200, "12"},
        {"1.5", 150, 150, "1.50"},        // an amount counts in hundredths
        {"-0.05", -5, -5, "-0.05"},
        {"\" 42abc\"", 42, 4200, " 42abc"},  // a string read as a number
        {"\"12,50\"", 12, 1250, "12,50"},    // and as a money text
        {"true", 1, 0, "true"},
        {"null", 0, 0, "null"},
        {"[1]", 0, 0, "[1]"},
    };
    for (const Case& c : cases) {
        const XJsonValue v = ParsedJson(c.json);
        EXPECT_EQ(v.GetInt(), c.asInt) << c.json;
        EXPECT_EQ(v.GetBetrag(), c.betrag) << c.json;
        EXPECT_EQ(v.ToString(), c.display) << c.json;
    }
}

TEST(JsonValue, DisplayTextOfTypedObjects)
{
    struct Case { const char* json; const char* display; };
    // The type name matches without regard to case, a file shows its url before its name, and an
    // object of another type or none shows its JSON text.
    const Case cases[] = {
        {"{\"__type\":\"Pointer\",\"objectId\":\"abc\"}", "abc"},
        {"{\"__type\":\"FILE\",\"name\":\"n.pdf\"}", "n.pdf"},
        {"{\"__type\":\"File\",\"name\":\"n.pdf\",\"url\":\"u\"}", "u"},
        {"{\"__type\":\"Date\",\"iso\":\"2024-01-02\"}", "2024-01-02"},
        {"{\"__type\":\"Other\",\"a\":1}", "{\"__type\":\"Other\",\"a\":1}"},
        {"{\"a\":1}", "{\"a\":1}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsedJson(c.json).ToString(), c.display) << c.json;
}

TEST(JsonValue, ComparisonFollowsTheOthersKind)
{
    const XJsonValue abc("abc"), ABC("ABC"), t = XJsonValue::FromBool(true),
                     f = XJsonValue::FromBool(false), one = XJsonValue::FromInt(1),
                     ten = XJsonValue::FromInt(10), s10("10");
    const XJsonValue a150 = XJsonValue::FromAmount(150), a100 = XJsonValue::FromAmount(100);
    // The operands are references. Brace initialization keeps the temporary "9" in the table alive
    // as long as the table; a constructor taking references would leave it dangling.
    struct Case { const XJsonValue& a; const XJsonValue& b; bool eq, less, greater; const char* what; };
    const Case cases[] = {
        {abc, ABC, false, false, false, "texts: equal with case, order without"},
        {t, f, false, false, true, "true above false"},
        {f, t, false, true, false, "false below true"},
        {a150, one, false, false, true, "amount against int: 150 against 1"},
        {one, a100, true, false, false, "int against amount: 100 hundredths"},
        {s10, ten, true, false, false, "a string read as int"},
        {s10, XJsonValue("9"), false, true, false, "two strings compare as text"},
    };
    // All three relations are checked, since none follows from the others: "abc" and "ABC" are
    // neither equal, less nor greater.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.eq) << c.what;
        EXPECT_EQ(c.a.IsLess(c.b), c.less) << c.what;
        EXPECT_EQ(c.a.IsGreater(c.b), c.greater) << c.what;
    }
}

TEST(JsonValue, MergeCollectAndRemoveMembers)
{
    // The name "id" stands twice, and one entry in names must remove both.
    XJsonValue a = ParsedJson("{\"id\":1,\"x\":\"a\",\"id\":2}");
    CStringArray names;
    names.Add("id");
    a.RemoveMembers(names);
    EXPECT_EQ(a.ToJson(), "{\"x\":\"a\"}");

    XJsonValue base = ParsedJson("{\"a\":1,\"b\":{\"c\":2}}");
    // A member present on both sides is replaced whole and keeps its place: b becomes [3], with
    // nothing left of {"c":2}. The new member d goes to the end.
    base.MergeMembers(ParsedJson("{\"b\":[3],\"d\":true}"));
    EXPECT_EQ(base.ToJson(), "{\"a\":1,\"b\":[3],\"d\":true}");

    CStringArray equal;
    // Members are paired by name, not position, and the names come out in the order of the left
    // value. "x" and "X" differ by case, so b is left out.
    ParsedJson("{\"a\":1,\"b\":\"x\",\"c\":1.5}").CollectEqualMembers(ParsedJson("{\"c\":\"1.50\",\"a\":1,\"b\":\"X\"}"), equal);
    ASSERT_EQ(equal.GetSize(), 2);
    EXPECT_EQ(equal[0], "a");
    EXPECT_EQ(equal[1], "c");  // display texts 1.50 and 1.50
}
