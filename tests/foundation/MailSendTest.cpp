// Sending over SMTP against a real server on loopback (aiosmtpd with
// STARTTLS and AUTH, tests/mail/smtp_server.py) that stores what it gets.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "../mail/MissingMimeModule.h"
#include "../mail/ScriptedMailServer.h"
#include "../mail/SmtpTestServer.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SmtpMail.h"

namespace {

using SmtpTest::Exists;
using SmtpTest::FileBytes;
using SmtpTest::WaitFor;

// Each test gets its own running SMTP server and a trusted certificate for it. The trust is set
// process-wide with SetMailCaFile, so TearDown takes it back; gtest runs TearDown even when SetUp
// fails, and then skips the test body.
class MailSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start()) << "the SMTP server did not start";
        // Mail(0) serves only for its folder: the part before the last slash, where the tests look
        // for mail-1.eml and mail-2.eml.
        m_folder = m_server.Mail(0).substr(0, m_server.Mail(0).rfind('/'));
        m_port = m_server.Port();
        SetMailCaFile(m_server.CertFile().c_str());
    }
    void TearDown() override { SetMailCaFile(""); }
    CMailKonto Account(const char* password) const
    {
        CMailKonto konto;
        konto.m_senderAddress = "anna@example.org";
        konto.m_senderName = "Anna M\xfcller";
        // The port goes into the host field because it is known only once the server runs; preset
        // 4 alone would mean 587, as StoredLineAndPresets shows.
        konto.m_smtpHost.Format("localhost:%d", m_port);
        konto.m_smtpPreset = 4;
        konto.m_smtpUser = "steuer";
        konto.m_smtpPassword = password;
        return konto;
    }
    static std::string Decode(const std::string& eml, const std::string& original)
    {
        return SmtpTest::Server::Decode(eml, original);
    }
    SmtpTest::Server m_server;
    std::string m_folder;
    int m_port = 0;
};

TEST_F(MailSend, MailWithUmlautsAndAttachmentArrivesDecodable)
{
    // The literal is split because a hex escape takes every hex digit that follows: \xfc and the c
    // of cher would merge into one number. The bytes are Latin-1.
    const CString attachment = GetDataFile("B\xfc" "cher \xc4rger.tvlx");
    {
        std::ofstream out(ToFsPath(attachment), std::ios::binary);
        // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once,
        // line breaks and zero included. An attachment treated as text would not survive this.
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
    // One Latin-1 byte went in and two UTF-8 bytes come out, \xf6 as \xc3\xb6 for example, in the
    // subject, sender name, file name and text.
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
    // State 3 is a sending that failed without the server refusing anything, here and with the
    // missing MIME module; a refused recipient gives 2 plus the SMTP status.
    EXPECT_EQ(konto.m_errorState, 3);
    EXPECT_FALSE(Exists(m_folder + "/mail-1.eml"));
    // The log of the failed session holds no password.
    const std::string log = FileBytes(ToFsPath(GetDataFile("smtp.txt")).string());
    EXPECT_FALSE(log.empty());
    // The ASCII tail of the password is the same in Latin-1 and UTF-8, so one search covers both.
    EXPECT_EQ(log.find("wort-42"), std::string::npos);
}

TEST_F(MailSend, RefusedRecipientIsReportedAndTheLogHidesTheLogin)
{
    CMailKonto konto = Account("Pa\xdfwort-42");
    CMailMessage message;
    message.m_to = "abgelehnt@example.net";
    message.m_subject = "x";
    EXPECT_FALSE(konto.SendSmtp(message, false, nullptr));
    EXPECT_EQ(konto.m_errorState, 2);
    EXPECT_EQ(konto.m_smtpStatus, 550);
    EXPECT_NE(konto.m_lastError.Find("(550)"), -1);
    EXPECT_FALSE(Exists(m_folder + "/mail-1.eml"));
    const std::string log = FileBytes(ToFsPath(GetDataFile("smtp.txt")).string());
    EXPECT_NE(log.find("> AUTH PLAIN ***"), std::string::npos) << log;
    EXPECT_NE(log.find("550"), std::string::npos);
    // This search cannot find an encoded password, hence the base64 check after it. 19 bytes make
    // 28 characters ending in two equals signs; the search leaves those out, so it would match
    // with or without them.
    EXPECT_EQ(log.find("wort-42"), std::string::npos);
    // PLAIN's base64 of "\0steuer\0Pa\xc3\x9fwort-42" is not there either.
    EXPECT_EQ(log.find("AHN0ZXVlcgBQYcOfd29ydC00Mg"), std::string::npos);
}

// Without the MIME module the mail is not sent, and the failure names the
// module instead of reporting success or blaming an attachment.
TEST_F(MailSend, WithoutTheMimeModuleNothingIsSent)
{
    CMailKonto konto = Account("Pa\xdfwort-42");
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "Beleg";
    TestMails::MissingMimeModule gone;
    EXPECT_FALSE(konto.SendSmtp(message, false, nullptr));
    EXPECT_EQ(konto.m_errorState, 3);
    EXPECT_NE(konto.m_lastError.Find("E-Mails k\xf6nnen nicht verarbeitet werden"), -1) << konto.m_lastError.GetString();
    EXPECT_NE(konto.m_lastError.Find(TestMails::kMissingMimeModule), -1);
    EXPECT_NE(FileBytes(ToFsPath(GetDataFile("smtp.txt")).string()).find(TestMails::kMissingMimeModule), std::string::npos);
    EXPECT_FALSE(Exists(m_folder + "/mail-1.eml"));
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
    // The fields are sender address, name, host and preset, split at semicolons or tabs. Preset 4
    // gives port 587 without implicit TLS, preset 2 gives 465 with it.
    konto.FromString("a@b.de;Name;smtp.b.de;4");
    EXPECT_EQ(konto.GetPort(), 587);
    EXPECT_FALSE(konto.UsesImplicitTls());
    konto.FromString("a@b.de\tName\tsmtp.b.de\t2");
    EXPECT_EQ(konto.GetPort(), 465);
    EXPECT_TRUE(konto.UsesImplicitTls());
    konto.m_senderName = "A;B";
    // ToString drops the semicolon inside the name, which would otherwise shift the fields on the
    // next FromString: A;B becomes AB. The 20 characters compared reach just past the host.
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

TEST(MailSmtp, AddressWithALineBreakIsRefusedBeforeConnecting)
{
    SmtpConnection connection;
    connection.host = "localhost";
    connection.port = 1;  // nothing listens: a connection attempt would show in the error
    // The line break would end the RCPT command early and turn the rest into a command of its own.
    // The exact text "invalid address" shows that the check comes before the connection.
    const SmtpResult result = SendSmtpMail(connection, "a@b.de", "c@d.de\r\nRCPT TO:<x@y.de>", "", "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, CString("invalid address"));
}

// A server that answers the greeting's EHLO with lines without end ends the
// sending at the limit of its answer lines: nothing is sent, the user reads
// that the answer is too large, and the log holds hardly more than the limit.
TEST(MailSmtp, AnswerLinesWithoutEndEndTheSending)
{
    ScriptedMailServer server(
        [](const std::string& command, const std::string&) -> std::optional<ScriptedMailServer::Answer> {
            // The hyphen after 250 announces another line, so the reply never reaches its last
            // one. Each line has 106 bytes; 64 MiB of them are on offer.
            if (command == "EHLO")
                return ScriptedMailServer::Answer{"", 64LL * 1024 * 1024, "250-" + std::string(100, 'x') + "\r\n"};
            return ScriptedMailServer::Answer{"502 not here\r\n"};
        },
        "220 fake ESMTP\r\n");
    const std::string ca = testing::TempDir() + "smtp-limit-ca.pem";
    server.WriteCa(ca);
    SmtpConnection connection;
    connection.host = "127.0.0.1";
    connection.port = server.Port();
    connection.implicitTls = true;
    connection.caFile = ca.c_str();
    const SmtpResult result = SendSmtpMail(connection, "a@b.de", "c@d.de", "", "Subject: x\r\n\r\nx\r\n");
    std::filesystem::remove(ca);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.tooLarge);
    EXPECT_EQ(result.errorText.Find("<h1>Die Antwort des Servers ist zu gro\xDF</h1>"), 0) << result.errorText.GetString();
    EXPECT_GE(result.errorText.Find("127.0.0.1 ist gr\xF6\xDF" "er als 256 KB"), 0) << result.errorText.GetString();
    EXPECT_LT(result.log.size(), 1024u * 1024);
    // The client must hang up long before the 64 MiB are through. Half of it is allowed, since the
    // server can go on filling the socket buffers for a while after the client stops reading.
    EXPECT_LT(server.Streamed(), 32LL * 1024 * 1024);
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
    // Carried from row to row, so the rows form one session and their order matters: after AUTH
    // and the 334 the bare answer is masked, and 235 ends the exchange, so MAIL FROM stays
    // readable.
    bool inAuth = false;
    for (const Case& c : kCases)
        EXPECT_EQ(MaskSmtpLogLine(c.line, c.client, inAuth, "secret"), c.want) << c.line;
}

TEST(MailAddress, Check)
{
    struct Case { const char* address; bool ok; };
    // Refused are a second @, a domain without a dot, an underscore in the domain, a blank and a
    // non-ASCII letter; dot and plus before the @ are fine.
    const Case kCases[] = {{"a.b+c@example.org", true}, {"a@@example.org", false}, {"a@b@c.de", false},
                           {"a@localhost", false},      {"m\xfcller@x.de", false}, {"a b@x.de", false},
                           {"a@x_y.de", false}};
    for (const Case& c : kCases)
        EXPECT_EQ(IsValidMailAddress(c.address), c.ok) << c.address;
}

}  // namespace

namespace {

/// PATH pointed at one folder for the life of the object.
class ScopedPath {
public:
    // The old value is copied before setenv runs, as setenv may invalidate what getenv returned.
    explicit ScopedPath(const std::string& folder) : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Without a sending account the mail goes to the desktop's mail program
// (xdg-email) with subject, text, attachments and recipient; without that
// program the status says so.
TEST(MailDesktop, HandsTheMailToXdgEmail)
{
    const std::string folder = ToFsPath(GetDataFile("fakebin")).string();
    std::filesystem::create_directories(folder);
    const std::string record = folder + "/args.txt";
    {
        // The fake program writes each argument on a line of its own, which makes the order and
        // the exact borders of the arguments checkable. The block closes the file before it is
        // run.
        std::ofstream script(folder + "/xdg-email");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n";
    }
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started.
    std::filesystem::permissions(folder + "/xdg-email", std::filesystem::perms::owner_all);
    int status = -1;
    {
        // The fake folder comes first, so an xdg-email installed in /usr/bin is not reached.
        ScopedPath path(folder + ":/usr/bin:/bin");
        ASSERT_TRUE(SendDesktopMail(status, "b@example.org", "Gr\xfc\xdf" "e", "Text", GetDataFile("a.pdf") + ";" + GetDataFile("b.pdf")));
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FileBytes(record), "--utf8\n--subject\nGr\xc3\xbc\xc3\x9f" "e\n--body\nText\n--attach\n" +
                                     ToFsPath(GetDataFile("a.pdf")).string() + "\n--attach\n" +
                                     ToFsPath(GetDataFile("b.pdf")).string() + "\nb@example.org\n");
    {
        ScopedPath path(ToFsPath(GetDataFile("leer")).string());
        EXPECT_FALSE(SendDesktopMail(status, "b@example.org", "x", "", ""));
    }
    EXPECT_EQ(status, 1);
}

// The desktop's mail program gets at most five attachments and 255
// characters of subject; the user is told what was left out.
TEST(MailDesktop, KeepsTheLimitsAndSaysWhatWasLeftOut)
{
    const std::string folder = ToFsPath(GetDataFile("fakebin")).string();
    std::filesystem::create_directories(folder);
    const std::string record = folder + "/args.txt";
    {
        std::ofstream script(folder + "/xdg-email");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n";
    }
    std::filesystem::permissions(folder + "/xdg-email", std::filesystem::perms::owner_all);
    CString attachments;
    for (int i = 1; i <= 7; ++i) {
        CString name;
        name.Format("beleg%d.pdf", i);
        std::ofstream(ToFsPath(GetDataFile(name))) << "%PDF-1.4\n";
        attachments += (i > 1 ? ";" : "") + GetDataFile(name);
    }
    // Two characters over the limit: the cut at 255 keeps the 254 a and the b and drops c and d.
    const CString subject(std::string(254, 'a').c_str() + CString("bcd"));   // 257 characters
    const CMailKonto before = GetMailKonto();
    // SendMail chooses its way by this shared account. An empty one leads to the desktop's
    // program; the old one is put back before the checks.
    GetMailKonto() = CMailKonto();   // no sending account: the desktop's program
    std::vector<std::string> shown;
    // Catches the message in shown instead of putting it on the screen. The lambda refers to the
    // local vector, so the former handler is set again after the sending.
    HtmlMessageHandler handler = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        shown.push_back(html.GetString());
        return IDOK;
    });
    int sent = 0;
    {
        ScopedPath path(folder + ":/usr/bin:/bin");
        sent = SendMail("b@example.org", subject, "Text", attachments, CString(), nullptr);
    }
    SetHtmlMessageHandler(handler);
    GetMailKonto() = before;
    EXPECT_EQ(sent, 1);
    const std::string args = FileBytes(record);
    EXPECT_NE(args.find("--subject\n" + std::string(254, 'a') + "b\n"), std::string::npos) << args;
    for (int i = 1; i <= 7; ++i) {
        // The slash before and .pdf with the line break after make sure a whole file name matches.
        const bool passed = args.find("/beleg" + std::to_string(i) + ".pdf\n") != std::string::npos;
        EXPECT_EQ(passed, i <= 5) << i;
    }
    // One message covers both limits. ASSERT, because the checks below index shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("beleg6.pdf"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("beleg7.pdf"), std::string::npos);
    EXPECT_EQ(shown[0].find("beleg5.pdf"), std::string::npos);
    EXPECT_NE(shown[0].find("Betreff nach dem 255. Zeichen"), std::string::npos);
    EXPECT_NE(shown[0].find("<h1>Nicht alles \xFC" "bergeben</h1>"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("Nicht \xFC" "bergeben wurde:"), std::string::npos);
}

}  // namespace
