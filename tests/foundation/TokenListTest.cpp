#include "foundation/TokenList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(const CTokenList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.m_count; ++i)
        out.push_back(list.GetAt(i).GetString());
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(TokenList, SplitKeepsEveryEmptyPiece)
{
    struct Case { const char* text; const char* sep; V want; };
    const Case cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},     // n separators give n + 1 tokens
        {"", ",", {""}},                        // an empty text is one empty token
        {",a", ",", {"", "a"}},                 // leading separator
        {"abc", "", {"abc"}},                   // empty separator: the text itself
        {"abc", nullptr, {"abc"}},
        {"x<br>y", "<br>", {"x", "y"}},         // separators longer than one byte
        {"a:=b:=", ":=", {"a", "b", ""}},
        {"Zeile 1\nZeile 2", "\n", {"Zeile 1", "Zeile 2"}},
        {"aXxb", "x", {"aX", "b"}},             // case-sensitive
    };
    for (const Case& c : cases) {
        CTokenList list;
        EXPECT_EQ(list.Split(c.text, c.sep), static_cast<int>(c.want.size())) << c.text;
        EXPECT_EQ(Tokens(list), c.want) << c.text;
    }
}

TEST(TokenList, SplitQuotedAndCsv)
{
    struct Case { const char* text; char sep; V want; };
    const Case cases[] = {
        {"x;\"a;b\";'c'", ';', {"x", "a;b", "c"}},     // separator inside quotes stays
        {"\"\"a\"\";b", ';', {"a", "b"}},              // all leading/trailing quotes go
        {"a\"\"b;c", ';', {"a\"\"b", "c"}},            // inner doubled quotes stay
        {"a;b;", ';', {"a", "b", ""}},                 // trailing empty field
        {";", ';', {"", ""}},
        {"a;\"b;c", ';', {"a", "b;c"}},                // an unclosed quote runs to the end
        {"\"'x'\"", ';', {"x"}},                       // double quotes first, then single
        {"", ';', {""}},
    };
    for (const Case& c : cases) {
        CTokenList list;
        EXPECT_EQ(list.SplitQuoted(c.text, c.sep), static_cast<int>(c.want.size())) << c.text;
        EXPECT_EQ(Tokens(list), c.want) << c.text;
    }
    CTokenList list;
    EXPECT_EQ(list.SplitCsvText("a\tb;c", ""), 2);     // empty separator: tab
    EXPECT_EQ(Tokens(list), (V{"a", "b;c"}));
    EXPECT_EQ(list.SplitCsvText("a\tb;c", ";x"), 2);   // first character only
    EXPECT_EQ(Tokens(list), (V{"a\tb", "c"}));

    // A line read from a damaged file is split whole: its NUL bytes stay in
    // their fields, the fields after them are kept.
    using namespace std::string_literals;
    const CString damaged("\0;01.03.2025;-1\0" "234,56;\"A\0\";x"s);
    EXPECT_EQ(list.SplitCsvText(damaged, ";"), 5);
    EXPECT_EQ(list.GetAt(0).str(), "\0"s);
    EXPECT_EQ(list.GetAt(2).str(), "-1\0" "234,56"s);
    EXPECT_EQ(list.GetAt(3).str(), "A\0"s);
    EXPECT_EQ(list.GetAt(4), "x");
    EXPECT_EQ(list.SplitQuoted(damaged, ';'), 5);
}

TEST(TokenList, SplitWords)
{
    struct Case { const char* text; V want; };
    const Case cases[] = {
        {"Hello <b>world</b>.", {"Hello ", "<b>", "world", "</b>", "."}},
        {"", {}},                                      // no token at all
        {"a  b", {"a ", " ", "b"}},                    // two blanks: a lone blank token
        {"x <b offen", {"x ", "<b offen"}},            // '<' without '>' takes the rest
        {"a,b;c:d", {"a,", "b;", "c:", "d"}},
        {"<b><red>x", {"<b>", "<red>", "x"}},
        {"Zeile\nzwei\t", {"Zeile\n", "zwei\t"}},
    };
    for (const Case& c : cases) {
        CTokenList list;
        EXPECT_EQ(list.SplitWords(c.text), static_cast<int>(c.want.size())) << c.text;
        EXPECT_EQ(Tokens(list), c.want) << c.text;
    }
}

TEST(TokenList, GetAtOutOfRangeAndEmptyLists)
{
    CTokenList list("a,b", ",");
    EXPECT_EQ(list.GetAt(-1), "");
    EXPECT_EQ(list.GetAt(2), "");
    EXPECT_EQ(list.GetToken(1), "b");
    list.Split("c", ",");                   // a split replaces the last result
    EXPECT_EQ(list.m_count, 1);
    EXPECT_EQ(list.GetAt(1), "");

    EXPECT_EQ(CTokenList(nullptr, ",").m_count, 0);
    EXPECT_EQ(CTokenList::FromStringId(0).m_count, 0);
    EXPECT_EQ(CTokenList::FromStringId(0xFFFFFF).m_count, 0);  // no such resource
}

TEST(TokenList, FindCharOutsideQuotes)
{
    struct Case { const char* text; int start; char c; int want; };
    const Case cases[] = {
        {"a;", 5, ';', 1},          // start beyond the end examines the last character
        {"a;", -3, ';', 1},         // negative start counts as 0
        {"", 0, ';', -1},
        {"\"a;b\";c", 0, ';', 5},   // inside quotes is no match
        {"a\";b", 2, ';', 2},       // quotes before the start are not counted
        {"abc", 0, ';', -1},
        {"\"", 0, '"', -1},         // a quote is never a match itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCharOutsideQuotes(c.text, c.start, c.c), c.want) << c.text << " " << c.start;
}
