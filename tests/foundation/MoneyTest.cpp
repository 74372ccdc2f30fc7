#include "foundation/Money.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "foundation/LeadingInt.h"

namespace {

// Every test starts from the defaults and leaves them behind.
class Money : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() { GetDecimalMark(","); GetWaehrung("EUR"); }
};

} // namespace

TEST_F(Money, PlainAndGroupedTexts)
{
    struct Case { int32_t betrag; const char* plain; const char* grouped; };
    const Case cases[] = {
        {0, "0,00", "0,00"},
        {5, "0,05", "0,05"},                      // at least three digits
        {-5, "-0,05", "-0,05"},                   // the sign is not a digit
        {-99, "-0,99", "-0,99"},
        {-100, "-1,00", "-1,00"},
        {999, "9,99", "9,99"},
        {100000, "1000,00", "1.000,00"},
        {9999999, "99999,99", "99.999,99"},
        {-123456, "-1234,56", "-1.234,56"},
        {123456789, "1234567,89", "1.234.567,89"},
        {INT32_MIN, "-21474836,48", "-21.474.836,48"}, // no overflow at the edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatBetragPlain(c.betrag), c.plain) << c.betrag;
        EXPECT_EQ(FormatBetragGrouped(c.betrag), c.grouped) << c.betrag;
    }
}

TEST_F(Money, UnitsSignsAndMarkUp)
{
    struct Case { CString got; const char* want; };
    const Case cases[] = {
        {FormatBetragPlain(123456, "EUR"), "1234,56 EUR"},
        {FormatBetragWaehrung(-5), "-0,05 EUR"},
        {FormatBetragPunkt(-5), "-0.05"},
        {FormatBetragGrouped(-5, "EUR"), "-0,05 EUR"},
        {FormatBetragGroupedWaehrung(123456), "1.234,56 EUR"},
        {FormatZahlEinheit(12, "Tage"), "12 Tage"},
        {FormatZahlEinheit(-12, ""), "-12"},
        {FormatSigned(5, ""), "+5"},
        {FormatSigned(-3, "%"), "-3 %"},
        {FormatSigned(0, ""), "0"},                       // no sign for zero
        {FormatSigned(INT32_MIN, ""), "-2147483648"},
        {FormatBetragKurz(1200, "EUR"), "12 EUR"},
        {FormatBetragKurz(-1200, "EUR"), "-12 EUR"},
        {FormatBetragKurz(0, "EUR"), "0 EUR"},
        {FormatBetragKurz(1250, "EUR"), "12,50 EUR"},
        {FormatBetragRot(-5), "<red>-0,05"},
        {FormatBetragRot(5), "0,05"},
        {FormatBetrag(-123456, "EUR"), "<red>-1.234,56 EUR"},
        {FormatBetrag(123456, ""), "1.234,56"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST_F(Money, DecimalMarkSetting)
{
    EXPECT_EQ(GetDecimalMark(""), ",");  // empty argument only reads
    EXPECT_EQ(GetDecimalMark("."), ".");
    EXPECT_EQ(FormatBetragGrouped(123456789), "1,234,567.89");
    EXPECT_EQ(FormatBetragPlain(-5), "-0.05");
    EXPECT_EQ(FormatBetragPunkt(-5), "-0.05");
    EXPECT_EQ(GetDecimalMark(nullptr), ".");
}

TEST_F(Money, CurrencySetting)
{
    EXPECT_EQ(GetWaehrung("CHF"), "CHF");
    EXPECT_EQ(GetWaehrung(), "CHF");
    EXPECT_EQ(GetWaehrung(""), "");  // an empty text is a value, not "no argument"
    EXPECT_EQ(FormatBetragWaehrung(100), "1,00 ");  // the blank stays
}

TEST_F(Money, ParseBetrag)
{
    struct Case { const char* text; int32_t want; };
    const Case cases[] = {
        {"", 0}, {"EUR", 0}, {nullptr, 0},
        {"1.234,56", 123456}, {"1,234.56", 123456},     // both conventions
        {"5", 500}, {"12.", 1200}, {"12.-", 1200},
        {"1.234", 123},                                 // a lone "." is a mark
        {"1.234.567", 123},                             // further pieces ignored
        {"-12,5 EUR", -1250}, {"1,5", 150}, {"12,505", 1250}, {"1,239", 123},
        {"-,5", -50}, {"-0,50", -50}, {".5", 50},        // negative zero and no whole part
        {",5.3", 30},                                   // leading "," stays, mark "."
        {"12,50-", 1250},                               // a trailing "-" has no effect
        {"  19 %", 1900},
        {"21474836,47", INT32_MAX}, {"-21474836,47", -INT32_MAX},
        // Too large for 32-bit hundredths: refused as 0, never wrapped.
        {"21474836,48", 0}, {"-21474836,48", 0}, {"21474837", 0},
        {"99999999999999999999999999,99", 0}, {"123456789012345678901234567890", 0},
        {"-99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBetrag(c.text), c.want) << (c.text ? c.text : "(null)");
    // The caller can tell a refused amount from a 0 typed.
    for (const auto& [text, refused] : {std::pair{"21474836,48", true}, std::pair{"-99999999999999999999", true},
                                        std::pair{"0,00", false}, std::pair{"", false}}) {
        bool tooLarge = !refused;
        EXPECT_EQ(ParseBetrag(text, &tooLarge), 0) << text;
        EXPECT_EQ(tooLarge, refused) << text;
    }
}

// One rule reads every amount that is written: typed into a field or
// written by a bank. They differ only where the marks alone cannot tell.
TEST_F(Money, ReadBetragText)
{
    constexpr int64_t kKein = -1, kGross = -2;   // BetragLesung::KeinBetrag, ::ZuGross
    struct Case { const char* text; int64_t getippt; int64_t datei; };
    const Case cases[] = {
        {"12,50", 1250, 1250}, {" -12,5 ", -1250, -1250}, {"+12", 1200, 1200}, {",5", 50, 50},
        {"1.234,56", 123456, 123456}, {"1 234,56", 123456, 123456}, {"1 234 567", 123456700, 123456700},
        {"12,-", 1200, 1200}, {"12,--", 1200, 1200}, {"12.", 1200, 1200}, {"-0,05", -5, -5},
        {"1,234.56", kKein, 123456},   // typed, the program's mark "," decides
        {"1.234", kKein, 123400},      // typed, three fraction digits; a bank's thousands
        {"1.234.567", kKein, 123456700},
        {"1,234,567", kKein, kKein},   // a file groups by "," only where it shows "." (below)
        {"12,50-", kKein, -1250},      // a bank's debit
        {"12,50+", kKein, 1250}, {"1.234,56+", kKein, 123456},   // and credit
        {"+12,50+", kKein, kKein}, {"-12,50+", kKein, kKein}, {"12,50+-", kKein, kKein}, {"12,50 +", kKein, kKein},
        {"12,340", kKein, kKein},      // a third fraction digit, be it 0: "1,000" may be a thousand
        {"1.23,45", kKein, kKein}, {"12.34,56", kKein, kKein}, {"1234.567,89", kKein, kKein},
        {"12 50", kKein, kKein}, {"1  234", kKein, kKein}, {"1 234.567,89", kKein, kKein},
        {"12,345", kKein, kKein}, {"0.123", kKein, kKein}, {"1,,5", kKein, kKein}, {"- 5", kKein, kKein},
        {"+5-", kKein, kKein}, {"12,---", kKein, kKein}, {"1e3", kKein, kKein}, {"", kKein, kKein}, {"-", kKein, kKein},
        {"21.474.836,47", INT32_MAX, INT32_MAX}, {"-21474836,47", -INT32_MAX, -INT32_MAX},
        {"21.474.836,48", kGross, kGross}, {"000000000000012,00", 1200, 1200},   // zeros are no size
        {"999999999999999999999", kGross, kGross},
    };
    for (const Case& c : cases) {
        for (const BetragHerkunft h : {BetragHerkunft::Getippt, BetragHerkunft::Datei}) {
            const int64_t want = h == BetragHerkunft::Getippt ? c.getippt : c.datei;
            int32_t betrag = 4711;
            const BetragLesung got = ReadBetragText(c.text, h, betrag);
            const BetragLesung wantLesung = want == kKein    ? BetragLesung::KeinBetrag
                                            : want == kGross ? BetragLesung::ZuGross
                                                             : BetragLesung::Gelesen;
            EXPECT_EQ(got, wantLesung) << c.text << (h == BetragHerkunft::Datei ? " (file)" : " (typed)");
            EXPECT_EQ(betrag, wantLesung == BetragLesung::Gelesen ? want : 4711) << c.text;
        }
    }
    // Typed where the program's mark is ".": the comma groups.
    GetDecimalMark(".");
    int32_t betrag = 0;
    EXPECT_EQ(ReadBetragText("1,234.56", BetragHerkunft::Getippt, betrag), BetragLesung::Gelesen);
    EXPECT_EQ(betrag, 123456);
    EXPECT_EQ(ReadBetragText("1.234,56", BetragHerkunft::Getippt, betrag), BetragLesung::KeinBetrag);
}

// A file's amounts are read by the decimal mark its amounts show: a mark
// alone before three digits groups where the file never writes it as its
// decimal mark (a "," only in a file that writes "."), else it has a third
// fraction digit and is no amount; nothing is guessed in a file that shows
// both.
TEST_F(Money, AFilesOwnDecimalMarkDecidesWhatAMarkAloneIs)
{
    constexpr int64_t kKein = -1;
    using D = DateiDezimalzeichen;
    const D kDateien[] = {D::Keines, D::Komma, D::Punkt, D::Beide};
    struct Case { const char* text; int64_t keines, komma, punkt, beide; };
    const Case cases[] = {
        {"1.234", 123400, 123400, kKein, kKein},           // German thousands
        {"1.234.567", 123456700, 123456700, kKein, kKein},
        {"1,234", kKein, kKein, 123400, kKein},             // English thousands
        {"1,000", kKein, kKein, 100000, kKein}, {"15,000", kKein, kKein, 1500000, kKein},
        {"12,500", kKein, kKein, 1250000, kKein}, {"-1,250", kKein, kKein, -125000, kKein},
        {"1,234,567", kKein, kKein, 123456700, kKein},
        {"0,123", kKein, kKein, kKein, kKein},              // no group starts with 0
        {"12,3456", kKein, kKein, kKein, kKein}, {"1.234,560", kKein, kKein, kKein, kKein},
        {"1,234.560", kKein, kKein, kKein, kKein},
        // What shows its decimal mark reads alike in every file.
        {"12,50", 1250, 1250, 1250, 1250}, {"12.50", 1250, 1250, 1250, 1250}, {"12,5", 1250, 1250, 1250, 1250},
        {"1.234,56", 123456, 123456, 123456, 123456}, {"1,234.56", 123456, 123456, 123456, 123456},
        {"1 234", 123400, 123400, 123400, 123400}, {"12", 1200, 1200, 1200, 1200},
    };
    for (const Case& c : cases) {
        const int64_t wants[] = {c.keines, c.komma, c.punkt, c.beide};
        for (size_t d = 0; d < std::size(kDateien); ++d) {
            int32_t betrag = 4711;
            const BetragLesung got = ReadBetragText(c.text, BetragHerkunft::Datei, betrag, kDateien[d]);
            EXPECT_EQ(got, wants[d] == kKein ? BetragLesung::KeinBetrag : BetragLesung::Gelesen) << c.text << " " << d;
            EXPECT_EQ(betrag, wants[d] == kKein ? 4711 : wants[d]) << c.text << " " << d;
            // A typed amount knows no file.
            int32_t getippt = 0, ohne = 0;
            EXPECT_EQ(ReadBetragText(c.text, BetragHerkunft::Getippt, getippt, kDateien[d]),
                      ReadBetragText(c.text, BetragHerkunft::Getippt, ohne)) << c.text;
            EXPECT_EQ(getippt, ohne) << c.text;
        }
    }
}

// The amounts of one file decide together how a mark alone before three
// digits reads in it, as a statement import gathers them: an amount shows
// its decimal mark by one or two digits after its last mark ("12,50",
// "12,50-", "1,234.5"), and one that shows none ("1.234", "12,-", "12",
// "12,345") leaves the file as the others make it. A German file's "1.234"
// is a thousand, an English file's "1,000"; a file of both guesses nothing.
TEST_F(Money, AFilesAmountsTogetherDecideWhatAMarkAloneIs)
{
    constexpr int64_t kKein = -1;
    struct Case {
        std::vector<const char*> datei;   // the file's other amounts
        const char* text;
        int64_t want;
    };
    const Case cases[] = {
        {{"12,50", "3,00"}, "1.234", 123400},
        {{"12,50", "3,00"}, "1,000", kKein},
        {{"12.50"}, "1,000", 100000},
        {{" 12.50 ", "1,234.5"}, "15,000", 1500000},
        {{"12.50"}, "1.234", kKein},
        {{"12,50-", "12,5"}, "1.234", 123400},    // a sign behind shows the mark still
        {{",5"}, "1,000", kKein},
        {{"12,50+", "7.25"}, "1.234", kKein},     // both marks: nothing guessed
        {{"12,50+", "7.25"}, "1,000", kKein},
        {{"12.50", "1,234.56"}, "1,234,567", 123456700},
        // Amounts that show no mark: a point alone groups, a comma does not.
        {{"1.234", "12,-", "12", "12,", "12."}, "1.234.567", 123456700},
        {{"1.234", "12,-", "12", "12,", "12."}, "1,000", kKein},
        {{"12,345", "12,5a", "abc", ""}, "1,000", kKein},
        {{"12,345", "12.50"}, "1,000", 100000},
        {{}, "1.234", 123400},
    };
    for (const Case& c : cases) {
        DateiDezimalzeichen datei = DateiDezimalzeichen::Keines;
        for (const char* betrag : c.datei)
            datei = AddShownMark(datei, ShownDecimalMark(betrag));
        int32_t betrag = 4711;
        const BetragLesung got = ReadBetragText(c.text, BetragHerkunft::Datei, betrag, datei);
        EXPECT_EQ(got, c.want == kKein ? BetragLesung::KeinBetrag : BetragLesung::Gelesen) << c.text;
        EXPECT_EQ(betrag, c.want == kKein ? 4711 : c.want) << c.text;
    }
    // A reader that does not know the file's marks yet is told which
    // amounts need them, to read those again once it does.
    const std::pair<const char*, bool> kNachDatei[] = {
        {"1.234", true}, {"1,000", true}, {"-1.234.567", true}, {"12,50", false}, {"1.234,56", false},
        {"1 234", false}, {"12", false}, {"1,2345", false}, {"12,-", false},
    };
    for (const auto& [text, nachDatei] : kNachDatei) {
        int32_t betrag = 0;
        bool gefragt = false;
        ReadBetragText(text, BetragHerkunft::Datei, betrag, DateiDezimalzeichen::Keines, &gefragt);
        EXPECT_EQ(gefragt, nachDatei) << text;
    }
}

TEST(LeadingInt, ReadsLikeAtoiWithoutOverflow)
{
    struct Case { const char* text; int32_t want; bool overflow; };
    const Case cases[] = {
        {"", 0, false}, {"abc", 0, false}, {"-", 0, false}, {"  42x", 42, false},
        {"+7", 7, false}, {"-2147483648", INT32_MIN, false}, {"2147483647", INT32_MAX, false},
        {"2147483648", INT32_MAX, true}, {"-2147483649", INT32_MIN, true},
        {"4294967297", INT32_MAX, true},                // would wrap to 1 in 32 bits
        {"00000000000000000000012", 12, false},         // leading zeros are no overflow
    };
    for (const Case& c : cases) {
        bool overflow = !c.overflow;
        EXPECT_EQ(ReadLeadingInt(c.text, &overflow), c.want) << c.text;
        EXPECT_EQ(overflow, c.overflow) << c.text;
    }
}

TEST(LeadingInt, SixtyFourBitsSaturateAtTheirEnds)
{
    struct Case { const char* text; int64_t want; bool overflow; };
    const Case cases[] = {
        {"", 0, false}, {" -42x", -42, false}, {"+7", 7, false},
        {"4294967297", 4294967297LL, false},
        {"9223372036854775807", INT64_MAX, false}, {"-9223372036854775808", INT64_MIN, false},
        {"9223372036854775808", INT64_MAX, true}, {"-9223372036854775809", INT64_MIN, true},
        {"123456789012345678901234567890", INT64_MAX, true},
        {"0000000000000000000000000000012", 12, false},
    };
    for (const Case& c : cases) {
        bool overflow = !c.overflow;
        EXPECT_EQ(ReadLeadingInt64(c.text, &overflow), c.want) << c.text;
        EXPECT_EQ(overflow, c.overflow) << c.text;
    }
}
