// The banking run killed at each of its writes to the data file, through
// the workers' own code against the fake bank, PayPal and Stripe on the
// loopback address: the next run shows every transaction the user has not
// seen as new and those seen before not, stores none twice, loses none and
// leaves no mark of its steps behind.
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FakePaymentServers.h"
#include "ShellFixture.h"
#include "../store/KillAtEveryWrite.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingRun.h"
#include "banking/OnlineEndpoints.h"
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "tests/fints/FakeFinBank.h"

namespace {

/// A statement page of the 11 March 2025 with one debit per amount (in
/// cents, each with a purpose of its own).
std::string KilledRunMt940(const std::vector<int>& cents)
{
    std::string page = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C250311EUR1000,00\r\n";
    for (const int c : cents) {
        const std::string betrag = std::to_string(c / 100) + "," + (c % 100 < 10 ? "0" : "") + std::to_string(c % 100);
        page += ":61:2503110311DR" + betrag + "NDDTNONREF\r\n:86:105?00FOLGELASTSCHRIFT?20SVWZ+Rechnung " +
                std::to_string(c) + "?32Stadtwerke\r\n";
    }
    return page + ":62F:C250311EUR900,00\r\n-\r\n";
}

class KilledBankingRunTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFinLogPath(m_folders.Path("fintslog.txt"));
        FinApiConfig c;
        c.produktId = "0123456789ABCDEF012345678";
        c.pinSecret = "00112233445566778899AABBCCDDEEFF";
        SetFinApiConfig(c);
    }
    void TearDown() override
    {
        SetFinLogPath(nullptr);
        SetFinApiConfig(FinApiConfig());
        ResetOnlineEndpoints();
        ShellTest::TearDown();
    }
    /// A stored account of kind \p art, fetching from 1 March 2025.
    CBankingKonto AddKonto(int art)
    {
        CBankingKonto konto;
        konto.m_art = art;
        konto.m_bezeichnung = "Konto";
        konto.m_abrufDatum = CDatum(1, 3, 2025);
        konto.m_apiBenutzer = "laden_api1.example.com";
        konto.m_apiPasswort = "sk_test_Geheim";
        konto.m_apiSignatur = "Signatur";
        konto.m_paypalEmail = "laden@example.com";
        EXPECT_TRUE(GetMainStore().InsertRecord(konto, true));
        return konto;
    }
    /// The account's transactions by amount.
    std::multiset<int32_t> Betraege(DWORD kontoId)
    {
        std::multiset<int32_t> out;
        CBankingItem t;
        while (t.ReadNext())
            if (DWORD(t.m_kontoId) == kontoId)
                out.insert(t.m_betrag);
        return out;
    }
    /// \p run on the account as \p vorher holds it, killed at each of its
    /// writes. After each kill the next run must succeed and leave the
    /// account's transactions as \p want (by amount), those in \p neu marked
    /// new and no other, and no mark of a step.
    void ExpectKilledRunsRecover(const CBankingKonto& vorher, const std::function<bool(CBankingKonto&)>& run,
                                 const std::multiset<int32_t>& want, const std::set<int32_t>& neu)
    {
        const auto job = [&] {
            CBankingKonto konto = vorher;
            run(konto);
        };
        const auto next = [&](const std::string& when) {
            CBankingKonto konto = vorher;
            ASSERT_TRUE(run(konto)) << when;
            EXPECT_EQ(Betraege(vorher.GetId()), want) << when;
            CBankingItem t;
            while (t.ReadNext()) {
                if (DWORD(t.m_kontoId) != vorher.GetId())
                    continue;
                EXPECT_EQ(t.IsNeu(), neu.count(t.m_betrag) == 1) << when << " " << t.m_betrag;
                EXPECT_FALSE(t.GetFlag(CBankingItem::FLAG_UNGEMELDET)) << when;
                EXPECT_FALSE(t.GetFlag(CBankingItem::FLAG_NEU_VORHER)) << when;
            }
        };
        const KillPoints points = KillAtEveryWrite(job, next);
        EXPECT_TRUE(points.ended);
        EXPECT_GE(points.kills, 6);   // every write, torn ones and the append cut at its pages
        std::printf("[ run ] killed at %d points\n", points.kills);
    }
};

// The new transactions of a run: enough to fill several pages of the file.
constexpr int kNeue = 40;

bool PaypalRun(CBankingKonto& konto)
{
    CBankingRun run;
    run.Konto = &konto;
    PaypalWorker(run);
    return !run.Fehler;
}

bool StripeRun(CBankingKonto& konto)
{
    CBankingRun run;
    run.Konto = &konto;
    StripeWorker(run);
    return !run.Fehler;
}

// FinTS: the run before stored two turnovers, which the user has seen; the
// bank now sends many more, and a transaction stored long ago with a date
// in January 1921 is shown again with its date in 2021.
TEST_F(KilledBankingRunTest, FinTsRun)
{
    FakeFinBank bank;
    bank.allowed = {999};
    bank.oneStepAllowed = true;
    bank.tanJobs = {};
    bank.pages = {KilledRunMt940({100, 200})};
    FinKontoDaten daten = TestKonto(bank.Url().c_str());
    daten.m_tanVerfahren = 999;
    daten.m_umsatzFormat = "940";
    daten.m_bpdVersion = 7;
    daten.m_updVersion = 3;
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_FINTS;
    konto.m_bezeichnung = "Girokonto";
    konto.m_abrufDatum = CDatum(1, 3, 2025);
    ASSERT_TRUE(daten.SaveToList(konto.m_finTsDaten));
    ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    const auto run = [](CBankingKonto& k) {
        k.SetSessionPin("pin+9:x");
        CBankingRun lauf;
        lauf.Konto = &k;
        CFinApi api;
        api.SetPlainHttpForLoopback(true);   // the fake bank speaks plain HTTP on this computer
        FinTsWorker(lauf, api);
        return !lauf.Fehler;
    };
    ASSERT_TRUE(run(konto));
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));   // synchronised now
    CBankingItem alt;
    alt.m_quelle = CBankingItem::QUELLE_FINTS;
    alt.m_kontoId = int32_t(konto.GetId());
    alt.m_datum = CDatum(15, 1, 1921);
    alt.m_betrag = -99900;
    ASSERT_TRUE(GetMainStore().InsertRecord(alt, true));
    std::vector<int> neu;
    std::multiset<int32_t> want = {-100, -200, -99900};
    std::set<int32_t> neuMarkiert = {-99900};
    for (int i = 0; i < kNeue; ++i) {
        neu.push_back(300 + i);
        want.insert(-300 - i);
        neuMarkiert.insert(-300 - i);
    }
    bank.pages = {KilledRunMt940({100, 200}), KilledRunMt940(neu)};

    ExpectKilledRunsRecover(konto, run, want, neuMarkiert);
    CBankingItem t;
    ASSERT_TRUE(GetMainStore().LoadRecord(t, alt.GetId()));
    EXPECT_EQ(t.m_datum, CDatum(15, 1, 2021));
}

// PayPal: the same with the transactions of its interface.
TEST_F(KilledBankingRunTest, PaypalRun)
{
    FakePaypal fake;
    ASSERT_TRUE(SetPaypalEndpoints(fake.Endpoint().c_str(), fake.Endpoint().c_str()));
    const CString ca = m_folders.Path("online-ca.pem");
    fake.Server().WriteCa(ca.GetString());
    SetOnlineCaFile(ca);
    fake.txs = {{"2025-03-10T12:01:00Z", "TX2", "Bernd", "b@example.com", "2.00", "0.00", "EUR"},
                {"2025-03-10T12:00:00Z", "TX1", "Anna", "a@example.com", "1.00", "0.00", "EUR"}};
    CBankingKonto konto = AddKonto(CBankingKonto::ART_PAYPAL);
    ASSERT_TRUE(PaypalRun(konto));
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    std::multiset<int32_t> want = {100, 200};
    std::set<int32_t> neu;
    for (int i = 0; i < kNeue; ++i) {   // newest first, from 11 March on
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2025-03-%02dT%02d:00:00Z", 11 + i / 24, 23 - i % 24);
        const int cents = 300 + kNeue - 1 - i;
        fake.txs.insert(fake.txs.begin() + i, {stamp, "TX" + std::to_string(cents), "Kunde", "k@example.com",
                                               std::to_string(cents / 100) + "." + std::to_string(cents % 100 + 100).substr(1),
                                               "0.00", "EUR"});
        want.insert(cents);
        neu.insert(cents);
    }
    ExpectKilledRunsRecover(konto, &PaypalRun, want, neu);
}

// Stripe: the same with its balance transactions.
TEST_F(KilledBankingRunTest, StripeRun)
{
    FakeStripe fake;
    ASSERT_TRUE(SetStripeEndpoint(fake.Endpoint().c_str()));
    const CString ca = m_folders.Path("online-ca.pem");
    fake.Server().WriteCa(ca.GetString());
    SetOnlineCaFile(ca);
    fake.txs = {{"txn_2", "payout", "po_2", "eur", 200, 0, LocalUnix(10, 12, 1)},
                {"txn_1", "payout", "po_1", "eur", 100, 0, LocalUnix(10, 12, 0)}};
    CBankingKonto konto = AddKonto(CBankingKonto::ART_STRIPE);
    ASSERT_TRUE(StripeRun(konto));
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    std::multiset<int32_t> want = {100, 200};
    std::set<int32_t> neu;
    for (int i = 0; i < kNeue; ++i) {   // newest first, from 11 March on
        const int cents = 300 + kNeue - 1 - i;
        fake.txs.insert(fake.txs.begin() + i, {"txn_" + std::to_string(cents), "payout", "po", "eur", cents, 0,
                                               LocalUnix(11 + i / 24, 23 - i % 24, 0)});
        want.insert(cents);
        neu.insert(cents);
    }
    ExpectKilledRunsRecover(konto, &StripeRun, want, neu);
}

}  // namespace
