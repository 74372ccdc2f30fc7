#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/BuchenShowDlg.h"
#include "cashbook/BuchungKarte.h"
#include "cashbook/Quittung.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "evaluations/PreviewDlg.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ProgramWatch.h"
#include "foundation/Stammdaten.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "platform/Printer.h"
#include "resources/resource.h"
#include "shell/BuchenEditDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "MainFrameFixture.h"

#include <QDir>
#include <QFile>
#include <string>

namespace {

// The cash book of May 2024 inside the real main window:
//   02.05. receipt 7 +119,00 (19 %) "Verkauf" with the partner's VAT id and
//          the document rechnung.pdf
//   02.05. receipt 3 -23,80 (19 %) "Papier", no document
class BookCardTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, 0, "Kasse", 3);
        AddKonto(4930, 2, "B\xFCrobedarf", 12);
        AddKonto(8400, 1, "Erl\xF6se 19%", 14);
        AddKonto(8125, 1, "EU-Lieferungen", 14, TRUE);
        AddKonto(5425, 2, "EU-Erwerb", 12, TRUE);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        CreateFolder(GetDocumentsFolder());
        m_dokument = GetDocumentsPath("rechnung.pdf");
        ASSERT_TRUE(WriteFileAtomic(m_dokument, "%PDF-1.4\n%%EOF\n"));
        m_verkauf = Book(1000, 8400, 11900, 7, "Verkauf\n  id: de 123 456 789", "rechnung.pdf");
        m_papier = Book(1000, 4930, -2380, 3, "Papier", "");
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        OpenMainFrame();
    }
    void TearDown() override
    {
        CloseMainFrame();
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    void OpenMainFrame()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && g_Finanzkonto == 1000; }));
    }
    void CloseMainFrame()
    {
        CloseTestMainFrame(m_app, m_mainFrame);
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t symbol, BOOL euSteuerfrei = FALSE)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_symbol = symbol;
        k.m_ustSatz = art == 0 ? 0 : 1900;
        k.m_euSteuerfrei = euSteuerfrei;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Book(int32_t finanz, int32_t gegen, int32_t betrag, int32_t beleg, const char* text, const char* dokument)
    {
        CBuchung b;
        b.m_datum = CDatum(2, 5, 2024);
        b.m_finanzkonto = finanz;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_ustSatz = 1900;
        b.m_text = text;
        b.m_dokument = dokument;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }
    CBuchenDlg* Page() { return GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr; }
    /// Double-clicks the list row of booking \p id, as a person opens its card.
    void OpenCard(DWORD id)
    {
        CNewListCtrl6& list = *Page()->GetList();
        const int row = list.m_store.FindItemData(id);
        ASSERT_GT(row, 0);
        CRect cell;
        list.GetSubItemRect(row, 0, LVIR_LABEL, cell);
        TestDriver::DoubleClickAt(&list, cell.CenterPoint());
    }
    /// Waits for the card the double click opens; false when none came.
    [[nodiscard]] bool WaitForCard()
    {
        return TestDriver::WaitUntil([&] { return m_cardSeen; });
    }
    /// Queues \p answer for the next card.
    void OnCard(std::function<void(BuchenShowDlg&)> answer)
    {
        m_cardSeen = false;
        TestDriver::PushDialogAnswer([this, answer](CDialog& d) {
            m_cardSeen = true;
            auto* card = dynamic_cast<BuchenShowDlg*>(&d);
            ASSERT_NE(card, nullptr);
            answer(*card);
        });
    }

    CMainFrame* m_mainFrame = nullptr;
    CString m_dokument;
    DWORD m_verkauf = 0, m_papier = 0;
    bool m_cardSeen = false;
};

CString Plain(CDialog& d, int id) { return GetPlainWindowText(d.GetDlgItem(id)); }
CString Markup(CDialog& d, int id)
{
    CString text;
    d.GetDlgItem(id)->GetWindowText(text);
    return text;
}
bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }
/// The card's picture: its size, and its background at the top right,
/// away from the strip at the left edge.
void ExpectCardPicture(const QImage& picture, BuchenShowDlg& d)
{
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(&d));
    EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(picture.width() - 3, 3)), ToQColor(DialogBackground(d)));
}
/// The colour of the card at a point of its client area.
QColor At(const QImage& picture, CDialog& d, CPoint p) { return ColourAt(picture, &d, &d, p); }
CRect ClientRectOf(CDialog& d, int id)
{
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    return r;
}

// What the card shows of one booking, worked out without a window; each row
// names the fault it catches.
TEST_F(BookCardTest, CardTexts)
{
    struct Case {
        int32_t gegen, betrag, satz;
        const char* text;
        const char* betragText;   // the amount control
        const char* art, *ust, *netto, *zeile;
    };
    const Case kCases[] = {
        // an expense shows a positive amount, not red, and "Ausgaben"
        {4930, -2380, 1900, "Papier", "<h1>23,80 EUR</h1>", "Ausgaben", "3,80 EUR", "20,00 EUR", "Papier"},
        // a refund on an income account is income with a red amount
        {8400, -5000, 0, "Storno", "<h1><red>-50,00 EUR</red></h1>", "Einnahmen", "<gray>-</gray>", "-50,00 EUR",
         "Storno"},
        // VAT on top of the amount: "+/- " and a point, no currency; the EU country follows the text
        {8125, 2000, 1900, "Lieferung", "<h1>20,00 EUR</h1>", "Einnahmen", "+/- 3.80", "20,00 EUR",
         "Lieferung<br><br>EU-Land:    <b>Belgien (BE)</b>"},
        // the VAT id line in lower case with blanks: upper case, no blanks, cut to 15
        {8400, 1190, 1900, "Ware\n\n  id: de 123 456 789 012 345 67 ", "<h1>11,90 EUR</h1>", "Einnahmen",
         "1,90 EUR", "10,00 EUR", "Ware<br><br>USt.ID:    <b>DE1234567890123</b>"},
        // an EU account seen as an expense shows the text alone
        {5425, -2000, 0, "Zwei\nZeilen", "<h1>20,00 EUR</h1>", "Ausgaben", "<gray>-</gray>", "20,00 EUR",
         "Zwei<br>Zeilen"},
    };
    for (const Case& c : kCases) {
        CBuchung b;
        b.m_datum = CDatum(3, 5, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = c.gegen;
        b.m_betrag = c.betrag;
        b.m_ustSatz = c.satz;
        b.m_text = c.text;
        CBuchungInfo info;
        b.GetInfo(1000, info);
        info.m_euLand = 0;
        CBuchungKarte karte;
        karte.Build(info);
        EXPECT_EQ(karte.m_betrag, c.betragText) << c.text;
        EXPECT_EQ(karte.m_art, c.art) << c.text;
        EXPECT_EQ(karte.m_ust, c.ust) << c.text;
        EXPECT_EQ(karte.m_netto, c.netto) << c.text;
        EXPECT_EQ(karte.m_text, Cp(c.zeile)) << c.text;
    }
    // A counter account missing from the directory: its number, an empty name.
    CBuchungInfo info;
    info.m_konto = 1000;
    info.m_gegenkonto = 4711;
    CBuchungKarte karte;
    karte.Build(info);
    EXPECT_EQ(karte.m_gegenkonto, "<h1>4711 </h1>");
}

// The card of the income booking, opened by a double click in the cash book:
// its texts, the document beside them, a green strip; "Gelb" from the mark
// menu is saved when the card is closed, and the row takes the colour.
TEST_F(BookCardTest, DoubleClickShowsCardAndSavesMark)
{
    OnCard([this](BuchenShowDlg& d) {
        EXPECT_EQ(Plain(d, IDC_SHOW_DATUM), Cp("Donnerstag, 2. Mai 2024"));
        EXPECT_EQ(Plain(d, IDC_SHOW_KONTO), "1000 Kasse");
        EXPECT_EQ(Plain(d, IDC_SHOW_ART), "Einnahmen");
        EXPECT_EQ(Markup(d, IDC_SHOW_BETRAG), "<h1>119,00 EUR</h1>");
        EXPECT_EQ(Plain(d, IDC_SHOW_UST_SATZ), "USt. 19 %");
        EXPECT_EQ(Plain(d, IDC_SHOW_UST), "19,00 EUR");
        EXPECT_EQ(Plain(d, IDC_SHOW_NETTO), "100,00 EUR");
        EXPECT_EQ(Plain(d, IDC_SHOW_GEGENKONTO), Cp("8400 Erlöse 19%"));
        EXPECT_EQ(Markup(d, IDC_SHOW_TEXT), "Verkauf<br><br>USt.ID:    <b>DE123456789</b>");
        EXPECT_EQ(Plain(d, IDC_SHOW_DOKUMENT), "rechnung.pdf");
        EXPECT_TRUE(Visible(d, IDC_SHOW_DOKUMENT));
        for (int id : {IDOK, IDCANCEL, int(IDC_SHOW_DRUCKEN), int(IDC_SHOW_MARKIEREN)})
            EXPECT_TRUE(Visible(d, id)) << id;
        EXPECT_FALSE(Visible(d, IDC_SHOW_HINZUFUEGEN));
        EXPECT_NE(d.m_druckText.Find("<gray>Buchungskonto</gray><br><h1>8400 "), -1);

        const QImage picture = RenderedPng(&d, "png/bookcard_income.png");
        ExpectCardPicture(picture, d);
        const CRect strip = ClientRectOf(d, IDC_SHOW_STREIFEN);
        EXPECT_EQ(At(picture, d, CPoint(strip.left + 2, strip.CenterPoint().y)), ToQColor(GetMarkColor(3)));
        EXPECT_EQ(At(picture, d, CPoint(strip.right - 1, strip.CenterPoint().y)), ToQColor(GetDesignColor(6)));

        // The PDF document opens in the program's preview.
        CString gezeigt;
        TestDriver::PushDialogAnswer([&](CDialog& preview) {
            if (auto* p = dynamic_cast<CPreviewDlg*>(&preview))
                gezeigt = p->m_path;
            preview.PostMessage(WM_COMMAND, IDCANCEL);
        });
        TestDriver::Click(d.GetDlgItem(IDC_SHOW_DOKUMENT));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !gezeigt.IsEmpty(); }));
        EXPECT_NE(gezeigt.Find("rechnung.pdf"), -1);

        TestDriver::PushPopupMenuChoice("Gelb");
        TestDriver::Click(d.GetDlgItem(IDC_SHOW_MARKIEREN));
        EXPECT_EQ(d.m_markierung, 2);
        const QImage marked = RenderedPng(&d, "png/bookcard_marked.png");
        const CRect knopf = ClientRectOf(d, IDC_SHOW_MARKIEREN);
        EXPECT_EQ(At(marked, d, CPoint(knopf.CenterPoint().x, knopf.top + 3)), ToQColor(GetMarkColor(2)));
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    OpenCard(m_verkauf);
    ASSERT_TRUE(WaitForCard());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Load(m_verkauf).m_markierung == 2; }));
    CNewListCtrl6& list = *Page()->GetList();
    EXPECT_EQ(list.m_store.GetRowColor(list.m_store.FindItemData(m_verkauf)), GetMarkColor(2));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The expense without a document, in the dark scheme: the card is narrowed
// to its left part and its strip is red. "Buchung drucken" prints the card,
// "Quittung" hands the absolute amount and the rate to the receipt pad, and
// "Bearbeiten" ends the card and opens the entry dialog.
TEST_F(BookCardTest, ExpenseCardPrintsReceiptAndEdit)
{
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    const CString folder = m_folders.Path("zettora");
    ASSERT_TRUE(CreateFolder(folder));
    const CString program = AddBackslash(folder) + "zettora4.exe";
    const CString started = m_folders.Path("zettora-started.txt");
    ASSERT_TRUE(WriteFileAtomic(program, "#!/bin/sh\necho \"$@\" > '" + std::string(started.GetString()) + "'\n"));
    QFile::setPermissions(QString::fromLocal8Bit(program.GetString()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CStammdaten settings;
    settings.WriteLocalInt("QuittungManuell", 1);
    settings.WriteLocal("QuittungPath", folder);
    ResetQuittungFolder();
    const CString pdf = m_folders.Path("karte.pdf");

    OnCard([&](BuchenShowDlg& d) {
        EXPECT_EQ(Plain(d, IDC_SHOW_ART), "Ausgaben");
        EXPECT_EQ(Markup(d, IDC_SHOW_BETRAG), "<h1>23,80 EUR</h1>");
        EXPECT_FALSE(Visible(d, IDC_SHOW_DOKUMENT));
        CRect card, schliessen;
        d.GetWindowRect(&card);
        d.GetDlgItem(IDCANCEL)->GetWindowRect(&schliessen);
        CRect rand(0, 0, 50, 0);
        d.MapDialogRect(&rand);
        EXPECT_EQ(card.right, schliessen.right + rand.right);
        const QImage picture = RenderedPng(&d, "png/bookcard_expense_dark.png");
        ExpectCardPicture(picture, d);
        const CRect strip = ClientRectOf(d, IDC_SHOW_STREIFEN);
        EXPECT_EQ(At(picture, d, CPoint(strip.left + 2, strip.top + 5)), ToQColor(GetMarkColor(1)));

        TestDriver::PushPrintDialogAnswer({true, pdf});
        TestDriver::PushPopupMenuChoice("Buchung drucken");
        TestDriver::Click(d.GetDlgItem(IDC_SHOW_DRUCKEN));
        EXPECT_GT(GetFileSize(pdf), 0);

        TestDriver::PushPopupMenuChoice("Quittung");
        TestDriver::Click(d.GetDlgItem(IDC_SHOW_DRUCKEN));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetFileSize(started) > 0; }));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    // "Bearbeiten" goes on to the entry dialog of the same booking; closed, nothing changes.
    bool entry = false;
    TestDriver::PushDialogAnswer([&entry](CDialog& d) {
        entry = dynamic_cast<CBuchenEditDlg*>(&d) != nullptr;
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    OpenCard(m_papier);
    ASSERT_TRUE(WaitForCard());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return entry; }));
    std::string importTxt, args;
    ASSERT_TRUE(ReadWholeFile(GetQuittungImportFile(), importTxt));
    EXPECT_EQ(importTxt, "MWST=1900\r\nBRUTTO=2380\r\nFUER=Papier\r\nDATUM=02.05.2024\r\nAUTOPDF=1\r\n");
    ASSERT_TRUE(ReadWholeFile(started, args));
    EXPECT_EQ(args, "/import:" + std::string(GetQuittungImportFile().GetString()) + "\n");
    ASSERT_TRUE(TestDriver::WaitUntil([] { return !GetQuittungWatch().running; }));
    EXPECT_EQ(Load(m_papier).m_markierung, 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Attach mode offers only "Dokument hinzufügen" and "Abbrechen"; adding
// copies the file beside the existing rechnung.pdf as rechnung2.pdf.
TEST_F(BookCardTest, AttachModeAddsTheDocument)
{
    const CString quelle = m_folders.Path("rechnung.pdf");
    ASSERT_TRUE(WriteFileAtomic(quelle, "%PDF-1.4\n% neu\n%%EOF\n"));
    CBuchung b = Load(m_papier);
    OnCard([](BuchenShowDlg& d) {
        for (int id : {IDOK, IDCANCEL, int(IDC_SHOW_DRUCKEN), int(IDC_SHOW_MARKIEREN)})
            EXPECT_FALSE(Visible(d, id)) << id;
        EXPECT_TRUE(Visible(d, IDC_SHOW_HINZUFUEGEN));
        EXPECT_TRUE(Visible(d, 3));
        EXPECT_EQ(Plain(d, IDC_SHOW_DOKUMENT), "rechnung.pdf");
        TestDriver::Click(d.GetDlgItem(3));
    });
    EXPECT_FALSE(b.AttachDokument(quelle, Page()));
    EXPECT_TRUE(b.GetDokument().IsEmpty());

    OnCard([](BuchenShowDlg& d) { TestDriver::Click(d.GetDlgItem(IDC_SHOW_HINZUFUEGEN)); });
    ASSERT_TRUE(b.AttachDokument(quelle, Page()));
    EXPECT_EQ(b.GetDokument(), "rechnung2.pdf");
    std::string copy;
    ASSERT_TRUE(ReadWholeFile(GetDocumentsPath("rechnung2.pdf"), copy));
    EXPECT_EQ(copy, "%PDF-1.4\n% neu\n%%EOF\n");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The receipt pad not found: message 427, then its options dialog, until
// that is cancelled. The PDF it wrote is the last "PDF=" line, in any case
// of the key, and none when the setting QuittungAutoPdf is 0.
TEST_F(BookCardTest, ReceiptPadMissingAndItsPdf)
{
    CStammdaten settings;
    settings.WriteLocalInt("QuittungManuell", 1);
    settings.WriteLocal("QuittungPath", m_folders.Path("leer"));
    ResetQuittungFolder();
    int asked = 0;
    const QuittungOptionenFn before = SetQuittungOptionen([&](CWnd*) { return ++asked < 2; });
    EXPECT_FALSE(Load(m_papier).SendToQuittung(Page()));
    SetQuittungOptionen(before);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_messages[0].Find("Zettora nicht gefunden"), -1);

    ASSERT_TRUE(WriteFileAtomic(GetQuittungImportFile(), "MWST=1900\r\npdf=/tmp/a.pdf\r\nPDF=/tmp/b.pdf\r\n"));
    EXPECT_EQ(ReadQuittungPdf(), "/tmp/b.pdf");
    settings.WriteGlobalInt("QuittungAutoPdf", 0);
    EXPECT_EQ(ReadQuittungPdf(), "");
}

}  // namespace
