#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <utility>

#include <QClipboard>
#include <QGuiApplication>

#include "BuchungEingabe.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/Quittung.h"
#include "documents/PdfWriter.h"
#include "shell/UniDruckenDlg.h"
#include "../documents/PdfTestUtil.h"
#include "../documents/PdfToolCheck.h"
#include "foundation/ProgramWatch.h"
#include "store/DataFile.h"
#include "controls/ButtonBar.h"
#include "controls/ColumnWnd.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "documents/PdfWriter.h"
#include "dialogs/NewFrame.h"
#include "dialogs/PageHost.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/PreviewDlg.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "evaluations/UstReport.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/BuchenEditDlg.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "tests/foundation/TestClock.h"
#include "MainFrameFixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Printer.h"
#include "platform/QtBridge.h"

namespace {

/// A receipt of \p pages pages written with the program's PDF writer; each
/// page says "<text> Seite n" and carries a red block.
bool WriteBelegPdf(const CString& path, const char* text, int pages)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (int p = 1; p <= pages; ++p) {
        CString line;
        line.Format("%s Seite %d", text, p);
        w.SetFont(0, 14);
        RECT r{60, 80, 500, 110};
        w.DrawTextBox(line, r, DT_SINGLELINE);
        w.FillBox(RGB(220, 0, 0), 100, 300, 495, 700);
        w.NewPage();
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path);
}

/// Reads a CSV file: fields in double quotes (a doubled quote is one),
/// joined by \p sep, lines ending in CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, char sep)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == sep) {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\r') {
            continue;
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// The cash book of a fresh bookkeeping inside the real main window, in May
// 2024 with "today" the 15th: cash 1000, income 8400 (19 %), 8300 (7 %),
// 8100 (0 %), expense 4400 (19 %).
class BookOpsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        SetDatumFormat(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        g_SplitRest = 0;
        AusgabeGewaehlt = 0;
        GetCopiedBuchungIds().RemoveAll();
        AddKonto(1000, 0, "Kasse", 0);
        AddKonto(8400, 1, "Erl\xF6se 19 %", 1900);
        AddKonto(8300, 1, "Erl\xF6se 7 %", 700);
        AddKonto(8100, 1, "Steuerfreie Ums\xE4tze", 0);
        AddKonto(4400, 2, "Wareneingang", 1900);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        SetKontoEditor([](CKonto& konto, CWnd* parent) { return konto.Edit(parent); });
        m_quittungOptionen = SetQuittungOptionen(nullptr);   // a missing receipt pad ends the hand-over
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        OpenMainFrame();
    }
    void TearDown() override
    {
        CloseMainFrame();
        InitDesignTable(false, 5);
        SetKontoEditor(nullptr);
        SetQuittungOptionen(m_quittungOptionen);
        GetCopiedBuchungIds().RemoveAll();
        ShellTest::TearDown();
    }
    void OpenMainFrame()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void CloseMainFrame()
    {
        CloseTestMainFrame(m_app, m_mainFrame);
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = satz;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD AddBuchung(const CDatum& datum, int32_t gegen, int32_t betrag, int32_t beleg, const char* text,
                     const char* dokument = "")
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_ustSatz = 1900;
        b.m_text = text;
        b.SetDokument(dokument);
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    CBuchenDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    [[nodiscard]] bool OpenCashBook()
    {
        m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
        return TestDriver::WaitUntil(
            [&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageCash && g_Finanzkonto == 1000; });
    }
    CNewListCtrl6& List() { return *Page()->GetList(); }
    CString Plain(int row, int kind) { return List().GetPlainText(row, Page()->FindSpalte(kind)); }
    CString Total(int kind) { return Page()->GetSummen()->GetColumnText(Page()->FindSpalte(kind)); }
    /// The rows as "date|receipt|income|expense|balance|text".
    std::vector<CString> Rows()
    {
        std::vector<CString> out;
        using D = CBuchenDlg;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            out.push_back(Plain(r, D::kDatum) + "|" + Plain(r, D::kBeleg) + "|" + Plain(r, D::kEinnahmen) + "|" +
                          Plain(r, D::kAusgaben) + "|" + Plain(r, D::kSaldo) + "|" + Plain(r, D::kText));
        return out;
    }
    /// The row of the booking whose text is \p text; -1 when none.
    int RowOf(const char* text)
    {
        for (int r = 1; r < List().m_store.GetRowCount(); ++r)
            if (Plain(r, CBuchenDlg::kText) == Cp(text))
                return r;
        return -1;
    }
    /// Selects \p row as a click would and gives the list the focus.
    void Select(int row)
    {
        List().SetFocus();
        List().SelectOnly(row);
    }
    void Key(int vk, bool ctrl = false) { TestDriver::PressKey(vk, false, ctrl, false, &List()); }
    /// Whether the page enables command \p id now (and its check mark).
    bool Enabled(UINT id, int* check = nullptr)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(Page(), TRUE);
        if (check)
            *check = ui.m_nCheck;
        return ui.m_bEnabled != FALSE;
    }
    /// Waits until the list has \p n rows and no dialog answer is left.
    [[nodiscard]] bool WaitForRows(int n)
    {
        return TestDriver::WaitUntil([&] { return Page() && List().m_store.GetRowCount() == n; });
    }

    PinnedClock m_clock{2024, 5, 15, 10, 0};
    CMainFrame* m_mainFrame = nullptr;
    QuittungOptionenFn m_quittungOptionen;
};

// A new user's cash book: five bookings typed through the entry dialog, one
// edited, one copied and pasted, one deleted; the list and the VAT report
// are the same after the program was closed and started again.
TEST_F(BookOpsTest, CashBookFlowEntersEditsCopiesPastesDeletesAndKeepsItAll)
{
    ASSERT_TRUE(OpenCashBook());
    // 19 %, 7 %, 0 % from the accounts; a new account typed as its name
    // (Enter in the "not found" question, then the account dialog); the
    // amount typed negative switches to Ausgabe.
    TestDriver::PushDialogAnswer(Book({"02.05.2024", "1", "8400", "119,00", nullptr, "Verkauf"}));
    TestDriver::PushDialogAnswer(Book({"03.05.2024", "2", "8300", "53,50", nullptr, "Buch"}));
    TestDriver::PushDialogAnswer(Book({"04.05.2024", "3", "8100", "20,00", nullptr, "Spende"}));
    TestDriver::PushDialogAnswer(Book({"06.05.2024", "4", "B\xC3\xBCrokosten", "-23,80", "19", "Papier"}));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_KONTO_NUMMER, "4980");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer(Close());
    m_answer = IDOK;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    ASSERT_TRUE(WaitForRows(5));
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(4980), 0);

    // A split of 100,00 started in the entry dialog: 60,00 booked, the next
    // entry proposes the open 40,00 with the same receipt, account and date.
    g_SplitRest = 10000;
    CString proposed;
    TestDriver::PushDialogAnswer(Book({"07.05.2024", "5", "4400", "60,00", nullptr, "Ware"}));
    TestDriver::PushDialogAnswer([&proposed](CDialog& d) {
        proposed = d.GetDlgItem(IDC_BE_BETRAG)->GetWindowTextString() + "|" +
                   d.GetDlgItem(IDC_BE_BELEG)->GetWindowTextString() + "|" +
                   d.GetDlgItem(IDC_BE_DATUM)->GetWindowTextString();
        TestDriver::PressKey(VK_RETURN);
    });
    TestDriver::PushDialogAnswer(Close());
    AusgabeGewaehlt = 1;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    ASSERT_TRUE(WaitForRows(7));
    EXPECT_EQ(proposed.Left(5), "40,00");
    EXPECT_NE(proposed.Find("|5|07.05.2024"), -1) << proposed.GetString();
    EXPECT_EQ(g_SplitRest, 0);

    // Enter on a row edits it: 20,00 becomes 25,00, refilled in place.
    Select(RowOf("Spende"));
    TestDriver::PushDialogAnswer(Book({nullptr, nullptr, nullptr, "25,00", nullptr, nullptr}));
    Key(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Plain(3, CBuchenDlg::kEinnahmen) == "25,00"; }));

    // Ctrl+C, Ctrl+V: the copy is dated today and gets the next free receipt.
    Select(RowOf("Verkauf"));
    EXPECT_FALSE(Enabled(ID_BUCHEN_EINFUEGEN));
    Key('C', true);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetFirstCopiedBuchungId() != 0; }));
    EXPECT_TRUE(Enabled(ID_BUCHEN_EINFUEGEN));
    TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_RETURN); });
    Key('V', true);
    ASSERT_TRUE(WaitForRows(8));

    // Delete on a row asks, then removes the booking.
    m_messages.clear();
    Select(RowOf("Buch"));
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForRows(7));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find(Cp("markierten Buchungen l\xC3\xB6schen")), -1);

    using D = CBuchenDlg;
    const std::vector<CString> want = {
        "||||0,00|Saldo 30.04.2024",    "02.05|1 |119,00||119,00|Verkauf", "04.05|3 |25,00||144,00|Spende",
        "06.05|4 ||23,80|120,20|Papier", "07.05|5 ||60,00|60,20|Ware",     "07.05|5 ||40,00|20,20|",
        "15.05|6 |119,00||139,20|Verkauf"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(Total(D::kEinnahmen), "<b>263,00");
    EXPECT_EQ(Total(D::kAusgaben), "<b>123,80");
    EXPECT_EQ(Total(D::kSaldo), "<b>139,20");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    const QImage picture = RenderedPng(m_mainFrame, "png/bookops_cash.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());

    // Closed and started again on the same file: the same list.
    CloseMainFrame();
    const CString file = GetMainStore().GetFileName();
    GetMainStore().SetFileName("daten.vdt");
    ActivateDataFile(file);
    GetOptionTable().Load();
    GetKontenVerzeichnis().Reload();
    OpenMainFrame();
    ASSERT_TRUE(OpenCashBook());
    EXPECT_EQ(Rows(), want);

    // The VAT report by hand: income 19 % 100,00 + 100,00 net with 38,00
    // VAT, 0 % 25,00; expenses 19 %: 20,00 + 50,42 + 33,61 net with 3,80 +
    // 9,58 + 6,39 input VAT.
    CReportParameter p;
    p.m_zeitraum = GetReportZeitraum();
    CUstReport report;
    CReportModel model;
    report.Build(p, model);
    EXPECT_EQ(report.m_einNetto.Get(1900), 20000);
    EXPECT_EQ(report.m_einUst.Get(1900), 3800);
    EXPECT_EQ(report.m_einNetto.Get(0), 2500);
    EXPECT_EQ(report.m_ausNetto.Get(1900), 10403);
    EXPECT_EQ(report.m_ausUst.Get(1900), 1977);
    EXPECT_EQ(report.m_zahllast, 3800 - 1977);
}

// "Markieren" on a data file that refuses the write: the user is told with
// the file's name and the row stays unmarked; written, the mark shows.
TEST_F(BookOpsTest, AMarkTheFileRefusesIsReported)
{
    AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    const CString datei = GetFileNamePart(GetMainStore().GetFileName());
    struct Case { bool schreibgeschuetzt; int markierung; bool gemeldet; };
    const Case kCases[] = {{true, 0, true},     // refused: told, nothing marked
                           {false, 3, false}};  // written: income green
    for (const Case& c : kCases) {
        m_messages.clear();
        GetMainStore().SetReadOnly(c.schreibgeschuetzt);
        Select(1);
        Page()->SendMessage(WM_COMMAND, ID_BUCHEN_MARKIEREN, 0);
        GetMainStore().SetReadOnly(false);
        bool gemeldet = false;
        for (const CString& m : m_messages)
            gemeldet = gemeldet || m.Find(datei) >= 0;
        EXPECT_EQ(gemeldet, c.gemeldet) << c.schreibgeschuetzt;
        EXPECT_EQ(Buchungen()[0].m_markierung, c.markierung) << c.schreibgeschuetzt;
        EXPECT_EQ(List().m_store.GetRowColor(1), GetMarkColor(c.markierung)) << c.schreibgeschuetzt;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Sorted by its text the opening row no longer leads the list: "Dokument
// einfügen" takes the booking at the top, and the opening row takes none.
TEST_F(BookOpsTest, ADocumentIsPastedOntoTheTopRowOfASortedList)
{
    const CString quelle = m_folders.Path("rechnung.pdf");
    ASSERT_TRUE(WriteBelegPdf(quelle, "Rechnung", 1));
    const DWORD abschlag = AddBuchung(CDatum(3, 5, 2024), 4400, -1190, 1, "Abschlag");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    CHeaderCtrl* header = List().GetHeaderCtrl();
    CRect spalte;
    ASSERT_TRUE(header->GetItemRect(Page()->FindSpalte(CBuchenDlg::kText), &spalte));
    TestDriver::ClickAt(header, spalte.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().GetRowData(0) == abschlag; }));
    ASSERT_EQ(List().GetRowData(1), 0u);   // the opening row

    ASSERT_TRUE(PutFilesOnClipboard(quelle, Page()));
    Select(1);
    EXPECT_FALSE(Enabled(ID_BUCHEN_DOKUMENT_EINFUEGEN));
    Select(0);
    EXPECT_TRUE(Enabled(ID_BUCHEN_DOKUMENT_EINFUEGEN));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DOKUMENT_EINFUEGEN, 0);
    ASSERT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(Buchungen()[0].GetDokument(), "rechnung.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("rechnung.pdf")));
    EXPECT_EQ(List().GetRowData(0), abschlag);
    EXPECT_EQ(List().GetRowStatus(0), 21);   // the row shows the document
    QGuiApplication::clipboard()->clear();      // the next test starts without a PDF on it
}

// The enable rules of the list's commands, the bar's drop-down and the
// list's right-click menu, rendered; Enter on the opening row opens the
// opening-balance dialog, whose new balance raises every running balance.
TEST_F(BookOpsTest, CommandsFollowTheSelectionAndTheOpeningRowEditsTheBalance)
{
    const DWORD a = AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    AddBuchung(CDatum(3, 5, 2024), 4400, -2380, 2, "Papier");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));
    // "Markieren" is ticked when no selected booking is unmarked, in the
    // books also while nothing is selected.
    struct Case { std::vector<int> rows; bool bearbeiten, gewaehlt, markieren, dokument; int gehakt; };
    const Case kCases[] = {{{}, false, false, false, false, 1},     // nothing selected
                           {{0}, true, false, true, false, 1},      // the opening row
                           {{1}, true, true, true, false, 0},       // one booking without document
                           {{1, 2}, true, true, true, false, 0}};   // two
    for (const Case& c : kCases) {
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : c.rows)
            List().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(Enabled(ID_BUCHEN_BEARBEITEN), c.bearbeiten) << c.rows.size();
        EXPECT_EQ(Enabled(ID_BUCHEN_LOESCHEN), c.gewaehlt) << c.rows.size();
        EXPECT_EQ(Enabled(ID_BUCHEN_KOPIEREN), c.gewaehlt) << c.rows.size();
        EXPECT_EQ(Enabled(ID_BUCHEN_QUITTUNG), c.gewaehlt) << c.rows.size();
        int gehakt = -1;
        EXPECT_EQ(Enabled(ID_BUCHEN_MARKIEREN, &gehakt), c.markieren) << c.rows.size();
        EXPECT_EQ(gehakt, c.gehakt) << c.rows.size();
        EXPECT_EQ(Enabled(ID_BUCHEN_DOKUMENT), c.dokument) << c.rows.size();
        EXPECT_FALSE(Enabled(ID_BUCHEN_DOKUMENT_EINFUEGEN)) << c.rows.size();   // no PDF on the clipboard
    }

    // The bar's "Bearbeiten" drop-down shows it: "Markieren", its last
    // item, has the tick's picture with nothing selected, none with an
    // unmarked booking selected.
    const auto dropDown = [&](const char* png) {
        QImage picture;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            if (e.kind == TestDriver::ModalKind::PopupMenu)
                picture = TestDriver::Grab(e.popup);
        });
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int button = bar.m_buttons.Find(ID_BUCHEN_MENU);
        EXPECT_GE(button, 0);
        TestDriver::PushPopupMenuAnswer(0);
        if (button >= 0)
            TestDriver::ClickAt(&bar, bar.m_buttons[button].rect.CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !picture.isNull(); }));
        TestDriver::SetModalHook(nullptr);
        picture.save(QString::fromUtf8(png));
        return picture;
    };
    List().SetItemState(-1, 0, LVIS_SELECTED);
    const QImage ohneAuswahl = dropDown("png/bookops_mark_ticked.png");
    Select(1);
    const QImage unmarkiert = dropDown("png/bookops_mark_unticked.png");
    ASSERT_EQ(ohneAuswahl.size(), unmarkiert.size());
    // The picture column of the last item, left of its text.
    const auto tick = [](const QImage& menu) {
        const QColor back = menu.pixelColor(2, menu.height() / 2);
        int n = 0;
        for (int y = menu.height() - 22; y < menu.height() - 3; ++y)
            for (int x = 3; x < 24; ++x)
                n += menu.pixelColor(x, y) != back ? 1 : 0;
        return n;
    };
    EXPECT_GT(tick(ohneAuswahl), 5);
    EXPECT_EQ(tick(unmarkiert), 0);
    List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);

    // "Markieren" on both: both marked in their kind's colour; again: none.
    int check = -1;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_MARKIEREN, 0);
    std::vector<CBuchung> all = Buchungen();
    EXPECT_EQ(all[0].m_markierung, 3);   // income green
    EXPECT_EQ(all[1].m_markierung, 1);   // expense red
    EXPECT_TRUE(Enabled(ID_BUCHEN_MARKIEREN, &check));
    EXPECT_EQ(check, 1);
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_MARKIEREN, 0);
    EXPECT_EQ(Buchungen()[0].m_markierung, 0);

    // The right-click menu: its items, rendered.
    QImage menu;
    CString items;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind != TestDriver::ModalKind::PopupMenu)
            return;
        items = e.text;
        menu = TestDriver::Grab(e.popup);
    });
    TestDriver::PushPopupMenuAnswer(0);
    Select(1);
    CRect cell;
    List().GetSubItemRect(1, 0, LVIR_LABEL, cell);
    TestDriver::ClickAt(&List(), cell.CenterPoint(), true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !menu.isNull(); }));
    menu.save(QStringLiteral("png/bookops_list_menu.png"));
    EXPECT_EQ(items, Cp("Neue Buchung|Neu aus Pdf...|-|Anzeigen|Bearbeiten|L\xC3\xB6schen|-|Kopieren|"
                        "Einf\xC3\xBCgen|-|Quittung|Dokument anzeigen|Dokument einf\xC3\xBCgen|-|Markieren"));
    EXPECT_EQ(menu.pixelColor(menu.width() - 3, menu.height() / 2), ToQColor(GetDesignColor(28)));
    // Without a copy and without a document, "Einfügen" and the document
    // entries are greyed; the rest are in the menu's text colour.
    bool grey = false, normal = false;
    for (int y = 0; y < menu.height(); ++y)
        for (int x = 0; x < menu.width(); ++x) {
            grey = grey || menu.pixelColor(x, y) == QColor(160, 160, 160);
            normal = normal || menu.pixelColor(x, y) == ToQColor(GetDesignColor(30));
        }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(normal);

    // The same menu in the dark scheme takes the scheme's menu colours.
    InitDesignTable(false, 6);
    menu = QImage();
    TestDriver::PushPopupMenuAnswer(0);
    TestDriver::ClickAt(&List(), cell.CenterPoint(), true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !menu.isNull(); }));
    menu.save(QStringLiteral("png/bookops_list_menu_dark.png"));
    EXPECT_EQ(menu.pixelColor(menu.width() - 3, menu.height() / 2), ToQColor(GetDesignColor(28)));
    InitDesignTable(false, 5);
    TestDriver::SetModalHook(nullptr);

    // The bar's "Bearbeiten" drop-down leads to the same commands.
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    const int button = bar.m_buttons.Find(ID_BUCHEN_MENU);
    ASSERT_GE(button, 0);
    EXPECT_EQ(bar.m_buttons[button].menuId, UINT(IDR_BUCHEN_BEARBEITEN_MENU));
    EXPECT_GE(bar.m_buttons.Find(ID_BUCHEN_NEU), 0);
    TestDriver::PushPopupMenuAnswer(ID_BUCHEN_MARKIEREN);
    TestDriver::ClickAt(&bar, bar.m_buttons[button].rect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Buchungen()[0].m_markierung == 3; }));

    // The opening row: Enter opens the balance dialog; 100,00 raises every row.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SALDO_BETRAG, "100,00");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Select(0);
    Key(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Plain(0, CBuchenDlg::kSaldo) == "100,00"; }));
    EXPECT_EQ(Plain(1, CBuchenDlg::kSaldo), "219,00");
    EXPECT_EQ(Plain(2, CBuchenDlg::kSaldo), "195,20");
    EXPECT_EQ(GetKontenVerzeichnis().Get(1000).m_anfangsbestand, 10000);
    (void)a;
}

// A PDF receipt becomes a booking's document ("Neue Buchung aus Pdf"), is
// shown through the desktop, is pasted from the clipboard onto a second
// booking under a free name, and goes with the last booking that names it.
TEST_F(BookOpsTest, DocumentsAreAttachedShownPastedAndRemovedWithTheirLastBooking)
{
    const CString quelle = m_folders.Path("rechnung.pdf");
    ASSERT_TRUE(WriteBelegPdf(quelle, "Rechnung", 2));
    const DWORD andere = AddBuchung(CDatum(3, 5, 2024), 4400, -1190, 2, "Porto");
    ASSERT_TRUE(OpenCashBook());

    TestDriver::PushFileDialogAnswer(quelle);
    TestDriver::PushDialogAnswer(Book({"02.05.2024", "1", "4400", "-119,00", nullptr, "Ware"}));
    TestDriver::PushDialogAnswer(Close());
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU_PDF, 0);
    ASSERT_TRUE(WaitForRows(3));
    std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].GetDokument(), "rechnung.pdf");
    const CString kopie = GetDocumentsPath("rechnung.pdf");
    EXPECT_TRUE(FileExists(kopie));
    EXPECT_TRUE(FileExists(quelle));   // the chosen file stays where it was
    EXPECT_EQ(List().GetRowStatus(1), 21);

    // "Dokument anzeigen": the copy in the documents folder opens in the
    // program's PDF preview (this one is no readable PDF: a blank page).
    Select(1);
    EXPECT_TRUE(Enabled(ID_BUCHEN_DOKUMENT));
    CString gezeigt;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        if (auto* preview = dynamic_cast<CPreviewDlg*>(&d))
            gezeigt = preview->m_path;
        d.EndDialog(IDCANCEL);
    });
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DOKUMENT, 0);
    EXPECT_EQ(gezeigt, kopie);
    EXPECT_TRUE(TestDriver::OpenedUrls().empty());

    // The PDF on the clipboard, pasted onto "Porto": a copy under a free name.
    ASSERT_TRUE(PutFilesOnClipboard(quelle, Page()));
    EXPECT_EQ(GetClipboardFileName(Page()), quelle);
    Select(2);
    EXPECT_TRUE(Enabled(ID_BUCHEN_DOKUMENT_EINFUEGEN));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DOKUMENT_EINFUEGEN, 0);
    CBuchung porto;
    ASSERT_TRUE(GetMainStore().LoadRecord(porto, andere));
    EXPECT_EQ(porto.GetDokument(), "rechnung2.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("rechnung2.pdf")));

    // Printing with documents: the list, then each document's two pages,
    // with an outline entry per document named by its receipt.
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN_BELEGE, 0);
    ASSERT_EQ(g_DruckHoch.m_bookmarks.GetSize(), 2);
    EXPECT_EQ(g_DruckHoch.m_bookmarks[0], "Beleg 1");
    EXPECT_EQ(g_DruckHoch.m_bookmarks[1], "Beleg 2");
    int pdfPages = 0;
    for (const auto& item : g_DruckHoch.m_items)
        pdfPages += item->kind == CDruckItem::kPdfPage ? 1 : 0;
    EXPECT_EQ(pdfPages, 4);
    EXPECT_EQ(g_DruckHoch.m_bookmarkPages[1], g_DruckHoch.m_bookmarkPages[0] + 2);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));

    // A copy of "Ware" shares its document: deleting "Ware" keeps the file,
    // deleting the copy too removes it; the other document stays.
    Select(1);
    Key('C', true);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetFirstCopiedBuchungId() != 0; }));
    TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_RETURN); });
    Key('V', true);
    ASSERT_TRUE(WaitForRows(4));
    ASSERT_EQ(Buchungen().back().GetDokument(), "rechnung.pdf");
    Select(1);
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForRows(3));
    EXPECT_TRUE(FileExists(kopie));
    Select(2);
    ASSERT_EQ(Plain(2, CBuchenDlg::kDatum), "15.05");
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_FALSE(FileExists(kopie));
    EXPECT_TRUE(FileExists(GetDocumentsPath("rechnung2.pdf")));
}

// The colour profile the program ships beside itself, in the test's
// install folder.
void InstallSrgbProfile()
{
    std::string icc;
    ASSERT_TRUE(ReadWholeFile(CString(TV_RESOURCES_DIR "/sRGB.icc"), icc));
    ASSERT_TRUE(WriteFileAtomic(GetInstallFile("sRGB.icc"), icc));
}

// "Drucken mit Belegen" with a PDF receipt and an XRechnung: the preview
// shows the receipt's page rendered, the PDF file has the receipt's pages as
// real pages and carries the e-invoice as a PDF/A-3, as outside readers see.
TEST_F(BookOpsTest, PrintWithDocumentsAppendsReceiptsAndEmbedsTheEInvoice)
{
    InstallSrgbProfile();
    ASSERT_TRUE(CreateFolder(GetDocumentsPath("")));
    ASSERT_TRUE(WriteBelegPdf(GetDocumentsPath("baumarkt.pdf"), "Quittung Baumarkt", 1));
    ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath("rechnung-8.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice><CustomizationID>urn:cen.eu:"
                                "en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0</CustomizationID>"
                                "</Invoice>\n"));
    AddBuchung(CDatum(2, 5, 2024), 4400, -1190, 7, "Baumarkt", "baumarkt.pdf");
    AddBuchung(CDatum(3, 5, 2024), 8400, 11900, 8, "Beratung", "rechnung-8.xml");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));

    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN_BELEGE, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    auto* preview = dynamic_cast<CUniDruckenDlg*>(GetPageHost()->GetShownPage());
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetPageCount(), 3);   // the list, the receipt, the e-invoice's page
    EXPECT_EQ(g_DruckHoch.m_eInvoicePath, GetDocumentsPath("rechnung-8.xml"));
    EXPECT_EQ(g_DruckHoch.m_eInvoiceKind, 2);

    // The receipt's page in the preview: its red block drawn by poppler.
    ASSERT_TRUE(preview->StepPage(1));
    const QImage shown = RenderedPng(&preview->GetShownPreview(), "png/print_with_documents_preview.png");
    ASSERT_FALSE(shown.isNull());
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    EXPECT_GT(red, shown.width() * shown.height() / 20) << "the receipt page is not drawn";

    const CString pdf = m_folders.Path("mit-belegen.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    ASSERT_TRUE(FileExists(pdf));
    const std::string path(pdf.GetString());
    std::string report;
    EXPECT_TRUE(QpdfAccepts(path, &report)) << report;
    const std::vector<std::string> pages = ReadPdfPages(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(Contains(pages[0], "Baumarkt"));
    EXPECT_TRUE(Contains(pages[1], "Quittung Baumarkt Seite 1")) << pages[1];   // the real page
    EXPECT_TRUE(Contains(pages[1], " 7"));                                     // its caption box
    EXPECT_TRUE(Contains(pages[2], "E-Rechnung rechnung-8.xml"));
    const ToolResult list = RunTool("pdfdetach", {"-list", QString::fromStdString(path)});
    EXPECT_TRUE(Contains(list.out, "1: xrechnung.xml")) << list.out;
    const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(path)});
    EXPECT_TRUE(Contains(meta.out, "<pdfaid:part>3</pdfaid:part>")) << meta.out;
    EXPECT_TRUE(Contains(meta.out, "<pdfaid:conformance>B</pdfaid:conformance>"));
    EXPECT_TRUE(Contains(meta.out, "<fx:DocumentFileName>xrechnung.xml</fx:DocumentFileName>"));
    // A PDF/A file: every font embedded (also the receipt's and its caption
    // box's), the sRGB output intent, the invoice as associated file.
    std::string fonts;
    EXPECT_TRUE(PdffontsAllEmbedded(path, &fonts)) << fonts;
    const ToolResult objects = RunTool("qpdf", {"--json=1", "--json-key=objects", QString::fromStdString(path)});
    EXPECT_TRUE(Contains(objects.out, "/GTS_PDFA1")) << objects.out.substr(0, 2000);
    EXPECT_TRUE(Contains(objects.out, "/DestOutputProfile"));
    EXPECT_TRUE(Contains(objects.out, "\"/AFRelationship\": \"/Source\""));
    EXPECT_TRUE(m_messages.empty()) << m_messages.size();
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(doc);
    const QList<Poppler::OutlineItem> outline = doc->outline();
    ASSERT_EQ(outline.size(), 2);
    EXPECT_EQ(outline[0].name(), QString("Beleg 7"));
    EXPECT_EQ(outline[0].destination()->pageNumber(), 2);
    EXPECT_TRUE(RenderPdfPageToPng(path, 1, "png/print_with_documents_pdf.png", 50));
}

// An e-invoice whose receipt draws with a font that cannot be embedded (a
// Symbol font the receipt does not carry): the file is written with the
// invoice but does not call itself PDF/A, and the user is told why.
TEST_F(BookOpsTest, AnEInvoiceFileThatFailsThePdfACheckIsReported)
{
    InstallSrgbProfile();
    ASSERT_TRUE(CreateFolder(GetDocumentsPath("")));
    const std::string content = "BT /S 12 Tf 72 700 Td (abc) Tj ET";
    ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath("symbol.pdf"),
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /S << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >> >> endobj\n"
        "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
        "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"));
    ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath("rechnung-9.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice><ID>9</ID></Invoice>\n"));
    AddBuchung(CDatum(2, 5, 2024), 4400, -1190, 7, "Symbole", "symbol.pdf");
    AddBuchung(CDatum(3, 5, 2024), 8400, 11900, 8, "Beratung", "rechnung-9.xml");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN_BELEGE, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));

    const CString pdf = m_folders.Path("ohne-pdfa.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    m_messages.clear();
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    ASSERT_TRUE(FileExists(pdf));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("Keine PDF/A-Datei"), -1) << m_messages[0].GetString();
    EXPECT_NE(m_messages[0].Find("Schrift nicht eingebettet: Symbol"), -1) << m_messages[0].GetString();
    const std::string path(pdf.GetString());
    std::string report;
    EXPECT_TRUE(QpdfAccepts(path, &report)) << report;
    const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(path)});
    EXPECT_FALSE(Contains(meta.out, "pdfaid")) << meta.out;
    const ToolResult list = RunTool("pdfdetach", {"-list", QString::fromStdString(path)});
    EXPECT_TRUE(Contains(list.out, "1: zugferd-invoice.xml")) << list.out;
}

// A document that cannot be copied is not named by the booking: the user
// is told and the booking keeps what it had.
TEST_F(BookOpsTest, AFailedDocumentCopyLeavesNoNameBehind)
{
    const CString quelle = m_folders.Path("weg.pdf");
    ASSERT_TRUE(WriteFileAtomic(quelle, "%PDF-1.4\n%%EOF\n"));
    ASSERT_TRUE(OpenCashBook());
    // The file goes away while the entry dialog is open.
    TestDriver::PushFileDialogAnswer(quelle);
    TestDriver::PushDialogAnswer([quelle](CDialog&) {
        DeleteFileQuiet(quelle);
        TypeAndBook({"02.05.2024", "1", "8400", "10,00", nullptr, "Ohne Beleg"});
    });
    TestDriver::PushDialogAnswer(Close());
    m_messages.clear();
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU_PDF, 0);
    ASSERT_TRUE(WaitForRows(2));
    ASSERT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(Buchungen()[0].GetDokument(), "");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("Dokument nicht "), -1);

    // Pasting a vanished clipboard file onto a booking with a document
    // keeps that document.
    CBuchung b = Buchungen()[0];
    b.SetDokument("alt.pdf");
    ASSERT_TRUE(GetMainStore().SaveRecord(b));
    EXPECT_FALSE(b.SetDokumentFromFile(quelle));
    EXPECT_EQ(b.GetDokument(), "alt.pdf");
    EXPECT_EQ(m_messages.size(), 2u);
}

// The CSV export of the cash book read back with a CSV reader: the title
// line, the opening row, a text with the separator, quotes and an umlaut
// in Windows-1252.
TEST_F(BookOpsTest, CsvOfTheCashBookReadsBack)
{
    AddBuchung(CDatum(2, 5, 2024), 4400, -2380, 7, "B\xFCro \"A4\"; Papier");
    CStammdaten().WriteGlobalInt("Trennzeichen", 1);
    ASSERT_TRUE(OpenCashBook());
    const CString pfad = m_folders.Path("kasse.csv");
    TestDriver::PushFileDialogAnswer(pfad);
    TestDriver::PushPopupMenuAnswer(ID_BUCHEN_CSV);
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    const int ausgabe = bar.m_buttons.Find(ID_PAGE_PRINT_OUTPUT);
    ASSERT_GE(ausgabe, 0);
    TestDriver::ClickAt(&bar, bar.m_buttons[ausgabe].rect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(pfad); }));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(pfad, text));
    const auto rows = ReadCsv(text, ';');
    ASSERT_EQ(rows.size(), 3u);
    const int textSpalte = Page()->FindSpalte(CBuchenDlg::kText);
    ASSERT_EQ(rows[0].size(), size_t(List().GetColumnCount()));
    EXPECT_EQ(rows[0][0], "Datum");
    EXPECT_EQ(rows[1][size_t(textSpalte)], "Saldo 30.04.2024");
    EXPECT_EQ(rows[2][size_t(textSpalte)], "B\xFCro \"A4\"; Papier");
    EXPECT_EQ(rows[2][size_t(Page()->FindSpalte(CBuchenDlg::kAusgaben))], "23,80");
    EXPECT_NE(text.find("\"B\xFCro \"\"A4\"\"; Papier\""), std::string::npos);
}

// A second instance of the program on the same file books into the cash
// book; the page shows the booking once it is opened again.
TEST_F(BookOpsTest, ABookingOfAnotherInstanceShowsWhenThePageIsOpenedAgain)
{
    AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_EQ(List().m_store.GetRowCount(), 2);
    const CString file = GetMainStore().GetFileName();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other instance: its own store on the file, nothing of this window.
        CVarBase other(file);
        CBuchung b;
        b.m_datum = CDatum(3, 5, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8300;
        b.m_betrag = 1070;
        b.m_belegnummer = 2;
        b.m_ustSatz = 700;
        b.m_text = "Von nebenan";
        const bool ok = other.InsertRecord(b, true);
        other.SetFileName("");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return RowOf("Von nebenan") > 0; }));
    EXPECT_EQ(Plain(RowOf("Von nebenan"), CBuchenDlg::kEinnahmen), "10,70");
    EXPECT_EQ(Total(CBuchenDlg::kSaldo), "<b>129,70");
}

// The print of the cash book notes the daily cash lock: from before the
// period the whole sentence, from inside it with its date, after it none.
TEST_F(BookOpsTest, PrintNotesTheDailyCashLock)
{
    AddBuchung(CDatum(2, 5, 2024), 8400, 1000, 1, "Verkauf");
    struct Case { CDatum ab; const char* note; };
    const Case kCases[] = {{CDatum(1, 4, 2024), "Die Kassenbuchungen wurden tagesaktuell festgeschrieben."},
                           {CDatum(15, 5, 2024), "Die Kassenbuchungen wurden tagesaktuell festgeschrieben ab 15.05.2024"},
                           {CDatum(1, 6, 2024), ""}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(GetOptionTable().SetInt(46, c.ab.GetYear() * 10000 + c.ab.GetMonth() * 100 + c.ab.GetDay()));
        ASSERT_TRUE(OpenCashBook());
        TestDriver::PushPopupMenuAnswer(ID_BUCHEN_DRUCKEN);
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int ausgabe = bar.m_buttons.Find(ID_PAGE_PRINT_OUTPUT);
        ASSERT_GE(ausgabe, 0);
        TestDriver::ClickAt(&bar, bar.m_buttons[ausgabe].rect.CenterPoint());
        ASSERT_TRUE(
            TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
        // The note is printed under the list (a text item of its own).
        int notes = 0;
        for (const auto& item : g_DruckHoch.m_items)
            notes += item->kind == CDruckItem::kText && item->text.Find("tagesaktuell") >= 0 ? 1 : 0;
        EXPECT_EQ(notes, *c.note ? 1 : 0) << c.note;
        bool found = !*c.note;
        for (const auto& item : g_DruckHoch.m_items)
            found = found || (item->kind == CDruckItem::kText && item->text.Find(c.note) >= 0);
        EXPECT_TRUE(found) << c.note;
    }
}

// The card's "Bearbeiten" goes on to the entry dialog for the same row; a
// transfer from the cash account, edited in the bank book, is shown and
// stored from the bank's side.
TEST_F(BookOpsTest, TheCardLeadsToTheEntryDialogAndTransfersAreEditedFromTheShownSide)
{
    AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    TestDriver::PushDialogAnswer([](CDialog& d) { d.PostMessage(WM_COMMAND, IDOK); });   // the card: "Bearbeiten"
    TestDriver::PushDialogAnswer(Book({nullptr, nullptr, nullptr, "238,00", nullptr, nullptr}));
    CRect cell;
    List().GetSubItemRect(1, 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&List(), cell.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Plain(1, CBuchenDlg::kEinnahmen) == "238,00"; }));
    EXPECT_EQ(Buchungen()[0].m_betrag, 23800);
    EXPECT_EQ(Buchungen()[0].m_aenderungsdatum, CDatum(15, 5, 2024));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // Cash -100,00 to the bank, opened in the bank book: Einnahme from the
    // bank; confirmed unchanged it is the same movement of money.
    AddKonto(1200, 0, "Bank", 0);
    GetKontenVerzeichnis().Reload();
    CBuchung transfer;
    transfer.m_datum = CDatum(3, 5, 2024);
    transfer.m_finanzkonto = 1000;
    transfer.m_gegenkonto = 1200;
    transfer.m_betrag = -10000;
    ASSERT_TRUE(GetMainStore().InsertRecord(transfer, true));
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && g_Finanzkonto == 1200; }));
    ASSERT_TRUE(WaitForRows(2));
    CString head;
    BOOL ausgabe = -1;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        head = GetPlainWindowText(d.GetDlgItem(IDC_BE_HEAD));
        ausgabe = AusgabeGewaehlt;
        TestDriver::PressKey(VK_RETURN);
    });
    Select(1);
    Key(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ausgabe != -1; }));
    EXPECT_EQ(head, "1200 Bank");
    EXPECT_EQ(ausgabe, 0);
    CBuchung stored;
    ASSERT_TRUE(GetMainStore().LoadRecord(stored, transfer.GetId()));
    EXPECT_EQ(stored.m_finanzkonto, 1200);
    EXPECT_EQ(stored.m_gegenkonto, 1000);
    EXPECT_EQ(stored.m_betrag, 10000);
    EXPECT_EQ(stored.m_aenderungsdatum, CDatum());   // nothing changed
}

// The receipt pad: "Quittung" hands the booking over (its program is not
// installed here: the message says so); when the program reports its PDF
// with exit code 1, the PDF replaces the booking's document.
TEST_F(BookOpsTest, TheReceiptPadsPdfBecomesTheDocument)
{
    CreateFolder(GetDocumentsFolder());
    ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath("alt.pdf"), "%PDF-1.4\n"));
    const DWORD id = AddBuchung(CDatum(2, 5, 2024), 8400, -1234, 1, "Quittung Test", "alt.pdf");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    Select(1);
    m_messages.clear();
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("Zettora nicht gefunden"), -1);
    std::string import;
    ASSERT_TRUE(ReadWholeFile(GetQuittungImportFile(), import));
    EXPECT_NE(import.find("BRUTTO=1234\r\n"), std::string::npos);
    EXPECT_NE(import.find("FUER=Quittung Test\r\n"), std::string::npos);

    const CString pdf = m_folders.Path("quittung.pdf");
    ASSERT_TRUE(WriteFileAtomic(pdf, "%PDF-1.4\n%%EOF\n"));
    ASSERT_TRUE(WriteFileAtomic(GetQuittungImportFile(), std::string("MWST=0\r\nPDF=") + pdf.GetString() + "\r\n"));
    GetQuittungWatch().exitCode = 2;   // ended otherwise: nothing attached
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG_FERTIG, 0);
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
    EXPECT_EQ(b.GetDokument(), "alt.pdf");
    GetQuittungWatch().exitCode = 1;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG_FERTIG, 0);
    ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
    EXPECT_EQ(b.GetDokument(), "quittung.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("quittung.pdf")));
    EXPECT_FALSE(FileExists(GetDocumentsPath("alt.pdf")));
    EXPECT_EQ(List().GetRowStatus(1), 21);
    GetQuittungWatch().exitCode = 0;
}

// The entry dialog's document link: a PDF chosen through its menu is the
// booking's document once confirmed; "Entfernen" on a stored booking takes
// the document away and removes its file, which no other booking names.
TEST_F(BookOpsTest, TheEntryDialogsDocumentLinkAttachesAndRemoves)
{
    const CString quelle = m_folders.Path("beleg.pdf");
    ASSERT_TRUE(WriteFileAtomic(quelle, "%PDF-1.4\n%%EOF\n"));
    AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    InitDesignTable(false, 6);   // the dark scheme for the dialog's picture
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    ASSERT_EQ(CStammdaten().ReadLocal("PdfPath", ""), "");   // no PDF chosen on this computer yet
    CString vorher, nachher;
    QImage picture;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        vorher = GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT));
        TestDriver::PushPopupMenuAnswer(ID_BE_PDF_WAEHLEN);
        TestDriver::PushFileDialogAnswer(quelle);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT)) != vorher; }));
        nachher = GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT));
        picture = RenderedPng(&d, "png/bookops_entry_document.png");
        ExpectDialogPicture(picture, d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Select(1);
    Key(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().GetRowStatus(1) == 21; }));
    EXPECT_EQ(vorher, "Dokument...");
    EXPECT_EQ(nachher, "beleg.pdf");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(Buchungen()[0].GetDokument(), "beleg.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("beleg.pdf")));
    EXPECT_EQ(CStammdaten().ReadLocal("PdfPath", ""), GetFolderPart(quelle));
    // The first choice started in the program folder's "pdf", as in the
    // series dialog.
    const auto& shown = TestDriver::Shown();
    const auto wahl = std::find_if(shown.begin(), shown.end(),
                                   [](const TestDriver::ModalEvent& e) { return e.kind == TestDriver::ModalKind::FileDialog; });
    ASSERT_NE(wahl, shown.end());
    EXPECT_EQ(wahl->folder, GetProgramFolder() + "pdf");
    EXPECT_EQ(Buchungen()[0].m_aenderungsdatum, CDatum());   // a new document is no change of the booking

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_ENTFERNEN);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
        ASSERT_TRUE(TestDriver::WaitUntil(
            [&] { return GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT)) == "Dokument..."; }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Select(1);
    Key(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().GetRowStatus(1) == -1; }));
    EXPECT_EQ(Buchungen()[0].GetDokument(), "");
    EXPECT_FALSE(FileExists(GetDocumentsPath("beleg.pdf")));
    EXPECT_TRUE(FileExists(quelle));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The bank book of a file without a bank account: a new booking offers to
// create one; it is named "Bank", the page shows it and the entry dialog
// opens for it.
TEST_F(BookOpsTest, NewBookingInABankBookWithoutBankAccountCreatesOne)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageBank; }));
    ASSERT_EQ(g_Finanzkonto, 0);
    CString name, kopf;
    TestDriver::PushDialogAnswer([&name](CDialog& d) {
        name = d.GetDlgItem(IDC_KONTO_NAME)->GetWindowTextString();
        d.SetDlgItemText(IDC_KONTO_NUMMER, "1200");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([&kopf](CDialog& d) {
        kopf = GetPlainWindowText(d.GetDlgItem(IDC_BE_HEAD));
        TestDriver::PressKey(VK_ESCAPE);
    });
    m_messages.clear();
    m_answer = IDOK;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("Bitte legen Sie zun"), -1);
    EXPECT_EQ(name, "Bank");
    EXPECT_EQ(kopf, "1200 Bank");
    EXPECT_EQ(g_Finanzkonto, 1200);
    EXPECT_EQ(GetKontenVerzeichnis().Get(1200).m_art, 0);
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_KONTO)), "1200 Bank");

    // Cancel leaves a file without bank account as it was.
    OpenBook("Ohne Bank.tvl");
    GetKontenVerzeichnis().Reload();
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageCash; }));
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(TestDriver::WaitUntil(
        [&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageBank && g_Finanzkonto == 0; }));
    m_answer = IDCANCEL;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Several rows at once: three copied rows are pasted without the entry
// dialog into the period's month with their own days, the numbered copies
// renumbered after the scope's highest receipt, all three selected; eleven
// selected rows are deleted in one pass, with the document they shared.
TEST_F(BookOpsTest, SeveralRowsArePastedAndDeletedAtOnce)
{
    CreateFolder(GetDocumentsFolder());
    ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath("sammel.pdf"), "%PDF-1.4\n"));
    AddBuchung(CDatum(5, 4, 2024), 8400, 1000, 3, "April");
    AddBuchung(CDatum(31, 3, 2024), 8400, 2000, 0, "Maerz");
    AddBuchung(CDatum(7, 5, 2024), 4400, -500, 9, "Mai");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    GetCopiedBuchungIds().RemoveAll();
    for (const CBuchung& b : Buchungen())
        GetCopiedBuchungIds().Add(b.GetId());
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_EINFUEGEN, 0);
    ASSERT_TRUE(WaitForRows(5));
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 6u);
    struct Want { CDatum datum; int32_t beleg; };
    const Want kWant[] = {{CDatum(5, 5, 2024), 10}, {CDatum(31, 5, 2024), 0}, {CDatum(7, 5, 2024), 11}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[3 + i].m_datum, kWant[i].datum) << i;
        EXPECT_EQ(all[3 + i].m_belegnummer, kWant[i].beleg) << i;
        EXPECT_EQ(all[3 + i].m_erfassungsdatum, CDatum(15, 5, 2024)) << i;
    }
    EXPECT_EQ(List().GetSelectedCount(), 3u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    for (int i = 0; i < 8; ++i)
        AddBuchung(CDatum(10 + i, 5, 2024), 4400, -100, 0, "Serie", "sammel.pdf");
    // Shown again, the cash book lists them.
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageBank; }));
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(13));
    for (int r = 1; r < 13; ++r)
        List().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    List().SetItemState(2, 0, LVIS_SELECTED);   // eleven rows stay selected
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(Buchungen().size(), 3u);   // March and April outside the period, "Mai" of row 2
    EXPECT_FALSE(FileExists(GetDocumentsPath("sammel.pdf")));
}

// A one-page receipt of the given lines (base line from the page's foot).
bool WriteReceiptPdf(const CString& path, std::initializer_list<std::pair<int, const char*>> lines)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (const auto& [y, text] : lines) {
        RECT r{60, y, 580, y + 12};
        w.WriteText(text, r, 0);
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path);
}

}  // namespace

// "Neue Buchung aus PDF" reads the receipt: the entry dialog opens with its
// invoice date (not the later due date), its gross total as an expense and
// its VAT rate; booking it attaches the PDF.
TEST_F(BookOpsTest, ANewBookingFromAPdfIsPrefilledFromTheReceipt)
{
    const CString quelle = m_folders.Path("buero.pdf");
    ASSERT_TRUE(WriteReceiptPdf(quelle, {{742, "Rechnungsdatum: 08.05.2024"}, {728, "F\xE4llig: 22.05.2024"},
                                         {650, "Nettobetrag 1.000,00 EUR"}, {636, "zzgl. 19 % MwSt 190,00 EUR"},
                                         {622, "Gesamtbetrag 1.190,00 EUR"}}));
    ASSERT_TRUE(OpenCashBook());
    CString datum, betrag, ust;
    int ausgabe = -1;
    TestDriver::PushFileDialogAnswer(quelle);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.GetDlgItem(IDC_BE_DATUM)->GetWindowText(datum);
        d.GetDlgItem(IDC_BE_BETRAG)->GetWindowText(betrag);
        d.GetDlgItem(IDC_BE_MWST)->GetWindowText(ust);
        ausgabe = AusgabeGewaehlt;
        EXPECT_FALSE(RenderedPng(&d, "png/neu_aus_pdf.png").isNull());
        TypeAndBook({nullptr, "1", "4400", nullptr, nullptr, "B\xFCromaschine"});
    });
    TestDriver::PushDialogAnswer(Close());
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU_PDF, 0);
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(datum, "08.05.2024");
    EXPECT_EQ(betrag.Left(7), "1190,00");
    EXPECT_EQ(ust.Left(2), "19");
    EXPECT_EQ(ausgabe, 1);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_datum, CDatum(8, 5, 2024));
    EXPECT_EQ(all[0].m_betrag, -119000);
    EXPECT_EQ(all[0].m_ustSatz, 1900);
    EXPECT_EQ(all[0].GetDokument(), "buero.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("buero.pdf")));
}

// A credit note whose title line runs on with its number, date and
// customer opens as an income with its total, and is booked as one.
TEST_F(BookOpsTest, ACreditNoteFromAPdfIsAnIncomeHoweverLongItsTitleLine)
{
    const CString quelle = m_folders.Path("gutschrift.pdf");
    ASSERT_TRUE(WriteReceiptPdf(quelle, {{742, "Gutschrift Nr. GS-2024-0042 vom 10.05.2024 zu Rechnung RE-3390, "
                                               "Kunden-Nr. 55120"},
                                         {650, "Nettobetrag 445,27 EUR"}, {636, "USt. 19 % 84,60 EUR"},
                                         {622, "Gesamtbetrag 529,87 EUR"}}));
    ASSERT_TRUE(OpenCashBook());
    CString betrag;
    int ausgabe = -1;
    TestDriver::PushFileDialogAnswer(quelle);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.GetDlgItem(IDC_BE_BETRAG)->GetWindowText(betrag);
        ausgabe = AusgabeGewaehlt;
        TypeAndBook({nullptr, "1", "8400", nullptr, nullptr, "Gutschrift Akku"});
    });
    TestDriver::PushDialogAnswer(Close());
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU_PDF, 0);
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(betrag.Left(6), "529,87");
    EXPECT_EQ(ausgabe, 0);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_datum, CDatum(10, 5, 2024));
    EXPECT_EQ(all[0].m_betrag, 52987);
}

// "Dokument anzeigen" of a booking with a PDF receipt: the preview dialog
// shows its page rendered (dark text on the white page) and names the page
// and the file in its title.
TEST_F(BookOpsTest, ABookingsDocumentOpensInThePdfPreview)
{
    const CString quelle = m_folders.Path("quittung.pdf");
    {
        CPdfWriter w;
        w.BeginDocument(595, 842);
        w.SetFont(1, 40);
        RECT r{60, 700, 560, 740};
        w.WriteText("QUITTUNG 42,00", r, 0);
        w.FillBox(RGB(0, 0, 0), 60, 300, 535, 500);   // a black block in the middle of the page
        w.NewPage();
        RECT r2{60, 700, 560, 740};
        w.WriteText("Seite zwei", r2, 0);
        w.ClosePage();
        ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(quelle));
    }
    CBuchung b;
    b.m_datum = CDatum(3, 5, 2024);
    ASSERT_TRUE(b.SetDokumentFromFile(quelle));
    AddBuchung(CDatum(3, 5, 2024), 4400, -4200, 1, "Quittung", b.GetDokument());
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    Select(1);
    ASSERT_TRUE(Enabled(ID_BUCHEN_DOKUMENT));
    int seiten = -1;
    CString titel;
    QImage bild;
    const CString kopie = m_folders.Path("kopie.pdf");
    PdfPreviewZoom() = 0;
    CRect ansicht;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* preview = dynamic_cast<CPreviewDlg*>(&d);
        ASSERT_NE(preview, nullptr);
        seiten = preview->m_view.m_pageCount;
        preview->GetDlgItem(IDC_PDFPREVIEW_TITLE)->GetWindowText(titel);
        bild = RenderedPng(&d, "png/pdf_vorschau.png");
        preview->m_view.GetWindowRect(&ansicht);
        d.ScreenToClient(&ansicht);
        // The bar's "Zoom" fits the page to the width; "Speichern" copies the file.
        auto* bar = dynamic_cast<CButtonBar*>(d.GetDlgItem(IDC_PDFPREVIEW_BAR));
        ASSERT_NE(bar, nullptr);
        bar->LayoutButtons();
        TestDriver::ClickAt(bar, bar->m_rects[2].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return preview->m_view.m_fitWidth == 1; }));
        TestDriver::PushFileDialogAnswer(kopie);
        TestDriver::ClickAt(bar, bar->m_rects[3].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(kopie); }));
        // The title's forward arrow: page 2.
        ASSERT_TRUE(preview->StepPage(1));
        EXPECT_FALSE(preview->StepPage(1));
        preview->m_view.RenderIfNeeded();
        EXPECT_EQ(preview->m_view.m_currentPage, 1);
        EXPECT_GT(preview->m_view.m_scrollMax, 0);   // fitted to the width, the page scrolls
        RenderedPng(&d, "png/pdf_vorschau_seite2.png");
        d.EndDialog(IDCANCEL);
    });
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DOKUMENT, 0);
    EXPECT_EQ(seiten, 2);
    EXPECT_NE(titel.Find("Seite 1 von 2"), -1);
    EXPECT_NE(titel.Find(b.GetDokument()), -1);
    ASSERT_FALSE(bild.isNull());
    // The block fills the page's middle: black in the view's centre, and
    // white near the top of the page beside the heading.
    const QColor mitte = bild.pixelColor(ansicht.CenterPoint().x, ansicht.CenterPoint().y);
    EXPECT_LT(mitte.lightness(), 40);
    int weiss = 0;
    for (int y = ansicht.top; y < ansicht.bottom; ++y)
        weiss += bild.pixelColor(ansicht.CenterPoint().x, y) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(weiss, ansicht.Height() / 3);
    EXPECT_TRUE(TestDriver::OpenedUrls().empty());
    EXPECT_EQ(PdfPreviewZoom(), 1);   // kept for the next preview
    PdfPreviewZoom() = 0;
}

namespace {

/// The data file and every document file, byte for byte.
std::map<CString, std::string> FilesOfTheBook()
{
    std::map<CString, std::string> files;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(GetMainStore().GetFileName(), bytes));
    files[GetMainStore().GetFileName()] = bytes;
    for (const QString& name : QDir(ToQt(GetDocumentsFolder())).entryList(QDir::Files)) {
        const CString path = GetDocumentsPath(FromQt(name));
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        files[path] = bytes;
    }
    return files;
}

}  // namespace

// Every way of taking a receipt away from a booking, on a data file that
// refuses the write (opened read-only), one case per run: the booking and
// its PDF both stay byte for byte, and the user is told that the file was
// not written.
class RefusedWriteTest : public BookOpsTest, public testing::WithParamInterface<int>
{
protected:
    enum Weg { kEinzeln, kElfZeilen, kEintragDialog, kQuittung };
    void Act(int weg, const CString& quittung)
    {
        switch (weg) {
        case kEinzeln:   // the booking's removal is refused: its document was removed first
            Select(RowOf("Einkauf 1"));
            Key(VK_DELETE);
            break;
        case kElfZeilen:   // more than ten rows go in one pass that ignored the failed writes
            List().SetFocus();
            for (int r = 1; r < 12; ++r)
                List().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
            Key(VK_DELETE);
            break;
        case kEintragDialog:   // "Entfernen" in the entry dialog: the old file went before the save
            TestDriver::PushDialogAnswer([](CDialog& d) {
                TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_ENTFERNEN);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
                ASSERT_TRUE(TestDriver::WaitUntil(
                    [&] { return GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT)) == "Dokument..."; }));
                d.PostMessage(WM_COMMAND, IDOK);
            });
            Select(RowOf("Einkauf 2"));
            Key(VK_RETURN);
            break;
        case kQuittung:   // the receipt pad's PDF replaced the document before the save
            Select(RowOf("Einkauf 3"));
            Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG, 0);
            ASSERT_TRUE(WriteFileAtomic(GetQuittungImportFile(),
                                        std::string("MWST=0\r\nPDF=") + quittung.GetString() + "\r\n"));
            GetQuittungWatch().exitCode = 1;
            Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG_FERTIG, 0);
            GetQuittungWatch().exitCode = 0;
            break;
        }
    }
};

TEST_P(RefusedWriteTest, KeepsTheBookingAndItsReceipt)
{
    CreateFolder(GetDocumentsFolder());
    for (int i = 1; i <= 11; ++i) {
        CString name, text;
        name.Format("beleg%d.pdf", i);
        text.Format("Einkauf %d", i);
        ASSERT_TRUE(WriteBelegPdf(GetDocumentsPath(name), text, 1));
        AddBuchung(CDatum(i, 5, 2024), 4400, -100 * i, i, text, name);
    }
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(12));
    const CString quittung = m_folders.Path("quittung.pdf");
    ASSERT_TRUE(WriteBelegPdf(quittung, "Quittung", 1));
    const CString datei = GetFileNamePart(GetMainStore().GetFileName());
    const std::map<CString, std::string> vorher = FilesOfTheBook();
    ASSERT_EQ(vorher.size(), 12u);

    GetMainStore().SetReadOnly(true);
    m_messages.clear();
    Act(GetParam(), quittung);
    const bool gesagt = TestDriver::WaitUntil([&] {
        for (const CString& m : m_messages)
            if (m.Find(datei) >= 0)
                return true;
        return false;
    });
    GetMainStore().SetReadOnly(false);
    CString gezeigt;
    for (const CString& m : m_messages)
        gezeigt += m + "\n";
    EXPECT_TRUE(gesagt) << gezeigt.GetString();
    EXPECT_TRUE(FilesOfTheBook() == vorher);
    EXPECT_EQ(Buchungen().size(), 11u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(WaitForRows(12));   // every row stays
}

INSTANTIATE_TEST_SUITE_P(Wege, RefusedWriteTest, testing::Range(0, 4));

// The receipt pad's PDF on a booking whose document another booking names
// too: the booking takes the new file, the shared one stays for the other.
TEST_F(BookOpsTest, TheReceiptPadKeepsADocumentAnotherBookingNames)
{
    CreateFolder(GetDocumentsFolder());
    ASSERT_TRUE(WriteBelegPdf(GetDocumentsPath("sammel.pdf"), "Sammelbeleg", 1));
    const DWORD id = AddBuchung(CDatum(2, 5, 2024), 4400, -500, 1, "Erster Teil", "sammel.pdf");
    const DWORD andere = AddBuchung(CDatum(2, 5, 2024), 4400, -700, 1, "Zweiter Teil", "sammel.pdf");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));
    const CString pdf = m_folders.Path("quittung.pdf");
    ASSERT_TRUE(WriteBelegPdf(pdf, "Quittung", 1));
    Select(RowOf("Erster Teil"));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG, 0);
    ASSERT_TRUE(WriteFileAtomic(GetQuittungImportFile(), std::string("MWST=0\r\nPDF=") + pdf.GetString() + "\r\n"));
    GetQuittungWatch().exitCode = 1;
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_QUITTUNG_FERTIG, 0);
    GetQuittungWatch().exitCode = 0;
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
    EXPECT_EQ(b.GetDokument(), "quittung.pdf");
    ASSERT_TRUE(GetMainStore().LoadRecord(b, andere));
    EXPECT_EQ(b.GetDokument(), "sammel.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("sammel.pdf")));
    EXPECT_TRUE(FileExists(GetDocumentsPath("quittung.pdf")));
}

namespace {

/// A receipt whose text the recognition reads: invoice date, due date,
/// net, VAT and gross; a black block fills the lower half of the page.
bool WriteErkennbarerBeleg(const CString& path)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    const std::pair<int, const char*> kLines[] = {{742, "Rechnungsdatum: 08.05.2024"}, {728, "F\xE4llig: 22.05.2024"},
                                                  {650, "Nettobetrag 1.000,00 EUR"}, {636, "zzgl. 19 % MwSt 190,00 EUR"},
                                                  {622, "Gesamtbetrag 1.190,00 EUR"}};
    for (const auto& [y, text] : kLines) {
        RECT r{60, y, 500, y + 12};
        w.WriteText(text, r, 0);
    }
    w.FillBox(RGB(0, 0, 0), 40, 40, 555, 420);
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path);
}

/// Dark pixels of \p picture inside control \p area of dialog \p d.
int DarkPixels(const QImage& picture, CWnd* d, CWnd* area)
{
    CRect r;
    area->GetClientRect(&r);
    int dark = 0;
    for (int y = 0; y < r.Height(); y += 2)
        for (int x = 0; x < r.Width(); x += 2)
            if (const QColor c = ColourAt(picture, d, area, CPoint(x, y)); c.isValid() && qGray(c.rgb()) < 60)
                ++dark;
    return dark;
}

}  // namespace

// The entry dialog's document side on a new booking: a chosen receipt shows
// its first page in the preview and fills date, amount, VAT rate and side
// from its text; a double click on the preview opens the program's PDF
// preview, "Drucken" prints it, and the receipt pad's PDF, handed back while
// the dialog is open, is the document the booking gets.
TEST_F(BookOpsTest, TheEntryDialogPreviewsRecognisesPrintsAndTakesTheReceiptPad)
{
    const CString quelle = m_folders.Path("buero.pdf");
    ASSERT_TRUE(WriteErkennbarerBeleg(quelle));
    const CString quittung = m_folders.Path("quittung.pdf");
    ASSERT_TRUE(WriteBelegPdf(quittung, "Quittung", 1));
    const CString gedruckt = m_folders.Path("gedruckt.pdf");
    ASSERT_TRUE(OpenCashBook());
    AusgabeGewaehlt = 0;
    CString datum, betrag, ust, gezeigt, vorschauDatei;
    int ausgabe = -1, leer = -1, dunkel = -1;
    QImage picture;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& dlg = static_cast<CBuchenEditDlg&>(d);
        ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
        leer = DarkPixels(RenderedPng(&d, "png/entry_no_document.png"), &d, &dlg.m_vorschau);
        TestDriver::PushPopupMenuAnswer(ID_BE_PDF_WAEHLEN);
        TestDriver::PushFileDialogAnswer(quelle);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return dlg.m_vorschau.m_fileName == quelle; }));
        datum = d.GetDlgItem(IDC_BE_DATUM)->GetWindowTextString();
        betrag = d.GetDlgItem(IDC_BE_BETRAG)->GetWindowTextString();
        ust = d.GetDlgItem(IDC_BE_MWST)->GetWindowTextString();
        ausgabe = AusgabeGewaehlt;
        picture = RenderedPng(&d, "png/entry_document_preview.png");
        dunkel = DarkPixels(picture, &d, &dlg.m_vorschau);

        // A double click on the page: the program's own PDF preview.
        TestDriver::PushDialogAnswer([&](CDialog& p) {
            if (auto* preview = dynamic_cast<CPreviewDlg*>(&p))
                gezeigt = preview->m_path;
            p.EndDialog(IDCANCEL);
        });
        CRect r;
        dlg.m_vorschau.GetClientRect(&r);
        TestDriver::DoubleClickAt(&dlg.m_vorschau, r.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !gezeigt.IsEmpty(); }));

        // "Drucken" from the document menu.
        TestDriver::PushPrintDialogAnswer({true, gedruckt});
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_DRUCKEN);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(gedruckt); }));

        // "Quittung": the pad is not installed here; its end is posted as
        // the watch would, with the PDF it wrote in the exchange file.
        m_messages.clear();
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_QUITTUNG, BN_CLICKED), 0);
        std::string import;
        EXPECT_TRUE(ReadWholeFile(GetQuittungImportFile(), import));
        EXPECT_NE(import.find("BRUTTO=119000\r\n"), std::string::npos);
        ASSERT_TRUE(WriteFileAtomic(GetQuittungImportFile(),
                                    std::string("MWST=1900\r\nPDF=") + quittung.GetString() + "\r\n"));
        GetQuittungWatch().exitCode = 1;
        d.PostMessage(WM_COMMAND, ID_BE_QUITTUNG_FERTIG, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return dlg.m_vorschau.m_fileName == quittung; }));
        GetQuittungWatch().exitCode = 0;
        vorschauDatei = GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT));
        TestDriver::PushDialogAnswer(Close());   // the next, empty entry
        TypeAndBook({nullptr, "1", "4400", nullptr, nullptr, "B\xFCromaschine"});
    });
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_EQ(datum, "08.05.2024");
    EXPECT_EQ(betrag.Left(7), "1190,00");
    EXPECT_EQ(ust.Left(2), "19");
    EXPECT_EQ(ausgabe, 1);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(leer, 0);        // no document: an empty page
    EXPECT_GT(dunkel, 100);    // the receipt's black block
    EXPECT_EQ(gezeigt, quelle);
    EXPECT_EQ(CountPdfPages(gedruckt), 1);
    EXPECT_EQ(vorschauDatei, "quittung.pdf");
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_betrag, -119000);
    EXPECT_EQ(all[0].m_datum, CDatum(8, 5, 2024));
    EXPECT_EQ(all[0].GetDokument(), "quittung.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath("quittung.pdf")));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A receipt attached to a booking that has an amount, or to a stored
// booking, is only attached: the recognition leaves the typed values alone.
TEST_F(BookOpsTest, AReceiptOnABookingWithValuesIsOnlyAttached)
{
    const CString quelle = m_folders.Path("buero.pdf");
    ASSERT_TRUE(WriteErkennbarerBeleg(quelle));
    AddBuchung(CDatum(3, 5, 2024), 4400, -2000, 1, "Vorhanden");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(2));
    ASSERT_TRUE(PutFilesOnClipboard(quelle, Page()));
    struct Case { const char* what; bool neu; };
    const Case kCases[] = {{"new booking with an amount typed", true}, {"stored booking", false}};
    for (const Case& c : kCases) {
        CString datum, betrag;
        bool fertig = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto& dlg = static_cast<CBuchenEditDlg&>(d);
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            if (c.neu) {
                d.SetDlgItemText(IDC_BE_DATUM, "04.05.2024");
                d.SetDlgItemText(IDC_BE_BETRAG, "50,00");
            }
            TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_EINFUEGEN);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return dlg.m_vorschau.m_fileName == quelle; }));
            datum = d.GetDlgItem(IDC_BE_DATUM)->GetWindowTextString();
            betrag = d.GetDlgItem(IDC_BE_BETRAG)->GetWindowTextString();
            fertig = true;
            d.EndDialog(IDCANCEL);
        });
        if (c.neu) {
            Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        } else {
            Select(1);
            Key(VK_RETURN);
        }
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return fertig; })) << c.what;
        EXPECT_EQ(datum, c.neu ? "04.05.2024" : "03.05.2024") << c.what;
        EXPECT_EQ(betrag.Left(5), c.neu ? "50,00" : "20,00") << c.what;
    }
    EXPECT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Delete where nothing can be deleted: the opening row alone asks nothing
// and leaves the book as it is; marked with a booking, the question comes
// once and only the booking goes.
TEST_F(BookOpsTest, DeleteOnTheOpeningRowAsksNothing)
{
    AddBuchung(CDatum(2, 5, 2024), 8400, 11900, 1, "Verkauf");
    AddBuchung(CDatum(6, 5, 2024), 4400, -2380, 2, "Papier");
    ASSERT_TRUE(OpenCashBook());
    ASSERT_TRUE(WaitForRows(3));
    ASSERT_EQ(List().GetRowData(0), 0u);   // the opening row
    m_messages.clear();
    Select(0);
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForPostedMessages());
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(List().m_store.GetRowCount(), 3);
    EXPECT_EQ(Buchungen().size(), 2u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    List().SetItemState(RowOf("Papier"), LVIS_SELECTED, LVIS_SELECTED);   // with the opening row
    Key(VK_DELETE);
    ASSERT_TRUE(WaitForRows(2));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find(Cp("markierten Buchungen l\xC3\xB6schen")), -1);
    ASSERT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(Buchungen()[0].m_text, "Verkauf");
    EXPECT_EQ(List().GetRowData(0), 0u);   // the opening row stays
}
