#include "cloud/SqlClient.h"

#include "cloud/SqlTable.h"
#include "controls/DesignTable.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/CredentialCipher.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/cloud/CloudTestServer.h"
#include "tests/cloud/OldCloudServer.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/foundation/JsonBound.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

std::string TempPath(const char* name)
{
    const char* tmp = std::getenv("TEST_TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

class SqlClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        m_oldHandler = SetHtmlMessageHandler(nullptr);
        InstallHtmlMessageBox();
        m_server.WriteCa(TempPath("cloud-ca.pem"));
        m_server.AddUser("anna", Md5Hex("geheim\"\\ä").GetString());
        FreeSqlClient();
        GetSqlConnectionState() = SqlConnectionState();
        m_client = &GetSqlClient();
        m_client->GetConnection().SetCaFile(TempPath("cloud-ca.pem").c_str());
        m_client->GetConnection().SetTimeouts(10000, 20000);
        SetSqlLoginUrl(m_server.Url().c_str());
        SetSqlCacheWriter([this] { ++m_cacheWrites; return true; });
    }
    void TearDown() override
    {
        SetSqlLoginUrl("");
        SetSqlCacheWriter(nullptr);
        FreeSqlClient();
        SetHtmlMessageHandler(m_oldHandler);
        ResetDesignTable();
    }
    bool Exchange(const char* commands, CSqlResult& result)
    {
        return m_client->Request(m_server.Url("sqlphp/sqlphp.php").c_str(), commands, result);
    }

    OldCloudServer m_server;
    CSqlClient* m_client = nullptr;
    HtmlMessageHandler m_oldHandler;
    int m_cacheWrites = 0;
};

CUniBoxDlg& Box(CDialog& d) { return dynamic_cast<CUniBoxDlg&>(d); }

}  // namespace

// The count line holds the length of the whole request: 18 for itself and
// the command lines.
TEST_F(SqlClientTest, RequestStartsWithItsLength)
{
    CSqlResult result;
    EXPECT_TRUE(Exchange("cmd==ping\n", result));
    ASSERT_EQ(m_server.RequestCount(), 1);
    EXPECT_EQ(m_server.Bodies()[0], "count==0000000028\ncmd==ping\n");
    EXPECT_EQ(m_client->status, SQLST_OK);
}

TEST(SqlEscape, ValuesTravelEscaped)
{
    struct Case { const char* value; const char* sent; };
    const Case cases[] = {{"a=b", "a&#61;b"},           // "=" never splits a line
                          {"Zeile\nzwei", "Zeile\\nzwei"},  // a line break stays in its line
                          {"Tab\there", "Tab\\there"},
                          {"\"x\\y\"", "\\\"x\\\\y\\\""},
                          {"M\xfcller", "M\\xfcller"}};     // bytes from 127 as hex
    for (const Case& c : cases)
        EXPECT_STREQ(EscapeSqlValue(c.value).GetString(), c.sent) << c.value;
}

// The login sends the password's MD5 digest, never the password, and the
// account row comes back; a wrong digest is refused with its message.
TEST_F(SqlClientTest, LoginSendsTheDigestOverHttps)
{
    CSqlItem row;
    ASSERT_TRUE(m_client->Login("anna", Md5Hex("geheim\"\\ä"), row));
    EXPECT_EQ(row.GetText("user"), "anna");
    EXPECT_EQ(row.GetSperren(), 0);
    const std::string body = m_server.Bodies().back();
    EXPECT_NE(body.find("pw==" + std::string(Md5Hex("geheim\"\\ä").GetString())), std::string::npos);
    EXPECT_EQ(body.find("geheim"), std::string::npos);
    EXPECT_NE(body.find("ver==2\ncmd==login"), std::string::npos);

    m_client->loggedIn = true;
    EXPECT_FALSE(m_client->Login("anna", Md5Hex("falsch"), row));
    EXPECT_EQ(m_client->status, SQLST_WRONG_PASSWORD);
    EXPECT_FALSE(m_client->loggedIn);
    EXPECT_EQ(m_client->errorText, "Kennwort falsch");
    EXPECT_NE(m_client->FormatError(false).Find("Pelmarot-Clouddrive Fehler"), -1);
    EXPECT_NE(m_client->FormatError(true).Find("Kennwort ist nicht korrekt"), -1);
}

// An address that is not https is refused before anything is sent: the
// digest never travels in clear.
TEST_F(SqlClientTest, PlainHttpIsRefused)
{
    CString url = m_server.Url().c_str();
    url.Replace("https://", "http://");
    SetSqlLoginUrl(url);
    CSqlItem row;
    EXPECT_FALSE(m_client->Login("anna", Md5Hex("geheim\"\\ä"), row));
    EXPECT_EQ(m_client->status, SQLST_NO_CONNECTION);
    EXPECT_EQ(m_server.RequestCount(), 0);
}

// An insert first pings the server on its own; the retry of an exchange
// (after the server's transfer error) does not.
TEST_F(SqlClientTest, InsertPingsFirstAndTransferErrorsAreRepeated)
{
    CSqlResult result;
    ASSERT_TRUE(Exchange("table==kunden\nname==Neu\nort==Ulm\ncmd==insert", result));
    ASSERT_EQ(m_server.RequestCount(), 2);
    EXPECT_EQ(m_server.Bodies()[0], "cmd==ping\n");
    EXPECT_EQ(result.GetAt(0)->GetText("ids"), "1");

    // The ping's own answer is dropped; the insert's transfer error (508)
    // repeats the exchange without a ping.
    m_server.AnswerNext(2, 508);
    ASSERT_TRUE(Exchange("table==kunden\nname==Zwei\nort==Kiel\ncmd==insert", result));
    const auto bodies = m_server.Bodies();
    ASSERT_EQ(bodies.size(), 5u);   // ping, the refused insert, the retry without ping
    EXPECT_EQ(bodies[2], "cmd==ping\n");
    EXPECT_EQ(bodies[3].rfind("count==", 0), 0u);
    EXPECT_EQ(bodies[4].rfind("count==", 0), 0u);
    EXPECT_EQ(m_server.Rows().size(), 2u);

    // Code 506 maps to "unknown": repeated once, and the repeat counts.
    m_server.AnswerNext(2, 506);
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_EQ(m_server.RequestCount(), 7);
    EXPECT_EQ(m_client->status, SQLST_UNKNOWN);
}

TEST_F(SqlClientTest, ParseReply)
{
    struct Case {
        const char* reply;
        int status;
        int rows;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"result==1\nnames==id,name\ndata==3\tOtto", 1, 1, "name", "Otto"},
        {"result==1\ndata==3\tOtto", 1, 0, "", ""},                    // no "names": data ignored
        {"RESULT==1\nnames==id\nData==4", 1, 0, "", ""},               // result ignores case, data not
        {"result==1\nITEM==id:=5\tort:=a&#61;b", 1, 1, "ort", "a=b"},  // item ignores case
        {"result==1\nfiledata==x==y\nresult==9", 1, 0, "filedata", "x==y\nresult==9"},
        {"result==506", 0, 0, "", ""},
        {"result==509\n", 11, 0, "", ""},
        {"nichts", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        CSqlResult result;
        EXPECT_EQ(m_client->ParseReply(c.reply, result), c.status) << c.reply;
        EXPECT_EQ(result.GetSize(), c.rows) << c.reply;
        if (*c.field) {
            EXPECT_EQ(result.GetFirstOrCurrent().GetText(c.field), c.value) << c.reply;
        }
    }
}

// A reply that holds more than the reader builds of one answer - many rows,
// a row of many fields, many names - is not read: no row of it is taken and
// its status is none, while the same shapes within the bound read.
TEST_F(SqlClientTest, ParseReplyBeyondTheBound)
{
    LowerJsonBound bound(256 * 1024);
    const auto repeated = [](const std::string& one, int n, const char* separator) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? separator : "") + one;
        return text;
    };
    struct Case {
        const char* what;
        std::function<std::string(int)> reply;
        int within, beyond;   // the shape's count within and beyond the bound
    };
    const Case kCases[] = {
        {"rows of ids", [&](int n) { return "result==1\n" + repeated("ids==7", n, "\n"); }, 200, 2000},
        {"rows of items", [&](int n) { return "result==1\n" + repeated("item==id:=5\tort:=Bonn", n, "\n"); }, 200, 2000},
        {"a row of many fields", [&](int n) { return "result==1\nitem==" + repeated("a:=1", n, "\t"); }, 200, 20000},
        {"many names", [&](int n) { return "result==1\nnames==" + repeated("n", n, ",") + "\ndata==1"; }, 200, 20000},
    };
    for (const Case& c : kCases) {
        CSqlResult within;
        EXPECT_EQ(m_client->ParseReply(c.reply(c.within).c_str(), within), SQLST_OK) << c.what;
        EXPECT_GT(within.GetSize(), 0) << c.what;
        CSqlResult beyond;
        EXPECT_EQ(m_client->ParseReply(c.reply(c.beyond).c_str(), beyond), SQLST_UNKNOWN) << c.what;
        EXPECT_EQ(beyond.GetSize(), 0) << c.what;
    }
}

// A page of the older cloud that holds more than the reader builds of one
// answer is no answer: the exchange fails and none of its rows is taken;
// a page within the bound reads as ever.
TEST_F(SqlClientTest, APageBeyondTheBoundIsNotTaken)
{
    for (int i = 0; i < 3000; ++i)
        m_server.AddRow("Kunde " + std::to_string(i + 1), "Bonn");
    LowerJsonBound bound(256 * 1024);
    CSqlResult page;
    EXPECT_FALSE(Exchange("table==kunden\noffset==0\nlimit==3000\ncmd==select", page));
    EXPECT_EQ(page.GetSize(), 0);
    EXPECT_NE(m_client->status, SQLST_OK);
    CSqlResult small;
    ASSERT_TRUE(Exchange("table==kunden\noffset==0\nlimit==100\ncmd==select", small));
    EXPECT_EQ(small.GetSize(), 100);
}

// Paging through a table, changing a row, and writing the table's cache:
// the cache holds exactly the server's rows.
TEST_F(SqlClientTest, PagedSyncAndWritesMatchTheServer)
{
    const char* orte[] = {"Bonn", "Köln", "Ulm", "Kiel", "Trier"};
    for (int i = 0; i < 5; ++i)
        m_server.AddRow("Kunde " + std::to_string(i + 1), orte[i]);
    m_server.AddRow("Tab\tund=Gleich", "Neu\nZeile");

    CSqlResult update;
    ASSERT_TRUE(Exchange("table==kunden\nid==2\nname==Geändert\nort==Köln\ncmd==update", update));
    CSqlResult missing;
    EXPECT_FALSE(Exchange("table==kunden\nid==99\nname==x\nort==y\ncmd==update", missing));
    EXPECT_EQ(m_client->status, SQLST_QUERY_ERROR);

    CSqlTable table;
    table.name = "kunden";
    for (int offset = 0;; offset += 4) {
        CSqlResult page;
        CString commands;
        commands.Format("table==kunden\noffset==%d\nlimit==4\ncmd==select", offset);
        ASSERT_TRUE(Exchange(commands, page));
        table.cacheTime = page.Now();
        for (int i = 0; i < page.GetSize(); ++i)
            table.rows.Rows().AddCopy(*page.GetAt(i));
        if (page.GetSize() < 4)
            break;
    }
    ASSERT_EQ(table.rows.GetSize(), 6);
    ASSERT_TRUE(table.WriteCache());

    // Read the file back by its layout.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(GetDataFile("kundenv2.cache"), bytes));
    size_t at = 0;
    auto word = [&] { uint32_t v = 0; for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i); at += 4; return v; };
    auto text = [&] { const size_t end = bytes.find('\0', at); std::string s = bytes.substr(at, end - at); at = end + 1; return s; };
    EXPECT_EQ(word(), 14u + 12 * 256 + 2026 * 65536);
    EXPECT_EQ(word(), 10u + 11 * 256 + 12 * 65536);
    const uint32_t namesLength = word();
    const size_t namesEnd = at + namesLength;
    ASSERT_EQ(word(), 3u);
    EXPECT_EQ(text(), "id");
    EXPECT_EQ(text(), "name");
    EXPECT_EQ(text(), "ort");
    EXPECT_EQ(at, namesEnd);
    std::vector<OldCloudRow> cached;
    while (at < bytes.size()) {
        const size_t rowEnd = word() + at;
        OldCloudRow row;
        row.id = std::stoi(text());
        row.name = text();
        row.ort = text();
        EXPECT_EQ(at, rowEnd);
        cached.push_back(row);
    }
    const std::vector<OldCloudRow> server = m_server.Rows();
    ASSERT_EQ(cached.size(), server.size());
    for (size_t i = 0; i < server.size(); ++i) {
        EXPECT_EQ(cached[i].id, server[i].id);
        EXPECT_EQ(cached[i].name, server[i].name);
        EXPECT_EQ(cached[i].ort, server[i].ort);
    }
    EXPECT_EQ(server[1].name, "Geändert");
    EXPECT_EQ(server[5].ort, "Neu\nZeile");
}

// A dropped connection is tried twice; quiet, the client gives up without a
// question. The exchange log never holds the password.
TEST_F(SqlClientTest, DroppedConnectionQuiet)
{
    m_client->logging = true;
    m_client->password = "geheim\"\\ä";
    m_server.DropNext(2);
    CSqlResult result;
    CString commands;
    commands.Format("user==anna\npw==%s\ncmd==ping", m_client->password.GetString());
    EXPECT_FALSE(Exchange(commands, result));
    EXPECT_EQ(m_client->status, SQLST_NO_CONNECTION);
    EXPECT_EQ(m_server.RequestCount(), 2);
    EXPECT_TRUE(TestDriver::Shown().empty());

    EXPECT_TRUE(Exchange(commands, result));   // the server answers again
    std::string log;
    ASSERT_TRUE(ReadWholeFile(GetProgramFolder() + "sqlprot.txt", log));
    EXPECT_NE(log.find("http-error"), std::string::npos);
    EXPECT_NE(log.find("cmd==ping"), std::string::npos);
    EXPECT_EQ(log.find("geheim"), std::string::npos);
    EXPECT_EQ(log.find("user==anna"), std::string::npos);   // lines before the command stay out
    DeleteFileQuiet(GetProgramFolder() + "sqlprot.txt");
}

// Not quiet: after two failed attempts the user is asked. The first
// question counts down from 60 s and, run out, retries; the second counts
// from 180 s; giving up writes the caches once and reports no connection,
// and the next failure within 15 s gives up without asking.
TEST_F(SqlClientTest, RetryQuestionCountsDownThenGivesUp)
{
    m_client->quiet = false;
    m_client->writeCaches = true;
    m_server.DropNext(3);
    std::vector<int> countdowns;
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        CUniBoxDlg& box = Box(d);
        countdowns.push_back(box.m_autoClose);
        CWnd* line = d.GetDlgItem(IDC_UNIBOX_COUNTDOWN);
        EXPECT_STREQ(GetPlainWindowText(line).GetString(), "Automatisch in 60 Sekunden");
        EXPECT_STREQ(GetPlainWindowText(d.GetDlgItem(IDC_UNIBOX_BUTTON1)).GetString(), "Wiederholen");
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/cloud_retry_question.png"));
        const QImage shown = TestDriver::Grab(&d);
        const CRect view = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_TEXT));
        EXPECT_GT(InkIn(shown, view, PixelAt(shown, view.right - 2, view.bottom - 2)), 100);
        EXPECT_TRUE(HasColourNear(shown, view, RGB(255, 0, 0), 90));   // the red heading
        for (int i = 0; i < 60 && box.m_timerId != 0; ++i)
            d.SendMessage(WM_TIMER, box.m_timerId);   // the countdown runs out: retry
    });
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        countdowns.push_back(Box(d).m_autoClose);
        TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON2));   // "Abbrechen"
    });
    CSqlResult result;
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_EQ(countdowns, (std::vector<int>{60, 180}));
    EXPECT_EQ(m_server.RequestCount(), 3);
    EXPECT_EQ(m_client->status, SQLST_NO_CONNECTION);
    EXPECT_EQ(GetSqlConnectionState().lastStatus, SQLST_NO_CONNECTION);
    EXPECT_EQ(m_cacheWrites, 1);
    ASSERT_EQ(TestDriver::Shown().size(), 2u);
    EXPECT_NE(TestDriver::Shown()[0].text.Find("Keine Verbindung zum Clouddrive"), -1);

    m_server.DropNext(2);
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_EQ(TestDriver::Shown().size(), 2u);   // no further question
    EXPECT_EQ(m_cacheWrites, 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Wiederholen" tries once more, and a server that answers again ends the
// exchange well.
TEST_F(SqlClientTest, RetryQuestionRetries)
{
    m_client->quiet = false;
    m_server.DropNext(2);
    TestDriver::PushMessageBoxAction([](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON1)); });
    CSqlResult result;
    EXPECT_TRUE(Exchange("cmd==ping", result));
    EXPECT_EQ(m_server.RequestCount(), 3);
    EXPECT_EQ(TestDriver::Shown().size(), 1u);
    EXPECT_EQ(GetSqlConnectionState().lastStatus, SQLST_OK);
}

// A server error is shown once while logged in, not again for the same status.
TEST_F(SqlClientTest, ServerErrorShownOncePerChange)
{
    m_client->quiet = false;
    m_client->loggedIn = true;
    TestDriver::PushMessageBoxAnswer(IDOK);
    CSqlResult result;
    m_server.AnswerNext(2, 510);
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_EQ(m_client->status, SQLST_MAINTENANCE);
    ASSERT_EQ(TestDriver::Shown().size(), 1u);
    EXPECT_NE(TestDriver::Shown()[0].text.Find("Wartungsarbeiten"), -1);
}

// A server that announces a reply of 10^12 bytes: the request fails at once,
// without the repeat and the question of a lost connection; the user reads
// that the server's answer is too large, and nothing of it is taken.
TEST_F(SqlClientTest, AnAnswerTooLargeIsToldAndNotRepeated)
{
    m_client->quiet = false;
    m_server.HugeNext(2);
    CString told;
    TestDriver::PushMessageBoxAction([&told](CDialog& d) {
        told = Box(d).m_text;
        d.EndDialog(IDOK);
    });
    CSqlResult result;
    EXPECT_FALSE(Exchange("cmd==ping", result));
    EXPECT_EQ(m_server.RequestCount(), 1);
    EXPECT_EQ(result.GetSize(), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_GE(told.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 128 MB"), 0) << told.GetString();
}

// A failed attempt that brought an error page leaves it in "lastreply.txt",
// with the password of the command lines masked.
TEST_F(SqlClientTest, ErrorPageIsKeptInLastReply)
{
    m_server.HttpErrorNext(2);
    CSqlResult result;
    EXPECT_FALSE(Exchange("user==anna\npw==geheim\ncmd==login", result));
    EXPECT_EQ(m_server.RequestCount(), 2);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(GetDataFile("lastreply.txt"), text));
    const std::string want = ">> " + m_server.Url("sqlphp/sqlphp.php")
                             + "\r\nuser==anna\r\npw==ppppp\r\ncmd==login\r\n\r\n<< 500\r\nSkriptfehler in Zeile 12\r\n\r\n";
    EXPECT_EQ(text, want);
    DeleteFileQuiet(GetDataFile("lastreply.txt"));
}

namespace {

std::atomic<bool> g_serverThreadEnded{false};

/// Ends slowly, as a thread may that frees its share of OpenSSL on a
/// loaded machine.
struct SlowThreadEnd {
    ~SlowThreadEnd()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g_serverThreadEnded = true;
    }
};

template <typename Server>
bool ThreadEndedWithServer()
{
    g_serverThreadEnded = false;
    {
        Server server;
        server.RunOnServerThread([] {
            static thread_local SlowThreadEnd end;
            (void)end;
        });
    }
    return g_serverThreadEnded;
}

}  // namespace

// A test server's thread, where Qt and OpenSSL keep the state of its TLS
// connections, has wholly ended when the server is gone: a test program
// that ends right after a test must not clean OpenSSL up while that thread
// still frees its share, which then stays behind as a leak.
TEST(CloudTestServers, TheirThreadHasEndedWhenTheyAreGone)
{
    EXPECT_TRUE(ThreadEndedWithServer<OldCloudServer>());
    EXPECT_TRUE(ThreadEndedWithServer<CloudTestServer>());
}
