#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "cashbook/BuchenDlg.h"
#include "controls/ColumnWnd.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/MainChildFrame.h"
#include "dialogs/PageHost.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "dialogs/ZeitraumUi.h"
#include "shell/HomeDlg.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "MainFrameFixture.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The three books inside the real main window, on a file with a cash
// account (opening balance 100,00), a bank account (500,00), a second bank
// account, an expense and an income account, and bookings around May 2024:
//
//   cash 1000:  30.04. +50,00 (before May: into the opening row)
//               02.05. receipt 7 +119,00 (19 %), receipt 3 -23,80 (19 %, marked red)
//               15.05. -300,00   21.05. +50,00 transfer from the bank   01.06. +10,00
//   bank 1200:  10.04. -100,00   20.05. +1.190,00 (19 %)   21.05. -50,00 transfer to cash
//
// The expense account 4930 carries 10.04. -100,00, 02.05. -23,80, 15.05. -300,00.
class BookViewTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, 0, "Kasse", 10000);
        AddKonto(1200, 0, "Bank", 50000);
        AddKonto(1210, 0, "Sparkasse", 0);
        AddKonto(4930, 2, "B\xFCrobedarf", 0);
        AddKonto(8400, 1, "Erl\xF6se 19%", 0);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        Book(CDatum(30, 4, 2024), 1000, 8400, 5000, 0, 0, "Vortrag");
        Book(CDatum(2, 5, 2024), 1000, 8400, 11900, 7, 1900, "Verkauf");
        m_marked = Book(CDatum(2, 5, 2024), 1000, 4930, -2380, 3, 1900, "Papier", 1);
        Book(CDatum(15, 5, 2024), 1000, 4930, -30000, 0, 0, "Drucker");
        Book(CDatum(21, 5, 2024), 1200, 1000, -5000, 0, 0, "Geldtransit");
        Book(CDatum(1, 6, 2024), 1000, 8400, 1000, 0, 0, "Juni");
        Book(CDatum(10, 4, 2024), 1200, 4930, -10000, 0, 0, "Miete April");
        Book(CDatum(20, 5, 2024), 1200, 8400, 119000, 0, 1900, "Rechnung 12");
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);

        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        OpenMainFrame();
    }
    void TearDown() override
    {
        CloseMainFrame();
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

    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t anfang, BOOL euSteuerfrei = FALSE)
    {
        CKonto k;
        k.m_euSteuerfrei = euSteuerfrei;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_anfangsbestand = anfang;
        k.m_ustSatz = art == 0 ? 0 : 1900;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Book(const CDatum& datum, int32_t finanz, int32_t gegen, int32_t betrag, int32_t beleg, int32_t satz,
               const char* text, int mark = 0, CVarBase& store = GetMainStore())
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
        EXPECT_TRUE(store.InsertRecord(b, true));
        return b.GetId();
    }

    CBuchenDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// Waits until the frame shows the booking view of account \p konto.
    [[nodiscard]] bool WaitForBook(UINT page, int konto)
    {
        return TestDriver::WaitUntil(
            [&] { return Page() && m_mainFrame->GetCurrentPageId() == page && g_Finanzkonto == konto; });
    }
    CNewListCtrl6& List() { return *Page()->GetList(); }
    /// The page as a picture, once the text column has taken the list's spare width.
    QImage Picture(const char* file)
    {
        const bool filled = TestDriver::WaitUntil([&] {
            CRect client, last;
            List().GetClientRect(&client);
            CHeaderCtrl* header = List().GetHeaderCtrl();
            return header && header->GetItemRect(List().GetColumnCount() - 1, &last) && last.right >= client.right - 24;
        });
        EXPECT_TRUE(filled) << file;
        return RenderedPng(m_mainFrame, file);
    }
    CString Cell(int row, int kind) { return List().GetCellText(row, Page()->FindSpalte(kind)); }
    CString Plain(int row, int kind) { return List().GetPlainText(row, Page()->FindSpalte(kind)); }
    CString Total(int kind) { return Page()->GetSummen()->GetColumnText(Page()->FindSpalte(kind)); }
    /// The rows as "date|receipt|income|expense|balance".
    std::vector<CString> Rows()
    {
        std::vector<CString> out;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r) {
            using D = CBuchenDlg;
            out.push_back(Plain(r, D::kDatum) + "|" + Plain(r, D::kBeleg) + "|" + Plain(r, D::kEinnahmen) + "|" +
                          Plain(r, D::kAusgaben) + "|" + Plain(r, D::kSaldo));
        }
        return out;
    }
    /// The colour of the page at a point of \p row's cell of \p kind, just inside its left edge.
    QColor RowColour(const QImage& picture, int row, int kind)
    {
        CRect cell;
        List().GetSubItemRect(row, Page()->FindSpalte(kind), LVIR_LABEL, cell);
        return ColourAt(picture, m_mainFrame, &List(), CPoint(cell.left + 3, cell.top + 2));
    }
    void ClickLeftBar(UINT command)
    {
        auto* bar = dynamic_cast<CMyDlgBar*>(m_mainFrame->GetLeftBar());
        ASSERT_NE(bar, nullptr);
        TestDriver::Grab(bar);
        for (int i = 0; i < bar->m_groupCtrl.GetCount(); ++i)
            if (bar->m_groupCtrl.GetItem(i)->command == command)
                TestDriver::ClickAt(&bar->m_groupCtrl, bar->m_groupCtrl.GetItem(i)->rect.CenterPoint());
    }

    CMainFrame* m_mainFrame = nullptr;
    DWORD m_marked = 0;
};

TEST_F(BookViewTest, CashBookShowsOpeningRowRunningBalancesAndTotals)
{
    ClickLeftBar(32782);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    using D = CBuchenDlg;
    // Opening row: 100,00 + 50,00 of 30 April. Then receipt 3 before 7 on
    // the 2nd: 150,00 - 23,80 = 126,20; + 119,00 = 245,20; - 300,00 = -54,80;
    // the transfer from the bank counts as income: + 50,00 = -4,80. June is out.
    const std::vector<CString> want = {"||||150,00",          "02.05|3 ||23,80|126,20", "02.05|7 |119,00||245,20",
                                       "15.05|||300,00|-54,80", "21.05||50,00||-4,80"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(Plain(0, D::kText), "Saldo 30.04.2024");
    EXPECT_EQ(Cell(3, D::kSaldo), "<red>-54,80");
    EXPECT_EQ(Plain(1, D::kVSt), "3,80");
    EXPECT_EQ(Plain(2, D::kUSt), "19,00");
    EXPECT_EQ(Plain(2, D::kMwSt), "19%");
    EXPECT_EQ(Plain(2, D::kEinNetto), "100,00");
    EXPECT_EQ(Plain(1, D::kKonto), "4930");
    EXPECT_EQ(List().GetRowData(1), m_marked);
    // Totals: income 119,00 + 50,00; expenses 23,80 + 300,00; the final balance.
    EXPECT_EQ(Total(D::kDatum), "<b>Gesamt:");
    EXPECT_EQ(Total(D::kEinnahmen), "<b>169,00");
    EXPECT_EQ(Total(D::kAusgaben), "<b>323,80");
    EXPECT_EQ(Total(D::kUSt), "<b>19,00");
    EXPECT_EQ(Total(D::kVSt), "<b>3,80");
    EXPECT_EQ(Total(D::kSaldo), "<b><red>-4,80");
    // The cash book shows no account link; its caption names the account and the month.
    EXPECT_FALSE(Page()->GetDlgItem(IDC_BUCHEN_KONTO)->IsWindowVisible());
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_CAPTION)), Cp("Kasse Mai 2024"));
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_HINWEIS)), "Alle Angaben in EUR");

    const QImage picture = Picture("png/bookview_cash.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    // The red-marked booking's row, an unmarked row, the page around the list.
    EXPECT_EQ(RowColour(picture, 1, D::kSaldo), ToQColor(GetMarkColor(1)));
    EXPECT_EQ(RowColour(picture, 2, D::kSaldo), ToQColor(List().m_backColor));
    EXPECT_EQ(ColourAtBottomRight(picture, m_mainFrame, Page()), ToQColor(Page()->m_areaColor));
}

TEST_F(BookViewTest, BankAndOtherBookingsListTheirAccounts)
{
    using D = CBuchenDlg;
    // Bank: 500,00 - 100,00 of 10 April = 400,00; + 1.190,00 = 1.590,00; the
    // transfer to cash - 50,00 = 1.540,00.
    // The home page's "Bank" tile leads there.
    ASSERT_TRUE(m_mainFrame->ShowView(kPageHome, false));
    auto* home = GetPageHost() ? dynamic_cast<CHomeDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    ASSERT_NE(home, nullptr);
    TestDriver::Grab(home);   // lays the tiles out
    ASSERT_EQ(home->m_tiles.GetTile(1).command, 32783);
    const CMetroStartItem tile = home->m_tiles.GetTile(1);
    TestDriver::ClickAt(&home->m_tiles,
                        CPoint(tile.x + home->m_tiles.m_tileWidth / 2, tile.y + home->m_tiles.m_tileHeight / 2));
    ASSERT_TRUE(WaitForBook(kPageBank, 1200));
    const std::vector<CString> bank = {"||||400,00", "20.05||1.190,00||1.590,00", "21.05|||50,00|1.540,00"};
    EXPECT_EQ(Rows(), bank);
    EXPECT_EQ(Total(D::kUSt), "<b>190,00");
    EXPECT_EQ(Total(D::kVSt), "");
    EXPECT_EQ(Total(D::kSaldo), "<b>1.540,00");
    EXPECT_TRUE(Page()->GetDlgItem(IDC_BUCHEN_KONTO)->IsWindowVisible());
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_KONTO)), "1200 Bank");
    const QImage bankPicture = Picture("png/bookview_bank.png");
    ASSERT_EQ(bankPicture.size(), ClientSize(m_mainFrame));
    EXPECT_EQ(RowColour(bankPicture, 1, D::kSaldo), ToQColor(List().m_backColor));

    // Other bookings, by page number: the first expense or income account,
    // 4930. Its opening row carries April's -100,00.
    ASSERT_TRUE(m_mainFrame->ShowView(kPageOther, false));
    ASSERT_TRUE(WaitForBook(kPageOther, 4930));
    const std::vector<CString> other = {"||||-100,00", "02.05|3 ||23,80|-123,80", "15.05|||300,00|-423,80"};
    EXPECT_EQ(Rows(), other);
    EXPECT_EQ(Total(D::kAusgaben), "<b>323,80");
    EXPECT_EQ(Total(D::kSaldo), "<b><red>-423,80");
    const QImage otherPicture = Picture("png/bookview_other.png");
    ASSERT_EQ(otherPicture.size(), ClientSize(m_mainFrame));
    EXPECT_EQ(RowColour(otherPicture, 1, D::kSaldo), ToQColor(GetMarkColor(1)));
}

TEST_F(BookViewTest, TheListFollowsTheSharedPeriodAndAnotherStoresBooking)
{
    using D = CBuchenDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    // PageDown on the list: June. Opening -4,80 (May's end), + 10,00 = 5,20.
    List().SetFocus();
    TestDriver::PressKey(VK_NEXT, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 6, 2024); }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 2; }));
    const std::vector<CString> june = {"||||-4,80", "01.06||10,00||5,20"};
    EXPECT_EQ(Rows(), june);
    EXPECT_EQ(Plain(0, D::kText), "Saldo 31.05.2024");
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_CAPTION)), "Kasse Juni 2024");

    // The caption's back arrow: May again.
    auto* caption = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_BUCHEN_CAPTION));
    ASSERT_NE(caption, nullptr);
    TestDriver::Grab(caption);
    ASSERT_EQ(caption->m_arrowRects.size(), 2u);
    TestDriver::ClickAt(caption, caption->m_arrowRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 5; }));
    EXPECT_EQ(GetReportZeitraum().GetFrom(), CDatum(1, 5, 2024));

    // The period link opens the period menu; a year chosen there is shown
    // (every booking lies before it: the opening row holds all, 5,20).
    CDatum next = GetToday();
    next.SetDay(1);
    next.AddDays(31);
    const int year = next.GetYear() - 1;
    CString yearText;
    yearText.Format("%04d", year);
    InstallZeitraumUi();
    TestDriver::PushPopupMenuChoice(yearText);
    TestDriver::Grab(caption);
    ASSERT_FALSE(caption->m_linkRects.empty());
    TestDriver::ClickAt(caption, caption->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, year); }));
    EXPECT_EQ(GetReportZeitraum().GetTo(), CDatum(31, 12, year));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 1; }));
    EXPECT_EQ(Plain(0, D::kSaldo), "5,20");
    GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);

    // "Zeitraum" with the second half of April and all of May: 100,00 plus
    // nothing before the 15th; 50,00 of 30 April is a row now.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "15.04.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.05.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_ZEITRAUM, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().m_store.GetRowCount() == 6; }));
    EXPECT_EQ(Plain(0, D::kSaldo), "100,00");
    EXPECT_EQ(Plain(1, D::kSaldo), "150,00");
    EXPECT_EQ(Plain(0, D::kText), "Saldo 14.04.2024");
    GetReportZeitraum().InitDMY(1, 6, 2024, 30, 6, 2024);

    // Another program writes a booking of 3 June into the same file; the
    // cash book shown again lists it: 5,20 - 7,50 = -2,30.
    CVarBase other(GetMainStore().GetFileName());
    other.SetTiming(FastTiming());
    Book(CDatum(3, 6, 2024), 1000, 4930, -750, 0, 0, "Porto", 0, other);
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && List().m_store.GetRowCount() == 3; }));
    const std::vector<CString> withPorto = {"||||-4,80", "01.06||10,00||5,20", "03.06|||7,50|-2,30"};
    EXPECT_EQ(Rows(), withPorto);

    // The bank book shown next keeps the shared period.
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1200));
    EXPECT_EQ(Plain(0, D::kSaldo), "1.540,00");
    EXPECT_EQ(List().m_store.GetRowCount(), 1);
}

TEST_F(BookViewTest, ColumnSwitchesAreRememberedAndAnInsertedBookingFindsItsPlace)
{
    using D = CBuchenDlg;
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    // Without the text column the opening row shows only its balance; the
    // long date carries the year.
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_COL_TEXT, 0);
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_SHORT_DATE, 0);
    EXPECT_EQ(Page()->GetTextSpalte(), -1);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ColText", 1), 0);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ShortDate", 1), 0);
    EXPECT_EQ(Plain(1, D::kDatum), "02.05.2024");
    EXPECT_EQ(Plain(0, D::kSaldo), "150,00");

    // A booking saved with receipt 5 on the 2nd goes between receipts 3 and 7.
    CBuchung b;
    b.m_datum = CDatum(2, 5, 2024);
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 8400;
    b.m_betrag = 1000;
    b.m_belegnummer = 5;
    ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    EXPECT_EQ(Page()->InsertRow(b), 2);
    EXPECT_EQ(Plain(2, D::kSaldo), "136,20");
    EXPECT_EQ(Plain(3, D::kSaldo), "255,20");
    EXPECT_EQ(Total(D::kSaldo), "<b>5,20");

    // One dated after the period: the period becomes its month, the list
    // is read again and the booking is selected. August opens with June's
    // 5,20 + the 10,00 of 2 May = 15,20.
    CBuchung august;
    august.m_datum = CDatum(10, 8, 2024);
    august.m_finanzkonto = 1000;
    august.m_gegenkonto = 4930;
    august.m_betrag = -1500;
    ASSERT_TRUE(GetMainStore().InsertRecord(august, true));
    EXPECT_EQ(Page()->InsertRow(august), 1);
    EXPECT_EQ(GetReportZeitraum().GetFrom(), CDatum(1, 8, 2024));
    EXPECT_EQ(GetReportZeitraum().GetTo(), CDatum(31, 8, 2024));
    const std::vector<CString> inAugust = {"||||15,20", "10.08.2024|||15,00|0,20"};
    EXPECT_EQ(Rows(), inAugust);
    EXPECT_EQ(List().GetNextSelected(nullptr), 1);
    GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);

    // The next cash book starts with the switches as they were left.
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1200));
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    EXPECT_EQ(Page()->GetTextSpalte(), -1);
    EXPECT_EQ(Plain(1, D::kDatum), "02.05.2024");
}

// A saved booking of a day goes before the first receipt of that day with a
// higher number, however many digits the numbers have.
TEST_F(BookViewTest, AnInsertedBookingGoesBeforeTheHigherReceiptsOfItsDay)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    const auto saved = [this](int32_t beleg) {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, Book(CDatum(2, 5, 2024), 1000, 8400, 1000, beleg, 0, "")));
        return b;
    };
    // The 2nd holds receipts 3 and 7 in rows 1 and 2.
    EXPECT_EQ(Page()->InsertRow(saved(1200)), 3);
    EXPECT_EQ(Page()->InsertRow(saved(900)), 3);
    std::vector<CString> belege;
    for (int r = 1; r <= 4; ++r)
        belege.push_back(Plain(r, CBuchenDlg::kBeleg));
    EXPECT_EQ(belege, (std::vector<CString>{"3 ", "7 ", "900 ", "1200 "}));
}

// Over the turn of a year the short date cells ("05.01") lack the year: a
// saved booking of December still goes before the bookings of January.
TEST_F(BookViewTest, AnInsertedBookingFindsItsPlaceOverTheTurnOfTheYear)
{
    Book(CDatum(20, 12, 2023), 1000, 8400, 500, 0, 0, "Dezember");
    Book(CDatum(5, 1, 2024), 1000, 8400, 700, 0, 0, "Januar");
    GetReportZeitraum().InitDMY(1, 12, 2023, 31, 1, 2024);
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    ASSERT_EQ(Plain(2, CBuchenDlg::kDatum), "05.01");
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, Book(CDatum(28, 12, 2023), 1000, 8400, 100, 0, 0, "")));
    EXPECT_EQ(Page()->InsertRow(b), 2);
    EXPECT_EQ(Plain(2, CBuchenDlg::kDatum), "28.12");
    EXPECT_EQ(Plain(3, CBuchenDlg::kDatum), "05.01");
    GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
}

TEST_F(BookViewTest, TheBankAccountChosenThroughTheLinkIsKept)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1200));
    TestDriver::PushPopupMenuChoice("1210 Sparkasse");
    Page()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUCHEN_KONTO, BN_CLICKED), 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1210));
    EXPECT_EQ(List().m_store.GetRowCount(), 1);
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_KONTO)), "1210 Sparkasse");

    // Leaving the page stores the account as option 25; the next bank book shows it.
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    EXPECT_EQ(GetOptionTable().GetInt(25, 0), 1210);
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1210));

    // After a restart the process starts without a last bank account and
    // takes it from option 25.
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    g_LetztesBankkonto = 0;
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1210));
}

// The cells by kind in July: a booking of 0,00, one against a tax-free EU
// account (VAT on top, grey), a rate of 7,50 % and a document. Opening row:
// May's -4,80 + June's 10,00 = 5,20; then 5,20; 105,20; 94,45; 114,45.
TEST_F(BookViewTest, CellsShowTheirKindOfValue)
{
    using D = CBuchenDlg;
    AddKonto(8125, 1, "EU-Lieferung", 0, TRUE);
    GetKontenVerzeichnis().Reload();
    Book(CDatum(2, 7, 2024), 1000, 8400, 0, 0, 0, "Nullbuchung");
    Book(CDatum(3, 7, 2024), 1000, 8125, 10000, 0, 1900, "Lieferung");
    Book(CDatum(4, 7, 2024), 1000, 4930, -1075, 0, 750, "Buch");
    CBuchung b;
    b.m_datum = CDatum(5, 7, 2024);
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 8400;
    b.m_betrag = 2000;
    b.m_belegnummer = 9;
    b.SetDokument("beleg9.pdf");
    ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    GetReportZeitraum().InitDMY(1, 7, 2024, 31, 7, 2024);

    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    const std::vector<CString> want = {"||||5,20", "02.07||0,00||5,20", "03.07||100,00||105,20",
                                       "04.07|||10,75|94,45", "05.07|9 |20,00||114,45"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(Cell(1, D::kText), "<green>Nullbuchung");
    EXPECT_EQ(Cell(2, D::kMwSt), "<gray>19%");
    EXPECT_EQ(Cell(2, D::kUSt), "<gray>19,00");
    EXPECT_EQ(Cell(2, D::kVSt), "<gray>19,00");
    EXPECT_EQ(Cell(3, D::kMwSt), "7,50%");
    EXPECT_EQ(Cell(3, D::kVSt), "0,75");
    EXPECT_EQ(Total(D::kUSt), "<b>19,00");
    EXPECT_EQ(Total(D::kVSt), "<b>19,75");
    EXPECT_EQ(List().GetRowStatus(4), 21);
    EXPECT_EQ(List().GetRowStatus(3), -1);
    const QImage picture = Picture("png/bookview_cells.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    EXPECT_EQ(RowColour(picture, 1, D::kSaldo), ToQColor(List().m_backColor));

    // Without the receipt column no row carries the document status.
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_COL_BELEG, 0);
    EXPECT_EQ(Page()->FindSpalte(D::kBeleg), -1);
    EXPECT_EQ(List().GetRowStatus(4), -1);
    EXPECT_EQ(Plain(4, D::kSaldo), "114,45");
}

// Without VAT the VAT and net columns are gone and their switch does nothing;
// a file with option 6 shows the empty cost column.
TEST_F(BookViewTest, WithoutVatTheNetSwitchDoesNothing)
{
    using D = CBuchenDlg;
    ASSERT_TRUE(GetOptionTable().SetInt(5, 0));
    ASSERT_TRUE(GetOptionTable().SetInt(6, 1));
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    const std::vector<int> kinds = {D::kDatum, D::kBeleg, D::kEinnahmen, D::kAusgaben,
                                    D::kSaldo, D::kKonto, D::kKosten,    D::kText};
    for (size_t c = 0; c < kinds.size(); ++c)
        EXPECT_EQ(Page()->FindSpalte(kinds[c]), int(c)) << c;
    EXPECT_EQ(List().GetColumnCount(), 8);
    EXPECT_EQ(List().GetColumnTitle(4), "Saldo");
    EXPECT_EQ(List().GetColumnTitle(6), "Kosten");
    EXPECT_EQ(Plain(1, D::kKosten), "");
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_COL_NETTO, 0);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ColNetto", 1), 1);
    EXPECT_EQ(List().GetColumnCount(), 8);
    EXPECT_EQ(Total(D::kSaldo), "<b><red>-4,80");
}

// The command bar offers the period and the view menu; the menu's column
// switch reaches the page. The commands of other pages' buttons are not there.
TEST_F(BookViewTest, TheViewMenuOfTheCommandBarSwitchesAColumn)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    EXPECT_GE(bar.m_buttons.Find(ID_BUCHEN_ZEITRAUM), 0);
    EXPECT_GE(bar.m_buttons.Find(33016), 0);
    const int view = bar.m_buttons.Find(ID_BUCHEN_ANSICHT);
    ASSERT_GE(view, 0);
    EXPECT_EQ(bar.m_buttons[view].menuId, UINT(IDR_BUCHEN_ANSICHT_MENU));
    ASSERT_GE(Page()->GetTextSpalte(), 0);

    TestDriver::PushPopupMenuAnswer(ID_BUCHEN_COL_TEXT);
    TestDriver::ClickAt(&bar, bar.m_buttons[view].rect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->GetTextSpalte() == -1; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("ColText", 1), 0);
    EXPECT_EQ(Plain(0, CBuchenDlg::kSaldo), "150,00");
}

// A column the user widened stays wider on the next booking page: the
// widths by kind go to "ListWidth2" of this computer when the page is left.
TEST_F(BookViewTest, ColumnWidthsTheUserChangedAreKept)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    Picture("png/bookview_widths.png");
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

    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(WaitForBook(kPageBank, 1200));
    CArray<int> widths, none;
    CStammdaten().GetListWidths(2, widths, none);
    ASSERT_EQ(widths.GetSize(), 13);
    EXPECT_GT(widths[0], 8);   // the date, wider than its default
    Picture("png/bookview_widths_bank.png");
    CRect after;
    ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(0, &after));
    EXPECT_GT(after.Width(), before.Width() + 20);
}

// A header click sorts a money column by value, not as text: 20,00 before
// 100,00, the red refund -30,00 before -5,00; a second click on the same
// header sorts descending, a click on another column starts over ascending.
TEST_F(BookViewTest, MoneyColumnsSortByValueAndTurnAroundOnASecondClick)
{
    // Balances: 150,00  126,20  245,20  -54,80 (15.05.)  -34,80  65,20  60,20  30,20  80,20.
    Book(CDatum(16, 5, 2024), 1000, 8400, 2000, 0, 0, "Zwanzig");
    Book(CDatum(17, 5, 2024), 1000, 8400, 10000, 0, 0, "Hundert");
    Book(CDatum(18, 5, 2024), 1000, 8400, -500, 0, 0, "Storno klein");
    Book(CDatum(18, 5, 2024), 1000, 8400, -3000, 0, 0, "Storno gross");
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    Picture("png/bookview_sort.png");
    using D = CBuchenDlg;
    // The non-empty cells of a column, top to bottom.
    auto shown = [&](int kind) {
        std::vector<CString> out;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            if (!Plain(r, kind).IsEmpty())
                out.push_back(Plain(r, kind));
        return out;
    };
    auto click = [&](int kind) {
        CRect rect;
        ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(Page()->FindSpalte(kind), &rect));
        TestDriver::ClickAt(List().GetHeaderCtrl(), rect.CenterPoint());
    };
    const std::vector<CString> steigend = {"-54,80", "-34,80", "30,20", "60,20", "65,20",
                                           "80,20",  "126,20", "150,00", "245,20"};
    const std::vector<CString> fallend(steigend.rbegin(), steigend.rend());
    struct Case { int kind; std::vector<CString> want; };
    const Case kCases[] = {
        {D::kEinnahmen, {"-30,00", "-5,00", "20,00", "50,00", "100,00", "119,00"}},   // by value
        {D::kEinnahmen, {"119,00", "100,00", "50,00", "20,00", "-5,00", "-30,00"}},   // second click: descending
        {D::kSaldo, steigend},                                      // another column: ascending
        {D::kSaldo, fallend},
        {D::kSaldo, steigend},                                      // a third click: ascending again
    };
    for (const Case& c : kCases) {
        click(c.kind);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shown(c.kind) == c.want; })) << c.want.front();
        EXPECT_EQ(List().GetSortColumn(), Page()->FindSpalte(c.kind));
    }
    // Sorting moves rows, not their balances; the totals stay.
    EXPECT_EQ(Total(D::kEinnahmen), "<b>254,00");
    EXPECT_EQ(Total(D::kSaldo), "<b>80,20");
}

// A file without a bank account: the bank book lists account 0, an opening
// row of 0,00 and nothing else.
TEST_F(BookViewTest, WithoutBankAccountTheBankBookIsEmpty)
{
    OpenBook("Leer.tvl");
    m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageBank; }));
    EXPECT_EQ(g_Finanzkonto, 0);
    const std::vector<CString> want = {"||||0,00"};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(Total(CBuchenDlg::kSaldo), "<b>0,00");
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_BUCHEN_KONTO)), "000 ");   // number, blank, empty name
}

// The dark purple scheme: another command bar, the same page and rows.
TEST_F(BookViewTest, DarkSchemePicture)
{
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    const QColor defaultBar = ExpectCommandBar(Picture("png/bookview_cash_default.png"), m_mainFrame,
                                               *m_mainFrame->GetCommandBar());
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    const QImage picture = Picture("png/bookview_cash_dark.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    EXPECT_NE(ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar()), defaultBar);
    EXPECT_EQ(ColourAtBottomRight(picture, m_mainFrame, Page()), ToQColor(Page()->m_areaColor));
    EXPECT_EQ(RowColour(picture, 1, CBuchenDlg::kSaldo), ToQColor(GetMarkColor(1)));
}

}  // namespace

// Back from the print preview the list stands as the user left it: the
// order of the header clicks (here the second, descending one) and the
// marked row, the page filled anew; a further click turns that order round.
TEST_F(BookViewTest, BackFromThePrintPreviewKeepsTheSortAndTheMarkedRow)
{
    Book(CDatum(16, 5, 2024), 1000, 8400, 2000, 0, 0, "Zwanzig");
    Book(CDatum(17, 5, 2024), 1000, 8400, 10000, 0, 0, "Hundert");
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    using D = CBuchenDlg;
    const int spalte = Page()->FindSpalte(D::kEinnahmen);
    const auto click = [&] {
        CRect rect;
        ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(spalte, &rect));
        TestDriver::ClickAt(List().GetHeaderCtrl(), rect.CenterPoint());
    };
    const auto ids = [&] {
        std::vector<DWORD> out;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            out.push_back(List().GetRowData(r));
        return out;
    };
    const auto marked = [&] {
        std::vector<DWORD> out;
        for (int r = List().GetNextSelected(nullptr), pos = r; r >= 0; r = List().GetNextSelected(&pos))
            out.push_back(List().GetRowData(r));
        return out;
    };
    const std::vector<CString> fallend = {"119,00", "100,00", "50,00", "20,00"};
    const std::vector<CString> steigend(fallend.rbegin(), fallend.rend());
    const auto einnahmen = [&] {
        std::vector<CString> out;
        for (int r = 0; r < List().m_store.GetRowCount(); ++r)
            if (!Plain(r, D::kEinnahmen).IsEmpty())
                out.push_back(Plain(r, D::kEinnahmen));
        return out;
    };
    click();
    click();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return einnahmen() == fallend; }));
    const int row = List().m_store.FindItemData(m_marked);
    ASSERT_GE(row, 0);
    List().SelectOnly(row);
    const std::vector<DWORD> vorher = ids();
    ASSERT_EQ(marked(), std::vector<DWORD>{m_marked});

    m_mainFrame->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN, 0);   // "Drucken", Ctrl+P's command
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    ASSERT_EQ(Page(), nullptr);   // the book's page is gone
    m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);   // "Zurück"
    ASSERT_TRUE(WaitForBook(kPageCash, 1000));
    EXPECT_EQ(ids(), vorher);
    EXPECT_EQ(einnahmen(), fallend);
    EXPECT_EQ(marked(), std::vector<DWORD>{m_marked});
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), List().m_store.FindItemData(m_marked));
    click();
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return einnahmen() == steigend; }));
    EXPECT_EQ(marked(), std::vector<DWORD>{m_marked});
}
