// Moving bookings between accounts without a window: which fields follow,
// and the closed periods that stop the whole move.
#include "ShellFixture.h"

#include <map>

#include "shell/KontenPlan.h"
#include "store/OptionItem.h"

namespace {

class KontenPlanTest : public ShellTest
{
protected:
    DWORD Buche(int32_t konto, int32_t gegenkonto, const CDatum& datum)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = konto;
        b.m_gegenkonto = gegenkonto;
        b.m_betrag = 1190;
        b.m_text = "Test";
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    std::pair<int32_t, int32_t> Konten(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return {b.m_finanzkonto, b.m_gegenkonto};
    }
};

// Which fields of a booking follow a move.
TEST_F(KontenPlanTest, FieldsThatFollow)
{
    struct Case { int32_t konto, gegen, von, nach; std::pair<int32_t, int32_t> want; };
    const Case kCases[] = {{1000, 4930, 4930, 4940, {1000, 4940}},   // counter account
                           {4930, 1200, 4930, 4940, {4940, 1200}},   // account
                           {0, 8400, 0, 1200, {1200, 8400}},         // account 0 is replaced ...
                           {1000, 0, 0, 1200, {1000, 0}},            // ... a missing counter account is not
                           {1000, 8400, 4930, 4940, {1000, 8400}}};  // untouched
    for (const Case& c : kCases) {
        const DWORD id = Buche(c.konto, c.gegen, CDatum(1, 6, 2025));
        const KontoUmbuchung u = UmbuchenKonten({{c.von, c.nach}});
        EXPECT_EQ(u.ergebnis, KontoUmbuchung::kOk);
        EXPECT_EQ(Konten(id), c.want) << c.konto << " " << c.gegen;
        CBuchung b;
        ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
        b.SetStatus(0);
        ASSERT_TRUE(GetMainStore().SaveRecord(b));
    }
}

// A booking that would move into the locked cash days stops the move of all.
TEST_F(KontenPlanTest, LockedAfterTheMove)
{
    GetOptionTable().SetInt(OPT_KASSENKONTO, 1000);
    GetOptionTable().SetInt(OPT_KASSE_FESTSCHREIB_AB, 20250101);
    ASSERT_TRUE(GetOptionTable().SetKasseFestschreibBis(CDatum(31, 3, 2025)));
    const DWORD frei = Buche(1200, 4930, CDatum(1, 6, 2025));
    const DWORD gesperrt = Buche(4930, 8400, CDatum(15, 3, 2025));
    const KontoUmbuchung u = UmbuchenKonten({{4930, 1000}});
    EXPECT_EQ(u.ergebnis, KontoUmbuchung::kGesperrt);
    EXPECT_EQ(u.gesperrt.GetId(), gesperrt);
    EXPECT_EQ(DescribeBuchung(u.gesperrt), CString("15.03.2025  11,90 EUR  Test"));
    EXPECT_EQ(Konten(frei), std::make_pair(1200, 4930));
    EXPECT_EQ(Konten(gesperrt), std::make_pair(4930, 8400));
    // Moved elsewhere it is free.
    EXPECT_EQ(UmbuchenKonten({{4930, 4940}}).geaendert, 2);
}

}  // namespace
