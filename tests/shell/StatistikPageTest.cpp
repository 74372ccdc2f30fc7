// The statistics page in the real main window, on the hand-made bookkeeping
// of tests/evaluations/Musterbuchhaltung.h (2022 to 2025). Today is pinned
// to 15 May 2024, the chosen year is 2024 and the shared period the year 2024.
#include "RenderedPicture.h"
#include "PostedMessages.h"
#include "ShellFixture.h"
#include "../evaluations/Musterbuchhaltung.h"
#include "../documents/PdfTestUtil.h"

#include <QDir>
#include <cmath>

#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/MetroBarCtrl.h"
#include "platform/Printer.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/StatistikJahr.h"
#include "foundation/FileSystem.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/StatistikDlg.h"
#include "store/OptionTable.h"
#include "MainFrameFixture.h"

namespace {

std::time_t May15th2024() { return 1715774400; }   // 15 May 2024, noon UTC

class StatistikPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClockSource(&May15th2024);
        SetFullscreenFlag(0);
        MusterBuchhaltungTest::Fill();
        g_StatistikArt = kStatVermoegen;
        g_StatistikKonto = 0;
        StatistikJahr = 2024;
        GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        OpenMainFrame();
    }
    void TearDown() override
    {
        CloseMainFrame();
        SetClockSource(nullptr);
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
    CStatistikDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CStatistikDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// Opens the page through "Statistik" of the navigation bar.
    void OpenPage()
    {
        auto* bar = dynamic_cast<CMyDlgBar*>(m_mainFrame->GetLeftBar());
        ASSERT_NE(bar, nullptr);
        TestDriver::Grab(bar);
        bool found = false;
        for (int i = 0; i < bar->m_groupCtrl.GetCount(); ++i)
            if (bar->m_groupCtrl.GetItem(i)->command == 32793) {
                found = true;
                TestDriver::ClickAt(&bar->m_groupCtrl, bar->m_groupCtrl.GetItem(i)->rect.CenterPoint());
            }
        ASSERT_TRUE(found);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageStatistics; }));
    }
    void ClickTab(int index)
    {
        auto* tabs = dynamic_cast<CMyTabCtrl*>(Page()->GetDlgItem(IDC_STAT_ART));
        ASSERT_NE(tabs, nullptr);
        TestDriver::Grab(tabs);
        ASSERT_FALSE(tabs->m_rects[index].IsRectEmpty());
        TestDriver::ClickAt(tabs, tabs->m_rects[index].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_StatistikArt == index; }));
    }
    void ClickTitleArrow(int arrow)
    {
        auto* title = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_STAT_TITEL));
        ASSERT_NE(title, nullptr);
        TestDriver::Grab(title);
        ASSERT_EQ(title->m_arrowRects.size(), 2u);
        TestDriver::ClickAt(title, title->m_arrowRects[size_t(arrow)].CenterPoint());
    }
    /// The plotted values of data set \p set.
    std::vector<double> Values(int set)
    {
        const CStatDaten& d = Page()->GetLineChart().GetSeries(set);
        return std::vector<double>(d.m_werte, d.m_werte + d.m_anzahl);
    }
    bool Visible(UINT id) { return Page()->GetDlgItem(int(id))->IsWindowVisible() != FALSE; }
    std::vector<CString> ListRows()
    {
        std::vector<CString> rows;
        CColorListCtrl& list = Page()->GetList();
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(list.GetCellText(r, 0) + "|" + list.GetCellText(r, 1));
        return rows;
    }

    CMainFrame* m_mainFrame = nullptr;
};

// Every tab shows its chart with the figures worked out by hand from the
// bookings: gross, all finance accounts, transfers left out, amounts cut to
// whole euros, the current year up to today's month.
TEST_F(StatistikPageTest, EveryTabPlotsItsFigures)
{
    OpenPage();
    // Vermögen: opening balances 10.500,00 and the bookings up to 2023 give
    // 9.295,50 at the start of 2024; January -597,80, February -2.288,00.
    ASSERT_EQ(Page()->GetLineChart().GetSeriesCount(), 1);
    EXPECT_TRUE(Visible(IDC_STAT_LINIE));
    EXPECT_FALSE(Visible(IDC_STAT_TORTE));
    std::vector<double> v = Values(0);
    ASSERT_EQ(v.size(), 5u);   // January to May
    EXPECT_EQ(v[0], 8697);
    EXPECT_EQ(v[1], 6409);
    const CStatDaten& first = Page()->GetLineChart().GetSeries(0);
    EXPECT_EQ(first.GetLabel(0), "Jan'24");
    EXPECT_EQ(first.GetLabel(1), "Feb");
    EXPECT_EQ(first.m_markiert, 4);
    EXPECT_EQ(first.m_farbe, RGB(20, 100, 200));

    // Umsatz: income and expenses per month.
    ClickTab(kStatUmsatz);
    ASSERT_EQ(Page()->GetLineChart().GetSeriesCount(), 2);
    EXPECT_EQ(Values(0), (std::vector<double>{226, 2, 2568, 1550, 532}));
    EXPECT_EQ(Values(1), (std::vector<double>{823, 2290, 535, 1000, 0}));
    EXPECT_EQ(Page()->GetLineChart().GetSeries(0).m_art, 2);
    EXPECT_EQ(Page()->GetLineChart().GetSeries(1).GetTitle(), "Ausgaben     Alle Angaben in EUR");

    // Ergebnis: this year's monthly result beside last year's.
    ClickTab(kStatErgebnis);
    v = Values(0);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], -597);   // -597,80
    EXPECT_EQ(Values(1), (std::vector<double>{0, 0, -562, 0, 0}));
    EXPECT_EQ(Page()->GetLineChart().GetSeries(1).GetTitle(), "2023     Alle Angaben in EUR");

    // Jahre: from the first year with bookings (2022) to this one; 2025 is later.
    ClickTab(kStatJahre);
    ASSERT_EQ(Page()->GetLineChart().GetSeries(0).m_anzahl, 3);
    EXPECT_EQ(Page()->GetLineChart().GetSeries(0).GetLabel(0), "2022");
    EXPECT_EQ(Values(0)[0], 119);
    EXPECT_EQ(Values(0)[1], 291);
    EXPECT_EQ(Values(1)[1], 1615);

    // Ausgaben: the pie and its list; "Wareneinkauf" merges 3400 and 3300.
    ClickTab(kStatAusgaben);
    EXPECT_FALSE(Visible(IDC_STAT_LINIE));
    EXPECT_TRUE(Visible(IDC_STAT_TORTE));
    EXPECT_TRUE(Visible(IDC_STAT_LIST));
    EXPECT_FALSE(Visible(IDC_STAT_LEER));
    EXPECT_EQ(ListRows(), (std::vector<CString>{"4210 Miete|2.400,00", "Wareneinkauf|1.725,00",
                                                "1800 Privatentnahmen|1.300,00",
                                                "3425 Innergemeinschaftlicher Erwerb|1.001,50",
                                                "4930 Buerobedarf|83,30", "<line>|", "Gesamt:|6.509,80"}));
    const C3DStatCtrl& pie = Page()->GetPieChart();
    ASSERT_EQ(pie.m_count, 5);
    EXPECT_EQ(pie.m_values[0], 240000);
    EXPECT_EQ(pie.m_values[1], 172500);
    EXPECT_EQ(Page()->GetList().GetSwatch(1), 1);
    EXPECT_EQ(Page()->GetList().GetSwatch(5), -1);

    // Einnahmen: "Gesamt:" is the sum of all slices.
    ClickTab(kStatEinnahmen);
    double sum = 0;
    for (int i = 0; i < Page()->GetPieChart().m_count; ++i)
        sum += Page()->GetPieChart().m_values[i];
    std::vector<CString> rows = ListRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Gesamt:|" + FormatBetrag(int32_t(sum)));
}

// The title's arrows step the year; the current month ends this year's
// lines, a past year has twelve months, one year ahead is the last.
TEST_F(StatistikPageTest, YearStepsAndMonths)
{
    OpenPage();
    ClickTitleArrow(0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return StatistikJahr == 2023; }));
    ASSERT_EQ(Page()->GetLineChart().GetSeries(0).m_anzahl, 12);
    // Today's month lies beyond the twelve columns shown.
    EXPECT_EQ(Page()->GetLineChart().GetSeries(0).m_markiert, 16);
    EXPECT_NE(Page()->GetDlgItem(IDC_STAT_TITEL)->GetWindowTextString().Find("2023"), -1);
    // PageDown steps forward too; the year after this one is the last.
    for (int year : {2024, 2025}) {
        TestDriver::PressKey(VK_NEXT, false, false, false, Page());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return StatistikJahr == year; }));
    }
    EXPECT_EQ(Page()->GetLineChart().GetSeries(0).m_anzahl, 12);
    TestDriver::PressKey(VK_NEXT, false, false, false, Page());
    ASSERT_TRUE(WaitForPostedMessages());   // the step is delivered before the next key
    EXPECT_EQ(StatistikJahr, 2025);
    TestDriver::PressKey(VK_PRIOR, false, false, false, Page());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return StatistikJahr == 2024; })) << StatistikJahr;
    m_app.OnIdle(0);
    EXPECT_EQ(StatistikJahr, 2024);
    EXPECT_EQ(Page()->GetLineChart().GetSeries(0).m_anzahl, 5);
}

// One chosen finance account: its transfers move its curve.
TEST_F(StatistikPageTest, ChosenAccountCountsItsTransfers)
{
    g_StatistikKonto = 1000;
    OpenPage();
    // Kasse: 500,00 + 119,00 + 238,00 - 100,00 + 50,00 from the bank = 807,00 at the start.
    EXPECT_EQ(Values(0), (std::vector<double>{1009, 711, 899, 549, 549}));
    EXPECT_NE(Page()->GetDlgItem(IDC_STAT_KONTO)->GetWindowTextString().Find("Kasse"), -1);
}

// The charts in German in the dark scheme: a bar's colour inside its bar, a
// slice's colour inside its slice.
TEST_F(StatistikPageTest, DarkSchemePictures)
{
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    OpenPage();
    CLineStatCtrl& chart = Page()->GetLineChart();
    // Vermögen: a marker in the line's colour on February's balance.
    const QImage lines = RenderedPng(m_mainFrame, "png/statistics_assets_dark.png");
    const CPoint february = chart.ValueToPoint(6409, 1);
    EXPECT_EQ(ColourAt(lines, m_mainFrame, &chart, CPoint(chart.m_labelWidth + february.x, february.y)),
              ToQColor(RGB(20, 100, 200)));
    ClickTab(kStatUmsatz);
    const QImage bars = RenderedPng(m_mainFrame, "png/statistics_turnover_dark.png");
    ASSERT_EQ(bars.size(), ClientSize(m_mainFrame));
    // March's income bar (2.568): the first of two bars in its column.
    const CPoint top = chart.ValueToPoint(2568, 2);
    const int o = (chart.m_columnWidth - 2 * chart.m_barWidth) / 2;
    const CPoint inBar(chart.m_labelWidth + top.x + o + chart.m_barWidth / 2, (top.y + chart.m_grid.bottom) / 2);
    EXPECT_EQ(ColourAt(bars, m_mainFrame, &chart, inBar), ToQColor(RGB(20, 200, 100)));

    ClickTab(kStatAusgaben);
    C3DStatCtrl& pie = Page()->GetPieChart();
    const QImage slices = RenderedPng(m_mainFrame, "png/statistics_expenses_dark.png");
    CRect client;
    pie.GetClientRect(&client);
    const CRect e = C3DStatCtrl::EllipseFor(client);
    // The middle of the first slice (36.9 %), between the centre and its label.
    const double angle = pie.m_shares[0] / 2 * 6.28318530718;
    const CPoint inSlice(e.CenterPoint().x + int(e.Width() / 2 * 0.4 * std::cos(angle)),
                         e.CenterPoint().y + int(e.Height() / 2 * 0.4 * std::sin(angle)));
    EXPECT_EQ(ColourAt(slices, m_mainFrame, &pie, inSlice), ToQColor(pie.m_topColors[0]));
    EXPECT_NE(Page()->GetDlgItem(IDC_STAT_TITEL)->GetWindowTextString().Find("Alle Konten"), -1);
}

// A double click on a row lists its bookings: an account in the search
// result, a group row in the journal with every account of the group, the
// total row nothing.
TEST_F(StatistikPageTest, DoubleClickListsTheBookingsBehindARow)
{
    g_StatistikArt = kStatAusgaben;
    OpenPage();
    auto doubleClickRow = [&](int row) {
        CColorListCtrl& list = Page()->GetList();
        TestDriver::Grab(&list);
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS));
        TestDriver::DoubleClickAt(&list, CPoint(r.left + 40, r.CenterPoint().y));
    };
    ASSERT_EQ(Page()->GetList().GetCellText(0, 0), "4210 Miete");
    doubleClickRow(0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageSearchResult; }));
    EXPECT_TRUE(GetBuchungSuche().m_kontoAktiv);
    EXPECT_EQ(GetBuchungSuche().m_konto, 4210);
    EXPECT_TRUE(GetBuchungSuche().m_zeitraumAktiv);
    EXPECT_EQ(GetBuchungSuche().m_zeitraum.GetFrom(), CDatum(1, 1, 2024));

    OpenPage();
    ASSERT_EQ(Page()->GetList().GetCellText(1, 0), "Wareneinkauf");
    doubleClickRow(1);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageJournalBookings; }));
    const CJournalFilter& filter = GetJournalFilter();
    ASSERT_EQ(filter.m_konten.GetSize(), 2);
    EXPECT_NE(filter.m_konten.Find(3400), -1);
    EXPECT_NE(filter.m_konten.Find(3300), -1);
    EXPECT_NE(filter.m_titel.Find("Kontengruppe 'Wareneinkauf'"), -1);

    OpenPage();
    const int gesamt = Page()->GetList().GetItemCount() - 1;
    ASSERT_EQ(Page()->GetList().GetCellText(gesamt, 0), "Gesamt:");
    GetBuchungSuche().Reset();
    doubleClickRow(gesamt);
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), kPageStatistics);
    EXPECT_FALSE(GetBuchungSuche().m_kontoAktiv);
}

// Netto: the charts take net amounts, and the choice is kept in data.ini.
TEST_F(StatistikPageTest, NetAmountsFromTheNettoTab)
{
    g_StatistikArt = kStatUmsatz;
    OpenPage();
    auto* tabs = dynamic_cast<CMyTabCtrl*>(Page()->GetDlgItem(IDC_STAT_NETTO));
    ASSERT_NE(tabs, nullptr);
    TestDriver::Grab(tabs);
    TestDriver::ClickAt(tabs, tabs->m_rects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->IsNetto(); }));
    // January: 100,00 + 100,00 net income; 20,00 + 800,00 net expenses.
    EXPECT_EQ(Values(0)[0], 200);
    EXPECT_EQ(Values(1)[0], 820);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("SummenNetto", 0), 1);
}

// "Kontengruppen anzeigen" in the options: off, every account has its own
// slice and row; the choice is kept in the data file.
TEST_F(StatistikPageTest, AccountGroupsSwitchOff)
{
    g_StatistikArt = kStatAusgaben;
    OpenPage();
    ASSERT_TRUE(Page()->IsGruppen());
    TestDriver::PushPopupMenuChoice("Kontengruppen anzeigen");
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    const int i = bar.m_buttons.Find(ID_STAT_OPTIONEN);
    ASSERT_GE(i, 0);
    TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !Page()->IsGruppen(); }));
    EXPECT_EQ(GetOptionTable().GetInt(41, 1), 0);
    EXPECT_EQ(ListRows(), (std::vector<CString>{"4210 Miete|2.400,00", "1800 Privatentnahmen|1.300,00",
                                                "3400 Wareneingang 19 %|1.190,00",
                                                "3425 Innergemeinschaftlicher Erwerb|1.001,50",
                                                "3300 Wareneingang 7 %|535,00", "4930 Buerobedarf|83,30",
                                                "<line>|", "Gesamt:|6.509,80"}));
    EXPECT_EQ(Page()->GetPieChart().m_count, 6);
}

// A period without bookings: three equal placeholder slices and the
// message instead of the list.
TEST_F(StatistikPageTest, PeriodWithoutBookingsShowsTheMessage)
{
    g_StatistikArt = kStatEinnahmen;
    GetReportZeitraum().InitDMY(1, 1, 2021, 31, 12, 2021);
    OpenPage();
    EXPECT_TRUE(Page()->IsOhneDaten());
    EXPECT_TRUE(Visible(IDC_STAT_LEER));
    EXPECT_FALSE(Visible(IDC_STAT_LIST));
    ASSERT_EQ(Page()->GetPieChart().m_count, 3);
    EXPECT_EQ(Page()->GetPieChart().m_values[2], 25);
    // A year forward (PageDown) reaches the bookings of 2022.
    TestDriver::PressKey(VK_NEXT, false, false, false, Page());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !Page()->IsOhneDaten(); }));
    EXPECT_TRUE(Visible(IDC_STAT_LIST));
    EXPECT_EQ(ListRows().front(), "8400 Erloese 19 %|119,00");
}

// "Drucken": the distribution prints the pie beside its list, a line chart
// prints itself with the title and legend, both on a landscape page; a
// cancelled print dialog prints nothing.
TEST_F(StatistikPageTest, PrintsTheChartShown)
{
    g_StatistikArt = kStatAusgaben;
    OpenPage();
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    auto clickDrucken = [&] {
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(ID_STAT_DRUCKEN);
        ASSERT_GE(i, 0);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    };
    const CString pie = m_folders.Path("statistik_ausgaben.pdf");
    TestDriver::PushPrintDialogAnswer({true, pie});
    clickDrucken();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetFileSize(pie) > 0; }));
    std::vector<std::string> pages = ReadPdfPages(pie.GetString());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Alle Konten 2024"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Wareneinkauf"), std::string::npos);
    EXPECT_NE(pages[0].find("6.509,80"), std::string::npos);
    EXPECT_NE(pages[0].find("37%"), std::string::npos);
    const QSizeF size = PdfPageSize(pie.GetString(), 0);
    EXPECT_GT(size.width(), size.height());

    ClickTab(kStatErgebnis);
    const CString lines = m_folders.Path("statistik_ergebnis.pdf");
    TestDriver::PushPrintDialogAnswer({true, lines});
    clickDrucken();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetFileSize(lines) > 0; }));
    pages = ReadPdfPages(lines.GetString());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Alle Konten 2024"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("2023"), std::string::npos);   // the legend
    EXPECT_NE(pages[0].find("-597"), std::string::npos);   // January's result
    RenderPdfPageToPng(lines.GetString(), 0, "png/statistics_result_print.png", 50);
    RenderPdfPageToPng(pie.GetString(), 0, "png/statistics_expenses_print.png", 50);

    const int before = TestDriver::PrintDialogCount();
    TestDriver::PushPrintDialogAnswer({false, ""});
    clickDrucken();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::PrintDialogCount() > before; }));
}

}  // namespace
