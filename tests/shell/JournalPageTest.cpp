#include "AppFixture.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "../documents/PdfTestUtil.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalDlg.h"
#include "cashbook/JournalFilter.h"
#include "controls/ColumnWnd.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/SuchenDlg.h"
#include "documents/ImapMail.h"
#include "documents/PdfViewCtrl.h"
#include "documents/PdfWriter.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/PreviewDlg.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Translate.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Stammdaten.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "dialogs/ZeitraumUi.h"
#include "platform/QtBridge.h"
#include "shell/DocumentsDlgs.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniDruckenDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "MainFrameFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The journal pages inside the real main window, on a file with a cash and
// a bank account, an expense and an income account, and these bookings:
//
//   30.04. cash   +50,00 Vortrag          10.04. bank -100,00 to 4930 Miete April
//   02.05. cash  +119,00 receipt 7, 19 %  02.05. cash  -23,80 to 4930 receipt 3, 19 %, marked red
//   12.05. cash    +0,00 Nullbuchung      15.05. cash -300,00 to 4930, document drucker.pdf
//   20.05. bank +1190,00 19 %, re12.pdf   21.05. bank  -50,00 to cash
//   25.05. bank  +119,00 19 %             01.06. cash  +10,00
class JournalPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        AddKonto(1000, 0, "Kasse");
        AddKonto(1200, 0, "Bank");
        AddKonto(4930, 2, "B\xFCrobedarf");
        AddKonto(8400, 1, "Erl\xF6se 19%");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        Book(CDatum(30, 4, 2024), 1000, 8400, 5000, 0, 0, "Vortrag");
        Book(CDatum(2, 5, 2024), 1000, 8400, 11900, 7, 1900, "Verkauf");
        Book(CDatum(2, 5, 2024), 1000, 4930, -2380, 3, 1900, "Papier", 1);
        Book(CDatum(15, 5, 2024), 1000, 4930, -30000, 0, 0, "Drucker", 0, "drucker.pdf");
        Book(CDatum(21, 5, 2024), 1200, 1000, -5000, 0, 0, "Geldtransit");
        Book(CDatum(1, 6, 2024), 1000, 8400, 1000, 0, 0, "Juni");
        Book(CDatum(10, 4, 2024), 1200, 4930, -10000, 0, 0, "Miete April");
        Book(CDatum(20, 5, 2024), 1200, 8400, 119000, 0, 1900, "Rechnung 12", 0, "re12.pdf");
        Book(CDatum(25, 5, 2024), 1200, 8400, 11900, 0, 1900, "Rechnung 13");
        Book(CDatum(12, 5, 2024), 1000, 8400, 0, 0, 0, "Nullbuchung");
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        GetBuchungSuche().Reset();
        GetJournalFilter().Reset();

        RegisterProgramPages();
        InstallSuchenDialog();
        InstallZeitraumUi();
        QDir().mkpath(QStringLiteral("png"));
        OpenMainFrame();
    }
    void TearDown() override
    {
        CloseMainFrame();
        GetBuchungSuche().Reset();
        GetJournalFilter().Reset();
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

    void AddKonto(int32_t nummer, int32_t art, const char* name)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = art == 0 ? 0 : 1900;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Book(const CDatum& datum, int32_t finanz, int32_t gegen, int32_t betrag, int32_t beleg, int32_t satz,
               const char* text, int mark = 0, const char* dokument = "", CVarBase& store = GetMainStore())
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = finanz;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_ustSatz = satz;
        b.m_text = text;
        b.m_markierung = mark;
        b.SetDokument(dokument);
        EXPECT_TRUE(store.InsertRecord(b, true));
        return b.GetId();
    }

    CJournalDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CJournalDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// Waits until the frame shows journal page \p page.
    [[nodiscard]] bool WaitForJournal(UINT page)
    {
        return TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == page; });
    }
    CNewListCtrl6& List() { return *Page()->GetList(); }
    CHtmlTextCtrl& Caption() { return *dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_JOURNAL_CAPTION)); }
    CString CaptionText() { return GetPlainWindowText(&Caption()); }
    CString Plain(int row, int kind) { return List().GetPlainText(row, Page()->FindSpalte(kind)); }
    CString Total(int kind) { return Page()->GetSummen()->GetColumnText(Page()->FindSpalte(kind)); }
    /// The rows as "date|receipt|account|other|amount|text".
    std::vector<CString> Rows()
    {
        using D = CJournalDlg;
        std::vector<CString> out;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            out.push_back(Plain(r, D::kDatum) + "|" + Plain(r, D::kBeleg) + "|" + Plain(r, D::kKonto) + "|" +
                          Plain(r, D::kGegenkonto) + "|" + Plain(r, D::kBetrag) + "|" + Plain(r, D::kText));
        return out;
    }
    /// The page as a picture, once the last column has taken the list's spare width.
    QImage Picture(const char* file)
    {
        const bool filled = TestDriver::WaitUntil([&] {
            CRect client, last;
            List().GetClientRect(&client);
            CHeaderCtrl* header = List().GetHeaderCtrl();
            return header && header->GetItemRect(List().GetColumnCount() - 1, &last) && last.right >= client.right - 24;
        });
        EXPECT_TRUE(filled) << file;
        const QImage picture = RenderedPng(m_mainFrame, file);
        EXPECT_EQ(picture.size(), ClientSize(m_mainFrame)) << file;
        return picture;
    }
    /// The colour of the page just inside the left edge of \p row's last cell.
    QColor RowColour(const QImage& picture, int row)
    {
        CRect cell;
        List().GetSubItemRect(row, List().GetColumnCount() - 1, LVIR_LABEL, cell);
        return ColourAt(picture, m_mainFrame, &List(), CPoint(cell.left + 3, cell.top + 2));
    }
    void ClickLeftBar(UINT command)
    {
        auto* bar = dynamic_cast<CMyDlgBar*>(m_mainFrame->GetLeftBar());
        ASSERT_NE(bar, nullptr);
        TestDriver::Grab(bar);
        bool found = false;
        for (int i = 0; i < bar->m_groupCtrl.GetCount(); ++i)
            if (bar->m_groupCtrl.GetItem(i)->command == command) {
                TestDriver::ClickAt(&bar->m_groupCtrl, bar->m_groupCtrl.GetItem(i)->rect.CenterPoint());
                found = true;
                break;
            }
        ASSERT_TRUE(found) << command;
    }

    /// The row of the booking whose text is \p text; -1 when none.
    int RowOf(const char* text)
    {
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            if (Plain(r, CJournalDlg::kText) == Cp(text))
                return r;
        return -1;
    }
    /// The stored booking whose text is \p text.
    CBuchung Stored(const char* text)
    {
        CBuchung b;
        while (b.ReadNext())
            if (b.m_text == Cp(text)) {
                b.EndIteration();
                return b;
            }
        ADD_FAILURE() << text;
        return CBuchung();
    }
    void SetDokument(const char* text, const char* name)
    {
        CBuchung b = Stored(text);
        b.SetDokument(name);
        ASSERT_TRUE(GetMainStore().SaveRecord(b));
    }
    void SetMark(const char* text, int mark)
    {
        CBuchung b = Stored(text);
        b.m_markierung = mark;
        ASSERT_TRUE(GetMainStore().SaveRecord(b));
    }
    /// Selects the rows of the bookings \p texts as clicks with Ctrl would.
    void Select(std::initializer_list<const char*> texts)
    {
        List().SetFocus();
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const char* t : texts) {
            ASSERT_GE(RowOf(t), 0) << t;
            List().SetItemState(RowOf(t), LVIS_SELECTED, LVIS_SELECTED);
        }
    }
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
    /// Right-clicks the row of \p text and answers the menu with \p command
    /// (0: closed); the menu's items ("|" between them) and its picture.
    CString RightClick(const char* text, UINT command, QImage& picture)
    {
        CString items;
        picture = QImage();
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            if (e.kind != TestDriver::ModalKind::PopupMenu)
                return;
            items = e.text;
            picture = TestDriver::Grab(e.popup);
        });
        TestDriver::PushPopupMenuAnswer(command);
        CRect cell;
        List().GetSubItemRect(RowOf(text), 0, LVIR_LABEL, cell);
        TestDriver::ClickAt(&List(), cell.CenterPoint(), true);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !picture.isNull(); })) << text;
        TestDriver::SetModalHook(nullptr);
        return items;
    }
    /// Opens the drop-down of bar button \p button and picks \p command.
    void ClickBarMenu(UINT button, UINT command)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(button);
        ASSERT_GE(i, 0) << button;
        TestDriver::PushPopupMenuAnswer(command);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }

    CMainFrame* m_mainFrame = nullptr;
};

// The journal of the left bar lists May's bookings of every account by date
// (a day's bookings in the order they were entered); without a selection
// the bar shows only the count, two selected rows show their sums.
TEST_F(JournalPageTest, TheJournalListsThePeriodsBookings)
{
    using D = CJournalDlg;
    ClickLeftBar(32790);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    EXPECT_EQ(Page()->GetModus(), 0);
    const std::vector<CString> want = {
        "02.05.2024|7 |1000|8400|119,00|Verkauf",      "02.05.2024|3 |1000|4930|-23,80|Papier",
        "12.05.2024||1000|8400|0,00|Nullbuchung",      "15.05.2024||1000|4930|-300,00|Drucker",
        "20.05.2024||1200|8400|1.190,00|Rechnung 12", "21.05.2024||1200|1000|-50,00|Geldtransit",
        "25.05.2024||1200|8400|119,00|Rechnung 13"};
    EXPECT_EQ(Rows(), want);
    const std::vector<CString> titles = {"Datum", "Beleg", "Konto", "Gegenkto.", "Betrag",
                                         "MwSt.", "Netto", "Steuer", "Buchungstext"};
    ASSERT_EQ(List().GetColumnCount(), int(titles.size()));
    for (int c = 0; c < int(titles.size()); ++c)
        EXPECT_EQ(List().GetColumnTitle(c), titles[size_t(c)]) << c;
    // Rate, net and VAT seen from the finance account; a booking of 0,00 in green.
    EXPECT_EQ(Plain(0, D::kMwSt), "19%");
    EXPECT_EQ(Plain(0, D::kNetto), "100,00");
    EXPECT_EQ(Plain(0, D::kSteuer), "19,00");
    EXPECT_EQ(List().GetCellText(1, Page()->FindSpalte(D::kNetto)), "<red>-20,00");
    EXPECT_EQ(Plain(1, D::kSteuer), "-3,80");
    EXPECT_EQ(List().GetCellText(2, Page()->FindSpalte(D::kText)), "<green>Nullbuchung");
    EXPECT_EQ(Plain(2, D::kNetto), "");
    EXPECT_EQ(Plain(2, D::kMwSt), "");
    EXPECT_EQ(List().GetRowStatus(3), 21);   // the document symbol
    EXPECT_EQ(List().GetRowStatus(0), -1);
    EXPECT_EQ(CaptionText(), "Journal Mai 2024");
    EXPECT_EQ(Total(D::kBetrag), "");
    EXPECT_EQ(Total(D::kText), "7 Buchungen");

    const QImage picture = Picture("png/journal_mode0.png");
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    EXPECT_EQ(RowColour(picture, 1), ToQColor(GetMarkColor(1)));   // the red-marked booking
    EXPECT_EQ(RowColour(picture, 0), ToQColor(List().m_backColor));
    EXPECT_EQ(ColourAtBottomRight(picture, m_mainFrame, Page()), ToQColor(Page()->m_areaColor));

    // Two rows selected by the user: their sums and their count.
    CRect r;
    List().GetItemRect(0, &r, LVIR_BOUNDS);
    TestDriver::ClickAt(&List(), r.CenterPoint());
    TestDriver::PressKey(VK_DOWN, true, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Total(D::kText) == "2 Buchungen"; }));
    EXPECT_EQ(Total(D::kBetrag), "95,20");
    EXPECT_EQ(Total(D::kNetto), "80,00");
    EXPECT_EQ(Total(D::kSteuer), "15,20");
}

// PageDown, the caption's arrows and its period link step the shared
// period; a booking another program wrote shows when the list is refilled.
TEST_F(JournalPageTest, TheJournalFollowsThePeriodAndAnotherStoresBooking)
{
    using D = CJournalDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    List().SetFocus();
    TestDriver::PressKey(VK_NEXT, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 6, 2024); }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 1; }));
    EXPECT_EQ(Rows(), std::vector<CString>{"01.06.2024||1000|8400|10,00|Juni"});
    EXPECT_EQ(Total(D::kText), "1 Buchung");
    EXPECT_EQ(CaptionText(), "Journal Juni 2024");

    // Another program books 3 June; the caption's back and forward arrows refill.
    CVarBase other(GetMainStore().GetFileName());
    other.SetTiming(FastTiming());
    Book(CDatum(3, 6, 2024), 1000, 4930, -750, 0, 0, "Porto", 0, "", other);
    TestDriver::Grab(&Caption());
    ASSERT_EQ(Caption().m_arrowRects.size(), 2u);
    TestDriver::ClickAt(&Caption(), Caption().m_arrowRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 7; }));
    TestDriver::Grab(&Caption());
    TestDriver::ClickAt(&Caption(), Caption().m_arrowRects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 2; }));
    EXPECT_EQ(Plain(1, D::kText), "Porto");
    EXPECT_EQ(Plain(1, D::kBetrag), "-7,50");

    // The period link: the whole of 2024 from the period menu's dialog.
    TestDriver::PushPopupMenuChoice(Cp("Zeitraum wählen"));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "01.01.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.12.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::Grab(&Caption());
    ASSERT_FALSE(Caption().m_linkRects.empty());
    TestDriver::ClickAt(&Caption(), Caption().m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 11; }));
    EXPECT_EQ(Plain(0, D::kText), "Miete April");
    EXPECT_EQ(Total(D::kText), "11 Buchungen");
}

// The search from the program's keys: F2 with an amount typed into the
// search dialog shows the bookings of that amount under the search's
// description, with their sums; "Neue Suche..." in the caption asks again.
class JournalSearchTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        GetBuchungSuche().Reset();
        Book(CDatum(2, 5, 2024), 1000, 8400, 11900, 7, "Verkauf");
        Book(CDatum(20, 5, 2024), 1200, 8400, 119000, 0, "Rechnung 12");
        Book(CDatum(25, 5, 2024), 1200, 8400, -11900, 0, "Rechnung 13");
        Book(CDatum(3, 6, 2023), 1000, 4930, 2380, 0, "Papier");
    }
    void TearDown() override
    {
        GetBuchungSuche().Reset();
        AppTest::TearDown();
    }
    void Book(const CDatum& datum, int32_t finanz, int32_t gegen, int32_t betrag, int32_t beleg, const char* text)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = finanz;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_text = text;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    CJournalDlg* Journal() const { return Frame() ? dynamic_cast<CJournalDlg*>(Frame()->GetShownPage()) : nullptr; }
    /// The rows as "date|amount|text".
    std::vector<CString> Rows() const
    {
        using D = CJournalDlg;
        std::vector<CString> out;
        CNewListCtrl6& list = *Journal()->GetList();
        for (int r = 0; r < list.m_store.GetRowCount(); ++r)
            out.push_back(list.GetPlainText(r, Journal()->FindSpalte(D::kDatum)) + "|" +
                          list.GetPlainText(r, Journal()->FindSpalte(D::kBetrag)) + "|" +
                          list.GetPlainText(r, Journal()->FindSpalte(D::kText)));
        return out;
    }
    CString Total(int kind) const { return Journal()->GetSummen()->GetColumnText(Journal()->FindSpalte(kind)); }
};

TEST_F(JournalSearchTest, TheSearchResultListsWhatTheSearchAccepts)
{
    using D = CJournalDlg;
    Command(32790);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Journal() && Page() == UINT(kPageJournal); }));
    Frame()->SetActiveWindow();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return IsInActiveWindow(Journal()) != FALSE; }));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SUCHEN_TEXT, "119,00");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PressKey(VK_F2, false, false, false, Journal());
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Journal() && Page() == UINT(kPageSearchResult); }));
    EXPECT_EQ(Journal()->GetModus(), 1);
    EXPECT_EQ(GetBuchungSuche().m_betrag, 11900);
    // Income and expense of the amount, whatever their period.
    const std::vector<CString> want = {"02.05.2024|119,00|Verkauf", "25.05.2024|-119,00|Rechnung 13"};
    EXPECT_EQ(Rows(), want);
    auto* caption = dynamic_cast<CHtmlTextCtrl*>(Journal()->GetDlgItem(IDC_JOURNAL_CAPTION));
    ASSERT_NE(caption, nullptr);
    CString title;
    title.Format("%s Neue Suche...", GetBuchungSuche().Describe().GetString());
    EXPECT_EQ(GetPlainWindowText(caption), title);
    EXPECT_NE(title.Find("119,00"), -1);
    EXPECT_EQ(Total(D::kBetrag), "0,00");
    EXPECT_EQ(Total(D::kText), "2 Buchungen");
    const QImage picture = RenderedPng(Frame(), "png/journal_mode1.png");
    ASSERT_EQ(picture.size(), ClientSize(Frame()));
    ExpectCommandBar(picture, Frame(), *Frame()->GetCommandBar());

    // "Neue Suche...": the search dialog again; a text search for "Rechnung".
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SUCHEN_TEXT, "Rechnung");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::Grab(caption);
    ASSERT_FALSE(caption->m_linkRects.empty());
    TestDriver::ClickAt(caption, caption->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([this] {
        return Journal() && GetBuchungSuche().m_betrag == 0 && Journal()->GetList()->m_store.GetRowCount() == 2;
    }));
    const std::vector<CString> rechnungen = {"20.05.2024|1.190,00|Rechnung 12", "25.05.2024|-119,00|Rechnung 13"};
    EXPECT_EQ(Rows(), rechnungen);
    EXPECT_EQ(Total(D::kBetrag), "1.071,00");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A figure of a report hands the journal filter over: the bookings of
// account 4930 in 2024 under the filter's title, with their sums. PageDown
// steps the report period and refills: the rows stay, one booking another
// program wrote meanwhile comes in.
TEST_F(JournalPageTest, TheFilteredJournalListsWhatTheFilterAccepts)
{
    using D = CJournalDlg;
    CJournalFilter& filter = GetJournalFilter();
    filter.m_titel = Cp("Bürobedarf 2024");
    filter.m_konten.Add(4930);
    filter.m_zeitraum.InitDMY(1, 1, 2024, 31, 12, 2024);
    m_mainFrame->PostMessage(WM_COMMAND, 33012, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalBookings));
    EXPECT_EQ(Page()->GetModus(), 2);
    const std::vector<CString> want = {"10.04.2024||1200|4930|-100,00|Miete April",
                                       "02.05.2024|3 |1000|4930|-23,80|Papier",
                                       "15.05.2024||1000|4930|-300,00|Drucker"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(CaptionText(), Cp("Bürobedarf 2024"));
    EXPECT_EQ(Caption().m_showArrows, FALSE);
    EXPECT_EQ(List().GetCellText(0, 0) , "10.04.2024");
    EXPECT_EQ(Total(D::kBetrag), "<red>-423,80");
    EXPECT_EQ(Total(D::kText), "3 Buchungen");
    const QImage picture = Picture("png/journal_mode2.png");
    EXPECT_EQ(RowColour(picture, 1), ToQColor(GetMarkColor(1)));

    CVarBase other(GetMainStore().GetFileName());
    other.SetTiming(FastTiming());
    Book(CDatum(3, 6, 2024), 1000, 4930, -750, 0, 0, "Porto", 0, "", other);
    List().SetFocus();
    TestDriver::PressKey(VK_NEXT, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 4; }));
    EXPECT_EQ(GetReportZeitraum().GetFrom(), CDatum(1, 6, 2024));
    EXPECT_EQ(Plain(3, D::kText), "Porto");
    EXPECT_EQ(Total(D::kBetrag), "<red>-431,30");
}

// The documents: May's bookings with a document, with the document column
// and a count of documents; the caption's arrow steps the period.
TEST_F(JournalPageTest, TheDocumentsListBookingsWithADocument)
{
    using D = CJournalDlg;
    ClickLeftBar(33101);
    ASSERT_TRUE(WaitForJournal(kPageJournalDocuments));
    EXPECT_EQ(Page()->GetModus(), 3);
    const std::vector<CString> titles = {"Datum", "Konto", "Gegenkto.", "Betrag", "Dokument"};
    ASSERT_EQ(List().GetColumnCount(), int(titles.size()));
    for (int c = 0; c < int(titles.size()); ++c)
        EXPECT_EQ(List().GetColumnTitle(c), titles[size_t(c)]) << c;
    ASSERT_EQ(List().m_store.GetRowCount(), 2);
    EXPECT_EQ(Plain(0, D::kDatum) + "|" + Plain(0, D::kBetrag) + "|" + Plain(0, D::kDokument),
              "15.05.2024|-300,00|drucker.pdf");
    EXPECT_EQ(Plain(1, D::kDokument), "re12.pdf");
    EXPECT_EQ(List().GetRowStatus(0), -1);   // no receipt column, no status symbol
    EXPECT_EQ(CaptionText(), "Belege Mai 2024");
    EXPECT_EQ(Total(D::kDokument), "2 Dokumente");
    EXPECT_EQ(Total(D::kBetrag), "");
    const QImage picture = Picture("png/journal_mode3.png");
    EXPECT_EQ(RowColour(picture, 0), ToQColor(List().m_backColor));

    // One row selected of two: the count stays the list's.
    CRect r;
    List().GetItemRect(1, &r, LVIR_BOUNDS);
    TestDriver::ClickAt(&List(), r.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().GetNextSelected(nullptr) == 1; }));
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return Total(D::kDokument) == "2 Dokumente"; }));
    // Every row here has a document, though there is no symbol column.
    EXPECT_TRUE(Enabled(ID_JOURNAL_DOKUMENT));
    EXPECT_EQ(Total(D::kDokument), "2 Dokumente");

    // The period dialog of the command: the 15th alone, "1 Dokument".
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "15.05.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "15.05.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_ZEITRAUM, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 1; }));
    EXPECT_EQ(Total(D::kDokument), "1 Dokument");
}

// Choosing a booking for a document: the bookings without a document of
// the document's month and amount; the amount link offers all bookings,
// and the arrows step the filter's own period, not the shared one.
TEST_F(JournalPageTest, ChoosingABookingNarrowsByPeriodAndAmount)
{
    using D = CJournalDlg;
    CJournalFilter& filter = GetJournalFilter();
    filter.m_ohneDokument = TRUE;
    filter.m_zeitraum.InitDMY(1, 5, 2024, 31, 5, 2024);
    filter.m_betrag = 11900;
    m_mainFrame->PostMessage(WM_COMMAND, 33134, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalChoose));
    EXPECT_EQ(Page()->GetModus(), 4);
    const std::vector<CString> want = {"02.05.2024|7 |1000|8400|119,00|Verkauf",
                                       "25.05.2024||1200|8400|119,00|Rechnung 13"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(CaptionText(), Cp("Buchung wählen Mai 2024 Betrag: 119,00"));
    EXPECT_EQ(Total(D::kBetrag), "");
    const QImage picture = Picture("png/journal_mode4.png");
    EXPECT_EQ(RowColour(picture, 0), ToQColor(List().m_backColor));

    // The amount link: "Alle Buchungen anzeigen".
    TestDriver::PushPopupMenuChoice("Alle Buchungen anzeigen");
    TestDriver::Grab(&Caption());
    ASSERT_EQ(Caption().m_linkRects.size(), 2u);
    TestDriver::ClickAt(&Caption(), Caption().m_linkRects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 5; }));
    EXPECT_EQ(filter.m_betrag, 0);
    EXPECT_EQ(CaptionText(), Cp("Buchung wählen Mai 2024"));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    TestDriver::Grab(&Caption());
    TestDriver::ClickAt(&Caption(), Caption().m_arrowRects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 1; }));
    EXPECT_EQ(filter.m_zeitraum.GetFrom(), CDatum(1, 6, 2024));
    EXPECT_EQ(GetReportZeitraum().GetFrom(), CDatum(1, 5, 2024));
    EXPECT_EQ(Plain(0, D::kText), "Juni");
}

// The net columns follow "ColNetto" through the view menu; without VAT
// there are no rate, net and VAT columns and the switch does nothing.
TEST_F(JournalPageTest, TheNetColumnsSwitchAndVatOff)
{
    using D = CJournalDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    const int view = bar.m_buttons.Find(ID_JOURNAL_ANSICHT);
    ASSERT_GE(view, 0);
    EXPECT_EQ(bar.m_buttons[view].menuId, UINT(IDR_JOURNAL_ANSICHT_MENU));
    TestDriver::PushPopupMenuAnswer(ID_JOURNAL_NETTO);
    TestDriver::ClickAt(&bar, bar.m_buttons[view].rect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->FindSpalte(D::kNetto) == -1; }));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ColNetto", 1), 0);
    EXPECT_EQ(List().GetColumnCount(), 7);
    EXPECT_EQ(Page()->FindSpalte(D::kMwSt), 5);
    EXPECT_EQ(List().m_store.GetRowCount(), 7);
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_NETTO, 0);
    EXPECT_EQ(Page()->FindSpalte(D::kSteuer), 7);

    ASSERT_TRUE(GetOptionTable().SetInt(5, 0));
    m_mainFrame->PostMessage(WM_COMMAND, 33012, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalBookings));
    const std::vector<int> kinds = {D::kDatum, D::kBeleg, D::kKonto, D::kGegenkonto, D::kBetrag, D::kText};
    ASSERT_EQ(List().GetColumnCount(), int(kinds.size()));
    for (size_t c = 0; c < kinds.size(); ++c)
        EXPECT_EQ(Page()->FindSpalte(kinds[c]), int(c)) << c;
    // An empty filter lists every booking.
    EXPECT_EQ(List().m_store.GetRowCount(), 10);
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_NETTO, 0);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ColNetto", 1), 1);
    EXPECT_EQ(List().GetColumnCount(), int(kinds.size()));
}

// A column the user widened stays wider on the next journal: the widths
// by kind go to "ListWidth7" when the page is left; the net columns, hidden
// meanwhile, keep their widths.
TEST_F(JournalPageTest, ColumnWidthsAreKeptPerKind)
{
    using D = CJournalDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_NETTO, 0);
    ASSERT_EQ(Page()->FindSpalte(D::kNetto), -1);
    Picture("png/journal_widths.png");
    CHeaderCtrl* header = List().GetHeaderCtrl();
    CRect before;
    ASSERT_TRUE(header->GetItemRect(0, &before));
    QWidget* hw = header->GetWidget();
    auto mouse = [&](QEvent::Type t, int at, Qt::MouseButtons b) {
        QMouseEvent e(t, QPointF(at, 5), hw->mapToGlobal(QPointF(at, 5)), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(hw, &e);
    };
    mouse(QEvent::MouseButtonPress, before.right - 1, Qt::LeftButton);
    mouse(QEvent::MouseMove, before.right + 80, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, before.right + 80, Qt::NoButton);
    ASSERT_TRUE(List().IsUserResized());

    m_mainFrame->PostMessage(WM_COMMAND, 33101, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalDocuments));
    CArray<int> widths, none;
    CStammdaten().GetListWidths(7, widths, none);
    ASSERT_EQ(widths.GetSize(), 10);
    EXPECT_GT(widths[D::kDatum], 13);
    EXPECT_EQ(widths[D::kNetto], 14);
    EXPECT_EQ(widths[D::kSteuer], 14);
    // The documents page shows the date as wide.
    Picture("png/journal_widths_documents.png");
    CRect after;
    ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(0, &after));
    EXPECT_GT(after.Width(), before.Width() + 20);
}

// The dark purple scheme: another command bar, the same rows and marks.
TEST_F(JournalPageTest, DarkSchemePicture)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    const QColor defaultBar =
        ExpectCommandBar(Picture("png/journal_default.png"), m_mainFrame, *m_mainFrame->GetCommandBar());
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    const QImage picture = Picture("png/journal_dark.png");
    EXPECT_NE(ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar()), defaultBar);
    EXPECT_EQ(ColourAtBottomRight(picture, m_mainFrame, Page()), ToQColor(Page()->m_areaColor));
    EXPECT_EQ(RowColour(picture, 1), ToQColor(GetMarkColor(1)));
    EXPECT_EQ(CaptionText(), "Journal Mai 2024");
}

// Whether a menu picture holds greyed (disabled) and normal item text.
void ExpectGreyAndNormalItems(const QImage& menu)
{
    bool grey = false, normal = false;
    for (int y = 0; y < menu.height(); ++y)
        for (int x = 0; x < menu.width(); ++x) {
            grey = grey || menu.pixelColor(x, y) == QColor(160, 160, 160);
            normal = normal || menu.pixelColor(x, y) == ToQColor(GetDesignColor(30));
        }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(normal);
    EXPECT_EQ(menu.pixelColor(menu.width() - 3, menu.height() / 2), ToQColor(GetDesignColor(28)));
}

// The list's right-click menu, rendered: "Markieren" marks an income
// booking red (not in its kind's green), a selection of marked rows loses
// its marks, and a mixed selection keeps a mark that is already its kind's
// colour. A text stored with CR LF reads as one line.
TEST_F(JournalPageTest, TheListMenuMarksInRedAndUnmarks)
{
    QGuiApplication::clipboard()->clear();
    SetMark("Rechnung 13", 3);   // an income booking in its kind's green
    Book(CDatum(3, 5, 2024), 1000, 8400, 500, 0, 0, "Zeile eins\r\nZeile zwei");
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    EXPECT_GE(RowOf("Zeile eins Zeile zwei"), 0);
    EXPECT_EQ(List().GetCellText(RowOf("Zeile eins Zeile zwei"), Page()->FindSpalte(CJournalDlg::kText)).Find('\r'),
              -1);

    Select({"Verkauf"});
    QImage menu;
    const CString items = RightClick("Verkauf", ID_JOURNAL_MARKIEREN, menu);
    menu.save(QStringLiteral("png/journal_list_menu.png"));
    EXPECT_EQ(items, Cp("Anzeigen|Bearbeiten|L\xC3\xB6schen|-|Dokument anzeigen|Dokument einf\xC3\xBCgen|-|"
                        "Markieren|-|Drucken|Datev-Export"));
    // No document and no PDF on the clipboard: those two are greyed.
    ExpectGreyAndNormalItems(menu);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Stored("Verkauf").m_markierung == 1; }));
    EXPECT_EQ(List().m_store.GetRowColor(RowOf("Verkauf")), GetMarkColor(1));
    int check = -1;
    EXPECT_TRUE(Enabled(ID_JOURNAL_MARKIEREN, &check));
    EXPECT_EQ(check, 1);

    // Both marked: marking again takes both marks away.
    Select({"Verkauf", "Papier"});
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_MARKIEREN, 0);
    EXPECT_EQ(Stored("Verkauf").m_markierung, 0);
    EXPECT_EQ(Stored("Papier").m_markierung, 0);
    EXPECT_EQ(List().m_store.GetRowColor(RowOf("Papier")), GetMarkColor(0));
    EXPECT_TRUE(Enabled(ID_JOURNAL_MARKIEREN, &check));
    EXPECT_EQ(check, 0);

    // A mixed selection: the unmarked one red, the green one stays green.
    Select({"Rechnung 12", "Rechnung 13"});
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_MARKIEREN, 0);
    EXPECT_EQ(Stored("Rechnung 12").m_markierung, 1);
    EXPECT_EQ(Stored("Rechnung 13").m_markierung, 3);
    List().SetItemState(-1, 0, LVIS_SELECTED);   // the selection colour would hide the marks
    const QImage picture = Picture("png/journal_marked.png");
    EXPECT_EQ(RowColour(picture, RowOf("Rechnung 12")), ToQColor(GetMarkColor(1)));
    EXPECT_EQ(RowColour(picture, RowOf("Rechnung 13")), ToQColor(GetMarkColor(3)));

    // Nothing selected: the menu's booking commands are greyed, and unlike
    // the books' "Markieren" the journal's has no tick.
    for (UINT id : {UINT(ID_JOURNAL_MARKIEREN), UINT(ID_JOURNAL_BUCHUNG_BEARBEITEN), UINT(ID_JOURNAL_LOESCHEN),
                    UINT(ID_JOURNAL_DOKUMENT), UINT(ID_JOURNAL_DOKUMENT_EINFUEGEN)})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ID_JOURNAL_MARKIEREN, &check));
    EXPECT_EQ(check, 0);
    EXPECT_TRUE(Enabled(ID_JOURNAL_DRUCKEN_BELEGE));
}

// In English the list's menu offers the text export in place of DATEV's.
TEST_F(JournalPageTest, TheEnglishListMenuOffersTheTextExport)
{
    SetSprachIndex(2);
    GetSprachTabelle().Init();
    ASSERT_TRUE(GetSprachTabelle().Load(TV_RESOURCES_DIR "/lang_tarvel10_de.ini"));
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    Select({"Verkauf"});
    QImage menu;
    const CString items = RightClick("Verkauf", 0, menu);
    SetSprachIndex(0);
    GetSprachTabelle().Init();
    menu.save(QStringLiteral("png/journal_list_menu_en.png"));
    EXPECT_EQ(std::string(items.GetString()), "Show|Edit|Delete|-|Show document|Paste document|-|Mark|-|Print|Text export");
    ExpectGreyAndNormalItems(menu);
}

// Enter on a row edits the booking in the entry dialog: a new text is
// rewritten in place; a date in June takes the journal to June with the
// booking selected. Delete asks, then deletes two rows one by one;
// eleven rows go in one pass and the list is filled again.
TEST_F(JournalPageTest, EnterEditsAndDeleteDeletesFromTheList)
{
    using D = CJournalDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    const DWORD transit = Stored("Geldtransit").GetId();
    Select({"Geldtransit"});
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_BE_TEXT, "Geldtransit Bank");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PressKey(VK_RETURN, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return RowOf("Geldtransit Bank") >= 0; }));
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, transit));
    EXPECT_EQ(b.m_text, "Geldtransit Bank");
    EXPECT_EQ(List().m_store.GetRowCount(), 7);

    // Into June: the journal follows it to June and selects it.
    Select({"Geldtransit Bank"});
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_BE_DATUM, "03.06.2024");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PressKey(VK_RETURN, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 6, 2024); }));
    ASSERT_TRUE(GetMainStore().LoadRecord(b, transit));
    EXPECT_EQ(b.m_datum, CDatum(3, 6, 2024));
    EXPECT_EQ(GetReportZeitraum().GetTo(), CDatum(30, 6, 2024));
    EXPECT_EQ(CaptionText(), "Journal Juni 2024");
    ASSERT_EQ(List().m_store.GetRowCount(), 2);
    EXPECT_EQ(List().GetNextSelected(nullptr), RowOf("Geldtransit Bank"));
    EXPECT_EQ(List().GetSelectedCount(), 1u);

    // Delete on two rows: the question, then both gone from file and list.
    m_messages.clear();
    Select({"Juni", "Geldtransit Bank"});
    TestDriver::PressKey(VK_DELETE, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 0; }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find(Cp("markierten Buchungen l\xC3\xB6schen")), -1);
    EXPECT_FALSE(GetMainStore().LoadRecord(b, transit));
    EXPECT_EQ(Total(D::kText), "0 Buchungen");

    // Cancel keeps them; eleven rows of 2024 go in one pass.
    GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);
    Book(CDatum(1, 7, 2024), 1000, 8400, 100, 0, 0, "Juli");
    Book(CDatum(2, 7, 2024), 1000, 8400, 100, 0, 0, "Juli 2");
    Book(CDatum(3, 7, 2024), 1000, 8400, 100, 0, 0, "Juli 3");
    m_mainFrame->PostMessage(WM_COMMAND, 33101, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalDocuments));
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 11; }));
    List().SetFocus();
    List().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    m_answer = IDCANCEL;
    TestDriver::PressKey(VK_DELETE, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 2; }));
    EXPECT_EQ(List().m_store.GetRowCount(), 11);
    m_answer = IDOK;
    TestDriver::PressKey(VK_DELETE, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 0; }));
    int left = 0;
    while (b.ReadNext())
        ++left;
    EXPECT_EQ(left, 0);
}

// Several selected rows go to the series dialog together; the rows it
// changed are shown again and stay selected.
TEST_F(JournalPageTest, SeveralRowsAreEditedTogether)
{
    struct Serie : CBuchungMultiEdit {
        int count = 0;
        void AddBuchung(const CBuchung&) override { ++count; }
        bool Run() override { return count == 2; }
        bool ApplyToBuchung(CBuchung& b) override
        {
            b.m_text += " (Serie)";
            return true;
        }
    };
    const BuchungMultiEditFactory before =
        SetBuchungMultiEdit([](CWnd*) { return std::make_unique<Serie>(); });
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    Select({"Papier", "Rechnung 13"});
    CString items;
    QImage menu;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind == TestDriver::ModalKind::PopupMenu) {
            items = e.text;
            menu = TestDriver::Grab(e.popup);
        }
    });
    ClickBarMenu(ID_JOURNAL_BEARBEITEN, ID_JOURNAL_BUCHUNG_BEARBEITEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return RowOf("Papier (Serie)") >= 0; }));
    TestDriver::SetModalHook(nullptr);
    menu.save(QStringLiteral("png/journal_booking_menu.png"));
    EXPECT_EQ(items, Cp("Anzeigen|-|Bearbeiten|L\xC3\xB6schen"));
    EXPECT_EQ(menu.pixelColor(menu.width() - 3, menu.height() / 2), ToQColor(GetDesignColor(28)));
    SetBuchungMultiEdit(before);
    EXPECT_EQ(Stored("Rechnung 13 (Serie)").m_betrag, 11900);
    EXPECT_EQ(List().GetSelectedCount(), 2u);
    EXPECT_EQ(Total(CJournalDlg::kText), "2 Buchungen");
    EXPECT_EQ(Total(CJournalDlg::kBetrag), "95,20");
}

// From the journal: a PDF on the clipboard pasted onto the first row
// becomes its booking's document and is shown; "Drucken mit Belegen" puts
// the documents after the list in the list's order, one outline entry
// each ("Beleg" and the receipt, else the file name), a missing file
// passed over; the PDF of the print holds the list and the receipt image.
/// A receipt of \p pages pages, written with the program's PDF writer.
static bool WriteReceiptPdf(const CString& path, int pages)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            w.NewPage();
        CString line;
        line.Format("Rechnung Seite %d", p);
        w.SetFont(0, 14);
        RECT r{60, 80, 500, 110};
        w.DrawTextBox(line, r, DT_SINGLELINE);
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path);
}

TEST_F(JournalPageTest, DocumentsArePastedShownAndPrintedAfterTheList)
{
    CreateFolder(GetDocumentsFolder());
    // Nullbuchung (no receipt number) has a scanned receipt, Rechnung 12 a
    // one-page PDF; the file of Drucker is missing.
    QImage scan(400, 560, QImage::Format_RGB32);
    scan.fill(QColor(0, 160, 0));
    ASSERT_TRUE(scan.save(QString::fromStdString(GetDocumentsPath("kasse.png").GetString())));
    SetDokument("Nullbuchung", "kasse.png");
    ASSERT_TRUE(WriteReceiptPdf(GetDocumentsPath("re12.pdf"), 1));
    const CString quelle = m_folders.Path("rechnung.pdf");
    ASSERT_TRUE(WriteReceiptPdf(quelle, 2));
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    ASSERT_EQ(RowOf("Verkauf"), 0);

    // The PDF on the clipboard, pasted from the list's menu onto row 0.
    ASSERT_TRUE(PutFilesOnClipboard(quelle, Page()));
    Select({"Verkauf"});
    EXPECT_FALSE(Enabled(ID_JOURNAL_DOKUMENT));
    QImage menu;
    RightClick("Verkauf", ID_JOURNAL_DOKUMENT_EINFUEGEN, menu);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Stored("Verkauf").GetDokument() == "rechnung.pdf"; }));
    EXPECT_TRUE(FileExists(GetDocumentsPath("rechnung.pdf")));
    EXPECT_EQ(List().GetRowStatus(0), 21);
    Select({"Verkauf", "Papier"});
    EXPECT_FALSE(Enabled(ID_JOURNAL_DOKUMENT_EINFUEGEN));   // only onto one booking
    QGuiApplication::clipboard()->clear();

    // "Dokument anzeigen": the copy in the documents folder opens in the program's preview.
    Select({"Verkauf"});
    ASSERT_TRUE(Enabled(ID_JOURNAL_DOKUMENT));
    CString gezeigt;
    TestDriver::PushDialogAnswer([&gezeigt](CDialog& d) {
        if (auto* preview = dynamic_cast<CPreviewDlg*>(&d))
            gezeigt = preview->m_path;
        d.EndDialog(IDCANCEL);
    });
    RightClick("Verkauf", ID_JOURNAL_DOKUMENT, menu);
    ASSERT_TRUE(TestDriver::WaitUntil([&gezeigt] { return !gezeigt.IsEmpty(); }));
    EXPECT_EQ(gezeigt, GetDocumentsPath("rechnung.pdf"));
    EXPECT_TRUE(TestDriver::OpenedUrls().empty());

    // The output menu of the bar, rendered, then "Drucken mit Belegen".
    CString items;
    QImage ausgabe;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind == TestDriver::ModalKind::PopupMenu) {
            items = e.text;
            ausgabe = TestDriver::Grab(e.popup);
        }
    });
    ClickBarMenu(ID_JOURNAL_AUSGABE, ID_JOURNAL_DRUCKEN_BELEGE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    TestDriver::SetModalHook(nullptr);
    ausgabe.save(QStringLiteral("png/journal_output_menu.png"));
    EXPECT_EQ(items, "Drucken|Drucken mit Belegen|-|CSV-Datei");
    EXPECT_EQ(ausgabe.pixelColor(ausgabe.width() - 3, ausgabe.height() / 2), ToQColor(GetDesignColor(28)));

    // The list on page 1, then 2 + 1 + 1 document pages.
    ASSERT_EQ(g_DruckHoch.m_bookmarks.GetSize(), 3);
    EXPECT_EQ(g_DruckHoch.m_bookmarks[0], "Beleg 7");
    EXPECT_EQ(g_DruckHoch.m_bookmarks[1], "Beleg kasse.png");
    EXPECT_EQ(g_DruckHoch.m_bookmarks[2], "Beleg re12.pdf");
    ASSERT_EQ(g_DruckHoch.m_bookmarkPages.GetSize(), 3);
    EXPECT_EQ(g_DruckHoch.m_bookmarkPages[0], 2u);
    EXPECT_EQ(g_DruckHoch.m_bookmarkPages[1], 4u);
    EXPECT_EQ(g_DruckHoch.m_bookmarkPages[2], 5u);
    EXPECT_EQ(g_DruckHoch.GetPageCount(), 5);
    EXPECT_GE(g_DruckQuer.GetPageCount(), 5);

    // The PDF of the print: the list's title and rows, and the scanned receipt.
    QTemporaryDir dir;
    const CString pdf(dir.filePath("journal.pdf").toStdString());
    TestDriver::PushFileDialogAnswer(pdf);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    const std::vector<std::string> pages = ReadPdfPages(pdf.GetString());
    ASSERT_GE(pages.size(), 2u);
    EXPECT_TRUE(Contains(pages[0], "Journal Mai 2024")) << pages[0];
    EXPECT_TRUE(Contains(pages[0], "Verkauf")) << pages[0];
    bool gruen = false;
    for (int i = 1; i < int(pages.size()) && !gruen; ++i) {
        ASSERT_TRUE(RenderPdfPageToPng(pdf.GetString(), i, "png/journal_print_documents.png", 36));
        const QImage seite(QStringLiteral("png/journal_print_documents.png"));
        gruen = seite.pixelColor(seite.width() / 2, seite.height() / 4) == QColor(0, 160, 0);
    }
    EXPECT_TRUE(gruen);
}

// The documents view in the dark scheme: the selected booking's PDF shows
// beside the list with its page drawn, a file that is missing leaves the
// preview blank but shown, no selection hides it, and a click on the
// preview opens the document in the program's preview dialog.
TEST_F(JournalPageTest, TheDocumentsViewPreviewsTheSelectedDocument)
{
    CreateFolder(GetDocumentsFolder());
    ASSERT_TRUE(WriteReceiptPdf(GetDocumentsPath("re12.pdf"), 1));
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    ClickLeftBar(33101);
    ASSERT_TRUE(WaitForJournal(kPageJournalDocuments));
    CWnd* preview = Page()->GetDlgItem(IDC_JOURNAL_VORSCHAU);
    ASSERT_NE(dynamic_cast<CPdfViewCtrl*>(preview), nullptr);
    EXPECT_FALSE(preview->IsWindowVisible());
    ASSERT_EQ(Plain(1, CJournalDlg::kDokument), "re12.pdf");
    const QColor background = ToQColor(dynamic_cast<CPdfViewCtrl*>(preview)->m_background);
    // Pixels of the preview in the page's picture: differing from the
    // preview's background, and dark (the receipt's text).
    struct Pixels {
        int page = 0, dark = 0;
    };
    auto pixels = [&](const QImage& picture) {
        Pixels n;
        CRect r;
        preview->GetClientRect(&r);
        for (int y = r.top + 1; y < r.bottom - 1; y += 2)
            for (int x = r.left + 1; x < r.right - 1; x += 2) {
                const QColor c = ColourAt(picture, m_mainFrame, preview, CPoint(x, y));
                n.page += c.isValid() && c != background;
                n.dark += c.isValid() && c.lightness() < 100;
            }
        return n;
    };
    auto click = [&](int row) {
        CRect r;
        List().GetItemRect(row, &r, LVIR_BOUNDS);
        TestDriver::ClickAt(&List(), r.CenterPoint());
        return TestDriver::WaitUntil([&] { return List().GetNextSelected(nullptr) == row; });
    };

    ASSERT_TRUE(click(1));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return preview->IsWindowVisible() != FALSE; }));
    const QImage shown = Picture("png/journal_documents_preview_dark.png");
    CRect list, view;
    List().GetWindowRect(&list);
    preview->GetWindowRect(&view);
    EXPECT_GT(view.left, list.right);           // beside the list, a gap between
    EXPECT_EQ(view.top, list.top);
    EXPECT_GT(view.Width(), list.Width() / 4);
    const Pixels rendered = pixels(shown);
    EXPECT_GT(rendered.page, 100);
    EXPECT_GT(rendered.dark, 0);

    // drucker.pdf is not there: shown, without a page's text.
    ASSERT_TRUE(click(0));
    ASSERT_EQ(Plain(0, CJournalDlg::kDokument), "drucker.pdf");
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        return dynamic_cast<CPdfViewCtrl*>(preview)->m_fileName == GetDocumentsPath("drucker.pdf");
    }));
    EXPECT_TRUE(preview->IsWindowVisible());
    EXPECT_EQ(pixels(RenderedPng(m_mainFrame, "png/journal_documents_missing.png")).dark, 0);

    // No selection: hidden.
    List().SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return !preview->IsWindowVisible(); }));

    // A click on the preview of re12.pdf shows it in the preview dialog.
    ASSERT_TRUE(click(1));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return preview->IsWindowVisible() != FALSE; }));
    CString gezeigt;
    TestDriver::PushDialogAnswer([&gezeigt](CDialog& d) {
        if (auto* dlg = dynamic_cast<CPreviewDlg*>(&d))
            gezeigt = dlg->m_path;
        d.EndDialog(IDCANCEL);
    });
    CRect r;
    preview->GetClientRect(&r);
    TestDriver::ClickAt(preview, CPoint(r.Width() / 2, 40));
    ASSERT_TRUE(TestDriver::WaitUntil([&gezeigt] { return !gezeigt.IsEmpty(); }));
    EXPECT_EQ(gezeigt, GetDocumentsPath("re12.pdf"));
}

// The documents view: with two rows selected the preview shows nothing,
// not the first row's document; a double click on a row shows the
// booking's card, as in the other journal views, not its document.
TEST_F(JournalPageTest, TheDocumentsViewShowsOneDocumentAndTheCardOnADoubleClick)
{
    CreateFolder(GetDocumentsFolder());
    ASSERT_TRUE(WriteReceiptPdf(GetDocumentsPath("re12.pdf"), 1));
    ASSERT_TRUE(WriteReceiptPdf(GetDocumentsPath("drucker.pdf"), 1));
    ClickLeftBar(33101);
    ASSERT_TRUE(WaitForJournal(kPageJournalDocuments));
    auto* preview = dynamic_cast<CPdfViewCtrl*>(Page()->GetDlgItem(IDC_JOURNAL_VORSCHAU));
    ASSERT_NE(preview, nullptr);
    // The view lists documents, not texts: its rows are found by them.
    int drucker = -1, rechnung = -1;
    for (int r = 0; r < List().m_store.GetRowCount(); ++r) {
        drucker = Plain(r, CJournalDlg::kDokument) == "drucker.pdf" ? r : drucker;
        rechnung = Plain(r, CJournalDlg::kDokument) == "re12.pdf" ? r : rechnung;
    }
    ASSERT_GE(drucker, 0);
    ASSERT_GE(rechnung, 0);

    List().SetFocus();
    List().SelectOnly(rechnung);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return preview->IsWindowVisible() != FALSE; }));
    EXPECT_EQ(preview->m_fileName, GetDocumentsPath("re12.pdf"));
    List().SetItemState(drucker, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return !preview->IsWindowVisible(); }));
    EXPECT_TRUE(preview->m_fileName.IsEmpty());
    // In the picture no receipt's text stands where the preview was.
    const QImage picture = Picture("png/journal_documents_two_selected.png");
    CRect view;
    preview->GetWindowRect(&view);
    m_mainFrame->ScreenToClient(&view);
    int dark = 0;
    for (int y = view.top + 2; y < view.bottom - 2; y += 3)
        for (int x = view.left + 2; x < view.right - 2; x += 3)
            dark += picture.valid(x, y) && picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_EQ(dark, 0) << "no receipt's text where the preview was";

    std::vector<UINT> dialogs;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        dialogs.push_back(d.m_nIDTemplate);
        d.EndDialog(IDCANCEL);
    });
    List().SetItemState(-1, 0, LVIS_SELECTED);
    CRect cell;
    List().GetSubItemRect(rechnung, 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&List(), cell.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !dialogs.empty(); }));
    EXPECT_EQ(dialogs, std::vector<UINT>{UINT(IDD_BUCHEN_SHOW)});
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Bearbeiten" on the card of a double-clicked row goes on to the entry
// dialog; a date moved into June takes the journal there, the booking
// selected.
TEST_F(JournalPageTest, TheCardsEditButtonLeadsToTheEntryDialog)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournal));
    const DWORD drucker = Stored("Drucker").GetId();
    TestDriver::PushDialogAnswer([](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDOK)); });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_BE_DATUM, "01.04.2024");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    CRect cell;
    List().GetSubItemRect(RowOf("Drucker"), 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&List(), cell.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CaptionText() == "Journal April 2024"; }));
    EXPECT_EQ(Stored("Drucker").m_datum, CDatum(1, 4, 2024));
    const std::vector<CString> want = {"01.04.2024||1000|4930|-300,00|Drucker",
                                       "10.04.2024||1200|4930|-100,00|Miete April",
                                       "30.04.2024||1000|8400|50,00|Vortrag"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(List().GetRowData(List().GetNextSelected(nullptr)), drucker);
    bool karte = false;
    for (const auto& e : TestDriver::Shown())
        karte = karte || (e.kind == TestDriver::ModalKind::Dialog && e.id == IDD_BUCHEN_SHOW);
    EXPECT_TRUE(karte);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace

namespace {

/// A mail document of the inbox for \p betrag hundredths, stored, with a
/// PDF (a black block on the page) in its cache file; it becomes the
/// document the choose-booking view works on.
ImapMail MailDokument(int32_t uid, const char* name, int32_t betrag)
{
    ImapMail mail;
    mail.Init();
    mail.m_konto = "belege@example.de";
    mail.m_folder = "INBOX";
    mail.m_uid = uid;
    mail.m_attachment = name;
    mail.m_betrag = betrag;
    mail.m_datum = CDatum(1, 5, 2024);
    EXPECT_TRUE(GetMainStore().InsertRecord(mail, true));
    const CString path = mail.GetFilePath();
    QDir().mkpath(ToQt(GetFolderPart(path)));
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.FillBox(RGB(0, 0, 0), 40, 40, 555, 800);
    w.ClosePage();
    EXPECT_TRUE(w.WritePdf14() && w.SaveToFile(path));
    EXPECT_TRUE(GetMainStore().LoadRecord(g_AuswahlImapMail, mail.GetId()));
    return mail;
}

}  // namespace

// Choosing the booking for a mail document (page 17): the preview and
// "Dokument anzeigen" show the mail's PDF, not a booking's; a double click
// on a row attaches it to that booking. With only one candidate the view
// attaches it at once.
TEST_F(JournalPageTest, ChoosingABookingShowsTheMailDocumentAndAttachesIt)
{
    CJournalFilter& filter = GetJournalFilter();
    filter.m_ohneDokument = TRUE;
    filter.m_zeitraum.InitDMY(1, 5, 2024, 31, 5, 2024);
    filter.m_betrag = 11900;
    const ImapMail mail = MailDokument(7, "Rechnung.pdf", 11900);
    m_mainFrame->PostMessage(WM_COMMAND, 33134, 0);
    ASSERT_TRUE(WaitForJournal(kPageJournalChoose));
    ASSERT_EQ(List().m_store.GetRowCount(), 2);
    auto* vorschau = dynamic_cast<CPdfViewCtrl*>(Page()->GetDlgItem(IDC_JOURNAL_VORSCHAU));
    ASSERT_NE(vorschau, nullptr);
    EXPECT_EQ(vorschau->m_fileName, mail.GetFilePath());
    EXPECT_TRUE(vorschau->IsWindowVisible());
    const QImage picture = Picture("png/journal_choose_mail_document.png");
    CRect r;
    vorschau->GetClientRect(&r);
    int dunkel = 0;
    for (int y = 0; y < r.Height(); y += 2)
        for (int x = 0; x < r.Width(); x += 2)
            if (const QColor c = ColourAt(picture, m_mainFrame, vorschau, CPoint(x, y)); c.isValid() && qGray(c.rgb()) < 60)
                ++dunkel;
    EXPECT_GT(dunkel, 100) << "the mail document's black block";

    CString gezeigt;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        if (auto* show = dynamic_cast<DocumentShowDlg*>(&d))
            gezeigt = show->m_file;
        d.EndDialog(IDCANCEL);
    });
    List().SelectOnly(RowOf("Verkauf"));
    Page()->SendMessage(WM_COMMAND, ID_JOURNAL_DOKUMENT, 0);
    EXPECT_EQ(gezeigt, mail.GetFilePath());

    const int row = RowOf("Rechnung 13");
    ASSERT_GE(row, 0);
    CRect zeile;
    List().GetItemRect(row, &zeile, LVIR_BOUNDS);
    TestDriver::DoubleClickAt(&List(), CPoint(zeile.left + 40, zeile.CenterPoint().y));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !Stored("Rechnung 13").GetDokument().IsEmpty(); }));
    EXPECT_TRUE(Stored("Verkauf").GetDokument().IsEmpty());
    EXPECT_TRUE(FileExists(GetDocumentsPath(Stored("Rechnung 13").GetDokument())));
    ImapMail stored;
    ASSERT_TRUE(GetMainStore().LoadRecord(stored, mail.GetId()));
    EXPECT_EQ(stored.m_buchungId, int32_t(Stored("Rechnung 13").GetId()));
    EXPECT_FALSE(FileExists(mail.GetFilePath()));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageDocuments; }));

    // One open booking of 23,80: it takes the next mail's document at once.
    filter.m_betrag = 2380;
    const ImapMail zweite = MailDokument(8, "Papier.pdf", 2380);
    m_mainFrame->PostMessage(WM_COMMAND, 33134, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !Stored("Papier").GetDokument().IsEmpty(); }));
    ASSERT_TRUE(GetMainStore().LoadRecord(stored, zweite.GetId()));
    EXPECT_EQ(stored.m_buchungId, int32_t(Stored("Papier").GetId()));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageDocuments; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    g_AuswahlImapMail.Init();
}
