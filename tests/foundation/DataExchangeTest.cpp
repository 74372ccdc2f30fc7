#include "foundation/DataExchange.h"

#include <gtest/gtest.h>

#include "foundation/Money.h"
#include "tests/foundation/TestClock.h"

namespace {

class DataExchange : public ::testing::Test {
protected:
    void TearDown() override { GetDecimalMark(","); }
};

} // namespace

TEST_F(DataExchange, DatumEdit)
{
    PinnedClock clock(2024, 5, 31, 10, 0);
    CDatum d{7, 7, 2007};
    EXPECT_TRUE(ReadDatumEdit("29.2.2024", d));
    EXPECT_EQ(d, CDatum(29, 2, 2024));
    EXPECT_EQ(DatumEditText(d), "29.02.2024");

    // Empty is no date; a text that is no date is refused and changes nothing.
    struct Case { const char* text; bool read; bool set; };
    const Case kCases[] = {{"", true, false},          {nullptr, true, false},     {"  ", true, false},
                           {"31.2.2024", false, true}, {"Januar", false, true},    {"2024-13-01", false, true},
                           {"32.12.2026", false, true}};
    for (const Case& c : kCases) {
        CDatum x{7, 7, 2007};
        EXPECT_EQ(ReadDatumEdit(c.text, x), c.read) << (c.text ? c.text : "(null)");
        EXPECT_EQ(x.IsSet(), c.set) << (c.text ? c.text : "(null)");
        EXPECT_EQ(DatumEditText(x), c.set ? "07.07.2007" : "");
    }
}

// A receipt number is digits alone; anything else is refused and changes
// nothing, never read as the number it begins or ends with.
TEST_F(DataExchange, BelegEdit)
{
    struct Case { const char* text; bool read; int32_t want; };
    const Case kCases[] = {{"", true, 0},                 {nullptr, true, 0},        {"  ", true, 0},
                           {"17", true, 17},              {" 0042 ", true, 42},      {"0", true, 0},
                           {"2147483647", true, 2147483647},
                           {"B1", false, 7},              {"1B", false, 7},          {"12 a", false, 7},
                           {"-3", false, 7},              {"+3", false, 7},          {"1.5", false, 7},
                           {"2147483648", false, 7},      {"99999999999", false, 7}};
    for (const Case& c : kCases) {
        int32_t beleg = 7;
        EXPECT_EQ(ReadBelegEdit(c.text, beleg), c.read) << (c.text ? c.text : "(null)");
        EXPECT_EQ(beleg, c.want) << (c.text ? c.text : "(null)");
    }
}

TEST_F(DataExchange, EditTexts)
{
    struct Case { CString got; const char* want; };
    const Case cases[] = {
        {PercentEditText(700), "7,00 %"},
        {PercentEditText(-5), "-0,05 %"},
        {PercentEditText(1900), "19,00 %"},
        {PercentOptionalEditText(-1), ""},
        {PercentOptionalEditText(0), "0,00 %"},
        {BetragWithUnitEditText(123456), "1234,56 "},          // no unit: the blank stays
        {BetragWithUnitEditText(123456, "EUR"), "1234,56 EUR"},
        {BetragWaehrungEditText(-5, "", "EUR"), "-0,05 EUR"},   // empty: the default
        {BetragWaehrungEditText(100, "CHF", "EUR"), "1,00 CHF"},
        {IntWithUnitEditText(12, "Tage"), "12 Tage"},
        {IntOrEmptyEditText(0), ""},
        {IntOrEmptyEditText(-3), ""},
        {IntOrEmptyEditText(42), "42"},
        {BetragEditText(123456, "EUR"), "1.234,56 EUR"},
        {BetragEditText(-5, ""), "-0,05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);

    GetDecimalMark(".");
    EXPECT_EQ(PercentEditText(1900), "19.00 %");
}

TEST_F(DataExchange, ReadSimpleEdits)
{
    EXPECT_EQ(ReadPercentEdit("19 %"), 1900);
    EXPECT_EQ(ReadPercentEdit("7,5%"), 750);
    EXPECT_EQ(ReadPercentOptionalEdit(""), -1);
    EXPECT_EQ(ReadPercentOptionalEdit("0,00 %"), 0);
    EXPECT_EQ(ReadPercentOptionalEdit("19,00 %"), 1900);
    EXPECT_EQ(ReadIntOrEmptyEdit(""), 0);
    EXPECT_EQ(ReadIntOrEmptyEdit("42 Tage"), 42);
    EXPECT_EQ(ReadIntWithUnitEdit("-12 Monate"), -12);
    EXPECT_EQ(ReadIntWithUnitEdit("99999999999 Tage"), INT32_MAX);  // saturated, not wrapped
    EXPECT_EQ(ReadBetragWithUnitEdit("1234,56 EUR"), 123456);
}

TEST_F(DataExchange, ReadBetragEdit)
{
    struct Case { const char* mark; const char* text; int32_t want; };
    const Case cases[] = {
        {",", "1.234.567,89", 123456789},   // grouping dots go
        {",", "1.234,56 EUR", 123456},
        {",", "12,345", 1234},              // further digits ignored
        {",", "5", 500},
        {",", "12.5", 1250},                // a lone "." is the separator
        {",", "-0,5", -50},                 // negative zero
        {",", "+12", 1200},
        {",", "1.234.567", 123456},         // dots only: all but the last piece
        {",", "12,", 1200},
        {",", "", 0},
        {".", "1,234.56", 123456},          // with the mark "." the commas go
        {".", "1.234,56", 123},             // the comma goes, "." separates: 1,23
        {",", "99999999999999,99", 0},      // too large: 0, never wrapped
        {",", "21474836,47", INT32_MAX},
    };
    for (const Case& c : cases) {
        GetDecimalMark(c.mark);
        EXPECT_EQ(ReadBetragEdit(c.text), c.want) << c.mark << " " << c.text;
        bool tooLarge = true;
        ReadBetragEdit(c.text, &tooLarge);
        EXPECT_EQ(tooLarge, CString(c.text) == "99999999999999,99") << c.text;
    }
}

TEST_F(DataExchange, IsBetragEditText)
{
    struct Case { const char* text; const char* unit; bool ok; };
    const Case cases[] = {
        {"", "EUR", true}, {"   ", "%", true}, {" EUR", "EUR", true},   // empty: no amount, taken
        {"1.234,56 EUR", "EUR", true}, {" 11,90eur ", "EUR", true},
        {"5 \x80", "EUR", true}, {"5 EUR", "\x80", true},           // the euro by code or sign
        {"-5,00", "EUR", true}, {"+12", nullptr, true}, {",5", nullptr, true},
        {"12,-", "EUR", true}, {"12.-", "EUR", true}, {"12,", nullptr, true},
        {"19 %", "%", true}, {"7,5%", "%", true},
        {"12x", "EUR", false}, {"1O0", nullptr, false},            // a letter
        {"abc", nullptr, false}, {"EUR", nullptr, false}, {"-", nullptr, false},   // no digit
        {"12,50-", nullptr, false}, {"1-2", nullptr, false},       // a sign inside or at the end
        {"1,,5", nullptr, false}, {"12 50", nullptr, false},       // two marks, two numbers
        {"5 USD", "EUR", false}, {"5 \x80", "CHF", false},          // another unit
        {"19 % USt", "%", false}, {"AT", "%", false},
        {"1.234.567,89", nullptr, true}, {"1234,5", nullptr, true},   // grouped before the mark
        {"1.234", "EUR", false}, {"12,345", nullptr, false},          // a third decimal is never dropped
        {"1.234.567", nullptr, false}, {"1,234.56", nullptr, false},  // a mark guessed
        {"1,2,3", nullptr, false}, {"1,23.4", nullptr, false},
    };
    GetDecimalMark(",");
    for (const Case& c : cases)
        EXPECT_EQ(IsBetragEditText(c.text, c.unit), c.ok) << c.text << " " << (c.unit ? c.unit : "(none)");
    // Where the program's mark is ".", "," groups.
    GetDecimalMark(".");
    EXPECT_TRUE(IsBetragEditText("1,234.56", nullptr));
    EXPECT_FALSE(IsBetragEditText("1.234,56", nullptr));
    GetDecimalMark(",");
}

// A typed amount is taken only when it reads as written, and then both
// readers behind the fields give that value: grouping marks stand before
// groups of exactly three digits (a blank groups too), "12,--" is whole
// units.
TEST_F(DataExchange, AnAmountTakenReadsAsTyped)
{
    struct Case { const char* text; const char* unit; bool ok; int32_t betrag; };
    const Case cases[] = {
        {"1 234,56", nullptr, true, 123456},            // grouped by a blank
        {"-1 234 567,89 EUR", "EUR", true, -123456789},
        {"1 234", nullptr, true, 123400},
        {"12,--", "EUR", true, 1200}, {"12.--", nullptr, true, 1200}, {"12,-", nullptr, true, 1200},
        {"1.234.567,89", nullptr, true, 123456789}, {"1.234,5", nullptr, true, 123450},
        {"12,5", nullptr, true, 1250}, {"0,05", nullptr, true, 5}, {"+12", nullptr, true, 1200},
        {"1.23,45", nullptr, false, 0},       // a group of two after a grouping mark
        {"12.34,56", nullptr, false, 0}, {"1234.567,89", nullptr, false, 0},   // a first group of four
        {"0.123,45", nullptr, false, 0},      // no group begins with 0
        {"1.2345", nullptr, false, 0},        // four fraction digits
        {"1 23,45", nullptr, false, 0}, {"12 50", nullptr, false, 0}, {"1  234", nullptr, false, 0},
        {"1 234.567,89", nullptr, false, 0},  // grouped by a blank and a mark
        {"1 234,567", nullptr, false, 0}, {"12,---", nullptr, false, 0}, {"- 12", nullptr, false, 0},
    };
    GetDecimalMark(",");
    for (const Case& c : cases) {
        EXPECT_EQ(IsBetragEditText(c.text, c.unit), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(ParseBetrag(c.text), c.betrag) << c.text;
        EXPECT_EQ(ReadBetragEdit(c.text), c.betrag) << c.text;
    }
    // Where the program's mark is ".", "," groups: by three digits as well.
    GetDecimalMark(".");
    EXPECT_TRUE(IsBetragEditText("1 234.56", nullptr));
    EXPECT_EQ(ReadBetragEdit("1 234.56"), 123456);
    EXPECT_FALSE(IsBetragEditText("1,23.45", nullptr));
    GetDecimalMark(",");
}

TEST_F(DataExchange, ReadBetragWaehrungEdit)
{
    struct Case { const char* text; int32_t betrag; const char* waehrung; };
    const Case cases[] = {
        {"1.234,56 EUR", 123456, "EUR"},
        {"  12,50  ", 1250, "EUR"},         // no second word: the default
        {"12,50 CHF", 1250, "CHF"},
        {"", 0, "EUR"},
    };
    for (const Case& c : cases) {
        int32_t betrag = -1;
        CString waehrung("XXX");
        ReadBetragWaehrungEdit(c.text, betrag, waehrung, "EUR");
        EXPECT_EQ(betrag, c.betrag) << c.text;
        EXPECT_EQ(waehrung, c.waehrung) << c.text;
    }
}

TEST_F(DataExchange, ComboLookups)
{
    const std::vector<DWORD_PTR> data = {1200 * 256 + 3, 8400 * 256, 1200 * 256 + 7};
    EXPECT_EQ(FindItemDataIndex(data, 1200), 0);   // the low byte is ignored
    EXPECT_EQ(FindItemDataIndex(data, 8400), 1);
    EXPECT_EQ(FindItemDataIndex(data, 4711), -1);  // no item: none selected
    EXPECT_EQ(FindItemDataIndex({}, 1200), -1);
    EXPECT_EQ(KontoFromItemData(8400 * 256 + 255), 8400);

    const std::vector<CString> texts = {"7", "19 %", "0"};
    EXPECT_EQ(FindNumberIndex(texts, 19), 1);
    EXPECT_EQ(FindNumberIndex(texts, 0), 2);
    EXPECT_EQ(FindNumberIndex(texts, 16), -1);
}
