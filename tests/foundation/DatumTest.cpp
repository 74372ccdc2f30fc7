/*
 * Checks CDatum through tables of cases: setting and packing, comparison, day, month and week
 * arithmetic, text output and the various parsers. A date may store a day its month lacks, so
 * results are compared by their readings and the stored day is asserted on its own. Setter and
 * parser cases start from 7.7.2007, which tells a refusal that keeps the old value from one that
 * clears it. Missing parts of a typed date come from the clock, so those tests need a PinnedClock
 * before they parse. The date format is also set outside the date, by a ScopedDatumFormat that
 * must live while a case runs.
 */
#include "foundation/Datum.h"

#include <gtest/gtest.h>

#include "foundation/Translate.h"
#include "foundation/Today.h"
#include "platform/Cp1252.h"
#include "tests/foundation/TestClock.h"

namespace {

// Dates are compared by their readings; the stored day is checked apart.
::testing::AssertionResult Is(const CDatum& d, int day, int month, int year)
{
    // GetDay gives the day limited to its month, so a stored 31 April passes as 30 April. An unset
    // expectation can be passed too, by way of its own readings.
    if (d.GetDay() == day && d.GetMonth() == month && d.GetYear() == year)
        return ::testing::AssertionSuccess();
    // The message shows the stored day, not the compared one: a stored 31 April is printed as 31
    // although the comparison saw 30.
    return ::testing::AssertionFailure() << d.GetStoredDay() << "." << d.GetMonth() << "." << d.GetYear();
}

} // namespace

// Two outcomes are told apart: a day too large is limited and accepted, while day 0, a month
// outside 1 to 12 or a year out of range returns false and leaves the date alone.
TEST(Datum, SetDate)
{
    struct Case { int d, m, y; bool ok; CDatum want; };
    // The two-digit rule turns at 50: 50 becomes 2050, 51 becomes 1951. Other parsers have a
    // different turning point, so these rows hold for SetDate and what relies on it.
    const Case cases[] = {
        {31, 4, 2024, true, {30, 4, 2024}},     // limited to the month's length
        {99, 1, 2024, true, {31, 1, 2024}},
        {29, 2, 1900, true, {29, 2, 1900}},     // every fourth year is a leap year
        {29, 2, 2100, true, {29, 2, 2100}},
        {29, 2, 2023, true, {28, 2, 2023}},
        {1, 1, 50, true, {1, 1, 2050}},         // two-digit years
        {1, 1, 51, true, {1, 1, 1951}},
        {1, 1, 0, true, {1, 1, 2000}},
        {0, 4, 2024, false, {7, 7, 2007}},      // refused: the old value stays
        {1, 13, 2024, false, {7, 7, 2007}},
        {1, 0, 2024, false, {7, 7, 2007}},
        {1, 1, 2101, false, {7, 7, 2007}},
        {1, 1, -1, false, {7, 7, 2007}},        // negative years compare as huge
    };
    for (const Case& c : cases) {
        CDatum d{7, 7, 2007};
        EXPECT_EQ(d.SetDate(c.d, c.m, c.y), c.ok) << c.d << "." << c.m << "." << c.y;
        // Since readings are compared, this would accept a stored 31 April as well as a stored 30.
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.d << "." << c.m << "." << c.y;
    }
}

TEST(Datum, RawPackedAndNumberForms)
{
    CDatum d;
    // The single number is read as decimal yyyymmdd: 20240315 is year 2024, month 03, day 15.
    d.Assign(20240315);
    EXPECT_TRUE(Is(d, 15, 3, 2024));
    d.Assign(31, 4, 2024);
    EXPECT_TRUE(Is(d, 30, 4, 2024));
    d.Assign(0, 4, 2024);
    EXPECT_FALSE(d.IsSet());  // Assign clears before it sets

    // SetRaw skips the limit to the month's length. ToNumber then writes the stored day, 20240132,
    // while GetDay reads 31, so the number is no substitute for the effective date.
    d.SetRaw(32, 1, 2024);    // 32 is kept, readings limit it
    EXPECT_EQ(d.GetStoredDay(), 32);
    EXPECT_EQ(d.GetDay(), 31);
    EXPECT_EQ(d.ToNumber(), 20240132);
    // The date still holds 32 January 2024 here, so being unset afterwards shows that a year out
    // of range clears the old value.
    d.SetRaw(1, 1, 3000);
    EXPECT_FALSE(d.IsSet());

    // The day lies in the low byte, the month in the next one and the year from bit 16 up: 15
    // March 2024 is 15 + 3 * 256 + 2024 * 65536 = 132645647.
    struct Packed { uint32_t value; bool set; int day, month, year; };
    const Packed packed[] = {
        {0, false, 0, 0, 0},
        {15 | 3 << 8 | 2024u << 16, true, 15, 3, 2024},
        {31 | 12 << 8 | 2100u << 16, true, 31, 12, 2100},
        {1 | 1 << 8 | 2101u << 16, false, 0, 0, 0},          // beyond 2100
        {32 | 1 << 8 | 2024u << 16, false, 0, 0, 0},
        {1 | 13 << 8 | 2024u << 16, false, 0, 0, 0},
    };
    for (const Packed& p : packed) {
        // Starting from a set date shows that a bad packed value clears it, unlike SetDate, which
        // keeps the old date. Day 32 is refused here although SetRaw takes it.
        CDatum x{9, 9, 1999};
        x.FromPacked(p.value);
        EXPECT_EQ(x.IsSet(), p.set) << p.value;
        // Going back to the packed form is checked for accepted values; a refused one leaves
        // nothing to compare.
        if (p.set) {
            EXPECT_TRUE(Is(x, p.day, p.month, p.year));
            EXPECT_EQ(x.ToPacked(), p.value);
        }
    }
    EXPECT_EQ(CDatum().ToNumber(), 0);
}

TEST(Datum, ComparisonUsesTheEffectiveDay)
{
    // The constructor keeps 31 as the stored day. Comparing stored days would make this date
    // differ from 30 April; the comparisons have to go by the limited day.
    const CDatum april31{31, 4, 2024};
    EXPECT_TRUE(april31.IsEqual(CDatum(30, 4, 2024)));
    EXPECT_TRUE(april31.IsBefore(CDatum(1, 5, 2024)));
    EXPECT_TRUE(CDatum().IsBefore(CDatum(1, 1, 1900)));  // no date lies before all
    EXPECT_TRUE(CDatum(1, 2, 2024).IsAfter(CDatum(31, 1, 2024)));
    EXPECT_TRUE(CDatum(1, 1, 2025).IsNotBefore(CDatum(1, 1, 2025)));
    EXPECT_TRUE(CDatum(1, 1, 2025).IsNotAfter(CDatum(2, 1, 2025)));
    EXPECT_TRUE(CDatum(1, 1, 2025).IsNotEqual(CDatum(2, 1, 2025)));
    EXPECT_TRUE(CDatum(31, 12, 2024) < CDatum(1, 1, 2025));
}

TEST(Datum, DayArithmetic)
{
    struct Case { CDatum from; int add; CDatum want; };
    // The expected days follow from the leap rule: 1.1.2000 to 1.1.2100 is 100 * 365 + 25 leap
    // days = 36525. Going 366 days back from 15.6.2024 lands on the same day of 2023, because
    // 29.2.2024 lies between.
    const Case cases[] = {
        {{28, 2, 2024}, 1, {29, 2, 2024}},
        {{28, 2, 2023}, 1, {1, 3, 2023}},
        {{31, 12, 2024}, 1, {1, 1, 2025}},
        {{1, 1, 2025}, -1, {31, 12, 2024}},
        {{1, 3, 2100}, -1, {29, 2, 2100}},     // 2100 is a leap year here
        {{15, 6, 2024}, 365, {15, 6, 2025}},
        {{15, 6, 2024}, -366, {15, 6, 2023}},
        {{1, 1, 2000}, 36525, {1, 1, 2100}},    // long spans take the fast path
        {{1, 1, 2100}, -36525, {1, 1, 2000}},
        {{31, 4, 2024}, 0, {1, 5, 2024}},       // stored day 31 in April carries
    };
    for (const Case& c : cases) {
        CDatum d = c.from;
        d.AddDays(c.add);
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << FormatDatum(c.from).GetString() << " + " << c.add;
    }
    CDatum far{1, 1, 2000};
    // INT32_MIN has no positive counterpart in 32 bits, so an implementation that negates the
    // count must guard against it. Just the date staying set is asserted, not which date results.
    far.AddDays(INT32_MIN);  // no overflow, no endless loop
    EXPECT_TRUE(far.IsSet());

    EXPECT_EQ((CDatum{1, 3, 2024}.DaysSince(CDatum{1, 2, 2024})), 29);
    // One day to 1.1.2024 and the 366 days of 2024 make 367.
    EXPECT_EQ((CDatum{1, 1, 2025}.DaysSince(CDatum{31, 12, 2023})), 367);
    EXPECT_EQ((CDatum{5, 5, 2024}.DaysSince(CDatum{5, 5, 2024})), 0);
    // 31 days of January, 29 of February and the first of March make 61.
    EXPECT_EQ((CDatum{1, 3, 2024}.DayOfYear()), 61);
    EXPECT_EQ((CDatum{31, 12, 2023}.DayOfYear()), 365);
}

TEST(Datum, MonthArithmetic)
{
    CDatum d{31, 5, 2024};
    // SubMonths changes month and year and leaves the day alone, so going back from 31 May stores
    // 31 April. The lines below follow that one date through reading, formatting, comparison and
    // AddDays, and depend on their order.
    d.SubMonths(1);
    EXPECT_EQ(d.GetStoredDay(), 31);           // the stored day is kept ...
    EXPECT_TRUE(Is(d, 30, 4, 2024));            // ... every reading says 30
    EXPECT_EQ(FormatDatum(d), "30.04.2024");
    EXPECT_TRUE(d.IsEqual(CDatum{30, 4, 2024}));
    // Adding nothing is not without effect: AddDays counts from the stored day, and 31 April
    // carries over to 1 May.
    d.AddDays(0);                               // ... and AddDays works on 31
    EXPECT_TRUE(Is(d, 1, 5, 2024));

    struct Sub { CDatum from; int n; CDatum want; };
    // Fourteen months back from March 2024 is one year, to March 2023, then two months, to January
    // 2023.
    const Sub subs[] = {
        {{15, 1, 2024}, 1, {15, 12, 2023}},
        {{15, 3, 2024}, 14, {15, 1, 2023}},     // whole years first
        {{15, 3, 2024}, 24, {15, 3, 2022}},
        {{15, 3, 2024}, 0, {15, 3, 2024}},
    };
    for (const Sub& c : subs) {
        CDatum x = c.from;
        x.SubMonths(c.n);
        EXPECT_TRUE(Is(x, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.n;
    }

    struct Between { CDatum a, b; int months; };
    // A month counts once its day is reached. From 1.1.2023 to 31.12.2024 is 23, as the 24th month
    // ends on 1.1.2025. From 31 January to 29 February is 1 because both are last days, while 30
    // January is not one and gives 0.
    const Between between[] = {
        {{31, 1, 2024}, {29, 2, 2024}, 1},      // last day to last day
        {{15, 1, 2024}, {14, 2, 2024}, 0},
        {{15, 1, 2024}, {15, 2, 2024}, 1},
        {{14, 2, 2024}, {15, 1, 2024}, 0},      // either order
        {{1, 1, 2023}, {31, 12, 2024}, 23},
        {{30, 1, 2024}, {29, 2, 2024}, 0},      // only last day to last day is whole
    };
    for (const Between& c : between)
        EXPECT_EQ(c.a.MonthsBetween(c.b), c.months) << FormatDatum(c.a).GetString() << " " << FormatDatum(c.b).GetString();

    struct Back { CDatum from; int days, months, years; CDatum want; };
    // Months go before days. From 31 March, one month back gives a stored 31 February, read as 29,
    // and the day back then gives 28; taking the day first would give 29.
    const Back backs[] = {
        {{15, 3, 2024}, 0, 3, 0, {15, 12, 2023}},
        {{15, 3, 2024}, 0, 15, 0, {15, 12, 2022}},
        {{15, 3, 2024}, 0, 0, 1, {15, 3, 2023}},
        {{1, 3, 2024}, 1, 0, 0, {29, 2, 2024}},
        {{31, 3, 2024}, 1, 1, 0, {28, 2, 2024}}, // effective 29 Feb, then a day back
        {{15, 1, 2024}, 20, 0, 0, {26, 12, 2023}},
    };
    for (const Back& c : backs) {
        CDatum x = c.from;
        x.Subtract(c.days, c.months, c.years);
        EXPECT_TRUE(Is(x, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear()))
            << c.days << " " << c.months << " " << c.years;
    }

    CDatum y{31, 12, 2024};
    y.AddDaysYears(1, 0);
    EXPECT_TRUE(Is(y, 1, 1, 2025));
    y.AddDaysYears(0, 3);
    EXPECT_TRUE(Is(y, 1, 1, 2028));
}

// Weekdays run from 0 for Monday to 6 for Sunday, and -1 stands for no date.
TEST(Datum, WeekdaysAndWeeks)
{
    struct Case { CDatum d; int weekday; int week; };
    // Counting 29.2.1900 as a day puts dates before it one weekday behind the Gregorian calendar,
    // and counting 29.2.2100 puts later ones one ahead. A week of -1 in a row means the week
    // number is not checked.
    const Case cases[] = {
        {{1, 1, 1900}, 6, -1},       // reported as Sunday: no century rule
        {{1, 3, 1900}, 3, -1},       // from here on the Gregorian weekdays
        {{1, 1, 2024}, 0, 1},
        {{29, 12, 2025}, 0, 1},      // belongs to week 1 of 2026
        {{31, 12, 2021}, 4, 52},
        {{1, 1, 2021}, 4, 53},       // belongs to 2020's last week
        {{3, 1, 2021}, 6, 53},
        {{4, 1, 2021}, 0, 1},
        {{31, 12, 2024}, 1, 1},
        {{28, 2, 2100}, 6, -1},
        {{1, 3, 2100}, 1, -1},       // reported as Tuesday
        {{1, 1, 1850}, 0, -1},       // before 1900: always 0
        {{}, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.d.GetWeekday(), c.weekday) << FormatDatum(c.d).GetString();
        if (c.week >= 0) {
            EXPECT_EQ(c.d.GetWeekNumber(), c.week) << FormatDatum(c.d).GetString();
        }
    }

    // Against the ISO calendar for every day of the common range.
    CDatum d{1, 3, 1900};
    // The C library is the independent reference here, so an error shared by the table and CDatum
    // would still show up.
    std::tm tm{};
    for (int i = 0; i < 73000 && d.IsBefore(CDatum{1, 3, 2100}); ++i, d.AddDays(1)) {
        tm = {};
        tm.tm_year = d.GetYear() - 1900;
        tm.tm_mon = d.GetMonth() - 1;
        tm.tm_mday = d.GetDay();
        tm.tm_hour = 12;
        // Called for its side effect: timegm fills in tm_wday and tm_yday, which strftime needs
        // for "%V". Without it the week would be worked out from zeros.
        timegm(&tm);
        char week[8];
        strftime(week, sizeof week, "%V", &tm);
        // tm_wday counts from Sunday as 0; adding 6 modulo 7 moves it to Monday as 0, so Sunday
        // becomes 6.
        ASSERT_EQ(d.GetWeekday(), (tm.tm_wday + 6) % 7) << FormatDatum(d).GetString();
        ASSERT_EQ(d.GetWeekNumber(), atoi(week)) << FormatDatum(d).GetString();
    }

    struct Weeks { int year, weeks; };
    // A year has 53 weeks when it begins on a Thursday, as 2026 does, or is a leap year beginning
    // on a Wednesday, as 2020 is. The row with 26 shows that a two-digit year is taken as 2026.
    const Weeks weeks[] = {{2020, 53}, {2026, 53}, {2025, 52}, {2015, 53}, {2024, 52}, {26, 53}};
    for (const Weeks& w : weeks)
        EXPECT_EQ(GetWeeksInYear(w.year), w.weeks) << w.year;

    struct Start { int year, week; CDatum monday; };
    const Start starts[] = {
        {2024, 1, {1, 1, 2024}}, {2024, 10, {4, 3, 2024}}, {2021, 1, {4, 1, 2021}},
        {2026, 1, {29, 12, 2025}}, {2020, 53, {28, 12, 2020}},
    };
    for (const Start& s : starts) {
        // The date supplies the year and SetWeekStart replaces the rest. The Monday may fall in
        // the year before: week 1 of 2026 begins on 29.12.2025.
        CDatum x{15, 6, s.year};
        EXPECT_TRUE(x.SetWeekStart(s.week));
        EXPECT_TRUE(Is(x, s.monday.GetDay(), s.monday.GetMonth(), s.monday.GetYear())) << s.year << " " << s.week;
    }
}

TEST(Datum, Texts)
{
    // Day and month are both single digits and differ, so a missing leading zero or a swapped
    // order shows.
    const CDatum d{5, 3, 2024};
    struct Case { int format; const char* datum; const char* dayMonth; const char* lang; };
    const Case cases[] = {
        {0, "05.03.2024", "05.03", "Dienstag, 5. März 2024"},
        {1, "05-03-2024", "05-03", "Dienstag, 5. März 2024"},
        {2, "05/03/2024", "05/03", "Dienstag, 5. März 2024"},
        {3, "03/05/2024", "03/05", "Dienstag, März 5, 2024"},
        {4, "03-05-2024", "03-05", "Dienstag, März 5, 2024"},
        {5, "2024-03-05", "03-05", "Dienstag, 5. März 2024"},
        {9, "05.03.2024", "05.03", "Dienstag, 5. März 2024"},   // unknown: as 0
    };
    for (const Case& c : cases) {
        ScopedDatumFormat format(c.format);
        EXPECT_EQ(FormatDatum(d), c.datum) << c.format;
        EXPECT_EQ(d.FormatDayMonth(), c.dayMonth) << c.format;
        // The expected text is a UTF-8 literal, in which "ä" takes two bytes; the date's text is
        // in code page 1252, where it takes one. Comparing without the conversion would fail.
        EXPECT_EQ(d.FormatLong(), CString(Utf8ToCp1252(c.lang))) << c.format;
        // These three forms must not follow the user's format, so they are checked again under
        // each one.
        EXPECT_EQ(d.FormatDotted(), "05.03.2024");
        EXPECT_EQ(d.FormatIso(), "2024-03-05");
        EXPECT_EQ(d.FormatCompact(), "20240305");
    }
    // Without a date the display forms are empty, but the ISO and compact forms keep their width
    // with zeros. Code that tests for an empty text would take those for a date.
    const CDatum none;
    EXPECT_EQ(FormatDatum(none), "");
    EXPECT_EQ(none.FormatDotted(), "");
    EXPECT_EQ(none.FormatDayMonth(), "");
    EXPECT_EQ(none.FormatLong(), "");
    EXPECT_EQ(none.FormatIso(), "0000-00-00");
    EXPECT_EQ(none.FormatCompact(), "00000000");
    EXPECT_EQ(none.GetMonthName(), "");
    EXPECT_EQ(CDatum(31, 4, 2024).FormatIso(), "2024-04-30");  // the effective day

    // Indexes count from 0, and one out of range gives the first name. It does not wrap round: -1
    // gives Montag, not Sonntag.
    EXPECT_EQ(GetMonthNameByIndex(11), "Dezember");
    EXPECT_EQ(GetMonthNameByIndex(12), "Januar");
    EXPECT_EQ(GetWeekdayNameByIndex(6), "Sonntag");
    EXPECT_EQ(GetWeekdayNameByIndex(-1), "Montag");
}

TEST(Datum, ParseTypedDates)
{
    // The 31st is a telling day to pin: wherever today's day is filled into a shorter month, the
    // limit has to act.
    PinnedClock clock(2024, 5, 31, 10, 0);  // today: 31 May 2024
    struct Case { const char* text; bool ok; CDatum want; };
    // Parse is lenient: a day too large is cut to the month's end, 31.2.2024 giving 29 February.
    // In "20.12-10.1.2025" the start has no year; taking 2025 would put it after the end, so it
    // becomes 2024.
    const Case cases[] = {
        {"5", true, {5, 5, 2024}},                  // day of the current month
        {"0503", true, {5, 3, 2024}},               // ddmm: current year
        {"050324", true, {5, 3, 2024}},
        {"05032024", true, {5, 3, 2024}},
        {"12345", false, {7, 7, 2007}},             // 5 digits are no date
        {"", false, {7, 7, 2007}},
        {"5.3.", true, {5, 3, 2024}},
        {"5.3", true, {5, 3, 2024}},
        {"5.3.50", true, {5, 3, 1950}},             // the parser's own two-digit rule
        {"5.3.49", true, {5, 3, 2049}},
        {"1.1.199", true, {1, 1, 1999}},            // three digits: 1800 added
        {"1.1.210", true, {1, 1, 2010}},
        {"1.1.500", true, {1, 1, 2024}},            // still below 1000: current year
        {"1.1.0", true, {1, 1, 2024}},
        {"31.2.2024", true, {29, 2, 2024}},
        {"31.13.2024", false, {7, 7, 2007}},
        {"1.3.2024-31.3.2024", true, {1, 3, 2024}}, // a range gives its start
        {"20.12-10.1.2025", true, {20, 12, 2024}},  // across the turn of the year
        {"2024-02-30", true, {29, 2, 2024}},        // ISO, limited to the month
        {"2024-13-01", false, {7, 7, 2007}},        // refused: old value stays, reported false
        {"99999999999999.1.2024", true, {31, 1, 2024}},  // saturates like 99.1., never wraps
        {"Montag", false, {7, 7, 2007}},
    };
    for (const Case& c : cases) {
        CDatum d{7, 7, 2007};
        EXPECT_EQ(d.Parse(c.text), c.ok) << c.text;
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.text;
    }
}

// What a user types into a date field: the short forms are read as by
// Parse, but a day beyond its month or a text that is no date is refused,
// never made into another date (the month's last day, today's year).
TEST(Datum, ParseTyped)
{
    PinnedClock clock(2024, 5, 31, 10, 0);  // today: 31 May 2024
    struct Case { int format; const char* text; bool ok; CDatum want; };
    // Limiting is allowed for a day filled in from the clock, not for one typed: with the month
    // first, "4" on 31 May gives 30 April, but "4/31/2024" is refused.
    const Case cases[] = {
        {0, "14.3.2025", true, {14, 3, 2025}},
        {0, " 5.3. ", true, {5, 3, 2024}},          // blanks around, the year left out
        {0, "5", true, {5, 5, 2024}},
        {0, "0503", true, {5, 3, 2024}},
        {0, "29.2.2024", true, {29, 2, 2024}},
        {0, "1.3.2024-31.3.2024", true, {1, 3, 2024}},
        {0, "2024-02-29", true, {29, 2, 2024}},
        {0, "32.12.2026", false, {7, 7, 2007}},     // no 32nd: not the 31st
        {0, "31.4.2024", false, {7, 7, 2007}},
        {0, "29.2.2023", false, {7, 7, 2007}},
        {0, "2024-02-30", false, {7, 7, 2007}},
        {0, "31", true, {31, 5, 2024}},             // the day of the current month
        {0, "32", false, {7, 7, 2007}},
        {0, "1.1.500", false, {7, 7, 2007}},        // no year: not the current one
        {0, "15.12.abc", false, {7, 7, 2007}},
        {0, "1x.12.2024", false, {7, 7, 2007}},
        {0, "15..2024", false, {7, 7, 2007}},
        {0, "Montag", false, {7, 7, 2007}},
        {0, "", false, {7, 7, 2007}},
        {3, "4", true, {30, 4, 2024}},              // month first: today's day, limited
        {3, "4/31/2024", false, {7, 7, 2007}},
        {2, "31/04/2024", false, {7, 7, 2007}},
        {2, "30/04/2024", true, {30, 4, 2024}},
    };
    for (const Case& c : cases) {
        ScopedDatumFormat format(c.format);
        CDatum d{7, 7, 2007};
        EXPECT_EQ(d.ParseTyped(c.text), c.ok) << c.format << " " << c.text;
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.format << " " << c.text;
    }
    // Reading typed text leaves the other readers as they are.
    CDatum d;
    // ParseTyped must leave no strictness behind: Parse still turns 31 April into 30 April after
    // all the strict calls above.
    EXPECT_TRUE(d.Parse("31.4.2024"));
    EXPECT_EQ(d, CDatum(30, 4, 2024));
}

TEST(Datum, ParseUserFormats)
{
    PinnedClock clock(2024, 5, 31, 10, 0);
    struct Case { int format; const char* text; bool ok; CDatum want; };
    // The same short year reads differently by format: "5-3-50" gives 2050 here, while the dotted
    // "5.3.50" gives 1950. A year of 0, as in "5/3/0", counts as left out and becomes the current
    // year.
    const Case cases[] = {
        {1, "5-3-50", true, {5, 3, 2050}},          // SetDate's two-digit rule
        {1, "05-03-2024", true, {5, 3, 2024}},
        {2, "05/03/2024", true, {5, 3, 2024}},
        {2, "5/3", true, {5, 3, 2024}},
        {2, "5", true, {5, 5, 2024}},
        {3, "03/05/2024", true, {5, 3, 2024}},
        {3, "3", true, {31, 3, 2024}},               // today's day of the month
        {4, "03-05-2024", true, {5, 3, 2024}},
        {5, "2024/03/05", true, {5, 3, 2024}},
        {5, "2024/03", false, {7, 7, 2007}},         // year first needs all parts
        {5, "2024-03-05", true, {5, 3, 2024}},       // ISO shortcut
        {1, "2024-02-31", true, {29, 2, 2024}},
        {1, "2024-13-05", false, {7, 7, 2007}},      // kept, but not reported as parsed
        {1, "05-03-2024 10:30", true, {5, 3, 2024}}, // a time part is dropped
        {2, "5/3/0", true, {5, 3, 2024}},
        {2, "5/3/1700", false, {7, 7, 2007}},
        {2, "", false, {7, 7, 2007}},
    };
    for (const Case& c : cases) {
        ScopedDatumFormat format(c.format);
        CDatum d{7, 7, 2007};
        EXPECT_EQ(d.Parse(c.text), c.ok) << c.format << " " << c.text;
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.format << " " << c.text;
    }
}

TEST(Datum, ParseFileForms)
{
    PinnedClock clock(2024, 5, 31, 10, 0);
    enum Kind { MonthFirst, Dotted, Iso, IsoOrCompact };
    struct Case { Kind kind; const char* text; bool ok; CDatum want; };
    // Failure leaves different states. The month-first and dotted readers keep the old date, while
    // the ISO readers clear it for a wrong shape; ParseIso keeps it when the shape is right but
    // the month is not. In the dotted form a year of 0 means 2000, where Parse takes the current
    // year.
    const Case cases[] = {
        {MonthFirst, "12/31/2023", true, {31, 12, 2023}},
        {MonthFirst, "12-31-23", true, {31, 12, 2023}},
        {MonthFirst, "2", true, {31, 2 - 0, 2024}},   // today's day, limited: 29.2.
        {MonthFirst, "", false, {7, 7, 2007}},
        {Dotted, "14.03.2025", true, {14, 3, 2025}},
        {Dotted, "14.03", true, {14, 3, 2024}},
        {Dotted, "14.03.0", true, {14, 3, 2000}},
        {Dotted, "", false, {7, 7, 2007}},
        {Iso, "20240305", true, {5, 3, 2024}},
        {Iso, "19000305", false, {}},                 // compact form: 1901..2100 only
        {Iso, "2024-03-05", true, {5, 3, 2024}},
        {Iso, "2024-3-05", true, {5, 3, 2024}},
        {Iso, "2024-3-5", false, {}},                 // 8 characters: read as yyyymmdd
        {Iso, "2024-13-05", false, {7, 7, 2007}},     // refused by SetDate: kept
        {Iso, "2024-03", false, {}},                  // wrong shape: cleared
        {Iso, "0-03-05", false, {}},
        {Iso, "", false, {}},
        {IsoOrCompact, "20240305", true, {5, 3, 2024}},
        {IsoOrCompact, "2024-03-05", true, {5, 3, 2024}},
        {IsoOrCompact, "2024-03-05 10:11:12", true, {5, 3, 2024}},
        {IsoOrCompact, "2024-03-00", false, {}},
        {IsoOrCompact, "2024-03-05T10", false, {}},
        {IsoOrCompact, "00000000", false, {}},
    };
    for (const Case& c : cases) {
        CDatum d{7, 7, 2007};
        bool ok = false;
        switch (c.kind) {
        case MonthFirst: ok = d.ParseMonthFirst(c.text); break;
        case Dotted: ok = d.ParseDotted(c.text); break;
        case Iso: ok = d.ParseIso(c.text); break;
        case IsoOrCompact: ok = d.ParseIsoOrCompact(c.text); break;
        }
        EXPECT_EQ(ok, c.ok) << c.kind << " " << c.text;
        // The result and the state are checked apart, since false can go with a date that is still
        // set.
        EXPECT_EQ(d.IsSet(), c.want.IsSet()) << c.kind << " " << c.text;
        EXPECT_TRUE(Is(d, c.want.GetDay(), c.want.GetMonth(), c.want.GetYear())) << c.kind << " " << c.text;
    }
}

TEST(Datum, TodayFollowsTheLocalZone)
{
    {
        // The pinned time is UTC: 23:30 is 00:30 the next day in Berlin. The block ends this clock
        // before the next one is pinned.
        PinnedClock clock(2024, 12, 31, 23, 30);    // already 1 January in Berlin
        EXPECT_TRUE(Is(GetToday(), 1, 1, 2025));
        CDatum d;
        d.SetToday();
        EXPECT_TRUE(Is(d, 1, 1, 2025));
    }
    // The same instant is 18:30 in New York, so the day is still 31 December.
    PinnedClock clock(2024, 12, 31, 23, 30, 0, "America/New_York");
    EXPECT_TRUE(Is(GetToday(), 31, 12, 2024));
}

TEST(Datum, Validity)
{
    struct Case { CDatum d; bool valid; int daysInMonth; };
    // A month without a length of its own, 0 or 13, counts 30 days, so DaysInMonth gives a usable
    // number even for an unset or invalid date.
    const Case cases[] = {
        {{}, true, 30},                    // no date is valid, its month 30 days
        {{29, 2, 2100}, true, 29},
        {{32, 1, 2024}, true, 31},         // the effective day counts
        {{1, 13, 2024}, false, 30},
        {{1, 1, 2101}, false, 31},
        {{1, 1, -5}, false, 31},           // negative years compare as huge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.d.IsValid(), c.valid) << c.d.GetStoredDay() << "." << c.d.GetMonth() << "." << c.d.GetYear();
        EXPECT_EQ(c.d.DaysInMonth(), c.daysInMonth);
    }
    CDatum d{15, 2, 2024};
    // SetDay stores the limited day, 40 becoming 29 and 0 becoming 1, so no overlong day is left
    // for AddDays to carry over.
    d.SetDay(40);
    EXPECT_EQ(d.GetStoredDay(), 29);
    d.SetDay(0);
    EXPECT_EQ(d.GetStoredDay(), 1);
    CDatum none;
    none.SetDay(5);                        // only a set date takes a day
    EXPECT_FALSE(none.IsSet());
}

TEST(Datum, UnreadableClockGivesNoDate)
{
    // -1 is what time() returns when it fails. Today must then be no date, not the day before 1970
    // began.
    SetClockSource([] { return static_cast<std::time_t>(-1); });
    EXPECT_FALSE(GetToday().IsSet());
    // The source outlives this test, so it has to be reset; otherwise later tests in the same
    // process would still get the failing clock.
    SetClockSource(nullptr);
    EXPECT_TRUE(GetToday().IsSet());
}
