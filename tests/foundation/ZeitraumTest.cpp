/*
 * Checks how a CZeitraum period is classed, captioned in German, stepped back and forth and set
 * from numbers or a menu id, and which entries the period menu offers. Expected periods are mostly
 * built through InitDMY and compared whole or by their two ends. Where the result depends on
 * today, a PinnedClock is created first, because the default period, the current month and the
 * menu are reckoned from the current date. Periods change in place, so the order of calls on one
 * object matters.
 */
#include "foundation/Zeitraum.h"

#include <gtest/gtest.h>

#include "platform/Cp1252.h"
#include "tests/foundation/TestClock.h"

namespace {

// Arguments run day, month, year for the start, then for the end. Three zeros stand for a missing
// date, so six zeros give a period with no dates at all.
CZeitraum Period(int d1, int m1, int y1, int d2, int m2, int y2)
{
    CZeitraum z;
    z.InitDMY(d1, m1, y1, d2, m2, y2);
    return z;
}

// Captions with umlauts, such as "März 2024", are written here as UTF-8 but compared as code page
// 1252, so they must be converted before the comparison.
CString Ansi(const char* utf8)
{
    return CString(Utf8ToCp1252(utf8));
}

} // namespace

TEST(Zeitraum, KindCaptionAndStep)
{
    struct Case {
        CZeitraum period;
        CZeitraum::Kind kind;
        const char* caption;
        bool forward;
        bool stepped;
        // The period expected after the step. When the step is refused it equals the starting
        // period, which proves that a refusal changes nothing.
        CZeitraum after;
    };
    // Full months, quarters, years and single days move by their own length. The other kinds move
    // to a whole calendar month next to the month of their start: 5 to 20 March goes back to 1 to
    // 29 February, and 15.12.2023 to 15.01.2024 goes forward to January 2024. The 2100 row expects
    // true with unchanged dates, so the return value alone does not tell whether the period moved.
    const Case cases[] = {
        {Period(1, 3, 2024, 31, 3, 2024), CZeitraum::kMonth, "März 2024", true, true, Period(1, 4, 2024, 30, 4, 2024)},
        {Period(5, 3, 2024, 20, 3, 2024), CZeitraum::kPartOfMonth, "5. - 20. März 2024", false, true,
         Period(1, 2, 2024, 29, 2, 2024)},
        {Period(1, 4, 2024, 30, 6, 2024), CZeitraum::kQuarter, "2. Quartal 2024", true, true,
         Period(1, 7, 2024, 30, 9, 2024)},
        {Period(1, 1, 2024, 31, 3, 2024), CZeitraum::kQuarter, "1. Quartal 2024", false, true,
         Period(1, 10, 2023, 31, 12, 2023)},                 // back across the year
        {Period(1, 5, 2024, 31, 7, 2024), CZeitraum::kOther, "01.05 - 31.07.2024", true, true,
         Period(1, 6, 2024, 30, 6, 2024)},                   // not a quarter: steps a month
        {Period(2, 4, 2024, 30, 6, 2024), CZeitraum::kOther, "02.04 - 30.06.2024", true, true,
         Period(1, 5, 2024, 31, 5, 2024)},
        {Period(1, 1, 2024, 31, 12, 2024), CZeitraum::kYear, "2024", true, true, Period(1, 1, 2025, 31, 12, 2025)},
        {Period(15, 12, 2023, 15, 1, 2024), CZeitraum::kAcrossYears, "15.12.2023 - 15.01.2024", true, true,
         Period(1, 1, 2024, 31, 1, 2024)},
        {Period(3, 6, 2024, 3, 6, 2024), CZeitraum::kDay, "Montag, 3. Juni 2024", true, true,
         Period(4, 6, 2024, 4, 6, 2024)},
        {Period(1, 1, 1990, 1, 1, 1990), CZeitraum::kDay, "Montag, 1. Januar 1990", false, false,
         Period(1, 1, 1990, 1, 1, 1990)},                    // refused: before 1990
        {Period(1, 2, 1990, 28, 2, 1990), CZeitraum::kMonth, "Februar 1990", false, true,
         Period(1, 1, 1990, 31, 1, 1990)},
        {Period(1, 1, 1990, 31, 1, 1990), CZeitraum::kMonth, "Januar 1990", false, false,
         Period(1, 1, 1990, 31, 1, 1990)},
        {Period(1, 1, 2100, 31, 12, 2100), CZeitraum::kYear, "2100", true, true,
         Period(1, 1, 2100, 31, 12, 2100)},                  // no year beyond 2100
    };
    for (const Case& c : cases) {
        CZeitraum z = c.period;
        // Kind and caption must be read before Step, which overwrites the dates in z.
        EXPECT_EQ(z.GetKind(), c.kind) << c.caption;
        EXPECT_EQ(z.GetCaption(), Ansi(c.caption));
        EXPECT_EQ(z.Step(c.forward), c.stepped) << c.caption;
        EXPECT_EQ(z, c.after) << c.caption << " -> " << z.GetCaption().GetString();
    }
}

TEST(Zeitraum, OpenEnd)
{
    CZeitraum z = Period(1, 3, 2024, 31, 3, 2024);
    z.SetOpenEnd(true);
    EXPECT_EQ(z.GetKind(), CZeitraum::kFromStart);
    EXPECT_EQ(z.GetCaption(), "Alles ab 01.03.2024");
    EXPECT_TRUE(z.Contains(CDatum(1, 1, 2030)));    // after the end, but open
    EXPECT_FALSE(z.Contains(CDatum(29, 2, 2024)));
    EXPECT_FALSE(z.Contains(CDatum()));               // no date is never inside
    EXPECT_TRUE(z.Step(true));                        // an open end stays open
    EXPECT_TRUE(z.IsOpenEnd());
    EXPECT_EQ(z.GetFrom(), CDatum(1, 4, 2024));

    CZeitraum noStart;
    // Zeros for the start leave only the upper bound, and that last day itself still counts as
    // inside.
    noStart.InitDMY(0, 0, 0, 31, 3, 2024);
    EXPECT_TRUE(noStart.Contains(CDatum(1, 1, 1950)));  // no lower bound
    EXPECT_TRUE(noStart.Contains(CDatum(31, 3, 2024)));
    EXPECT_FALSE(noStart.Contains(CDatum(1, 4, 2024)));
    EXPECT_FALSE(noStart.Contains(CDatum()));
}

TEST(Zeitraum, NumbersAndDefaults)
{
    // The clock has to be pinned before z is constructed, because the default constructor takes
    // its dates from today: 31 May less 30 days is 1 May.
    PinnedClock clock(2024, 5, 31, 10, 0);
    CZeitraum z;  // the last 30 days
    EXPECT_EQ(z.GetFrom(), CDatum(1, 5, 2024));
    EXPECT_EQ(z.GetTo(), CDatum(31, 5, 2024));

    z.SetFollowToday(true);
    // Dates travel as year * 10000 + month * 100 + day, so 20240131 is 31 January 2024.
    z.InitFromNumbers(20240101, 20240131);
    EXPECT_TRUE(z.IsFollowToday());  // kept by InitFromNumbers
    int32_t from = 0, to = 0;
    z.ToNumbers(from, to);
    EXPECT_EQ(from, 20240101);
    EXPECT_EQ(to, 20240131);

    // Relies on follow today still being on from above. An end equal to the pinned date opens the
    // period, and an earlier end closes it again.
    z.SetTo(CDatum(31, 5, 2024));
    EXPECT_TRUE(z.IsOpenEnd());      // follow today: the end is today
    z.SetTo(CDatum(30, 5, 2024));
    EXPECT_FALSE(z.IsOpenEnd());

    z.InitCurrentMonth();
    EXPECT_EQ(z, Period(1, 5, 2024, 31, 5, 2024));
    EXPECT_FALSE(z.IsFollowToday());
}

TEST(Zeitraum, MenuInMay)
{
    PinnedClock clock(2024, 5, 31, 10, 0);
    const std::vector<ZeitraumMenuEntry> menu =
        BuildZeitraumMenu(kZeitraumMenuAll | kZeitraumMenuQuarters | kZeitraumMenuDialog);
    std::vector<int> ids;
    std::vector<CString> texts;
    for (const ZeitraumMenuEntry& e : menu) {
        // Separators are recorded as -1, so one list checks both the entries and the places where
        // groups are divided.
        ids.push_back(e.separator ? -1 : e.id);
        texts.push_back(e.text);
    }
    // Ids 1 to 12 are the twelve months ending with the current one, here June 2023 to May 2024,
    // with a separator where the year changes. Quarter ids are year * 100 + first month, so 202404
    // is April to June 2024. Year ids are the plain year.
    const std::vector<int> want = {15, -1, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9, 10, 11, 12,
                                   -1, 202310, 202401, 202404, -1, 2022, 2023, 2024, -1, 14};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(texts[0], "Alles");
    EXPECT_EQ(texts[2], "Juni 2023");
    EXPECT_EQ(texts[14], "Mai 2024");
    EXPECT_EQ(texts[18], "2. Quartal 2024");
    EXPECT_EQ(texts[24], Ansi("Zeitraum wählen"));
    EXPECT_EQ(menu[24].image, 7);
    EXPECT_EQ(menu[2].image, 0);

    // Only the months without flags, and no leading separator in January.
    PinnedClock january(2024, 12, 15, 10, 0);
    const std::vector<ZeitraumMenuEntry> plain = BuildZeitraumMenu(0);
    // Pinned to December, the twelve months run from January to December of one year, so no
    // separator is added and the size is exactly 12.
    ASSERT_EQ(plain.size(), 12u);
    EXPECT_EQ(plain[0].text, "Januar 2024");
}

TEST(Zeitraum, MenuQuartersRunToNextMonth)
{
    struct Case { int month; int lastQuarterId; int lastYear; };
    // The last quarter offered is the one holding next month: March looks ahead to April and gives
    // 202404, while December reaches January and gives 202501, which also moves the last year to
    // 2025.
    const Case cases[] = {{3, 202404, 2024}, {12, 202501, 2025}, {5, 202404, 2024}, {6, 202407, 2024}};
    for (const Case& c : cases) {
        PinnedClock clock(2024, c.month, 15, 10, 0);
        const std::vector<ZeitraumMenuEntry> menu = BuildZeitraumMenu(kZeitraumMenuQuarters);
        ASSERT_GE(menu.size(), 4u);
        EXPECT_EQ(menu.back().id, c.lastYear) << c.month;
        // Three years and a separator follow the last quarter, which puts it fifth from the end.
        EXPECT_EQ(menu[menu.size() - 5].id, c.lastQuarterId) << c.month;
    }
}

TEST(Zeitraum, MenuChoices)
{
    PinnedClock clock(2024, 5, 31, 10, 0);
    struct Case { int id; bool ok; CZeitraum want; bool openEnd; };
    const Case cases[] = {
        {12, true, Period(1, 5, 2024, 31, 5, 2024), true},   // May 2024 ends today
        {11, true, Period(1, 4, 2024, 30, 4, 2024), false},
        {1, true, Period(1, 6, 2023, 30, 6, 2023), false},
        {202404, true, Period(1, 4, 2024, 30, 6, 2024), false},
        {202310, true, Period(1, 10, 2023, 31, 12, 2023), false},
        {2023, true, Period(1, 1, 2023, 31, 12, 2023), false},
        {2101, true, Period(0, 0, 0, 0, 0, 0), false},        // beyond 2100: no dates
        {14, false, Period(3, 3, 2003, 4, 4, 2004), false},   // the dialog is the caller's
        {13, false, Period(3, 3, 2003, 4, 4, 2004), false},
        {0, false, Period(3, 3, 2003, 4, 4, 2004), false},
    };
    for (const Case& c : cases) {
        // An unusual starting period shows whether a refused id, such as 14 or 0, leaves both
        // dates alone.
        CZeitraum z = Period(3, 3, 2003, 4, 4, 2004);
        // With follow today on, a choice ending on the pinned 31 May becomes open, while April,
        // ending on the 30th, stays closed.
        z.SetFollowToday(true);
        EXPECT_EQ(z.ApplyMenuChoice(c.id), c.ok) << c.id;
        EXPECT_EQ(z.GetFrom(), c.want.GetFrom()) << c.id;
        EXPECT_EQ(z.GetTo(), c.want.GetTo()) << c.id;
        EXPECT_EQ(z.IsOpenEnd(), c.openEnd) << c.id;
    }
    CZeitraum all = Period(1, 5, 2024, 31, 5, 2024);
    EXPECT_TRUE(all.ApplyMenuChoice(CZeitraum::kMenuAll));
    EXPECT_TRUE(all.IsOpenEnd());
    EXPECT_EQ(all.GetFrom(), CDatum(1, 5, 2024));  // the start stays
}

TEST(Zeitraum, ReportPeriodIsShared)
{
    CZeitraum& a = GetReportZeitraum();
    CZeitraum& b = GetReportZeitraum();
    // Comparing addresses shows that both calls return one object, so a change made through either
    // reference is seen through the other.
    EXPECT_EQ(&a, &b);
}
