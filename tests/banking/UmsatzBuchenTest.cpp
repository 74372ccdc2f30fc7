// What a bank transaction shows and proposes for booking, its booking note,
// a rule made from it, and the collective and automatic bookings with a
// lock date.
#include "../cashbook/ScriptedFragen.h"
#include "BankingFixture.h"

#include <fstream>
#include "banking/RegelBuchung.h"
#include "banking/UmsatzBuchen.h"
#include "banking/WaehrungsSummen.h"
#include "cashbook/Buchung.h"
#include "foundation/InternModus.h"
#include "store/OptionTable.h"

namespace {

CBankingItem Umsatz(int32_t betrag, int32_t gebuehr, int32_t oamt, int32_t coam)
{
    CBankingItem t;
    t.m_betrag = betrag;
    t.m_gebuehr = gebuehr;
    t.m_oamt = oamt;
    t.m_coam = coam;
    return t;
}

}  // namespace

// The manual booking loop: each proposal, what is booked, and when the
// transaction counts as booked.
TEST(UmsatzBuchen, ManualProposalsTakeFeesApart)
{
    struct Case {
        const char* what;
        CBankingItem t;
        std::vector<std::pair<int32_t, int32_t>> steps;   // proposal, then booked on account
        const char* note;
    };
    const Case kCases[] = {
        {"the bank's charge comes second", Umsatz(-10000, 0, 9750, 250), {{-9750, 4930}, {-250, 4970}}, "4930,4970"},
        {"a fee after the amount", Umsatz(10000, -300, 0, 0), {{10000, 8400}, {-300, 4970}}, "8400,4970"},
        {"a plain amount in one step", Umsatz(-2380, 0, 0, 0), {{-2380, 4930}}, "4930"},
    };
    for (const Case& c : kCases) {
        CBankingItem t = c.t;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_FALSE(t.IsGebucht()) << c.what << " step " << i;
            EXPECT_EQ(GetManuellerVorschlag(t), c.steps[i].first) << c.what << " step " << i;
            NoteManuelleBuchung(t, c.steps[i].first, c.steps[i].second);
        }
        EXPECT_TRUE(t.IsGebucht()) << c.what;
        EXPECT_EQ(t.m_gebuchtAuf, c.note) << c.what;
    }
}

// The book's currency goes by its code however the file or the bank writes
// it; sums keep every other currency apart, the book's first.
TEST(UmsatzBuchen, CurrenciesCompareByTheirCodes)
{
    struct Case {
        const char* buch;
        const char* umsatz;
        bool gleich;
    };
    const Case kCases[] = {
        {"EUR", "EUR", true},   {"EUR", "eur", true},  {"EUR", " Euro ", true}, {"EUR", "\x80", true},
        {"\x80", "EUR", true},  {"Euro", "EUR", true}, {"EUR", "", true},        // no currency: the book's
        {"EUR", "USD", false},  {"CHF", "EUR", false}, {"", "EUR", false},       // a book without currency
    };
    for (const Case& c : kCases) {
        GetWaehrung(c.buch);
        EXPECT_EQ(IstBuchWaehrung(c.umsatz), c.gleich) << c.buch << " " << c.umsatz;
    }
    GetWaehrung("\x80");
    CWaehrungsSummen summen;
    for (const auto& [betrag, waehrung] : std::vector<std::pair<int32_t, const char*>>{
             {10000, "EUR"}, {-1250, "usd"}, {250, ""}, {-4000, "USD"}, {-2000, "CHF"}, {INT32_MAX, "GBP"}, {1, "GBP"}})
        summen.Add(betrag, waehrung);
    const std::vector<CString> codes = summen.GetWaehrungen();
    EXPECT_EQ(codes, (std::vector<CString>{"EUR", "CHF", "GBP", "USD"}));
    EXPECT_EQ(summen.GetSumme("EUR"), 10250);
    EXPECT_EQ(summen.GetSumme("USD"), -5250);
    EXPECT_EQ(summen.GetSumme("GBP"), INT32_MAX);   // held to the range of an amount, not wrapped
    EXPECT_EQ(FormatWaehrungsSummen(summen, {"EUR", "USD"}), "102,50 \x80\n<red>-52,50 USD");
    CWaehrungsSummen leer;
    EXPECT_EQ(FormatWaehrungsSummen(leer, {"EUR", "USD"}, true), "0,00 \x80\n");
    GetWaehrung("EUR");
}

// A transaction in another currency proposes no amount, names its figure
// and counts as booked with its one booking in the book's currency, which
// is never "too high" against a figure of another currency.
TEST(UmsatzBuchen, AnotherCurrencyIsBookedOnceInTheBooksCurrency)
{
    GetWaehrung("EUR");
    CBankingItem t = Umsatz(-1250, -100, 0, 0);
    t.m_waehrung = "USD";
    EXPECT_EQ(GetManuellerVorschlag(t), 0);
    EXPECT_FALSE(IstZuHoch(t, -99999));
    EXPECT_EQ(GetFremdwaehrungsHinweis(t),
              "<b>Umsatz in USD:</b> -12,50 USD, Geb\xFChr -1,00 USD. Bitte geben Sie den Betrag in EUR ein.");
    NoteManuelleBuchung(t, -1153, 4930);
    EXPECT_TRUE(t.IsGebucht());
    EXPECT_EQ(t.m_gebuchterBetrag, -1153);
    EXPECT_EQ(t.m_gebuchtAuf, "4930");
    // Written "eur", the book's own: proposed and booked as before, no note.
    CBankingItem e = Umsatz(-1250, 0, 0, 0);
    e.m_waehrung = "eur";
    EXPECT_EQ(GetManuellerVorschlag(e), -1250);
    EXPECT_TRUE(GetFremdwaehrungsHinweis(e).IsEmpty());
    NoteManuelleBuchung(e, -1000, 4930);
    EXPECT_FALSE(e.IsGebucht());
}

TEST(UmsatzBuchen, ShownAmountsAndTooHigh)
{
    const UmsatzTeile teile = GetUmsatzTeile(Umsatz(-10000, 0, 9750, 250));
    EXPECT_EQ(teile.betrag, -9750);
    EXPECT_EQ(teile.gebuehr, -250);
    CBankingItem t = Umsatz(-5000, 0, 0, 0);
    EXPECT_FALSE(IstZuHoch(t, -5000));
    EXPECT_TRUE(IstZuHoch(t, -5001));
    t.m_name = "";
    t.m_verwendung = "Rech\nnung 12";   // split inside a word: joined again
    EXPECT_EQ(GetUmsatzZweckZelle(t), "Rechnung 12");
}

TEST(UmsatzBuchen, RuleFromATransaction)
{
    CBankingItem t = Umsatz(-4500, 0, 0, 0);
    t.m_kontoId = 7;
    t.m_name = "Stadtwerke";
    t.m_verwendung = "Strom\r\nMai 2024";
    CRegel r;
    FillRegelAusUmsatz(t, r);
    EXPECT_EQ(r.m_nameMuster, "Stadtwerke");
    EXPECT_EQ(r.m_betrag, 4500);
    EXPECT_EQ(r.m_kontoId, 7);
    EXPECT_EQ(r.m_zweckMuster, "Strom Mai 2024");
    EXPECT_EQ(r.m_betragsArt, CRegel::BETRAG_UMSATZ);
    EXPECT_FALSE(r.m_nameAktiv || r.m_zweckAktiv || r.m_kontoFilter);   // the user chooses the criteria
}

class UmsatzBuchenStore : public BankingTest {};

// A lock date at the end of March: the transaction of 31 March is skipped
// and counted, the one of 1 April is booked, by both booking kinds.
TEST_F(UmsatzBuchenStore, LockedPeriodIsSkippedAndCounted)
{
    const CBankingKonto bank = AddBankKonto(CBankingKonto::ART_CSV);
    COptionTable& o = GetOptionTable();
    o.SetInt(26, 2);
    o.SetFestschreibDatum(CDatum(31, 3, 2025));
    const CBankingItem maerz = AddItem(bank.GetId(), {31, 3, 2025}, -1000, "A", "x");
    const CBankingItem april = AddItem(bank.GetId(), {1, 4, 2025}, -2000, "B", "y");
    SammelEinstellungen e;
    e.finanzkonto = 1200;
    e.hauptKonto = 4400;
    e.verwendung = true;
    const BuchungsErgebnis r = Sammelbuchen(bank.GetId(), {maerz.GetId(), april.GetId()}, e);
    EXPECT_EQ(r.gebucht, 1);
    EXPECT_EQ(r.gesperrt, 1);
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].m_betrag, -2000);
    EXPECT_EQ(b[0].m_text, "B\r\ny");
    EXPECT_EQ(b[0].m_umsatzId, int32_t(april.GetId()));

    // The automatic booking skips the same transaction by the lock date.
    CRegel regel;
    regel.m_name = "A";
    regel.m_hauptKonto = 4400;
    ASSERT_TRUE(GetMainStore().InsertRecord(regel, true));
    CBankingItem t = All<CBankingItem>()[0];
    t.m_regelId = int32_t(regel.GetId());
    ASSERT_TRUE(GetMainStore().SaveRecord(t));
    ScriptedFragen fragen;
    const BuchungsErgebnis a = AutoBuchen(bank.GetId(), fragen);
    EXPECT_EQ(a.gebucht, 0);
    EXPECT_EQ(a.gesperrt, 1);
}

// The store gives out its last record id to the main booking of a
// transaction with a fee and refuses the fee booking: the main booking is
// taken back, the transaction stays open as it was, and the refusal is
// counted for the page to report.
TEST_F(UmsatzBuchenStore, ARefusedFeeBookingTakesTheMainBookingBack)
{
    const CBankingKonto bank = AddBankKonto(CBankingKonto::ART_CSV);
    CBankingItem mitGebuehr = AddItem(bank.GetId(), {2, 4, 2025}, 10000, "Kunde", "RE 7");
    mitGebuehr.m_gebuehr = -300;
    ASSERT_TRUE(GetMainStore().SaveRecord(mitGebuehr));
    {   // the header's next record id: the last one there is
        std::fstream f(GetMainStore().GetFileName().GetString(), std::ios::in | std::ios::out | std::ios::binary);
        const char next[4] = {char(0xFE), char(0xFF), char(0xFF), char(0xFF)};
        f.seekp(4);
        f.write(next, 4);
        ASSERT_TRUE(f.good());
    }
    SammelEinstellungen e;
    e.finanzkonto = 1200;
    e.hauptKonto = 8400;
    e.gebuehrKonto = 4970;
    const BuchungsErgebnis r = Sammelbuchen(bank.GetId(), {mitGebuehr.GetId()}, e);
    EXPECT_EQ(r.gebucht, 0);
    EXPECT_EQ(r.fehler, 1);
    EXPECT_TRUE(All<CBuchung>().empty());
    const std::vector<CBankingItem> t = All<CBankingItem>();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].IsGebucht());
    EXPECT_EQ(t[0].m_gebuchterBetrag, 0);
    EXPECT_EQ(t[0].m_gebuchtAuf, "");
}

// In the internal mode an income booked collectively takes its receipt
// number from the purpose; an expense and the fee booking do not.
TEST_F(UmsatzBuchenStore, TheInternalModeTakesTheReceiptNumberOfAnIncome)
{
    const CBankingKonto bank = AddBankKonto(CBankingKonto::ART_CSV);
    CBankingItem ein = AddItem(bank.GetId(), {2, 4, 2025}, 11900, "Kunde", "Bestellung pmr345678");
    ein.m_gebuehr = -100;
    ASSERT_TRUE(GetMainStore().SaveRecord(ein));
    const CBankingItem aus = AddItem(bank.GetId(), {3, 4, 2025}, -500, "Lieferant", "Bestellung pmr345679");
    SammelEinstellungen e;
    e.finanzkonto = 1200;
    e.hauptKonto = 8400;
    e.gebuehrKonto = 4970;
    SetInternModus(true);
    const BuchungsErgebnis r = Sammelbuchen(bank.GetId(), {ein.GetId(), aus.GetId()}, e);
    SetInternModus(false);
    EXPECT_EQ(r.gebucht, 2);
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].m_belegnummer, 345678);   // the income
    EXPECT_EQ(b[1].m_belegnummer, 0);        // its fee
    EXPECT_EQ(b[2].m_belegnummer, 0);        // the expense
}
