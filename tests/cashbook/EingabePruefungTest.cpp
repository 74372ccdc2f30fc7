/*
 * Each test fills an entry, runs the checks over it and compares the refusing message, the field
 * to focus and the values written back into the entry. Questions to the user go to m_fragen, whose
 * preset answers steer a run and whose lists record what was asked. Options, accounts and bookings
 * stay in the store between the runs of one test, so later steps often build on earlier ones, and
 * their order matters.
 */
#include "cashbook/EingabePruefung.h"

#include <gtest/gtest.h>

#include "CashbookFixture.h"
#include "ScriptedFragen.h"
#include "foundation/Today.h"
#include "store/KontenVerzeichnis.h"

// Adds two income accounts with EU flags to the base accounts: 8125 makes the checks ask for the
// partner's VAT id, 8320 makes them demand a country.
class PruefungTest : public CashbookTest {
protected:
    void SetUp() override
    {
        CashbookTest::SetUp();
        CKonto eu;
        eu.m_nummer = 8125;
        eu.m_art = 1;
        eu.m_bezeichnung = "EU-Lieferung";
        eu.m_euSteuerfrei = 1;
        GetMainStore().InsertRecord(eu, true);
        CKonto oss;
        oss.m_nummer = 8320;
        oss.m_art = 1;
        oss.m_bezeichnung = "EU-Shop";
        oss.m_euUstAnderesLand = 1;
        GetMainStore().InsertRecord(oss, true);
        // The base class reloaded the directory before these two accounts existed, so it is read
        // once more.
        GetKontenVerzeichnis().Reload();
    }

    /// A valid cash income of 10,00 at 19 % on 10.06.2024.
    static CBuchungEingabe Einnahme()
    {
        CBuchungEingabe e;
        e.m_datum = CDatum(10, 6, 2024);
        e.m_finanzkonto = 1000;
        e.m_kontoText = "8400";
        e.m_text = "Verkauf";
        e.m_betrag = 1000;
        e.m_ustSatz = 1900;
        return e;
    }

    /// Runs the checks; the refusing message (0 none) and the focus.
    bool Run(CBuchungEingabe& e)
    {
        // The checks work on e itself, so a second Run on the same entry starts from what the
        // first one left there.
        CEingabePruefung check(e, m_fragen);
        const bool ok = check.Run();
        m_focus = check.GetFocus();
        m_refusal = check.GetRefusal();
        return ok;
    }

    // Its records add up over the runs of a test; a test that needs a fresh count clears them or
    // remembers the old size.
    ScriptedFragen m_fragen;
    int m_focus = 0;
    UINT m_refusal = 0;
};

TEST_F(PruefungTest, AValidBookingPasses)
{
    CBuchungEingabe e = Einnahme();
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(e.m_gegenkonto, 8400);
    // The typed "8400" is resolved to the account number and then completed with the account's
    // name.
    EXPECT_EQ(e.m_kontoText, "8400 Erloese");
    EXPECT_TRUE(m_fragen.messages.empty());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PruefungTest, SimpleRefusals)
{
    const CDatum tomorrow = [] { CDatum d = GetToday(); d.AddDays(1); return d.GetClamped(); }();
    struct Case {
        const char* what;
        void (*change)(CBuchungEingabe&, const CDatum&);
        bool ok; UINT message; int focus;
    };
    // The limits are tested in pairs: 10000 (100,00 %) passes and 10001 does not, and dates pass
    // from 01.01.1990 to 31.12.2099 inclusive.
    const Case cases[] = {
        {"rate 100 %", [](CBuchungEingabe& e, const CDatum&) { e.m_ustSatz = 10000; }, true, 0, 0},
        {"rate 100,01 %", [](CBuchungEingabe& e, const CDatum&) { e.m_ustSatz = 10001; }, false, 155, kFeldUstSatz},
        {"rate below 0", [](CBuchungEingabe& e, const CDatum&) { e.m_ustSatz = -1; }, false, 155, kFeldUstSatz},
        {"31.12.1989", [](CBuchungEingabe& e, const CDatum&) { e.m_datum = CDatum(31, 12, 1989); }, false, 156, kFeldDatum},
        {"01.01.1990", [](CBuchungEingabe& e, const CDatum&) { e.m_datum = CDatum(1, 1, 1990); }, true, 0, 0},
        {"31.12.2099", [](CBuchungEingabe& e, const CDatum&) { e.m_datum = CDatum(31, 12, 2099); }, true, 0, 0},
        {"01.01.2100", [](CBuchungEingabe& e, const CDatum&) { e.m_datum = CDatum(1, 1, 2100); }, false, 156, kFeldDatum},
        {"no date", [](CBuchungEingabe& e, const CDatum&) { e.m_datum.Clear(); }, false, 156, kFeldDatum},
        // The VAT rate is checked before the date.
        {"rate and date", [](CBuchungEingabe& e, const CDatum&) { e.m_ustSatz = 20000; e.m_datum.Clear(); },
         false, 155, kFeldUstSatz},
        {"cash tomorrow, no daily lock", [](CBuchungEingabe& e, const CDatum& t) { e.m_datum = t; }, true, 0, 0},
        {"same account", [](CBuchungEingabe& e, const CDatum&) { e.m_kontoText = "1000 Kasse"; }, false, 157, kFeldKonto},
        {"transfer to the bank", [](CBuchungEingabe& e, const CDatum&) { e.m_kontoText = "1200"; }, true, 0, 0},
        {"no account", [](CBuchungEingabe& e, const CDatum&) { e.m_kontoText.Empty(); }, true, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh entry for each case, because both the change and the checks alter it.
        CBuchungEingabe e = Einnahme();
        c.change(e, tomorrow);
        m_fragen.messages.clear();
        EXPECT_EQ(Run(e), c.ok) << c.what;
        EXPECT_EQ(m_refusal, c.message) << c.what;
        EXPECT_EQ(m_focus, c.focus) << c.what;
    }
}

TEST_F(PruefungTest, FutureCashDateUnderTheDailyLock)
{
    // Option 46 holds the start of the daily cash lock as a year-month-day number, here 1 January
    // 2024. Without it the same cash date passes, as in SimpleRefusals.
    GetOptionTable().SetInt(46, 20240101);
    CDatum tomorrow = GetToday();
    tomorrow.AddDays(1);
    CBuchungEingabe e = Einnahme();
    e.m_datum = tomorrow.GetClamped();
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 502u);
    EXPECT_EQ(m_focus, kFeldDatum);
    e.m_finanzkonto = 1200;  // a bank booking may lie ahead
    EXPECT_TRUE(Run(e));
}

TEST_F(PruefungTest, LockedPeriodAndMonthClosing)
{
    COptionTable& o = GetOptionTable();
    // With 2 the closing date locks bookings up to and including that day; with 1, set further
    // down, the checks also ask to close the month before the booking.
    o.SetInt(26, 2);
    o.SetFestschreibDatum(CDatum(31, 1, 2024));
    CBuchungEingabe e = Einnahme();
    e.m_datum = CDatum(31, 1, 2024);
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 355u);
    EXPECT_EQ(m_focus, kFeldKeines);
    e.m_datum = CDatum(1, 2, 2024);
    EXPECT_TRUE(Run(e));

    // Month closing: February passes, March asks to close February.
    o.SetInt(26, 1);
    // The month before 01.02.2024 is already closed by 31.01.2024, so nothing is asked.
    EXPECT_TRUE(Run(e));
    EXPECT_TRUE(m_fragen.closings.empty());
    e.m_datum = CDatum(10, 3, 2024);
    m_fragen.closeOk = false;
    EXPECT_FALSE(Run(e));
    ASSERT_EQ(m_fragen.closings.size(), 1u);
    // The proposed closing is the last day of the month before the booking: 10.03.2024 gives
    // 29.02.2024, a leap year.
    EXPECT_EQ(m_fragen.closings[0], CDatum(29, 2, 2024));
    EXPECT_EQ(o.GetFestschreibDatum(), CDatum(31, 1, 2024));

    // Unbooked bank transactions: message 368; declined, nothing stored.
    m_fragen.closeOk = true;
    m_fragen.noOpenTransactions = false;
    // Answer 2 declines a question and 1 confirms it, as with the Windows values IDCANCEL and
    // IDOK.
    m_fragen.answers = {2};
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 368u);
    EXPECT_EQ(o.GetFestschreibDatum(), CDatum(31, 1, 2024));

    // Confirmed: the closing stays even when a later check refuses.
    m_fragen.answers = {1};
    e.m_ustSatz = -1;
    EXPECT_FALSE(Run(e));
    // Message 155 comes after the closing was stored, so the closing question runs before the VAT
    // rate check.
    EXPECT_EQ(m_refusal, 155u);
    EXPECT_EQ(o.GetFestschreibDatum(), CDatum(29, 2, 2024));

    // January next year asks to close December.
    e = Einnahme();
    e.m_datum = CDatum(15, 1, 2025);
    m_fragen.noOpenTransactions = true;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(m_fragen.closings.back(), CDatum(31, 12, 2024));
    EXPECT_EQ(o.GetFestschreibDatum(), CDatum(31, 12, 2024));
}

TEST_F(PruefungTest, AccountsCreatedOnTheWay)
{
    CBuchungEingabe e = Einnahme();
    // No account 4500 exists yet, so the checks offer to create it with message 153.
    e.m_kontoText = "4500";
    e.m_ausgabe = 1;
    m_fragen.answers = {2};  // not created
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_focus, kFeldKonto);
    EXPECT_EQ(m_fragen.messages, std::vector<UINT>{153});

    m_fragen.answers = {1};
    m_fragen.editOk = false;  // cancelled in the account dialog
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_focus, kFeldKonto);
    // One entry after two runs: the declined first run did not open the account dialog.
    ASSERT_EQ(m_fragen.edited.size(), 1u);
    EXPECT_EQ(m_fragen.edited[0].m_nummer, 4500);
    EXPECT_TRUE(m_fragen.edited[0].m_bezeichnung.IsEmpty());
    EXPECT_EQ(m_fragen.edited[0].m_art, 2);  // the expense side

    // Created; a later refusal (zero amount declined) keeps the account.
    m_fragen.answers = {1, 2};
    m_fragen.editOk = true;
    e.m_betrag = 0;
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 154u);
    EXPECT_EQ(m_focus, kFeldBetrag);
    // The number is already filled in although the run was refused.
    EXPECT_EQ(e.m_gegenkonto, 4500);
    EXPECT_EQ(e.m_kontoText, "4500");  // as typed
    // Reading the directory again from the store shows that the account was really saved.
    GetKontenVerzeichnis().Reload();
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(4500), 0);

    // Two words without a number: number 0 and the words as the name.
    e = Einnahme();
    e.m_kontoText = "Spenden Verein";
    m_fragen.answers = {1};
    // The number the scripted dialog gives the new account; it must end up as the counter account
    // below.
    m_fragen.editNummer = 8800;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(m_fragen.edited.back().m_nummer, 0);
    EXPECT_EQ(m_fragen.edited.back().m_bezeichnung, "Spenden Verein");
    EXPECT_EQ(m_fragen.edited.back().m_art, 1);
    EXPECT_EQ(e.m_gegenkonto, 8800);
}

TEST_F(PruefungTest, VatOffAndZeroAmount)
{
    // Option 5 set to 0 turns VAT off. The rate of 20000 would otherwise be refused with 155; here
    // it is reset to 0.
    GetOptionTable().SetInt(5, 0);
    CBuchungEingabe e = Einnahme();
    e.m_ustSatz = 20000;  // ignored without VAT
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(e.m_ustSatz, 0);
    e.m_betrag = 0;
    m_fragen.answers = {1};
    EXPECT_TRUE(Run(e));
    // Both runs together asked one question, the one about the zero amount.
    EXPECT_EQ(m_fragen.messages, std::vector<UINT>{154});
}

TEST_F(PruefungTest, ReceiptNumberInUse)
{
    // Number 7 is taken on the same cash account and in the same year as the entry of 10.06.2024.
    AddBuchung({1, 6, 2024}, 1000, 8400, 100, 7);
    CBuchungEingabe e = Einnahme();
    e.m_belegnummer = 7;
    m_fragen.belegAnswer = CBuchungFragen::kAbbrechen;
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_focus, kFeldBeleg);
    EXPECT_EQ(m_fragen.duplicates, std::vector<int32_t>{7});

    m_fragen.belegAnswer = CBuchungFragen::kNachfolgendeErhoehen;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(e.m_nachfolgendeErhoehen, 1);
    // Reset by hand, so the next run can show that using the number twice leaves the flag alone.
    e.m_nachfolgendeErhoehen = 0;
    m_fragen.belegAnswer = CBuchungFragen::kDoppeltVerwenden;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(e.m_nachfolgendeErhoehen, 0);

    // The count is kept here because none of the three runs that follow may ask about the number
    // again.
    const size_t asked = m_fragen.duplicates.size();
    e.m_splitRest = 500;  // the parts of a split share their number
    EXPECT_TRUE(Run(e));
    e.m_splitRest = 0;
    e.m_id = 99;  // an edit keeping its number
    e.m_belegnummerAlt = 7;
    EXPECT_TRUE(Run(e));
    e.m_datum = CDatum(1, 6, 2023);  // another year
    // Id 0 makes this a new booking again, leaving the other year as the reason that no question
    // comes.
    e.m_id = 0;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(m_fragen.duplicates.size(), asked);
}

TEST_F(PruefungTest, AccountRules)
{
    // Income on an expense account asks; after OK it stays income.
    CBuchungEingabe e = Einnahme();
    // Account 4400 has type 2, the expense side, while the entry is an income: message 294. The
    // reverse case further down gives 295.
    e.m_kontoText = "4400";
    m_fragen.answers = {2};
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 294u);
    m_fragen.answers = {1};
    EXPECT_TRUE(Run(e));
    e = Einnahme();
    e.m_ausgabe = 1;  // an expense on an income account
    m_fragen.answers = {1};
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(m_fragen.messages.back(), 295u);

    // The partner's VAT id on a tax-free EU account.
    e = Einnahme();
    e.m_kontoText = "8125";
    m_fragen.vatId = "FR12345678901";
    EXPECT_TRUE(Run(e));
    // The id is appended on a line of its own, which is also how the next run finds it.
    EXPECT_EQ(e.m_text, "Verkauf\r\nID:FR12345678901");
    EXPECT_EQ(m_fragen.vatIdQuestions, 1);
    EXPECT_TRUE(Run(e));  // the id is there now: no question
    EXPECT_EQ(m_fragen.vatIdQuestions, 1);
    e.m_text.Empty();
    m_fragen.vatId.Empty();  // "Keine ID eintragen"
    EXPECT_TRUE(Run(e));
    EXPECT_TRUE(e.m_text.IsEmpty());
    // Unlike an empty id, which lets the booking through without one, cancelling the question
    // refuses it. The text is still empty, so the question does come.
    m_fragen.vatIdOk = false;
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_focus, kFeldKeines);

    // Another EU country's rate needs a country; other accounts lose it.
    e = Einnahme();
    e.m_kontoText = "8320";
    EXPECT_FALSE(Run(e));
    EXPECT_EQ(m_refusal, 453u);
    e.m_euLand = 16;
    EXPECT_TRUE(Run(e));
    EXPECT_EQ(e.m_euLand, 16);
    e.m_kontoText = "8400";
    EXPECT_TRUE(Run(e));
    // The value -1 stands for no country; 8400 lacks the flag that 8320 has, so the 16 chosen
    // before is dropped.
    EXPECT_EQ(e.m_euLand, -1);
}
