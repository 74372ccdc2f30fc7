/*
 * Pins down the sort keys made from cell texts and the row orders built on them. An order lists
 * row indexes, smallest key first: the values 3, 1, 2 give 1, 2, 0. Sorts without tie keys put
 * equal rows in reverse row order, while SortColumnKeys goes by tie key and then by rising row. A
 * descending order mirrors the ascending one exactly, ties included. The column sorts refill the
 * order object passed in, so the tests reuse one object from call to call.
 */
#include "foundation/SortKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "foundation/TrailingNumber.h"

namespace {
CStringArray Texts(std::initializer_list<const char*> list)
{
    CStringArray a;
    for (const char* s : list)
        a.Add(s);
    return a;
}

std::vector<int> Rows(const CRowOrder& order)
{
    return order.vec();
}

using Order = std::vector<int>;
} // namespace

TEST(SortKeys, KeysOfEveryKind)
{
    EXPECT_EQ(SortKeyText("\xc4pfel"), "aepfel");
    EXPECT_EQ(SortKeyText("Caf\xe9"), "cafe");
    struct Num { const char* text; int32_t key; };
    // The separators drop out of the key, so 1.234,56 becomes 123456. Text without digits gives 0,
    // and a minus behind digits ends the number: 12-3 gives 12.
    for (const Num& c : {Num{"1.234,56 EUR", 123456}, Num{"-12,50", -1250}, Num{"ohne", 0}, Num{"12-3", 12}})
        EXPECT_EQ(SortKeyNumber(c.text), c.key) << c.text;
    EXPECT_EQ(SortKeyDate("14.03.2025", true), 20250314u);
    EXPECT_EQ(SortKeyDate("", true), 0u);
    EXPECT_EQ(SortKeyDate("kein Datum", false), 0u);
    // With false the key is the clock reading as a number (09:30 is 930), and an empty cell shares
    // 0 with midnight. With true it counts minutes, 9 * 60 + 30 = 570, and an empty cell gets -1
    // to stay apart from midnight.
    EXPECT_EQ(SortKeyTime("", false), 0);
    EXPECT_EQ(SortKeyTime("00:00", false), 0);
    EXPECT_EQ(SortKeyTime("", true), -1);
    EXPECT_EQ(SortKeyTime("09:30", false), 930);
    EXPECT_EQ(SortKeyTime("09:30", true), 570);
    // 305 for the 5th of March stands in front of the digits for the year, so month and day
    // outrank it.
    EXPECT_EQ(SortKeyDayOfYear("05.03.1990"), 305190);
    struct Trail { const char* text; int32_t n; };
    // The first run of digits counts, wherever it stands: "12 34" gives 12, and text behind the
    // number is ignored.
    for (const Trail& c : {Trail{"Beleg 17", 17}, Trail{"Rechnung 2023 (Kopie)", 2023}, Trail{"ohne", 0},
                           Trail{"12 34", 12}, Trail{"", 0}, Trail{"R-0042", 42}})
        EXPECT_EQ(GetTrailingNumber(c.text), c.n) << c.text;
}

TEST(SortKeys, IndexSorts)
{
    const int32_t a[] = {3, 1, 2};
    EXPECT_EQ(SortIndexInts(a, 3), (Order{1, 2, 0}));
    const int32_t same[] = {5, 5};
    EXPECT_EQ(SortIndexInts(same, 2), (Order{1, 0}));  // equal keys reversed
    EXPECT_TRUE(SortIndexInts(a, 1).empty());        // nothing for fewer than two
    const uint32_t u[] = {0x80000000u, 1};
    // Compared as signed numbers, 0x80000000 would be negative and the result 0, 1.
    EXPECT_EQ(SortIndexUInts(u, 2), (Order{1, 0}));      // compared unsigned
    EXPECT_EQ(SortIndexStrings(Texts({"b", "B", "a"})), (Order{1, 2, 0}));  // capitals first
    // The number decides first, so "x 1" leads. Among the 2s the text decides, A before B, and the
    // two equal "A 2" rows come out reversed, 3 before 1.
    EXPECT_EQ(SortIndexTrailingNumbers(Texts({"B 2", "A 2", "x 1", "A 2"})), (Order{2, 3, 1, 0}));

    CDateArray dates;
    dates.Add(20240101);
    EXPECT_EQ(dates.SortIndex(), (Order{0}));  // one date gives the permutation 0
    dates.Add(20230505);
    EXPECT_EQ(dates.SortIndex(), (Order{1, 0}));
    // The stored number 20230505 comes back as day, month and year, and sorting has left the dates
    // in the order they were added.
    EXPECT_EQ(dates.GetDatum(1), (CDatum{5, 5, 2023}));
}

TEST(SortKeys, IndexSortsOrderTheSameAtAnySize)
{
    // Mixed case and digits: the order must not change when a list grows past
    // the size where a different method might take over.
    std::mt19937 rng(7);
    const char* words[] = {"Zebra", "apfel", "Birne", "zeder", "10", "9", "Mango", "mango", "", "Ähre"};
    for (const int n : {5, 99, 100, 101, 500}) {
        CStringArray texts;
        std::vector<int32_t> ints;
        for (int i = 0; i < n; ++i) {
            texts.Add(words[rng() % 10]);
            ints.push_back(static_cast<int32_t>(rng() % 50) - 25);
        }
        const std::vector<int> s = SortIndexStrings(texts);
        const std::vector<int> k = SortIndexInts(ints.data(), n);
        ASSERT_EQ(static_cast<int>(s.size()), n);
        for (int i = 1; i < n; ++i) {
            // Neighbours must be strictly ordered, by text and then by higher row first. No row
            // can therefore appear twice, and n entries mean that each row is present.
            const int cmp = texts[s[i - 1]].Compare(texts[s[i]]);
            EXPECT_TRUE(cmp < 0 || (cmp == 0 && s[i - 1] > s[i])) << n << " at " << i;
            EXPECT_TRUE(ints[k[i - 1]] < ints[k[i]] || (ints[k[i - 1]] == ints[k[i]] && k[i - 1] > k[i]))
                << n << " at " << i;
        }
    }
}

TEST(SortKeys, ColumnSorts)
{
    CRowOrder order;
    SortColumnText(Texts({"\xc4pfel", "Afrika", "Aal"}), order);
    EXPECT_EQ(Rows(order), (Order{2, 0, 1}));  // Aal, Äpfel (aepfel), Afrika

    SortColumnNumber(Texts({"10,00", "-5", "2"}), order);
    EXPECT_EQ(Rows(order), (Order{1, 2, 0}));

    // Day of year: by month and day first, the year decides last.
    SortColumnDate2(Texts({"06.03.1980", "05.03.1990", "05.03.1980"}), order);
    EXPECT_EQ(Rows(order), (Order{2, 1, 0}));

    SortColumnTime(Texts({"10:00", "", "00:00"}), true, order);
    EXPECT_EQ(Rows(order), (Order{2, 1, 0}));  // empty and 00:00 share key 0 (reversed)
    CTieKeys none;
    SortColumnTimeKeyed(Texts({"10:00", "00:00", ""}), true, none, order);
    EXPECT_EQ(Rows(order), (Order{2, 1, 0}));  // with tie keys no time comes first

    SortColumnTrailingNumber(Texts({"Beleg 10", "Beleg 9", "Beleg 100"}), false, order);
    EXPECT_EQ(Rows(order), (Order{2, 0, 1}));

    for (const bool asc : {true, false}) {
        // The order still holds rows from the call before, so an empty column has to clear it.
        SortColumnText(CStringArray(), order);
        EXPECT_TRUE(order.IsEmpty());
        SortColumnDate(Texts({"01.01.2024"}), asc, order);
        EXPECT_EQ(Rows(order), (Order{0}));
    }
}

TEST(SortKeys, DateColumnOverSeveralYears)
{
    const CStringArray texts = Texts({"03.02.2024", "15.06.2022", "", "01.01.2024", "31.12.2022"});
    CRowOrder order;
    SortColumnDate(texts, true, order);
    EXPECT_EQ(Rows(order), (Order{2, 1, 4, 3, 0}));  // no date first, then 2022, then 2024
    SortColumnDate(texts, false, order);
    EXPECT_EQ(Rows(order), (Order{0, 3, 4, 1, 2}));  // exactly reversed

    const CStringArray oneYear = Texts({"03.02.2024", "01.01.2024", "03.02.2024"});
    SortColumnDate(oneYear, true, order);
    // Rows 0 and 2 hold the same date: reversed when ascending, and so in row order when
    // descending.
    EXPECT_EQ(Rows(order), (Order{1, 2, 0}));
    SortColumnDate(oneYear, false, order);
    EXPECT_EQ(Rows(order), (Order{0, 2, 1}));

    // A cell that is no date gets no date's key, not its neighbour's.
    SortColumnDate(Texts({"01.01.2024", "kein Datum", "01.01.2020"}), true, order);
    EXPECT_EQ(Rows(order), (Order{1, 2, 0}));
}

TEST(SortKeys, TieBreakKeysSettleEqualRows)
{
    CTieKeys tie;
    for (const uint64_t k : {30u, 10u, 20u})
        tie.Add(k);
    const CStringArray same = Texts({"5", "5", "5", "1"});  // the fourth row has no tie key: 0
    CRowOrder order;
    SortColumnNumberKeyed(same, true, tie, order);
    // Row 3 has the smallest key. The three equal rows follow by tie key: 10 (row 1), 20 (row 2),
    // 30 (row 0).
    EXPECT_EQ(Rows(order), (Order{3, 1, 2, 0}));
    SortColumnNumberKeyed(same, false, tie, order);
    EXPECT_EQ(Rows(order), (Order{0, 2, 1, 3}));
    SortColumnTextKeyed(Texts({"b", "a", "B"}), tie, order);
    EXPECT_EQ(Rows(order), (Order{1, 2, 0}));  // b and B share key b: tie 20 before 30
    SortColumnDateKeyed(Texts({"01.01.2024", "01.01.2024", "31.12.2023"}), true, tie, order);
    EXPECT_EQ(Rows(order), (Order{2, 1, 0}));
    SortColumnDate2Keyed(Texts({"01.02.2024", "01.01.2025", "01.02.2020"}), tie, order);
    EXPECT_EQ(Rows(order), (Order{1, 2, 0}));
    SortColumnTrailingNumberKeyed(Texts({"A 2", "B 2", "C 1"}), true, tie, order);
    // The tie key settles the two 2s, not the text: "B 2" has 10 and "A 2" has 30.
    EXPECT_EQ(Rows(order), (Order{2, 1, 0}));
}

// A long keyed sort orders by key, tie key and row whatever the keys and tie
// keys hold: rising tie keys (a list filled in record order), mixed ones,
// tie keys and key spreads past 32 bits, negative keys, missing tie keys.
TEST(SortKeys, KeyedSortOfManyRowsOrdersByKeyTieAndRow)
{
    // Keys are drawn from keyLow up to, but not including, keyLow + keyRange. The first `ties`
    // rows get a tie key. tieRange matters only when rising is false.
    struct Case { const char* name; int64_t keyLow, keyRange; bool rising; uint64_t tieRange; int ties; };
    const Case kCases[] = {
        {"dates, rising ids", 20240101, 1300, true, 1u << 20, 3000},
        {"dates, mixed ids", 20240101, 1300, false, 50, 3000},
        {"amounts, mixed ids", -20000, 40000, false, 1u << 20, 3000},
        {"amounts, rising ids", -20000, 40000, true, 1u << 20, 3000},
        {"ids past 32 bits", 0, 10, false, uint64_t(1) << 40, 3000},
        {"spread past 32 bits", -(int64_t(1) << 40), int64_t(1) << 41, true, 1000, 3000},
        {"missing tie keys", 0, 5, true, 100, 1500},
    };
    std::mt19937_64 random(7);
    for (const Case& c : kCases) {
        const int n = 3000;
        std::vector<int64_t> keys(n);
        CTieKeys tie;
        uint64_t last = 0;
        for (int i = 0; i < n; ++i) {
            keys[size_t(i)] = c.keyLow + int64_t(random() % uint64_t(c.keyRange));
            // Rising tie keys grow by 0 to 2, so repeats occur and the row must decide. Mixed ones
            // start at half of tieRange: a range of 50 gives 25 to 74, and one of 2^40 puts them
            // all past 32 bits.
            if (i < c.ties)
                tie.Add(c.rising ? (last += random() % 3) : random() % c.tieRange + (c.tieRange >> 1));
        }
        std::vector<int> want(n);
        for (int i = 0; i < n; ++i)
            want[size_t(i)] = i;
        const auto tieOf = [&tie](int i) { return i < tie.GetSize() ? tie[i] : uint64_t(0); };
        // The expected order comes from a plain comparison sort. Ending on the row number leaves
        // no two rows equal, so std::sort, which is not stable, has just one possible result.
        std::sort(want.begin(), want.end(), [&](int a, int b) {
            if (keys[size_t(a)] != keys[size_t(b)])
                return keys[size_t(a)] < keys[size_t(b)];
            return tieOf(a) != tieOf(b) ? tieOf(a) < tieOf(b) : a < b;
        });
        CRowOrder order;
        ASSERT_TRUE(SortColumnKeys(keys, true, &tie, order));
        EXPECT_EQ(Rows(order), want) << c.name;
        ASSERT_TRUE(SortColumnKeys(keys, false, &tie, order));
        EXPECT_EQ(Rows(order), Order(want.rbegin(), want.rend())) << c.name;
    }
}
