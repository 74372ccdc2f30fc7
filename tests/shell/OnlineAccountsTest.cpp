// PayPal and Stripe accounts inside the real main window: each set up
// through the ledger-account dialog and its own settings dialog, refreshed
// from the bank accounts page against a fake PayPal NVP or Stripe REST
// server on the loopback address (HTTPS with a certificate made for the
// test). The transactions land once with their umlauts and amounts, a run
// stopped at PayPal's limit fetches the rest next time, a cancelled run
// leaves nothing half-imported, error replies show their message, and the
// secrets never reach the data file or a package.
#include <atomic>
#include <ctime>
#include <functional>
#include <set>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dialogs/DialogChecks.h"
#include "DialogItems.h"
#include "FakePaymentServers.h"
#include "LocalHttpsServer.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingLog.h"
#include "banking/BankingRun.h"
#include "banking/CsvLayout.h"
#include "banking/OnlineEndpoints.h"
#include "banking/StripeApi.h"
#include "controls/MyAnimateCtrl.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/PageHost.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/Scramble.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/ZipArchive.h"
#include "shell/BankingKontenDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniBankingRunDlg.h"
#include "shell/UniPaypalDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"

namespace {

constexpr UINT kRefresh = 32879;
constexpr UINT kBearbeiten = 33050;
constexpr UINT kNeuPaypal = 32889;
constexpr UINT kNeuStripe = 33097;
constexpr const char* kPaypalPasswort = "PpGeheim7731";
constexpr const char* kPaypalSignatur = "AFcWxV21C7fd0v3bYYYRCpSSRl31A-SignaturXq";
constexpr const char* kStripeKey = "sk_test_51GeheimerSchluessel";
/// How long a cancelled run may take to end: its request on the way ends
/// within about a second.
constexpr int kCancelDeadlineMs = 5000;

void Press(CDialog& d, int id) { TestDriver::Click(d.GetDlgItem(id)); }

void TypeIntoAccount(CDialog& d, int id, const char* utf8)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::PressKey(VK_DELETE);
    TestDriver::TypeText(edit, Cp(utf8));
}

std::string FileBytes(const CString& path)
{
    std::ifstream in(ToFsPath(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<CBankingItem> Umsaetze(DWORD kontoId)
{
    std::vector<CBankingItem> out;
    CBankingItem t;
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == kontoId)
            out.push_back(t);
    return out;
}

const CBankingItem* ByVerwendung(const std::vector<CBankingItem>& items, const char* verwendung)
{
    for (const CBankingItem& t : items)
        if (t.m_verwendung == verwendung)
            return &t;
    return nullptr;
}

CBankingKonto LoadKonto(DWORD id)
{
    CBankingKonto k;
    EXPECT_TRUE(GetMainStore().LoadRecord(k, id));
    return k;
}

// ---- the fixture -----------------------------------------------------------------------------

class OnlineAccountsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InitDesignTable(false, 6);   // the dark purple scheme
        SetFullscreenFlag(0);
        for (auto [nummer, name] : {std::pair{1000, "Kasse"}, std::pair{1200, "Girokonto"}, std::pair{1300, "Paypal"}}) {
            CKonto k;
            k.m_nummer = nummer;
            k.m_art = CKonto::ART_FINANZ;
            k.m_bezeichnung = name;
            ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
        }
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        m_ca = m_folders.Path("online-ca.pem");
        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);   // the bank accounts page
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() != nullptr; }));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        ResetOnlineEndpoints();
        CBankingRun::s_paypalLimit = 3000;
        CBankingRun::s_paypalSeiten = kMaxAuszugUmsaetze / 100 + 1;
        CBankingRun::s_maxBytes = kMaxAuszugBytes;
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    BankingKontenDlg* Page()
    {
        CPageHost* host = GetPageHost();
        return host ? dynamic_cast<BankingKontenDlg*>(host->GetShownPage()) : nullptr;
    }
    void Command(UINT command)
    {
        m_mainFrame->PostMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(WaitForPostedMessages());
    }
    void RowCommand(DWORD id, UINT command)
    {
        CNewListCtrl3* list = Page() ? Page()->GetList() : nullptr;
        ASSERT_NE(list, nullptr);
        const int row = list->FindItemData(DWORD_PTR(id));
        ASSERT_GE(row, 0);
        list->SelectOnly(row);
        Command(command);
    }
    /// A settings dialog drawn whole: its size, its background beside the
/// heading, and the heading's blue letters.
    static void ExpectSettingsPicture(const QImage& shot, CDialog& d)
{
    ASSERT_FALSE(shot.isNull());
    auto& dlg = dynamic_cast<CNewDialog&>(d);
    EXPECT_EQ(shot.size(), ClientSize(&d));
    EXPECT_EQ(ColourAt(shot, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(dlg)));
    CWnd* head = d.GetDlgItem(IDC_OB_HEAD);
    CRect r;
    head->GetWindowRect(&r);
    d.ScreenToClient(&r);
    int blue = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.left + r.Width() / 2; ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > c.red() + 40 ? 1 : 0;
        }
    EXPECT_GT(blue, 20);
}

/// The id of the only bank account.
    DWORD OnlyKonto()
    {
        std::vector<DWORD> ids;
        CBankingKonto k;
        while (k.ReadNext())
            ids.push_back(k.GetId());
        EXPECT_EQ(ids.size(), 1u);
        return ids.empty() ? 0 : ids.front();
    }
    /// The run dialog is left to its worker; \p look runs once it is up.
    /// The text of the banking error dialog that \p action brings up
    /// (drawn to \p png when given, closed with OK); no other message may
    /// appear.
    CString ErrorDialogText(const std::function<void()>& action, const char* png = nullptr)
    {
        CString text;
        bool shown = false;
        TestDriver::PushDialogAnswer([&text, &shown, png](CDialog& d) {
            shown = true;
            text = Text(d, IDC_BANKERR_TEXT);
            if (png) {
                EXPECT_EQ(d.GetWindowTextString(), "Fehler beim Banking");
                ExpectDialogPicture(RenderedPng(&d, png), d);
            }
            Press(d, IDOK);
        });
        action();
        EXPECT_TRUE(m_messages.empty());
        if (!shown) {
            ADD_FAILURE() << "no banking error dialog";
            TestDriver::Reset();   // its answer must not meet a later dialog
        }
        return text;
    }
    void ExpectRunDialog(std::function<void(CDialog&)> look = {})
    {
        TestDriver::PushDialogAnswer([look](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "Onlinebanking...");
            if (look)
                look(d);
        });
    }
    /// A PayPal account set up as a user does: "Neu" > PayPal, the ledger
    /// account, then the PayPal dialog with its refusals.
    DWORD NewPaypalKonto(const FakePaypal& fake)
    {
        EXPECT_TRUE(SetPaypalEndpoints(fake.Endpoint().c_str(), fake.Endpoint().c_str()));
        const_cast<FakePaypal&>(fake).Server().WriteCa(m_ca.GetString());
        SetOnlineCaFile(m_ca);
        TestDriver::PushDialogAnswer([](CDialog& d) { Press(d, IDOK); });
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "Paypal-Konto");
            EXPECT_EQ(Text(d, IDC_OB_HEAD), "<h1><blue>Paypal-Konto einrichten");   // "<b>" taken out
            auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_PP_ART));
            ASSERT_EQ(combo->GetCount(), 2);
            EXPECT_EQ(combo->GetLBText(0), Cp("Paypal-Umsätze online abrufen"));
            // A new dialog starts at the first day of this month.
            const CDatum heute = GetToday();
            CString erster;
            erster.Format("01.%02d.%04d", heute.GetMonth(), heute.GetYear());
            EXPECT_EQ(Text(d, IDC_PP_DATUM), erster);
            TypeIntoAccount(d, IDC_OB_NAME, "Paypal Laden");
            Press(d, IDOK);   // no e-mail yet: refused
            EXPECT_NE(m_messages.back().Find("E-Mail-Adresse an"), -1);
            TypeIntoAccount(d, IDC_PP_EMAIL, "laden@example.com");
            TypeIntoAccount(d, IDC_PP_BENUTZER, "laden_api1.example.com");
            Press(d, IDOK);   // no password yet: refused
            EXPECT_NE(m_messages.back().Find("API-Passwort fehlt"), -1);
            TypeIntoAccount(d, IDC_PP_PASSWORT, kPaypalPasswort);
            TypeIntoAccount(d, IDC_PP_SIGNATUR, kPaypalSignatur);
            TypeIntoAccount(d, IDC_PP_DATUM, "01.03.2025");
            // File mode hides the online access; back online shows it.
            combo->SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PP_ART, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
            EXPECT_FALSE(d.GetDlgItem(IDC_PP_SIGNATUR)->IsWindowVisible());
            combo->SetCurSel(0);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PP_ART, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
            EXPECT_TRUE(d.GetDlgItem(IDC_PP_SIGNATUR)->IsWindowVisible());
            ExpectSettingsPicture(RenderedPng(&d, "paypal_konto_dunkel.png"), d);
            Press(d, IDOK);
        });
        Command(kNeuPaypal);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        m_messages.clear();   // the refusals above
        return OnlyKonto();
    }
    DWORD NewStripeKonto(const FakeStripe& fake)
    {
        EXPECT_TRUE(SetStripeEndpoint(fake.Endpoint().c_str()));
        const_cast<FakeStripe&>(fake).Server().WriteCa(m_ca.GetString());
        SetOnlineCaFile(m_ca);
        TestDriver::PushDialogAnswer([](CDialog& d) { Press(d, IDOK); });
        TestDriver::PushDialogAnswer([](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "Stripe-Konto");
            TypeIntoAccount(d, IDC_OB_NAME, "Stripe Shop");
            TypeIntoAccount(d, IDC_ST_KEY, kStripeKey);
            TypeIntoAccount(d, IDC_ST_DATUM, "01.03.2025");
            ExpectSettingsPicture(RenderedPng(&d, "stripe_konto_dunkel.png"), d);
            // The key is typed into a password field: its letters are not shown.
            EXPECT_EQ(d.GetDlgItem(IDC_ST_KEY)->GetStyle() & ES_PASSWORD, DWORD(ES_PASSWORD));
            Press(d, IDOK);
        });
        Command(kNeuStripe);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        return OnlyKonto();
    }
    /// Neither the data file nor a package of it holds a secret, plain or
    /// scrambled.
    void ExpectNoSecretsIn(std::initializer_list<const char*> secrets)
    {
        const CString dataFile = GetCurrentDataFile();
        const std::string bytes = FileBytes(dataFile);
        ASSERT_FALSE(bytes.empty());
        const CString package = m_folders.Path("paket.tvlx");
        ASSERT_TRUE(PackTvlx(dataFile, package));
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(package));
        std::string packed;
        ASSERT_TRUE(zip.ReadEntry(0, packed));
        const std::string packageBytes = FileBytes(package);
        for (const char* secret : secrets)
            for (const std::string& where : {bytes, packed, packageBytes, FileBytes(CBankingLog::GetPath())}) {
                EXPECT_EQ(where.find(secret), std::string::npos) << secret;
                EXPECT_EQ(where.find(ScrambleText(secret).GetString()), std::string::npos) << secret;
            }
    }

    CMainFrame* m_mainFrame = nullptr;
    CString m_ca;
};


// ---- PayPal ----------------------------------------------------------------------------------

// Set up through its dialogs, refreshed: names keep umlauts and tabs,
// amounts are decimal in their own currency, balances and fetch point are
// kept; a second refresh adds nothing; the secrets stay out of the file.
TEST_F(OnlineAccountsTest, PaypalAccountFetchesItsTransactionsOnce)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(5);
    const DWORD id = NewPaypalKonto(fake);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));

    bool gesehen = false;
    fake.hang = true;   // the server answers once the dialog has been looked at
    ExpectRunDialog([&gesehen, &fake](CDialog& d) {
        gesehen = true;
        EXPECT_EQ(Text(d, IDC_RUN_NAME), "Paypal Laden");
        // The worker shows its step in the heading.
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return Text(d, IDC_OB_HEAD).Find("abgerufen") >= 0; }));
        EXPECT_EQ(Text(d, IDC_OB_HEAD), Cp("<h1><blue>Umsätze werden abgerufen..."));
        const QImage shot = RenderedPng(&d, "banking_lauf_dunkel.png");
        ExpectDialogPicture(shot, d);
        EXPECT_TRUE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_RUN_ABBRUCH)->IsWindowVisible());
        fake.Server().Release();
    });
    RowCommand(id, kRefresh);
    EXPECT_TRUE(gesehen);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    std::vector<CBankingItem> items = Umsaetze(id);
    ASSERT_EQ(items.size(), 5u);
    const CBankingItem* juergen = ByVerwendung(items, "TX10000");
    ASSERT_NE(juergen, nullptr);
    EXPECT_EQ(juergen->m_name, Cp("Jürgen Müller\tGmbH & Co=KG"));
    EXPECT_EQ(juergen->m_betrag, 1200);   // "12" is 12,00
    EXPECT_EQ(juergen->m_gebuehr, 0);     // fees ignored as set up
    EXPECT_EQ(juergen->m_waehrung, "EUR");
    EXPECT_EQ(juergen->m_kontonummer, "kunde0@example.com");
    EXPECT_EQ(juergen->m_buchungstext, "Completed");
    EXPECT_EQ(juergen->m_datum, CDatum(21, 3, 2025));
    EXPECT_TRUE(juergen->IsNeu());
    EXPECT_EQ(juergen->m_quelle, CBankingItem::QUELLE_PAYPAL);
    const CBankingItem* zoe = ByVerwendung(items, "TX10001");
    ASSERT_NE(zoe, nullptr);
    EXPECT_EQ(zoe->m_name, Cp("Zoë Bäcker"));
    EXPECT_EQ(zoe->m_betrag, 150000);     // 1500 JPY
    EXPECT_EQ(zoe->m_waehrung, "JPY");
    EXPECT_EQ(ByVerwendung(items, "TX10002")->m_betrag, -50);
    CBankingKonto konto = LoadKonto(id);
    int32_t saldo = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 123456);
    EXPECT_TRUE(konto.GetSaldo("JPY", saldo));
    EXPECT_EQ(saldo, 150000);
    EXPECT_EQ(konto.m_abrufDatum, CDatum(21, 3, 2025));   // the newest transaction
    EXPECT_EQ(konto.m_abrufZeit.GetHour(), 23);
    EXPECT_EQ(konto.m_abrufZeit.GetMinute(), 59);
    // The query carried the account's credentials, encoded.
    ASSERT_FALSE(fake.paths.empty());
    EXPECT_NE(fake.paths.front().find(std::string("PWD=") + kPaypalPasswort), std::string::npos);
    EXPECT_NE(fake.paths.back().find("STARTDATE=2025%2d03%2d01T00:00:00Z"), std::string::npos);

    ExpectRunDialog();
    RowCommand(id, kRefresh);
    items = Umsaetze(id);
    EXPECT_EQ(items.size(), 5u);
    for (const CBankingItem& t : items)
        EXPECT_FALSE(t.IsNeu()) << t.m_verwendung.GetString();
    ExpectNoSecretsIn({kPaypalPasswort, kPaypalSignatur});
    // "Bearbeiten" > "Bankkonto bearbeiten" shows the stored secrets again,
    // from the secret store.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        Press(d, IDC_BBK_BEARBEITEN);
        Press(d, IDCANCEL);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Paypal-Konto");
        EXPECT_EQ(Text(d, IDC_PP_PASSWORT), kPaypalPasswort);
        EXPECT_EQ(Text(d, IDC_PP_SIGNATUR), kPaypalSignatur);
        Press(d, IDCANCEL);
    });
    RowCommand(id, kBearbeiten);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A run that reaches its limit keeps its fetch point, so the older rest
// comes with the next run; paging repeats no transaction.
TEST_F(OnlineAccountsTest, PaypalRunOverTheLimitFetchesTheRestNextTime)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(250);
    const DWORD id = NewPaypalKonto(fake);
    CBankingRun::s_paypalLimit = 150;
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    std::vector<CBankingItem> items = Umsaetze(id);
    EXPECT_EQ(items.size(), 198u);   // two pages of 100 that share two transactions
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    items = Umsaetze(id);
    ASSERT_EQ(items.size(), 250u);
    std::set<CString> ids;
    for (const CBankingItem& t : items)
        ids.insert(t.m_verwendung);
    EXPECT_EQ(ids.size(), 250u);
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(21, 3, 2025));
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_EQ(Umsaetze(id).size(), 250u);
    EXPECT_TRUE(m_messages.empty());
}

// Cancel while the server is still answering: the dialog shows that it
// stops, the run ends without waiting for the server, nothing is stored,
// the fetch point stays and no error is shown.
TEST_F(OnlineAccountsTest, CancelledPaypalRunLeavesNothingHalfImported)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(5);
    const DWORD id = NewPaypalKonto(fake);
    fake.hang = true;
    ExpectRunDialog([&fake](CDialog& d) {
        Press(d, IDCANCEL);
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDC_RUN_ABBRUCH)->IsWindowVisible());
        const QImage shot = RenderedPng(&d, "banking_lauf_abbruch_dunkel.png");
        ExpectDialogPicture(shot, d);
        // The hint sits on its light grey band.
        CWnd* hint = d.GetDlgItem(IDC_RUN_ABBRUCH);
        CRect r;
        hint->GetWindowRect(&r);
        d.ScreenToClient(&r);
        EXPECT_EQ(shot.pixelColor(r.right - 2, r.bottom - 2), QColor(240, 240, 240));
        // The request that hangs ends at once: the run does not wait for
        // the server.
        auto& run = dynamic_cast<CUniBankingRunDlg&>(d);
        EXPECT_TRUE(TestDriver::WaitUntil([&run] { return !run.Laeuft; }, kCancelDeadlineMs));
        fake.Server().Release();
    });
    RowCommand(id, kRefresh);
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
    EXPECT_TRUE(m_messages.empty());
    // The next run brings everything.
    fake.hang = false;
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_EQ(Umsaetze(id).size(), 5u);
}

// "Alle aktualisieren" runs the PayPal account too; the banking log holds
// only this run, without the credentials.
TEST_F(OnlineAccountsTest, RefreshAllFetchesThePaypalAccount)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(4);
    const DWORD id = NewPaypalKonto(fake);
    ASSERT_TRUE(WriteFileAtomic(CBankingLog::GetPath(), "alter Lauf\n"));
    ExpectRunDialog();
    Command(33057);
    EXPECT_EQ(Umsaetze(id).size(), 4u);
    const std::string log = FileBytes(CBankingLog::GetPath());
    EXPECT_EQ(log.find("alter Lauf"), std::string::npos);
    EXPECT_NE(log.find("Paypal reply"), std::string::npos);
    EXPECT_NE(log.find("METHOD=TransactionSearch"), std::string::npos);
    EXPECT_EQ(log.find(kPaypalPasswort), std::string::npos);
    EXPECT_EQ(log.find("laden_api1"), std::string::npos);   // not even the API user
}

// PayPal's refusal reaches the user with its code and text; nothing lands.
TEST_F(OnlineAccountsTest, PaypalErrorReplyShowsItsMessage)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(3);
    const DWORD id = NewPaypalKonto(fake);
    fake.fail = true;
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    EXPECT_NE(text.Find("10002"), -1) << text;
    EXPECT_NE(text.Find("Keine Berechtigung"), -1) << text;
    EXPECT_NE(text.Find("(Security header is not valid)"), -1) << text;
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
}

// A reply that is not PayPal's whole answer - the status line alone, or the
// page of a proxy or of a network's login, to every request or only to the
// search - fails the run with the message that PayPal did not answer whole;
// nothing lands, balances and fetch point stay, and the next good run
// brings every transaction of the gap.
TEST_F(OnlineAccountsTest, PaypalRunWithoutWholeAnswerKeepsTheGap)
{
    struct Case { HttpsNonAnswer reply; const char* method; };
    const Case kCases[] = {
        {HttpsNonAnswer::StatusLine, ""},                    // to the balance already
        {HttpsNonAnswer::HtmlPage, ""},
        {HttpsNonAnswer::StatusLine, "TransactionSearch"},   // the balance came whole
        {HttpsNonAnswer::HtmlPage, "TransactionSearch"},
    };
    FakePaypal fake;
    const DWORD id = NewPaypalKonto(fake);
    size_t stored = 0;
    int day = 1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(int(c.reply)) + " " + c.method);
        // Three transactions since the last run, newest first.
        ++day;
        for (int k = 0; k < 3; ++k) {
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "2025-04-%02dT%02d:00:00Z", day, 12 - k);
            fake.txs.insert(fake.txs.begin() + k, FakePaypalTx{stamp, "GAP" + std::to_string(day * 10 + k), "Kunde",
                                                                 "k@example.com", "10.00", "-0.30", "EUR"});
        }
        const CBankingKonto before = LoadKonto(id);
        fake.nonAnswer = c.reply;
        fake.nonAnswerMethod = c.method;
        fake.balance = "L_AMT0=" + std::to_string(day) + ".00&L_CURRENCYCODE0=EUR&ACK=Success";
        ExpectRunDialog();
        const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); },
                                             day == 2 ? "png/paypal_keine_ganze_antwort.png" : nullptr);
        EXPECT_NE(text.Find("20001"), -1) << text;
        EXPECT_NE(text.Find(Cp("Keine vollständige Antwort vom PayPal-Server.")), -1) << text;
        EXPECT_EQ(text.Find("WLAN"), -1) << text;   // nothing of the page
        EXPECT_EQ(Umsaetze(id).size(), stored);
        CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, before.m_abrufDatum);
        EXPECT_EQ(konto.m_abrufZeit.GetHour(), before.m_abrufZeit.GetHour());
        int32_t saldo = 0, saldoVorher = 0;
        EXPECT_EQ(konto.GetSaldo("EUR", saldo), before.GetSaldo("EUR", saldoVorher));
        EXPECT_EQ(saldo, saldoVorher);

        fake.nonAnswer = HttpsNonAnswer::None;
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty());
        stored += 3;
        const std::vector<CBankingItem> items = Umsaetze(id);
        EXPECT_EQ(items.size(), stored);
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(ByVerwendung(items, ("GAP" + std::to_string(day * 10 + k)).c_str()), nullptr) << k;
        konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(day, 4, 2025));
        EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, day * 100);
    }
}

// Amounts beyond what a booking holds (a cent past the largest, twenty
// digits, a fee of 30 million euros, a yen balance as large) are refused
// with their transaction or balance and named to the user, never cut; the
// rest lands, the largest amount a booking holds included.
TEST_F(OnlineAccountsTest, PaypalAmountsBeyondABookingAreRefusedAndNamed)
{
    FakePaypal fake;
    fake.txs = {
        {"2025-03-21T23:59:00Z", "TX1", "Anna", "a@example.com", "10.25", "-0.65", "EUR"},
        {"2025-03-21T23:58:00Z", "TX2", "Bernd", "b@example.com", "21474836.48", "0.00", "EUR"},
        {"2025-03-21T23:57:00Z", "TX3", "Carla", "c@example.com", "5.00", "-30000000.00", "EUR"},
        {"2025-03-21T23:56:00Z", "TX4", "Dora", "d@example.com", "-99999999999999999999.99", "0.00", "EUR"},
        {"2025-03-21T23:55:00Z", "TX5", "Emil", "e@example.com", "21474836.47", "0.00", "EUR"},
    };
    fake.balance = "L_AMT0=1234.56&L_CURRENCYCODE0=EUR&L_AMT1=99999999999&L_CURRENCYCODE1=JPY&ACK=Success";
    const DWORD id = NewPaypalKonto(fake);
    CBankingKonto konto = LoadKonto(id);
    konto.m_gebuehrenIgnorieren = 0;   // the fees count
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    ExpectRunDialog();
    RowCommand(id, kRefresh);

    const CString tag = FormatDatum(CDatum(21, 3, 2025));
    CString saldo, dora, carla, bernd, want;
    FormatStringId(saldo, 29316, "99999999999 JPY");
    FormatStringId(dora, 29314, "TX4", tag.GetString(), "-99999999999999999999.99 EUR");
    FormatStringId(carla, 29315, "TX3", tag.GetString(), "-30000000.00 EUR");
    FormatStringId(bernd, 29314, "TX2", tag.GetString(), "21474836.48 EUR");
    FormatStringId(want, 29390, (saldo + "<br>" + dora + "<br>" + carla + "<br>" + bernd).GetString());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], want);
    const std::vector<CBankingItem> items = Umsaetze(id);
    ASSERT_EQ(items.size(), 2u);
    const CBankingItem* anna = ByVerwendung(items, "TX1");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->m_betrag, 1025);
    EXPECT_EQ(anna->m_gebuehr, -65);
    const CBankingItem* emil = ByVerwendung(items, "TX5");
    ASSERT_NE(emil, nullptr);
    EXPECT_EQ(emil->m_betrag, 2147483647);
    konto = LoadKonto(id);
    int32_t betrag = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", betrag));
    EXPECT_EQ(betrag, 123456);
    EXPECT_FALSE(konto.GetSaldo("JPY", betrag));
    EXPECT_EQ(konto.m_abrufDatum, CDatum(21, 3, 2025));
}

// More than a page of transactions within one minute: the search, which
// narrows by minutes, cannot get behind it. The newer ones are stored, the
// fetch point stays before the ones it could not reach, and the user is
// told which minute it is, in every run until the date is moved on.
TEST_F(OnlineAccountsTest, PaypalRunStuckInOneMinuteSaysSoAndKeepsTheFetchPoint)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(30);   // 21 March, 23:30 to 23:59
    for (int i = 0; i < 150; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2025-03-10T12:00:%02dZ", 59 - i * 59 / 149);
        fake.txs.push_back({stamp, "TM" + std::to_string(1000 + i), "Aktion " + std::to_string(i),
                            "aktion@example.com", "1.00", "0.00", "EUR"});
    }
    for (int i = 0; i < 20; ++i)
        fake.txs.push_back({"2025-03-05T08:" + std::to_string(10 + i) + ":00Z", "TA" + std::to_string(i),
                            "Vorher " + std::to_string(i), "vorher@example.com", "2.00", "0.00", "EUR"});
    const DWORD id = NewPaypalKonto(fake);
    CString want;
    FormatStringId(want, 29397, (FormatDatum(CDatum(10, 3, 2025)) + " 12:00").GetString());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        m_messages.clear();
        ExpectRunDialog();
        if (run == 0) {
            // The box as the user sees it.
            const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
            InstallHtmlMessageBox();
            CString shown;
            TestDriver::PushMessageBoxAction([&shown](CDialog& box) {
                shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
                const QImage picture = RenderedPng(&box, "png/paypal_eine_minute.png");
                ASSERT_FALSE(picture.isNull());
                const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
                EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));
                box.EndDialog(IDOK);
            });
            RowCommand(id, kRefresh);
            SetHtmlMessageHandler(recording);
            EXPECT_EQ(shown, want);
        } else {
            RowCommand(id, kRefresh);
            EXPECT_EQ(m_messages, std::vector<CString>{want});
        }
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        const std::vector<CBankingItem> items = Umsaetze(id);
        // The newer 30 and the 100 of the minute that a search reaches, once
        // each; the minute's other 50 and the older ones are not reached.
        EXPECT_EQ(items.size(), 130u);
        EXPECT_EQ(ByVerwendung(items, "TA0"), nullptr);
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
    }
}

// ---- Stripe ----------------------------------------------------------------------------------

void FillStripe(FakeStripe& fake)
{
    // 150 transactions over two pages, newest first: charges, a payout and
    // a charge in yen.
    for (int i = 0; i < 150; ++i) {
        const long long created = LocalUnix(20, 12, 0) - i * 3600LL;
        char id[16], ch[16];
        std::snprintf(id, sizeof id, "txn_%03d", i);
        std::snprintf(ch, sizeof ch, "ch_%03d", i);
        FakeStripe::Tx t{id, "charge", ch, "eur", 1999, 59, created};
        if (i == 1)
            t = {id, "payout", "po_1", "eur", -50000, 0, created};
        if (i == 2) {
            t.currency = "jpy";
            t.amount = 1500;
            t.fee = 30;
        }
        fake.txs.push_back(t);
        if (t.type == "charge")
            fake.charges.push_back({ch, i == 0 ? "Zo\xC3\xAB\\tB\xC3\xA4""cker" : "Kunde", "k@example.com", "visa",
                                    i == 2 ? "" : "4242", created});
    }
}

// Set up through its dialog, refreshed: payer names with umlauts, cents
// and yen right, the payout named, balances per currency, a second run adds
// nothing; the key stays out of the file.
TEST_F(OnlineAccountsTest, StripeAccountFetchesItsTransactionsOnce)
{
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    ASSERT_NE(id, 0u);
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages.front().GetString());
    std::vector<CBankingItem> items = Umsaetze(id);
    ASSERT_EQ(items.size(), 150u);
    const CBankingItem* neu = ByVerwendung(items, "txn_000");
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->m_name, Cp("Zoë\tBäcker"));   // umlauts and the tab kept
    EXPECT_EQ(neu->m_betrag, 1999);
    EXPECT_EQ(neu->m_gebuehr, -59);
    EXPECT_EQ(neu->m_waehrung, "EUR");
    EXPECT_EQ(neu->m_buchungstext, "visa  **** 4242");
    EXPECT_EQ(neu->m_datum, CDatum(20, 3, 2025));
    EXPECT_EQ(neu->m_uhrzeit.GetHour(), 12);
    const CBankingItem* payout = ByVerwendung(items, "txn_001");
    ASSERT_NE(payout, nullptr);
    EXPECT_EQ(payout->m_name, "Auszahlung");
    EXPECT_EQ(payout->m_betrag, -50000);
    const CBankingItem* yen = ByVerwendung(items, "txn_002");
    ASSERT_NE(yen, nullptr);
    EXPECT_EQ(yen->m_betrag, 150000);   // 1500 yen are whole yen
    EXPECT_EQ(yen->m_gebuehr, -3000);
    EXPECT_EQ(yen->m_waehrung, "JPY");
    EXPECT_EQ(yen->m_buchungstext, "visa");   // no last four digits
    EXPECT_EQ(ByVerwendung(items, "txn_120")->m_name, "Kunde");   // fetched by its own request
    CBankingKonto konto = LoadKonto(id);
    int32_t saldo = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 99765);
    EXPECT_TRUE(konto.GetSaldo("JPY", saldo));
    EXPECT_EQ(saldo, 300000);
    EXPECT_EQ(konto.m_abrufDatum, CDatum(20, 3, 2025));
    // Two pages, the second after the first's last id, from 1 March on.
    int pages = 0;
    for (const std::string& p : fake.paths)
        if (p.rfind("/v1/balance_transactions", 0) == 0) {
            ++pages;
            EXPECT_NE(p.find("created[gte]=" + std::to_string(LocalUnix(1, 0, 0))), std::string::npos) << p;
            if (pages == 2) {
                EXPECT_NE(p.find("starting_after=txn_099"), std::string::npos) << p;
            }
        }
    EXPECT_EQ(pages, 2);

    ExpectRunDialog();
    RowCommand(id, kRefresh);
    items = Umsaetze(id);
    EXPECT_EQ(items.size(), 150u);
    for (const CBankingItem& t : items)
        EXPECT_FALSE(t.IsNeu());
    ExpectNoSecretsIn({kStripeKey});
}

// Amounts beyond what a booking holds (99 999 999 999 999 999 yen, a fee of
// 30 million euros, a yen balance as large) are refused with their
// transaction or balance and named to the user, never cut; the rest lands.
TEST_F(OnlineAccountsTest, StripeAmountsBeyondABookingAreRefusedAndNamed)
{
    FakeStripe fake;
    const long long created = LocalUnix(20, 12, 0);
    fake.txs = {
        {"txn_d", "payout", "po_1", "eur", -50000, 0, created},
        {"txn_c", "charge", "ch_c", "eur", 1000, 3000000000LL, created - 60},
        {"txn_b", "charge", "ch_b", "jpy", 99999999999999999LL, 0, created - 120},
        {"txn_a", "charge", "ch_a", "eur", 1999, 59, created - 180},
    };
    fake.balance = "{\"object\":\"balance\",\"available\":[{\"amount\":98765,\"currency\":\"eur\"},"
                   "{\"amount\":99999999999999999,\"currency\":\"jpy\"}],"
                   "\"pending\":[{\"amount\":1000,\"currency\":\"eur\"}]}";
    const DWORD id = NewStripeKonto(fake);
    ExpectRunDialog();
    RowCommand(id, kRefresh);

    const CString tag = FormatDatum(CDatum(20, 3, 2025));
    CString saldo, yen, gebuehr, want;
    FormatStringId(saldo, 29316, "99999999999999999 JPY");
    FormatStringId(yen, 29314, "txn_b", tag.GetString(), "99999999999999999 JPY");
    FormatStringId(gebuehr, 29315, "txn_c", tag.GetString(), "3000000000 EUR");
    FormatStringId(want, 29313, (saldo + "<br>" + yen + "<br>" + gebuehr).GetString());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], want);
    const std::vector<CBankingItem> items = Umsaetze(id);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_NE(ByVerwendung(items, "txn_a"), nullptr);
    EXPECT_NE(ByVerwendung(items, "txn_d"), nullptr);
    CBankingKonto konto = LoadKonto(id);
    int32_t betrag = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", betrag));
    EXPECT_EQ(betrag, 99765);
    EXPECT_FALSE(konto.GetSaldo("JPY", betrag));
    EXPECT_EQ(konto.m_abrufDatum, CDatum(20, 3, 2025));
}

// Stripe refuses the key: its message reaches the user, nothing lands.
TEST_F(OnlineAccountsTest, StripeErrorReplyShowsItsMessage)
{
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    fake.status = 401;
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    EXPECT_NE(text.Find("401"), -1) << text;
    EXPECT_NE(text.Find("Invalid API Key provided"), -1) << text;
    EXPECT_TRUE(Umsaetze(id).empty());
}

// An error answer of Stripe that holds more values than a page of a list
// needs (its message beside a million tiny values) is refused as such a
// page is, instead of being held whole: the run names the bound, not the
// answer's message; nothing lands and the fetch point stays.
TEST_F(OnlineAccountsTest, StripeErrorAnswerBeyondTheBoundIsRefused)
{
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    fake.status = 402;
    std::string nullen = "0";
    for (size_t i = 0; i < CStripeApi::kMaxReplyValues; ++i)
        nullen += ",0";
    fake.errorBody = "{\"error\":{\"message\":\"Your card was declined\",\"n\":[" + nullen + "]}}";
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    CString want;
    FormatStringId(want, 29399, "Stripe");
    EXPECT_NE(text.Find("20002"), -1) << text;
    EXPECT_NE(text.Find(want), -1) << text;
    EXPECT_EQ(text.Find("declined"), -1) << text;
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));

    fake.status = 200;   // the next run brings the transactions as ever
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(Umsaetze(id).empty());
}

// A Stripe reply that breaks off after its status "200" is no answer: the
// run fails, saying that no whole answer came, and nothing lands.
TEST_F(OnlineAccountsTest, StripeReplyCutOffStoresNothing)
{
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    fake.claimed = 1000000;   // more than each body, less than the limit
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    EXPECT_NE(text.Find("20001"), -1) << text;
    EXPECT_NE(text.Find(LoadStringId(29391)), -1) << text;
    EXPECT_EQ(text.Find("balance"), -1) << text;   // nothing of the cut body
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
}

// A reply that is not Stripe's whole answer - the status line alone, or the
// page of a proxy or of a network's login, to every request, to the list of
// transactions or to a charge asked for on its own - fails the run with the
// message that Stripe did not answer whole; nothing lands, the fetch point
// stays, and the next good run brings every transaction of the gap.
TEST_F(OnlineAccountsTest, StripeRunWithoutWholeAnswerKeepsTheGap)
{
    struct Case { HttpsNonAnswer reply; const char* path; };
    const Case kCases[] = {
        {HttpsNonAnswer::StatusLine, ""},                          // to the balance already
        {HttpsNonAnswer::HtmlPage, ""},
        {HttpsNonAnswer::StatusLine, "/v1/balance_transactions"},  // the balance came whole
        {HttpsNonAnswer::HtmlPage, "/v1/charges/"},                // the payer of a new charge
    };
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    size_t stored = 150;   // what the fake holds before the first row
    int day = 20;
    bool first = true;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(int(c.reply)) + " " + c.path);
        // Two charges since the last run, newest first; the newer one is
        // asked for on its own.
        ++day;
        for (int k = 0; k < 2; ++k) {
            const long long created = LocalUnix(day, 11 - k, 0);
            const std::string n = std::to_string(day * 10 + k);
            fake.txs.insert(fake.txs.begin() + k, {"txn_gap" + n, "charge", "ch_gap" + n, "eur", 2500, 80, created});
            fake.charges.insert(fake.charges.begin() + k, {"ch_gap" + n, "Gast " + n, "g@example.com", "visa", "1881", created});
        }
        fake.unlisted = "ch_gap" + std::to_string(day * 10);
        const CDatum before = LoadKonto(id).m_abrufDatum;
        const size_t had = Umsaetze(id).size();
        fake.nonAnswer = c.reply;
        fake.nonAnswerPath = c.path;
        ExpectRunDialog();
        const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); },
                                             first ? "png/stripe_keine_ganze_antwort.png" : nullptr);
        first = false;
        EXPECT_NE(text.Find("20001"), -1) << text;
        EXPECT_NE(text.Find(LoadStringId(29391)), -1) << text;
        EXPECT_EQ(text.Find("WLAN"), -1) << text;   // nothing of the page
        EXPECT_EQ(Umsaetze(id).size(), had);
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, before);

        fake.nonAnswer = HttpsNonAnswer::None;
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty());
        stored += 2;
        const std::vector<CBankingItem> items = Umsaetze(id);
        EXPECT_EQ(items.size(), stored);
        const CBankingItem* neu = ByVerwendung(items, ("txn_gap" + std::to_string(day * 10)).c_str());
        ASSERT_NE(neu, nullptr);
        EXPECT_EQ(neu->m_name, CString(("Gast " + std::to_string(day * 10)).c_str()));   // its payer came
        EXPECT_NE(ByVerwendung(items, ("txn_gap" + std::to_string(day * 10 + 1)).c_str()), nullptr);
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(day, 3, 2025));
    }
}

// A PayPal server that announces an answer of 10^12 bytes: the run stops
// with the message that the server's answer is too large, naming the server,
// and nothing lands.
TEST_F(OnlineAccountsTest, PaypalAnswerTooLargeStopsTheRun)
{
    FakePaypal fake;
    fake.txs = PaypalTransactions(3);
    const DWORD id = NewPaypalKonto(fake);
    fake.claimed = 1000000000000LL;
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    EXPECT_NE(text.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 16 MB"), -1) << text;
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
}

// The same of Stripe.
TEST_F(OnlineAccountsTest, StripeAnswerTooLargeStopsTheRun)
{
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    fake.claimed = 1000000000000LL;
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); });
    EXPECT_NE(text.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 16 MB"), -1) << text;
    EXPECT_TRUE(Umsaetze(id).empty());
}

// A list that announces more but whose next page brings nothing new - the
// same page again, an empty page, a page that ends on an item listed
// before, a last item without id, an empty first page - is refused with
// its message after a request or two instead of being asked for ever:
// nothing lands and the fetch point stays. A page of items stored before
// is no such page: the next run goes through.
TEST_F(OnlineAccountsTest, StripeListThatBringsNothingNewIsRefused)
{
    using Ids = std::vector<std::string>;
    const auto firstOr = [](const std::string& path, const Ids& first, const Ids& later) {
        return StripePayoutPage(FakeQueryValue(path, "starting_after").empty() ? first : later, true);
    };
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> page;
        int requests;   // list requests until the refusal
    };
    const Case kCases[] = {
        {"the same page again", [](const std::string&) { return StripePayoutPage({"txn_a", "txn_b"}, true); }, 2},
        {"an empty page", [&](const std::string& p) { return firstOr(p, {"txn_a"}, {}); }, 2},
        {"back to an item listed before",
         [&](const std::string& p) { return firstOr(p, {"txn_a", "txn_b"}, {"txn_c", "txn_a"}); }, 2},
        {"a last item without id", [](const std::string&) { return StripePayoutPage({"txn_a", ""}, true); }, 1},
        {"an empty first page", [](const std::string&) { return StripePayoutPage({}, true); }, 1},
    };
    FakeStripe fake;
    const DWORD id = NewStripeKonto(fake);
    bool first = true;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fake.listPage = c.page;
        const int before = fake.Count("/v1/balance_transactions");
        ExpectRunDialog();
        const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); },
                                             first ? "png/stripe_keine_neuen_umsaetze.png" : nullptr);
        first = false;
        EXPECT_NE(text.Find("20002"), -1) << text;
        EXPECT_NE(text.Find(LoadStringId(29393)), -1) << text;
        EXPECT_EQ(fake.Count("/v1/balance_transactions") - before, c.requests);
        EXPECT_TRUE(Umsaetze(id).empty());
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
    }
    // Three new items; then a first page of a new one and two stored
    // before, and a second of one stored before: the stored items move the
    // cursor on like any other.
    fake.listPage = [](const std::string& p) {
        return FakeQueryValue(p, "starting_after").empty() ? StripePayoutPage({"txn_a", "txn_b"}, true)
                                                           : StripePayoutPage({"txn_c"}, false);
    };
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_EQ(Umsaetze(id).size(), 3u);
    fake.listPage = [](const std::string& p) {
        return FakeQueryValue(p, "starting_after").empty() ? StripePayoutPage({"txn_d", "txn_a", "txn_b"}, true)
                                                           : StripePayoutPage({"txn_c"}, false);
    };
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty());
    const std::vector<CBankingItem> items = Umsaetze(id);
    EXPECT_EQ(items.size(), 4u);
    EXPECT_NE(ByVerwendung(items, "txn_d"), nullptr);
}

// A list longer than a statement may be - a server that hands out new
// items without end - is refused as soon as it holds more than
// kMaxAuszugUmsaetze items, before more are asked for: nothing lands and
// the fetch point stays. A list of just so many is taken whole.
TEST_F(OnlineAccountsTest, StripeListBeyondTheLimitIsRefused)
{
    // Pages larger than Stripe's 100, of bare ids: the test stays quick.
    constexpr int kPage = 10000;
    constexpr int kPages = kMaxAuszugUmsaetze / kPage;
    static_assert(kMaxAuszugUmsaetze % kPage == 0);
    // kMaxAuszugUmsaetze items, then \p last more, with has_more \p more.
    const auto list = [](int last, bool more) {
        return [last, more](const std::string& p) {
            const std::string after = FakeQueryValue(p, "starting_after");
            const bool full = (after.empty() ? 0 : std::stoll(after.substr(5))) + kPage <= kMaxAuszugUmsaetze;
            return full ? EndlessStripePage(p, kPage, true, true)
                        : EndlessStripePage(p, last, more, true);
        };
    };
    FakeStripe fake;
    const DWORD id = NewStripeKonto(fake);
    fake.listPage = list(1, true);
    ExpectRunDialog();
    const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); }, "png/stripe_zu_viele_umsaetze.png");
    EXPECT_NE(text.Find("20002"), -1) << text;
    EXPECT_NE(text.Find(LoadStringId(29394)), -1) << text;
    // The text names the limit the program holds to.
    EXPECT_NE(LoadStringId(29394).Find(CString(std::to_string(kMaxAuszugUmsaetze / 1000).c_str()) + ".000 "), -1);
    EXPECT_EQ(fake.Count("/v1/balance_transactions"), kPages + 1);   // none after the one past the limit
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));

    // Just so many, the last page empty.
    fake.listPage = list(0, false);
    CStripeApi api;
    api.m_key = kStripeKey;
    XJsonValue out;
    EXPECT_TRUE(api.ListBalanceTransactions(out, CDatum(1, 3, 2025))) << api.GetErrorText();
    EXPECT_EQ(out.GetCount(), kMaxAuszugUmsaetze);
    EXPECT_EQ(fake.Count("/v1/balance_transactions"), 2 * (kPages + 1));
}

// A Stripe list without bound in bytes or pages - pages of a hundred new
// items of 10 KB each, pages of one new item each without end - is ended
// where its items would hold more than a statement file may
// (kMaxAuszugBytes; lowered here, so that the pages stay quick to make), or
// where it would need more pages than kMaxAuszugUmsaetze items at full
// pages and one more: nothing lands and the fetch point stays. A list that
// ends on the last page allowed is taken whole.
TEST_F(OnlineAccountsTest, StripeListBeyondBytesOrPagesIsRefused)
{
    CBankingRun::s_maxBytes = 4500000;
    const std::string beschreibung(10000, 'x');
    const auto grosse = [&beschreibung](const std::string& p) {
        const std::string after = FakeQueryValue(p, "starting_after");
        const long long first = after.empty() ? 1 : std::stoll(after.substr(5)) + 1;
        std::string data;
        for (long long n = first; n < first + 100; ++n)
            data += std::string(data.empty() ? "" : ",") + "{\"id\":\"txn_e" + std::to_string(n) +
                    "\",\"type\":\"payout\",\"amount\":-100,\"currency\":\"eur\",\"description\":\"" + beschreibung + "\"}";
        return "{\"object\":\"list\",\"data\":[" + data + "],\"has_more\":true}";
    };
    // Items of a thousand tiny values each: few bytes of text, but each
    // value held in memory; counted as such, the second page is too much.
    const auto winzig = [](size_t werte) {
        std::string nullen = "0";
        for (size_t i = 1; i < werte; ++i)
            nullen += ",0";
        return [nullen](const std::string& p) {
            const std::string after = FakeQueryValue(p, "starting_after");
            const long long first = after.empty() ? 1 : std::stoll(after.substr(5)) + 1;
            const long long last = nullen.size() > 100000 ? first : first + 99;
            std::string data;
            for (long long n = first; n <= last; ++n)
                data += std::string(data.empty() ? "" : ",") + "{\"id\":\"txn_w" + std::to_string(n) +
                        "\",\"type\":\"payout\",\"amount\":-100,\"currency\":\"eur\",\"metadata\":{\"n\":[" + nullen +
                        "]}}";
            return "{\"object\":\"list\",\"data\":[" + data + "],\"has_more\":true}";
        };
    };
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> page;
        UINT message;
        int requests;   // list requests until the refusal
        const char* png;
    };
    const Case kCases[] = {
        {"items beyond the bytes", grosse, 29339, int(CBankingRun::s_maxBytes / (100 * beschreibung.size())) + 1,
         "png/stripe_zu_gross.png"},
        {"items of many tiny values", winzig(1000), 29339, 2, nullptr},
        {"a page of more values than a page needs", winzig(CStripeApi::kMaxReplyValues), 29399, 1,
         "png/stripe_zu_viele_werte.png"},
        {"one item a page without end", [](const std::string& p) { return EndlessStripePage(p, 1); }, 29338,
         CStripeApi::kMaxPages, "png/stripe_zu_viele_seiten.png"},
    };
    static_assert(CStripeApi::kMaxPages == 2501);
    FakeStripe fake;
    const DWORD id = NewStripeKonto(fake);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fake.listPage = c.page;
        const int before = fake.Count("/v1/balance_transactions");
        ExpectRunDialog();
        const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); }, c.png);
        CString want;
        FormatStringId(want, c.message, "Stripe");
        EXPECT_NE(text.Find("20002"), -1) << text;
        EXPECT_NE(text.Find(want), -1) << text;
        EXPECT_EQ(fake.Count("/v1/balance_transactions") - before, c.requests);
        EXPECT_TRUE(Umsaetze(id).empty());
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
    }
    // The texts name the bounds the program holds to.
    EXPECT_NE(LoadStringId(29338).Find("2.501 Seiten"), -1);
    EXPECT_NE(LoadStringId(29339).Find(CString(std::to_string(kMaxAuszugBytes >> 20).c_str()) + " MB"), -1);

    // One item a page, the last page allowed the list's last.
    fake.listPage = [](const std::string& p) {
        const std::string after = FakeQueryValue(p, "starting_after");
        return EndlessStripePage(p, 1, (after.empty() ? 0 : std::stoll(after.substr(5))) + 1 < CStripeApi::kMaxPages);
    };
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Umsaetze(id).size(), size_t(CStripeApi::kMaxPages));
}

// The same of a PayPal search run: pages of a hundred new transactions
// whose names are 10 KB long, and pages that bring one new transaction
// each among ninety-nine brought before, are ended where the transactions
// would hold more than a statement file may, or where the run would need
// more pages than kMaxAuszugUmsaetze transactions at full pages and one
// more (both lowered here, so that the pages stay quick to make): nothing
// lands and the fetch point stays.
TEST_F(OnlineAccountsTest, PaypalSearchBeyondBytesOrPagesIsRefused)
{
    static_assert(kMaxAuszugUmsaetze / 100 + 1 == 2501);
    EXPECT_EQ(CBankingRun::s_paypalSeiten, 2501);
    EXPECT_EQ(CBankingRun::s_maxBytes, kMaxAuszugBytes);
    CBankingRun::s_paypalSeiten = 30;
    CBankingRun::s_maxBytes = 4500000;
    // A page whose first \p neue transactions are new on each search (their
    // ids "NEU00000-..." take the search's number), the others the same on
    // every page: made once, numbered per search.
    const auto seiten = [](int neue, const std::string& name) {
        std::vector<FakePaypalTx> txs;
        for (int i = 0; i < 100; ++i)
            txs.push_back({PaypalStamp(i), (i < neue ? "NEU00000-" : "ALT") + std::to_string(i),
                           i < neue ? name : "Kunde", "kunde@example.com", "1.00", "0", "EUR"});
        const std::string body = PaypalSearchReply(txs);
        return [body](int search) {
            std::string page = body;
            char nr[8];
            std::snprintf(nr, sizeof nr, "%05d", search);
            for (size_t at = 0; (at = page.find("NEU00000-", at)) != std::string::npos; at += 9)
                page.replace(at + 3, 5, nr);
            return page;
        };
    };
    const std::string lang(10000, 'N');
    struct Case {
        const char* what;
        std::function<std::string(int)> page;
        UINT message;
        int requests;   // searches until the refusal
        const char* png;
    };
    const Case kCases[] = {
        {"transactions beyond the bytes", seiten(100, lang), 29339,
         int(CBankingRun::s_maxBytes / (100 * lang.size())) + 1, "png/paypal_zu_gross.png"},
        {"one new transaction a page", seiten(1, "Kunde"), 29338, CBankingRun::s_paypalSeiten,
         "png/paypal_zu_viele_seiten.png"},
    };
    FakePaypal fake;
    const DWORD id = NewPaypalKonto(fake);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fake.searchPage = c.page;
        const int before = fake.Searches();
        ExpectRunDialog();
        const CString text = ErrorDialogText([&] { RowCommand(id, kRefresh); }, c.png);
        CString want;
        FormatStringId(want, c.message, "PayPal");
        EXPECT_NE(text.Find("20002"), -1) << text;
        EXPECT_NE(text.Find(want), -1) << text;
        EXPECT_EQ(fake.Searches() - before, c.requests);
        EXPECT_TRUE(Umsaetze(id).empty());
        const CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
    }
}

// "Abbrechen" while Stripe keeps silent - on the balance, on a later page
// of the list - or while it hands out pages without end: the run ends
// within moments, asks nothing more, stores nothing, shows no error, and
// the fetch point stays; the next run brings everything.
TEST_F(OnlineAccountsTest, CancelEndsAStalledStripeRun)
{
    struct Case {
        const char* what;
        const char* stallAt;   // empty: the list goes on without end
    };
    const Case kCases[] = {
        {"silent on the balance", "/v1/balance"},
        {"silent on the second page", "starting_after="},
        {"pages without end", ""},
    };
    FakeStripe fake;
    FillStripe(fake);
    const DWORD id = NewStripeKonto(fake);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> endless{*c.stallAt == 0};
        if (endless)
            fake.listPage = [&endless](const std::string& p) { return EndlessStripePage(p, 100, endless); };
        else
            fake.StallAt(c.stallAt);
        const int lists = fake.Count("/v1/balance_transactions");
        const int stalled = endless ? 0 : fake.Count(c.stallAt);
        int atCancel = 0;
        ExpectRunDialog([&](CDialog& d) {
            auto& run = dynamic_cast<CUniBankingRunDlg&>(d);
            // The server holds the run: silent, or a few pages into the list.
            ASSERT_TRUE(TestDriver::WaitUntil([&] {
                return endless ? fake.Count("/v1/balance_transactions") >= lists + 3 : fake.Count(c.stallAt) > stalled;
            }));
            // Counted once the run is told to stop: a run that is a page
            // further by the time the click comes is no fault of its own.
            Press(d, IDCANCEL);
            atCancel = fake.Count("/v1/");
            EXPECT_TRUE(TestDriver::WaitUntil([&run] { return !run.Laeuft; }, kCancelDeadlineMs));
            endless = false;   // so that a run that did not stop still ends
            fake.Unstall();
        });
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_LE(fake.Count("/v1/"), atCancel + 1);   // at most the request then on its way
        EXPECT_TRUE(Umsaetze(id).empty());
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, CDatum(1, 3, 2025));
        fake.listPage = nullptr;
        fake.StallAt("");
    }
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_EQ(Umsaetze(id).size(), 150u);
}

}  // namespace
