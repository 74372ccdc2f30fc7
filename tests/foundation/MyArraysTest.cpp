/*
 * Checks the array, map, list and buffer types of MyArrays.h and the free functions that work on
 * them, each test on containers of its own. Text goes in as 8-bit literals through one small
 * helper and comes back out as plain vectors through another, so a whole result is compared in one
 * step. Several tests are one running story: an index or value expected late depends on the adds,
 * removals and sorts before it, so a step inserted in the middle shifts what follows. Table cases,
 * by contrast, stand alone and can be added freely.
 */
#include "foundation/MyArrays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes a braced list so that a case table can hold whole arrays inline; an empty list gives an
// empty array.
CStringArray Strings(std::initializer_list<const char*> items)
{
    CStringArray a;
    for (const char* s : items)
        a.Add(CString(s));
    return a;
}

// Copies the entries into standard strings, so that one EXPECT_EQ checks number, order and
// content, and a failure prints both lists.
std::vector<std::string> Lines(const CStringArray& a)
{
    std::vector<std::string> out;
    for (const CString& s : a)
        out.push_back(s.GetString());
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(MyArrays, JoinAndSplit)
{
    struct Join { CStringArray items; bool keep; const char* want; };
    // The flag decides about empty items only: without it they vanish together with their
    // separator, with it each keeps its place, even at the front.
    const Join joins[] = {
        {Strings({"a", "", "b"}), false, "a,b"},
        {Strings({"a", "", "b"}), true, "a,,b"},
        {Strings({"", "a"}), false, "a"},
        {Strings({"", "a"}), true, ",a"},
        {Strings({}), true, ""},
    };
    for (const Join& j : joins)
        EXPECT_EQ(JoinStrings(j.items, ",", j.keep), j.want);

    struct Split { const char* text; const char* sep; V want; };
    // Every separator found ends one entry and begins the next, so n separators give n + 1
    // entries: "a;;b;" has three and gives four, the last one empty.
    const Split splits[] = {
        {"a;;b;", ";", {"a", "", "b", ""}},
        {"", ";", {""}},                // an empty text is one empty entry
        {"a;b", "", {"a;b"}},           // an empty separator: the text itself
        {"x<br>y", "<br>", {"x", "y"}},
    };
    for (const Split& s : splits) {
        // The target starts filled to show that its old content is replaced, not appended to.
        CStringArray a = Strings({"old"});
        EXPECT_EQ(SplitToArray(a, s.text, s.sep), static_cast<int>(s.want.size())) << s.text;
        EXPECT_EQ(Lines(a), s.want) << s.text;
    }
}

TEST(MyArrays, StringArrayFunctions)
{
    CStringArray a = Strings({"Kasse", "Bank", "\xC4nderung"});
    EXPECT_EQ(FindStringExact(a, "kasse"), -1);
    EXPECT_EQ(FindStringNoCase(a, "kasse"), 0);
    EXPECT_EQ(FindStringNoCase(a, "\xE4" "NDERUNG"), 2);    // Ä equals ä
    EXPECT_TRUE(RemoveStringNoCase(a, "BANK"));
    EXPECT_FALSE(RemoveStringNoCase(a, "BANK"));
    EXPECT_EQ(GetStringAt(a, 5), "");
    // The add functions return the index of the last entry added. After "Bank" is gone two entries
    // are left, so this one gets 2, the two repeats take 3 and 4, and the repeat of zero adds
    // nothing, which is why the next entry gets 5.
    EXPECT_EQ(AddFormatted(a, "%d-%s", 7, "x"), 2);
    EXPECT_EQ(a.GetAt(2), "7-x");
    EXPECT_EQ(AddRepeated(a, "r", 2), 4);
    EXPECT_EQ(AddRepeated(a, "r", 0), 0);
    EXPECT_EQ(AddRepeatedString(a, CString("s"), 1), 5);
    EXPECT_EQ(AddStringId(a, 60001), 6);
    EXPECT_EQ(a.GetAt(6), "Datei");

    CMyStringArray m;
    for (const char* s : {"beta", "Alpha", "alpha", "Gamma"})
        m.Add(CString(s));
    m.Sort();                               // byte order: capitals first
    EXPECT_EQ(Lines(m), (V{"Alpha", "Gamma", "alpha", "beta"}));
}

TEST(MyArrays, WrapText)
{
    struct Case { const char* text; int width; bool markup; V want; };
    // A line may end after a blank, a "-" or a ",", and that character stays on the line and
    // counts towards its width. "Konto 1200 " would be 11 wide with its blank, so at width 10 the
    // break falls after "Konto ". Only a piece longer than the whole width is cut inside.
    const Case cases[] = {
        {"Konto 1200 Kasse", 10, false, {"Konto ", "1200 ", "Kasse"}},
        {"kurz", 10, false, {"kurz"}},
        {"beliebig lang", 0, false, {"beliebig lang"}},            // width below 1
        {"a\n\nb", 10, false, {"a", "", "b"}},                    // empty lines stay
        {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},           // long words are cut
        {"<b>Konto</b> 1200", 11, true, {"<b>Konto</b> 1200"}},    // tags take no width
        {"<b><red>Konto</red></b> 12", 9, true, {"<b><red>Konto</red></b> 12"}},
        {"<b>Konto</b> 1200", 11, false, {"<b>Konto</b", "> 1200"}},   // without the flag they count
        {"Soll-Haben,Plus", 6, false, {"Soll-", "Haben,", "Plus"}},
        {"ab\r\ncd", 10, false, {"ab", "cd"}},
        {"x <b", 3, true, {"x "}},                                  // an unclosed tag ends the text
        {"A&amp;B&lt;C&gt; Kasse", 7, true, {"A&amp;B&lt;C&gt; ", "Kasse"}},   // a letter as mark-up is one
        {"abc&amp;def", 4, true, {"abc&amp;", "def"}},              // and never cut
        {"abc&amp;def", 4, false, {"abc&", "amp;", "def"}},         // without the flag it is five
        {"a&b &ampx", 4, true, {"a&b ", "&amp", "x"}},              // a lone "&" is a letter
    };
    for (const Case& c : cases) {
        CStringArray lines = Strings({"old"});
        EXPECT_EQ(WrapText(c.text, c.width, lines, c.markup), static_cast<int>(c.want.size())) << c.text;
        EXPECT_EQ(Lines(lines), c.want) << c.text;
    }
}

TEST(MyArrays, DWordArray)
{
    CMyDWordArray a;
    for (DWORD v : {1u, 3u, 5u, 7u, 9u})
        a.Add(v);
    // FindSorted needs ascending values, which the loop above adds in order; Find below makes no
    // such demand. The cases cover both ends, the middle, a gap and the empty array.
    EXPECT_EQ(a.FindSorted(7), 3);
    EXPECT_EQ(a.FindSorted(4), -1);
    EXPECT_EQ(a.FindSorted(1), 0);
    EXPECT_EQ(a.FindSorted(9), 4);
    EXPECT_EQ(CMyDWordArray().FindSorted(1), -1);
    EXPECT_EQ(a.Find(5), 2);
    EXPECT_EQ(a.Find(6), -1);

    CMyDWordArray b;
    for (DWORD v : {5u, 0xFFFFFFFFu, 1u, 5u})
        b.Add(v);
    b.Sort();                               // unsigned: 0xFFFFFFFF is largest
    EXPECT_EQ(b.vec(), (std::vector<DWORD>{1, 5, 5, 0xFFFFFFFF}));
    // Takes out every entry of that value, here both fives, not just the first.
    b.RemoveValue(5);
    EXPECT_EQ(b.vec(), (std::vector<DWORD>{1, 0xFFFFFFFF}));
    EXPECT_TRUE(CMyDWordArray().GetSortIndex().empty());
    CMyDWordArray twins;
    twins.Add(5);
    twins.Add(5);
    EXPECT_EQ(twins.GetSortIndex(), (std::vector<int>{1, 0}));   // equal values reversed
}

TEST(MyArrays, DWordMap)
{
    CDWordMap m;
    EXPECT_EQ(m.Get(1900), 0);              // never set: 0, and -1 cached
    m.Set(1900, 100);                       // appended although -1 was cached
    EXPECT_EQ(m.Get(1900), 100);
    m.Add(1900, -30);
    m.Add(700, 5);
    m.Set(0, -2);
    EXPECT_EQ(m.Get(1900), 70);
    EXPECT_EQ(m.Get(700), 5);
    // 1900 holds 100 - 30 = 70, 700 holds 5 and 0 holds -2, together 73. Key 0 is an ordinary key.
    EXPECT_EQ(m.Sum(), 73);
    m.SortByKey(true);
    EXPECT_EQ(m.m_keys.vec(), (std::vector<DWORD>{0, 700, 1900}));
    EXPECT_EQ(m.Get(700), 5);               // the cache was cleared by the sort
    m.Set(-5, 1);
    // Keys are stored as DWORD, where -5 is 0xFFFFFFFB. Compared unsigned it would come first in
    // this descending sort instead of last.
    m.SortByKey(false);                     // signed keys: -5 last
    EXPECT_EQ(m.GetKeyAt(3), -5);
    // Keys and values must move together: the values 70, 5, 1, -2 bring the keys into the order
    // 1900, 700, -5, 0. The lookup of key 0 afterwards fails if a position from before the sort is
    // still remembered.
    SortParallelArrays(m);                  // by value, largest first
    EXPECT_EQ(m.GetKeyAt(0), 1900);
    EXPECT_EQ(m.GetValueAt(3), -2);
    EXPECT_EQ(m.Get(0), -2);
    m.RemoveAll();
    EXPECT_EQ(m.Get(1900), 0);

    CDWordMap ties;                         // equal values keep their order, largest first
    for (int32_t key : {1, 2, 3, 4})
        ties.Set(key, key == 3 ? 9 : 4);
    SortParallelArrays(ties);
    EXPECT_EQ(ties.m_keys.vec(), (std::vector<DWORD>{3, 1, 2, 4}));

    CDWordMap big;                          // the sum wraps like a 32-bit value
    big.Set(1, 0x7FFFFFFF);
    big.Set(2, 1);
    EXPECT_EQ(big.Sum(), INT32_MIN);
}

TEST(MyArrays, NameValueList)
{
    CNameValueList l;
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    l.Set("\xDC" "bertrag", 1);
    l.Add("Bank", 2);
    l.Add("BANK", 3);                       // found ignoring case
    l.Set("apfel", 9);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.GetValueAt(l.FindName("bank")), 5);
    EXPECT_EQ(l.GetNameOfValue(9), "apfel");
    EXPECT_EQ(l.GetNameOfValue(4), "");
    EXPECT_EQ(l.GetNameAt(7), "");
    l.Set("\xC4pfel", 4);
    // The names compare as "AEpfel", "Bank", "UEbertrag", "apfel", and each value moves with its
    // name.
    l.SortByName();                         // Ü sorts as UE, Ä as AE; capitals first
    EXPECT_EQ(l.GetNameAt(0), "\xC4pfel");
    EXPECT_EQ(l.GetNameAt(1), "Bank");
    EXPECT_EQ(l.GetNameAt(2), "\xDC" "bertrag");
    EXPECT_EQ(l.GetValueAt(2), 1);
    EXPECT_EQ(l.GetNameAt(3), "apfel");
}

TEST(MyArrays, OwnedLists)
{
    struct Rect { int left, top, right, bottom; };
    CRectList<Rect> rects;
    EXPECT_EQ(AddRect(rects, Rect{0, 0, 10, 10}), 0);
    AddRect(rects, Rect{10, 0, 20, 10});
    struct Hit { int x, y, want; };
    // Left and top edges belong to a rectangle, right and bottom edges do not. So x = 10 hits only
    // the second of the two touching rectangles, and x = 20 hits none.
    const Hit hits[] = {{0, 0, 0}, {9, 9, 0}, {10, 5, 1}, {20, 5, -1}, {5, 10, -1}, {-1, 0, -1}};
    for (const Hit& h : hits)
        EXPECT_EQ(HitTestRects(rects, h.x, h.y), h.want) << h.x << "," << h.y;
    CRectList<Rect> copy;
    AppendRects(copy, rects);
    EXPECT_EQ(copy.GetSize(), 2);
    EXPECT_EQ(copy.GetAt(5).right, 0);      // a missing entry reads the default

    CStringPtrList texts;
    EXPECT_EQ(AddStringPtr(texts, "a"), 0);
    EXPECT_EQ(texts.GetAt(3), "");
    DeleteStringPtrs(texts);
    EXPECT_EQ(texts.GetSize(), 0);
    auto owned = std::make_unique<CStringPtrList>();
    AddStringPtr(*owned, "b");
    // Goes further than DeleteStringPtrs, which only empties the list: here the list itself is
    // released and the owner's pointer becomes null.
    DestroyStringPtrArray(owned);
    EXPECT_EQ(owned, nullptr);

    CIntPairList pairs;
    AddIntPair(pairs, 5, 2);
    AddIntPair(pairs, 1, 2);
    AddIntPair(pairs, 9, 1);
    AddIntPair(pairs, 1, 2);                // equal to entry 1: goes before it
    AddIntPair(pairs, 0, -1);               // unsigned: largest
    CMyDWordArray order;
    // The second number decides first, then the first number; the result holds indexes and leaves
    // the pairs in place. Entry 2 has the smallest second number, 1; then come 3 and 1 with (1,
    // 2), then 0 with (5, 2).
    SortPairIndex(pairs, order);
    EXPECT_EQ(order.vec(), (std::vector<DWORD>{2, 3, 1, 0, 4}));

    // The key stands twice; the value at its first place is taken.
    EXPECT_EQ(LookupIntVector({1, 2, 2}, {10, 20, 30}, 2), 20);
    EXPECT_EQ(LookupIntVector({1}, {10}, 3), 0);
    EXPECT_EQ(GetIntAtOrZero({4, 5}, 1), 5);
    EXPECT_EQ(GetIntAtOrZero({4, 5}, 2), 0);
    EXPECT_EQ(GetIntAtOrZero({4, 5}, -1), 0);
    const DWORD commands[] = {32772, 32800};
    EXPECT_EQ(GetItemOrZero(commands, 2, 1), 32800u);
    EXPECT_EQ(GetItemOrZero(commands, 2, 2), 0u);
}

TEST(MyArrays, ChoiceList)
{
    CChoiceList l;
    EXPECT_EQ(l.Add("Sparkasse", 12, 3, "DE12"), 0);
    EXPECT_EQ(l.Add("bank", 7, 1, "DE07"), 1);
    EXPECT_EQ(l.FindData(7), 1);
    EXPECT_EQ(l.FindData(8), -1);
    EXPECT_EQ(l.Add("Bar", 9, 2, ""), 2);
    l.SortByName();                         // byte order: capitals first
    EXPECT_EQ(l.GetAt(0).name, "Bar");
    // The other fields travel with the name: record 12 still belongs to "Sparkasse", now in the
    // middle.
    EXPECT_EQ(l.GetAt(1).recordId, 12);
    EXPECT_EQ(l.GetAt(2).name, "bank");
    EXPECT_EQ(l.GetAt(2).text, "DE07");
    EXPECT_EQ(l.GetAt(3).recordId, 0);     // the default entry
    EXPECT_EQ(l.GetAt(3).value, -1);
    l.RemoveAll();
    EXPECT_EQ(l.GetSize(), 0);
}

TEST(MyArrays, ByteBuffer)
{
    CByteBuffer b;
    EXPECT_TRUE(b.DecodeBase64("SGFsbG8="));
    // Built from pointer and length, so the check does not rely on a closing NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()), "Hallo");
    EXPECT_GE(b.GetCapacity(), 9);
    EXPECT_FALSE(b.DecodeBase64("SGF*bG8="));
    EXPECT_TRUE(b.DecodeBase64(""));
    EXPECT_EQ(b.GetLength(), 0);
    // Decodes to the bytes 0, 1, 2; cutting to two leaves 0 and 1, so the content before the cut
    // survives.
    EXPECT_TRUE(b.DecodeBase64("AAEC"));
    EXPECT_TRUE(b.SetCapacity(2));          // the length is cut to the capacity
    EXPECT_EQ(b.GetLength(), 2);
    EXPECT_EQ(b.GetData()[1], 1);
    b.Free();
    EXPECT_EQ(b.GetCapacity(), 0);
}

TEST(MyArrays, WriteLinesToFile)
{
    // The process id in the name keeps test programs running at the same time off each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() / ("tv_lines_" + std::to_string(::getpid()))).string();
    struct Case { bool utf8; std::string want; };
    // Each entry ends in CR LF, the last one too, so the empty entry shows as a bare line end. The
    // flag turns the single bytes FC and DF into two UTF-8 bytes each.
    const Case cases[] = {
        {false, "Gr\xFC\xDF" "e\r\n\r\n"},
        {true, "Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteLinesToFile(Strings({"Gr\xFC\xDF" "e", ""}), path.c_str(), c.utf8));
        // Binary mode hands over the line ends as written. The second case writes to the same
        // path, so it also shows that an existing file is replaced.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), c.want);
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(WriteLinesToFile(Strings({"x"}), "/nonexistent-dir/x.txt", false));
}
