#include "CloudFixture.h"

#include "cloud/CloudSettings.h"
#include "cloud/UniCloudDlg.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "tests/dialogs/DialogChecks.h"
#include "cloud/XLiveSocket.h"
#include "foundation/Stammdaten.h"
#include "resources/resource.h"
#include "tests/foundation/JsonBound.h"

namespace {

class DriveClientTest : public CloudTest
{
protected:
    /// A client logged in to the test drive.
    void LogIn(CDriveClient& client)
    {
        ASSERT_TRUE(client.LoginWith("anna", "geheim"));
        ASSERT_FALSE(client.m_token.IsEmpty());
    }
    std::string RequestLog() { return ReadAll(ToFsPath(GetDriveLogPath())); }
    /// Connecting fails with the question \p want, offering to retry or to
    /// work offline; cancelled, it keeps no token.
    void ExpectConnectAsks(const CString& want)
    {
        CCloudService& service = GetCloudService();
        m_boxAnswers = {IDCANCEL};
        EXPECT_FALSE(service.Connect());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], want);
        EXPECT_EQ(m_boxButtons[0], LoadStringId(IDS_CLOUD_BUTTONS));
        EXPECT_TRUE(service.GetClient().m_token.IsEmpty());
    }
};

// The log masks secrets by parsing the JSON: escaped characters and blanks
// after the colon do not leave them readable; data is only counted.
TEST(CloudMask, MasksParsedMembers)
{
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {R"({"user":"a","password":"x\"y\\z"})", R"({"user":"a","password":"****"})"},        // escapes
        {R"({"token" :  "abc", "n": 1})", R"({"token":"****","n":1})"},                         // blanks
        {R"([{"drive":{"token":"t"}}])", R"([{"drive":{"token":"****"}}])"},                     // nested
        {R"({"data64":"QUJDRA=="})", R"({"data64":"...(8 Bytes)..."})"},                         // counted
        {"no json \"token\":\"t\"", "no json \"token\":\"t\""},                                  // left as is
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MaskCloudJsonText(c.text, false), c.want) << c.text;
}

// The log keeps a reply's texts as they were written, umlauts and accents
// and escapes alike: written anew they would grow six times for each
// letter beyond the umlauts.
TEST(CloudMask, KeepsTextsAsWritten)
{
    const char* text = "{\"name\":\"M\xFC" "ller \xE9\xE8 \\u00e9\",\"token\":\"\xE9\"}";
    EXPECT_EQ(MaskCloudJsonText(text, false), "{\"name\":\"M\xFC" "ller \xE9\xE8 \\u00e9\",\"token\":\"****\"}");
}

// Unencrypted addresses are refused with a message; no request goes out.
TEST_F(DriveClientTest, RefusesUnencryptedAddresses)
{
    CloudEndpoints plain{"http://127.0.0.1:1/api", Cs(m_server->LiveUrl()), m_ca, ""};
    SetCloudEndpoints(plain);
    CDriveClient client;
    EXPECT_FALSE(client.LoginWith("anna", "geheim"));
    EXPECT_EQ(client.m_status, 500);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(BoxShown(IDS_CLOUD_UNSICHER));
    EXPECT_GE(m_boxes[0].Find("http://127.0.0.1:1/api"), 0);

    XJsonValue reply;
    EXPECT_EQ(client.Request("http://127.0.0.1/x", "GET", reply, true, true), 500);

    XLiveSocket socket;
    EXPECT_FALSE(socket.Start("ws://127.0.0.1:1/live"));
    EXPECT_FALSE(socket.IsRunning());

    // A ws:// live address: the login works, the channel is refused with the message.
    SetCloudEndpoints({Cs(m_server->Base()), "ws://127.0.0.1:1/live", m_ca, ""});
    m_boxes.clear();
    LogIn(client);
    EXPECT_TRUE(BoxShown(IDS_CLOUD_UNSICHER));
    EXPECT_FALSE(client.GetLiveSocket().IsRunning());
    EXPECT_EQ(m_server->Requests(), 1);
}

// A server whose certificate is not trusted is not talked to.
TEST_F(DriveClientTest, VerifiesTheServer)
{
    SetCloudEndpoints({Cs(m_server->Base()), Cs(m_server->LiveUrl()), "", ""});
    CDriveClient client;
    client.m_quiet = true;
    EXPECT_FALSE(client.LoginWith("anna", "geheim"));
    EXPECT_TRUE(client.m_token.IsEmpty());
    EXPECT_EQ(m_server->Requests(), 0);
}

// Login, the apikey header, paging, writes with the server's numbering,
// deletes, and the requests the client makes without asking.
TEST_F(DriveClientTest, RequestsOfTheTableModule)
{
    for (int i = 0; i < 5; ++i)
        m_server->AddItem("t", QJsonObject{{"n", i}});
    CDriveClient client;
    LogIn(client);
    EXPECT_EQ(client.m_driveId, 7);
    EXPECT_EQ(client.m_driveAddress, Cs(m_server->DriveUrl()));

    XJsonValue result;
    ASSERT_TRUE(client.QueryItems("t", result, 2, ""));
    EXPECT_EQ(result["items"].GetCount(), 5);
    EXPECT_EQ(result["rows"].GetInt(), 5);
    ASSERT_TRUE(client.QueryItems("t", result, 0, "id"));
    EXPECT_EQ(result["items"].GetCount(), 5);
    const std::vector<std::string> paths = m_server->Paths();
    ASSERT_EQ(paths.size(), 5u);   // login, three pages, one without limit
    EXPECT_EQ(paths[1], "GET /drive/items/t?limit=0,2");
    EXPECT_EQ(paths[3], "GET /drive/items/t?limit=4,2");
    EXPECT_EQ(paths[4], "GET /drive/items/t?fields=id");

    XJsonValue page;
    EXPECT_EQ(client.QueryItemsPage("t", page, 4, 10, ""), 5);
    EXPECT_EQ(page["items"].GetCount(), 1);

    XJsonValue items;
    items.Append(XJsonValue());
    items[0].SetMemberString("stamp", "now()");
    items[0].SetMemberString("n", "neu");
    ASSERT_TRUE(client.InsertItems("t", items));
    const int id = items[0]["id"].GetInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(items[0]["stamp"].ToString(), "2026-12-01 10:00:00");
    XJsonValue one;
    ASSERT_TRUE(client.GetItem("t", unsigned(id), one));
    EXPECT_EQ(one["n"].ToString(), "neu");

    XJsonValue ids;
    EXPECT_TRUE(client.DeleteItems("t", ids));   // nothing to delete: no request
    ids.AppendInt(id);
    ASSERT_TRUE(client.DeleteItems("t", ids));
    EXPECT_EQ(m_server->Items("t").size(), 5u);
    EXPECT_TRUE(client.CheckHealth());
    EXPECT_TRUE(m_boxes.empty());
}

// Failures: a dropped connection is sent again once without asking; a
// second failure asks; 404 gives up at once and a missing file is not
// asked for again; 408 logs in again; offline writes fail without request.
TEST_F(DriveClientTest, FailuresRetryAskOrGiveUp)
{
    CDriveClient& client = GetDriveClient();
    LogIn(client);

    m_server->DropNext();
    EXPECT_TRUE(client.CheckHealth());
    EXPECT_TRUE(m_boxes.empty());

    m_server->FailNext(503);
    m_boxAnswers = {IDCANCEL};
    EXPECT_FALSE(client.CheckHealth());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_GE(m_boxes[0].Find("Clouddrive Fehler 503"), 0);
    EXPECT_GE(m_boxes[0].Find("injected failure"), 0);

    const int before = m_server->Requests();
    EXPECT_FALSE(client.DownloadFile("tarvelio", "fehlt.pdf", m_folders.Path("fehlt.pdf")));
    EXPECT_FALSE(client.DownloadFile("tarvelio", "fehlt.pdf", m_folders.Path("fehlt.pdf")));
    EXPECT_EQ(m_server->Requests(), before + 1);
    EXPECT_NE(RequestLog().find("-- 404 tarvelio/fehlt.pdf"), std::string::npos);

    m_server->FailNext(408);
    EXPECT_TRUE(client.CheckHealth());   // logged in again, sent again
    EXPECT_EQ(m_boxes.size(), 1u);

    client.m_offline = true;
    const int offlineBefore = m_server->Requests();
    XJsonValue items;
    items.Append(XJsonValue());
    EXPECT_FALSE(client.InsertItems("t", items));
    CStringArray files;
    EXPECT_FALSE(client.ListFiles("tarvelio", files));
    EXPECT_EQ(m_server->Requests(), offlineBefore);
}

// A drive that announces an answer of 10^12 bytes: the request fails at once
// without being sent again, the user reads that the server's answer is too
// large, and nothing of it is taken.
TEST_F(DriveClientTest, AnAnswerTooLargeIsToldAndNotTaken)
{
    CDriveClient& client = GetDriveClient();
    LogIn(client);
    m_server->HugeNext();
    const int before = m_server->Requests();
    CStringArray files;
    EXPECT_FALSE(client.ListFiles("tarvelio", files));
    EXPECT_EQ(files.GetSize(), 0);
    EXPECT_EQ(m_server->Requests(), before + 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].Find("<h1>Die Antwort des Servers ist zu gro\xDF</h1>"), 0) << m_boxes[0].GetString();
    EXPECT_GE(m_boxes[0].Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 128 MB"), 0)
        << m_boxes[0].GetString();
    EXPECT_TRUE(client.CheckHealth());   // the next request is answered as ever
}

// A query's pages together are bounded in items (also as the drive
// announces them), in the bytes the items take in memory and in pages: a
// drive that announces two billion items, one that sends its first page
// again and again, one that pages an item at a time, and one whose items
// take more than a query holds are asked no further; the user reads that
// the server's answer is too large, and nothing of the query is kept.
// Within the bounds every item is read once, in order, however it is paged,
// and a page without items ends the reading as before. A query whose later
// page fails holds nothing either.
TEST_F(DriveClientTest, AQueryEndsAtItsBounds)
{
    constexpr int kItems = 12;
    const QString text(2000, 'x');   // some 2 KB in memory each
    for (int i = 0; i < kItems; ++i)
        m_server->AddItem("t", QJsonObject{{"n", i}, {"text", text}});
    CDriveClient client;
    LogIn(client);
    struct Case {
        const char* what;
        int64_t maxItems, maxKiB;
        int pageSize;
        qint64 found;     // announced; -1 the table's count
        bool fromStart;   // every page from the first item on
        int cap;          // items a page at most; 0 as asked
        bool ok;
        int requests;
    };
    const Case kCases[] = {
        {"every item, just at the items bound", kItems, 64, 4, -1, false, 0, true, 3},
        {"every item in one answer", kItems, 64, 0, -1, false, 0, true, 1},
        {"every item, just at the pages bound", kItems, 64, 4, -1, false, 3, true, 4},
        {"a page without items ends the reading", 1000, 64, 5, 100, false, 0, true, 4},
        {"two billion announced", kItems, 64, 5, 2000000000, false, 0, false, 1},
        {"one past the items bound announced", kItems - 1, 64, 0, -1, false, 0, false, 1},
        {"the first page again and again", kItems, 64, 5, kItems, true, 0, false, 3},
        {"an item a page", kItems, 64, 4, -1, false, 1, false, 4},
        {"items beyond the bytes", kItems, 16, 5, -1, false, 0, false, 2},
    };
    const CString tooLarge = "<h1>Die Antwort des Servers ist zu gro\xDF</h1>";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_server->PageAs(c.found, c.fromStart, c.cap);
        client.m_queryItems = c.maxItems;
        client.m_queryBytes = c.maxKiB * 1024;
        m_boxes.clear();
        const int before = m_server->Requests();
        XJsonValue result;
        ASSERT_EQ(client.QueryItems("t", result, c.pageSize, ""), c.ok);
        EXPECT_EQ(m_server->Requests() - before, c.requests);
        if (c.ok) {
            EXPECT_TRUE(m_boxes.empty());
            ASSERT_EQ(result["items"].GetCount(), kItems);
            for (int i = 0; i < kItems; ++i)
                EXPECT_EQ(result["items"][i]["n"].GetInt(), i);
            continue;
        }
        EXPECT_EQ(client.m_status, 0);
        EXPECT_EQ(result["items"].GetCount(), 0);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].Find(tooLarge), 0) << m_boxes[0].GetString();
        EXPECT_GE(m_boxes[0].Find("127.0.0.1"), 0) << m_boxes[0].GetString();
    }
    m_server->PageAs(-1);
    client.m_quiet = true;   // refused without a word
    client.m_queryItems = kItems - 1;
    m_boxes.clear();
    XJsonValue result;
    EXPECT_FALSE(client.QueryItems("t", result, 5, ""));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_NE(RequestLog().find("-- query refused"), std::string::npos);

    // A later page that fails leaves nothing of the pages before it.
    client.m_queryItems = kItems;
    client.m_queryBytes = 64 * 1024;
    m_server->FailNext(500, 1, 1);
    EXPECT_FALSE(client.QueryItems("t", result, 5, ""));
    EXPECT_EQ(result.GetType(), JSON_EMPTY);
    EXPECT_TRUE(client.QueryItems("t", result, 5, ""));
    EXPECT_EQ(result["items"].GetCount(), kItems);
}

// A login that gets no whole answer - the status line "200" alone, the
// page of a proxy or of a network's login, a reply that breaks off before
// its length, or a redirect that cannot be followed (without a target, to
// a plain address, or round in a circle) - is no refused login: the account
// check and the connect say that the drive did not answer whole, naming
// the server, and no token is kept. Whole answers log in again.
TEST_F(DriveClientTest, LoginWithoutWholeAnswerSaysSo)
{
    using NonAnswer = CloudTestServer::NonAnswer;
    using Cut = CloudTestServer::Cut;
    CString want;
    FormatStringId(want, IDS_CLOUD_KEINE_ANTWORT, "127.0.0.1");
    ASSERT_GE(want.Find("127.0.0.1"), 0);
    CCloudService& service = GetCloudService();
    service.m_enabled = true;
    service.m_user = "anna";
    service.m_password = "geheim";
    struct Case {
        const char* what;
        NonAnswer instead;
        Cut cut;
    };
    const Case kCases[] = {
        {"status line alone", NonAnswer::StatusLine, Cut::None},
        {"a page for a browser", NonAnswer::HtmlPage, Cut::None},
        {"cut short of its length", NonAnswer::None, Cut::ShortOfLength},
        {"redirect without a target", NonAnswer::RedirectWithoutTarget, Cut::None},
        {"redirect to a plain address", NonAnswer::RedirectToPlain, Cut::None},
        {"redirect round in a circle", NonAnswer::RedirectToItself, Cut::None},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const NonAnswer instead = c.instead;
        m_server->SendInstead(instead);
        m_server->CutReplies(c.cut);
        m_boxes.clear();
        m_boxButtons.clear();
        // "Prüfen" in the settings dialog; the first time the box is the real one.
        const bool drawn = instead == NonAnswer::StatusLine;
        HtmlMessageHandler recorder;
        if (drawn) {
            recorder = SetHtmlMessageHandler(nullptr);
            InstallHtmlMessageBox();
        }
        CString told;
        if (drawn)
            TestDriver::PushMessageBoxAction([&told](CDialog& box) {
                told = dynamic_cast<CUniBoxDlg&>(box).m_text;
                EXPECT_TRUE(TestDriver::RenderToPng(&box, "png/cloud_keine_ganze_antwort.png"));
                const QImage shown = TestDriver::Grab(&box);
                const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                EXPECT_GT(InkIn(shown, view, PixelAt(shown, view.right - 2, view.bottom - 2)), 100);
                EXPECT_TRUE(HasColourNear(shown, view, RGB(255, 0, 0), 90));   // the red heading
                box.EndDialog(IDOK);
            });
        CUniCloudDlg dlg(nullptr);
        dlg.m_enabled = 1;
        dlg.m_user = "anna";
        dlg.m_password = "geheim";
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_CHECK));
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        if (drawn) {
            SetHtmlMessageHandler(recorder);
            EXPECT_EQ(told, want);
        } else {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0], want);
            m_boxes.clear();
            m_boxButtons.clear();
        }
        // Connecting asks the same, with the choice to retry or work offline.
        ExpectConnectAsks(want);
        EXPECT_EQ(service.GetClient().m_status, 0);   // not 403, a refused login
    }
    m_server->SendInstead(NonAnswer::None);
    m_server->CutReplies(Cut::None);
    m_boxes.clear();
    EXPECT_TRUE(service.Connect());
    EXPECT_FALSE(service.GetClient().m_token.IsEmpty());
    EXPECT_TRUE(m_boxes.empty());
}

// A login answer that holds more than the reader builds of one answer (the
// token beside tens of thousands of tiny values) is no answer: connecting
// says that the drive did not answer whole, offering to retry, and keeps no
// token, though the answer held one; a whole answer logs in again.
TEST_F(DriveClientTest, ALoginAnswerBeyondTheBoundIsNoAnswer)
{
    CString want;
    FormatStringId(want, IDS_CLOUD_KEINE_ANTWORT, "127.0.0.1");
    CCloudService& service = GetCloudService();
    service.m_enabled = true;
    service.m_user = "anna";
    service.m_password = "geheim";
    LowerJsonBound bound(64 * 1024);
    m_server->PadReplies(20000);
    ExpectConnectAsks(want);
    EXPECT_FALSE(service.GetClient().GetLiveSocket().IsRunning());
    const std::string log = RequestLog();
    EXPECT_NE(log.find("-- the reply holds more than any answer of the drive: not read"), std::string::npos);
    EXPECT_EQ(log.find(m_server->m_token), std::string::npos);   // masked as ever

    m_server->PadReplies(0);
    m_boxes.clear();
    EXPECT_TRUE(service.Connect());
    EXPECT_FALSE(service.GetClient().m_token.IsEmpty());
    EXPECT_TRUE(m_boxes.empty());
}

// With the drive switched off nothing is asked of the server; with an empty
// password the login sends nothing and the question is the one of a
// missing connection.
TEST_F(DriveClientTest, ConnectWithoutAccount)
{
    CCloudService& service = GetCloudService();
    EXPECT_FALSE(service.Connect());
    service.m_enabled = true;
    service.m_user = "anna";
    m_boxAnswers = {IDCANCEL};
    EXPECT_FALSE(service.Connect());
    EXPECT_TRUE(BoxShown(IDS_CLOUD_KEINE_VERBINDUNG));
    EXPECT_EQ(m_server->Requests(), 0);
    EXPECT_EQ(GetCloudClientId(), GetCloudClientId());
    const CString id = GetCloudClientId();
    EXPECT_EQ(id.Left(7), "TESTPC.");
    EXPECT_LT(atoi(id.Mid(7).GetString()), 10000);
}

// The older cloud's settings: the name scrambled in data.ini, the password
// in the secret store; caches are written in name order without "files",
// only when the older cloud is in use and online, stopping at a failure.
TEST_F(DriveClientTest, OlderCloudSettingsAndCaches)
{
    InitCloudSessionGlobals();
    CCloudSettings& settings = GetCloudSettings();
    settings.user = "anna";
    settings.password = "ge\"heim";
    settings.useCloud = 1;
    settings.Save();
    CStammdaten data;
    EXPECT_NE(data.ReadGlobal("clouduser", ""), "anna");
    EXPECT_EQ(data.ReadGlobal("cloudpw", ""), "");
    EXPECT_EQ(ReadAll(ToFsPath(data.GetIniPath())).find("heim"), std::string::npos);
    CCloudSettings back;
    back.Load();
    EXPECT_EQ(back.user, "anna");
    EXPECT_EQ(back.password, "ge\"heim");
    EXPECT_EQ(back.useCloud, 1);

    std::vector<CString> written;
    bool offline = false;
    CloudLegacyHooks hooks;
    hooks.isClientOffline = [&] { return offline; };
    hooks.tableNames = [] {
        CStringArray names;
        for (const char* n : {"konten", "FILES", "buchungen", "belege"})
            names.Add(n);
        return names;
    };
    hooks.writeTableCache = [&](const CString& name) {
        written.push_back(name);
        return name != "buchungen";
    };
    SetCloudLegacyHooks(hooks);
    settings.cachesEnabled = 1;
    EXPECT_FALSE(settings.WriteTableCaches());
    EXPECT_EQ(written, (std::vector<CString>{"belege", "buchungen"}));   // stopped at the failure
    written.clear();
    offline = true;
    EXPECT_TRUE(settings.WriteTableCaches());
    settings.useCloud = 0;
    offline = false;
    EXPECT_TRUE(settings.WriteTableCaches());
    EXPECT_TRUE(written.empty());
    SetCloudLegacyHooks({});
}

// The settings dialog: "name:password" typed into the name splits, the
// fields follow the check box, a missing password is refused with the
// focus on its field, and with the drive off OK sends nothing.
TEST_F(DriveClientTest, SettingsDialogFields)
{
    OpenFrame();
    CUniCloudDlg dlg(m_mainFrame);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled());
        TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() != FALSE; }));
        d.SetDlgItemText(IDC_UNICLOUD_USER, "anna:ge:heim");   // pasted
        EXPECT_EQ(d.GetDlgItem(IDC_UNICLOUD_USER)->GetWindowTextString(), "anna");
        EXPECT_EQ(d.GetDlgItem(IDC_UNICLOUD_PASSWORD)->GetWindowTextString(), "ge:heim");
        d.SetDlgItemText(IDC_UNICLOUD_PASSWORD, "");
        TestDriver::Click(d.GetDlgItem(IDOK));
        EXPECT_TRUE(BoxShown(IDS_CLOUD_FEHLT));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_UNICLOUD_PASSWORD));
        TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() == FALSE; }));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_enabled, 0);
    EXPECT_EQ(m_server->Requests(), 0);
}

// In a dark scheme: "Prüfen" tests the account against the drive and says
// so, the link opens the drive's page, blanks around the name go.
TEST_F(DriveClientTest, SettingsDialogChecksTheAccountDark)
{
    InitDesignTable(false, 6);
    CUniCloudDlg dlg(nullptr);
    dlg.m_enabled = 1;
    dlg.m_user = " anna ";
    dlg.m_password = "geheim";
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_CHECK));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return BoxShown(IDS_CLOUD_GEPRUEFT); }));
        EXPECT_EQ(d.GetDlgItem(IDC_UNICLOUD_USER)->GetWindowTextString(), "anna");
        TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_INFO));
        EXPECT_TRUE(TestDriver::WaitUntil([] { return !TestDriver::OpenedUrls().empty(); }));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/cloud_settings_dark.png"));
        // The heading is drawn in the scheme's blue.
        const QImage shown = TestDriver::Grab(&d);
        CRect head;
        d.GetDlgItem(IDC_UNICLOUD_HEAD)->GetWindowRect(&head);
        d.ScreenToClient(&head);
        int blue = 0;
        for (int y = head.top; y < head.bottom; ++y)
            for (int x = head.left; x < head.right; ++x) {
                const QColor c = shown.pixelColor(x, y);
                blue += c.blue() > c.red() + 60 ? 1 : 0;
            }
        EXPECT_GT(blue, 20);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(TestDriver::OpenedUrls().size(), 1u);
    EXPECT_GE(TestDriver::OpenedUrls()[0].Find("clouddrive.php"), 0);
    EXPECT_EQ(m_server->Requests(), 1);
}

}  // namespace
