/*
 * Checks the country list with its built-in tax rates, how stored records overlay it, and the sums
 * kept per country and rate. The first lookup fills the shared list; records inserted afterwards
 * count only once Load() runs again, and the list stays at 28 entries.
 */
#include "store/EuLand.h"

#include <gtest/gtest.h>

#include "MainStoreFixture.h"

class EuLandTest : public MainStoreTest {};

TEST_F(EuLandTest, BuiltInListOverlaidByStoredRates)
{
    EXPECT_EQ(FormatEuLand(3), "Deutschland (DE)");  // loads the list
    EXPECT_EQ(FormatEuLand(16), "\xD6sterreich (AT)");
    EXPECT_EQ(FormatEuLand(28), "Kein EU-Land");
    EXPECT_EQ(FormatEuLand(-1), "Kein EU-Land");
    EuLandArray& list = GetEuLandArray();
    ASSERT_EQ(list.GetSize(), 28);
    EXPECT_EQ(list.FindById(3).m_standard, 1900);
    EXPECT_EQ(list.FindById(3).m_ermaessigt, 700);
    EXPECT_EQ(list.FindById(7).m_code, "EL");

    EuLand italy, again, nowhere;
    italy.m_index = 9;
    italy.m_standard = 2200;
    italy.m_ermaessigt = 500;
    // Copied before either is inserted, so each insert gives its own record id and both stay in
    // the store.
    again = italy;
    again.m_ermaessigt = 400;  // a later record of the same country wins
    nowhere.m_index = 40;
    nowhere.m_standard = 1;
    ASSERT_TRUE(GetMainStore().InsertRecord(italy, true));
    ASSERT_TRUE(GetMainStore().InsertRecord(again, true));
    ASSERT_TRUE(GetMainStore().InsertRecord(nowhere, true));
    list.Load();
    ASSERT_EQ(list.GetSize(), 28);
    EXPECT_EQ(list.FindById(9).m_standard, 2200);
    EXPECT_EQ(list.FindById(9).m_ermaessigt, 400);
    EXPECT_EQ(list.FindById(9).m_recordId, again.GetId());
    EXPECT_EQ(list.FindById(8).m_recordId, 0u);
    // Index 40 is no listed country: its record is dropped, and the lookup yields an empty item.
    EXPECT_EQ(list.FindById(40).m_standard, 0);  // the reset empty item
    EXPECT_EQ(list.FindById(40).m_index, -1);

    EuLand back;
    ASSERT_TRUE(GetMainStore().LoadRecord(back, italy.GetId()));
    EXPECT_EQ(back.m_ermaessigt, 500);
}

TEST(EuSummeArray, SumsPerCountryAndRate)
{
    EuSummeArray sums;
    // Rates are hundredths of a percent: 10000 at 1900 gives 1900 tax, twice makes 3800.
    sums.Add(3, 1900, 10000, 1900);
    sums.Add(3, 1900, 10000, 1900);
    sums.Add(3, 700, 100, 7);
    sums.Add(9, 2200, 50, 11);
    ASSERT_EQ(sums.GetSize(), 2);
    EuSumme& de = sums.FindById(3);
    EXPECT_EQ(de.m_netto.Get(1900), 20000);
    EXPECT_EQ(de.m_steuer.Get(1900), 3800);
    EXPECT_EQ(de.m_steuer.Get(700), 7);
    EXPECT_EQ(sums.FindIndexById(1), -1);
}
