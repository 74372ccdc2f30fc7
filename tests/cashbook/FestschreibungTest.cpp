#include "cashbook/Festschreibung.h"

#include <gtest/gtest.h>

#include "CashbookFixture.h"
#include "cashbook/Belegnummern.h"

namespace {
void SetLocks(int32_t modus, const CDatum& closing, const CDatum& cashFrom, const CDatum& cashTo)
{
    COptionTable& o = GetOptionTable();
    o.SetInt(26, modus);
    o.SetFestschreibDatum(closing);
    o.SetInt(46, cashFrom.ToNumber());
    o.SetKasseFestschreibBis(cashTo);
}
} // namespace

TEST_F(CashbookTest, LockedBookings)
{
    const CDatum none;
    struct Case {
        int32_t modus; CDatum closing, cashFrom, cashTo;  // the locks
        int32_t fin, other; CDatum datum;                  // the booking
        const char* lockShown;                             // nullptr: not locked
    };
    const Case cases[] = {
        // The daily cash lock up to 14.03.: cash bookings on or before it.
        {0, none, {1, 1, 2024}, {14, 3, 2024}, 1000, 8400, {14, 3, 2024}, "14.03.2024"},
        {0, none, {1, 1, 2024}, {14, 3, 2024}, 1000, 8400, {15, 3, 2024}, nullptr},
        {0, none, {1, 1, 2024}, {14, 3, 2024}, 1200, 8400, {1, 3, 2024}, nullptr},       // a bank booking
        {0, none, {1, 1, 2024}, {14, 3, 2024}, 1200, 1000, {10, 3, 2024}, "14.03.2024"}, // bank to cash
        {0, none, none, {14, 3, 2024}, 1000, 8400, {1, 3, 2024}, nullptr},               // daily lock off
        // The closing lock applies to every booking while option 26 is not 0.
        {2, {31, 1, 2024}, none, none, 1200, 8400, {31, 1, 2024}, "31.01.2024"},
        {2, {31, 1, 2024}, none, none, 1200, 8400, {1, 2, 2024}, nullptr},
        {0, {31, 1, 2024}, none, none, 1200, 8400, {1, 1, 2024}, nullptr},
        {1, none, none, none, 1200, 8400, {1, 1, 2020}, nullptr},
        // Both: the cash lock is asked first.
        {1, {31, 1, 2024}, {1, 1, 2024}, {14, 3, 2024}, 1000, 8400, {1, 1, 2024}, "14.03.2024"},
        {1, {31, 3, 2024}, {1, 1, 2024}, {14, 3, 2024}, 1000, 8400, {20, 3, 2024}, "31.03.2024"},
    };
    for (const Case& c : cases) {
        SetLocks(c.modus, c.closing, c.cashFrom, c.cashTo);
        m_messages.clear();
        CBuchung b;
        b.m_finanzkonto = c.fin;
        b.m_gegenkonto = c.other;
        b.m_datum = c.datum;
        EXPECT_EQ(b.IsFestgeschrieben(), c.lockShown != nullptr) << c.datum.FormatDotted().GetString();
        ASSERT_EQ(m_messages.size(), c.lockShown ? 1u : 0u);
        if (c.lockShown) {
            EXPECT_NE(m_messages[0].Find(CString("bis ") + c.lockShown + " festgeschrieben"), -1)
                << m_messages[0].GetString();
        }
    }
}

TEST_F(CashbookTest, SeveralBookingsLocked)
{
    CDWordArray ids;
    ids.Add(AddBuchung({2, 2, 2024}, 1200, 8400, 100));
    ids.Add(AddBuchung({5, 2, 2024}, 1200, 8400, 100));
    ids.Add(AddBuchung({9, 2, 2024}, 1200, 8400, 100));
    const DWORD cash = AddBuchung({9, 2, 2024}, 1000, 8400, 100);
    EXPECT_FALSE(AnyBuchungFestgeschrieben(ids));  // no locks
    EXPECT_FALSE(AnyBuchungFestgeschrieben(CDWordArray()));

    SetLocks(1, {3, 2, 2024}, {}, {});
    EXPECT_TRUE(AnyBuchungFestgeschrieben(ids));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("03.02.2024"), -1);

    // The cash lock looks at the earliest cash booking of the list only.
    SetLocks(0, {}, {1, 1, 2024}, {8, 2, 2024});
    EXPECT_FALSE(AnyBuchungFestgeschrieben(ids));
    ids.Add(cash);
    EXPECT_FALSE(AnyBuchungFestgeschrieben(ids));
    SetLocks(0, {}, {1, 1, 2024}, {9, 2, 2024});
    EXPECT_TRUE(AnyBuchungFestgeschrieben(ids));

    // One id is the single booking's own test; a missing one is not locked.
    CDWordArray one;
    one.Add(cash);
    EXPECT_TRUE(AnyBuchungFestgeschrieben(one));
    one.SetAt(0, 99999);
    EXPECT_FALSE(AnyBuchungFestgeschrieben(one));
}

TEST_F(CashbookTest, SavedBookingsMoveTheLocks)
{
    COptionTable& o = GetOptionTable();
    struct Case { CDatum datum; CDatum closing; };
    const Case closings[] = {
        {{10, 1, 2024}, {31, 12, 2023}},
        {{5, 3, 2024}, {29, 2, 2024}},
        {{31, 5, 2023}, {30, 4, 2023}},
    };
    for (const Case& c : closings) {
        SetLocks(1, {}, {}, {});  // month closing just switched on
        CBuchung b;
        b.m_finanzkonto = 1200;
        b.m_datum = c.datum;
        AdvanceFestschreibung(b);
        EXPECT_EQ(o.GetFestschreibDatum(), c.closing);
        b.m_datum = CDatum(1, 12, 2025);
        AdvanceFestschreibung(b);  // only the first booking fixes it
        EXPECT_EQ(o.GetFestschreibDatum(), c.closing);
    }
    SetLocks(2, {}, {}, {});  // the DATEV closing is not moved
    CBuchung b;
    b.m_finanzkonto = 1200;
    b.m_datum = CDatum(10, 1, 2024);
    AdvanceFestschreibung(b);
    EXPECT_FALSE(o.GetFestschreibDatum().IsSet());

    // The daily cash lock follows the saved cash bookings, never back.
    SetLocks(0, {}, {1, 1, 2024}, {10, 5, 2024});
    b.m_finanzkonto = 1000;
    b.m_datum = CDatum(20, 5, 2024);
    AdvanceFestschreibung(b);
    EXPECT_EQ(o.GetKasseFestschreibBis(), CDatum(19, 5, 2024));
    b.m_datum = CDatum(12, 5, 2024);
    AdvanceFestschreibung(b);
    EXPECT_EQ(o.GetKasseFestschreibBis(), CDatum(19, 5, 2024));
    b.m_finanzkonto = 1200;  // a bank booking does not move it
    b.m_datum = CDatum(1, 6, 2024);
    AdvanceFestschreibung(b);
    EXPECT_EQ(o.GetKasseFestschreibBis(), CDatum(19, 5, 2024));
    b.m_finanzkonto = 1000;
    b.m_datum = CDatum(1, 3, 2024);  // across a month
    SetLocks(0, {}, {1, 1, 2024}, {});
    AdvanceFestschreibung(b);
    EXPECT_EQ(o.GetKasseFestschreibBis(), CDatum(29, 2, 2024));
}

TEST_F(CashbookTest, FreeReceiptNumberForAPastedBooking)
{
    AddBuchung({3, 1, 2024}, 1000, 8400, 100, 7);
    AddBuchung({4, 5, 2024}, 1000, 4400, -100, 12);
    AddBuchung({4, 5, 2024}, 1200, 1000, -100, 3);   // bank to cash: in the cash scope
    AddBuchung({4, 5, 2023}, 1000, 8400, 100, 30);   // another year
    AddBuchung({4, 5, 2024}, 1200, 8400, 100, 40);   // another finance account
    struct Case { int32_t modus; int32_t beleg; CDatum datum; int32_t want; bool ok; };
    const Case cases[] = {
        {1, 7, {1, 6, 2024}, 13, true},     // taken: the year's largest + 1
        {1, 8, {1, 6, 2024}, 8, true},      // free: kept
        {1, 3, {1, 6, 2024}, 13, true},     // the transfer's number counts
        {1, 0, {1, 6, 2024}, 1, true},      // none: 1 when free
        {1, 30, {1, 6, 2024}, 30, true},    // 30 is used in 2023 only
        {2, 7, {1, 1, 2024}, 8, true},      // the month: only receipt 7 in January
        {2, 12, {1, 1, 2024}, 12, true},
        {0, 7, {1, 6, 2024}, 31, true},     // all dates: 2023's 30 counts
        {3, 7, {1, 6, 2024}, 7, true},      // an unknown scope takes nothing
        {3, 0, {1, 6, 2024}, 1, true},
        {1, 7, {}, 7, false},               // no date: nothing happens
    };
    for (const Case& c : cases) {
        GetOptionTable().SetInt(7, c.modus);
        CBuchung b;
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8400;
        b.m_datum = c.datum;
        b.m_belegnummer = c.beleg;
        EXPECT_EQ(b.AssignFreeBeleg(), c.ok) << c.modus << " " << c.beleg;
        EXPECT_EQ(b.m_belegnummer, c.want) << c.modus << " " << c.beleg;
    }
    GetOptionTable().SetInt(7, 1);
    EXPECT_EQ(GetNextBelegnummer(1000, {1, 6, 2024}, 0), 13);
    EXPECT_EQ(GetNextBelegnummer(1000, {1, 6, 2025}, 0), 1);
    EXPECT_EQ(GetNextBelegnummer(1000, {}, 0), 1);
}

TEST_F(CashbookTest, RenumberFollowingReceipts)
{
    GetOptionTable().SetInt(7, 1);
    const DWORD edited = AddBuchung({10, 3, 2024}, 1000, 8400, 100, 5);
    const DWORD twin = AddBuchung({11, 3, 2024}, 1000, 8400, 100, 5);
    const DWORD six = AddBuchung({12, 3, 2024}, 1000, 8400, 100, 6);
    const DWORD nine = AddBuchung({13, 3, 2024}, 1000, 4400, -100, 9);
    const DWORD three = AddBuchung({14, 3, 2024}, 1000, 8400, 100, 3);
    const DWORD transfer = AddBuchung({15, 3, 2024}, 1200, 1000, -100, 6);  // cash as other account
    const DWORD bank = AddBuchung({16, 3, 2024}, 1200, 8400, 100, 7);
    const DWORD lastYear = AddBuchung({17, 3, 2023}, 1000, 8400, 100, 8);

    EXPECT_EQ(RenumberFollowingBelege(edited), 4);
    struct Case { DWORD id; int32_t want; };
    const Case cases[] = {{edited, 5}, {twin, 6}, {six, 7}, {nine, 10}, {three, 3},
                          {transfer, 7}, {bank, 7}, {lastYear, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.id).m_belegnummer, c.want) << c.id;

    GetOptionTable().SetInt(7, 3);
    EXPECT_EQ(RenumberFollowingBelege(edited), 0);
    const DWORD without = AddBuchung({18, 3, 2024}, 1000, 8400, 100, 0);
    GetOptionTable().SetInt(7, 1);
    EXPECT_EQ(RenumberFollowingBelege(without), 0);
    EXPECT_EQ(RenumberFollowingBelege(123456), 0);
}

TEST(Belegnummer, FromPurposeText)
{
    struct Case { const char* text; int32_t want; };
    const Case cases[] = {
        {"Rechnung PMR 234567", 234567},
        {"PMR 123456", 0},                  // from the marker, out of range
        {"Re 2 3 4 5 6 7 8 Danke", 234567}, // seven digits once the blanks are gone
        {"Kd 12 Rg 300001", 300001},        // the short run 2 is skipped
        {"Betrag 12,50 Nr 2345", 0},        // a text ending in 2345
        {"pmr12x Beleg 455000", 455000},    // too short after the marker
        {"pmr799999", 799999},             // the marker's digits may start with any digit
        {"799999", 0},                      // a run must start with 2 to 5
        {"800000", 0},                      // 8 starts no run
        {"219999", 0},
        {"Zeile\r\n23\n4567", 234567},      // line breaks removed
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractBelegNummer(c.text), c.want) << c.text;
}
