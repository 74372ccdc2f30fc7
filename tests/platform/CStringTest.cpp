#include "platform/CString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Arrays.h"
#include "platform/Cp1252.h"
#include "platform/Resources.h"

TEST(CString, PartsClampToTheText)
{
    const CString s("Buchung");
    struct Case { CString got; const char* want; };
    const Case cases[] = {
        {s.Left(3), "Buc"},      {s.Left(99), "Buchung"}, {s.Left(-1), ""},
        {s.Right(3), "ung"},     {s.Right(99), "Buchung"},
        {s.Mid(3), "hung"},      {s.Mid(3, 2), "hu"},     {s.Mid(7), ""},
        {s.Mid(-2, 3), "Buc"},   {s.Mid(5, 99), "ng"},    {s.Mid(99, 1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(s.GetAt(99), '\0');  // out of range reads 0, never past the end
}

// A flag given where a text is wanted does not compile: it never becomes a
// one-character text "\x01" (a start file of that name, say).
TEST(CString, AFlagIsNoText)
{
    static_assert(!std::is_convertible_v<bool, CString>);
    static_assert(!std::is_constructible_v<CString, bool>);
    static_assert(std::is_convertible_v<char, CString>);   // a single character still is one
    EXPECT_EQ(CString('x', 3), "xxx");
}

TEST(CString, FindAndReplace)
{
    CString s("a;b;;c");
    EXPECT_EQ(s.Find(';'), 1);
    EXPECT_EQ(s.Find(';', 2), 3);
    EXPECT_EQ(s.Find(';', 99), -1);
    EXPECT_EQ(s.Find(";;"), 3);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.ReverseFind(';'), 4);
    EXPECT_EQ(s.FindOneOf("cb"), 2);
    EXPECT_EQ(s.Replace(";", ", "), 3);
    EXPECT_EQ(s, "a, b, , c");
    EXPECT_EQ(s.Replace("", "x"), 0);  // an empty pattern changes nothing
    EXPECT_EQ(s.Remove(' '), 3);
    EXPECT_EQ(s, "a,b,,c");
    CString t("aaa");
    EXPECT_EQ(t.Replace("aa", "a"), 1);  // no overlapping or repeated matches
    EXPECT_EQ(t, "aa");
}

TEST(CString, CaseFollowsWindows1252)
{
    CString s("\xC4pfel \x8A\x9F \xDF");  // Äpfel Š Ÿ ß
    s.MakeLower();
    EXPECT_EQ(s, "\xE4pfel \x9A\xFF \xDF");
    s.MakeUpper();
    EXPECT_EQ(s, "\xC4PFEL \x8A\x9F \xDF");  // ß has no single-byte capital
    EXPECT_EQ(CString("\xD6l").CompareNoCase("\xF6L"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_NE(CString("\xD7").CompareNoCase("\xF7"), 0);  // × and ÷ are not a pair
}

TEST(CString, TrimAndEdit)
{
    CString s("  \tText \r\n");
    s.Trim();
    EXPECT_EQ(s, "Text");
    CString z("000120");
    z.TrimLeft('0');
    EXPECT_EQ(z, "120");
    CString q("\"x\"");
    q.Trim("\"");
    EXPECT_EQ(q, "x");
    CString e("abc");
    e.Insert(1, "XY");
    EXPECT_EQ(e, "aXYbc");
    e.Delete(1, 10);
    EXPECT_EQ(e, "a");
    e.Insert(9, 'z');  // past the end appends
    EXPECT_EQ(e, "az");
}

TEST(CString, FormatAndTokenize)
{
    CString s;
    s.Format("%02d.%02d.%04d", 5, 3, 2025);
    EXPECT_EQ(s, "05.03.2025");
    s.AppendFormat(" %s", "ok");
    EXPECT_EQ(s, "05.03.2025 ok");
    const std::string longText(5000, 'x');
    s.Format("%s", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5000);

    const CString list("a, b,,c");
    int pos = 0;
    std::vector<std::string> parts;
    for (CString tok = list.Tokenize(", ", pos); pos >= 0; tok = list.Tokenize(", ", pos))
        parts.push_back(tok.str());
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CString, BufferRoundTrip)
{
    CString s;
    char* p = s.GetBuffer(10);
    std::snprintf(p, 11, "%s", "abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.GetLength(), 3);
}

TEST(Cp1252, EveryByteSurvivesUtf8AndUtf16)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(Cp1252, HighRangeIsTheWindowsTable)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");   // €
    EXPECT_EQ(Cp1252ToUtf8("\x84"), "\xE2\x80\x9E");   // „
    EXPECT_EQ(Cp1252ToUtf8("\xE4"), "\xC3\xA4");       // ä
    EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x93"), "\x96");   // –
    EXPECT_EQ(Utf8ToCp1252("\xE2\x86\x92"), "?");      // → is not in the code page
    EXPECT_EQ(Utf8ToCp1252("a\xE4" "b"), "a\xE4" "b"); // a stray byte is kept
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));             // overlong form
    EXPECT_EQ(Utf16ToCp1252(u"\U0001F600"), "?");      // surrogate pair is one character
}

// A text of megabytes is converted a piece at a time, looking at a stop
// flag between the pieces: each character reads as it does alone,
// wherever a piece ends in it (a sequence cut by the end of a piece, one
// cut short in the text, a stray byte, a NUL), appended behind what
// stands; once the flag is set, nothing more is converted.
TEST(Cp1252, AConversionInPiecesHearsAStop)
{
    struct Zeichen { const char* utf8; const char* cp1252; };
    const Zeichen kZeichen[] = {
        {"\xE2\x82\xAC", "\x80"},                  // euro sign, three bytes
        {"\xC3\xBC", "\xFC"},                      // u umlaut, two bytes
        {"\xF0\x9F\x98\x80", "?"},                // four bytes, not in the code page
        {"\xE2\x86\x92", "?"},                     // three bytes, not in the code page
        {"\xE4", "\xE4"},                           // a stray byte
        {"\xE2\x82" "a", "\xE2\x82" "a"},            // a sequence cut short
    };
    // Each character at every place around the end of the first pieces;
    // a NUL near the end.
    for (size_t k = 0; k < std::size(kZeichen); ++k) {
        for (size_t vor = (size_t(64) << 10) - 5; vor <= (size_t(64) << 10) + 1; ++vor) {
            std::string text(vor, 'x'), erwartet = "davor" + std::string(vor, 'x');
            for (int mal = 0; mal < 3; ++mal) {
                text += kZeichen[k].utf8;
                erwartet += kZeichen[k].cp1252;
                text.append((size_t(64) << 10) - 2, 'y');
                erwartet.append((size_t(64) << 10) - 2, 'y');
            }
            text += std::string_view("z\0z", 3);
            erwartet += std::string_view("z\0z", 3);
            std::string out = "davor";
            ASSERT_TRUE(AppendUtf8AsCp1252(out, text, nullptr)) << k << " " << vor;
            ASSERT_EQ(out, erwartet) << k << " " << vor;
            const std::atomic<bool> los{false};
            out = "davor";
            ASSERT_TRUE(AppendUtf8AsCp1252(out, text, &los));
            ASSERT_EQ(out, erwartet) << k << " " << vor;
            EXPECT_EQ(Utf8ToCp1252(text), erwartet.substr(5));
        }
    }
    const std::atomic<bool> halt{true};
    std::string out = "davor";
    EXPECT_FALSE(AppendUtf8AsCp1252(out, std::string(1 << 20, 'x'), &halt));
    EXPECT_EQ(out, "davor");
}

TEST(Arrays, OutOfRangeIsHarmless)
{
    CStringArray a;
    EXPECT_EQ(a.Add("x"), 0);
    a.InsertAt(0, "w");
    EXPECT_EQ(a.GetAt(0), "w");
    EXPECT_EQ(a.GetAt(5), "");
    a.SetAt(5, "never");
    a.RemoveAt(7);
    EXPECT_EQ(a.GetSize(), 2);
    a.SetAtGrow(3, "z");
    EXPECT_EQ(a.GetSize(), 4);
    a.RemoveAt(1, 99);
    EXPECT_EQ(a.GetSize(), 1);
}

TEST(Resources, StringTableHoldsTheProductName)
{
    CString s;
    EXPECT_TRUE(LoadResourceString(1, s));
    EXPECT_EQ(s, "Tarvelio");
    EXPECT_FALSE(LoadResourceString(0xFFFFFFF0u, s));
    EXPECT_TRUE(s.IsEmpty());
}
