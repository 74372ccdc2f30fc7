// The EU VAT reconciliation of the internal mode against a stand-in for the
// maker's web interface (an HTTPS server on loopback made by the test), its
// printed table, the web client's log and password, and the internal export
// and import of receipt numbers on the options page.
#include "LocalHttpsServer.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "../documents/PdfTestUtil.h"

#include "cashbook/BuchenDlg.h"
#include "foundation/JsonValue.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "controls/OptionCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/EuUstAbgleichWeb.h"
#include "evaluations/VarWebApi.h"
#include "foundation/FileSystem.h"
#include "foundation/InternModus.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SecretStore.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniDruckenDlg.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "MainFrameFixture.h"
#include "tests/foundation/JsonBound.h"

#include <QDir>

#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr const char* kPasswort = "Kennwort-streng-geheim";
constexpr const char* kToken = "tok-geheim-42";

std::string ReadFile(const CString& path)
{
    std::ifstream in(ToFsPath(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int TileCount(const COptionCtrl& tiles)
{
    int n = 0;
    for (const OptionTile& t : tiles.m_tiles)
        n += t.commandId != 0 ? 1 : 0;
    return n;
}

class EuUstWebTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        InstallZeitraumUi();
        ResetWebApiCredentials();
        DeleteSecret(kWebApiSecretService, "shop");
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, 0, "Kasse");
        AddKonto(1200, 0, "Bank");
        AddKonto(8400, 1, "Erl\xF6se 19%");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
    }
    void TearDown() override
    {
        CloseMainFrame();
        SetZeitraumUi({});
        SetInternModus(false);
        ResetWebApiCredentials();
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    void OpenMainFrame(UINT page)
    {
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(page, false));
    }
    void CloseMainFrame()
    {
        CloseTestMainFrame(m_app, m_mainFrame);
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = art == 0 ? 0 : 1900;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Book(const CDatum& datum, int32_t betrag, int32_t beleg, const char* text = "Bestellung")
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = 1200;
        b.m_gegenkonto = 8400;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_text = text;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }
    CBasicDlg* Page() { return GetPageHost() ? dynamic_cast<CBasicDlg*>(GetPageHost()->GetShownPage()) : nullptr; }
    CBuchenDlg* BookPage() { return dynamic_cast<CBuchenDlg*>(Page()); }
    [[nodiscard]] bool OpenBankBook()
    {
        m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
        return TestDriver::WaitUntil(
            [&] { return BookPage() && m_mainFrame->GetCurrentPageId() == kPageBank && g_Finanzkonto == 1200; });
    }
    void ClickBar(UINT command, UINT menuCommand)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(command);
        ASSERT_GE(i, 0) << command;
        TestDriver::PushPopupMenuAnswer(menuCommand);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }
    /// The texts of the document's text items, in order.
    static std::vector<CString> Texts(CDruckDokument& doc)
    {
        std::vector<CString> out;
        for (const auto& item : doc.m_items)
            if (item->kind == CDruckItem::kText)
                out.push_back(item->text);
        return out;
    }
    static int IndexOf(const std::vector<CString>& texts, const CString& text)
    {
        const auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -1 : int(it - texts.begin());
    }

    CMainFrame* m_mainFrame = nullptr;
};

// Five orders of May 2024: one whose booking matches in number and amount
// (EU VAT, to 8331), one tax-free with a VAT id (8125), one whose booking
// has another amount, one whose booking lies in a closed period, and one
// without a booking at all.
const char* kOrders = R"({
 "300101": {"id": "A-101", "time": "2024-05-10 09:00:00", "sum": 10000, "tax": 2000, "taxfree": 0,
            "user": {"taxid": "", "countryid": "at", "name": "Kundin Gr\u00fcn"},
            "paymenttime": "2024-05-10 10:00:00", "payment": "paypal"},
 "300104": {"id": "A-104", "time": "2024-05-12 09:00:00", "sum": "2380", "tax": "1900", "taxfree": 1,
            "user": {"taxid": "ATU1234567", "countryid": "AT", "name": "Firma Blau"},
            "paymenttime": "2024-05-12 10:00:00", "payment": "rechnung"},
 "300102": {"id": "A-102", "time": "2024-05-11 09:00:00", "sum": 5001, "tax": 2000, "taxfree": 0,
            "user": {"taxid": "", "countryid": "AT", "name": "Kunde Rot"}, "paymenttime": "", "payment": "paypal"},
 "300103": {"id": "A-103", "time": "2024-05-03 09:00:00", "sum": 7000, "tax": 2000, "taxfree": 0,
            "user": {"taxid": "", "countryid": "AT", "name": "Kunde Gelb"},
            "paymenttime": "2024-05-03 10:00:00", "payment": "stripe"},
 "300105": {"id": "A-105", "time": "2024-05-20 09:00:00", "sum": 990, "tax": 2000, "taxfree": 0,
            "user": {"taxid": "", "countryid": "AT", "name": "Kunde Weiss"},
            "paymenttime": "2024-05-20 10:00:00", "payment": "paypal"}
})";

TEST_F(EuUstWebTest, TheWebOrdersChangeOnlyTheMatchingOpenBookingsAndPrint)
{
    const DWORD passt = Book(CDatum(10, 5, 2024), 10000, 300101);
    const DWORD steuerfrei = Book(CDatum(12, 5, 2024), 2380, 300104, "Bestellung\r\nID:DE999");
    const DWORD anders = Book(CDatum(11, 5, 2024), 5000, 300102);
    const DWORD gesperrt = Book(CDatum(3, 5, 2024), 7000, 300103);
    const DWORD alt = Book(CDatum(16, 4, 2024), 990, 300105);   // before the search window
    COptionTable& o = GetOptionTable();
    ASSERT_TRUE(o.SetInt(26, 2));
    ASSERT_TRUE(o.SetFestschreibDatum(CDatum(5, 5, 2024)));

    LocalHttpsServer server([](const std::string& path) {
        if (path == "/api/login")
            return HttpsTestReply{200, std::string("{\"token\":\"") + kToken + "\"}"};
        if (path == "/api/ordereu?from=20240501&to=20240531")
            return HttpsTestReply{200, kOrders};
        return HttpsTestReply{404, "{}"};
    });
    const std::string ca = m_folders.Path("ca.pem").GetString();
    server.WriteCa(ca);
    // The private server's authority is a setting of the client; address and access come from the dialog.
    ASSERT_TRUE(WriteFileAtomic(GetWebApiSettingsFile(), "{\"cafile\":\"" + ca + "\"}"));
    const CString base = ("https://127.0.0.1:" + std::to_string(server.Port()) + "/api").c_str();

    SetInternModus(true);
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame(kPageOptions);
    ASSERT_TRUE(OpenBankBook());

    TestDriver::PushDialogAnswer([](CDialog& d) {   // the period: May 2024
        d.SetDlgItemText(IDC_ZR_VON, "01.05.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.05.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    bool gerendert = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the web interface's settings
        d.SetDlgItemText(IDC_WEBAPI_SERVER, base);
        d.SetDlgItemText(IDC_WEBAPI_USER, "shop");
        d.SetDlgItemText(IDC_WEBAPI_PASSWORD, kPasswort);
        const QImage bild = RenderedPng(&d, "png/intern_webapi_dialog_dark.png");
        ExpectDialogPicture(bild, d);
        // The password is drawn as bullets: the field's text is not shown.
        EXPECT_TRUE(d.GetDlgItem(IDC_WEBAPI_PASSWORD)->GetStyle() & ES_PASSWORD);
        EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_WEBAPI_HEAD)), "Webschnittstelle");
        gerendert = true;
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_EU_UST);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }))
        << (m_messages.empty() ? "" : m_messages.back().GetString());
    EXPECT_TRUE(gerendert);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("5 Datens\xE4tze"), -1) << m_messages[0].GetString();
    EXPECT_NE(m_messages[0].Find("Mai 2024"), -1) << m_messages[0].GetString();

    // Only the matching open bookings changed.
    const CBuchung a = Load(passt);
    EXPECT_EQ(a.m_gegenkonto, 8331);
    EXPECT_EQ(a.m_ustSatz, 2000);
    EXPECT_NE(FormatEuLand(a.m_euLand).Find("(AT)"), -1);
    EXPECT_EQ(a.m_text, "Bestellung");
    const CBuchung f = Load(steuerfrei);
    EXPECT_EQ(f.m_gegenkonto, 8125);
    EXPECT_EQ(f.m_ustSatz, 1900);
    EXPECT_EQ(f.m_text, "Bestellung\r\nID:ATU1234567");
    for (DWORD id : {anders, gesperrt, alt}) {
        EXPECT_EQ(Load(id).m_gegenkonto, 8400) << id;
        EXPECT_EQ(Load(id).m_euLand, -1) << id;
    }

    // The exchange: a login with the credentials, then the orders with the token.
    const std::vector<std::string> requests = server.RequestTexts();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("POST /api/login ", 0), 0u) << requests[0];
    EXPECT_TRUE(Contains(requests[0], "\"user\":\"shop\"")) << requests[0];
    EXPECT_TRUE(Contains(requests[0], kPasswort));
    EXPECT_EQ(requests[1].rfind("GET /api/ordereu?from=20240501&to=20240531 ", 0), 0u) << requests[1];
    EXPECT_TRUE(Contains(requests[1], std::string("apikey:") + kToken) || Contains(requests[1], std::string("apikey: ") + kToken));

    // The password lies in the secret store, never in the settings or the log.
    EXPECT_EQ(ReadSecret(kWebApiSecretService, "shop"), kPasswort);
    const std::string settings = ReadFile(GetWebApiSettingsFile());
    EXPECT_TRUE(Contains(settings, "\"user\":\"shop\"")) << settings;
    EXPECT_FALSE(Contains(settings, kPasswort));
    const std::string log = ReadFile(GetWebApiLogFile());
    EXPECT_TRUE(Contains(log, ">> POST " + std::string(base.GetString()) + "/login")) << log;
    EXPECT_TRUE(Contains(log, "ordereu?from=20240501")) << log;
    for (const char* geheim : {kPasswort, kToken, "ATU1234567", "Firma Blau", "Kunde Rot"})
        EXPECT_FALSE(Contains(log, geheim)) << geheim << "\n" << log;

    // The table: booked, not found, locked; each order under its heading.
    const std::vector<CString> texts = Texts(g_DruckHoch);
    const int gebucht = IndexOf(texts, "GEBUCHTE BESTELLUNGEN");
    const int fehlt = IndexOf(texts, "NICHT GEFUNDEN");
    const int fest = IndexOf(texts, "FESTGESCHRIEBEN, NICHT GE\xC4NDERT");
    ASSERT_GE(gebucht, 0);
    ASSERT_GT(fehlt, gebucht);
    ASSERT_GT(fest, fehlt);
    for (const char* id : {"A-101", "A-104"})
        EXPECT_TRUE(IndexOf(texts, id) > gebucht && IndexOf(texts, id) < fehlt) << id;
    for (const char* id : {"A-102", "A-105"})
        EXPECT_TRUE(IndexOf(texts, id) > fehlt && IndexOf(texts, id) < fest) << id;
    EXPECT_GT(IndexOf(texts, "A-103"), fest);
    EXPECT_GE(IndexOf(texts, "8331"), 0);
    EXPECT_GE(IndexOf(texts, "8125"), 0);
    EXPECT_GE(IndexOf(texts, "Firma Blau ATU1234567"), 0);
    EXPECT_GE(IndexOf(texts, "20 %"), 0);
    EXPECT_EQ(IndexOf(texts, "Mai 2024"), 0);   // the title
    EXPECT_GE(IndexOf(texts, "Seite 1 von 3"), 0);
    EXPECT_EQ(g_DruckHoch.GetPageCount(), 3);   // each section on its own page
    EXPECT_EQ(g_DruckQuer.GetPageSize(), CSize(2970, 2100));

    // The preview shows it; rendered in the dark scheme.
    auto* preview = dynamic_cast<CUniDruckenDlg*>(m_mainFrame->GetShownPage());
    ASSERT_NE(preview, nullptr);
    const QImage bild = RenderedPng(m_mainFrame, "png/intern_abgleich_preview_dark.png");
    ASSERT_FALSE(bild.isNull());
    // The page is white with dark text in its upper part.
    CWnd& vorschau = preview->GetShownPreview();
    CRect r;
    vorschau.GetClientRect(&r);
    int dunkel = 0;
    for (int y = r.top; y < r.top + r.Height() / 3; y += 2)
        for (int x = r.left; x < r.right; x += 2)
            if (QColor c = ColourAt(bild, m_mainFrame, &vorschau, CPoint(x, y)); c.isValid() && c.lightness() < 100)
                ++dunkel;
    EXPECT_GT(dunkel, 50);

    // As PDF: the three sections on three pages.
    const CString pdf = m_folders.Path("abgleich.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    const std::vector<std::string> pages = ReadPdfPages(std::string(pdf.GetString()));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(Contains(pages[0], "GEBUCHTE BESTELLUNGEN")) << pages[0];
    EXPECT_TRUE(Contains(pages[0], "A-101")) << pages[0];
    EXPECT_TRUE(Contains(pages[1], "NICHT GEFUNDEN")) << pages[1];
    EXPECT_TRUE(Contains(pages[2], "A-103")) << pages[2];
}

TEST_F(EuUstWebTest, TheClientLogsInAgainOnceAfterATimeOutAndSpeaksHttpsOnly)
{
    int orders = 0;
    LocalHttpsServer server([&orders](const std::string& path) {
        if (path == "/api/login")
            return HttpsTestReply{200, std::string("{\"token\":\"") + kToken + "\"}"};
        if (path == "/api/ping")
            return HttpsTestReply{200, "{}"};
        if (path == "/api/ordereu")   // the token ran out, once
            return ++orders == 1 ? HttpsTestReply{408, "timeout"} : HttpsTestReply{200, "{\"1\":{}}"};
        return HttpsTestReply{404, "{}"};
    });
    const std::string ca = m_folders.Path("ca.pem").GetString();
    server.WriteCa(ca);
    const std::string base = "https://127.0.0.1:" + std::to_string(server.Port()) + "/api/";
    const auto settings = [&](const std::string& server) {
        ASSERT_TRUE(WriteFileAtomic(GetWebApiSettingsFile(),
                                    "{\"server\":\"" + server + "\",\"user\":\"shop\",\"cafile\":\"" + ca + "\"}"));
    };

    // Without a password nothing is sent.
    settings(base);
    {
        CVarWebApi api;
        EXPECT_EQ(api.Get("ping"), "");
        EXPECT_EQ(api.GetError(), "user/password nicht angegeben");
        EXPECT_EQ(server.Requests(), 0);
    }
    ASSERT_TRUE(WriteSecret(kWebApiSecretService, "shop", kPasswort));
    {
        CVarWebApi api;
        EXPECT_EQ(api.Get("ping"), "{}");
        EXPECT_EQ(api.Get("ordereu"), "{\"1\":{}}");
        EXPECT_EQ(orders, 2);
        EXPECT_EQ(server.Requests(), 5);   // login, ping, 408, login, orders
    }
    const std::vector<std::string> requests = server.RequestTexts();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[3].rfind("POST /api/login ", 0), 0u);

    // A plain http address is refused before anything is sent.
    settings("http://127.0.0.1:" + std::to_string(server.Port()) + "/api/");
    {
        CVarWebApi api;
        EXPECT_EQ(api.Get("ping"), "");
        EXPECT_NE(api.GetError().Find("https://"), -1);
    }
    // A server whose certificate is not trusted gets nothing either.
    ASSERT_TRUE(WriteFileAtomic(GetWebApiSettingsFile(), "{\"server\":\"" + base + "\",\"user\":\"shop\"}"));
    {
        CVarWebApi api;
        EXPECT_EQ(api.Get("ping"), "");
        EXPECT_EQ(api.GetError().Find("Login-Fehler"), 0) << api.GetError().GetString();
    }
    EXPECT_EQ(server.Requests(), 5);
    const std::string log = ReadFile(GetWebApiLogFile());
    EXPECT_FALSE(Contains(log, kPasswort)) << log;
    EXPECT_FALSE(Contains(log, kToken)) << log;
    EXPECT_TRUE(Contains(log, "<< 408 timeout")) << log;
}

// The web interface's settings from the bank book's menu (an address that
// is not https is refused), then a failing, an empty and a too large answer:
// each says so and prints nothing.
TEST_F(EuUstWebTest, FailuresAreReportedAndNothingIsPrinted)
{
    // A print of a test before in the same process leaves nothing behind.
    g_DruckHoch.Clear();
    const DWORD id = Book(CDatum(10, 5, 2024), 10000, 300101);
    std::string answer = "kaputt";
    int status = 500;
    long long claimed = -1;
    LocalHttpsServer server([&](const std::string& path) {
        if (path == "/api/login")
            return HttpsTestReply{200, std::string("{\"token\":\"") + kToken + "\"}"};
        HttpsTestReply reply{status, answer};
        reply.claimedLength = claimed;
        return reply;
    });
    const std::string ca = m_folders.Path("ca.pem").GetString();
    server.WriteCa(ca);
    ASSERT_TRUE(WriteFileAtomic(GetWebApiSettingsFile(), "{\"cafile\":\"" + ca + "\"}"));
    const CString base = ("https://127.0.0.1:" + std::to_string(server.Port()) + "/api/").c_str();
    SetInternModus(true);
    OpenMainFrame(kPageOptions);
    ASSERT_TRUE(OpenBankBook());

    bool abgelehnt = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_WEBAPI_SERVER, "http://127.0.0.1/api/");
        d.SetDlgItemText(IDC_WEBAPI_USER, "shop");
        d.SetDlgItemText(IDC_WEBAPI_PASSWORD, kPasswort);
        d.SendMessage(WM_COMMAND, IDOK);   // refused: the dialog stays
        abgelehnt = m_messages.size() == 1 && m_messages[0].Find("https://") >= 0 && d.IsWindowVisible();
        d.SetDlgItemText(IDC_WEBAPI_SERVER, base);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_WEBAPI);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ReadSecret(kWebApiSecretService, "shop") == kPasswort; }));
    EXPECT_TRUE(abgelehnt);
    EXPECT_TRUE(Contains(ReadFile(GetWebApiSettingsFile()), std::string(base.GetString())));

    const auto run = [&](size_t messages) {
        TestDriver::PushDialogAnswer([](CDialog& d) {
            d.SetDlgItemText(IDC_ZR_VON, "01.05.2024");
            d.SetDlgItemText(IDC_ZR_BIS, "31.05.2024");
            d.PostMessage(WM_COMMAND, IDOK);
        });
        ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_EU_UST);
        return TestDriver::WaitUntil([&] { return m_messages.size() == messages; });
    };
    ASSERT_TRUE(run(2));
    EXPECT_EQ(m_messages[1].Find("<h1><red>Daten konnten nicht abgerufen werden</red></h1>"), 0) << m_messages[1].GetString();
    EXPECT_NE(m_messages[1].Find("StatusCode:500"), -1) << m_messages[1].GetString();
    status = 200;
    answer = "{}";
    ASSERT_TRUE(run(3));
    EXPECT_EQ(m_messages[2].Find("<h1><red>Keine Daten vorhanden</red></h1>"), 0) << m_messages[2].GetString();
    claimed = 1000000000000LL;   // an answer past all sense is not read
    ASSERT_TRUE(run(4));
    EXPECT_EQ(m_messages[3].Find("<h1><red>Daten konnten nicht abgerufen werden</red></h1>"), 0) << m_messages[3].GetString();
    EXPECT_NE(m_messages[3].Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 32 MB"), -1)
        << m_messages[3].GetString();
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPageBank));
    EXPECT_TRUE(g_DruckHoch.IsEmpty() || Texts(g_DruckHoch).empty());
    EXPECT_EQ(Load(id).m_gegenkonto, 8400);
}

// An answer of the web interface that holds more than the reader builds of
// one answer (the orders beside tens of thousands of tiny values) is told
// as one that could not be fetched: no booking changes and nothing is
// printed, though the answer held an order for a booking.
TEST_F(EuUstWebTest, AnAnswerBeyondTheBoundChangesNothing)
{
    g_DruckHoch.Clear();
    const DWORD id = Book(CDatum(10, 5, 2024), 10000, 300101);
    std::string padded = kOrders;
    padded.erase(padded.rfind('}'));
    padded += ", \"pad\": [0";
    for (int i = 0; i < 20000; ++i)
        padded += ",0";
    padded += "]}";
    LocalHttpsServer server([&padded](const std::string& path) {
        if (path == "/api/login")
            return HttpsTestReply{200, std::string("{\"token\":\"") + kToken + "\"}"};
        return HttpsTestReply{200, padded};
    });
    const std::string ca = m_folders.Path("ca.pem").GetString();
    server.WriteCa(ca);
    ASSERT_TRUE(WriteFileAtomic(GetWebApiSettingsFile(), "{\"server\":\"https://127.0.0.1:" + std::to_string(server.Port()) +
                                                            "/api/\",\"user\":\"shop\",\"cafile\":\"" + ca + "\"}"));
    ASSERT_TRUE(WriteSecret(kWebApiSecretService, "shop", kPasswort));
    SetInternModus(true);
    OpenMainFrame(kPageOptions);
    ASSERT_TRUE(OpenBankBook());

    LowerJsonBound bound(64 * 1024);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "01.05.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.05.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_EU_UST);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 1; }));
    EXPECT_EQ(m_messages[0].Find("<h1><red>Daten konnten nicht abgerufen werden</red></h1>"), 0) << m_messages[0].GetString();
    EXPECT_EQ(server.Requests(), 2);   // the login and the orders
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(g_DruckHoch.IsEmpty() || Texts(g_DruckHoch).empty());
    EXPECT_EQ(Load(id).m_gegenkonto, 8400);
}

// One order against one booking at a time, seen by the matching alone.
TEST_F(EuUstWebTest, WhichOrderSetsWhat)
{
    struct Case {
        const char* order;       // the order's JSON
        CDatum datum;            // the booking's date (search from 17.04.2024)
        int32_t beleg, betrag;
        int32_t konto;           // the booking's other account afterwards
        const char* text;        // its text afterwards
        bool gefunden;
    };
    const Case kCases[] = {
        // no VAT, even with a VAT id: 8120
        {R"({"sum":1000,"tax":0,"taxfree":1,"user":{"taxid":"ATU1","countryid":"AT"}})", CDatum(10, 5, 2024),
         300001, 1000, 8120, "Bestellung", true},
        // tax-free with VAT id: 8125 and the id as the text's last line
        {R"({"sum":1000,"tax":1900,"taxfree":1,"user":{"taxid":"ATU1","countryid":"AT"}})", CDatum(10, 5, 2024),
         300001, 1000, 8125, "Bestellung\r\nID:ATU1", true},
        // EU VAT of a known country: 8331
        {R"({"sum":1000,"tax":2000,"taxfree":0,"user":{"taxid":"","countryid":"at"}})", CDatum(10, 5, 2024), 300001,
         1000, 8331, "Bestellung", true},
        // a country not in the list: nothing
        {R"({"sum":1000,"tax":2000,"taxfree":0,"user":{"taxid":"","countryid":"XX"}})", CDatum(10, 5, 2024), 300001,
         1000, 8400, "Bestellung", false},
        // receipt number 300000 is no order
        {R"({"sum":1000,"tax":0,"user":{}})", CDatum(10, 5, 2024), 300000, 1000, 8400, "Bestellung", false},
        // 14 days before the period's start is searched, 15 are not
        {R"({"sum":1000,"tax":0,"user":{}})", CDatum(17, 4, 2024), 300001, 1000, 8120, "Bestellung", true},
        {R"({"sum":1000,"tax":0,"user":{}})", CDatum(16, 4, 2024), 300001, 1000, 8400, "Bestellung", false},
        // another amount: not the order's booking
        {R"({"sum":1001,"tax":0,"user":{}})", CDatum(10, 5, 2024), 300001, 1000, 8400, "Bestellung", false},
    };
    int n = 0;
    for (const Case& c : kCases) {
        OpenBook(("Fall" + std::to_string(++n) + ".tvl").c_str());
        const DWORD id = Book(c.datum, c.betrag, c.beleg);
        XJsonValue order;
        ASSERT_TRUE(order.Parse(c.order)) << c.order;
        std::vector<EuBestellung> orders{{"300001", &order}};
        AbgleichEuBestellungen(orders, CDatum(17, 4, 2024));
        const CBuchung b = Load(id);
        EXPECT_EQ(b.m_gegenkonto, c.konto) << c.order << " " << c.beleg;
        EXPECT_EQ(b.m_text, c.text) << c.order;
        EXPECT_EQ(orders[0].konto > 0, c.gefunden) << c.order << " " << c.beleg;
    }
}

// The log masks every secret whatever form the text has.
TEST(WebApiLog, MasksSecrets)
{
    struct Case { const char* in; const char* want; };
    const Case kCases[] = {
        {"{\"user\":\"a\",\"password\":\"x\"}", "{\"user\":\"a\",\"password\":\"***\"}"},   // login body
        {"{\"token\": \"abc\"}", "{\"token\": \"***\"}"},                                     // login reply
        {"{'name':'Eva','taxid':'DE1'}", "{'name':'***','taxid':'***'}"},                     // customer
        {"apikey:abc\r\nx", "apikey:***\r\nx"},                                               // header
        {"{\"id\":\"A-1\",\"sum\":5}", "{\"id\":\"A-1\",\"sum\":5}"},                       // kept
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MaskWebApiLogText(c.in), c.want) << c.in;
}

// Export on one bookkeeping, import on another through the options page's
// tiles and the file dialog: the 2009 booking with the same key gets its
// receipt number; one of 2010 and one in a closed period stay without.
TEST_F(EuUstWebTest, InternalExportAndImportCarryReceiptNumbers)
{
    Book(CDatum(5, 5, 2009), 11900, 220001, "Miete, Mai 2009");
    Book(CDatum(6, 5, 2009), 500, 220000, "Porto");        // not exported
    Book(CDatum(7, 5, 2009), 700, 400000, "Lieferung X");
    Book(CDatum(8, 5, 2009), 800, 400001, "Anderes");      // not exported
    SetInternModus(true);
    InitDesignTable(false, 6);
    OpenMainFrame(kPageOptions);
    auto* page = dynamic_cast<COptionDlg*>(Page());
    ASSERT_NE(page, nullptr);
    COptionCtrl* tiles = page->GetTiles();
    ASSERT_EQ(TileCount(*tiles), 15);
    EXPECT_EQ(tiles->m_tiles[13].commandId, UINT(ID_OPT_INTERN_EXPORT));
    EXPECT_EQ(tiles->m_tiles[14].commandId, UINT(ID_OPT_INTERN_IMPORT));
    const auto clickTile = [&](int index) {
        COptionCtrl* t = dynamic_cast<COptionDlg*>(Page())->GetTiles();
        TestDriver::Grab(t);   // laid out as when shown
        const CRect link = t->m_tiles[index].link;
        CRect client;
        t->GetClientRect(&client);
        if (link.bottom - t->m_scrollPos > client.bottom || link.top < t->m_scrollPos)
            t->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(link.top, t->m_scrollMax)), 0);
        TestDriver::ClickAt(t, CPoint(link.left + 4, link.CenterPoint().y - t->m_scrollPos));
    };
    const QImage bild = RenderedPng(m_mainFrame, "png/intern_options_dark.png");
    ASSERT_FALSE(bild.isNull());
    // The two tiles are drawn: their link area is not plain background.
    {
        const CRect link = tiles->m_tiles[13].link;
        std::set<QRgb> farben;
        for (int x = link.left; x < link.right; x += 3)
            for (int y = link.top; y < link.bottom; y += 3)
                if (QColor c = ColourAt(bild, m_mainFrame, tiles, CPoint(x, y - tiles->m_scrollPos)); c.isValid())
                    farben.insert(c.rgb());
        EXPECT_GT(farben.size(), 3u);
    }

    const CString datei = m_folders.Path("intern.txt");
    TestDriver::PushFileDialogAnswer(datei);
    TestDriver::PushMessageBoxAnswer(IDOK);
    const size_t vorher = TestDriver::Shown().size();
    clickTile(13);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().size() >= vorher + 2; }));
    EXPECT_EQ(TestDriver::Shown().back().text, "Fertig");
    EXPECT_EQ(ReadFile(datei), "05.05.20098400mietemai2009,220001l\r\n07.05.20098400lieferungx,400000l\r\n");

    // The other bookkeeping: the same bookings without numbers.
    CloseMainFrame();
    OpenBook("Zweite.tvl");
    AddKonto(1200, 0, "Bank");
    AddKonto(8400, 1, "Erl\xF6se 19%");
    GetKontenVerzeichnis().Reload();
    const DWORD miete = Book(CDatum(5, 5, 2009), 11900, 0, "Miete, Mai 2009");
    const DWORD lieferung = Book(CDatum(7, 5, 2009), 700, 0, "Lieferung X");
    const DWORD spaeter = Book(CDatum(5, 5, 2010), 11900, 0, "Miete, Mai 2009");
    COptionTable& o = GetOptionTable();
    ASSERT_TRUE(o.SetInt(26, 2));
    ASSERT_TRUE(o.SetFestschreibDatum(CDatum(6, 5, 2009)));   // closes the rent, not the delivery
    OpenMainFrame(kPageOptions);

    // A file that cannot be read (a folder of that name): said so, nothing changes.
    CreateFolder(m_folders.Path("ordner.txt"));
    TestDriver::PushFileDialogAnswer(m_folders.Path("ordner.txt"));
    clickTile(14);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); })) << [] {
        std::string out;
        for (const auto& e : TestDriver::Shown())
            out += std::to_string(int(e.kind)) + ":" + e.text.GetString() + "|" + e.caption.GetString() + "\n";
        return out;
    }();
    EXPECT_EQ(Load(lieferung).m_belegnummer, 0);

    TestDriver::PushFileDialogAnswer(datei);
    TestDriver::PushMessageBoxAnswer(IDOK);
    clickTile(14);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Load(lieferung).m_belegnummer == 400000; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().back().text.Find("Fertig") == 0; }));
    EXPECT_EQ(TestDriver::Shown().back().text, "Fertig\n1 Buchungen festgeschrieben und nicht ge\xE4ndert");
    EXPECT_EQ(Load(miete).m_belegnummer, 0);     // closed period
    EXPECT_EQ(Load(spaeter).m_belegnummer, 0);   // 2010

    // Off: the tiles are gone.
    CloseMainFrame();
    SetInternModus(false);
    OpenMainFrame(kPageOptions);
    EXPECT_EQ(TileCount(*dynamic_cast<COptionDlg*>(Page())->GetTiles()), 13);
}

}  // namespace
