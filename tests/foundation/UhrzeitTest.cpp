/*
 * Checks a time of day held as hour and minute, where hour -1 with minute 0 means no time. Set and
 * Parse either take over a whole valid value or return false and leave the old one, which the
 * table tests show by starting from 7:05. The other tests cover the texts, which depend on the
 * process-wide language, the ordering, and reading the clock in a pinned time zone.
 */
#include "foundation/Uhrzeit.h"

#include <gtest/gtest.h>

#include "foundation/Translate.h"
#include "tests/foundation/TestClock.h"

TEST(Uhrzeit, Set)
{
    struct Case { int hour, minute; bool ok; };
    const Case cases[] = {
        {23, 59, true}, {0, 0, true}, {-1, 0, true},   // (-1, 0) is no time
        {-1, 5, false}, {24, 0, false}, {12, 60, false}, {-2, 0, false}, {5, -1, false},
    };
    for (const Case& c : cases) {
        CUhrzeit t;
        // A known time comes first, so that a refused pair such as (12, 60) is seen to change
        // neither the hour nor the minute.
        t.Set(7, 5);
        EXPECT_EQ(t.Set(c.hour, c.minute), c.ok) << c.hour << ":" << c.minute;
        EXPECT_EQ(t.GetHour(), c.ok ? c.hour : 7);
        EXPECT_EQ(t.GetMinute(), c.ok ? c.minute : 5);
    }
    CUhrzeit t;
    EXPECT_FALSE(t.IsSet());  // a new value is no time
}

TEST(Uhrzeit, Parse)
{
    struct Case { const char* text; bool ok; int hour, minute; };
    // Without a separator the last two of three or four digits are the minutes: "930" is 9:30, and
    // "2400" is hour 24 and refused. A single digit is an hour.
    const Case cases[] = {
        {"930", true, 9, 30}, {"0930", true, 9, 30}, {"9", true, 9, 0},
        {"9.30", true, 9, 30}, {"9:30", true, 9, 30}, {"23:59", true, 23, 59},
        {"", true, -1, 0},                      // empty: no time, accepted
        {"-1:0", true, -1, 0},
        {"24:00", false, 7, 5}, {"12:60", false, 7, 5}, {"2400", false, 7, 5},
        {"-3", false, 7, 5},                    // negative hours fail the unsigned test
        {"99999999999:00", false, 7, 5},        // no wrap-around into a valid hour
        {"abc", true, 0, 0},                    // reads as hour 0, as typed
    };
    for (const Case& c : cases) {
        CUhrzeit t;
        t.Set(7, 5);
        EXPECT_EQ(t.Parse(c.text), c.ok) << c.text;
        EXPECT_EQ(t.GetHour(), c.hour) << c.text;
        EXPECT_EQ(t.GetMinute(), c.minute) << c.text;
    }
}

TEST(Uhrzeit, TextsAndOrder)
{
    CUhrzeit t;
    EXPECT_EQ(t.Format(), "");
    EXPECT_EQ(t.FormatUhr(), "");
    t.Set(7, 5);
    EXPECT_EQ(t.Format(), "07:05");
    EXPECT_EQ(t.FormatUhr(), "07:05 Uhr");
    SetSprachIndex(3);  // French writes hours as 7h05
    EXPECT_EQ(t.Format(), "7h05");
    // The language is shared by the whole process, so it goes back to German before other tests
    // run.
    SetSprachIndex(0);

    CUhrzeit none;
    CUhrzeit midnight;
    midnight.Set(0, 0);
    // No time sorts before 0:00, the earliest valid time.
    EXPECT_TRUE(none.IsBefore(midnight));
    EXPECT_TRUE(t.IsAfter(midnight));
    CUhrzeit later;
    later.Set(7, 6);
    EXPECT_TRUE(later.IsAfter(t));
    EXPECT_FALSE(t.IsAfter(t));

    CUhrzeit copy;
    copy.CopyFrom(t);
    EXPECT_EQ(copy, t);
}

TEST(Uhrzeit, SetNowReadsTheLocalClock)
{
    PinnedClock clock(2024, 7, 1, 6, 45, 0, "Asia/Kolkata");  // UTC+5:30
    CUhrzeit t;
    t.SetNow();
    // 06:45 plus 5:30 is 12:15: the minutes add up to 75 and carry into the hour.
    EXPECT_EQ(t.GetHour(), 12);
    EXPECT_EQ(t.GetMinute(), 15);
}
