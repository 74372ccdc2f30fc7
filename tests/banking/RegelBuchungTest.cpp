// Recognising open transactions by rules, forgetting unused rules, and
// booking a recognised transaction into main and fee bookings through the
// checks of the booking entry.
#include <ctime>

#include "../cashbook/ScriptedFragen.h"
#include "BankingFixture.h"
#include "banking/RegelBuchung.h"
#include "foundation/InternModus.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "store/DataFile.h"
#include "store/OptionItem.h"

namespace {

// 15 March 2025, noon local time.
std::time_t Mittag15Maerz2025()
{
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 stand for March 2025. With tm_isdst
    // at -1, mktime works out daylight saving time itself, and noon leaves room for an hour's
    // shift without changing the day.
    std::tm tm{};
    tm.tm_year = 125;
    tm.tm_mon = 2;
    tm.tm_mday = 15;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// Gives each test a bank account and a fee account 4970 on a fixed day, so that expected dates and
// month limits do not depend on when the tests run.
class RegelBuchungTest : public BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        SetClockSource(&Mittag15Maerz2025);
        m_bank = AddBankKonto(CBankingKonto::ART_CSV);
        CKonto gebuehren = AddKonto(4970, 2, "Nebenkosten Geldverkehr");
        // The symbol is set after AddKonto, so the account is saved once more and the directory
        // reloaded before a test looks it up. The tagging test expects this 33 for the rule whose
        // main account is 4970.
        gebuehren.m_symbol = 33;
        GetMainStore().SaveRecord(gebuehren);
        GetKontenVerzeichnis().Reload();
    }
    void TearDown() override
    {
        // The clock source is set through a free function and would outlive this fixture object,
        // leaving later tests on the fixed day.
        SetClockSource(nullptr);
        BankingTest::TearDown();
    }

    // Stores a rule whose only active criterion is the purpose pattern. The default date lies two
    // weeks before the fixed today, so such a rule is too recent to be forgotten. Callers use the
    // returned copy for its id.
    CRegel AddRegel(const char* name, const char* muster, int32_t hauptKonto = 4400, CDatum zuletzt = CDatum(1, 3, 2025))
    {
        CRegel r;
        r.m_name = name;
        r.m_zweckAktiv = 1;
        r.m_zweckMuster = muster;
        r.m_hauptKonto = hauptKonto;
        r.m_datum = zuletzt;
        EXPECT_TRUE(GetMainStore().InsertRecord(r, true));
        return r;
    }

    // Reads the record afresh, because ApplyRegeln is given only the account id and so cannot
    // update the copies a test holds.
    CBankingItem Load(DWORD id)
    {
        CBankingItem t;
        EXPECT_TRUE(GetMainStore().LoadRecord(t, id));
        return t;
    }

    CBankingKonto m_bank;
    ScriptedFragen m_fragen;
};

TEST_F(RegelBuchungTest, TagsOpenTransactionsWithTheFirstMatchingRule)
{
    // "Strom Maerz" fits this pattern and also "strom|gas" of the next rule, so the order of
    // storing decides. "Gas Maerz" fits only the second rule.
    const CRegel strom = AddRegel("Strom", "strom", 4400);
    const CRegel energie = AddRegel("Energie", "strom|gas", 4970);
    const CRegel ohneKonto = AddRegel("Strom", "nie", 0);  // same name, no main account
    const CBankingItem a = AddItem(m_bank.GetId(), {3, 3, 2025}, -5000, "Stadtwerke", "Strom Maerz");
    const CBankingItem b = AddItem(m_bank.GetId(), {4, 3, 2025}, -3000, "Gasversorger", "Gas Maerz");
    const CBankingItem c = AddItem(m_bank.GetId(), {5, 3, 2025}, 100, "Kunde", "RE 1");
    CBankingItem gebucht = AddItem(m_bank.GetId(), {6, 3, 2025}, -100, "X", "Strom");
    // Its purpose would fit the first rule, so a tag of 0 afterwards can only come from the booked
    // state. The same purpose is used for the other account below.
    gebucht.SetGebucht(true);
    GetMainStore().SaveRecord(gebucht);
    const CBankingItem fremd = AddItem(m_bank.GetId() + 50, {6, 3, 2025}, -100, "X", "Strom");

    CNameValueList regeln;
    CDWordMap symbole;
    // The result tells whether something changed, not how many: two transactions get a tag here
    // and it is still 1.
    EXPECT_EQ(ApplyRegeln(m_bank.GetId(), regeln, symbole), 1);
    EXPECT_EQ(Load(a.GetId()).m_regelId, static_cast<int32_t>(strom.GetId()));  // stored first wins
    EXPECT_EQ(Load(b.GetId()).m_regelId, static_cast<int32_t>(energie.GetId()));
    EXPECT_EQ(Load(c.GetId()).m_regelId, 0);
    EXPECT_EQ(Load(gebucht.GetId()).m_regelId, 0);  // booked: left alone
    EXPECT_EQ(Load(fremd.GetId()).m_regelId, 0);    // another account
    ASSERT_EQ(regeln.GetCount(), 3);                // both rules named "Strom" listed
    EXPECT_EQ(regeln.GetNameAt(2), "Strom");
    EXPECT_EQ(regeln.GetValueAt(2), static_cast<int32_t>(ohneKonto.GetId()));
    // Three rules give two symbols, since the one with main account 0 has no account to take a
    // symbol from. The map is keyed by rule id.
    ASSERT_EQ(symbole.GetCount(), 2);
    EXPECT_EQ(symbole.Get(static_cast<int32_t>(energie.GetId())), 33);

    EXPECT_EQ(ApplyRegeln(m_bank.GetId(), regeln, symbole), 0);  // nothing changed

    // A rule that stops matching loses its tag.
    CRegel geaendert = strom;
    // The copy keeps the id of the first rule, so saving replaces that rule. "Strom Maerz" no
    // longer fits it and falls through to "strom|gas", so the tag moves to the second rule instead
    // of going back to 0.
    geaendert.m_zweckMuster = "wasser";
    GetMainStore().SaveRecord(geaendert);
    EXPECT_EQ(ApplyRegeln(m_bank.GetId(), regeln, symbole), 1);
    EXPECT_EQ(Load(a.GetId()).m_regelId, static_cast<int32_t>(energie.GetId()));
}

TEST_F(RegelBuchungTest, ForgetsRulesUnusedForMonths)
{
    // "nie" occurs in no purpose here, so for this rule and the next the date alone decides. The
    // two dates lie on either side of the 13 month limit.
    const CRegel alt = AddRegel("Alt", "nie", 4400, CDatum(14, 2, 2024));
    const CRegel grenze = AddRegel("Grenze", "nie", 4400, CDatum(15, 2, 2024));
    // Far older than the limit, but its pattern fits the open transaction added below, which is
    // what keeps it.
    const CRegel benutzt = AddRegel("Benutzt", "strom", 4400, CDatum(1, 1, 2020));
    CRegel ohneDatum = AddRegel("Ohne", "nie", 4400);
    // AddRegel always stores a date, so it is cleared and saved in a second step.
    ohneDatum.m_datum.Clear();
    GetMainStore().SaveRecord(ohneDatum);
    AddItem(m_bank.GetId(), {3, 3, 2025}, -5000, "Stadtwerke", "Strom");

    CNameValueList regeln;
    CDWordMap symbole;
    // Forgetting off: nothing is deleted.
    ApplyRegeln(m_bank.GetId(), regeln, symbole);
    EXPECT_EQ(All<CRegel>().size(), 4u);

    CStammdaten().WriteGlobal("ForgetMonth", "13");
    ApplyRegeln(m_bank.GetId(), regeln, symbole);
    std::vector<CString> names;
    for (const CRegel& r : All<CRegel>())
        names.push_back(r.m_name);
    // 13 months before 15.03.2025 is 15.02.2024: the day before goes; a rule
    // that still recognises an open transaction and one without date stay.
    EXPECT_EQ(names, (std::vector<CString>{"Grenze", "Benutzt", "Ohne"}));
    EXPECT_EQ(regeln.GetCount(), 4);  // the list was read before forgetting
    (void)alt;
    (void)grenze;
    (void)benutzt;
}

TEST_F(RegelBuchungTest, AmountMethods)
{
    // Amounts are in hundredths. The transaction's amount and fee carry a sign, while the fixed
    // part, oamt and coam are given without one; the expected bookings take the sign of the
    // transaction. Example: -10350 with oamt 10000 and coam 350 gives -10000 and -350. With a
    // fixed part of 8000, -10000 gives -8000 and -2000.
    struct Case {
        const char* what;
        int methode;
        int32_t festBetrag;
        int32_t betrag, gebuehr, oamt, coam;
        int32_t haupt;
        bool zweite;
        int32_t zweiterBetrag;
    };
    const Case kCases[] = {
        {"split into payment and charges", 1, 0, -10350, 0, 10000, 350, -10000, true, -350},
        {"no charges: the fee field", 1, 0, -10350, -50, 10000, 0, -10350, true, -50},
        {"no charges and no fee: one booking", 1, 0, -10350, 0, 10000, 0, -10350, false, 0},
        {"fixed part of a debit", 2, 8000, -10000, 0, 0, 0, -8000, true, -2000},
        {"fixed part of a credit", 2, 8000, 10000, 0, 0, 0, 8000, true, 2000},
        {"fixed part equal to the amount", 2, 8000, -8000, 0, 0, 0, -8000, false, 0},
        {"the transaction's amount only, fee ignored", 0, 0, -10350, -50, 10000, 350, -10350, false, 0},
    };
    for (const Case& c : kCases) {
        CRegel r;
        r.m_betragsArt = c.methode;
        r.m_festBetrag = c.festBetrag;
        r.m_hauptKonto = 4400;
        // The fee account is set in every case, so a second booking that is not made is due to the
        // amounts and not to a missing account.
        r.m_gebuehrKonto = 4970;
        r.m_hauptUstSatz = 1900;
        CBankingItem t;
        t.m_betrag = c.betrag;
        t.m_gebuehr = c.gebuehr;
        t.m_oamt = c.oamt;
        t.m_coam = c.coam;
        // Both start empty for each case. Where no second booking is due, its amount must still be
        // 0 after the call.
        CBuchung haupt, zweite;
        EXPECT_EQ(r.CreateHauptBuchung(t, haupt), 1);
        EXPECT_EQ(haupt.m_betrag, c.haupt) << c.what;
        EXPECT_EQ(r.CreateGebuehrBuchung(t, zweite), c.zweite) << c.what;
        EXPECT_EQ(zweite.m_betrag, c.zweiterBetrag) << c.what;
    }
}

TEST_F(RegelBuchungTest, TextModes)
{
    // The mode picks the parts of the booking text: 0 the name, 1 the purpose, 2 name and purpose
    // on separate lines, 3 the fixed text, 4 fixed text and name with a blank between. A separator
    // appears only if both parts have content.
    struct Case {
        int art;
        const char* name;
        const char* fest;
        const char* text;
    };
    const Case kCases[] = {
        {0, "Stadtwerke", "Fest", "Stadtwerke"},
        {1, "Stadtwerke", "Fest", "Strom\r\nMaerz"},
        {2, "Stadtwerke", "Fest", "Stadtwerke\r\nStrom\r\nMaerz"},
        {2, "", "Fest", "Strom\r\nMaerz"},          // no line break without a name
        {3, "Stadtwerke", "Fest", "Fest"},
        {4, "Stadtwerke", "Fest", "Fest Stadtwerke"},
        {4, "Stadtwerke", "", "Stadtwerke"},       // no blank without a fixed text
    };
    for (const Case& c : kCases) {
        CBankingItem t;
        t.m_name = c.name;
        // The line break inside the purpose has to arrive in the booking text unchanged.
        t.m_verwendung = "Strom\r\nMaerz";
        t.m_datum = CDatum(3, 3, 2025);
        CBuchung b;
        EXPECT_EQ(FillBuchungFromUmsatz(t, b, 4400, c.fest, c.art, 700), 1);
        EXPECT_EQ(b.m_text, c.text) << c.art << " " << c.name;
        EXPECT_EQ(b.m_ustSatz, 700);
        EXPECT_EQ(b.m_gegenkonto, 4400);
        EXPECT_EQ(b.m_datum, CDatum(3, 3, 2025));
    }
}

TEST_F(RegelBuchungTest, BooksMainAndFeeBookings)
{
    CRegel r;
    r.m_betragsArt = CRegel::BETRAG_MIT_GEBUEHR;
    r.m_hauptKonto = 4400;
    r.m_gebuehrKonto = 4970;
    r.m_hauptUstSatz = 1900;
    r.m_hauptTextArt = CRegel::TEXT_FEST_AUFTRAGGEBER;
    r.m_buchungsText = "Ware";
    r.m_gebuehrTextArt = CRegel::TEXT_FEST;
    r.m_gebuehrText = "Fremdentgelt";
    // OAMT and COAM carry the original amount and the charges: 100,00 and 3,50 become 10000 and
    // 350, which together make up the 10350 debited.
    CBankingItem t = AddItem(m_bank.GetId(), {3, 3, 2025}, -10350, "Lieferant", "SVWZ+RE 9\r\nOAMT+100,00\r\nCOAM+3,50");
    t.ParseSepaFields();

    ASSERT_TRUE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    const std::vector<CBuchung> b = All<CBuchung>();
    // An assertion that ends the test, because the lines below index both elements.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].m_finanzkonto, 1200);
    EXPECT_EQ(b[0].m_gegenkonto, 4400);
    EXPECT_EQ(b[0].m_betrag, -10000);
    EXPECT_EQ(b[0].m_ustSatz, 1900);
    EXPECT_EQ(b[0].m_text, "Ware Lieferant");
    EXPECT_EQ(b[0].m_datum, CDatum(3, 3, 2025));
    EXPECT_EQ(b[0].m_umsatzId, static_cast<int32_t>(t.GetId()));
    EXPECT_EQ(b[0].m_euLand, -1);
    // The entry date comes from the fixed clock, whereas the booking date above is that of the
    // transaction.
    EXPECT_EQ(b[0].m_erfassungsdatum, CDatum(15, 3, 2025));
    EXPECT_EQ(b[1].m_finanzkonto, 1200);
    EXPECT_EQ(b[1].m_gegenkonto, 4970);
    EXPECT_EQ(b[1].m_betrag, -350);
    // The rule's rate of 1900 belongs to the main booking only; the fee part does not inherit it.
    EXPECT_EQ(b[1].m_ustSatz, 0);
    EXPECT_EQ(b[1].m_text, "Fremdentgelt");
    EXPECT_TRUE(m_fragen.messages.empty());
    EXPECT_TRUE(IsDataFileChanged());
}

TEST_F(RegelBuchungTest, TheEntryChecksApply)
{
    CRegel r;
    r.m_betragsArt = CRegel::BETRAG_SPLIT;
    // Splits the debit of 10000 into 8000 for account 4400 and the remaining 2000 for account
    // 4970.
    r.m_festBetrag = 8000;
    r.m_hauptKonto = 4400;
    r.m_gebuehrKonto = 4970;
    r.m_hauptUstSatz = 1900;
    const CBankingItem t = AddItem(m_bank.GetId(), {3, 3, 2025}, -10000, "Lieferant", "RE 9");

    // A closed period: refused with its message, nothing booked.
    COptionTable& o = GetOptionTable();
    o.SetInt(26, 2);
    // The transaction of 3 March falls before this closing date. Moving the date back to 28
    // February further down opens the period again, so that the later refusals have their own
    // causes.
    o.SetFestschreibDatum(CDatum(31, 3, 2025));
    EXPECT_FALSE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    EXPECT_TRUE(All<CBuchung>().empty());
    EXPECT_EQ(m_fragen.messages, std::vector<UINT>{355});
    o.SetFestschreibDatum(CDatum(28, 2, 2025));

    // The fee part's account does not exist and the user declines to
    // create it: the main booking is not stored either.
    r.m_gebuehrKonto = 4999;
    m_fragen.editOk = false;
    m_fragen.answers = {1};  // "create the account?" OK, then the dialog is cancelled
    EXPECT_FALSE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    // Account 4400 of the main part is valid, yet nothing is stored: both bookings go in together
    // or not at all.
    EXPECT_TRUE(All<CBuchung>().empty());
    EXPECT_EQ(m_fragen.edited.size(), 1u);

    // A VAT rate out of range is refused; with VAT switched off it is 0.
    r.m_gebuehrKonto = 4970;
    // The fee account is valid again, which leaves the rate as the only reason to refuse.
    r.m_hauptUstSatz = 12000;
    EXPECT_FALSE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    o.SetInt(OPT_UMSATZSTEUER, 0);
    ASSERT_TRUE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    const std::vector<CBuchung> b = All<CBuchung>();
    // Exactly two bookings also show that the three refused calls left nothing behind.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].m_ustSatz, 0);
    EXPECT_EQ(b[0].m_betrag, -8000);
    EXPECT_EQ(b[1].m_betrag, -2000);
}

TEST_F(RegelBuchungTest, TheInternalModeSettingTakesTheReceiptNumberFromThePurpose)
{
    CRegel r;
    r.m_betragsArt = CRegel::BETRAG_UMSATZ;
    r.m_hauptKonto = 4400;
    // The digits after "pmr" are the expected receipt number. This transaction is booked twice,
    // once with the mode off and once with it on.
    const CBankingItem t = AddItem(m_bank.GetId(), {3, 3, 2025}, 11900, "Kunde", "Bestellung pmr345678");
    const CBankingItem aus = AddItem(m_bank.GetId(), {4, 3, 2025}, -500, "Lieferant", "Bestellung pmr345679");

    // One answer for each of the two bookings of the income.
    m_fragen.answers = {IDOK, IDOK};   // an income on an expense account: booked as a reversal

    // Off (nothing set): the receipt number stays open.
    ASSERT_TRUE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    // On in the user's settings: an income gets the number, an expense not.
    SetInternModus(true);
    ASSERT_TRUE(IsInternModus());
    ASSERT_TRUE(CreateBuchungFromRegel(r, m_bank, t, m_fragen));
    ASSERT_TRUE(CreateBuchungFromRegel(r, m_bank, aus, m_fragen));
    // Switched off again before the results are checked, so the setting does not carry over into
    // other tests.
    SetInternModus(false);
    EXPECT_FALSE(IsInternModus());

    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].m_belegnummer, 0);
    EXPECT_EQ(b[1].m_belegnummer, 345678);
    // The purpose of this one holds a number too, but the amount is negative, so the receipt
    // number stays open.
    EXPECT_EQ(b[2].m_belegnummer, 0);
}
