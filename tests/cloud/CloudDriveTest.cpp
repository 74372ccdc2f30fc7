#include "CloudFixture.h"

#include <algorithm>

#include "cloud/UniCloudDlg.h"
#include "foundation/SecretStore.h"
#include "foundation/Stammdaten.h"
#include "resources/resource.h"
#include "tests/foundation/JsonBound.h"

namespace {

// A password with a quote, a backslash and an umlaut (UTF-8 here).
constexpr const char* kPassword = "ge\"heim\\ä!";

class CloudDriveTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        m_server->m_password = kPassword;
        for (int i = 1; i <= 5; ++i)
            m_server->AddItem("buchungen", QJsonObject{{"text", QString("Buchung %1").arg(i)}, {"betrag", i * 1000}});
        m_server->AddFile("beleg 1.pdf", "%PDF-1.4 eins");
        m_server->AddFile("beleg2.pdf", "%PDF-1.4 zwei");
    }
    /// The settings dialog answered as a user fills it: the check box, the
    /// name and the password typed, the dialog rendered, OK.
    void AnswerSettingsDialog(const char* png)
    {
        TestDriver::PushDialogAnswer([png](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() != FALSE; }));
            TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_USER), " anna ");
            d.SetDlgItemText(IDC_UNICLOUD_PASSWORD, Cp(kPassword));   // pasted
            EXPECT_TRUE(d.GetDlgItem(IDC_UNICLOUD_CHECK)->IsWindowEnabled());
            EXPECT_TRUE(TestDriver::RenderToPng(&d, png));
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
    }
    /// The server's items of "buchungen" as ids.
    std::vector<int> ServerIds()
    {
        std::vector<int> ids;
        for (const QJsonObject& item : m_server->Items("buchungen"))
            ids.push_back(item["id"].toInt());
        return ids;
    }
    std::vector<int> LocalIds()
    {
        XJsonValue local;
        std::vector<int> ids;
        if (local.Load(m_type->LocalPath()))
            for (int i = 0; i < local.GetCount(); ++i)
                ids.push_back(local[i]["id"].GetInt());
        return ids;
    }
    /// The main window, the drive connected with the account and the
    /// live-sync channel subscribed; false when one of them failed.
    [[nodiscard]] bool ConnectLive()
    {
        OpenFrame();
        CCloudService& service = GetCloudService();
        service.m_enabled = true;
        service.m_user = "anna";
        service.m_password = Cp(kPassword);
        return service.Connect() && TestDriver::WaitUntil([&] { return m_server->Subscribed() == 1; });
    }
    XCloudBar* Bar() { return XCloudBar::GetActive(); }
    bool BarShown() { return Bar() && Bar()->GetSafeHwnd() && Bar()->IsWindowVisible(); }
    /// The colour in the middle of the bar's left margin.
    QColor BarColour()
    {
        const QImage image = TestDriver::Grab(Bar());
        return image.pixelColor(3, image.height() / 2);
    }
};

// A user switches the drive on in the options, everything is copied with
// progress; the drive goes down during work and the user works offline; the
// next start is offline too; when the drive is back the bar offers to
// connect, and nothing that was copied or cached is lost.
TEST_F(CloudDriveTest, ConnectSyncOfflineStartOfflineAndBack)
{
    OpenFrame();
    AnswerSettingsDialog("png/cloud_settings.png");
    m_boxAnswers = {IDYES};   // copy everything now?
    CString heading;
    TestDriver::PushDialogAnswer([&heading](CDialog& d) { heading = d.GetDlgItem(IDC_XPROGRESS_HEAD)->GetWindowTextString(); });
    EXPECT_TRUE(TestDriver::RenderToPng(m_mainFrame->GetCommandBar(), "png/cloud_option_command.png"));
    ClickBarCommand(ID_OPT_CLOUDDRIVE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return LocalIds().size() == 5 && FileExists(CloudDriveFilePath("beleg2.pdf")); }));
    EXPECT_EQ(heading, "<h1>" + LoadStringId(IDS_CLOUD_TRANSFER));
    EXPECT_TRUE(BoxShown(IDS_CLOUD_ABGLEICH_FRAGE));
    EXPECT_EQ(LocalIds(), ServerIds());
    EXPECT_EQ(m_type->m_rebuilt, 1);
    EXPECT_EQ(ReadAll(ToFsPath(CloudDriveFilePath("beleg 1.pdf"))), "%PDF-1.4 eins");
    EXPECT_EQ(m_tables->Ids("buchungen"), ServerIds());
    EXPECT_TRUE(GetDriveClient().IsOnline());
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_server->Subscribed() == 1; }));
    EXPECT_FALSE(BarShown());

    // Stored: the switch and the trimmed name in local.ini, the password
    // only in the secret store.
    XJsonValue stored;
    ASSERT_TRUE(stored.Parse(CUniStammdaten(GetDataFile("local.ini")).ReadLocal("clouddrive", "").GetString()));
    EXPECT_TRUE(stored["enabled"].GetBool());
    EXPECT_EQ(stored["user"].ToString(), "anna");
    EXPECT_EQ(stored["password"].ToString(), "");
    EXPECT_EQ(ReadSecret("clouddrive", "anna"), Cp(kPassword));

    // The drive goes down while the program writes: the user works offline.
    m_server->Stop();
    m_boxAnswers = {IDNO};   // "Offline starten"
    XJsonValue items;
    items.Append(XJsonValue());
    items[0].SetMemberString("text", "offline");
    EXPECT_FALSE(GetDriveClient().InsertItems("buchungen", items));
    EXPECT_TRUE(BoxShown(IDS_CLOUD_KEINE_VERBINDUNG));
    EXPECT_EQ(m_boxButtons.back(), LoadStringId(IDS_CLOUD_BUTTONS));
    EXPECT_TRUE(GetDriveClient().m_offline);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return BarShown(); }));
    EXPECT_EQ(BarColour(), QColor(200, 70, 70));
    EXPECT_FALSE(Bar()->GetDlgItem(IDCANCEL)->IsWindowVisible());
    EXPECT_TRUE(Bar()->GetDlgItem(IDC_CLOUDBAR_TEXT)->GetWindowTextString().Find(LoadStringId(IDS_CLOUD_BAR_OFFLINE)) >= 0);
    EXPECT_TRUE(TestDriver::RenderToPng(Bar(), "png/cloud_bar_offline.png"));

    // The next start: still down, the user starts offline; what was copied stays.
    CloseFrame();
    m_boxes.clear();
    m_boxAnswers = {IDNO};
    g_cloudPollMs = 200;
    OpenFrame();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return BarShown(); }));
    EXPECT_TRUE(BoxShown(IDS_CLOUD_KEINE_VERBINDUNG));
    EXPECT_TRUE(GetDriveClient().m_offline);
    EXPECT_EQ(m_tables->Ids("buchungen"), ServerIds());   // from the cache
    EXPECT_EQ(LocalIds(), ServerIds());
    EXPECT_TRUE(FileExists(CloudDriveFilePath("beleg 1.pdf")));

    // Meanwhile another computer added a booking; the drive comes back.
    m_server->AddItem("buchungen", QJsonObject{{"text", "Buchung 6"}, {"betrag", 6000}});
    m_server->AddFile("beleg3.pdf", "%PDF-1.4 drei");
    ASSERT_TRUE(m_server->Start());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Bar()->IsReachable(); }, 20000));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return BarColour() == QColor(120, 175, 60); }));
    EXPECT_TRUE(Bar()->GetDlgItem(IDCANCEL)->IsWindowVisible());
    EXPECT_TRUE(Bar()->GetDlgItem(IDC_CLOUDBAR_TEXT)->GetWindowTextString().Find(LoadStringId(IDS_CLOUD_BAR_ERREICHBAR)) >= 0);
    EXPECT_TRUE(TestDriver::RenderToPng(Bar(), "png/cloud_bar_reachable.png"));

    TestDriver::Click(Bar()->GetDlgItem(IDCANCEL));   // "Verbinden"
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !BarShown() && GetDriveClient().IsOnline(); }));
    EXPECT_EQ(m_tables->Ids("buchungen"), ServerIds());
    EXPECT_EQ(m_tables->Ids("buchungen").size(), 6u);
    XJsonValue cache;
    ASSERT_TRUE(cache.Load(TestTables::CachePath("buchungen")));
    EXPECT_EQ(cache.GetCount(), 6);
    EXPECT_TRUE(FileExists(CloudDriveFilePath("beleg2.pdf")));

    // Copying again fetches only the file this computer lacks.
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_TRUE(GetCloudService().SyncAll(m_mainFrame));
    EXPECT_EQ(LocalIds().size(), 6u);
    EXPECT_EQ(ReadAll(ToFsPath(CloudDriveFilePath("beleg3.pdf"))), "%PDF-1.4 drei");
    int fetched = 0;
    for (const std::string& path : m_server->Paths())
        fetched += path.starts_with("GET /drive/files/tarvelio/") ? 1 : 0;
    EXPECT_EQ(fetched, 3);   // beleg 1, beleg2 once, beleg3 once
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A change that another computer pushes over the live-sync channel reaches
// the main window and the synchronised table; changes of this program
// itself and of another drive do not; a dropped channel comes back.
TEST_F(CloudDriveTest, LiveChangeReachesTheFrame)
{
    ASSERT_TRUE(ConnectLive()) << ReadAll(ToFsPath(GetProgramFile("ws-log.txt")));
    auto change = [](const char* from, int id) {
        return QJsonObject{{"from", from}, {"class", "buchungen"}, {"op", "insert"},
                           {"items", QJsonArray{QJsonObject{{"id", id}, {"text", "live"}}}}};
    };
    m_server->PushChange(change("BUERO.17", 1), 99);                                                          // another drive
    m_server->PushChange(change(GetCloudClientId().GetString(), 2));                                             // this program's own
    m_server->PushChange(change("BUERO.17", 900));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_tables->m_applied == 1; }));
    EXPECT_EQ(m_tables->Ids("buchungen").back(), 900);

    m_server->DropLiveConnections();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_server->Subscribed() == 1; }));
    m_server->PushChange(change("BUERO.17", 901));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_tables->m_applied == 2; }));
    EXPECT_EQ(m_tables->Ids("buchungen").back(), 901);
    XJsonValue cache;
    ASSERT_TRUE(cache.Load(TestTables::CachePath("buchungen")));
    EXPECT_EQ(cache[cache.GetCount() - 1]["id"].GetInt(), 901);
}

// A live-sync message past the limit of one change (16 MiB) closes the
// channel instead of filling the memory: it reaches neither the log nor the
// tables, and the channel comes back and takes the next change as ever.
TEST_F(CloudDriveTest, ALiveMessagePastTheLimitIsNotTaken)
{
    ASSERT_TRUE(ConnectLive());
    auto change = [](int id, const QString& text) {
        return QJsonObject{{"from", "BUERO.17"}, {"class", "buchungen"}, {"op", "insert"},
                           {"items", QJsonArray{QJsonObject{{"id", id}, {"text", text}}}}};
    };
    m_server->PushChange(change(900, QString(17 * 1024 * 1024, QChar('x'))));
    // Sent again until it arrives: the channel comes back after the refusal.
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        m_server->PushChange(change(902, "klein"));
        return m_tables->m_applied > 0;
    }, 20000));
    const std::vector<int> ids = m_tables->Ids("buchungen");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 900), 0);
    EXPECT_EQ(ids.back(), 902);
    EXPECT_LT(std::filesystem::file_size(ToFsPath(GetProgramFile("ws-log.txt"))), 1024u * 1024);
}

// A live-sync message that holds more than the reader builds of one change
// (a change padded with tiny values) is not taken: the tables never see it,
// the log says why, and the next change is taken as ever.
TEST_F(CloudDriveTest, ALiveMessageBeyondTheBoundIsNotTaken)
{
    ASSERT_TRUE(ConnectLive());
    auto change = [](int id, int pad) {
        QJsonArray zeros;
        for (int i = 0; i < pad; ++i)
            zeros.append(0);
        return QJsonObject{{"from", "BUERO.17"}, {"class", "buchungen"}, {"op", "insert"},
                           {"items", QJsonArray{QJsonObject{{"id", id}, {"text", "live"}, {"pad", zeros}}}}};
    };
    LowerJsonBound bound(64 * 1024);
    m_server->PushChange(change(900, 20000));
    m_server->PushChange(change(901, 0));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_tables->m_applied > 0; }));
    const std::vector<int> ids = m_tables->Ids("buchungen");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 900), 0);
    EXPECT_EQ(ids.back(), 901);
    EXPECT_NE(ReadAll(ToFsPath(GetProgramFile("ws-log.txt"))).find("-- the message holds more than any change of the drive: not read"),
              std::string::npos);
}

// After a session with a password holding a quote, a backslash and an
// umlaut — a settings check, a login, the sync, a failed request, the
// live channel — neither the password nor the token is in any file the
// program wrote (logs, ini files), while the logs did record the session.
TEST_F(CloudDriveTest, NoSecretInAnyLogOrIniFile)
{
    OpenFrame();
    AnswerSettingsDialog("png/cloud_settings_2.png");
    m_boxAnswers = {IDYES};
    TestDriver::PushDialogAnswer([](CDialog&) {});
    ClickBarCommand(ID_OPT_CLOUDDRIVE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return LocalIds().size() == 5; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_server->Subscribed() == 1; }));
    m_server->FailNext(500);
    m_boxAnswers = {IDCANCEL};
    XJsonValue reply;
    EXPECT_FALSE(GetDriveClient().GetItem("buchungen", 101, reply));
    CloseFrame();

    const std::string password = kPassword;
    const std::string secrets[] = {password, Utf8ToCp1252(password), "ge\\\"heim\\\\", m_server->m_token};
    int logs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(m_folders.Root().GetString()))) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        const bool isLog = name.ends_with(".txt") || name.ends_with(".log");
        if (!isLog && !name.ends_with(".ini"))
            continue;
        logs += isLog ? 1 : 0;
        const std::string text = ReadAll(entry.path());
        for (const std::string& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << name << " holds " << secret;
    }
    EXPECT_GE(logs, 2);   // the request log and the websocket log
    const std::string requestLog = ReadAll(ToFsPath(GetDriveLogPath()));
    EXPECT_NE(requestLog.find(">> POST https://127.0.0.1:"), std::string::npos);
    EXPECT_NE(requestLog.find("\"password\":\"****\""), std::string::npos);
    EXPECT_NE(requestLog.find("\"token\":\"****\""), std::string::npos);
    const std::string wsLog = ReadAll(ToFsPath(GetProgramFile("ws-log.txt")));
    EXPECT_NE(wsLog.find("<< {\"op\":\"subscribe\",\"token\":\"****\"}"), std::string::npos);
}

// A wrong password: the message, then the settings dialog; cancelling it
// ends the connection attempt without token.
TEST_F(CloudDriveTest, WrongPasswordAsksForTheSettings)
{
    OpenFrame();
    CCloudService& service = GetCloudService();
    service.m_enabled = true;
    service.m_user = "anna";
    service.m_password = "falsch";
    bool dialogShown = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        dialogShown = dynamic_cast<CUniCloudDlg*>(&d) != nullptr;
        EXPECT_EQ(d.GetDlgItem(IDC_UNICLOUD_USER)->GetWindowTextString(), "anna");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(service.Connect());
    EXPECT_TRUE(BoxShown(IDS_CLOUD_FALSCH));
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(GetDriveClient().m_token.IsEmpty());
    EXPECT_FALSE(BarShown());
}

}  // namespace
