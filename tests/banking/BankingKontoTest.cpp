// A bank account's operations by kind (settings, refresh, import,
// resynchronisation) with scripted dialogs, the banking log with its
// masked secrets, and the test for open transactions before a closing.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "BankingFixture.h"
#include "banking/BankingLog.h"
#include "banking/OffeneUmsaetze.h"
#include "foundation/Translate.h"
#include "platform/WinUser.h"

namespace {

// The dialogs, answered in advance; every call recorded by name.
class ScriptedDialoge : public CBankingKontoDialoge {
public:
    bool EditFinTs(CBankingKonto&) override { return Note("EditFinTs", editOk); }
    bool EditPaypal(CBankingKonto&) override { return Note("EditPaypal", editOk); }
    bool EditCsv(CBankingKonto&) override { return Note("EditCsv", editOk); }
    bool EditMt940(CBankingKonto&) override { return Note("EditMt940", editOk); }
    bool EditStripe(CBankingKonto&) override { return Note("EditStripe", editOk); }
    bool RunImport(CBankingKonto&) override { return Note("RunImport", importOk); }
    bool AskPin(CBankingKonto& k) override
    {
        // The PIN is set as a confirmed dialog would set it, so a test can tell afterwards whether
        // the operation kept or cleared it. A cancelled dialog leaves the account without one.
        if (pinOk)
            k.SetSessionPin("4711");
        return Note("AskPin", pinOk);
    }
    bool RunBanking(CBankingKonto&, bool nurSync, int& code, CString& text) override
    {
        // Two outcomes are scripted apart: runOk false is a run the user cancelled, while runOk
        // true with a code other than 0 is a run that ended in an error.
        code = fehlerCode;
        text = "Fehler";
        return Note(nurSync ? "RunSync" : "RunBanking", runOk);
    }
    void ShowBankingError(const CBankingKonto&, int code, const CString&) override
    {
        // The code becomes part of the record, so 9010 appears as "Error9010 " and a test checks
        // the order and the number in one comparison.
        calls += "Error" + std::to_string(code) + " ";
    }

    bool Note(const char* name, bool result)
    {
        // Each name is followed by a blank, the last one too, which is why the expected strings
        // end in a blank.
        calls += name;
        calls += " ";
        return result;
    }

    std::string calls;
    bool editOk = true, importOk = true, pinOk = true, runOk = true;
    int fehlerCode = 0;
};

CBankingKonto Konto(int art)
{
    CBankingKonto k;
    k.m_art = art;
    return k;
}

// A FinTS account whose settings are a list of texts read by position. Without access data just
// entry 1 is filled, which QuelleText expects back as the account's source text; with it, the
// entries that Refresh and Resynchronise depend on are filled too.
CBankingKonto FinTs(bool mitZugang)
{
    CBankingKonto k = Konto(CBankingKonto::ART_FINTS);
    // The list is brought to 30 empty entries first, so that the positions set below, up to 19,
    // exist.
    for (int i = 0; i < 30; ++i)
        k.m_finTsDaten.Add("");
    k.m_finTsDaten.SetAt(1, "1234567");
    if (mitZugang) {
        k.m_finTsDaten.SetAt(3, "benutzer");
        k.m_finTsDaten.SetAt(4, "SYS-ID");
        k.m_finTsDaten.SetAt(6, "https://bank.example/fints");
        k.m_finTsDaten.SetAt(11, "921");
        k.m_finTsDaten.SetAt(19, "1");
    }
    return k;
}

}  // namespace

using BankingKontoOps = BankingTest;

TEST_F(BankingKontoOps, Refresh)
{
    // The complete PayPal account comes first; the variant without a signature is a copy lacking
    // just that field, so the missing field alone explains the different result.
    CBankingKonto paypalApi = Konto(CBankingKonto::ART_PAYPAL);
    paypalApi.m_apiBenutzer = "u";
    paypalApi.m_apiPasswort = "p";
    paypalApi.m_apiSignatur = "s";
    CBankingKonto paypalOhneSignatur = paypalApi;
    paypalOhneSignatur.m_apiSignatur.Empty();
    CBankingKonto paypalDatei = Konto(CBankingKonto::ART_PAYPAL);
    paypalDatei.m_paypalDatei = 1;
    CBankingKonto stripe = Konto(CBankingKonto::ART_STRIPE);
    stripe.m_apiPasswort = "sk_live_1";
    CBankingKonto csvOffen = Konto(CBankingKonto::ART_CSV);
    csvOffen.m_einrichtungOffen = 1;

    struct Case {
        const char* what;
        CBankingKonto konto;
        std::function<void(ScriptedDialoge&)> script;
        bool ok;
        const char* calls;
        int message;  // 0: none
        bool pinKept;
    };
    const auto none = [](ScriptedDialoge&) {};
    // File accounts go straight to the import and ask for no PIN. Online accounts ask for it, then
    // run. The PIN is gone after a successful run but stays after a cancelled or failed one, and
    // also when missing API data stops the refresh with a message before the run.
    const Case kCases[] = {
        {"CSV file", Konto(CBankingKonto::ART_CSV), none, true, "RunImport ", 0, false},
        {"MT940 file, import cancelled", Konto(CBankingKonto::ART_MT940), [](ScriptedDialoge& d) { d.importOk = false; },
         false, "RunImport ", 0, false},
        {"PayPal in file mode needs no API data", paypalDatei, none, true, "RunImport ", 0, false},
        {"pending set-up first", csvOffen, none, true, "EditCsv RunImport ", 0, false},
        {"pending set-up cancelled: no import", csvOffen, [](ScriptedDialoge& d) { d.editOk = false; }, false,
         "EditCsv ", 0, false},
        {"PayPal online", paypalApi, none, true, "AskPin RunBanking ", 0, false},
        {"PayPal without signature", paypalOhneSignatur, none, false, "AskPin ", 29134, true},
        {"Stripe without key", Konto(CBankingKonto::ART_STRIPE), none, false, "AskPin ", 29253, true},
        {"Stripe", stripe, none, true, "AskPin RunBanking ", 0, false},
        {"FinTS not set up: nothing to do", FinTs(false), none, true, "", 0, false},
        {"FinTS", FinTs(true), none, true, "AskPin RunBanking ", 0, false},
        {"FinTS PIN cancelled", FinTs(true), [](ScriptedDialoge& d) { d.pinOk = false; }, false, "AskPin ", 0, false},
        {"run cancelled", FinTs(true), [](ScriptedDialoge& d) { d.runOk = false; }, false, "AskPin RunBanking ", 0,
         true},
        {"run failed: error dialog, PIN kept", FinTs(true), [](ScriptedDialoge& d) { d.fehlerCode = 9010; }, false,
         "AskPin RunBanking Error9010 ", 0, true},
        {"unknown kind", Konto(9), none, false, "", 0, false},
    };
    for (const Case& c : kCases) {
        // Dialogs and account are fresh for each case, since Refresh changes the account and the
        // record of calls grows; the fixture's messages are shared and have to be cleared.
        ScriptedDialoge d;
        c.script(d);
        CBankingKonto k = c.konto;
        m_messages.clear();
        EXPECT_EQ(k.Refresh(d), c.ok) << c.what;
        EXPECT_EQ(d.calls, c.calls) << c.what;
        EXPECT_EQ(m_messages.size(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_EQ(m_messages[0], LoadStringId(c.message)) << c.what;
        }
        // In the cases where no PIN was entered this is false from the start; where AskPin
        // succeeded it shows whether Refresh cleared the PIN.
        EXPECT_EQ(!k.GetSessionPin().IsEmpty(), c.pinKept) << c.what;
    }
}

TEST_F(BankingKontoOps, ImportFileClearsThePendingSetUp)
{
    ScriptedDialoge d;
    CBankingKonto k = Konto(CBankingKonto::ART_CSV);
    k.m_einrichtungOffen = 1;
    // The cancelled set-up must leave the mark standing, so that the next import asks again; the
    // second call then edits, clears the mark and imports.
    d.editOk = false;
    EXPECT_FALSE(k.ImportFile(d));
    EXPECT_EQ(k.m_einrichtungOffen, 1);
    d.editOk = true;
    EXPECT_TRUE(k.ImportFile(d));
    EXPECT_EQ(k.m_einrichtungOffen, 0);
    // One record spans both calls: the first "EditCsv" is the cancelled one, and no import follows
    // it.
    EXPECT_EQ(d.calls, "EditCsv EditCsv RunImport ");
}

TEST_F(BankingKontoOps, EditSettingsByKind)
{
    // Indexed by the account's kind, so the order here has to follow the kind numbers 0 to 4.
    const char* const kDialog[] = {"EditFinTs ", "EditPaypal ", "EditCsv ", "EditMt940 ", "EditStripe "};
    for (int art = 0; art < 5; ++art) {
        ScriptedDialoge d;
        CBankingKonto k = Konto(art);
        EXPECT_TRUE(k.EditSettings(d));
        EXPECT_EQ(d.calls, kDialog[art]);
    }
}

TEST_F(BankingKontoOps, Resynchronise)
{
    ScriptedDialoge d;
    CBankingKonto k = FinTs(true);
    EXPECT_TRUE(k.Resynchronise(d));
    EXPECT_EQ(d.calls, "AskPin RunSync ");
    // FinTs(true) filled these entries with "SYS-ID", "921" and "1", so each check proves a
    // change; entry 3 below proves that the user's own data stays.
    EXPECT_EQ(k.GetFinTsEntry(4), "");     // customer system id cleared
    EXPECT_EQ(k.GetFinTsEntry(11), "999"); // no TAN procedure
    EXPECT_EQ(k.GetFinTsEntry(19), "0");   // technical error mark cleared
    EXPECT_EQ(k.GetFinTsEntry(3), "benutzer");

    ScriptedDialoge d2;
    CBankingKonto notSetUp = Konto(CBankingKonto::ART_FINTS);
    // With a single entry the list is too short to hold access data. The PIN is asked for before
    // this is noticed, hence "AskPin " and no run.
    notSetUp.m_finTsDaten.Add("1");
    EXPECT_FALSE(notSetUp.Resynchronise(d2));
    EXPECT_EQ(d2.calls, "AskPin ");  // no run

    ScriptedDialoge d3;
    CBankingKonto csv = Konto(CBankingKonto::ART_CSV);
    // A kind without anything to synchronise counts as success and opens no dialog.
    EXPECT_TRUE(csv.Resynchronise(d3));
    EXPECT_EQ(d3.calls, "");
}

TEST(BankingKontoText, QuelleText)
{
    CBankingKonto k = FinTs(true);
    EXPECT_EQ(k.GetQuelleText(), "1234567");
    // Entry 1 still holds "1234567" after the cut to 17 entries; the empty result shows that a
    // list this short is not read at all.
    k.m_finTsDaten.SetSize(17);
    EXPECT_EQ(k.GetQuelleText(), "");
    k = Konto(CBankingKonto::ART_PAYPAL);
    k.m_paypalEmail = "a@b.de";
    EXPECT_EQ(k.GetQuelleText(), "a@b.de");
    k = Konto(CBankingKonto::ART_STRIPE);
    EXPECT_EQ(k.GetQuelleText(), "Stripe");
    // A statement account shows the file it was last fed from, never the
    // stored copy of its sample.
    for (int art : {CBankingKonto::ART_CSV, CBankingKonto::ART_MT940}) {
        k = Konto(art);
        k.m_csvImport.m_musterDatei = "kontoauszug.def";
        EXPECT_EQ(k.GetQuelleText(), "");
        k.m_csvImport.m_importDatei = "/home/anna/Downloads/kontoauszug.2024.csv";
        // The folders are dropped, but the dot inside the name stays, so the name is not cut at
        // its first dot.
        EXPECT_EQ(k.GetQuelleText(), "kontoauszug.2024.csv");
    }
}

TEST_F(BankingKontoOps, CurrenciesAndBalances)
{
    CBankingKonto k;
    k.AddWaehrung("EUR");
    k.AddWaehrung("eur");
    k.AddWaehrung("");
    k.AddWaehrung("USD");
    // Of four calls two count: "eur" matches "EUR" regardless of case and the empty text is
    // ignored, leaving EUR and USD.
    EXPECT_EQ(k.m_waehrungen.GetSize(), 2);
    k.m_salden.Set("EUR", 5);
    int32_t saldo = 0;
    EXPECT_TRUE(k.GetSaldo("eur", saldo));
    EXPECT_EQ(saldo, 5);
    // USD is a known currency of the account but has no balance set, and that reports false rather
    // than a balance of 0.
    EXPECT_FALSE(k.GetSaldo("USD", saldo));
}

namespace {

std::string ReadAll(const CString& path)
{
    // Binary mode keeps the line ends as written, since the tests compare "\r\n" exactly.
    std::ifstream in(path.GetString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(BankingKontoOps, LogMasksSecrets)
{
    DeleteBankingLog();  // no log yet: nothing happens
    EXPECT_TRUE(m_messages.empty());
    {
        // The block closes the log before the file is read back.
        CBankingLog log;
        ASSERT_TRUE(log.Open());
        // The PIN contains "+" and ":", which FinTS messages escape with "?". It therefore appears
        // below both as "12?+4?:" and plain, and both forms must be masked.
        log.SetPin("12+4:");
        log.SetTan("987654321");
        // The slash becomes "%2F" in a web address, so this secret has to be found in its encoded
        // form as well.
        log.AddSecret("ApiPasswort/1");
        log.WriteLine("HNSHA:5:2+2++12?+4?:+987654321'");
        log.WriteLine("PIN 12+4: TAN 987654321");
        log.WriteLine("GET /nvp?PWD=ApiPasswort%2F1&USER=x");
        // A line break inside the text is written as "\r\n" too, giving two log lines.
        log.WriteLine("Zeile1\nZeile2");
    }
    const std::string text = ReadAll(CBankingLog::GetPath());
    EXPECT_EQ(text,
              "HNSHA:5:2+2++PPPPP+TTTTTT'\r\n"
              "PIN PPPPP TAN TTTTTT\r\n"
              "GET /nvp?PWD=********&USER=x\r\n"
              "Zeile1\r\nZeile2\r\n");
    // The TAN's nine digits became six letters and the 13 characters of the password eight
    // asterisks, so a mask does not give away the length of what it hides.
    EXPECT_EQ(text.find("987654321"), std::string::npos);

    {
        CBankingLog log;  // appends
        ASSERT_TRUE(log.Open());
        log.WriteLine("weiter");  // nothing to mask
    }
    // Just the part behind the earlier text is compared; had opening the log emptied it, the file
    // would be shorter than that text and substr would throw.
    EXPECT_EQ(ReadAll(CBankingLog::GetPath()).substr(text.size()), "weiter\r\n");

    CBankingLog closed;
    closed.WriteLine("ohne Datei");  // not open: nothing, no crash
    DeleteBankingLog();
    EXPECT_FALSE(std::ifstream(CBankingLog::GetPath().GetString()).good());
}

TEST_F(BankingKontoOps, OpenTransactionsBeforeAClosing)
{
    const CBankingKonto k = AddBankKonto(CBankingKonto::ART_CSV);
    EXPECT_TRUE(HasNoOpenUmsaetzeUntil(CDatum()));
    EXPECT_TRUE(HasNoOpenUmsaetzeUntil(CDatum(31, 12, 2025)));
    CBankingItem offen = AddItem(k.GetId(), {31, 1, 2025}, -100, "A", "B");
    // This transaction is open and older than each date asked for below, so it would turn the
    // first check false if transactions without an account were counted.
    AddItem(k.GetId() + 77, {1, 1, 2025}, -100, "A", "B");  // its account no longer exists
    EXPECT_TRUE(HasNoOpenUmsaetzeUntil(CDatum(30, 1, 2025)));
    EXPECT_FALSE(HasNoOpenUmsaetzeUntil(CDatum(31, 1, 2025)));  // on the very day
    // The same empty date as at the start, now with an open transaction stored: without a date
    // there is nothing to hold up a closing.
    EXPECT_TRUE(HasNoOpenUmsaetzeUntil(CDatum()));
    offen.SetGebucht(true);
    // HasNoOpenUmsaetzeUntil is given just a date, so the booked mark has to be saved to the store
    // before it can count.
    ASSERT_TRUE(GetMainStore().SaveRecord(offen));
    EXPECT_TRUE(HasNoOpenUmsaetzeUntil(CDatum(31, 12, 2025)));
}
