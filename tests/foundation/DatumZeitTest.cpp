/*
 * Checks CDatumZeit with tables of inputs and expected results: validity, text forms, the two
 * parsers, calendar arithmetic, zone conversion and time fetched from a service. Each row runs on
 * its own object, so rows don't depend on each other. Tests that need the current time first
 * replace the clock or the zone, and only then call SetNow, SetNowUtc or FetchTrusted. The clock
 * source and the time service are shared settings outside the objects, so the tests that set them
 * directly also reset them at their end.
 */
#include "foundation/DatumZeit.h"

#include <gtest/gtest.h>

#include "foundation/TrustedTime.h"
#include "foundation/Uhrzeit.h"
#include "tests/foundation/TestClock.h"

namespace {
// Prefilled into a target before a call, so that a value left untouched can be told from one that
// was emptied.
const CDatumZeit kUnchanged{7, 7, 2007, 7, 7, 7};
}

TEST(DatumZeit, Validity)
{
    struct Case { CDatumZeit v; bool valid; };
    // The all-zero value counts as valid although day 0 and month 0 lie outside the ranges; it
    // stands for "empty". Otherwise the years 1600 to 3000 are accepted, both ends included.
    const Case cases[] = {
        {{}, true},
        {{1, 1, 1599, 0, 0, 0}, false}, {{1, 1, 1600, 0, 0, 0}, true},
        {{31, 12, 3000, 23, 59, 59}, true}, {{1, 1, 3001, 0, 0, 0}, false},
        {{30, 2, 2024, 0, 0, 0}, true},  // days are checked 1..31 only
        {{1, 13, 2024, 0, 0, 0}, false}, {{1, 1, 2024, 24, 0, 0}, false},
        {{1, 1, 2024, 0, 60, 0}, false}, {{1, 1, 2024, 0, 0, 60}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.IsValid(), c.valid) << c.v.Format().GetString();

    // The target starts filled, so the check shows that copying an invalid value empties it
    // instead of keeping the old contents.
    CDatumZeit x = kUnchanged;
    x.CopyFrom(CDatumZeit{1, 13, 2024, 0, 0, 0});
    EXPECT_TRUE(x.IsEmpty());
}

TEST(DatumZeit, TextsAndParts)
{
    EXPECT_EQ(CDatumZeit().Format(), "0000-00-00 00:00:00");
    const CDatumZeit v{5, 1, 2024, 7, 30, 9};
    EXPECT_EQ(v.Format(), "2024-01-05 07:30:09");
    EXPECT_EQ(v.FormatUser(), "05.01.2024 07:30 Uhr");
    // The zero date gives no date text and hour 25 no time text, which leaves just the blank
    // between them, without "Uhr".
    EXPECT_EQ(CDatumZeit(0, 0, 0, 25, 0, 0).FormatUser(), " ");  // neither part
    EXPECT_EQ(v.GetDatum(), CDatum(5, 1, 2024));
    // CDatum has a narrower range: the year 2101 is valid in CDatumZeit, yet the date taken from
    // it is not set, so callers have to ask IsSet.
    EXPECT_FALSE(CDatumZeit(5, 1, 2101, 0, 0, 0).GetDatum().IsSet());

    CDatumZeit p;
    p.FromPacked(v.ToPackedDate(), v.ToPackedTime());
    EXPECT_EQ(p, v);
    p.FromPacked(0, 0);
    EXPECT_TRUE(p.IsEmpty());

    // IsAfter is strict, while IsNotBefore also accepts equality.
    EXPECT_TRUE(v.IsAfter(CDatumZeit{5, 1, 2024, 7, 30, 8}));
    EXPECT_FALSE(v.IsAfter(v));
    EXPECT_TRUE(v.IsNotBefore(v));
    // Day, month and time are all smaller on the left; the year has to decide first.
    EXPECT_TRUE(CDatumZeit(1, 1, 2025, 0, 0, 0).IsAfter(CDatumZeit{31, 12, 2024, 23, 59, 59}));
}

TEST(DatumZeit, ParseFixed)
{
    struct Case { const char* text; CDatumZeit want; };
    // The length of the text selects what is read: 10 characters give a date, 16 add hour and
    // minute, 19 or more add seconds. A fitting length with values out of range empties the
    // target, whereas an unfitting length leaves it as it was.
    const Case cases[] = {
        {"2024-02-30", {30, 2, 2024, 0, 0, 0}},            // day 30 is within 1..31
        {"2024-13-01", {}},                                // invalid: emptied
        {"2024-01-05 07:30", {5, 1, 2024, 7, 30, 0}},
        {"2024-01-05 07:30:09", {5, 1, 2024, 7, 30, 9}},
        {"2024-01-05T07:30:09Z", {5, 1, 2024, 7, 30, 9}},  // longer: first 19
        {"2999-01-05 07:30", {}},                          // year beyond 2998
        {"2024-01-05 24:30", {}},
        {"2024-01-05 0", kUnchanged},                      // 12 characters: untouched
        {"", kUnchanged},
    };
    for (const Case& c : cases) {
        CDatumZeit v = kUnchanged;
        v.ParseFixed(c.text);
        EXPECT_EQ(v, c.want) << c.text;
    }
}

TEST(DatumZeit, Parse)
{
    struct Case { const char* text; bool ok; CDatumZeit want; };
    // Unlike ParseFixed, this parser takes parts without leading zeros, and a missing minute or
    // second becomes 0. Every failure here returns false and empties the target, even for an empty
    // text.
    const Case cases[] = {
        {"2024-1-5", true, {5, 1, 2024, 0, 0, 0}},
        {"2024-01-05 7:30", true, {5, 1, 2024, 7, 30, 0}},
        {"2024-01-05 7:30:15", true, {5, 1, 2024, 7, 30, 15}},
        {"2024-01-05 7", true, {5, 1, 2024, 7, 0, 0}},
        {"2024-01", false, {}},                     // not three date parts
        {"2024-01-05-1", false, {}},
        {"2024-01-05 25:00", false, {}},            // not valid: empty
        {"", false, {}},
        {"05.01.2024", false, {}},
    };
    for (const Case& c : cases) {
        CDatumZeit v = kUnchanged;
        EXPECT_EQ(v.Parse(c.text), c.ok) << c.text;
        EXPECT_EQ(v, c.want) << c.text;
    }
}

TEST(DatumZeit, CarryAndBorrow)
{
    struct Add { CDatumZeit from; int64_t seconds; CDatumZeit want; };
    // 23:30 plus 3600 seconds passes midnight, and the carry runs on through day, month and year
    // to 1 January 2025. As 2024 is a leap year, 28 February is followed by the 29th and a full
    // year takes 366 days.
    const Add adds[] = {
        {{31, 12, 2024, 23, 30, 0}, 3600, {1, 1, 2025, 0, 30, 0}},
        {{28, 2, 2024, 23, 59, 59}, 1, {29, 2, 2024, 0, 0, 0}},
        {{1, 1, 2024, 0, 0, 0}, 86400 * 366, {1, 1, 2025, 0, 0, 0}},
        {{1, 1, 2024, 12, 0, 0}, 59, {1, 1, 2024, 12, 0, 59}},
    };
    for (const Add& c : adds) {
        CDatumZeit v = c.from;
        v.AddSeconds(c.seconds);
        EXPECT_EQ(v, c.want) << c.from.Format().GetString() << " + " << c.seconds;
    }

    // Days and minutes are taken off together, and minutes may exceed a day: 60 * 25 is one day
    // and one hour, so 1 March 01:00 becomes 29 February 00:00. Subtracting a zone's offset turns
    // local time into UTC, hence the negative value that moves forward.
    struct Sub { CDatumZeit from; int days; int64_t minutes; CDatumZeit want; };
    const Sub subs[] = {
        {{1, 1, 2025, 0, 30, 0}, 0, 60, {31, 12, 2024, 23, 30, 0}},
        {{1, 3, 2024, 1, 0, 0}, 1, 0, {29, 2, 2024, 1, 0, 0}},
        {{1, 3, 2024, 1, 0, 0}, 0, 60 * 25, {29, 2, 2024, 0, 0, 0}},
        {{15, 6, 2024, 12, 0, 0}, 0, 330, {15, 6, 2024, 6, 30, 0}},  // a half-hour zone
        {{31, 12, 2024, 23, 30, 0}, 0, -60, {1, 1, 2025, 0, 30, 0}}, // west of UTC: forward
    };
    for (const Sub& c : subs) {
        CDatumZeit v = c.from;
        v.SubtractMinutes(c.days, c.minutes);
        EXPECT_EQ(v, c.want) << c.from.Format().GetString() << " - " << c.days << "d " << c.minutes << "min";
        // This alone would let 30 February pass, since days are checked against 31 in every month;
        // the comparison above is what proves the calendar right.
        EXPECT_TRUE(v.IsValid());
    }
}

TEST(DatumZeit, TimeZoneRules)
{
    // The numbers y to mi are the instant in UTC, offset is in minutes and positive east of UTC,
    // and local is the sum of both. In the autumn rows the local clock goes from 02:59 back to
    // 02:00 while UTC moves on by one minute.
    struct Case { const char* tz; int y, mo, d, h, mi; int offset; CDatumZeit local; };
    const Case cases[] = {
        {"Europe/Berlin", 2024, 1, 15, 12, 0, 60, {15, 1, 2024, 13, 0, 0}},
        {"Europe/Berlin", 2024, 7, 15, 12, 0, 120, {15, 7, 2024, 14, 0, 0}},   // summer time
        // The spring switch: 01:59:59 UTC is 03:59:59, before it 00:59 is 01:59.
        {"Europe/Berlin", 2024, 3, 31, 0, 59, 60, {31, 3, 2024, 1, 59, 0}},
        {"Europe/Berlin", 2024, 3, 31, 1, 0, 120, {31, 3, 2024, 3, 0, 0}},
        {"Europe/Berlin", 2024, 10, 27, 0, 59, 120, {27, 10, 2024, 2, 59, 0}},
        {"Europe/Berlin", 2024, 10, 27, 1, 0, 60, {27, 10, 2024, 2, 0, 0}},    // back to winter
        {"Asia/Kolkata", 2024, 1, 15, 20, 0, 330, {16, 1, 2024, 1, 30, 0}},    // half hour, next day
        {"Asia/Kathmandu", 2024, 1, 15, 12, 0, 345, {15, 1, 2024, 17, 45, 0}},
        {"America/New_York", 2024, 1, 15, 3, 0, -300, {14, 1, 2024, 22, 0, 0}}, // west: previous day
        {"UTC", 2024, 1, 15, 3, 0, 0, {15, 1, 2024, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so that each row runs under its own instant and zone.
        PinnedClock clock(c.y, c.mo, c.d, c.h, c.mi, 0, c.tz);
        EXPECT_EQ(GetUtcOffsetMinutes(), c.offset) << c.tz << " " << c.mo << "/" << c.d;

        CDatumZeit local;
        local.SetNow();
        EXPECT_EQ(local, c.local) << c.tz;
        CDatumZeit utc;
        utc.SetNowUtc();
        // The parentheses keep the preprocessor from splitting the braced list at its commas into
        // several macro arguments.
        EXPECT_EQ(utc, (CDatumZeit{c.d, c.mo, c.y, c.h, c.mi, 0})) << c.tz;
        EXPECT_TRUE(utc.UtcToLocal());
        EXPECT_EQ(utc, c.local) << c.tz;
    }

    ScopedTimeZone zone("Europe/Berlin");
    CDatumZeit empty;
    EXPECT_FALSE(empty.UtcToLocal());
    // The constructor stores fields that are out of range as given. A refused conversion returns
    // false and leaves them alone, where CopyFrom and the parsers would empty the value.
    CDatumZeit bad{1, 13, 2024, 0, 0, 0};
    EXPECT_FALSE(bad.UtcToLocal());
    EXPECT_EQ(bad, (CDatumZeit{1, 13, 2024, 0, 0, 0}));
}

TEST(DatumZeit, FetchTrusted)
{
    PinnedClock clock(2024, 5, 6, 8, 0, 0, "Europe/Berlin");  // local clock: 10:00:00
    const CDatumZeit localClock{6, 5, 2024, 10, 0, 0};
    // primary and fallback are the texts the two servers answer with; an empty one plays a server
    // that gives no answer. When ok is false the value is still usable, as it holds the local
    // clock.
    struct Case { const char* primary; const char* fallback; bool ok; CDatumZeit want; };
    const Case cases[] = {
        {"", "2024-05-06 10:11:12", true, {6, 5, 2024, 12, 11, 12}},  // fallback, UTC+2
        {"2024-05-06 10:11:12", "", true, {6, 5, 2024, 12, 11, 12}},
        {"2015-12-31 23:59:59", "", false, localClock},              // too early a year
        {"2024-05-06 10:11:1", "", false, localClock},               // 18 characters
        {"", "", false, localClock},                                 // both unreachable
        {"2016 and no date-time", "", false, localClock},            // no date-time: the clock
        {"2024-05-06 22:30:00 UTC", "", true, {7, 5, 2024, 0, 30, 0}},
    };
    for (const Case& c : cases) {
        std::vector<CString> asked;
        // One address ends in a slash and the other doesn't; the requests checked below must have
        // exactly one before the script name. The function refers to asked and c, which live for
        // one pass only, so it must not be called after that pass.
        SetTrustedTimeService({"https://time.example/", "https://time2.example",
                               [&](const CString& url) {
                                   asked.push_back(url);
                                   return CString(url.Find("time2") >= 0 ? c.fallback : c.primary);
                               }});
        CDatumZeit v;
        EXPECT_EQ(v.FetchTrusted(), c.ok) << c.primary << "|" << c.fallback;
        EXPECT_EQ(v, c.want) << c.primary << "|" << c.fallback;
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "https://time.example/getutctime.php");
        // The second server need not be asked when the first one's answer will do.
        if (asked.size() > 1) {
            EXPECT_EQ(asked[1], "https://time2.example/getutctime.php");
        }
    }
    // Also drops the function from the last pass, whose references are no longer valid.
    SetTrustedTimeService({});
    CDatumZeit v;
    EXPECT_FALSE(v.FetchTrusted());  // not configured: the local clock
    EXPECT_EQ(v, localClock);
}

TEST(DatumZeit, UnreadableClock)
{
    // std::time reports failure as -1. The date then becomes 0 and the time parts -1, which can't
    // be mistaken for midnight.
    SetClockSource([] { return static_cast<std::time_t>(-1); });
    CDatumZeit v;
    v.SetNow();
    EXPECT_EQ(v, (CDatumZeit{0, 0, 0, -1, -1, -1}));
    CUhrzeit t;
    t.SetNow();
    EXPECT_EQ(t.GetHour(), -1);
    EXPECT_EQ(t.GetMinute(), -1);
    // Takes the failing source out again, as it would otherwise outlast this test.
    SetClockSource(nullptr);
}
