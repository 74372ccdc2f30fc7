#include "foundation/CodePage.h"

#include <gtest/gtest.h>

#include "foundation/TextFunctions.h"

TEST(CodePage, Conversions)
{
    const char* gruesse = "Gr\xFC\xDF" "e";                     // Windows-1252
    EXPECT_EQ(AnsiToUtf8(gruesse), "Gr\xC3\xBC\xC3\x9F" "e");   // seven UTF-8 bytes
    EXPECT_EQ(AnsiToUtf8(gruesse).GetLength(), 7);
    EXPECT_EQ(Utf8ToAnsi("Gr\xC3\xBC\xC3\x9F" "e"), gruesse);
    EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");                   // euro sign
    EXPECT_EQ(WideToAnsi(u"\u03B1b\u20AC"), "?b\x80");          // Greek alpha: default character
    EXPECT_EQ(WideToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80"); // surrogate pair
    EXPECT_EQ(WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");          // lone surrogate
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(Utf8ToWide("a\xE4" "b"), u"a\u00E4b");            // malformed byte read as Windows-1252
    EXPECT_EQ(WideToAnsi(std::u16string(u"ab\0cd", 5)), "ab");  // a NUL ends the text
    // Every conversion of an empty text is empty.
    EXPECT_EQ(AnsiToWide(""), u"");
    EXPECT_EQ(WideToAnsi(u""), "");
    EXPECT_EQ(Utf8ToWide(nullptr), u"");
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(CodePage, Escapes)
{
    struct Case { const char* in; const char* want; };
    const Case escape[] = {
        {"a\t\"\xE4", "a\\t\\\"\\xe4"},
        {"\n\r'\\", "\\n\\r\\'\\\\"},
        {"\x01\x7F\xFF", "\\x01\\x7f\\xff"},
        {"", ""},
    };
    for (const Case& c : escape)
        EXPECT_EQ(EscapeCText(c.in), c.want) << c.in;

    const Case unescape[] = {
        {"\\x41\\101\\q", "AA"},        // hex, octal, unknown escape dropped
        {"ab\\", "ab\\"},               // a trailing backslash stays
        {"\\x4", "4"},                  // one hex digit: backslash and x go
        {"\\x4g", "\x04"},              // the reading stops at a non-digit
        {"\\7", ""},                    // short octal: backslash and digit go
        {"\\78ab", "\x07" "b"},           // three characters taken, the reading stops at 8
        {"\\n\\t\\r\\\"\\'\\\\", "\n\t\r\"'\\"},
        {"\\u00e4", "00e4"},
    };
    for (const Case& c : unescape)
        EXPECT_EQ(UnescapeCText(c.in), c.want) << c.in;

    // Every text without NUL survives the round trip.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(UnescapeCText(EscapeCText(all.c_str())), all.c_str());

    EXPECT_EQ(EscapeXml("a<b & \"c\" 'd'>\xE4"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;\xE4");
}

TEST(TextFunctions, NumericEntitiesAndSearch)
{
    struct Case { const char* in; const char* want; };
    const Case cases[] = {
        {"&#228;", "\xC3\xA4"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"a&#65;b&#66", "aAbB"},        // the ';' may be missing at the end
        {"a & b &c", "a & b &c"},       // '&' without '#' stays
        {"&#;", "&#;"},
    };
    for (const Case& c : cases) {
        CString s(c.in);
        EXPECT_TRUE(DecodeNumericEntities(s));
        EXPECT_EQ(s, c.want) << c.in;
    }
    EXPECT_EQ(FindNoCase("Konto KASSE", "kasse", 0), 6);
    EXPECT_EQ(FindNoCase("\xC4rger", "\xE4r", 0), 0);       // Ä and ä
    EXPECT_EQ(FindNoCase("abc", "x", 0), -1);
    EXPECT_EQ(FindNoCase("abc", "c", 4), -1);               // start outside the text
    EXPECT_EQ(FindNoCase("abc", "c", -1), -1);
    EXPECT_EQ(FindNoCase("abc", "", 3), 3);

    CString u("\xC4pfel \xDF \xE9t\xE9 \xD1" "and\xFA \xA9");
    TransliterateUmlauts(u);
    EXPECT_EQ(u, "AEpfel ss ete Nandu \xA9");                // unlisted characters stay
    EXPECT_EQ(GetNameBeforeDot("buch.tvl.old"), "buch");
    EXPECT_EQ(GetNameBeforeDot("buch"), "buch");
    EXPECT_EQ(GetNameBeforeDot(".tvl"), "");
    EXPECT_EQ(CopyString("x"), "x");
}
