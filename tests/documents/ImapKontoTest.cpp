// The inbox account: its stored settings, and fetching from a real IMAP
// server on loopback (Dovecot, tests/mail/ImapTestServer.h) over implicit
// TLS and STARTTLS with a certificate made for the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../mail/ImapTestServer.h"
#include "../mail/MissingMimeModule.h"
#include "../mail/SmtpTestServer.h"
#include "../mail/TestMails.h"
#include "../store/MainStoreFixture.h"
#include "documents/ImapCache.h"
#include "documents/ImapKonto.h"
#include "foundation/FileSystem.h"
#include "foundation/JsonValue.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SecretStore.h"
#include "platform/TestDriver.h"

namespace {

using TestMails::Attachment;

// A stored settings text and what CImapKonto::Load has to make of it. The test compares the port,
// both encryption flags and the folder after loading into a fresh account.
struct JsonCase {
    const char* json;
    int port;
    bool ssl, tls;
    const char* folder;
};
// The rows pin down the fallbacks: a port of 0 or below becomes 993, whether it is stored as a
// number or as digits in text. Flags are read by value too, so the text "0" means false although
// it is not empty. A text that cannot be parsed gives the same account as no text at all.
const JsonCase kJsonCases[] = {
    {"", 993, true, false, "inbox"},                                              // nothing stored
    {"{\"port\":0,\"folder\":\"\"}", 993, true, false, "inbox"},                 // port 0, empty folder
    {"{\"port\":-5}", 993, true, false, "inbox"},                                // negative port
    {"{\"port\":\"0\",\"ssl\":\"1\"}", 993, true, false, "inbox"},               // digits as text
    {"{\"port\":\"143\",\"ssl\":0,\"tls\":\"1\"}", 143, false, true, "inbox"},   // STARTTLS
    {"{\"port\":993,\"ssl\":\"0\",\"folder\":\"Rechnungen\"}", 993, false, false, "Rechnungen"},
    {"{broken", 993, true, false, "inbox"},                                       // not JSON
};

}  // namespace

TEST(ImapKonto, ReadsStoredSettingsWithDefaults)
{
    for (const JsonCase& c : kJsonCases) {
        // A new account for each row, so that no value of an earlier row can pass for a default.
        CImapKonto konto;
        konto.Load(c.json);
        EXPECT_EQ(konto.m_port, c.port) << c.json;
        EXPECT_EQ(konto.m_ssl, c.ssl) << c.json;
        EXPECT_EQ(konto.m_tls, c.tls) << c.json;
        EXPECT_EQ(konto.m_folder, c.folder) << c.json;
    }
    // Only the title shown to the user is translated; a folder name without a translation comes
    // back unchanged.
    EXPECT_EQ(GetImapFolderTitle("INBOX"), "Posteingang");
    EXPECT_EQ(GetImapFolderTitle("Rechnungen"), "Rechnungen");
}

TEST(ImapKonto, PasswordGoesToTheSecretStoreNotToTheFile)
{
    CImapKonto konto;
    konto.m_name = "buero@example.de";
    konto.m_host = "imap.example.de";
    konto.m_user = "buero";
    konto.m_password = "Sehr-Geheim-7";
    // Has to run before the load below, which can find the password only where this call put it.
    ASSERT_TRUE(konto.SavePassword());
    const CString text = konto.ToJsonText();
    // Looks for the first part of the password only, so a shortened copy in the text would be
    // noticed too.
    EXPECT_EQ(text.Find("Sehr-Geheim"), -1) << text.GetString();
    EXPECT_NE(text.Find("\"url\":\"imap.example.de\""), -1) << text.GetString();

    CImapKonto back;
    // The text is all that passes from one account to the other, and it was just shown to lack the
    // password, so an equal password must come from the secret store.
    back.Load(text);
    EXPECT_EQ(back.m_password, "Sehr-Geheim-7");
    EXPECT_EQ(back.m_name, "buero@example.de");
    // The entry is named after user and host, not after the account's name. It is removed because
    // it would otherwise outlast the test.
    DeleteSecret("mail", "imap:buero@imap.example.de");
}

// Gives each test a running server, an empty mail cache and trust in that server's certificate.
// The trusted file is a setting outside the fixture, so a test may replace it, and TearDown clears
// it again.
class ImapServerTest : public MainStoreTest {
protected:
    void SetUp() override
    {
        MainStoreTest::SetUp();
        // Every test meets a server of its own: no cache of an earlier one.
        std::error_code error;
        std::filesystem::remove_all(ToFsPath(GetTempFile("mail")), error);
        // The certificate and the ports are asked for only after the start. If it fails, the rest
        // of SetUp and the test body are skipped, but TearDown still runs.
        ASSERT_TRUE(m_server.Start()) << "Dovecot did not start";
        SetMailCaFile(m_server.CertFile().c_str());
        TestDriver::Reset();
    }
    void TearDown() override
    {
        SetMailCaFile("");
        MainStoreTest::TearDown();
    }
    // Points the account at the running server. Port and flags are switched together: exactly one
    // of m_ssl and m_tls is set, matching the port. The password is set directly, so no secret
    // store entry is needed.
    void Fill(CImapKonto& konto, bool startTls = false) const
    {
        konto.m_name = "steuer@localhost";
        konto.m_host = "localhost";
        konto.m_port = startTls ? m_server.StartTlsPort() : m_server.Port();
        konto.m_ssl = !startTls;
        konto.m_tls = startTls;
        konto.m_user = ImapTest::Server::kUser;
        konto.m_password = ImapTest::Server::kPassword;
    }
    ImapTest::Server m_server;
};

TEST_F(ImapServerTest, EveryPdfAttachmentOfAnUnknownMailBecomesADocument)
{
    const std::string pdf = TestMails::ReceiptPdf({"Rechnung Nr. 17", "Datum: 10.03.2026", "Gesamt 119,00 EUR"});
    ASSERT_FALSE(pdf.empty());
    // Two of these three attachments count: the ending is recognised in capitals, and a PDF sent
    // as application/octet-stream is taken by its name. The picture is left out.
    m_server.Deliver(TestMails::Mail("Shop <Rechnung@Shop.de>", "Ihre Rechnung", "Tue, 10 Mar 2026 09:05:00 +0100",
                                     {{"Rechnung.PDF", "application/pdf", pdf},
                                      {"Lieferschein.pdf", "application/octet-stream", pdf},
                                      {"Bild.jpg", "image/jpeg", "JPEGDATA"}}));
    // Sender, subject and file name carry an umlaut in UTF-8; the checks below expect it as the
    // single Windows-1252 byte E4.
    m_server.Deliver(TestMails::Mail("=?utf-8?q?M=C3=BCller?= <mueller@handwerk.de>", "Rechnung M\xc3\xa4rz",
                                     "Wed, 11 Mar 2026 18:30:00 +0100",
                                     {{"Rechnung M\xc3\xa4rz.pdf", "application/pdf", pdf}}));
    CImapKonto konto;
    Fill(konto);
    ASSERT_TRUE(konto.SelectMailbox("INBOX")) << konto.GetLastError().GetString();
    ImapMailArray fresh;
    ASSERT_TRUE(konto.FetchNew(fresh, {}));
    // Two documents from the first mail and one from the second.
    ASSERT_EQ(fresh.GetSize(), 3);
    EXPECT_EQ(fresh.GetAt(0).m_attachment, "Rechnung.PDF");
    EXPECT_EQ(fresh.GetAt(1).m_attachment, "Lieferschein.pdf");
    // Attachments of one mail share its uid, so a uid alone does not identify a document.
    EXPECT_EQ(fresh.GetAt(0).m_uid, fresh.GetAt(1).m_uid);
    EXPECT_EQ(fresh.GetAt(0).m_sender, "Rechnung@Shop.de");
    EXPECT_EQ(fresh.GetAt(0).m_subject, "Ihre Rechnung");
    EXPECT_EQ(fresh.GetAt(0).m_datum, CDatum(10, 3, 2026));
    // 09:05 at +0100 stays hour 9; in UTC it would be 8.
    EXPECT_EQ(fresh.GetAt(0).m_uhrzeit.GetHour(), 9);
    EXPECT_EQ(fresh.GetAt(0).m_konto, "steuer@localhost");
    const ImapMail& maerz = fresh.GetAt(2);
    EXPECT_EQ(maerz.m_attachment, "Rechnung M\xe4rz.pdf");
    EXPECT_EQ(maerz.m_subject, "Rechnung M\xe4rz");
    std::string stored;
    ASSERT_TRUE(ReadWholeFile(maerz.GetFilePath(), stored));
    EXPECT_EQ(stored, pdf);
    EXPECT_TRUE(konto.IsServerUidListComplete());
    // The list counts mails, not documents: two uids for three attachments.
    EXPECT_EQ(konto.GetServerUids().size(), 2u);
    EXPECT_TRUE(m_server.AllUnread());   // the fetch keeps the mails unread

    // Known uids are not fetched again but are still listed.
    ImapMailArray again;
    ASSERT_TRUE(konto.FetchNew(again, {static_cast<uint32_t>(maerz.m_uid), static_cast<uint32_t>(fresh.GetAt(0).m_uid)}));
    EXPECT_EQ(again.GetSize(), 0);
    EXPECT_EQ(konto.GetServerUids().size(), 2u);

    // A missing file is downloaded again; a name the mail does not carry is refused.
    ASSERT_TRUE(DeleteFileQuiet(maerz.GetFilePath()));
    EXPECT_TRUE(konto.DownloadAttachments(maerz.m_uid, maerz.m_attachment));
    EXPECT_TRUE(FileExists(maerz.GetFilePath()));
    EXPECT_FALSE(konto.DownloadAttachments(maerz.m_uid, "Fremd.pdf"));
    // Uid 999 belongs to neither of the two delivered mails.
    EXPECT_FALSE(konto.DownloadAttachments(999, "Rechnung.pdf"));

    // The log has the login, but never the password.
    EXPECT_EQ(konto.GetLog().find(ImapTest::Server::kPassword), std::string::npos);
    // PLAIN sends the login in Base64, which a search for the readable password would miss. The
    // stars show that this form is masked as well.
    EXPECT_NE(konto.GetLog().find("AUTHENTICATE PLAIN ***"), std::string::npos) << konto.GetLog();
}

// Without the MIME module no mail is looked at: none is taken as seen, none
// is marked read, and the next refresh with the module fetches them all.
TEST_F(ImapServerTest, WithoutTheMimeModuleNoMailIsLostOrMarkedRead)
{
    const std::string pdf = TestMails::ReceiptPdf({"Gesamt 10,00 EUR"});
    m_server.Deliver(TestMails::Mail("a@b.de", "Eins", "Tue, 10 Mar 2026 09:05:00 +0100", {{"Eins.pdf", "application/pdf", pdf}}));
    CImapKonto konto;
    Fill(konto);
    ASSERT_TRUE(konto.SelectMailbox("INBOX")) << konto.GetLastError().GetString();
    {
        // The module is missing only while this object lives; the end of the block brings it back
        // for the second fetch.
        TestMails::MissingMimeModule gone;
        ImapMailArray fresh;
        // The result is not checked here; what counts is the empty list and the error naming the
        // module.
        konto.FetchNew(fresh, {});
        EXPECT_EQ(fresh.GetSize(), 0);
        EXPECT_NE(konto.GetLastError().Find(TestMails::kMissingMimeModule), -1) << konto.GetLastError().GetString();
        EXPECT_FALSE(konto.DownloadAttachments(1, "Eins.pdf"));
        EXPECT_TRUE(m_server.AllUnread());
    }
    ImapMailArray fresh;
    // Same account and no new SelectMailbox: the failed attempt must not have left the mail noted
    // as known.
    ASSERT_TRUE(konto.FetchNew(fresh, {}));
    ASSERT_EQ(fresh.GetSize(), 1);
    EXPECT_EQ(fresh.GetAt(0).m_attachment, "Eins.pdf");
    EXPECT_TRUE(m_server.AllUnread());
}

TEST_F(ImapServerTest, ANewUidValidityIsNoticed)
{
    const std::string pdf = TestMails::ReceiptPdf({"Gesamt 10,00 EUR"});
    m_server.Deliver(TestMails::Mail("a@b.de", "Eins", "Tue, 10 Mar 2026 09:05:00 +0100", {{"Eins.pdf", "application/pdf", pdf}}));
    CImapKonto konto;
    Fill(konto);
    ASSERT_TRUE(konto.SelectMailbox("INBOX"));
    EXPECT_FALSE(konto.HasUidValidityChanged());   // the first one seen
    const uint32_t before = GetImapCacheValidity(konto.m_name, "INBOX");
    ASSERT_TRUE(konto.SelectMailbox("INBOX"));
    EXPECT_FALSE(konto.HasUidValidityChanged());
    // One more than the remembered number, so the new value is certain to differ.
    ASSERT_TRUE(m_server.Renumber(before + 1));
    ASSERT_TRUE(konto.SelectMailbox("INBOX"));
    EXPECT_NE(GetImapCacheValidity(konto.m_name, "INBOX"), before);
    // The answer belongs to the latest SelectMailbox: false after the repeated one, true after the
    // renumbering.
    EXPECT_TRUE(konto.HasUidValidityChanged());
}

TEST_F(ImapServerTest, StartTlsPortListsTheFolders)
{
    CImapKonto konto;
    Fill(konto, true);
    CStringArray folders;
    // No Connect or SelectMailbox comes first; listing the folders opens the connection itself.
    ASSERT_TRUE(konto.ListFolders(folders)) << konto.GetLastError().GetString();
    std::set<std::string> names;
    for (int i = 0; i < folders.GetSize(); ++i)
        names.insert(folders[i].GetString());
    EXPECT_TRUE(names.count("INBOX"));
    EXPECT_TRUE(names.count("Sent"));
    EXPECT_TRUE(names.count("Rechnungen"));
    // Shows that the connection was really switched to TLS, which the folder names alone would not
    // prove.
    EXPECT_NE(konto.GetLog().find("STARTTLS"), std::string::npos);
}

TEST_F(ImapServerTest, RefusedLoginsAndUntrustedServersDoNotLogIn)
{
    struct Case {
        const char* what;
        const char* password;
        const char* caFile;   // nullptr: the test's certificate
    };
    // Each case spoils one thing only, so a refusal can be put down to the password or to the
    // certificate.
    const Case cases[] = {{"wrong password", "falsch", nullptr},
                          {"certificate not trusted", ImapTest::Server::kPassword, ""}};
    for (const Case& c : cases) {
        SetMailCaFile(c.caFile ? c.caFile : m_server.CertFile().c_str());
        CImapKonto konto;
        // Fill sets the right password, so the case's own password has to be assigned after it.
        Fill(konto);
        konto.m_password = c.password;
        EXPECT_FALSE(konto.Connect()) << c.what;
        EXPECT_FALSE(konto.IsLoggedIn());
        EXPECT_FALSE(konto.GetLastError().IsEmpty()) << c.what;
        EXPECT_EQ(konto.GetLog().find("falsch"), std::string::npos);
    }
}

TEST_F(ImapServerTest, SentMailIsFiledInTheSentFolderWhenSetUp)
{
    SmtpTest::Server smtp;
    ASSERT_TRUE(smtp.Start());
    // One file of trusted certificates for both servers.
    const CString bundle = CString(testing::TempDir().c_str()) + "mail-ca-bundle.pem";
    // PEM files may simply be joined, and SetMailCaFile takes a single path. Without the joined
    // file, one of the two servers would not be trusted.
    ASSERT_TRUE(WriteFileAtomic(bundle, SmtpTest::FileBytes(smtp.CertFile()) + ImapTest::FileBytes(m_server.CertFile())));
    SetMailCaFile(bundle);
    CMailKonto konto;
    konto.m_senderAddress = "steuer@localhost";
    konto.m_smtpHost.Format("localhost:%d", smtp.Port());
    konto.m_smtpPreset = 4;
    konto.m_smtpUser = SmtpTest::Server::kUser;
    konto.m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    CMailMessage message;
    message.m_to = "berater@example.net";
    message.m_subject = "Belege M\xe4rz";
    message.m_text = "Hallo";

    // Without IMAP settings nothing is filed.
    ASSERT_TRUE(konto.SendSmtp(message, false, nullptr));
    EXPECT_TRUE(m_server.Mails("Sent").empty());

    konto.m_imapHost.Format("localhost:%d", m_server.StartTlsPort());
    konto.m_imapPreset = 1;
    konto.m_imapUser = ImapTest::Server::kUser;
    konto.m_imapPassword = ImapTest::Server::kPassword;
    konto.m_imapFolder = "Sent";
    // The copy goes to the IMAP server only after the settings above. Finding exactly one mail
    // also shows that the first one was not filed late.
    ASSERT_TRUE(konto.SendSmtp(message, false, nullptr));
    const std::vector<std::string> sent = m_server.Mails("Sent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("berater@example.net"), std::string::npos);
    // The byte E4 becomes C3 A4 in UTF-8 before the Base64 step. Only the word with the umlaut is
    // encoded; "Belege" stays readable.
    EXPECT_NE(sent[0].find("Subject: Belege =?UTF-8?B?TcOkcno=?="), std::string::npos);  // "März" encoded

    // A refused copy is logged without the password; the mail still counts as sent.
    konto.m_imapPassword = "Falsch-99";
    // Only the IMAP password is wrong, so sending succeeds and the filing alone fails; the count
    // in "Sent" stays at 1.
    EXPECT_TRUE(konto.SendSmtp(message, false, nullptr));
    EXPECT_EQ(m_server.Mails("Sent").size(), 1u);
    std::string log;
    ASSERT_TRUE(ReadWholeFile(GetDataFile("smtp.txt"), log));
    EXPECT_EQ(log.find("Falsch-99"), std::string::npos);
    EXPECT_NE(log.find("AUTHENTICATE"), std::string::npos) << log;
    DeleteFileQuiet(bundle);
}
