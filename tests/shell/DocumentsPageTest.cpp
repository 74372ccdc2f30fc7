// The documents inbox (page 16) in the running program, against a real IMAP
// server on loopback (Dovecot, tests/mail/ImapTestServer.h): the mailbox is
// set up in the account dialog, mails with PDF receipts are fetched, a
// blocked sender's mail goes straight to the removed tab, a document is
// assigned to the booking of its amount and date, another becomes a new
// booking, and a sender is blocked from the page.
#include "../mail/ImapTestServer.h"
#include "../mail/MissingMimeModule.h"
#include "../mail/TestMails.h"
#include "AppFixture.h"
#include "LocalHttpsServer.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/Buchung.h"
#include "cashbook/JournalDlg.h"
#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/UniBoxDlg.h"
#include "documents/ImapCache.h"
#include "documents/ImapKonto.h"
#include "documents/ImapMail.h"
#include "foundation/MailKonto.h"
#include "platform/Cp1252.h"
#include "shell/DocumentsDlg.h"
#include "shell/DocumentsDlgs.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "foundation/Stammdaten.h"
#include "resources/resource.h"

namespace {

using TestMails::Attachment;

std::vector<ImapMail> StoredMails()
{
    std::vector<ImapMail> all;
    ImapMail mail;
    while (mail.ReadNext())
        all.push_back(mail);
    return all;
}

const ImapMail* FindMail(const std::vector<ImapMail>& mails, const CString& attachment)
{
    for (const ImapMail& m : mails)
        if (m.m_attachment == attachment)
            return &m;
    return nullptr;
}

std::vector<CBuchung> StoredBookings()
{
    std::vector<CBuchung> all;
    CBuchung b;
    while (b.ReadNext())
        all.push_back(b);
    return all;
}

class DocumentsPageTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(m_server.Start()) << "Dovecot did not start";
        SetMailCaFile(m_server.CertFile().c_str());
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        m_kasse = GetOptionTable().GetKassenkonto();
        CKonto konto;
        while (konto.ReadNext())
            if (konto.m_art == CKonto::ART_AUSGABE && m_aufwand == 0)
                m_aufwand = konto.m_nummer;
        ASSERT_GT(m_aufwand, 0);
        m_pdfRechnung = TestMails::ReceiptPdf({"Bueroversand GmbH", "Rechnung Nr. 2026-117", "Rechnungsdatum: 10.03.2026",
                                               "Nettobetrag 100,00 EUR", "MwSt 19% 19,00 EUR", "Gesamtbetrag 119,00 EUR",
                                               "Bei Zahlung bis 17.03.2026 2 % Skonto, zahlbar bis 24.03.2026"});
        m_pdfQuittung = TestMails::ReceiptPdf({"Papeterie Mueller", "Quittung", "Datum: 05.03.2026",
                                               "Summe 47,60 EUR", "enthaltene MwSt 19% 7,60 EUR"});
        ASSERT_FALSE(m_pdfRechnung.empty());
    }
    void TearDown() override
    {
        SetMailCaFile("");
        AppTest::TearDown();
    }
    DocumentsDlg* Documents() const
    {
        return Frame() ? dynamic_cast<DocumentsDlg*>(Frame()->GetShownPage()) : nullptr;
    }
    /// Where a rendered picture goes: TV_PNG_DIR when set (to look at it), else the test's folder.
    std::string Png(const char* name) const
    {
        const char* dir = std::getenv("TV_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : std::string(m_folders.Path(name).GetString());
    }
    CNewListCtrl6* List() const { return Documents() ? Documents()->GetList() : nullptr; }
    int Rows() const { return List() ? List()->GetItemCount() : -1; }
    int RowOf(const CString& attachment) const
    {
        for (int r = 0; List() && r < List()->GetItemCount(); ++r)
            if (List()->GetCellText(r, 1) == attachment)
                return r;
        return -1;
    }
    void Select(int row)
    {
        ASSERT_GE(row, 0);
        List()->EnsureVisible(row, TRUE);
    }
    /// The account dialog filled as a user types it in.
    void SetUpAccountInDialog()
    {
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            EXPECT_GT(RenderedPng(&d, Png("mailkontoex.png").c_str()).width(), 0);
            d.SetDlgItemText(IDC_MAILKONTOEX_ADDRESS, "belege@example.de");
            d.SetDlgItemText(IDC_MAILKONTOEX_HOST, "localhost");
            d.SetDlgItemText(IDC_MAILKONTOEX_PORT, std::to_string(m_server.Port()).c_str());
            d.CheckDlgButton(IDC_MAILKONTOEX_SSL, BST_CHECKED);
            d.SetDlgItemText(IDC_MAILKONTOEX_USER, ImapTest::Server::kUser);
            d.SetDlgItemText(IDC_MAILKONTOEX_PASSWORD, ImapTest::Server::kPassword);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            if (d.IsWindowVisible()) {
                ADD_FAILURE() << "the account dialog refused the input";
                d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
        Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_ACCOUNT, 0);
    }
    void Refresh()
    {
        Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_REFRESH, 0);
    }
    /// 200 mails: a PDF receipt in the 8th, 48th, ... (five), a photo in
    /// every tenth other, a plain text in the rest.
    void DeliverTwoHundredMails()
    {
        for (int i = 0; i < 200; ++i) {
            std::vector<Attachment> attachments;
            if (i % 40 == 7)
                attachments.push_back({"Rechnung-" + std::to_string(i) + ".pdf", "application/pdf", m_pdfRechnung});
            else if (i % 10 == 3)
                attachments.push_back({"Foto.jpg", "image/jpeg", std::string(4000, 'x')});
            m_server.Deliver(TestMails::Mail("Shop <shop@example.de>", "Mail " + std::to_string(i),
                                             "Fri, 13 Mar 2026 10:00:00 +0100", attachments));
        }
    }

    ImapTest::Server m_server;
    int32_t m_kasse = 0;
    int32_t m_aufwand = 0;
    std::string m_pdfRechnung, m_pdfQuittung;
};

TEST_F(DocumentsPageTest, MailedReceiptsAreFetchedAssignedBookedAndSendersBlocked)
{
    // An open booking of the receipt's amount, two days after the mail.
    CBuchung offen;
    offen.m_datum = CDatum(12, 3, 2026);
    offen.m_finanzkonto = m_kasse;
    offen.m_gegenkonto = m_aufwand;
    offen.m_betrag = -11900;
    offen.m_ustSatz = 1900;
    offen.m_text = "Druckerpapier";
    ASSERT_TRUE(GetMainStore().InsertRecord(offen, true));

    m_server.Deliver(TestMails::Mail("Newsletter <News@Werbung.de>", "Angebote der Woche", "Mon, 09 Mar 2026 08:00:00 +0100",
                                     {{"Prospekt.pdf", "application/pdf", m_pdfQuittung}}));
    m_server.Deliver(TestMails::Mail("Bueroversand <rechnung@bueroversand.de>", "Ihre Rechnung 2026-117",
                                     "Tue, 10 Mar 2026 09:05:00 +0100",
                                     {{"Rechnung.pdf", "application/pdf", m_pdfRechnung},
                                      {"Logo.jpg", "image/jpeg", "JPEGDATA"}}));
    m_server.Deliver(TestMails::Mail("=?utf-8?q?Papeterie_M=C3=BCller?= <info@papeterie.de>", "Quittung M\xc3\xa4rz",
                                     "Thu, 05 Mar 2026 17:45:00 +0100",
                                     {{"Quittung B\xc3\xbc" "robedarf.pdf", "application/pdf", m_pdfQuittung}}));

    Command(33123);   // "E-Mails"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    EXPECT_EQ(Page(), UINT(kPageDocuments));
    EXPECT_EQ(Rows(), 0);

    // The newsletter's sender is blocked in the list of blocked senders.
    TestDriver::PushDialogAnswer([this](CDialog& list) {
        TestDriver::PushDialogAnswer([this](CDialog& one) {
            one.SetDlgItemText(IDC_IMAPFILTER_ADDRESS, "kein-gueltiger-absender");
            one.SendMessage(WM_COMMAND, IDOK, 0);   // refused: the dialog stays
            EXPECT_TRUE(one.IsWindowVisible());
            one.SetDlgItemText(IDC_IMAPFILTER_ADDRESS, "News@Werbung.DE");
            EXPECT_GT(RenderedPng(&one, Png("imapfilter.png").c_str()).width(), 0);
            one.SendMessage(WM_COMMAND, IDOK, 0);
        });
        list.SendMessage(WM_COMMAND, IDC_IMAPFILTERLIST_ADD, 0);
        const QImage picture = RenderedPng(&list, Png("imapfilterlist.png").c_str());
        EXPECT_GT(picture.width(), 0);
        list.SendMessage(WM_COMMAND, IDOK, 0);
    });
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_BLOCKED, 0);
    {
        ImapFilter filter;
        ASSERT_TRUE(filter.ReadNext());
        EXPECT_EQ(filter.m_address, "news@werbung.de");
        filter.EndIteration();
    }

    SetUpAccountInDialog();
    CImapKonto stored;
    stored.Load(GetOptionTable().GetImapKonto());
    EXPECT_EQ(stored.m_host, "localhost");
    EXPECT_EQ(stored.m_password, ImapTest::Server::kPassword);   // from the secret store
    EXPECT_EQ(GetOptionTable().GetImapKonto().Find(ImapTest::Server::kPassword), -1);

    TestDriver::PushDialogAnswer([](CDialog&) {});   // the progress dialog ends by itself
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 2; })) << Rows();
    const CString quittung = Cp("Quittung Bürobedarf.pdf");
    EXPECT_GE(RowOf("Rechnung.pdf"), 0);
    EXPECT_GE(RowOf(quittung), 0);
    std::vector<ImapMail> mails = StoredMails();
    ASSERT_EQ(mails.size(), 3u);
    const ImapMail* prospekt = FindMail(mails, "Prospekt.pdf");
    ASSERT_NE(prospekt, nullptr);
    EXPECT_EQ(prospekt->m_removed, 1);   // blocked sender
    const ImapMail* rechnung = FindMail(mails, "Rechnung.pdf");
    ASSERT_NE(rechnung, nullptr);
    EXPECT_EQ(rechnung->m_betrag, 11900);
    EXPECT_EQ(rechnung->m_mwst, 1900);
    EXPECT_EQ(rechnung->m_belegDatum, CDatum(10, 3, 2026));   // the invoice's date, not a term's
    EXPECT_EQ(rechnung->m_candidateId, static_cast<int32_t>(offen.GetId()));
    EXPECT_TRUE(m_server.AllUnread());
    {
        const QImage page = RenderedPng(Documents(), Png("documents.png").c_str());
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(Documents()->GetDlgItem(IDC_DOCUMENTS_HEAD)->GetWindowTextString(), "<h1>belege@example.de / Posteingang");
        // The first row is drawn below the header, the rest of the list is empty white.
        EXPECT_EQ(ColourAtBottomRight(page, Documents(), List()).lightness(), 255);
        EXPECT_EQ(List()->GetCellText(RowOf("Rechnung.pdf"), 4), "119,00");
    }

    // The preview of the receipt, closed again.
    TestDriver::PushDialogAnswer([this](CDialog& preview) {
        EXPECT_TRUE(preview.GetDlgItem(IDC_DOCSHOW_REMOVE)->IsWindowVisible());
        EXPECT_FALSE(preview.GetDlgItem(IDC_DOCSHOW_RESTORE)->IsWindowVisible());
        const QImage picture = RenderedPng(&preview, Png("documentshow.png").c_str());
        ASSERT_FALSE(picture.isNull());
        // The receipt's text is drawn in the view: dark pixels inside it.
        CWnd* view = preview.GetDlgItem(IDC_DOCSHOW_VIEW);
        CRect area;
        view->GetClientRect(&area);
        int dark = 0;
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; x += 2) {
                const QColor c = ColourAt(picture, &preview, view, CPoint(x, y));
                dark += c.isValid() && c.lightness() < 80;
            }
        EXPECT_GT(dark, 20);
        preview.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Select(RowOf("Rechnung.pdf"));
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_SHOW, 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // Automatic assignment: the receipt goes to the booking of its amount.
    TestDriver::PushMessageBoxAnswer(IDOK);
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_AUTO, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 1; }));
    CBuchung assigned;
    ASSERT_TRUE(GetMainStore().LoadRecord(assigned, offen.GetId()));
    EXPECT_FALSE(assigned.GetDokument().IsEmpty());
    mails = StoredMails();
    EXPECT_EQ(FindMail(mails, "Rechnung.pdf")->m_buchungId, static_cast<int32_t>(offen.GetId()));

    // A new booking from the other receipt: the cash account, then the entry dialog.
    const size_t bookingsBefore = StoredBookings().size();
    TestDriver::PushDialogAnswer([this](CDialog& choose) {
        choose.SetDlgItemText(IDC_SELECT_KONTO, std::to_string(m_kasse).c_str());
        choose.SendMessage(WM_COMMAND, IDOK, 0);
    });
    TestDriver::PushDialogAnswer([this](CDialog& entry) {
        EXPECT_EQ(entry.GetDlgItem(IDC_BE_DATUM)->GetWindowTextString(), "05.03.2026");
        entry.SetDlgItemText(IDC_BE_KONTO, std::to_string(m_aufwand).c_str());
        entry.SendMessage(WM_COMMAND, IDOK, 0);
    });
    Select(RowOf(quittung));
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_NEW_BOOKING, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 0; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    const std::vector<CBuchung> bookings = StoredBookings();
    ASSERT_EQ(bookings.size(), bookingsBefore + 1);
    const CBuchung& neu = bookings.back();
    EXPECT_EQ(neu.m_betrag, -4760);
    EXPECT_EQ(neu.m_finanzkonto, m_kasse);
    EXPECT_EQ(neu.m_gegenkonto, m_aufwand);
    EXPECT_EQ(neu.m_datum, CDatum(5, 3, 2026));
    EXPECT_FALSE(neu.GetDokument().IsEmpty());
    EXPECT_EQ(FindMail(StoredMails(), quittung)->m_buchungId, static_cast<int32_t>(neu.GetId()));

    // A sender blocked from the page: its mail leaves the list, and so does
    // its next one.
    m_server.Deliver(TestMails::Mail("Shop <Angebote@Shop.example>", "Rabatt", "Fri, 13 Mar 2026 10:00:00 +0100",
                                     {{"Rabatt.pdf", "application/pdf", m_pdfQuittung}}));
    TestDriver::PushDialogAnswer([](CDialog&) {});
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 1; }));
    Select(0);
    TestDriver::PushMessageBoxAnswer(IDOK);
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_IGNORE, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 0; }));
    BlockedMailArray blocked;
    blocked.Load();
    EXPECT_TRUE(blocked.IsBlocked("angebote@shop.example"));
    m_server.Deliver(TestMails::Mail("Shop <angebote@shop.example>", "Noch mehr Rabatt", "Sat, 14 Mar 2026 10:00:00 +0100",
                                     {{"Rabatt2.pdf", "application/pdf", m_pdfQuittung}}));
    TestDriver::PushDialogAnswer([](CDialog&) {});
    Refresh();
    EXPECT_TRUE(TestDriver::WaitUntil([this] { return FindMail(StoredMails(), "Rabatt2.pdf") != nullptr; }));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An inbox of 200 mails of which 5 carry a PDF: the first refresh reads
// headers and body structures and downloads only the five PDFs; the second
// reads no body at all (the server's own count). The refresh runs on a
// worker behind the progress dialog: the page is drawn meanwhile. No mail
// is marked read.
TEST_F(DocumentsPageTest, ASecondRefreshFetchesNoBody)
{
    DeliverTwoHundredMails();
    Command(33123);   // "E-Mails"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    SetUpAccountInDialog();

    bool answered = false;
    TestDriver::PushDialogAnswer([this, &answered](CDialog& progress) {
        // The progress dialog is up and the page still has none of the new
        // mails: they are being fetched on the worker while this thread
        // draws the page.
        answered = true;
        EXPECT_EQ(Rows(), 0);
        const QImage page = RenderedPng(Documents(), Png("documents_refreshing.png").c_str());
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(Documents()->GetDlgItem(IDC_DOCUMENTS_HEAD)->GetWindowTextString(),
                  "<h1>belege@example.de / Posteingang");
        EXPECT_EQ(ColourAtBottomRight(page, Documents(), List()).lightness(), 255);   // the empty list, drawn
        EXPECT_TRUE(progress.IsWindowVisible());
    });
    Refresh();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 5; })) << Rows();
    for (int i = 7; i < 200; i += 40)
        EXPECT_GE(RowOf(("Rechnung-" + std::to_string(i) + ".pdf").c_str()), 0) << i;
    int ended = 0;
    // The fetching session ends when the analysis selects the folder anew.
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        m_server.EndedSessionsSum("fetch_body_count", &ended);
        return ended >= 2;
    })) << m_server.Log();
    const int firstBodies = m_server.EndedSessionsSum("fetch_body_count");
    EXPECT_GE(firstBodies, 5) << m_server.Log();
    EXPECT_LE(firstBodies, 10) << m_server.Log();
    const int firstEnded = ended;

    TestDriver::PushDialogAnswer([](CDialog&) {});
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        m_server.EndedSessionsSum("fetch_body_count", &ended);
        return ended >= firstEnded + 2;
    })) << m_server.Log();
    EXPECT_EQ(m_server.EndedSessionsSum("fetch_body_count"), firstBodies) << m_server.Log();
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(StoredMails().size(), 5u);
    EXPECT_TRUE(m_server.AllUnread());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A refresh cancelled in its progress dialog ends without losing or
// doubling anything: the next one brings every document once.
TEST_F(DocumentsPageTest, ACancelledRefreshLosesNothing)
{
    DeliverTwoHundredMails();
    Command(33123);   // "E-Mails"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    SetUpAccountInDialog();
    TestDriver::PushDialogAnswer([](CDialog& progress) { progress.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    Refresh();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_LE(StoredMails().size(), 5u);
    TestDriver::PushDialogAnswer([](CDialog&) {});
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 5; })) << Rows();
    EXPECT_EQ(StoredMails().size(), 5u);
    EXPECT_TRUE(m_server.AllUnread());
}

// Without the MIME module a refresh says so, naming the module, and looks at
// no mail; with the module back the next refresh brings the document, and
// the mail stayed unread throughout.
TEST_F(DocumentsPageTest, WithoutTheMimeModuleARefreshSaysSoAndLosesNothing)
{
    m_server.Deliver(TestMails::Mail("Bueroversand <rechnung@bueroversand.de>", "Ihre Rechnung",
                                     "Tue, 10 Mar 2026 09:05:00 +0100", {{"Rechnung.pdf", "application/pdf", m_pdfRechnung}}));
    Command(33123);   // "E-Mails"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    SetUpAccountInDialog();
    {
        TestMails::MissingMimeModule gone;
        QImage picture;
        CString text;
        TestDriver::PushMessageBoxAction([&](CDialog& box) {
            text = dynamic_cast<CUniBoxDlg&>(box).m_text;
            picture = RenderedPng(&box, Png("mime_modul_fehlt.png").c_str());
            ExpectDialogPicture(picture, box);
            box.EndDialog(IDOK);
        });
        Refresh();
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_NE(text.Find(Cp("E-Mails können nicht verarbeitet werden")), -1) << text.GetString();
        EXPECT_NE(text.Find(TestMails::kMissingMimeModule), -1) << text.GetString();
        EXPECT_GT(picture.width(), 0);
        EXPECT_TRUE(StoredMails().empty());
    }
    EXPECT_TRUE(m_server.AllUnread());
    TestDriver::PushDialogAnswer([](CDialog&) {});   // the progress dialog ends by itself
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 1; })) << Rows();
    EXPECT_EQ(StoredMails().size(), 1u);
    EXPECT_TRUE(m_server.AllUnread());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(DocumentsPageTest, ADocumentGoesToTheBookingChosenInTheJournal)
{
    // Two open bookings of the amount: no candidate, the user chooses.
    DWORD ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        CBuchung b;
        b.m_datum = CDatum(11 + i * 5, 3, 2026);
        b.m_finanzkonto = m_kasse;
        b.m_gegenkonto = m_aufwand;
        b.m_betrag = -11900;
        b.m_text = i == 0 ? "Papier" : "Toner";
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
        ids[i] = b.GetId();
    }
    m_server.Deliver(TestMails::Mail("Bueroversand <rechnung@bueroversand.de>", "Ihre Rechnung",
                                     "Tue, 10 Mar 2026 09:05:00 +0100", {{"Rechnung.pdf", "application/pdf", m_pdfRechnung}}));
    Command(33123);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    SetUpAccountInDialog();
    TestDriver::PushDialogAnswer([](CDialog&) {});   // the progress dialog ends by itself
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 1; }));
    EXPECT_EQ(StoredMails().front().m_candidateId, 0);   // two bookings fit

    Select(0);
    Documents()->SendMessage(WM_COMMAND, ID_DOCUMENTS_CHOOSE_BOOKING, 0);
    CJournalDlg* journal = nullptr;
    ASSERT_TRUE(TestDriver::WaitUntil([this, &journal] {
        journal = Frame() ? dynamic_cast<CJournalDlg*>(Frame()->GetShownPage()) : nullptr;
        return journal != nullptr && journal->GetList() && journal->GetList()->GetItemCount() == 2;
    }));
    EXPECT_EQ(Page(), UINT(kPageJournalChoose));
    int toner = -1;
    for (int r = 0; r < 2; ++r)
        if (journal->GetList()->GetRowData(r) == ids[1])
            toner = r;
    ASSERT_GE(toner, 0);
    journal->GetList()->EnsureVisible(toner, TRUE);
    journal->SendMessage(WM_COMMAND, ID_JOURNAL_DOKUMENT_UEBERNEHMEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    EXPECT_EQ(Rows(), 0);
    CBuchung papier, tonerBuchung;
    ASSERT_TRUE(GetMainStore().LoadRecord(papier, ids[0]));
    ASSERT_TRUE(GetMainStore().LoadRecord(tonerBuchung, ids[1]));
    EXPECT_TRUE(papier.GetDokument().IsEmpty());
    EXPECT_FALSE(tonerBuchung.GetDokument().IsEmpty());
    EXPECT_EQ(StoredMails().front().m_buchungId, static_cast<int32_t>(ids[1]));

    // The server numbers the folder anew: the old uid names another mail
    // now, so the stored document goes and the mail comes again as new.
    ASSERT_TRUE(m_server.Renumber(GetImapCacheValidity("belege@example.de", "inbox") + 7));
    TestDriver::PushDialogAnswer([](CDialog&) {});
    Refresh();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Rows() == 1; }));
    ASSERT_EQ(StoredMails().size(), 1u);
    EXPECT_TRUE(StoredMails().front().IsNew());
    EXPECT_FALSE(tonerBuchung.GetDokument().IsEmpty());
}

TEST_F(DocumentsPageTest, WithoutAccountTheHeadingOffersTheAccountDialog)
{
    Command(33123);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
    EXPECT_NE(Documents()->GetDlgItem(IDC_DOCUMENTS_HEAD)->GetWindowTextString().Find("E-Mail-Konto einrichten"), -1);
    // A port or address the dialog refuses keeps it open.
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        d.SetDlgItemText(IDC_MAILKONTOEX_ADDRESS, "keine adresse");
        d.SetDlgItemText(IDC_MAILKONTOEX_HOST, "localhost");
        d.SetDlgItemText(IDC_MAILKONTOEX_PORT, "993");
        d.SetDlgItemText(IDC_MAILKONTOEX_USER, "steuer");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.IsWindowVisible());
        d.SetDlgItemText(IDC_MAILKONTOEX_ADDRESS, "belege@example.de");
        d.SetDlgItemText(IDC_MAILKONTOEX_PORT, "0");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.IsWindowVisible());
        // A provider preset fills server, port and the switches.
        TestDriver::PushPopupMenuChoice("GMX");
        d.SendMessage(WM_COMMAND, IDC_MAILKONTOEX_HINT, 0);
        EXPECT_EQ(d.GetDlgItem(IDC_MAILKONTOEX_HOST)->GetWindowTextString(), "imap.gmx.net");
        EXPECT_EQ(d.GetDlgItem(IDC_MAILKONTOEX_PORT)->GetWindowTextString(), "993");
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Documents()->PostMessage(WM_COMMAND, IDC_DOCUMENTS_HEAD, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 1; }));
    EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; }));
    EXPECT_TRUE(GetOptionTable().GetImapKonto().IsEmpty());
}

// The account dialog's provider list comes from the maker's web service;
// when that fails, the built-in presets are offered instead.
class ProviderListTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_server.WriteCa(m_folders.Path("provider-ca.pem").GetString());
        SetMailCaFile(m_folders.Path("provider-ca.pem"));
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        InitDesignTable(false, 6);   // the dark scheme
    }
    void TearDown() override
    {
        InitDesignTable(false, 5);
        SetMailCaFile("");
        AppTest::TearDown();
    }
    DocumentsDlg* Documents() const
    {
        return Frame() ? dynamic_cast<DocumentsDlg*>(Frame()->GetShownPage()) : nullptr;
    }
    /// Opens the account dialog from the documents page and runs \p inside it.
    void InAccountDialog(std::function<void(CDialog&)> inside)
    {
        Command(33123);
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Documents() != nullptr; }));
        auto done = std::make_shared<bool>(false);
        TestDriver::PushDialogAnswer([inside, done](CDialog& d) {
            inside(d);
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            *done = true;
        });
        Documents()->PostMessage(WM_COMMAND, IDC_DOCUMENTS_HEAD, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([done] { return *done; }));
        ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; }));
    }
    /// Clicks "Provider..." choosing \p name; the items offered go to \p items.
    static void ChooseProvider(CDialog& d, const CString& name, CString& items, const char* png = nullptr)
    {
        TestDriver::SetModalHook([&items, png](const TestDriver::ModalEvent& e) {
            if (e.kind != TestDriver::ModalKind::PopupMenu)
                return;
            items = e.text;
            if (png && e.popup)
                TestDriver::RenderToPng(e.popup, png);
        });
        TestDriver::PushPopupMenuChoice(name);
        d.SendMessage(WM_COMMAND, IDC_MAILKONTOEX_HINT, 0);
        TestDriver::SetModalHook(nullptr);
    }
    static CString Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }
    std::string Png(const char* name) const
    {
        const char* dir = std::getenv("TV_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : std::string(m_folders.Path(name).GetString());
    }

    std::string m_reply = "[{\"name\":\"M\xC3\xBCllerpost\",\"url\":\"imap.muellerpost.de\",\"port\":\"143\","
                          "\"ssl\":\"0\",\"imap\":{\"tls\":\"1\"}},"
                          "{\"name\":\"Sicherpost\",\"url\":\"mail.sicherpost.de\",\"port\":995,\"ssl\":1,"
                          "\"imap\":{\"tls\":0}}]";
    LocalHttpsServer m_server{[this](const std::string& path) {
        return path == "/provider.php" ? HttpsTestReply{200, m_reply} : HttpsTestReply{404, "nicht da"};
    }};
};

TEST_F(ProviderListTest, TheDownloadedProvidersFillTheServerSettings)
{
    CStammdaten().WriteLocal("ProviderUrl", m_server.Url("/provider.php").c_str());
    const std::string png = Png("provider_list_dark.png");
    CString items, again;
    InAccountDialog([&](CDialog& d) {
        ChooseProvider(d, Cp("Müllerpost"), items, png.c_str());
        EXPECT_EQ(Text(d, IDC_MAILKONTOEX_HOST), "imap.muellerpost.de");
        EXPECT_EQ(Text(d, IDC_MAILKONTOEX_PORT), "143");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MAILKONTOEX_SSL), 0u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MAILKONTOEX_TLS), 1u);
        EXPECT_GT(RenderedPng(&d, Png("mailkontoex_provider_dark.png").c_str()).width(), 0);
        // Loaded once per opening: the second click asks the server no more.
        ChooseProvider(d, "Sicherpost", again);
        EXPECT_EQ(Text(d, IDC_MAILKONTOEX_HOST), "mail.sicherpost.de");
        EXPECT_EQ(Text(d, IDC_MAILKONTOEX_PORT), "995");
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MAILKONTOEX_SSL), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_MAILKONTOEX_TLS), 0u);
    });
    EXPECT_NE(items.Find(Cp("Müllerpost")), -1) << items.GetString();
    EXPECT_NE(items.Find("Sicherpost"), -1);
    EXPECT_EQ(items.Find("GMX"), -1);
    EXPECT_EQ(again, items);
    ASSERT_EQ(m_server.RequestTexts().size(), 1u);
    EXPECT_EQ(m_server.RequestTexts()[0].find("GET /provider.php "), 0u);
    // The list as shown: two rows of text on the dark scheme.
    const QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.height(), 2 * 12);
    EXPECT_TRUE(GetOptionTable().GetImapKonto().IsEmpty());
}

TEST_F(ProviderListTest, ABrokenOrInsecureListLeavesTheBuiltInPresets)
{
    struct Case {
        const char* what;
        std::string url;
        std::string reply;
    };
    const std::vector<Case> cases = {
        {"no JSON", m_server.Url("/provider.php"), "<html>Wartungsarbeiten</html>"},
        {"no array", m_server.Url("/provider.php"), "{\"name\":\"Einzeln\",\"url\":\"x.de\"}"},
        {"not found", m_server.Url("/fehlt.php"), ""},
        {"plain http", "http://127.0.0.1:" + m_server.Url("").substr(18) + "/provider.php", m_reply},
        {"past its limit", m_server.Url("/provider.php"), m_reply + std::string(1024 * 1024, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_reply = c.reply;
        CStammdaten().WriteLocal("ProviderUrl", c.url.c_str());
        CString items;
        InAccountDialog([&](CDialog& d) {
            ChooseProvider(d, "GMX", items);
            EXPECT_EQ(Text(d, IDC_MAILKONTOEX_HOST), "imap.gmx.net");
            EXPECT_EQ(Text(d, IDC_MAILKONTOEX_PORT), "993");
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_MAILKONTOEX_SSL), 1u);
        });
        EXPECT_NE(items.Find("Posteo"), -1) << items.GetString();
        EXPECT_EQ(items.Find("Einzeln"), -1);
        EXPECT_EQ(items.Find("Sicherpost"), -1);
    }
}

}  // namespace
