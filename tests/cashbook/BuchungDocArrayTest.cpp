#include "cashbook/BuchungDocArray.h"

#include <gtest/gtest.h>

#include "cashbook/Buchung.h"

TEST(BuchungDocArray, FindsTheBookingOfADocument)
{
    BuchungDocArray docs;
    EXPECT_EQ(docs.FindByBuchung(100, CDatum(1, 5, 2024)), -1);  // empty
    docs.Add(1, CDatum(10, 5, 2024), -2500);
    docs.Add(2, CDatum(3, 5, 2024), 2500);
    docs.Add(3, CDatum(1, 5, 2024), 999);
    docs.Add(4, CDatum(20, 4, 2024), 2500);
    struct Case { int32_t betrag; CDatum datum; DWORD id; };
    const Case cases[] = {
        {2500, {4, 5, 2024}, 1},   // of 03.05. and 10.05. the later one
        {2500, {3, 5, 2024}, 2},   // on the day
        {2500, {1, 4, 2024}, 4},   // the earliest not before the date
        {2500, {11, 5, 2024}, 0},  // all before
        {999, {1, 5, 2024}, 3},
        {1000, {1, 1, 2024}, 0},   // no such amount
        {5000, {1, 1, 2024}, 0},   // beyond every amount
    };
    for (const Case& c : cases) {
        const int i = docs.FindByBuchung(c.betrag, c.datum);
        EXPECT_EQ(i < 0 ? 0 : docs.GetAt(i).m_id, c.id) << c.betrag << " " << c.datum.FormatDotted().GetString();
    }
    // Added after the first search: not indexed.
    docs.Add(5, CDatum(1, 6, 2024), 7777);
    EXPECT_EQ(docs.FindByBuchung(7777, CDatum(1, 1, 2024)), -1);
}

TEST(BuchungArray, CopiesSortedByDate)
{
    CBuchungArray list;
    const CDatum dates[] = {{5, 3, 2024}, {1, 3, 2024}, {5, 3, 2024}, {31, 12, 2023}};
    for (int i = 0; i < 4; ++i) {
        CBuchungInfo info;
        info.m_datum = dates[i];
        info.m_belegnummer = i;
        EXPECT_TRUE(list.AddCopy(info));
    }
    list.SortByDatum();
    const int order[] = {3, 1, 0, 2};  // one day keeps its order
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetAt(i).m_belegnummer, order[i]);
}
