// Signing in to the mail provider through the browser (OAuth 2.0 with PKCE
// and state) from the running program: the account dialog's sign-in against
// a fake authorisation server on loopback HTTPS, mails sent with XOAUTH2
// through the SMTP test server, the token renewed after it expired, refused
// and forged sign-ins ending with a message, and no token in any file the
// program wrote. The test plays the browser: it follows the address the
// program opens, through the server's redirect back to the program.
#include "AppFixture.h"
#include "LocalHttpsServer.h"
#include "RenderedPicture.h"

#include "../mail/ImapTestServer.h"
#include "../mail/SmtpTestServer.h"
#include "controls/OptionCtrl.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/CurlEngine.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/MailKonto.h"
#include "foundation/MailOAuth.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SecretStore.h"
#include "shell/MailDlgs.h"
#include "shell/OptionDlg.h"
#include "resources/resource.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <filesystem>
#include <fstream>

namespace {

constexpr UINT kOAuthSendFile = 33086;
constexpr const char* kAddress = "kasse.test@gmail.com";
constexpr const char* kClientId = "tarvelio-test.apps.example";
constexpr const char* kClientSecret = "GOCSPX-test-geheim";
constexpr const char* kRefreshToken = "1//0refresh-Wm4tPq8Lz";

CString OAuthItemText(CDialog& d, int id)
{
    CString text;
    d.GetDlgItemText(id, text);
    return text;
}

bool OAuthItemVisible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }

CRect RectIn(CWnd& parent, int id)
{
    CRect r;
    parent.GetDlgItem(id)->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

std::string PathBytes(const std::filesystem::path& path) { return SmtpTest::FileBytes(path.string()); }

/// The provider's side: the authorisation endpoint redirects back with a
/// code (or a refusal, or a forged state), the token endpoint checks the
/// client and the PKCE verifier and issues tokens, also for the refresh.
class FakeProvider
{
public:
    enum Mode { kGrant, kRefuse, kForgeState };

    Mode mode = kGrant;
    long long tokenClaimed = -1;   ///< a Content-Length for an issued token instead of its own
    std::function<void(const std::string&)> onIssued;

    std::string AuthUrl() const { return "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/auth"; }
    std::string TokenUrl() const { return "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/token"; }
    void WriteCa(const std::string& path) const { m_server.WriteCa(path); }
    std::vector<std::string> Issued() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_issued;
    }
    std::vector<std::string> Grants() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_grants;
    }

private:
    static QUrlQuery Query(const std::string& text) { return QUrlQuery(QString::fromStdString(text)); }
    static std::string Value(const QUrlQuery& q, const char* name)
    {
        return q.queryItemValue(name, QUrl::FullyDecoded).toStdString();
    }
    static HttpsTestReply Reply(int status, const std::string& body)
    {
        HttpsTestReply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }
    static HttpsTestReply Json(int status, const QJsonObject& object)
    {
        return Reply(status, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
    }

    HttpsTestReply Handle(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (path.rfind("/auth?", 0) == 0) {
            const QUrlQuery q = Query(path.substr(6));
            m_redirect = Value(q, "redirect_uri");
            m_challenge = Value(q, "code_challenge");
            const std::string state = Value(q, "state");
            if (Value(q, "client_id") != kClientId || Value(q, "response_type") != "code" ||
                Value(q, "code_challenge_method") != "S256" || m_challenge.empty() || state.size() < 16 ||
                m_redirect.rfind("http://127.0.0.1:", 0) != 0)
                return Reply(400, "bad authorisation request");
            m_code = "4/code-" + std::to_string(m_issued.size() + 1) + "-Rk2";
            HttpsTestReply reply = Reply(302, "redirect");
            if (mode == kGrant)
                reply.location = m_redirect + "?code=" + m_code + "&state=" + state + "&scope=mail";
            else if (mode == kRefuse)
                reply.location = m_redirect + "?error=access_denied&state=" + state;
            else
                reply.location = m_redirect + "?code=" + m_code + "&state=forged-by-another-page";
            return reply;
        }
        if (path != "/token")
            return Reply(404, "no");
        const std::string request = m_server.RequestTexts().back();
        const QUrlQuery form = Query(request.substr(request.find("\r\n\r\n") + 4));
        const std::string grant = Value(form, "grant_type");
        m_grants.push_back(grant);
        if (Value(form, "client_id") != kClientId || Value(form, "client_secret") != kClientSecret)
            return Json(401, QJsonObject{{"error", "invalid_client"}});
        QJsonObject token{{"token_type", "Bearer"}, {"expires_in", 3599}};
        if (grant == "authorization_code") {
            const QByteArray verifier = QByteArray::fromStdString(Value(form, "code_verifier"));
            const std::string challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                              .toStdString();
            if (Value(form, "code") != m_code || Value(form, "redirect_uri") != m_redirect || verifier.size() < 43 ||
                challenge != m_challenge)
                return Json(400, QJsonObject{{"error", "invalid_grant"}});
            m_code.clear();  // a code serves once
            token.insert("refresh_token", kRefreshToken);
        } else if (grant != "refresh_token" || Value(form, "refresh_token") != kRefreshToken) {
            return Json(400, QJsonObject{{"error", "invalid_grant"}});
        }
        const std::string access = "ya29.access-" + std::to_string(m_issued.size() + 1) + "-Zq9Xv";
        m_issued.push_back(access);
        if (onIssued)
            onIssued(access);
        token.insert("access_token", QString::fromStdString(access));
        HttpsTestReply reply = Json(200, token);
        reply.claimedLength = tokenClaimed;
        return reply;
    }

    mutable std::mutex m_mutex;
    std::string m_redirect, m_challenge, m_code;
    std::vector<std::string> m_issued;
    std::vector<std::string> m_grants;
    LocalHttpsServer m_server{[this](const std::string& path) { return Handle(path); }};
};

size_t AppendTo(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

class MailOAuthTest : public AppTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_smtp.Start()) << "the SMTP server did not start";
        SetMailCaFile(m_smtp.CertFile().c_str());
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
        InitDesignTable(false, 6);   // the dark scheme
        m_book = DataFolderFile("Kasse 2026.tvl");
        ASSERT_TRUE(CreateDefaultDataFile(m_book));
        ASSERT_GT(ActivateDataFile(m_book), 0);
        GetMailKonto() = CMailKonto();

        // The provider's settings, as a user's settings.ini would carry them.
        const CString file = GetSettingsFile("settings.ini");
        ASSERT_TRUE(WriteIniString("mail", "gmail_authurl", m_provider.AuthUrl().c_str(), file));
        ASSERT_TRUE(WriteIniString("mail", "gmail_tokenurl", m_provider.TokenUrl().c_str(), file));
        ASSERT_TRUE(WriteIniString("mail", "gmail_scope", "https://mail.google.com/", file));
        ASSERT_TRUE(WriteIniString("mail", "gmail_clientid", kClientId, file));
        ASSERT_TRUE(WriteIniString("mail", "gmail_oauthsecret",
                                   QByteArray(kClientSecret).toBase64().toStdString().c_str(), file));
        m_ca = ToFsPath(DataFolderFile("oauth-ca.pem")).string();
        m_provider.WriteCa(m_ca);
        SetMailOAuthCaFile(m_ca.c_str());
        m_provider.onIssued = [this](const std::string& token) { m_smtp.AllowBearer(token); };
        MyMail::AuthMail::Forget(kAddress);
        // The maker's provider list is not fetched from the internet here.
        CStammdaten().WriteLocal("ProviderUrl", "https://127.0.0.1:9/provider.php");
    }
    void TearDown() override
    {
        JoinBrowser();
        MyMail::AuthMail::Forget(kAddress);
        GetMailKonto() = CMailKonto();
        SetMailCaFile("");
        SetMailOAuthCaFile("");
        SetMailOAuthWaitMs(90000);
        AppTest::TearDown();
    }

    /// From now on every address the program opens is followed as a browser
    /// would: the provider's page, its redirect back to the program.
    void PlayBrowser()
    {
        TestDriver::SetUrlOpenedHook([this](const CString& url) {
            JoinBrowser();
            m_browserDone = false;
            m_browser = std::thread([this, target = std::string(url.GetString())] {
                // The program's own transfer engine serves as the browser.
                const ICurlEngine* engine = GetCurlEngine();
                CURL* curl = engine ? engine->EasyInit() : nullptr;
                if (curl) {
                    CurlOptions set(*engine, curl);
                    set(CURLOPT_URL, target.c_str());
                    set(CURLOPT_CAINFO, m_ca.c_str());
                    set(CURLOPT_FOLLOWLOCATION, 1L);
                    set(CURLOPT_NOPROXY, "*");
                    set(CURLOPT_TIMEOUT, 60L);
                    set(CURLOPT_WRITEFUNCTION, &AppendTo);
                    set(CURLOPT_WRITEDATA, &m_browserPage);
                    if (set.ok())
                        engine->EasyPerform(curl);
                    engine->EasyCleanup(curl);
                }
                m_browserDone = true;
            });
        });
    }
    void JoinBrowser()
    {
        if (m_browser.joinable())
            m_browser.join();
    }

    /// The options page's tile "Direkter E-Mail-Versand", which opens the
    /// account dialog (answered by the queued answer).
    void OpenAccountDialog()
    {
        Command(32800);
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
        auto* options = dynamic_cast<COptionDlg*>(Frame()->GetShownPage());
        ASSERT_NE(options, nullptr);
        COptionCtrl* tiles = options->GetTiles();
        ASSERT_EQ(tiles->m_tiles[4].commandId, ID_OPT_MAILVERSAND);
        tiles->UpdateWindow();
        ASSERT_TRUE(TestDriver::WaitUntil([tiles] { return !tiles->m_tiles[4].link.IsRectEmpty(); }));
        const CRect link = tiles->m_tiles[4].link;
        TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
    }

    /// The Gmail address typed and left: the preset fills the server and
    /// switches the browser sign-in on.
    static void EnterGmailAddress(CDialog& d)
    {
        d.SetDlgItemText(IDC_SMTP_ADDRESS, kAddress);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_ADDRESS, EN_KILLFOCUS),
                      LPARAM(d.GetDlgItem(IDC_SMTP_ADDRESS)->GetSafeHwnd()));
    }

    /// The stored token document of the address.
    static QJsonObject StoredToken()
    {
        const CString text = ReadSecret("mail", MyMail::AuthMail::SecretKey(kAddress));
        return QJsonDocument::fromJson(QByteArray(text.GetString(), text.GetLength())).object();
    }

    /// The bookkeeping sent through the frame's send command; \p compose
    /// looks at the compose dialog before it sends.
    void SendTheBookkeeping(std::function<void(CDialog&)> compose, bool confirmation)
    {
        TestDriver::PushDialogAnswer([](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_SENDEN));
            d.SetDlgItemText(IDC_SENDEN_TO, "berater@example.net");
            d.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::PushDialogAnswer([compose](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
            if (compose)
                compose(d);
            d.PostMessage(WM_COMMAND, IDOK);
        });
        if (confirmation)
            TestDriver::PushDialogAnswer([](CDialog& d) {
                d.CheckDlgButton(IDC_MAILOK_NOMORE, BST_CHECKED);
                d.PostMessage(WM_COMMAND, IDOK);
            });
        Command(kOAuthSendFile);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }

    SmtpTest::Server m_smtp;
    FakeProvider m_provider;
    std::string m_ca;
    CString m_book;
    std::thread m_browser;
    std::atomic<bool> m_browserDone{false};
    std::string m_browserPage;
};

// Sign in from the account dialog, send with the access token, let it
// expire and send again: the refresh token brought a new one, which the SMTP
// server got. Neither token is in any file the program wrote.
TEST_F(MailOAuthTest, SignInSendAndRenewAfterExpiry)
{
    PlayBrowser();
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNISMTPMAIL));
        EXPECT_FALSE(OAuthItemVisible(d, IDC_SMTP_SIGNIN));   // a password account so far
        EnterGmailAddress(d);
        EXPECT_EQ(OAuthItemText(d, IDC_SMTP_HOST), CString("smtp.gmail.com"));
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_SMTP_OAUTH), UINT(BST_CHECKED));
        EXPECT_TRUE(OAuthItemVisible(d, IDC_SMTP_SIGNIN));
        EXPECT_TRUE(OAuthItemVisible(d, IDC_SMTP_OAUTH_AUTO));
        EXPECT_FALSE(OAuthItemVisible(d, IDC_SMTP_PASSWORD));
        EXPECT_EQ(OAuthItemText(d, IDC_SMTP_SIGNIN_STATE), CString("<red>Nicht angemeldet</red>"));
        // A server of our own, on 587 with STARTTLS.
        CString host;
        host.Format("localhost:%d", m_smtp.Port());
        d.SetDlgItemText(IDC_SMTP_HOST, host);
        d.GetDlgItem(IDC_SMTP_PRESET)->SendMessage(CB_SETCURSEL, 4);
        d.CheckDlgButton(IDC_SMTP_SSL, BST_UNCHECKED);

        TestDriver::Click(d.GetDlgItem(IDC_SMTP_SIGNIN));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return OAuthItemText(d, IDC_SMTP_SIGNIN_STATE).Find("Angemeldet als") >= 0; }));
        EXPECT_EQ(OAuthItemText(d, IDC_SMTP_SIGNIN_STATE), "<green>Angemeldet als " + CString(kAddress) + "</green>");
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return m_browserDone.load(); }));
        // The browser was answered with the short page.
        EXPECT_NE(m_browserPage.find("Die Anmeldung ist abgeschlossen"), std::string::npos);

        const QImage picture = RenderedPng(&d, "png/mail_account_oauth_dark.png");
        ASSERT_FALSE(picture.isNull());
        // The state line is drawn in green on the dialog.
        const CRect state = RectIn(d, IDC_SMTP_SIGNIN_STATE);
        int green = 0;
        for (int y = state.top; y < state.bottom; ++y)
            for (int x = state.left; x < state.right; ++x)
                if (picture.valid(x, y)) {
                    const QColor c = picture.pixelColor(x, y);
                    green += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
                }
        EXPECT_GT(green, 10);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    OpenAccountDialog();
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetMailKonto().m_useOAuth; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(m_provider.Issued().size(), 1u);
    const std::string first = m_provider.Issued()[0];
    EXPECT_EQ(StoredToken().value("access_token").toString().toStdString(), first);
    EXPECT_EQ(StoredToken().value("refresh_token").toString().toStdString(), kRefreshToken);

    SendTheBookkeeping(nullptr, true);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_smtp.Mail(1)); }));
    EXPECT_EQ(m_smtp.BearerLog(), std::string(kAddress) + " " + first + "\n");
    EXPECT_EQ(m_provider.Grants(), std::vector<std::string>{"authorization_code"});

    // An hour later: the access token has expired.
    QJsonObject token = StoredToken();
    token.insert("valid_until", "2020-01-01 00:00:00");
    ASSERT_TRUE(WriteSecret("mail", MyMail::AuthMail::SecretKey(kAddress),
                            QJsonDocument(token).toJson(QJsonDocument::Compact).toStdString().c_str()));
    SendTheBookkeeping(nullptr, false);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_smtp.Mail(2)); }));
    ASSERT_EQ(m_provider.Issued().size(), 2u);
    const std::string second = m_provider.Issued()[1];
    EXPECT_NE(second, first);
    EXPECT_EQ(m_provider.Grants(), (std::vector<std::string>{"authorization_code", "refresh_token"}));
    EXPECT_EQ(m_smtp.BearerLog(), std::string(kAddress) + " " + first + "\n" + kAddress + " " + second + "\n");
    EXPECT_EQ(StoredToken().value("access_token").toString().toStdString(), second);
    EXPECT_EQ(StoredToken().value("refresh_token").toString().toStdString(), kRefreshToken);
    // No second sign-in in the browser.
    EXPECT_EQ(TestDriver::OpenedUrls().size(), 1u);

    // A token the server does not take: the failure's log masks the
    // XOAUTH2 line and holds no token.
    token = StoredToken();
    token.insert("access_token", "ya29.revoked-Hh5Tt");
    token.insert("valid_until", "2999-01-01 00:00:00");
    ASSERT_TRUE(WriteSecret("mail", MyMail::AuthMail::SecretKey(kAddress),
                            QJsonDocument(token).toJson(QJsonDocument::Compact).toStdString().c_str()));
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "Test";
    EXPECT_FALSE(GetMailKonto().SendSmtp(message, false, nullptr));
    EXPECT_EQ(GetMailKonto().m_errorState, 1);
    const std::string log = PathBytes(ToFsPath(GetDataFile("smtp.txt")));
    EXPECT_NE(log.find("AUTH XOAUTH2 ***"), std::string::npos) << log;
    EXPECT_EQ(log.find("revoked"), std::string::npos) << log;

    // Neither token nor the refresh token in any file the program wrote
    // (data.ini, the data file, the mail log, ...).
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ToFsPath(m_folders.Path("user")))) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const std::string bytes = PathBytes(entry.path());
        for (const std::string& secret : {first, second, std::string(kRefreshToken), std::string("ya29.")})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
    EXPECT_GT(files, 2);
    EXPECT_NE(PathBytes(ToFsPath(DataFolderFile("data.ini"))).find("MailKonto"), std::string::npos);
}

// An account set to sign in through the browser but never signed in: the
// first mail starts the sign-in on its way out and goes with the new token.
TEST_F(MailOAuthTest, SendingSignsInWhenThereIsNoToken)
{
    CMailKonto& konto = GetMailKonto();
    konto.m_senderAddress = kAddress;
    konto.m_smtpHost.Format("localhost:%d", m_smtp.Port());
    konto.m_smtpPreset = 4;
    konto.m_useOAuth = true;
    konto.Save();
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    PlayBrowser();
    SendTheBookkeeping(nullptr, false);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_smtp.Mail(1)); }));
    ASSERT_EQ(m_provider.Issued().size(), 1u);
    EXPECT_EQ(m_smtp.BearerLog(), std::string(kAddress) + " " + m_provider.Issued()[0] + "\n");
    EXPECT_EQ(TestDriver::OpenedUrls().size(), 1u);
    EXPECT_EQ(TestDriver::OpenedUrls()[0].Left(int(m_provider.AuthUrl().size())), CString(m_provider.AuthUrl().c_str()));
    EXPECT_EQ(StoredToken().value("access_token").toString().toStdString(), m_provider.Issued()[0]);
}

// An OAuth account that files a copy of its sent mail: the IMAP server is
// signed in to with XOAUTH2 and the same access token, never a password,
// and the copy lands in the sent folder.
TEST_F(MailOAuthTest, TheCopyOfASentMailSignsInWithXOAuth2)
{
    ImapTest::Server imap;
    ASSERT_TRUE(imap.Start()) << "Dovecot did not start";
    const CString bundle = DataFolderFile("mail-ca.pem");
    ASSERT_TRUE(WriteFileAtomic(bundle, SmtpTest::FileBytes(m_smtp.CertFile()) + ImapTest::FileBytes(imap.CertFile())));
    SetMailCaFile(bundle);
    m_provider.onIssued = [this, &imap](const std::string& token) {
        m_smtp.AllowBearer(token);
        imap.AllowBearer(token);
    };
    CMailKonto& konto = GetMailKonto();
    konto.m_senderAddress = kAddress;
    konto.m_smtpHost.Format("localhost:%d", m_smtp.Port());
    konto.m_smtpPreset = 4;
    konto.m_useOAuth = true;
    konto.m_imapHost.Format("localhost:%d", imap.Port());
    konto.m_imapPreset = 3;
    konto.m_imapSsl = true;
    konto.m_imapUser = ImapTest::Server::kUser;
    konto.m_imapFolder = "Sent";
    konto.Save();
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    PlayBrowser();
    SendTheBookkeeping(nullptr, false);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_smtp.Mail(1)); }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return imap.Mails("Sent").size() == 1; }));
    EXPECT_NE(imap.Mails("Sent")[0].find("berater@example.net"), std::string::npos);
    ASSERT_EQ(m_provider.Issued().size(), 1u);
    const std::string log = imap.Log();
    EXPECT_NE(log.find("user=<steuer>, method=XOAUTH2"), std::string::npos) << log;
    EXPECT_EQ(log.find("method=PLAIN"), std::string::npos) << log;
    EXPECT_FALSE(SmtpTest::Exists(ToFsPath(GetDataFile("smtp.txt")).string()));   // no failure logged
    m_provider.onIssued = nullptr;
}

// A refused sign-in, an answer with a state of another page and a browser
// that never comes back each end with their message; no token is stored,
// and a forged answer's code is never exchanged.
TEST_F(MailOAuthTest, FailedSignInsEndWithAMessage)
{
    struct Case { FakeProvider::Mode mode; bool browser; UINT message; const char* why; };
    const Case cases[] = {
        {FakeProvider::kRefuse, true, 31953, "the user refused"},
        {FakeProvider::kForgeState, true, 31954, "the state does not match"},
        {FakeProvider::kGrant, false, 31955, "the browser was closed"},
    };
    SetMailOAuthWaitMs(1500);
    for (const Case& c : cases) {
        TestDriver::Reset();
        m_provider.mode = c.mode;
        if (c.browser)
            PlayBrowser();
        TestDriver::PushDialogAnswer([this, &c](CDialog& d) {
            EnterGmailAddress(d);
            TestDriver::PushMessageBoxAnswer(IDOK);
            TestDriver::Click(d.GetDlgItem(IDC_SMTP_SIGNIN));
            ASSERT_TRUE(TestDriver::WaitUntil([&c] { return BoxShown(c.message); })) << c.why;
            EXPECT_EQ(OAuthItemText(d, IDC_SMTP_SIGNIN_STATE), CString("<red>Nicht angemeldet</red>")) << c.why;
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        CMailKonto konto;
        EXPECT_FALSE(EditMailKonto(konto, Frame())) << c.why;
        JoinBrowser();
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.why;
        EXPECT_TRUE(StoredToken().isEmpty()) << c.why;
        if (c.browser) {
            EXPECT_NE(m_browserPage.find("nicht abgeschlossen"), std::string::npos) << c.why;
        }
        m_browserPage.clear();
    }
    EXPECT_TRUE(m_provider.Grants().empty());
    EXPECT_TRUE(m_provider.Issued().empty());
}

// A token endpoint that announces its answer as 10^12 bytes: the sign-in
// ends with the message that the server's answer is too large, naming the
// server; no token is stored.
TEST_F(MailOAuthTest, ATokenAnswerTooLargeEndsWithAMessage)
{
    SetMailOAuthWaitMs(1500);
    m_provider.tokenClaimed = 1000000000000LL;
    PlayBrowser();
    CString told;
    TestDriver::PushDialogAnswer([&told](CDialog& d) {
        EnterGmailAddress(d);
        TestDriver::PushMessageBoxAction([&told](CDialog& box) {
            told = dynamic_cast<CUniBoxDlg&>(box).m_text;
            box.EndDialog(IDOK);
        });
        TestDriver::Click(d.GetDlgItem(IDC_SMTP_SIGNIN));
        ASSERT_TRUE(TestDriver::WaitUntil([] { return BoxShown(IDS_NETZ_ANTWORT_ZU_GROSS); }));
        EXPECT_EQ(OAuthItemText(d, IDC_SMTP_SIGNIN_STATE), CString("<red>Nicht angemeldet</red>"));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CMailKonto konto;
    EXPECT_FALSE(EditMailKonto(konto, Frame()));
    JoinBrowser();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_GE(told.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 256 KB"), 0) << told;
    EXPECT_TRUE(StoredToken().isEmpty());
}

// The compose dialog at two sizes: the fields and the text stretch, the
// buttons stay at the bottom right edge.
TEST_F(MailOAuthTest, ComposeDialogResizes)
{
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "Kasse";
    message.m_text = "Guten Tag";
    message.m_attachments = m_book;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        for (const QSize size : {QSize(820, 620), QSize(520, 330)}) {
            d.SetWindowPos(nullptr, 0, 0, size.width(), size.height(), SWP_NOMOVE | SWP_NOZORDER);
            CRect client;
            d.GetClientRect(&client);
            const CRect to = RectIn(d, IDC_UNIMAIL_TO);
            const CRect text = RectIn(d, IDC_UNIMAIL_TEXT);
            const CRect ok = RectIn(d, IDOK);
            const CRect cancel = RectIn(d, IDCANCEL);
            const CRect attach = RectIn(d, IDC_UNIMAIL_ATTACH);
            // Right edges line up near the dialog's edge, the buttons at its foot.
            EXPECT_EQ(to.right, cancel.right) << size.width();
            EXPECT_EQ(text.right, cancel.right) << size.width();
            EXPECT_GT(cancel.right, client.right - 20) << size.width();
            EXPECT_LE(cancel.right, client.right) << size.width();
            EXPECT_GT(ok.bottom, client.bottom - 25) << size.height();
            EXPECT_LE(ok.bottom, client.bottom) << size.height();
            EXPECT_EQ(ok.top, attach.top);
            EXPECT_LT(ok.right, cancel.left);
            EXPECT_LT(text.bottom, ok.top);
            EXPECT_GT(text.top, RectIn(d, IDC_UNIMAIL_ATTACHMENTS).bottom - 1);
            const CString file = size.width() > 600 ? "png/mail_compose_large_dark.png" : "png/mail_compose_small_dark.png";
            const QImage picture = RenderedPng(&d, file);
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.size(), ClientSize(&d));
            // The text field's frame reaches down to the buttons and right to
            // the margin, which shows the dialog's own colour.
            const COLORREF background = DialogBackground(static_cast<CNewDialog&>(d));
            const QColor dialogColour(GetRValue(background), GetGValue(background), GetBValue(background));
            EXPECT_NE(picture.pixelColor(text.right - 1, text.bottom - 10), dialogColour) << size.width();
            EXPECT_NE(picture.pixelColor(text.right - 10, text.bottom - 1), dialogColour) << size.width();
            EXPECT_EQ(picture.pixelColor(text.right + 3, text.bottom - 10), dialogColour) << size.width();
            EXPECT_EQ(picture.pixelColor(cancel.right + 3, cancel.top + 3), dialogColour) << size.width();
        }
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(ComposeMail(message, Frame()));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
