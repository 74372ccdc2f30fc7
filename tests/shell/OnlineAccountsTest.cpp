// PayPal and Stripe accounts inside the real main window: each set up
// through the ledger-account dialog and its own settings dialog, refreshed
// from the bank accounts page against a fake PayPal NVP or Stripe REST
// server on the loopback address (HTTPS with a certificate made for the
// test). The transactions land once with their umlauts and amounts, a run
// stopped at PayPal's limit fetches the rest next time, a cancelled run
// leaves nothing half-imported, error replies show their message, and the
// secrets never reach the data file or a package.
#include <ctime>
#include <functional>
#include <set>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DialogItems.h"
#include "LocalHttpsServer.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingLog.h"
#include "banking/BankingRun.h"
#include "banking/OnlineEndpoints.h"
#include "controls/MyAnimateCtrl.h"
#include "dialogs/PageHost.h"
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

/// The query value of \p name in \p path ("" when absent), still encoded.
std::string QueryValue(const std::string& path, const std::string& name)
{
    const size_t q = path.find('?');
    if (q == std::string::npos)
        return "";
    std::string rest = "&" + path.substr(q + 1);
    const size_t at = rest.find("&" + name + "=");
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size() + 2;
    return rest.substr(start, rest.find('&', start) - start);
}

std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    return out;
}

std::string Escape(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
            out += char(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    return out;
}

// ---- the fake PayPal -------------------------------------------------------------------------

struct FakePaypalTx {
    std::string timestamp;   // "2025-03-10T12:00:00Z"
    std::string id, name, email, amount, fee, currency;
};

/// PayPal's NVP interface: balances, and transaction searches answered
/// newest first, at most 100 per reply, ENDDATE inclusive.
class FakePaypal {
public:
    FakePaypal()
        : m_server([this](const std::string& path) { return Answer(path); })
    {
    }
    std::vector<FakePaypalTx> txs;   // newest first
    bool fail = false;
    bool hang = false;
    long long claimed = -1;          // a Content-Length instead of the answer's own
    std::vector<std::string> paths;
    LocalHttpsServer& Server() { return m_server; }
    std::string Endpoint() const
    {
        const std::string base = m_server.Base();
        return base.substr(0, base.size() - std::string("/update/").size());
    }

private:
    HttpsTestReply Answer(const std::string& path)
    {
        {
            std::lock_guard lock(m_mutex);
            paths.push_back(path);
        }
        HttpsTestReply reply;
        reply.hang = hang;
        reply.claimedLength = claimed;
        if (fail) {
            reply.body = "TIMESTAMP=2025%2d03%2d10T10%3a00%3a00Z&ACK=Failure&L_ERRORCODE0=10002"
                         "&L_SHORTMESSAGE0=Security%20error&L_LONGMESSAGE0=Security%20header%20is%20not%20valid";
            return reply;
        }
        const std::string method = QueryValue(path, "METHOD");
        if (method == "GetBalance") {
            reply.body = "L_AMT0=1234.56&L_CURRENCYCODE0=EUR&L_AMT1=1500&L_CURRENCYCODE1=JPY&ACK=Success";
            return reply;
        }
        const std::string start = Unescape(QueryValue(path, "STARTDATE"));
        const std::string end = Unescape(QueryValue(path, "ENDDATE"));
        std::string body;
        int n = 0;
        for (const FakePaypalTx& t : txs) {
            if (t.timestamp < start || (!end.empty() && t.timestamp > end) || n == 100)
                continue;
            const std::string i = std::to_string(n++);
            body += "L_TIMESTAMP" + i + "=" + Escape(t.timestamp) + "&L_TIMEZONE" + i + "=GMT&L_TYPE" + i +
                    "=Payment&L_EMAIL" + i + "=" + Escape(t.email) + "&L_NAME" + i + "=" + Escape(t.name) +
                    "&L_TRANSACTIONID" + i + "=" + t.id + "&L_STATUS" + i + "=Completed&L_AMT" + i + "=" +
                    t.amount + "&L_FEEAMT" + i + "=" + t.fee + "&L_NETAMT" + i + "=0&L_CURRENCYCODE" + i + "=" +
                    t.currency + "&";
        }
        reply.body = body + "TIMESTAMP=2025%2d03%2d10T10%3a00%3a00Z&ACK=Success&VERSION=51%2e0";
        return reply;
    }
    std::mutex m_mutex;
    LocalHttpsServer m_server;
};

/// "2025-03-DDTHH:MM:00Z" of the \p i-th transaction, newest first, a
/// minute apart.
std::string PaypalStamp(int i)
{
    const int minutes = 20 * 24 * 60 - 1 - i;   // 21 March 23:59 back
    char text[32];
    std::snprintf(text, sizeof text, "2025-03-%02dT%02d:%02d:00Z", 2 + minutes / (24 * 60), minutes / 60 % 24,
                  minutes % 60);
    return text;
}

// ---- the fake Stripe -------------------------------------------------------------------------

/// Stripe's REST interface: balance, balance transactions and charges,
/// paged with starting_after and filtered by created[gte].
class FakeStripe {
public:
    struct Tx { std::string id, type, source, currency; long long amount, fee, created; };
    struct Charge { std::string id, name, email, brand, last4; long long created; };

    FakeStripe() : m_server([this](const std::string& path) { return Answer(path); }) {}
    std::vector<Tx> txs;         // newest first
    std::vector<Charge> charges; // newest first
    int status = 200;
    long long claimed = -1;            // a Content-Length instead of the answer's own
    std::string unlisted = "ch_120";   // fetched only by its own request
    std::string balance = "{\"object\":\"balance\",\"available\":[{\"amount\":98765,\"currency\":\"eur\"},"
                          "{\"amount\":3000,\"currency\":\"jpy\"}],\"pending\":[{\"amount\":1000,\"currency\":\"eur\"}]}";
    std::vector<std::string> paths;
    LocalHttpsServer& Server() { return m_server; }
    std::string Endpoint() const
    {
        const std::string base = m_server.Base();
        return base.substr(0, base.size() - std::string("/update/").size());
    }

private:
    template <class T, class F>
    std::string Page(const std::vector<T>& items, const std::string& path, F json)
    {
        const std::string gte = Unescape(QueryValue(path, "created[gte]").empty() ? QueryValue(path, "created%5Bgte%5D")
                                                                                  : QueryValue(path, "created[gte]"));
        const std::string after = QueryValue(path, "starting_after");
        const long long from = gte.empty() ? 0 : std::stoll(gte);
        bool started = after.empty();
        std::string data;
        int n = 0;
        bool more = false;
        for (const T& item : items) {
            if (!started) {
                started = item.id == after;
                continue;
            }
            if (item.created < from)
                continue;
            if (n == 100) {
                more = true;
                break;
            }
            data += (n++ ? "," : "") + json(item);
        }
        return "{\"object\":\"list\",\"data\":[" + data + "],\"has_more\":" + (more ? "true" : "false") + "}";
    }
    HttpsTestReply Answer(const std::string& path)
    {
        {
            std::lock_guard lock(m_mutex);
            paths.push_back(path);
        }
        HttpsTestReply reply;
        reply.claimedLength = claimed;
        if (status != 200) {
            reply.status = status;
            reply.body = "{\"error\":{\"type\":\"invalid_request_error\",\"message\":\"Invalid API Key provided: "
                         "sk_test_****\"}}";
            return reply;
        }
        if (path.rfind("/v1/balance_transactions", 0) == 0) {
            reply.body = Page(txs, path, [](const Tx& t) {
                return "{\"id\":\"" + t.id + "\",\"object\":\"balance_transaction\",\"amount\":" +
                       std::to_string(t.amount) + ",\"fee\":" + std::to_string(t.fee) + ",\"currency\":\"" +
                       t.currency + "\",\"created\":" + std::to_string(t.created) + ",\"type\":\"" + t.type +
                       "\",\"source\":\"" + t.source + "\",\"description\":\"Beschreibung " + t.id + "\"}";
            });
        } else if (path.rfind("/v1/balance", 0) == 0) {
            reply.body = balance;
        } else if (path.rfind("/v1/charges", 0) == 0) {
            auto json = [](const Charge& c) {
                return "{\"id\":\"" + c.id + "\",\"created\":" + std::to_string(c.created) +
                       ",\"billing_details\":{\"email\":\"" + c.email + "\",\"name\":\"" + c.name +
                       "\"},\"payment_intent\":\"pi_" + c.id + "\",\"payment_method_details\":{\"type\":\"card\","
                       "\"card\":{\"brand\":\"" + c.brand + "\",\"last4\":\"" + c.last4 + "\"}}}";
            };
            if (path.rfind("/v1/charges?", 0) == 0) {
                std::vector<Charge> listed;
                for (const Charge& c : charges)
                    if (c.id != unlisted)
                        listed.push_back(c);
                reply.body = Page(listed, path, json);
            } else {
                const std::string id = path.substr(std::string("/v1/charges/").size());
                reply.status = 404;
                reply.body = "{\"error\":{\"message\":\"No such charge\"}}";
                for (const Charge& c : charges)
                    if (c.id == id) {
                        reply.status = 200;
                        reply.body = json(c);
                    }
            }
        } else {
            reply.status = 404;
            reply.body = "{\"error\":{\"message\":\"Unrecognized request URL\"}}";
        }
        return reply;
    }
    std::mutex m_mutex;
    LocalHttpsServer m_server;
};

long long LocalUnix(int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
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
    /// (closed with OK); no other message may appear.
    CString ErrorDialogText(const std::function<void()>& action)
    {
        CString text;
        TestDriver::PushDialogAnswer([&text](CDialog& d) {
            text = Text(d, IDC_BANKERR_TEXT);
            Press(d, IDOK);
        });
        action();
        EXPECT_TRUE(m_messages.empty());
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

std::vector<FakePaypalTx> PaypalTransactions(int n)
{
    std::vector<FakePaypalTx> txs;
    for (int i = 0; i < n; ++i)
        txs.push_back({PaypalStamp(i), "TX" + std::to_string(10000 + i), "Kunde " + std::to_string(i),
                       "kunde" + std::to_string(i) + "@example.com", std::to_string(10 + i % 50) + ".25", "-0.65",
                       "EUR"});
    // Umlauts, a tab, an "&" and "=" in names; whole and zero-decimal amounts.
    txs[0].name = "J\xC3\xBCrgen M\xC3\xBCller\tGmbH & Co=KG";
    txs[0].amount = "12";
    txs[1].name = "Zo\xC3\xAB B\xC3\xA4""cker";
    txs[1].amount = "1500";
    txs[1].currency = "JPY";
    txs[2].amount = "-0.50";
    return txs;
}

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
// stops, nothing is stored, the fetch point stays and no error is shown.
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

}  // namespace
