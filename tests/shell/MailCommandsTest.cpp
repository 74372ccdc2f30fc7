// Mail from the running program: the sending account set up in its dialog
// (a provider, then a server of its own), the bookkeeping sent with its
// documents as a package to the adviser through the frame's send command,
// received by a real SMTP server on loopback.
#include "AppFixture.h"
#include "LocalHttpsServer.h"
#include "RenderedPicture.h"

#include "../mail/ImapTestServer.h"
#include "../mail/SmtpTestServer.h"
#include "controls/ButtonBar.h"
#include "controls/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SecretStore.h"
#include "shell/DataFileChoice.h"
#include "shell/MailDlgs.h"
#include "controls/OptionCtrl.h"
#include "shell/OptionDlg.h"
#include "shell/UniDruckenDlg.h"
#include "documents/PdfWriter.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/PreviewDlg.h"
#include "platform/Printer.h"
#include "store/OptionTable.h"
#include "cashbook/Buchung.h"
#include "foundation/Today.h"
#include "store/VarBase.h"
#include "resources/resource.h"

#include <filesystem>
#include <fstream>

namespace {

// The frame command behind the send dialog IDD_SENDEN. Three tests run it through Command(), and
// each pushes its answers first, because the command walks through its modal dialogs before it
// returns.
constexpr UINT kSendFile = 33086;

// Gives the control's raw text. A control that shows formatted text hands back its markup as well,
// which is why the expectations below contain "<h1>" and "<link>...</link>" around a file name.
CString MailItemText(CDialog& d, int id)
{
    CString text;
    d.GetDlgItemText(id, text);
    return text;
}

// 1 for a ticked box, 0 for an empty one. The control is used without a null check, so the id must
// belong to the dialog that is open.
int MailItemChecked(CDialog& d, int id) { return int(d.GetDlgItem(id)->SendMessage(BM_GETCHECK)); }

// Zero-based position in the drop-down list, or CB_ERR (-1) when nothing is selected. The tests
// rely on 2 for port 465 with SSL and 4 for port 587 with STARTTLS.
int ComboIndex(CDialog& d, int id) { return int(d.GetDlgItem(id)->SendMessage(CB_GETCURSEL)); }

// The file as raw bytes, with no conversion. The password checks search them for "wort-42", a
// piece of plain ASCII that reads the same in Windows-1252 and in UTF-8.
std::string Bytes(const CString& path) { return SmtpTest::FileBytes(ToFsPath(path).string()); }

}  // namespace

// The running program with an SMTP server of its own, one bookkeeping open and one document on
// disk. Google Test builds a new fixture for each test, so each test has a new server object and
// looks for its first mail as Mail(1).
class MailCommandsTest : public AppTest
{
protected:
    // The order matters: the mail server runs before its certificate file is handed on, the
    // settings are written before Start(), and the bookkeeping is made once the program is up. A
    // failed ASSERT here leaves SetUp, and Google Test then skips the test body but still calls
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start()) << "the SMTP server did not start";
        // The mail client checks the server's certificate against this file. The setting is global
        // to the process, so TearDown sets it again after each test.
        SetMailCaFile(m_server.CertFile().c_str());
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
        InitDesignTable(false, 6);   // the dark scheme
        // A bookkeeping whose name has umlauts, with one document.
        m_book = DataFolderFile("B\xfc" "cher M\xfcller.tvl");
        // The file has to exist before it can be opened. ActivateDataFile reports success with a
        // value above 0, and the later commands work on the bookkeeping opened here.
        ASSERT_TRUE(CreateDefaultDataFile(m_book));
        ASSERT_GT(ActivateDataFile(m_book), 0);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement. This one document is what makes the send dialog offer "with documents";
        // SendDialogWithoutDocuments deletes it to see the opposite.
        std::ofstream(ToFsPath(GetDocumentsPath("beleg1.pdf")), std::ios::binary) << "%PDF-1.4 Beleg";
        // GetMailKonto() gives access to the one account the whole program uses. Starting from an
        // empty one lets a test fill just the fields it needs, such as a sender without a server.
        GetMailKonto() = CMailKonto();
        // The maker's provider list is not fetched from the internet here:
        // the built-in presets serve.
        CStammdaten().WriteLocal("ProviderUrl", "https://127.0.0.1:9/provider.php");
    }
    // The account and the certificate file outlive the fixture, so both are put back here;
    // otherwise the next test in this process would start with this test's sender and password.
    void TearDown() override
    {
        GetMailKonto() = CMailKonto();
        SetMailCaFile("");
        AppTest::TearDown();
    }
    SmtpTest::Server m_server;
    // Full path of the open bookkeeping. The package made for sending is expected beside it under
    // the same name with an "x" added: .tvl becomes .tvlx.
    CString m_book;
};

// Modal dialogs block their caller, so the answers are queued beforehand in the order in which the
// dialogs will open. Each answer gets its open dialog, checks it, fills it in and closes it; the
// test body goes on when the command or click has run its course.
TEST_F(MailCommandsTest, AccountThenBookkeepingPackageToTheAdviser)
{
    CString host;
    // The host field takes a port after a colon. That is how an account with the preset for 587
    // still reaches the test server, which listens on a port of its own.
    host.Format("localhost:%d", m_server.Port());
    // The account: the GMX preset from the provider menu, then a server of our own.
    TestDriver::PushDialogAnswer([host](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNISMTPMAIL));
        // The choice is queued before the click, since the menu opens while the click is still
        // being handled and would find no answer otherwise.
        TestDriver::PushPopupMenuChoice("GMX");
        // The same message a real button sends to its parent. SendMessage returns after the
        // handler is done, so the fields filled by the preset can be checked on the next line.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_HINT, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_SMTP_HINT)->GetSafeHwnd()));
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("mail.gmx.net"));
        EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 4);   // 587 with STARTTLS
        d.SetDlgItemText(IDC_SMTP_ADDRESS, "anna@example.org");
        d.SetDlgItemText(IDC_SMTP_NAME, "Anna M\xfcller");
        d.SetDlgItemText(IDC_SMTP_HOST, host);
        d.SetDlgItemText(IDC_SMTP_USER, SmtpTest::Server::kUser);
        d.SetDlgItemText(IDC_SMTP_PASSWORD, SmtpTest::Server::kPasswordCp1252);
        const QImage picture = RenderedPng(&d, "png/mail_account_dark.png");
        EXPECT_FALSE(picture.isNull());
        // The dialog's own background in its top left corner.
        const COLORREF background = DialogBackground(static_cast<CNewDialog&>(d));
        // The dialog must be painted in the colour scheme's background. A COLORREF keeps red in
        // its lowest byte, so the parts are taken out one by one: 0x00332211 becomes QColor(0x11,
        // 0x22, 0x33).
        EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(3, 3)),
                  QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
        // Posted, not sent: the answer returns first and the dialog closes from its own message
        // loop. With SendMessage the dialog would be ending while this function still runs on it.
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // The options page's tile "Direkter E-Mail-Versand" opens it.
    Command(32800);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
    auto* options = dynamic_cast<COptionDlg*>(Frame()->GetShownPage());
    ASSERT_NE(options, nullptr);
    COptionCtrl* tiles = options->GetTiles();
    ASSERT_NE(tiles, nullptr);
    // The tile is picked by its position, so its command is checked first. If the tiles are ever
    // reordered, the test stops here instead of clicking a different option.
    ASSERT_EQ(tiles->m_tiles[4].commandId, ID_OPT_MAILVERSAND);
    tiles->UpdateWindow();
    // A tile's link rectangle can still be empty when the page has just appeared. The pending
    // paint is forced above, and the click waits until there is an area to hit.
    ASSERT_TRUE(TestDriver::WaitUntil([tiles] { return !tiles->m_tiles[4].link.IsRectEmpty(); }));
    const CRect link = tiles->m_tiles[4].link;
    // The rectangle is in the coordinates of the scrolled content, the click in those of the
    // window. With the link's centre at y = 500 and a scroll position of 120, the click goes to y
    // = 380, four pixels inside the left edge.
    TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetMailKonto().IsConfigured(); }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_TRUE(GetMailKonto().IsConfigured());
    // The typed server with its port must have replaced the host the provider menu filled in
    // before.
    EXPECT_EQ(GetMailKonto().m_smtpHost, host);

    // The password is in the secret store, not in data.ini or the data file.
    EXPECT_EQ(Bytes(DataFolderFile("data.ini")).find("wort-42"), std::string::npos);
    // The counterpart to the search above: the account's section is there, so the password is
    // missing from a file that was really written, not from an empty one.
    EXPECT_NE(Bytes(DataFolderFile("data.ini")).find("MailKonto"), std::string::npos);
    // The secret is filed under a key that the account itself derives, so reading it back with the
    // same account must give the typed password.
    EXPECT_EQ(ReadSecret("mail", GetMailKonto().SecretKey()), CString(SmtpTest::Server::kPasswordCp1252));

    // The send command: the adviser's address, with the documents.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_SENDEN));
        EXPECT_TRUE(d.GetDlgItem(IDC_SENDEN_DOKUMENTE)->IsWindowEnabled());
        EXPECT_EQ(MailItemChecked(d, IDC_SENDEN_DOKUMENTE), 1);
        // The literals are Windows-1252, where \xfc is the u-umlaut. The first word is split
        // because a hex escape takes in all hex digits that follow: "\xfccher" would read the c as
        // part of the number. The second needs no split, as l is no hex digit.
        EXPECT_EQ(MailItemText(d, IDC_SENDEN_DATEI), CString("<h1>B\xfc" "cher M\xfcller.tvl"));
        d.SetDlgItemText(IDC_SENDEN_TO, "berater@example.net");
        EXPECT_FALSE(RenderedPng(&d, "png/mail_send_bookkeeping_dark.png").isNull());
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // The mail as it will go out, to check before sending.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_TO), CString("berater@example.net"));
        // Subject and attachment both carry the package's name, not that of the data file: the "x"
        // at the end shows that the documents were packed in.
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_SUBJECT), CString("B\xfc" "cher M\xfcller.tvlx"));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_ATTACHMENTS), CString("<link>B\xfc" "cher M\xfcller.tvlx</link>"));
        EXPECT_TRUE(d.GetDlgItem(IDC_UNIMAIL_ATTACHMENTS)->IsWindowVisible());
        EXPECT_FALSE(RenderedPng(&d, "png/mail_compose_dark.png").isNull());
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // The confirmation, switched off for the next time.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_MAILOK));
        // Ticking the box is what stores 0 under MsgMailOk, checked at the end of this test. Other
        // tests write that 0 themselves so that this confirmation does not come up and need an
        // answer.
        d.CheckDlgButton(IDC_MAILOK_NOMORE, BST_CHECKED);
        EXPECT_FALSE(RenderedPng(&d, "png/mail_sent_dark.png").isNull());
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Command(kSendFile);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    // The mail is read from a file that the server writes, which may appear a little after the
    // command has returned. Hence the wait, and then the check that no second mail came.
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(2)));

    const CString package = DataFolderFile("B\xfc" "cher M\xfcller.tvlx");
    // Decode gets the mail and the file that should be attached. The line it returns is parted by
    // "|": subject, sender, attachment name, a True, then the text.
    const std::string decoded = SmtpTest::Server::Decode(m_server.Mail(1), ToFsPath(package).string());
    // The comparison covers the part before the mail's text, which begins with "Anlage". The names
    // arrive as UTF-8, so \xfc from the program is \xc3\xbc here. Were "Anlage" missing, find
    // would give npos, substr the whole line, and the comparison would fail.
    EXPECT_EQ(decoded.substr(0, decoded.find("Anlage")),
              "B\xc3\xbc" "cher M\xc3\xbcller.tvlx|Anna M\xc3\xbcller <anna@example.org>|B\xc3\xbc" "cher M\xc3\xbcller.tvlx|True|");
    EXPECT_NE(decoded.find("komprimierte Buchhaltungsdatei mit Dokumenten"), std::string::npos);
    EXPECT_NE(SmtpTest::FileBytes(m_server.Mail(1)).find("X-Envelope-To: berater@example.net"), std::string::npos);
    // OK in the send dialog keeps the typed address as the adviser's. SendDialogWithoutDocuments
    // checks that Cancel does not.
    EXPECT_EQ(GetOptionTable().GetBeraterMail(), CString("berater@example.net"));
    EXPECT_EQ(CStammdaten().GetMsgMailOk(), 0);
    // Neither the data file nor the package carries the password.
    EXPECT_EQ(Bytes(m_book).find("wort-42"), std::string::npos);
    EXPECT_EQ(Bytes(package).find("wort-42"), std::string::npos);
    EXPECT_EQ(Bytes(DataFolderFile("data.ini")).find("wort-42"), std::string::npos);
}

// A mail whose attachment is gone is not sent, and the user is told which file.
TEST_F(MailCommandsTest, MissingAttachmentIsRefusedWithAMessage)
{
    // Sender and server are enough for an account that can send, so the refusal below comes from
    // the attachment and not from the account.
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    TestDriver::PushMessageBoxAnswer(IDOK);
    // No file of this name is ever made. SendMail returns 0 when nothing went out and 1 when the
    // mail was sent.
    EXPECT_EQ(SendMail("berater@example.net", "x", "y", DataFolderFile("weg.tvlx"), CString(), Frame()), 0);
    EXPECT_TRUE(BoxShown(31870));
    EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(1)));
}

// Half an account (a sender without a server) ends with a message, not silently.
TEST_F(MailCommandsTest, MissingSenderDataEndsWithAMessage)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    TestDriver::PushMessageBoxAnswer(IDOK);
    // The attachment exists this time, so what stops the mail is the account without a server. The
    // message number differs from the one for a missing file, and that tells the two refusals
    // apart.
    EXPECT_EQ(SendMail("berater@example.net", "x", "y", m_book, CString(), Frame()), 0);
    EXPECT_TRUE(BoxShown(31871));
}

// An address with an umlaut cannot be confirmed: the dialog says so and stays.
TEST_F(MailCommandsTest, AccountAddressWithUmlautIsRefused)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SMTP_ADDRESS, "j\xfcrgen@example.org");
        // Queued from inside the dialog's answer, because the message box comes up in the middle
        // of the OK that follows.
        TestDriver::PushMessageBoxAnswer(IDOK);
        // Sent, not posted, since the refusal has to be over before the next line looks whether
        // the dialog is still there. Cancel then closes it, which is why EditMailKonto returns
        // false.
        d.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CMailKonto konto;
    EXPECT_FALSE(EditMailKonto(konto, Frame()));
    EXPECT_TRUE(BoxShown(29197));
}

// The compose dialog: a file attached through the file dialog, the first
// removed through its link's menu; the list comes back without it.
TEST_F(MailCommandsTest, ComposeAttachesAndRemovesFiles)
{
    // Neither path gets a file in this test. It is about the list of attachments, and no mail is
    // sent.
    const CString first = DataFolderFile("eins.pdf");
    const CString second = DataFolderFile("zwei.pdf");
    CMailMessage message;
    message.m_to = "a@example.org";
    message.m_attachments = first;
    TestDriver::PushDialogAnswer([second](CDialog& d) {
        TestDriver::PushFileDialogAnswer(second);
        TestDriver::Click(d.GetDlgItem(IDC_UNIMAIL_ATTACH));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return MailItemText(d, IDC_UNIMAIL_ATTACHMENTS).Find("zwei.pdf") >= 0; }));
        // The line shows bare file names, each as a link of its own, with four spaces between
        // them. The message keeps full paths, as the comparison after the dialog shows.
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_ATTACHMENTS), CString("<link>eins.pdf</link>    <link>zwei.pdf</link>"));
        auto* line = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_UNIMAIL_ATTACHMENTS));
        ASSERT_NE(line, nullptr);
        line->UpdateWindow();
        RECT link{};
        // Link 0 is the first file. Its rectangle is not known at once, so the line is repainted
        // and the test waits until GetLinkRect succeeds before it uses the values.
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return line->GetLinkRect(0, &link) != FALSE; }));
        TestDriver::PushPopupMenuChoice("Entfernen");
        // Clicks the middle of the link: with left 10 and right 70, x is 40. The menu opened by
        // the click takes "Entfernen", queued just before.
        TestDriver::ClickAt(line, CPoint((link.left + link.right) / 2, (link.top + link.bottom) / 2));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return MailItemText(d, IDC_UNIMAIL_ATTACHMENTS).Find("eins.pdf") < 0; }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(ComposeMail(message, Frame()));
    // Exactly the second path: removing the first entry must take the separator between the two
    // with it.
    EXPECT_EQ(message.m_attachments, second);
    EXPECT_EQ(message.m_to, CString("a@example.org"));
}

// The print preview's "Pdf-Mail": the shown document as a PDF, checked in
// the compose dialog, goes out as the mail's attachment.
TEST_F(MailCommandsTest, PrintPreviewSendsThePdf)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    // Switches off the confirmation after sending. With it on, another dialog would open for which
    // no answer is queued.
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    // The pages to print are global and shared by all tests, so leftovers are cleared first and
    // this test's own page is cleared at its end.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    g_DruckHoch.AddText("Kassenbericht", CRect(100, 100, 2000, 200), 0, 12, FALSE);
    ASSERT_TRUE(ShowPrintPagePortrait());
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_SUBJECT), CString("dokument.pdf"));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_ATTACHMENTS), CString("<link>dokument.pdf</link>"));
        d.SetDlgItemText(IDC_UNIMAIL_TO, "berater@example.net");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Command(ID_PREVIEW_PDF_MAIL);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    const std::string decoded = SmtpTest::Server::Decode(m_server.Mail(1), ToFsPath(GetTempFile("dokument.pdf")).string());
    // This account has no sender name, so the sender is the bare address, without the "Name
    // <address>" form of the first test. The mail has no text of its own, just the line end.
    EXPECT_EQ(decoded, "dokument.pdf|anna@example.org|dokument.pdf|True|\n");
    g_DruckHoch.Clear();
}

namespace {

/// A booking of today on the cash account, with \p dokument as its document.
void BookWithDocument(const char* text, const char* dokument)
{
    // Goes straight into the store without a booking dialog. An empty document name makes a
    // booking without a document, which the journal test needs for its first half.
    CBuchung b;
    b.m_datum = GetToday();
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 8400;
    b.m_betrag = 11900;
    b.m_ustSatz = 1900;   // the rate DATEV books on the automatic account 8400
    b.m_text = text;
    b.SetDokument(dokument);
    // A failing ASSERT leaves this helper alone; the calling test records the failure and goes on
    // with its next line.
    ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
}

}  // namespace

// The journal's "Senden": the documents of all rows (none selected) go to
// the adviser, a document shared by two bookings once; without any
// document the user is told and nothing is sent.
TEST_F(MailCommandsTest, JournalMailsTheDocumentsOfItsRows)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    // Field 20 of the option table is the one GetBeraterMail reads. It gives the compose dialog
    // its recipient, so the test does not have to type one.
    ASSERT_TRUE(GetOptionTable().SetString(20, "berater@example.net"));

    BookWithDocument("Ohne Beleg", "");
    Command(32790);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageJournal); }));
    TestDriver::PushMessageBoxAnswer(IDOK);
    Command(ID_JOURNAL_DOK_SENDEN);
    // The one row has no document. The journal must say so with this message and must not open the
    // compose dialog.
    EXPECT_TRUE(BoxShown(545));
    EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(1)));

    std::ofstream(ToFsPath(GetDocumentsPath("beleg2.pdf")), std::ios::binary) << "%PDF-1.4 zwei";
    BookWithDocument("Verkauf", "beleg1.pdf");
    BookWithDocument("Verkauf Teil 2", "beleg1.pdf");
    BookWithDocument("Einkauf", "beleg2.pdf");
    // The three bookings went into the store directly while the journal was open, so the journal
    // is called up afresh before its documents are mailed.
    Command(32782);
    Command(32790);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageJournal); }));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_TO), CString("berater@example.net"));
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_SUBJECT).Left(7), CString("Belege "));
        // Three of the four rows name a document, two of them the same one: that makes two links,
        // in the order of the bookings.
        EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_ATTACHMENTS), CString("<link>beleg1.pdf</link>    <link>beleg2.pdf</link>"));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Command(ID_JOURNAL_DOK_SENDEN);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    const std::string mail = SmtpTest::FileBytes(m_server.Mail(1));
    size_t attachments = 0;
    // Counts the attachments in the raw mail. Each search starts one character behind the last
    // hit, so none is counted twice, and the loop ends at npos.
    for (size_t p = mail.find("Content-Disposition: attachment"); p != std::string::npos;
         p = mail.find("Content-Disposition: attachment", p + 1))
        ++attachments;
    EXPECT_EQ(attachments, 2u);
    EXPECT_NE(SmtpTest::Server::Decode(m_server.Mail(1), ToFsPath(GetDocumentsPath("beleg1.pdf")).string()).find("|beleg1.pdf|True|"),
              std::string::npos);
}

// A refused sign-in (535) is said, the account dialog comes back, and with
// the corrected password the mail goes out on the second try.
TEST_F(MailCommandsTest, RefusedSignInOpensTheAccountAndSendsAgain)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    // The account dialog comes up later in this test, and its OK takes over the preset along with
    // the other fields. 4 is the STARTTLS entry.
    GetMailKonto().m_smtpPreset = 4;
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = "falsch";
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    // Used for both tries: the compose dialog opens again after the account has been corrected,
    // and is again confirmed unchanged.
    auto send = [](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
        d.PostMessage(WM_COMMAND, IDOK);
    };
    TestDriver::PushDialogAnswer(send);
    TestDriver::PushMessageBoxAnswer(IDOK);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNISMTPMAIL));
        // The dialog must show the account that was refused, so that the user corrects it instead
        // of starting over.
        EXPECT_EQ(MailItemText(d, IDC_SMTP_PASSWORD), CString("falsch"));
        d.SetDlgItemText(IDC_SMTP_PASSWORD, SmtpTest::Server::kPasswordCp1252);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer(send);
    // The whole exchange happens inside this one call: compose, refusal, account, compose again.
    // The 1 is the result of the second try.
    EXPECT_EQ(SendMail("berater@example.net", "Zweiter Versuch", "", m_book, CString(), Frame()), 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    bool refusalShown = false;
    // Looks through all recorded modal events for a message box whose text has the server's code
    // in it. The text counts here, not the message number.
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        refusalShown |= e.kind == TestDriver::ModalKind::MessageBox && e.text.Find("(535)") >= 0;
    EXPECT_TRUE(refusalShown);
    // A status left from the refused sign-in must be gone once a sign-in has worked.
    EXPECT_EQ(GetMailKonto().m_smtpStatus, 0);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(2)));
    EXPECT_EQ(ReadSecret("mail", GetMailKonto().SecretKey()), CString(SmtpTest::Server::kPasswordCp1252));
}

// The export dialog's "per E-Mail...": the text export and the DATEV batch
// are written into the data folder and mailed to the adviser.
TEST_F(MailCommandsTest, ExportsGoToTheAdviserByMail)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    ASSERT_TRUE(GetOptionTable().SetString(20, "berater@example.net"));
    BookWithDocument("Verkauf", "");
    Command(32790);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageJournal); }));

    // The text export is named after the bookkeeping, so its whole link is known. Of the DATEV
    // file just the start of the name is fixed, hence a prefix.
    struct Case { UINT command; const char* attachmentStart; };
    const Case kCases[] = {{ID_JOURNAL_TEXT, "<link>B\xfc" "cher M\xfcller.txt</link>"},   // text export
                           {ID_JOURNAL_DATEV, "<link>EXTF_"}};                            // DATEV batch
    int mails = 0;
    for (const Case& c : kCases) {
        // The same answer serves both exports: it fills in the two DATEV numbers and presses the
        // button for sending by mail.
        TestDriver::PushDialogAnswer([](CDialog& d) {
            d.SetDlgItemText(IDC_DATEV_BERATER, "12345");
            d.SetDlgItemText(IDC_DATEV_MANDANT, "678");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATEV_MAIL, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_DATEV_MAIL)->GetSafeHwnd()));
        });
        // Filled by the compose dialog's answer through a reference and read after Command() has
        // returned; it must therefore live outside that answer.
        CString attachments;
        TestDriver::PushDialogAnswer([&attachments](CDialog& d) {
            EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_TO), CString("berater@example.net"));
            attachments = MailItemText(d, IDC_UNIMAIL_ATTACHMENTS);
            d.PostMessage(WM_COMMAND, IDOK);
        });
        Command(c.command);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.command;
        // Compares as many characters as the case gives: "<link>EXTF_" has 11, so the first 11 of
        // the shown list must match it.
        EXPECT_EQ(attachments.Left(int(std::strlen(c.attachmentStart))), CString(c.attachmentStart)) << attachments.GetString();
        // The server numbers its mails over the whole test, so the first case waits for Mail(1)
        // and the second for Mail(2).
        ++mails;
        ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(mails)); })) << c.command;
    }
}

// Leaving the address field fills the user name; only a Google address
// fills the server (with the browser sign-in), others leave it to the user;
// a server already given stays.
TEST_F(MailCommandsTest, AccountAddressFillsTheProvidersServer)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SMTP_ADDRESS, " anna@web.de ");
        // Setting the text does not move the focus, so the message for leaving the field is sent
        // by hand. The blanks around the address must not end up in the user name.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_ADDRESS, EN_KILLFOCUS), LPARAM(d.GetDlgItem(IDC_SMTP_ADDRESS)->GetSafeHwnd()));
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString());
        EXPECT_EQ(MailItemText(d, IDC_SMTP_USER), CString("anna@web.de"));
        d.SetDlgItemText(IDC_SMTP_ADDRESS, "anna@gmail.com");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_ADDRESS, EN_KILLFOCUS), LPARAM(d.GetDlgItem(IDC_SMTP_ADDRESS)->GetSafeHwnd()));
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("smtp.gmail.com"));
        EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 2);
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_OAUTH), 1);
        EXPECT_EQ(MailItemText(d, IDC_SMTP_USER), CString("anna@web.de"));   // the user's own stays
        // From here on a server is given. The next Google address must leave it alone, although
        // the one before filled the empty field.
        d.SetDlgItemText(IDC_SMTP_HOST, "smtp.web.de");
        d.SetDlgItemText(IDC_SMTP_ADDRESS, "kasse@googlemail.com");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_ADDRESS, EN_KILLFOCUS), LPARAM(d.GetDlgItem(IDC_SMTP_ADDRESS)->GetSafeHwnd()));
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("smtp.web.de"));
        // Port 465 with SSL ticks the SSL box.
        d.GetDlgItem(IDC_SMTP_PRESET)->SendMessage(CB_SETCURSEL, 2);
        // Selecting an entry with CB_SETCURSEL does not notify the parent. Without this message
        // the dialog would not learn of the change and the SSL box would stay as it was.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_PRESET, CBN_SELCHANGE), LPARAM(d.GetDlgItem(IDC_SMTP_PRESET)->GetSafeHwnd()));
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_SSL), 1);
        d.SetDlgItemText(IDC_SMTP_ADDRESS, "anna@web.de");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    CMailKonto konto;
    ASSERT_TRUE(EditMailKonto(konto, Frame()));
    EXPECT_EQ(konto.m_smtpHost, CString("smtp.web.de"));
    EXPECT_EQ(konto.m_smtpPreset, 2);
    // Preset 2 must come out of the dialog as a connection encrypted from its first byte, not one
    // that switches over with STARTTLS.
    EXPECT_TRUE(konto.UsesImplicitTls());
}

// The sending account's provider list comes from the maker's web service
// ("provider.php", https only, the server verified), once per dialog; when
// it cannot be had, the built-in presets serve.
class SmtpProviderListTest : public AppTest
{
protected:
    // The HTTPS server is a member and already listens when SetUp begins. Its certificate is
    // written into the test's folder, which needs AppTest::SetUp first, and then named as the file
    // to check servers against.
    void SetUp() override
    {
        AppTest::SetUp();
        m_server.WriteCa(m_folders.Path("provider-ca.pem").GetString());
        SetMailCaFile(m_folders.Path("provider-ca.pem"));
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
        GetMailKonto() = CMailKonto();
    }
    void TearDown() override
    {
        SetMailCaFile("");
        GetMailKonto() = CMailKonto();
        AppTest::TearDown();
    }
    /// Clicks "Provider..." choosing \p name; the menu's items go to \p items.
    static void ChooseProvider(CDialog& d, const CString& name, CString& items)
    {
        // The hook sees the menu's text when the menu opens, so it is set before the click. It
        // holds a reference to the caller's string and is therefore taken off again before this
        // function returns.
        TestDriver::SetModalHook([&items](const TestDriver::ModalEvent& e) {
            if (e.kind == TestDriver::ModalKind::PopupMenu)
                items = e.text;
        });
        TestDriver::PushPopupMenuChoice(name);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_HINT, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_SMTP_HINT)->GetSafeHwnd()));
        TestDriver::SetModalHook(nullptr);
    }
    static void LeaveAddress(CDialog& d, const char* address)
    {
        d.SetDlgItemText(IDC_SMTP_ADDRESS, address);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SMTP_ADDRESS, EN_KILLFOCUS), LPARAM(d.GetDlgItem(IDC_SMTP_ADDRESS)->GetSafeHwnd()));
    }
    // Runs the given steps in an open account dialog and cancels it, so EditMailKonto returns
    // false and nothing from one round carries over into the next.
    void InDialog(std::function<void(CDialog&)> inside)
    {
        TestDriver::PushDialogAnswer([inside](CDialog& d) {
            inside(d);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        CMailKonto konto;
        EXPECT_FALSE(EditMailKonto(konto, Frame()));
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }

    // The body the server sends. It is declared before m_server because the server's thread reads
    // it: members are destroyed in reverse order, so the server has joined its thread before this
    // string goes. Change it just between requests. The entries differ on purpose: a port as text
    // or number, "auth" as 1, 0 or absent.
    std::string m_reply =
        "{\"gmail\":{\"name\":\"Google Mail\",\"smtp\":{\"url\":\"smtp.google.example\",\"port\":\"465\","
        "\"ssl\":1,\"tls\":0},\"auth\":1},"
        "\"posteo\":{\"name\":\"Posteo\",\"smtp\":{\"url\":\"posteo.de\",\"port\":587,\"ssl\":0,\"tls\":1},"
        "\"auth\":0},"
        "\"eigen\":{\"name\":\"Eigener Server\",\"smtp\":{\"url\":\"mail.eigen.example\",\"port\":2525,\"ssl\":1,"
        "\"tls\":0}}}";
    // The handler runs on the server's thread and reads m_reply anew for each request. Any path
    // but the list's gets a 404, which the "not found" case below makes use of.
    LocalHttpsServer m_server{[this](const std::string& path) {
        return path == "/provider.php" ? HttpsTestReply{200, m_reply} : HttpsTestReply{404, "nicht da"};
    }};
};

// The list uses host names that the built-in presets do not have, so a filled-in field shows where
// it came from: smtp.google.example is from the service, smtp.gmail.com would be built in.
TEST_F(SmtpProviderListTest, TheMakersListFillsTheServerAndOnlyGoogleByAddress)
{
    CStammdaten().WriteLocal("ProviderUrl", m_server.Url("/provider.php").c_str());
    CString items;
    InDialog([&](CDialog& d) {
        LeaveAddress(d, "anna@posteo.de");   // no provider by its address
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString());
        LeaveAddress(d, "kasse@gmail.com");
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("smtp.google.example"));
        // Port 465 with "ssl" 1 leads to preset 2 and a ticked SSL box, and "auth" 1 to the
        // browser sign-in. Choosing Posteo next, with 587, "tls" 1 and "auth" 0, must turn these
        // to preset 4 and no browser sign-in.
        EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 2);
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_SSL), 1);
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_OAUTH), 1);
        ChooseProvider(d, "Posteo", items);
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("posteo.de"));
        EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 4);
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_OAUTH), 0);
        // A port of its own: host and SSL change, the preset stays.
        CString again;
        // This menu's items go into a string of their own, so that "items" keeps those of the
        // first menu for the checks after the dialog.
        ChooseProvider(d, "Eigener Server", again);
        EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("mail.eigen.example"));
        EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 4);
        EXPECT_EQ(MailItemChecked(d, IDC_SMTP_SSL), 1);
    });
    EXPECT_NE(items.Find("Google Mail"), -1) << items.GetString();
    EXPECT_NE(items.Find("Eigener Server"), -1);
    // The list from the service replaces the built-in one and is not added to it.
    EXPECT_EQ(items.Find("GMX"), -1);
    // Two addresses and two menus used the list, yet there is one request. The next line wants the
    // request to begin with this path; the blank behind it rules out a longer one.
    ASSERT_EQ(m_server.RequestTexts().size(), 1u);   // once per dialog
    EXPECT_EQ(m_server.RequestTexts()[0].find("GET /provider.php "), 0u);
}

// Each case breaks the fetch in a different way and then expects the same built-in values, both by
// address and from the menu.
TEST_F(SmtpProviderListTest, WithoutTheListTheBuiltInPresetsServe)
{
    struct Case { const char* what; std::string url; std::string reply; };
    // The replies are copied here, while m_reply still holds the good list, so setting it in the
    // loop does not change later cases. The last case adds 1 MiB of blanks: the JSON stays valid,
    // and its size alone is the reason to refuse it.
    const std::vector<Case> cases = {
        {"server down", "https://127.0.0.1:" + std::to_string(ImapTest::FreePort()) + "/provider.php", m_reply},
        {"not found", m_server.Url("/fehlt.php"), m_reply},
        {"no list", m_server.Url("/provider.php"), "<html>Wartungsarbeiten</html>"},
        {"an array", m_server.Url("/provider.php"), "[{\"name\":\"Einzeln\"}]"},
        {"plain http", "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/provider.php", m_reply},
        {"past its limit", m_server.Url("/provider.php"), m_reply + std::string(1024 * 1024, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No dialog is open at this point, so no request can be reading the string while it
        // changes.
        m_reply = c.reply;
        CStammdaten().WriteLocal("ProviderUrl", c.url.c_str());
        CString items;
        InDialog([&](CDialog& d) {
            LeaveAddress(d, "kasse@gmail.com");
            EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("smtp.gmail.com"));
            EXPECT_EQ(MailItemChecked(d, IDC_SMTP_OAUTH), 1);
            ChooseProvider(d, "GMX", items);
            EXPECT_EQ(MailItemText(d, IDC_SMTP_HOST), CString("mail.gmx.net"));
            EXPECT_EQ(ComboIndex(d, IDC_SMTP_PRESET), 4);
        });
        // "Strato" is in the built-in menu and "Google Mail" just in the service's list; together
        // they show which of the two was offered.
        EXPECT_NE(items.Find("Strato"), -1) << items.GetString();
        EXPECT_EQ(items.Find("Google Mail"), -1);
    }
}

// Without documents the box is off and cannot be ticked; Cancel keeps the
// adviser's address as it was.
TEST_F(MailCommandsTest, SendDialogWithoutDocuments)
{
    // Takes away the single document SetUp made. The box then has nothing to offer: it is
    // disabled, unticked and names 0 MB.
    std::filesystem::remove(ToFsPath(GetDocumentsPath("beleg1.pdf")));
    ASSERT_TRUE(GetOptionTable().SetString(20, "alt@example.net"));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(MailItemText(d, IDC_SENDEN_TO), CString("alt@example.net"));
        EXPECT_FALSE(d.GetDlgItem(IDC_SENDEN_DOKUMENTE)->IsWindowEnabled());
        EXPECT_EQ(MailItemChecked(d, IDC_SENDEN_DOKUMENTE), 0);
        EXPECT_EQ(MailItemText(d, IDC_SENDEN_DOKUMENTE), CString("Mit Dokumenten senden (0 MB)"));
        d.SetDlgItemText(IDC_SENDEN_TO, "neu@example.net");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    Command(kSendFile);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    // The address typed before Cancel must not have been stored.
    EXPECT_EQ(GetOptionTable().GetBeraterMail(), CString("alt@example.net"));
    EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(1)));
}

// A send that does not go out takes back the package it made beside the
// bookkeeping: the mail cancelled in its compose dialog, or refused for half
// an account. A package that lay there before the run stays.
TEST_F(MailCommandsTest, AFailedSendLeavesNoPackageBehind)
{
    struct Case {
        bool fullAccount;     // false: a sender without a server, refused with a message
        bool packageBefore;   // a package of that name lay there already
    };
    // In order: cancelled with no earlier package, refused for half an account, and cancelled with
    // an earlier package in place.
    const Case kCases[] = {{true, false}, {false, false}, {true, true}};
    const CString package = DataFolderFile("B\xfc" "cher M\xfcller.tvlx");
    for (const Case& c : kCases) {
        // Clears what the case before has shown. Otherwise the message from the second case would
        // still count in the third, where it must not appear.
        TestDriver::Reset();
        // Gives each case the same start. Removing a file that is not there is no error for this
        // function.
        std::filesystem::remove(ToFsPath(package));
        if (c.packageBefore)
            std::ofstream(ToFsPath(package), std::ios::binary) << "PK alt";
        GetMailKonto() = CMailKonto();
        GetMailKonto().m_senderAddress = "anna@example.org";
        if (c.fullAccount)
            GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
        TestDriver::PushDialogAnswer([](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_SENDEN));
            EXPECT_EQ(MailItemChecked(d, IDC_SENDEN_DOKUMENTE), 1);
            d.SetDlgItemText(IDC_SENDEN_TO, "berater@example.net");
            d.PostMessage(WM_COMMAND, IDOK);
        });
        if (c.fullAccount) {
            // The package is attached, then the mail is cancelled.
            TestDriver::PushDialogAnswer([&package](CDialog& d) {
                EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
                // The package must exist while the mail is being composed. That makes its absence
                // afterwards a removal and not a package that was never made.
                EXPECT_TRUE(FileExists(package));
                EXPECT_EQ(MailItemText(d, IDC_UNIMAIL_ATTACHMENTS), CString("<link>B\xfc" "cher M\xfcller.tvlx</link>"));
                d.PostMessage(WM_COMMAND, IDCANCEL);
            });
        } else {
            TestDriver::PushMessageBoxAnswer(IDOK);
        }
        Command(kSendFile);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.fullAccount << c.packageBefore;
        // The message about the account belongs to the half account and to that case alone.
        EXPECT_EQ(c.fullAccount, !BoxShown(31871));
        // Covers both directions: a package made by this run is gone, and one that was there
        // before is still there.
        EXPECT_EQ(FileExists(package), c.packageBefore) << c.fullAccount << c.packageBefore;
        EXPECT_TRUE(FileExists(m_book));
        EXPECT_TRUE(FileExists(GetDocumentsPath("beleg1.pdf")));
        EXPECT_FALSE(SmtpTest::Exists(m_server.Mail(1)));
    }
}

// The copy of sent mail: the account as stored in data.ini names an IMAP
// server and folder; a mail sent from the print preview then lands in that
// folder, and the IMAP password stays out of data.ini.
TEST_F(MailCommandsTest, SentMailLandsInTheImapSentFolder)
{
    ImapTest::Server imap;
    ASSERT_TRUE(imap.Start()) << "Dovecot did not start";
    const CString bundle = DataFolderFile("mail-ca.pem");
    // The two servers have certificates of their own, but one file is set for both. PEM allows
    // several certificates one after the other, so the two are joined.
    ASSERT_TRUE(WriteFileAtomic(bundle, SmtpTest::FileBytes(m_server.CertFile()) + ImapTest::FileBytes(imap.CertFile())));
    SetMailCaFile(bundle);
    CMailKonto stored;
    stored.m_senderAddress = "anna@example.org";
    stored.m_smtpHost.Format("localhost:%d", m_server.Port());
    stored.m_smtpUser = SmtpTest::Server::kUser;
    stored.m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    stored.m_imapHost.Format("localhost:%d", imap.StartTlsPort());
    stored.m_imapPreset = 1;   // 143 with STARTTLS
    stored.m_imapUser = ImapTest::Server::kUser;
    stored.m_imapPassword = ImapTest::Server::kPassword;
    stored.m_imapFolder = "Sent";
    ASSERT_TRUE(stored.Save());
    EXPECT_EQ(Bytes(DataFolderFile("data.ini")).find(ImapTest::Server::kPassword), std::string::npos);
    // As at start-up: the account is read back from data.ini and the secret store.
    GetMailKonto() = CMailKonto();
    // Emptying the account first makes sure that the values checked next come from storage and are
    // not left over in memory.
    GetMailKonto().Load();
    EXPECT_EQ(GetMailKonto().m_imapFolder, CString("Sent"));
    EXPECT_EQ(GetMailKonto().m_imapPassword, CString(ImapTest::Server::kPassword));
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    // The folder is empty at the start, so the single mail found later is the copy of this one.
    ASSERT_TRUE(imap.Mails("Sent").empty());

    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    g_DruckHoch.AddText("Kassenbericht", CRect(100, 100, 2000, 200), 0, 12, FALSE);
    ASSERT_TRUE(ShowPrintPagePortrait());
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_UNIMAIL));
        d.SetDlgItemText(IDC_UNIMAIL_TO, "berater@example.net");
        d.SetDlgItemText(IDC_UNIMAIL_SUBJECT, "Kassenbericht M\xe4rz");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Command(ID_PREVIEW_PDF_MAIL);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    // Delivery and filing the copy are separate steps on separate servers, so the copy is waited
    // for on its own.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return imap.Mails("Sent").size() == 1; }));
    const std::string copy = imap.Mails("Sent")[0];
    EXPECT_NE(copy.find("berater@example.net"), std::string::npos);
    // Just the word with the umlaut is encoded. "M\xe4rz" is 4D C3 A4 72 7A in UTF-8; the first
    // three bytes give "TcOk" and the last two "cno=", which together make "TcOkcno=".
    EXPECT_NE(copy.find("Subject: Kassenbericht =?UTF-8?B?TcOkcno=?="), std::string::npos) << copy.substr(0, 600);
    EXPECT_NE(copy.find("dokument.pdf"), std::string::npos);
    g_DruckHoch.Clear();
}

// The PDF preview of a receipt: "Drucken" prints its pages, "Senden" mails
// the file as the attachment, its name as subject and text, to the
// recipient the user types into the mail dialog.
TEST_F(MailCommandsTest, ThePdfPreviewPrintsAndSendsItsFile)
{
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", m_server.Port());
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    const CString beleg = GetDocumentsPath("quittung.pdf");
    {
        // Makes a real two-page PDF, as the preview has to draw and print it. The page of 595 by
        // 842 points is A4, and the black box gives each page something to see.
        CPdfWriter w;
        w.BeginDocument(595, 842);
        for (int page = 0; page < 2; ++page) {
            w.FillBox(RGB(0, 0, 0), 60, 300, 535, 500);
            w.NewPage();
        }
        w.ClosePage();
        ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(beleg));
    }
    const CString gedruckt = m_folders.Path("gedruckt.pdf");
    // Collected inside the dialogs and checked after the preview has closed, so they are declared
    // out here and captured by reference.
    CString titel, betreff, an, anlagen;
    QImage bild;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* preview = dynamic_cast<CPreviewDlg*>(&d);
        ASSERT_NE(preview, nullptr);
        titel = GetPlainWindowText(d.GetDlgItem(IDC_PDFPREVIEW_TITLE));
        bild = RenderedPng(&d, "png/pdf_preview_send.png");
        auto* bar = dynamic_cast<CButtonBar*>(d.GetDlgItem(IDC_PDFPREVIEW_BAR));
        ASSERT_NE(bar, nullptr);
        // The clicks below aim at the button rectangles, so the layout is worked out first.
        bar->LayoutButtons();
        TestDriver::PushPrintDialogAnswer({true, gedruckt});
        TestDriver::ClickAt(bar, bar->m_rects[0].CenterPoint());   // "Drucken"
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(gedruckt); }));
        // Queued from inside the preview's answer and after the print is done: the mail dialog
        // opens on top of the preview while that is still open.
        TestDriver::PushDialogAnswer([&](CDialog& mail) {
            EXPECT_EQ(mail.m_nIDTemplate, UINT(IDD_UNIMAIL));
            an = MailItemText(mail, IDC_UNIMAIL_TO);
            betreff = MailItemText(mail, IDC_UNIMAIL_SUBJECT);
            anlagen = MailItemText(mail, IDC_UNIMAIL_ATTACHMENTS);
            mail.SetDlgItemText(IDC_UNIMAIL_TO, "berater@example.net");
            mail.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::ClickAt(bar, bar->m_rects[1].CenterPoint());   // "Senden"
        // A subject that is no longer empty is the sign that the mail dialog has been up and was
        // read. The preview is closed after that.
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !betreff.IsEmpty(); }));
        d.EndDialog(IDCANCEL);
    });
    ShowPdfPreview(beleg, Frame());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_NE(titel.Find("quittung.pdf"), -1) << titel;
    ASSERT_FALSE(bild.isNull());
    std::string printed;
    ASSERT_TRUE(ReadWholeFile(gedruckt, printed));
    EXPECT_EQ(printed.compare(0, 5, "%PDF-"), 0);
    // The preview knows no recipient, so the field starts empty and the answer types one in.
    EXPECT_EQ(an, "");
    EXPECT_EQ(betreff, "quittung.pdf");
    EXPECT_EQ(anlagen, "<link>quittung.pdf</link>");
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(m_server.Mail(1)); }));
    const std::string decoded = SmtpTest::Server::Decode(m_server.Mail(1), ToFsPath(beleg).string());
    // rfind with position 0 can match at the very start alone, so this asks whether the line
    // begins with the subject. The next check wants the file name again as attachment and as text.
    EXPECT_EQ(decoded.rfind("quittung.pdf|", 0), 0u) << decoded;
    EXPECT_NE(decoded.find("|quittung.pdf|True|quittung.pdf"), std::string::npos) << decoded;
}
