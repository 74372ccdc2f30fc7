#include "CashbookFixture.h"

#include "cashbook/BuchenZeile.h"
#include "controls/ListSupport.h"
#include "store/KontenVerzeichnis.h"

#include <gtest/gtest.h>

namespace {

using Z = CBuchenZeile;

class BuchenZeileTest : public CashbookTest {
protected:
    void SetUp() override
    {
        CashbookTest::SetUp();
        CKonto eu = AddKonto(8125, 1, "EU-Lieferung", 1900);
        eu.m_euSteuerfrei = TRUE;
        ASSERT_TRUE(GetMainStore().SaveRecord(eu));
        GetKontenVerzeichnis().Reload();
    }
    /// The cells of kinds Datum .. Text of a booking of 14 March 2024 seen
    /// from the cash account 1000, joined by "|".
    CString Cells(int32_t other, int32_t betrag, int32_t satz, int32_t beleg, const char* text, bool kurz = true)
    {
        CBuchung b;
        b.m_datum = CDatum(14, 3, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_ustSatz = satz;
        b.m_belegnummer = beleg;
        b.m_text = text;
        CBuchungInfo info;
        b.GetInfo(1000, info);
        CString out;
        for (int k = 0; k < Z::kSpaltenArten; ++k)
            out += (k ? "|" : "") + Z::FormatZelle(k, b, info, kurz);
        return out;
    }
};

// One row per kind of booking; the columns are Datum, Beleg, Einnahmen,
// Ausgaben, MwSt., USt, VSt, Ein.Netto, Aus.Netto, Saldo, Konto, Kosten, Text.
TEST_F(BuchenZeileTest, CellsOfOneBooking)
{
    struct Case { int32_t other, betrag, satz, beleg; const char* text; bool kurz; const char* want; };
    const Case kCases[] = {
        // income with 19 %: gross, rate without decimals, VAT and net on the income side
        {8400, 11900, 1900, 7, "Verkauf", true, "14.03|7 |119,00||19%|19,00||100,00|||8400||Verkauf"},
        // expense with 7,50 %: the rate keeps its decimals; VAT on the input side
        {4400, -1075, 750, 0, "Buch", false, "14.03.2024|||10,75|7,50%||0,75||10,00||4400||Buch"},
        // tax-free EU account: rate and VAT grey, VAT on both sides, positive
        {8125, 10000, 1900, 0, "EU", true, "14.03||100,00||<gray>19%|<gray>19,00|<gray>19,00|100,00|||8125||EU"},
        // amount 0: the money cell of its kind reads 0,00, the text is green
        {8400, 0, 0, 0, "Null", true, "14.03||0,00||||||||8400||<green>Null"},
        // a negative income (a refund) is red in the income column
        {8400, -500, 0, 0, "Storno", true, "14.03||<red>-5,00|||||<red>-5,00|||8400||Storno"},
        // a VAT-id line is not listed, line breaks become blanks
        {8400, 100, 0, 0, "Kunde\nZeile 2", true, "14.03||1,00|||||1,00|||8400||Kunde Zeile 2"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Cells(c.other, c.betrag, c.satz, c.beleg, c.text, c.kurz), c.want) << c.text;
}

// The page sums and balances the kept amounts instead of reading its cells
// back: each money amount is what its cell shows, and the balance moves by
// the income cell or minus the expense cell.
TEST_F(BuchenZeileTest, KeptAmountsAreWhatTheMoneyCellsShow)
{
    struct Case { int32_t other, betrag, satz; };
    const Case kCases[] = {{8400, 11900, 1900},   // income with VAT
                           {4400, -1075, 750},    // expense with VAT
                           {8125, 10000, 1900},   // VAT on top: grey on both sides
                           {8400, -500, 0},       // a refund: red, negative
                           {4400, 0, 1900},       // nothing to book
                           {1200, -123456789, 0}};   // a transfer, grouped digits
    const int kGeld[] = {Z::kEinnahmen, Z::kAusgaben, Z::kUSt, Z::kVSt, Z::kEinNetto, Z::kAusNetto};
    for (const Case& c : kCases) {
        CBuchung b;
        b.m_datum = CDatum(14, 3, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = c.other;
        b.m_betrag = c.betrag;
        b.m_ustSatz = c.satz;
        CBuchungInfo info;
        b.GetInfo(1000, info);
        const Z::Werte w = Z::Werte::Aus(b, info);
        for (int kind : kGeld) {
            CString cell = Z::FormatZelle(kind, w, true);
            EXPECT_EQ(cell, Z::FormatZelle(kind, b, info, true));
            cell.Replace("<red>", "");
            cell.Replace("<gray>", "");
            EXPECT_EQ(w.Betrag(kind), ReadCellAmount(cell)) << c.betrag << " kind " << kind;
        }
        // The balance read the income cell, or else minus the expense cell.
        auto plain = [&](int kind) {
            CString cell = Z::FormatZelle(kind, w, true);
            cell.Replace("<red>", "");
            return cell;
        };
        const int32_t bewegung = !plain(Z::kEinnahmen).IsEmpty() ? ReadCellAmount(plain(Z::kEinnahmen))
                                                                  : -ReadCellAmount(plain(Z::kAusgaben));
        EXPECT_EQ(w.Bewegung(), bewegung) << c.betrag;
    }
}

TEST_F(BuchenZeileTest, SortKeyHoldsDateExpenseAndReceipt)
{
    CBuchung b;
    b.m_datum = CDatum(2, 5, 2024);
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 4400;
    b.m_betrag = -100;
    b.m_belegnummer = 12;
    CBuchungInfo info;
    b.GetInfo(1000, info);
    EXPECT_EQ(Z::GetSortKey(b, info), (uint64_t(12) << 32) | 0x80000000u | 20240502u);
    b.m_datum.Clear();
    b.m_gegenkonto = 8400;
    b.m_betrag = 100;
    b.m_belegnummer = 0;
    CBuchungInfo income;
    b.GetInfo(1000, income);
    EXPECT_EQ(Z::GetSortKey(b, income), 0u);
}

TEST(BuchenZeile, ReadZahl)
{
    struct Case { const char* text; int32_t want; };
    const Case kCases[] = {{"", 0},          {"0,00", 0},       {"1.234,56", 123456}, {"-54,80", -5480},
                           {"-0,05", -5},    {"7 ", 7},         {"12,00 EUR", 1200},  {"1,234.56", 123456}};
    for (const Case& c : kCases)
        EXPECT_EQ(Z::ReadZahl(c.text), c.want) << c.text;
}

TEST(BuchenZeile, ShownColumns)
{
    struct Case { Z::Schalter s; std::vector<int> want; };
    Z::Schalter alles;
    Z::Schalter ohneUst;
    ohneUst.ust = false;      // the net switch does not count without VAT
    Z::Schalter schmal;
    schmal.beleg = schmal.netto = schmal.text = false;
    schmal.kosten = true;
    const Case kCases[] = {
        {alles, {Z::kDatum, Z::kBeleg, Z::kEinnahmen, Z::kAusgaben, Z::kMwSt, Z::kUSt, Z::kVSt, Z::kEinNetto,
                 Z::kAusNetto, Z::kSaldo, Z::kKonto, Z::kText}},
        {ohneUst, {Z::kDatum, Z::kBeleg, Z::kEinnahmen, Z::kAusgaben, Z::kSaldo, Z::kKonto, Z::kText}},
        {schmal, {Z::kDatum, Z::kEinnahmen, Z::kAusgaben, Z::kMwSt, Z::kUSt, Z::kVSt, Z::kSaldo, Z::kKonto,
                  Z::kKosten}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Z::GetSpalten(c.s), c.want);
    EXPECT_EQ(Z::GetBreite(Z::kDatum, true), 8u);
    EXPECT_EQ(Z::GetBreite(Z::kDatum, false), 13u);
    EXPECT_EQ(Z::GetBreite(Z::kText, true), 12u);
}

TEST_F(BuchenZeileTest, AccountOfEachBook)
{
    const CKontenVerzeichnis& konten = GetKontenVerzeichnis();
    struct Case { int modus; int32_t zuletzt, kasse, want; };
    const Case kCases[] = {
        {0, 1200, 1000, 1000},   // the cash book lists the cash account
        {0, 0, 0, 0},            // ... or 0 without option 4
        {1, 0, 1000, 1200},      // bank: the first finance account but cash
        {1, 1000, 1000, 1200},   // the cash account is no bank account
        {1, 0, 0, 1000},         // without a cash account the first finance account
        {2, 0, 1000, 4400},      // other: the first income or expense account
        {2, 8400, 1000, 8400},   // the last one shown while it qualifies
        {2, 1200, 1000, 4400},   // a finance account does not
        {2, 9999, 1000, 4400},   // nor an account that is gone
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Z::SelectKonto(c.modus, c.zuletzt, c.kasse, konten), c.want) << c.modus << " " << c.zuletzt;
    CKontenVerzeichnis leer;
    EXPECT_EQ(Z::SelectKonto(1, 1200, 1000, leer), 0);
}

}  // namespace
