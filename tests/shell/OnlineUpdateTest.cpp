// The online update against a local HTTPS update server with a certificate
// and a signing key made by the test, driven from the options page of the
// running program; and the time service of the daily cash lock.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include "../foundation/LocalHttpServer.h"
#include "controls/OptionCtrl.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/CurlEngine.h"
#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ProgramLog.h"
#include "foundation/ReplyLimit.h"
#include "foundation/TrustedTime.h"
#include "foundation/UpdateHttp.h"
#include "shell/OnlineUpdate.h"
#include "shell/OptionDlg.h"
#include "store/OptionTable.h"
#include "LocalHttpsServer.h"
#include "platform/Cp1252.h"
#include "tests/dialogs/DialogChecks.h"

#include <QImage>
#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

CString UpdateText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

/// An Ed25519 key pair made for the test.
struct TestSigningKey {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~TestSigningKey() { EVP_PKEY_free(key); }
    std::string Sign(const std::string& data) const
    {
        std::string sig(64, '\0');
        size_t n = sig.size();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return sig;
    }
    void WritePublic(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "w");
        PEM_write_PUBKEY(f, key);
        fclose(f);
    }
};

std::string Payload(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('A' + (i * 7 + i / 13) % 26);
    return s;
}

class OnlineUpdateTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        m_payload = Payload(300 * 1024);
        m_signature = m_signer.Sign(m_payload);
        m_server = std::make_unique<LocalHttpsServer>([this](const std::string& path) {
            HttpsTestReply r;
            if (path.substr(0, path.find('?')) == m_nonAnswerPath)
                r.nonAnswer = m_nonAnswer;
            if (path == "/update/umlaut.txt") {
                r.body = "gr\xC3\xBC\xC3\x9F\x01" "e";
            } else if (path.starts_with("/update/update.php?q=10&lv=1011")) {
                r.body = m_answer;
                r.claimedLength = m_answerClaimed;
            } else if (path == "/update/download/tarvelioX.exe") {
                ++m_downloads;
                r.body = m_payload;
                if (m_truncate)
                    r.claimedLength = static_cast<long long>(m_payload.size()) * 2;
                if (m_downloadClaimed >= 0)
                    r.claimedLength = m_downloadClaimed;
                r.hang = m_hang;
            } else if (path == "/update/download/tarvelioX.exe.sig") {
                r.body = m_signature;
            } else {
                r.status = 404;
            }
            return r;
        });
        // The test's CA and key, through the settings only tests use.
        const std::string ca = m_folders.Path("test-ca.pem").GetString();
        const std::string pub = m_folders.Path("test-key.pem").GetString();
        m_server->WriteCa(ca);
        m_signer.WritePublic(pub);
        CreateFolder(GetProgramFolder());
        const CString ini = GetSettingsFile("settings.ini");
        WriteIniString("test", kTestOnlyUpdateCaFile, ca.c_str(), ini);
        WriteIniString("test", kTestOnlyUpdatePublicKey, pub.c_str(), ini);
        CStammdaten settings;
        settings.WriteGlobal("UpdateServer", m_server->Base().c_str());
        settings.WriteGlobal("AutoUpdateService", "0");
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        m_server.reset();
    }

    /// Starts the program and clicks the options page's update tile.
    void ClickUpdateTile()
    {
        auto* page = dynamic_cast<COptionDlg*>(Frame()->GetShownPage());
        ASSERT_NE(page, nullptr);
        COptionCtrl* tiles = page->GetTiles();
        ASSERT_EQ(tiles->m_tiles[10].commandId, ID_OPT_UPDATE);
        // The tiles are laid out with the page's first paint.
        ASSERT_TRUE(TestDriver::WaitUntil([tiles] { return !tiles->m_tiles[10].link.IsRectEmpty(); }));
        TestDriver::Grab(Frame());
        const CRect link = tiles->m_tiles[10].link;
        CRect client;
        tiles->GetClientRect(&client);
        if (link.bottom - tiles->m_scrollPos > client.bottom || link.top < tiles->m_scrollPos)
            tiles->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(link.top, tiles->m_scrollMax)), 0);
        const size_t before = TestDriver::Shown().size();
        TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
        EXPECT_TRUE(TestDriver::WaitUntil([before] { return TestDriver::Shown().size() > before; }));
    }
    /// The settings dialog: renders it, ticks the automatic check, asks to check now.
    void AnswerSettingsDialogWithCheckNow()
    {
        TestDriver::PushDialogAnswer([](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNI_UPDATE));
            const QImage picture = RenderedPng(&d, "update_settings.png");
            ExpectDialogPicture(picture, d);
            EXPECT_EQ(d.GetWindowTextString(), "Internetupdate");
            EXPECT_EQ(d.GetDlgItem(IDC_UPDATE_CHECKNOW)->GetWindowTextString(), UpdateText("Jetzt prüfen..."));
            if (d.GetDlgItem(IDC_UPDATE_AUTO)->SendMessage(BM_GETCHECK) == 0)
                TestDriver::Click(d.GetDlgItem(IDC_UPDATE_AUTO));
            EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_UPDATE_AUTO)->SendMessage(BM_GETCHECK) == 1; }));
            TestDriver::Click(d.GetDlgItem(IDC_UPDATE_CHECKNOW));
        });
    }
    static bool MessageShown(UINT id)
    {
        const CString start = LoadStringId(id).Left(30);
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::MessageBox && e.text.Find(start.Mid(4, 20)) >= 0)
                return true;
        return false;
    }
    static int FilesInUpdateFolder()
    {
        const std::filesystem::path folder = ToFsPath(GetProgramFolder() + "/update");
        std::error_code ec;
        int n = 0;
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

    TestSigningKey m_signer;
    std::string m_payload;
    std::string m_signature;
    std::string m_answer = "<html><body>\nversion=1012\nsize=300\n</body></html>";
    std::atomic<int> m_downloads{0};
    long long m_answerClaimed = -1;     ///< a Content-Length for the answer instead of its own
    long long m_downloadClaimed = -1;   ///< the same for the download
    bool m_truncate = false;
    bool m_hang = false;
    std::string m_nonAnswerPath;        ///< this path (without query) gets m_nonAnswer
    HttpsNonAnswer m_nonAnswer = HttpsNonAnswer::None;
    std::unique_ptr<LocalHttpsServer> m_server;
};

// A newer version is offered; the download shows its progress, its
// signature verifies, and the file is handed to the desktop, not run.
TEST_F(OnlineUpdateTest, NewerVersionIsDownloadedVerifiedAndHandedOn)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(CAppInfo::Get().m_autoUpdate, 0);
    AnswerSettingsDialogWithCheckNow();
    TestDriver::PushMessageBoxAnswer(1);                  // "Neue Programmversion gefunden": OK
    TestDriver::PushDialogAnswer([](CDialog& d) {         // the download runs on its own
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNI_DOWNLOAD));
    });
    ClickUpdateTile();
    const CString file = GetUpdateDownloadFile("tarvelioX.exe");
    ASSERT_TRUE(TestDriver::WaitUntil([&file] {
        for (const CString& url : TestDriver::OpenedUrls())
            if (url == "file://" + file)
                return true;
        return false;
    }, 20000));
    EXPECT_TRUE(MessageShown(IDS_UPDATE_QUESTION));
    EXPECT_EQ(GetLastDownloadShownKb(), 300);             // the bar reached the whole file
    std::ifstream in(ToFsPath(file), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), m_payload);
    EXPECT_FALSE(FileExists(file + ".sig"));              // the signature is not kept
    EXPECT_TRUE(TestDriver::StartedPrograms().empty());   // nothing was run
    CStammdaten settings;
    EXPECT_EQ(settings.ReadGlobalInt("AutoUpdateService", -1), 1);
}

// A wrong signature, a truncated download and a malformed answer each end
// in a message, and nothing downloaded stays behind or is handed on. So
// does what a proxy or a network's login sends instead: the status line
// alone, or a page for a browser (with its type or without), in place of
// the installer or its signature is a failed download, never a file whose
// signature is wrong; in place of the update answer it is no answer.
TEST_F(OnlineUpdateTest, FailuresAreReportedAndLeaveNothingBehind)
{
    using NA = HttpsNonAnswer;
    constexpr const char* kInstaller = "/update/download/tarvelioX.exe";
    constexpr const char* kSignature = "/update/download/tarvelioX.exe.sig";
    constexpr const char* kAnswer = "/update/update.php";
    struct Case {
        const char* name;
        const char* answer;
        bool badSignature, truncate;
        const char* insteadAt;   // the path that gets \a instead
        NA instead;
        UINT message;
        int downloads;
    };
    const Case kCases[] = {
        {"wrong signature", nullptr, true, false, "", NA::None, IDS_UPDATE_SIGNATURE_BAD, 1},
        {"truncated download", nullptr, false, true, "", NA::None, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"malformed answer", "<body>version=10x12\nsize=300</body>", false, false, "", NA::None, IDS_UPDATE_NO_CONNECTION, 0},
        {"unknown line", "<body>version=1012\nrun=/bin/sh</body>", false, false, "", NA::None, IDS_UPDATE_NO_CONNECTION, 0},
        {"installer: status line", nullptr, false, false, kInstaller, NA::StatusLine, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"installer: login page", nullptr, false, false, kInstaller, NA::HtmlPage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"installer: untyped page", nullptr, false, false, kInstaller, NA::UntypedPage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"signature: status line", nullptr, false, false, kSignature, NA::StatusLine, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"signature: login page", nullptr, false, false, kSignature, NA::HtmlPage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        // A page behind a byte-order mark, whatever its type says, and a
        // notice as text are no installer and no signature either.
        {"installer: page after a UTF-8 mark", nullptr, false, false, kInstaller, NA::MarkedPage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"installer: UTF-16 page (LE)", nullptr, false, false, kInstaller, NA::Utf16LePage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"installer: UTF-16 page (BE)", nullptr, false, false, kInstaller, NA::Utf16BePage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"installer: proxy's text notice", nullptr, false, false, kInstaller, NA::PlainNotice, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"signature: page after a UTF-8 mark", nullptr, false, false, kSignature, NA::MarkedPage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"signature: UTF-16 page (LE)", nullptr, false, false, kSignature, NA::Utf16LePage, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"signature: proxy's text notice", nullptr, false, false, kSignature, NA::PlainNotice, IDS_UPDATE_DOWNLOAD_FAILED, 1},
        {"answer: status line", nullptr, false, false, kAnswer, NA::StatusLine, IDS_UPDATE_NO_CONNECTION, 0},
        {"answer: login page", nullptr, false, false, kAnswer, NA::HtmlPage, IDS_UPDATE_NO_CONNECTION, 0},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        m_downloads = 0;
        m_answer = c.answer ? c.answer : "<body>version=1012\nsize=300</body>";
        m_signature = c.badSignature ? m_signer.Sign(m_payload + "x") : m_signer.Sign(m_payload);
        m_truncate = c.truncate;
        m_nonAnswerPath = c.insteadAt;
        m_nonAnswer = c.instead;
        AnswerSettingsDialogWithCheckNow();
        if (c.downloads) {
            TestDriver::PushMessageBoxAnswer(1);
            TestDriver::PushDialogAnswer([](CDialog&) {});
        }
        if (c.instead == NA::StatusLine && c.insteadAt == kInstaller) {
            TestDriver::PushMessageBoxAction([](CDialog& d) {
                ExpectDialogPicture(RenderedPng(&d, "png/update_download_not_the_file.png"), d);
                d.EndDialog(IDOK);
            });
        } else if (c.instead == NA::PlainNotice && c.insteadAt == kSignature) {
            // Where the user read that the signature was bad: the download failed.
            TestDriver::PushMessageBoxAction([](CDialog& d) {
                const QImage picture = RenderedPng(&d, "png/update_signature_not_the_file.png");
                ExpectDialogPicture(picture, d);
                EXPECT_EQ(dynamic_cast<CUniBoxDlg&>(d).m_text, LoadStringId(IDS_UPDATE_DOWNLOAD_FAILED));
                const CRect text = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_TEXT));
                EXPECT_GT(InkIn(picture, text, PixelAt(picture, text.right - 2, text.bottom - 2)), 100);
                d.EndDialog(IDOK);
            });
        } else {
            TestDriver::PushMessageBoxAnswer(1);   // the message read: OK
        }
        ClickUpdateTile();
        EXPECT_TRUE(TestDriver::WaitUntil([&c] { return MessageShown(c.message); }, 20000));
        if (c.message != IDS_UPDATE_SIGNATURE_BAD) {
            EXPECT_FALSE(MessageShown(IDS_UPDATE_SIGNATURE_BAD));
        }
        EXPECT_EQ(m_downloads.load(), c.downloads);
        EXPECT_EQ(FilesInUpdateFolder(), 0);
        EXPECT_TRUE(TestDriver::OpenedUrls().empty());
    }
    m_nonAnswer = HttpsNonAnswer::None;
}

// What the download takes is the file as bytes, typed as such or not at
// all, also when its first bytes happen to look like a byte-order mark (a
// signature is 64 arbitrary bytes); text in its place - a type of text, or
// an HTML page by its start behind a mark whatever the type - is refused
// and leaves no file.
TEST_F(OnlineUpdateTest, TheDownloadTakesBytesAndRefusesText)
{
    const std::string page = "<!DOCTYPE HTML>\n<html><body>Anmeldung</body></html>\n";
    std::string signature = m_signer.Sign(m_payload);
    signature[0] = '\xFF';
    signature[1] = '\xFE';
    struct Case {
        const char* what;
        std::string type;
        std::string body;
        bool taken;
    };
    const Case kCases[] = {
        {"bytes", "application/octet-stream", m_payload, true},
        {"no type", "", m_payload, true},
        {"bytes with a parameter", "application/octet-stream; charset=binary", m_payload, true},
        {"a program", "application/x-msdownload", "MZ\x90" + std::string(3, '\0') + m_payload, true},
        {"a program by the other name", "application/vnd.microsoft.portable-executable", m_payload, true},
        {"bytes by a storage service's name", "binary/octet-stream", m_payload, true},
        {"a signature that begins like a UTF-16 mark", "", signature, true},
        {"a signature that begins like a UTF-8 mark", "application/octet-stream", "\xEF\xBB\xBF" + signature.substr(3), true},
        {"text", "text/plain", m_payload, false},
        {"text with its charset", "Text/Plain; charset=utf-8", m_payload, false},
        {"a page", "text/html", m_payload, false},
        {"markup", "application/xhtml+xml", m_payload, false},
        {"data for a script", "application/json", "{\"error\":\"login\"}", false},
        {"a page without a type", "", "  \r\n" + page, false},
        {"a page after a UTF-8 mark", "", "\xEF\xBB\xBF" + page, false},
        {"a page after a UTF-8 mark and blanks", "application/octet-stream", "\xEF\xBB\xBF\r\n \t<HTML lang=de>", false},
        {"a UTF-16 page (LE)", "application/octet-stream", Utf16WithMark(page, true), false},
        {"a UTF-16 page (BE) after blanks", "", Utf16WithMark("\r\n   " + page, false), false},
    };
    std::mutex mutex;
    std::string type, body;
    LocalHttpsServer server([&](const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex);
        HttpsTestReply r;
        r.status = path == "/update/download/probe" ? 200 : 404;
        r.body = body;
        r.contentType = type;
        return r;
    });
    const std::string ca = m_folders.Path("probe-ca.pem").GetString();
    server.WriteCa(ca);
    WriteIniString("test", kTestOnlyUpdateCaFile, ca.c_str(), GetSettingsFile("settings.ini"));
    const CString target = GetUpdateDownloadFile("probe");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            type = c.type;
            body = c.body;
        }
        EXPECT_EQ(HttpDownloadFile(server.Base().c_str(), "download/probe", target, nullptr, 0, nullptr,
                                   ReplyLimit::kUpdateInstaller),
                  c.taken);
        if (c.taken) {
            std::ifstream in(ToFsPath(target), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.body);
        } else {
            EXPECT_FALSE(FileExists(target));
        }
        DeleteFileQuiet(target);
    }
}

// A server that sends more than its answer can be (the update answer, the
// installer or its signature) ends the transfer: the user is told that the
// server's answer is too large, naming the server, and nothing downloaded
// stays behind or is handed on.
TEST_F(OnlineUpdateTest, AnswersTooLargeAreToldAndLeaveNothingBehind)
{
    struct Case {
        const char* name;
        long long answerClaimed, downloadClaimed;
        size_t signatureSize;
        int downloads;
    };
    const Case kCases[] = {
        {"update answer", 1000000000000LL, -1, 64, 0},
        {"installer", -1, 1000000000000LL, 64, 1},
        {"signature", -1, -1, 4097, 1},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        m_downloads = 0;
        m_answerClaimed = c.answerClaimed;
        m_downloadClaimed = c.downloadClaimed;
        m_signature = m_signer.Sign(m_payload);
        m_signature.resize(c.signatureSize, '\0');
        AnswerSettingsDialogWithCheckNow();
        if (c.downloads) {
            TestDriver::PushMessageBoxAnswer(1);   // "Neue Programmversion gefunden": OK
            TestDriver::PushDialogAnswer([](CDialog&) {});
        }
        CString told;
        TestDriver::PushMessageBoxAction([&told, &c](CDialog& d) {
            told = dynamic_cast<CUniBoxDlg&>(d).m_text;
            if (c.downloads == 0) {
                const QImage picture = RenderedPng(&d, "update_answer_too_large.png");
                ExpectDialogPicture(picture, d);
            }
            d.EndDialog(IDOK);
        });
        ClickUpdateTile();
        EXPECT_TRUE(TestDriver::WaitUntil([] { return MessageShown(IDS_NETZ_ANTWORT_ZU_GROSS); }, 20000));
        EXPECT_EQ(told.Find(UpdateText("<h1>Die Antwort des Servers ist zu groß</h1>")), 0) << told;
        EXPECT_GE(told.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als"), 0) << told;
        EXPECT_EQ(m_downloads.load(), c.downloads);
        EXPECT_EQ(FilesInUpdateFolder(), 0);
        EXPECT_TRUE(TestDriver::OpenedUrls().empty());
    }
}

// The download dialog: German, in the dark scheme, with its bar; Cancel
// while the server hangs disables the button, and the dialog closes once
// the transfer has stopped, leaving no file.
TEST_F(OnlineUpdateTest, DownloadDialogCancels)
{
    InitDesignTable(false, 6);   // the dark purple scheme
    m_hang = true;
    CWnd owner;
    CUniDownloadDlg dlg(nullptr);
    dlg.m_server = m_server->Base().c_str();
    dlg.m_path = "download/tarvelioX.exe";
    dlg.m_target = GetUpdateDownloadFile("tarvelioX.exe");
    dlg.m_expectedKb = 300;
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        auto& download = dynamic_cast<CUniDownloadDlg&>(d);
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return m_downloads.load() == 1; }));
        EXPECT_EQ(d.GetWindowTextString(), "Download");
        EXPECT_EQ(d.GetDlgItem(IDC_DOWNLOAD_TEXT)->GetWindowTextString(), "Update wird geladen...");
        EXPECT_FALSE(d.GetDlgItem(IDC_DOWNLOAD_START)->IsWindowVisible());
        EXPECT_EQ(d.GetDlgItem(IDC_DOWNLOAD_HEAD)->GetWindowTextString(), "<h1><blue>Download</blue></h1>");   // "<big>" became "<h1>"
        const QImage picture = RenderedPng(&d, "update_download_dark.png");
        ExpectDialogPicture(picture, d);
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return !d.GetDlgItem(IDCANCEL)->IsWindowEnabled(); }));
        EXPECT_EQ(download.m_stop.load(), 1);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(FileExists(dlg.m_target));
    InitDesignTable(false, 5);
}

// The start-up check with "AutoUpdateService" on asks the service in the
// background and offers a newer version; declined, nothing is downloaded.
TEST_F(OnlineUpdateTest, StartupCheckOffersTheNewerVersion)
{
    CStammdaten settings;
    settings.WriteGlobal("AutoUpdateService", "1");
    TestDriver::PushMessageBoxAnswer(2);   // "Neue Programmversion gefunden": Cancel
    ASSERT_TRUE(Start());
    EXPECT_EQ(CAppInfo::Get().m_autoUpdate, 1);
    EXPECT_TRUE(TestDriver::WaitUntil([] { return MessageShown(IDS_UPDATE_QUESTION); }, 20000));
    EXPECT_EQ(m_downloads.load(), 0);
    EXPECT_EQ(FilesInUpdateFolder(), 0);
}

// The start-up check belongs to the program: a service that takes the
// connection and never answers does not keep the question alive after the
// program has ended; its side of the connection is closed by then.
TEST_F(OnlineUpdateTest, StartupCheckEndsWithTheProgram)
{
    int port = 0;
    const int listener = ListenOnLoopback(4, port);
    ASSERT_GE(listener, 0);
    const std::string silent = "https://127.0.0.1:" + std::to_string(port) + "/update/";
    CStammdaten settings;
    settings.WriteGlobal("UpdateServer", silent.c_str());
    settings.WriteGlobal("AutoUpdateService", "1");
    ASSERT_TRUE(Start());
    // The question is under way once the client's first bytes have come.
    int connection = -1;
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        pollfd p{connection < 0 ? listener : connection, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            return false;
        if (connection >= 0)
            return true;
        connection = accept(listener, nullptr, nullptr);
        return false;
    }, 20000));
    Stop();
    bool closed = false;
    EXPECT_TRUE(TestDriver::WaitUntil([&] {
        char buf[4096];
        ssize_t n = 0;
        while ((n = recv(connection, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
        }
        closed = n == 0;
        return closed;
    }, 3000));
    EXPECT_TRUE(closed) << "the update question outlived the program";
    close(connection);
    close(listener);
}

// Without the network module the check at start fails in the background
// without a word; the check the user asks for names the missing part once,
// then says that there was no answer. Nothing is downloaded.
TEST_F(OnlineUpdateTest, WithoutTheNetworkModuleOnlyTheAskedCheckSaysSo)
{
    struct MissingModule {
        MissingModule() { UseCurlModuleForTests("/nicht/da/tarvelio-net.so"); }
        ~MissingModule() { UseCurlModuleForTests(""); }
    } missing;
    CStammdaten().WriteGlobal("AutoUpdateService", "1");
    ASSERT_TRUE(Start());
    AnswerSettingsDialogWithCheckNow();
    CString told;
    TestDriver::PushMessageBoxAction([&told](CDialog& d) {
        told = dynamic_cast<CUniBoxDlg&>(d).m_text;
        const QImage picture = RenderedPng(&d, "net_module_missing.png");
        ExpectDialogPicture(picture, d);
        d.EndDialog(IDOK);
    });
    TestDriver::PushMessageBoxAnswer(1);   // no answer: OK
    ClickUpdateTile();
    EXPECT_TRUE(TestDriver::WaitUntil([] { return MessageShown(IDS_UPDATE_NO_CONNECTION); }, 20000));
    Stop();   // the check at start has ended by now
    EXPECT_EQ(told.Find(UpdateText("<h1><red>Keine Verbindung zum Internet möglich</red></h1>")), 0) << told;
    EXPECT_GE(told.Find("/nicht/da/tarvelio-net.so"), 0) << told;
    int moduleBoxes = 0;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        moduleBoxes += e.kind == TestDriver::ModalKind::MessageBox && e.text.Find("tarvelio-net.so") >= 0;
    EXPECT_EQ(moduleBoxes, 1);
    EXPECT_EQ(m_downloads.load(), 0);
}

// The update client speaks https only and trusts the test server only
// through the test's CA file; verification is never switched off.
TEST_F(OnlineUpdateTest, HttpGetIsHttpsOnlyAndVerified)
{
    CString out;
    EXPECT_TRUE(HttpGet(m_server->Base().c_str(), "umlaut.txt", out));
    EXPECT_EQ(out, "gre");                      // bytes from 128 up and below 10 are dropped
    out.Empty();
    EXPECT_TRUE(HttpGetAll(m_server->Base().c_str(), "umlaut.txt", out));
    EXPECT_EQ(out, "gr\xC3\xBC\xC3\x9F\x01" "e");
    // The status line alone is no answer, for either.
    m_nonAnswerPath = "/update/umlaut.txt";
    m_nonAnswer = HttpsNonAnswer::StatusLine;
    out.Empty();
    EXPECT_FALSE(HttpGet(m_server->Base().c_str(), "umlaut.txt", out));
    EXPECT_FALSE(HttpGetAll(m_server->Base().c_str(), "umlaut.txt", out));
    EXPECT_TRUE(out.IsEmpty());
    m_nonAnswer = HttpsNonAnswer::None;
    const int before = m_server->Requests();
    std::string plain = m_server->Base();
    plain.replace(0, 5, "http");
    out.Empty();
    EXPECT_FALSE(HttpGet(plain.c_str(), "umlaut.txt", out));
    EXPECT_EQ(m_server->Requests(), before);   // refused before anything was sent
    WriteIniString("test", kTestOnlyUpdateCaFile, "", GetSettingsFile("settings.ini"));
    EXPECT_FALSE(HttpGet(m_server->Base().c_str(), "umlaut.txt", out));   // unknown issuer
    EXPECT_TRUE(out.IsEmpty());
}

// The update answer is read strictly: anything but known name=value lines
// with digits is no answer.
TEST(UpdateAnswer, IsReadStrictly)
{
    struct Case { const char* answer; bool ok; int version; int size; };
    const Case kCases[] = {
        {"<html><body>version=1012\nsize=2048\n</body></html>", true, 1012, 2048},
        {"Version=1012", true, 1012, 0},                 // no body; names ignore case
        {"version=1012\r\nsize=12\r\n", true, 1012, 12},
        {"version", false, -1, 0},
        {"version=", false, -1, 0},
        {"version=1012abc", false, -1, 0},
        {"version=-5", false, -1, 0},
        {"size=100", false, -1, 0},
        {"version=1012\nfile=../../evil", false, -1, 0},
        {"version=99999999999", false, -1, 0},
        {"", false, -1, 0},
    };
    for (const Case& c : kCases) {
        int version = 0, size = 0;
        EXPECT_EQ(ParseUpdateAnswer(c.answer, version, size), c.ok) << c.answer;
        EXPECT_EQ(version, c.version) << c.answer;
        EXPECT_EQ(size, c.size) << c.answer;
    }
}

// The daily cash lock starts at the time service's date: a service that
// answers a date a year ahead moves it; without an answer the local clock
// gives the date and the log says so.
TEST_F(OnlineUpdateTest, DailyCashLockTakesTheTrustedDate)
{
    CDatum today;
    today.SetToday();
    struct Case { bool answers; int year; };
    for (const Case& c : {Case{true, today.GetYear() + 1}, Case{false, today.GetYear()}}) {
        SCOPED_TRACE(c.answers);
        char answer[40];
        std::snprintf(answer, sizeof answer, "%04d-06-15 10:00:00", today.GetYear() + 1);
        LocalHttpServer time([&](const HttpTestRequest& req) {
            HttpTestResponse res;
            res.status = c.answers && req.path == "/time/getutctime.php" ? 200 : 500;
            res.body = c.answers ? answer : "";
            return res;
        });
        CStammdaten settings;
        settings.WriteGlobal(kTimeServicePrimaryKey, time.Url("/time/").c_str());
        settings.WriteGlobal(kTimeServiceFallbackKey, time.Url("/also-down/").c_str());
        ASSERT_TRUE(Start());
        auto* page = dynamic_cast<COptionDlg*>(Frame()->GetShownPage());
        ASSERT_NE(page, nullptr);
        TestDriver::PushDialogAnswer([](CDialog& d) {
            TestDriver::Click(d.GetDlgItem(IDC_TVL_KASSE_TAEGLICH));
            EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_TVL_KASSE_AKTIV)->IsWindowVisible() != FALSE; }));
            d.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::PushMessageBoxAnswer(1);   // switch the daily lock on: OK
        page->SendMessage(WM_COMMAND, ID_OPT_BUCHHALTUNG);
        const CDatum start = GetOptionTable().GetKasseFestschreibAb();
        EXPECT_EQ(start.GetYear(), c.year);
        std::ifstream log(ToFsPath(GetProgramLogFile()));
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_EQ(text.find("Time service gave no usable answer") != std::string::npos, !c.answers);
        Stop();
        std::filesystem::remove(ToFsPath(GetProgramLogFile()));
    }
}

}  // namespace
