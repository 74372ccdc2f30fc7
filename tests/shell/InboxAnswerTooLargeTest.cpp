// The documents inbox in the running program against an IMAP server that
// announces a mail's PDF as 10^12 bytes (tests/mail/ScriptedMailServer.h): the
// refresh tells the user that the server's answer is too large, takes
// nothing of the mail, notes it as not looked at and leaves it unread.
#include "../mail/ScriptedMailServer.h"
#include "AppFixture.h"
#include "RenderedPicture.h"

#include "dialogs/UniBoxDlg.h"
#include "documents/ImapCache.h"
#include "documents/ImapMail.h"
#include "foundation/MailKonto.h"
#include "foundation/Stammdaten.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/DocumentsDlg.h"

namespace {

// Runs one refresh end to end. The fixture starts a scripted server, makes its certificate known
// to the mail code and launches the application. The test then enters an account through the
// account dialog, refreshes, and compares what the user is told with what was stored and what the
// server saw. Dialogs are modal, so their answers are queued before the message that opens them.
class InboxAnswerTooLargeTest : public AppTest
{
protected:
    // The base class goes first because the certificate is written into its folders. The
    // certificate file and the settings have to be in place before Start() launches the program.
    void SetUp() override
    {
        AppTest::SetUp();
        const std::string ca = m_folders.Path("imap-ca.pem").GetString();
        m_server.WriteCa(ca);
        SetMailCaFile(ca.c_str());
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        SetMailCaFile("");
        AppTest::TearDown();
    }
    // Null while there is no frame or another page is shown, so the test can poll it until the
    // page appears.
    DocumentsDlg* Documents() const
    {
        return Frame() ? dynamic_cast<DocumentsDlg*>(Frame()->GetShownPage()) : nullptr;
    }

    ScriptedMailServer m_server{[](const std::string& tag, const std::string& command) -> std::optional<ScriptedMailServer::Answer> {
        if (command == "UID SEARCH ALL")
            return ScriptedMailServer::Answer{"* SEARCH 7\r\n" + tag + " OK done\r\n"};
        if (command == "UID FETCH 7 (UID FLAGS ENVELOPE BODYSTRUCTURE)")
            return ScriptedMailServer::Answer{ScriptedImap::OutlineOfMailSeven(tag)};
        // Matches by prefix, so a request with something after the section, such as a partial
        // range, gets the oversized literal too.
        if (ScriptedImap::StartsWith(command, "UID FETCH 7 BODY[2]"))
            return ScriptedMailServer::Answer{ScriptedImap::LiteralOpening("BODY[2]", 1000000000000LL), 256LL * 1024 * 1024};
        return std::nullopt;
    }};
};

TEST_F(InboxAnswerTooLargeTest, TheRefreshSaysSoAndTakesNothing)
{
    Command(33123);   // "E-Mails"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        d.SetDlgItemText(IDC_MAILKONTOEX_ADDRESS, "belege@example.de");
        d.SetDlgItemText(IDC_MAILKONTOEX_HOST, "127.0.0.1");
        d.SetDlgItemText(IDC_MAILKONTOEX_PORT, std::to_string(m_server.Port()).c_str());
        d.CheckDlgButton(IDC_MAILKONTOEX_SSL, BST_CHECKED);
        d.SetDlgItemText(IDC_MAILKONTOEX_USER, "buero");
        d.SetDlgItemText(IDC_MAILKONTOEX_PASSWORD, "Geheim-1");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_ACCOUNT, 0);

    CString told;
    QImage picture;
    TestDriver::PushDialogAnswer([](CDialog&) {});   // the progress dialog ends by itself
    // The lambda fills locals of the test by reference, so the test waits below until the box has
    // been handled.
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        told = dynamic_cast<CUniBoxDlg&>(box).m_text;
        picture = RenderedPng(&box, "inbox_answer_too_large.png");
        ExpectDialogPicture(picture, box);
        box.EndDialog(IDOK);
    });
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_REFRESH, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&told] { return !told.IsEmpty(); }, 20000));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; }));

    EXPECT_EQ(told.Find(CString(Utf8ToCp1252("<h1>Die Antwort des Servers ist zu groß</h1>").c_str())), 0) << told;
    // The literal is split after \xDF because the following "e" is a hex digit and would be read
    // as part of the escape.
    EXPECT_GE(told.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 100 MB"), 0) << told;
    EXPECT_GT(picture.width(), 0);
    ImapMail mail;
    EXPECT_FALSE(mail.ReadNext());   // no document of the mail
    EXPECT_TRUE(LoadImapSeenUids("belege@example.de", "inbox").empty());
    EXPECT_TRUE(m_server.MarkedSevenUnread());
    // The bound lies well below the 100 MB limit, so a client that reads up to the limit before
    // giving up fails here; the announced size alone must stop it.
    EXPECT_LT(m_server.Streamed(), 32LL * 1024 * 1024);
}

}  // namespace
