// Sending over SMTP against a real server on loopback (aiosmtpd with
// STARTTLS and AUTH, tests/mail/smtp_server.py) that stores what it gets.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SmtpMail.h"
#include "foundation/FileSystem.h"

extern char** environ;

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

/// Polls \p done until it holds or \p timeoutMs passed.
template <typename F>
bool WaitFor(F done, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class MailSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp ? tmp : "/tmp") + "/smtpXXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        m_folder = name.data();
        const std::string script = std::string(TV_TEST_DATA_DIR) + "/../../mail/smtp_server.py";
        const char* argv[] = {"/usr/bin/python3", script.c_str(), m_folder.c_str(), "steuer", "Pa\xc3\x9fwort-42", nullptr};
        ASSERT_EQ(::posix_spawn(&m_pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        ASSERT_TRUE(WaitFor([&] { return Exists(m_folder + "/port"); })) << "the SMTP server did not start";
        m_port = std::atoi(FileBytes(m_folder + "/port").c_str());
        SetMailCaFile((m_folder + "/cert.pem").c_str());
    }
    void TearDown() override
    {
        SetMailCaFile("");
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CMailKonto Account(const char* password) const
    {
        CMailKonto konto;
        konto.m_senderAddress = "anna@example.org";
        konto.m_senderName = "Anna M\xfcller";
        konto.m_smtpHost.Format("localhost:%d", m_port);
        konto.m_smtpPreset = 4;
        konto.m_smtpUser = "steuer";
        konto.m_smtpPassword = password;
        return konto;
    }
    /// Subject, sender, attachment name and whether its bytes came through,
    /// as Python's mail parser reads the stored mail.
    std::string Decode(const std::string& eml, const std::string& original) const
    {
        const std::string command = "/usr/bin/python3 -c \"import email,email.policy,sys;"
                                    "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default);"
                                    "a=[p for p in m.iter_attachments()];"
                                    "print(m['subject']+'|'+str(m['from'])+'|'+a[0].get_filename()+'|'+"
                                    "str(a[0].get_content()==open(sys.argv[2],'rb').read())+'|'+m.get_body().get_content().strip())\" '" +
                                    eml + "' '" + original + "'";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pipe)
            ::pclose(pipe);
        return out;
    }
    std::string m_folder;
    pid_t m_pid = 0;
    int m_port = 0;
};

TEST_F(MailSend, MailWithUmlautsAndAttachmentArrivesDecodable)
{
    const CString attachment = GetDataFile("B\xfc" "cher \xc4rger.tvlx");
    {
        std::ofstream out(ToFsPath(attachment), std::ios::binary);
        for (int i = 0; i < 3000; ++i)
            out << static_cast<char>(i * 7);
    }
    CMailKonto konto = Account("Pa\xdfwort-42");
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "Buchhaltung Gr\xf6\xdf" "e";
    message.m_text = "Anlage: Stra\xdf" "e";
    message.m_attachments = attachment;
    ASSERT_TRUE(konto.SendSmtp(message, false, nullptr)) << konto.m_lastError.GetString();
    ASSERT_TRUE(WaitFor([&] { return Exists(m_folder + "/mail-1.eml"); }));
    EXPECT_FALSE(Exists(m_folder + "/mail-2.eml"));
    EXPECT_EQ(Decode(m_folder + "/mail-1.eml", ToFsPath(attachment).string()),
              "Buchhaltung Gr\xc3\xb6\xc3\x9f" "e|Anna M\xc3\xbcller <anna@example.org>|B\xc3\xbc" "cher \xc3\x84rger.tvlx|True|"
              "Anlage: Stra\xc3\x9f" "e\n");
    EXPECT_NE(FileBytes(m_folder + "/mail-1.eml").find("Content-Transfer-Encoding: base64"), std::string::npos);
}

TEST_F(MailSend, UntrustedCertificateSendsNothing)
{
    SetMailCaFile("");  // the test's certificate is not among the system's
    CMailKonto konto = Account("Pa\xdfwort-42");
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "x";
    EXPECT_FALSE(konto.SendSmtp(message, false, nullptr));
    EXPECT_EQ(konto.m_errorState, 3);
    EXPECT_FALSE(Exists(m_folder + "/mail-1.eml"));
    // The log of the failed session holds no password.
    const std::string log = FileBytes(ToFsPath(GetDataFile("smtp.txt")).string());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find("wort-42"), std::string::npos);
}

TEST(MailKonto, PasswordGoesToTheSecretStoreNotToDataIni)
{
    CMailKonto konto;
    konto.m_senderAddress = "anna@example.org";
    konto.m_smtpHost = "smtp.example.org";
    konto.m_smtpUser = "anna";
    konto.m_smtpPassword = "Geheim-Xyz-7";
    ASSERT_TRUE(konto.Save());
    EXPECT_EQ(FileBytes(ToFsPath(GetDataFile("data.ini")).string()).find("Geheim-Xyz-7"), std::string::npos);
    CMailKonto loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_smtpHost, CString("smtp.example.org"));
    EXPECT_EQ(loaded.m_smtpPassword, CString("Geheim-Xyz-7"));
}

TEST(MailKonto, StoredLineAndPresets)
{
    CMailKonto konto;
    konto.FromString("a@b.de;Name;smtp.b.de;4");
    EXPECT_EQ(konto.GetPort(), 587);
    EXPECT_FALSE(konto.UsesImplicitTls());
    konto.FromString("a@b.de\tName\tsmtp.b.de\t2");
    EXPECT_EQ(konto.GetPort(), 465);
    EXPECT_TRUE(konto.UsesImplicitTls());
    konto.m_senderName = "A;B";
    EXPECT_EQ(konto.ToString().Left(20), CString("a@b.de;AB;smtp.b.de;"));
}

TEST(MailSmtp, MissingAttachmentBuildsNoMail)
{
    SmtpMailContent mail;
    mail.fromAddress = "a@b.de";
    mail.to = "c@d.de";
    mail.attachments.Add(GetDataFile("nicht-da.tvlx"));
    CString missing;
    EXPECT_EQ(BuildMimeMail(mail, missing), std::string());
    EXPECT_EQ(missing, GetDataFile("nicht-da.tvlx"));
}

TEST(MailSmtp, LogMasksAuthAndSecrets)
{
    struct Case { const char* line; bool client; const char* want; };
    const Case kCases[] = {
        {"AUTH PLAIN AGFubmEAc2VjcmV0", true, "AUTH PLAIN ***"},  // credentials on the AUTH line
        {"334 VXNlcm5hbWU6", false, "334 VXNlcm5hbWU6"},          // challenge stays
        {"YW5uYQ==", true, "***"},                                  // answer to the challenge
        {"235 ok", false, "235 ok"},                                // exchange over
        {"MAIL FROM:<a@b.de>", true, "MAIL FROM:<a@b.de>"},         // ordinary commands stay
        {"echo secret here", true, "echo *** here"},                // the password itself
    };
    bool inAuth = false;
    for (const Case& c : kCases)
        EXPECT_EQ(MaskSmtpLogLine(c.line, c.client, inAuth, "secret"), c.want) << c.line;
}

TEST(MailAddress, Check)
{
    struct Case { const char* address; bool ok; };
    const Case kCases[] = {{"a.b+c@example.org", true}, {"a@@example.org", false}, {"a@b@c.de", false},
                           {"a@localhost", false},      {"m\xfcller@x.de", false}, {"a b@x.de", false},
                           {"a@x_y.de", false}};
    for (const Case& c : kCases)
        EXPECT_EQ(IsValidMailAddress(c.address), c.ok) << c.address;
}

}  // namespace
