#include "CloudFixture.h"
#include "OldCloudServer.h"

#include "cloud/CloudDataHooks.h"
#include "cloud/SqlClient.h"
#include "cloud/UniCloudDlg.h"
#include "foundation/CredentialCipher.h"
#include "foundation/Stammdaten.h"
#include "cloud/VarData3.h"
#include "cloud/XTable.h"
#include "resources/resource.h"
#include "store/VarArchiv.h"
#include "store/VarBase.h"
#include "tests/foundation/JsonBound.h"

#include <algorithm>
#include <functional>

namespace {

/// A booking kept in a store of its own or in the drive's table "kasse".
class KasseRecord : public VarData3 {
public:
    explicit KasseRecord(CVarBase* store) : m_store(store) { tableName = "kasse"; }
    void Init() override
    {
        VarData3::Init();
        text.Empty();
        betrag = 0;
    }
    void Serialize(CVarArchiv& ar) override
    {
        VarData3::Serialize(ar);
        ar.ExchangeString(text);
        ar.ExchangeInt(betrag);
    }
    CVarBase* GetStore() const override { return m_store; }
    bool FromJson(const XJsonValue& object) override
    {
        VarData3::FromJson(object);
        text = object.GetMember("text").GetText();
        betrag = object.GetMember("betrag").GetInt();
        return true;
    }
    bool ToJson(XJsonValue& object) const override
    {
        VarData3::ToJson(object);
        object.SetMemberString("text", text);
        object.SetMemberInt("betrag", betrag);
        return true;
    }

    CString text;
    int32_t betrag = 0;

private:
    CVarBase* m_store;
};

class CloudDataHooksTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        m_store = std::make_unique<CVarBase>(GetDataFile("kasse.vdt"));
    }
    void TearDown() override
    {
        CloudTest::TearDown();   // the service and its record type go first
        m_store.reset();
    }
    /// The records of the data file as "id text betrag" lines.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> out;
        KasseRecord r(m_store.get());
        while (r.ReadNextLocal()) {
            CString line;
            line.Format("%u %s %d", r.GetId(), r.text.GetString(), r.betrag);
            out.push_back(line.GetString());
        }
        return out;
    }
    /// The same of the server's items.
    std::vector<std::string> OnServer()
    {
        std::vector<std::string> out;
        for (const QJsonObject& item : m_server->Items("kasse"))
            out.push_back(Cs(QString("%1 %2 %3").arg(item["id"].toInt()).arg(item["text"].toString()).arg(item["betrag"].toInt())).GetString());
        return out;
    }
    /// The same of table \p table.
    static std::vector<std::string> InTable(const XTable& table)
    {
        std::vector<std::string> out;
        for (int i = 0; i < table.GetItemCount(); ++i) {
            const XJsonValue& item = table.GetItemAt(i);
            CString line;
            line.Format("%d %s %d", item["id"].GetInt(), item["text"].ToString().GetString(), item["betrag"].GetInt());
            out.push_back(line.GetString());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static XTable& ProgramTable() { return GetVarData3Context()->GetTables().Find("kasse"); }
    /// Two bookings in the data file, on the drive after a first copy of
    /// everything from the main window; false when that failed.
    [[nodiscard]] bool SyncTwoBookings(int32_t pageSize = 0)
    {
        for (const char* text : {"Miete", "Porto"}) {
            KasseRecord r(m_store.get());
            r.text = text;
            r.betrag = 1000;
            if (!r.Insert())
                return false;
        }
        if (!ConnectKasse(pageSize))
            return false;
        TestDriver::PushDialogAnswer([](CDialog&) {});
        return GetCloudService().SyncAll(m_mainFrame) && Stored().size() == 2;
    }
    /// The main window, the bookings' record type registered (its table read
    /// in pages of \p pageSize items; 0: as the record type reads it) and
    /// the drive connected with the account; false when the connection failed.
    [[nodiscard]] bool ConnectKasse(int32_t pageSize = 0)
    {
        OpenMainFrame();
        CCloudService& service = GetCloudService();
        auto record = std::make_unique<KasseRecord>(m_store.get());
        if (pageSize > 0)
            record->pageSize = pageSize;
        service.AddRecordType(MakeCloudRecordType(std::move(record)));
        service.m_enabled = true;
        service.m_user = "anna";
        service.m_password = "geheim";
        return service.Connect();
    }

    std::unique_ptr<CVarBase> m_store;
};

// A data file with bookings goes to the drive: the user switches the drive
// on and copies everything, the bookings go up and come back with the
// drive's ids; a booking that another computer adds reaches the program's
// table live and the data file at the next copy; the table cache written
// at the end equals the drive.
TEST_F(CloudDataHooksTest, DataFileGoesUpAndLiveChangesComeDown)
{
    const std::pair<const char*, int32_t> bookings[] = {{"Miete", 80000}, {"Porto", 1450}, {"Büromaterial", 2399}};
    for (const auto& [text, betrag] : bookings) {
        KasseRecord r(m_store.get());
        r.text = Cp(text);
        r.betrag = betrag;
        ASSERT_TRUE(r.Insert());
    }
    ASSERT_EQ(Stored().size(), 3u);

    OpenMainFrame();
    GetCloudService().AddRecordType(MakeCloudRecordType(std::make_unique<KasseRecord>(m_store.get())));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() != FALSE; }));
        TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_USER), "anna");
        TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_PASSWORD), "geheim");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    m_boxAnswers = {IDYES};   // copy everything now?
    TestDriver::PushDialogAnswer([](CDialog&) {});
    ClickBarCommand(ID_OPT_CLOUDDRIVE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_server->Items("kasse").size() == 3 && Stored().size() == 3; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(Stored(), OnServer());   // the drive's ids, the texts unchanged
    EXPECT_EQ(m_server->Items("kasse")[2]["text"].toString(), QString::fromUtf8("Büromaterial"));
    EXPECT_EQ(InTable(ProgramTable()), OnServer());

    // Another computer adds a booking and pushes it live.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_server->Subscribed() == 1; }));
    m_server->AddItem("kasse", QJsonObject{{"text", "Strom"}, {"betrag", 6125}, {"_uuid", "5f1e9a7c2b5f1e9a7c2b5f1e"}});
    m_server->PushChange(QJsonObject{{"from", "BUERO.17"}, {"class", "kasse"}, {"op", "insert"},
                                     {"items", QJsonArray{m_server->Items("kasse").back()}}});
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ProgramTable().GetItemCount() == 4; }));
    EXPECT_EQ(InTable(ProgramTable()), OnServer());
    EXPECT_EQ(Stored().size(), 3u);

    // The next copy brings it into the data file; nothing goes up twice.
    TestDriver::PushDialogAnswer([](CDialog&) {});
    ASSERT_TRUE(GetCloudService().SyncAll(m_mainFrame));
    EXPECT_EQ(Stored(), OnServer());
    EXPECT_EQ(m_server->Items("kasse").size(), 4u);

    // The program ends: the table's cache holds what the drive holds.
    CloseFrame();
    XTable cache;
    cache.name = "kasse";
    ASSERT_TRUE(cache.LoadCache());
    EXPECT_EQ(InTable(cache), OnServer());
}

// The drive can't take the data file's bookings: the copy stops and the
// bookings stay on this computer.
TEST_F(CloudDataHooksTest, BookingsTheDriveDidNotTakeStay)
{
    KasseRecord r(m_store.get());
    r.text = "Miete";
    r.betrag = 80000;
    ASSERT_TRUE(r.Insert());
    ASSERT_TRUE(ConnectKasse());
    CCloudService& service = GetCloudService();
    m_server->FailNext(500, 3);
    m_boxAnswers = {IDCANCEL, IDCANCEL, IDCANCEL};
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_FALSE(service.SyncAll(m_mainFrame));
    EXPECT_TRUE(m_server->Items("kasse").empty());
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_NE(Stored()[0].find("Miete 80000"), std::string::npos);
}

// A reply of the drive that breaks off after its status line "200" - short
// of its length, in the middle of a body without length, or right after its
// head - is no answer: the copy of everything stops, and the data file, the
// program's table and the drive keep what they held.
TEST_F(CloudDataHooksTest, ACutReplyChangesNothing)
{
    ASSERT_TRUE(SyncTwoBookings());
    CCloudService& service = GetCloudService();
    const std::vector<std::string> stored = Stored();
    ASSERT_EQ(InTable(ProgramTable()), OnServer());

    using Cut = CloudTestServer::Cut;
    for (const Cut cut : {Cut::ShortOfLength, Cut::MidBody, Cut::NoBody}) {
        SCOPED_TRACE(int(cut));
        m_server->CutReplies(cut);
        TestDriver::PushDialogAnswer([](CDialog&) {});
        EXPECT_FALSE(service.SyncAll(m_mainFrame));
        m_server->CutReplies(Cut::None);
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(InTable(ProgramTable()), stored);
        EXPECT_EQ(OnServer(), stored);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_TRUE(service.SyncAll(m_mainFrame));   // whole replies again
    EXPECT_EQ(Stored(), stored);
}

// A copy of everything whose answers hold more than the reader builds of
// one answer (the drive's items padded with tiny values) stops as one that
// gets no whole answer: nothing of them reaches the data file or the
// program's table, though the drive holds a booking more by then; whole
// answers bring it as ever.
TEST_F(CloudDataHooksTest, AnAnswerBeyondTheBoundChangesNothing)
{
    ASSERT_TRUE(SyncTwoBookings());
    CCloudService& service = GetCloudService();
    const std::vector<std::string> stored = Stored();
    m_server->AddItem("kasse", QJsonObject{{"text", "Strom"}, {"betrag", 4200}});

    LowerJsonBound bound(64 * 1024);
    m_server->PadReplies(20000);
    m_boxAnswers = {IDCANCEL};
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_FALSE(service.SyncAll(m_mainFrame));
    CString want;
    FormatStringId(want, IDS_CLOUD_KEINE_ANTWORT, "127.0.0.1");
    EXPECT_TRUE(std::find(m_boxes.begin(), m_boxes.end(), want) != m_boxes.end());
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(InTable(ProgramTable()).size(), 2u);
    EXPECT_NE(ReadAll(ToFsPath(GetDriveLogPath())).find("-- the reply holds more than any answer of the drive: not read"),
              std::string::npos);

    m_server->PadReplies(0);
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_TRUE(service.SyncAll(m_mainFrame));
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A table the drive's status gives as larger than 100 000 000 bytes is read
// in pages, within the bounds of every query of the drive: a drive that
// announces two billion items, one that sends its first page again and
// again, one that pages an item at a time, and one whose items take more
// than a query holds are asked no further, and the user reads that the
// server's answer is too large. The copy of everything then stops; nothing
// of the pages read reaches the program's table, its cache file or the data
// file, nor when a later page fails. Within the bounds every item is read.
TEST_F(CloudDataHooksTest, ALargeTableIsReadInPagesWithinTheBounds)
{
    m_server->TableSizeAs(200000000);
    ASSERT_TRUE(SyncTwoBookings(5));
    CCloudService& service = GetCloudService();
    CDriveClient& client = service.GetClient();
    const std::vector<std::string> stored = Stored();
    ASSERT_EQ(InTable(ProgramTable()), stored);
    constexpr int kItems = 12;
    const QString notiz(2000, 'x');   // some 2 KB in memory each, beside what the record reads
    for (int i = 2; i < kItems; ++i)
        m_server->AddItem("kasse", QJsonObject{{"text", QString("Beleg %1").arg(i)}, {"betrag", i}, {"notiz", notiz}});
    struct Case {
        const char* what;
        qint64 found;     // announced; -1 the table's count
        bool fromStart;   // every page from the first item on
        int cap;          // items a page at most; 0 as asked
        int64_t maxKiB;
        int requests;
    };
    const Case kCases[] = {
        {"two billion announced", 2000000000, false, 0, 64, 1},
        {"the first page again and again", kItems, true, 0, 64, 3},
        {"an item a page", -1, false, 1, 64, 3},
        {"items beyond the bytes", -1, false, 0, 16, 2},
    };
    const CString tooLarge = "<h1>Die Antwort des Servers ist zu gro\xDF</h1>";
    client.m_queryItems = kItems;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_server->PageAs(c.found, c.fromStart, c.cap);
        client.m_queryBytes = c.maxKiB * 1024;
        m_boxes.clear();
        const int before = m_server->Requests();
        TestDriver::PushDialogAnswer([](CDialog&) {});
        EXPECT_FALSE(service.SyncAll(m_mainFrame));
        EXPECT_EQ(m_server->Requests() - before, c.requests);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].Find(tooLarge), 0) << m_boxes[0].GetString();
        EXPECT_GE(m_boxes[0].Find("127.0.0.1"), 0) << m_boxes[0].GetString();
        EXPECT_EQ(InTable(ProgramTable()), stored);
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    m_server->PageAs(-1);
    client.m_queryBytes = 64 * 1024;

    // The second page fails: the first is not kept either.
    m_server->FailNext(500, 1, 1);
    m_boxes.clear();
    m_boxAnswers = {IDCANCEL};
    int before = m_server->Requests();
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_FALSE(service.SyncAll(m_mainFrame));
    EXPECT_EQ(m_server->Requests() - before, 2);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_GE(m_boxes[0].Find("Clouddrive Fehler 500"), 0) << m_boxes[0].GetString();
    EXPECT_EQ(InTable(ProgramTable()), stored);
    EXPECT_EQ(Stored(), stored);

    // Within the bounds, page by page.
    m_boxes.clear();
    before = m_server->Requests();
    TestDriver::PushDialogAnswer([](CDialog&) {});
    ASSERT_TRUE(service.SyncAll(m_mainFrame));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_GE(m_server->Requests() - before, 3);
    const std::vector<std::string> all = OnServer();
    ASSERT_EQ(all.size(), size_t(kItems));
    EXPECT_EQ(InTable(ProgramTable()), all);
    EXPECT_EQ(Stored(), all);

    // Refused once more, then the program ends: its cache holds the items
    // read before.
    m_server->AddItem("kasse", QJsonObject{{"text", "Strom"}, {"betrag", 4200}});
    m_server->PageAs(2000000000);
    TestDriver::PushDialogAnswer([](CDialog&) {});
    EXPECT_FALSE(service.SyncAll(m_mainFrame));
    EXPECT_EQ(Stored(), all);
    CloseFrame();
    XTable cache;
    cache.name = "kasse";
    ASSERT_TRUE(cache.LoadCache());
    EXPECT_EQ(InTable(cache), all);
    EXPECT_NE(ReadAll(ToFsPath(GetDriveLogPath())).find("-- query refused"), std::string::npos);
}

// Without synchronised records the settings dialog checks the account with
// the older cloud, at the login address data.ini names beside the drive's;
// an address without TLS is refused with its message before the password's
// digest is sent.
TEST_F(CloudDataHooksTest, OlderLoginAddressIsASettingAndOnlyHttps)
{
    OldCloudServer old;
    old.AddUser("anna", Md5Hex("geheim").GetString());
    old.WriteCa(m_folders.Path("old-ca.pem").GetString());
    GetSqlClient().GetConnection().SetCaFile(m_folders.Path("old-ca.pem"));
    SetSqlLoginUrl("");   // the setting decides
    OpenMainFrame();
    struct Case { std::string url; bool accepted; };
    const Case cases[] = {{old.Url(), true},                                          // asked there
                          {"http" + old.Url().substr(5), false},                      // refused, nothing sent
                          {" HTTP://127.0.0.1:1/sqlphp/sqlphplogin.php", false}};   // in any case
    for (const Case& c : cases) {
        CStammdaten().WriteGlobal("cloudsqllogin", c.url.c_str());
        CloudEndpoints endpoints = GetCloudEndpoints();
        endpoints.sqlLogin = ReadCloudEndpoints().sqlLogin;
        SetCloudEndpoints(endpoints);
        CCloudService& service = GetCloudService();
        service.m_enabled = false;
        service.m_user.Empty();
        service.m_password.Empty();
        m_boxes.clear();
        const int requests = old.RequestCount();
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() != FALSE; }));
            TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_USER), "anna");
            TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_PASSWORD), "geheim");
            TestDriver::Click(d.GetDlgItem(IDOK));
            if (!m_boxes.empty())
                d.PostMessage(WM_COMMAND, IDCANCEL);   // the refusal shown: the user gives up
        });
        EXPECT_EQ(service.EditSettings(m_mainFrame), c.accepted) << c.url;
        EXPECT_EQ(old.RequestCount(), requests + (c.accepted ? 1 : 0)) << c.url;
        EXPECT_EQ(BoxShown(IDS_CLOUD_UNSICHER), !c.accepted) << c.url;
        if (!c.accepted) {
            ASSERT_FALSE(m_boxes.empty());
            EXPECT_NE(m_boxes.back().Find(CString(c.url.c_str()).Trim()), -1) << c.url;
        }
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The older cloud's login that gets no whole answer - the status line "200"
// alone, the page of a proxy or of a network's login, a reply cut short of
// its length, or a redirect without a target or to a plain address, to the
// attempt and its repetition - says so, naming the server, instead of
// showing an empty box or a missing connection; the dialog stays open and
// the account is not taken.
TEST_F(CloudDataHooksTest, OlderLoginWithoutWholeAnswerSaysSo)
{
    using Break = OldCloudServer::Break;
    OldCloudServer old;
    old.AddUser("anna", Md5Hex("geheim").GetString());
    old.WriteCa(m_folders.Path("old-ca.pem").GetString());
    GetSqlClient().GetConnection().SetCaFile(m_folders.Path("old-ca.pem"));
    SetSqlLoginUrl(old.Url().c_str());
    OpenMainFrame();
    CString want;
    FormatStringId(want, IDS_CLOUD_KEINE_ANTWORT, "127.0.0.1");
    CCloudService& service = GetCloudService();
    struct Case {
        const char* what;
        std::function<void()> breakNext;
    };
    const Case kCases[] = {
        {"status line alone", [&old] { old.NonAnswerNext(2, true); }},
        {"a page for a browser", [&old] { old.NonAnswerNext(2, false); }},
        {"cut short of its length", [&old] { old.BreakNext(2, Break::CutShort); }},
        {"redirect without a target", [&old] { old.BreakNext(2, Break::RedirectWithoutTarget); }},
        {"redirect to a plain address", [&old] { old.BreakNext(2, Break::RedirectToPlain); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        c.breakNext();
        m_boxes.clear();
        const int requests = old.RequestCount();
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_UNICLOUD_USE));
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_UNICLOUD_USER)->IsWindowEnabled() != FALSE; }));
            TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_USER), "anna");
            TestDriver::TypeText(d.GetDlgItem(IDC_UNICLOUD_PASSWORD), "geheim");
            TestDriver::Click(d.GetDlgItem(IDOK));
            EXPECT_FALSE(m_boxes.empty());
            d.PostMessage(WM_COMMAND, IDCANCEL);   // the message read: the user gives up
        });
        EXPECT_FALSE(service.EditSettings(m_mainFrame));
        EXPECT_EQ(old.RequestCount(), requests + 2);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], want);
        EXPECT_FALSE(service.m_enabled);
        EXPECT_TRUE(service.m_user.IsEmpty());
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    SetSqlLoginUrl("");
}

}  // namespace

// The program's end lets the older cloud's client go: its connection, kept
// open between exchanges, is closed while the TLS library is still there,
// not by the clean-up after the program's last line.
TEST_F(CloudDataHooksTest, TheEndOfTheProgramClosesTheOlderCloudsConnection)
{
    OldCloudServer old;
    old.AddUser("anna", Md5Hex("geheim").GetString());
    old.WriteCa(m_folders.Path("old-ca.pem").GetString());
    OpenMainFrame();
    GetSqlClient().GetConnection().SetCaFile(m_folders.Path("old-ca.pem"));
    SetSqlLoginUrl(old.Url().c_str());
    CSqlItem row;
    ASSERT_TRUE(GetSqlClient().Login("anna", Md5Hex("geheim"), row));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return old.OpenConnections() == 1; }));
    CloseFrame();
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return old.OpenConnections() == 0; }));
    SetSqlLoginUrl("");
}
