#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "SampleMainFrameFixture.h"

#include "../evaluations/Musterbuchhaltung.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/ColumnWnd.h"
#include "controls/FocusFrame.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl3.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/BuchungsReport.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/GuvReport.h"
#include "evaluations/MonateReport.h"
#include "evaluations/MossReport.h"
#include "evaluations/UstReport.h"
#include "foundation/FilePath.h"
#include "foundation/MyArrays.h"
#include "foundation/TokenList.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ReportDlg.h"
#include "shell/ShellValues.h"
#include "shell/UniDruckenDlg.h"
#include "MainFrameFixture.h"

#include <QDir>

#include <fstream>
#include <string>

namespace {

// The report page in the real main window over the hand-made sample
// bookkeeping (tests/evaluations/Musterbuchhaltung.h), report period 2024.
class ReportPageTest : public SampleReportFrameTest
{
protected:
    ReportPageTest() { m_scheme = 5; }
    CReportDlg* Page() { return ShownPage<CReportDlg>(); }
    /// Shows the report page through the navigation command.
    [[nodiscard]] bool OpenPage() { return SampleMainFrameTest::OpenPage<CReportDlg>(32792, kPageReports); }
    CReportCtrl& Report() { return Page()->GetReport(); }
    /// Clicks the tab of \p kind.
    void ClickTab(int kind)
    {
        CMyTabCtrl* tabs = Page()->GetTabs();
        ASSERT_NE(tabs, nullptr);
        TestDriver::Grab(tabs);
        tabs->LayoutTabs();
        for (int i = 0; i < Page()->GetKinds().GetSize(); ++i)
            if (Page()->GetKinds()[i] == kind)
                TestDriver::ClickAt(tabs, tabs->m_rects[i].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_kind == kind; })) << kind;
    }
    /// The rows the report builders give for \p kind over \p p.
    static CStringArray ModelRows(int kind, CReportParameter p)
    {
        p.LoadOptions(kind);
        CReportModel model;
        switch (kind) {
        case kReportGuv: CGuvReport().Build(p, model); break;
        case kReportUst: CUstReport().Build(p, model); break;
        case kReportMoss: CMossReport().Build(p, model); break;
        default: CBuchungsReport().Build(kind, p, model); break;
        }
        CStringArray rows;
        rows.Copy(model.m_rows);
        return rows;
    }
    /// Double-clicks the report row of value \p value.
    void DoubleClickRow(int32_t value)
    {
        const int row = Report().m_model.FindValue(value);
        ASSERT_GE(row, 0) << value;
        ASSERT_TRUE(Report().SelectRow(row));
        TestDriver::Grab(&Report());
        CRect rect;
        ASSERT_TRUE(Report().GetRowRect(row, rect));
        TestDriver::DoubleClickAt(&Report(), rect.CenterPoint());
    }
    /// The texts of the bookings that pass the journal filter.
    static std::vector<CString> FilterTexts()
    {
        std::vector<CString> out;
        CBuchung b;
        while (b.ReadNext())
            if (GetJournalFilter().Matches(b))
                out.push_back(CTokenList(b.m_text, "\r\n").GetAt(0));
        std::sort(out.begin(), out.end());
        return out;
    }
    /// The lines of the file \p path (line ends removed).
    static std::vector<std::string> ReadLines(const CString& path)
    {
        std::vector<std::string> out;
        std::ifstream in(ToFsPath(path), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    [[nodiscard]] bool WaitForPage(UINT page)
    {
        return TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == page; });
    }

    /// The command bar's button of \p command after the idle update; null when none.
    const MetroBarButton* BarButton(UINT command)
    {
        m_app.OnIdle(0);   // the program's idle time updates the bar
        const MetroBarButtonArray& buttons = m_mainFrame->GetCommandBar()->m_pageHalf.m_buttons;
        for (int i = 0; i < buttons.GetSize(); ++i)
            if (buttons[i].command == command)
                return &buttons[i];
        return nullptr;
    }
    [[nodiscard]] bool BarShows(UINT command, bool shown)
    {
        return TestDriver::WaitUntil([&] {
            const MetroBarButton* b = BarButton(command);
            return b && (b->visible != 0) == shown;
        });
    }
};

/// The same in a dark colour scheme.
class ReportPageDarkTest : public ReportPageTest
{
protected:
    ReportPageDarkTest() { m_scheme = 6; }
};

TEST_F(ReportPageTest, EachKindShowsItsModelAndStepsThroughThePeriods)
{
    ASSERT_TRUE(OpenPage());
    // The page opens on the profit and loss; with VAT all seven tabs.
    EXPECT_EQ(CReportDlg::s_kind, kReportGuv);
    EXPECT_EQ(Page()->GetKinds().GetSize(), 7);
    EXPECT_EQ(Page()->GetTabs()->m_texts[3], "Gewinn & Verlust");
    EXPECT_EQ(Page()->GetTabs()->m_selected, 3);
    CReportParameter p = Jahr(2024);
    for (int kind : {kReportGuv, kReportEinnahmen, kReportAusgaben, kReportKomplett, kReportUst, kReportMoss}) {
        ClickTab(kind);
        EXPECT_EQ(Report().m_model.m_rows, ModelRows(kind, p)) << kind;
        EXPECT_TRUE(Report().IsWindowVisible());
        EXPECT_FALSE(Page()->GetList()->IsWindowVisible());
        EXPECT_EQ(Page()->GetDlgItem(IDC_REPORT_KONTO)->IsWindowVisible(), kind <= kReportKomplett);
    }
    // Hand figures in the complete report: the total of 2024.
    ClickTab(kReportGuv);
    const int gesamt = Report().m_model.FindRow("Gesamtergebnis", Report().m_model.FindRow("Privatausgaben") + 1);
    ASSERT_GE(gesamt, 0);
    EXPECT_EQ(Report().m_model.GetPlainCell(gesamt, 1), "-597,14");
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Gewinnermittlung 2024");

    // PageDown steps to 2025, the title's back arrow to 2024, PageUp to 2023.
    Report().SetFocus();
    TestDriver::PressKey(VK_NEXT, false, false, false, &Report());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2025); }));
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, Jahr(2025)));
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Gewinnermittlung 2025");
    auto* title = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_REPORT_TITLE));
    ASSERT_NE(title, nullptr);
    TestDriver::Grab(title);
    ASSERT_EQ(title->m_arrowRects.size(), 2u);
    TestDriver::ClickAt(title, title->m_arrowRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2024); }));
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, Jahr(2024)));
    TestDriver::PressKey(VK_PRIOR, false, false, false, &Report());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2023); }));
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, Jahr(2023)));

    // The period link's menu offers last year: chosen, it is shown.
    CDatum next = GetToday();
    next.SetDay(1);
    next.AddDays(31);
    const int year = next.GetYear() - 1;
    CString yearText;
    yearText.Format("%04d", year);
    TestDriver::PushPopupMenuChoice(yearText);
    TestDriver::Grab(title);
    ASSERT_FALSE(title->m_linkRects.empty());
    TestDriver::ClickAt(title, title->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, year); }));
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, Jahr(year)));
    GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);

    // "Zeitraum": the first quarter typed into the period dialog.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "01.01.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.03.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Page()->SendMessage(WM_COMMAND, ID_REPORT_ZEITRAUM, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetTo() == CDatum(31, 3, 2024); }));
    CReportParameter quartal = Jahr(2024);
    quartal.m_zeitraum.InitDMY(1, 1, 2024, 31, 3, 2024);
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, quartal));
    GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);

    // The finance account link: only the bank's bookings, seen from the bank.
    ClickTab(kReportEinnahmen);
    TestDriver::PushPopupMenuChoice("1200 Bank");
    auto* link = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_REPORT_KONTO));
    ASSERT_NE(link, nullptr);
    TestDriver::Grab(link);
    ASSERT_FALSE(link->m_linkRects.empty());
    TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_finanzkonto == 1200; }));
    CReportParameter bank = Jahr(2024);
    bank.m_finanzkonto = 1200;
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportEinnahmen, bank));
    EXPECT_EQ(GetPlainWindowText(link), "1200 Bank");
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Bank 2024");
}

TEST_F(ReportPageTest, ChosenAccountsAreLeftOutAndStoredInTheFile)
{
    ASSERT_TRUE(OpenPage());
    // Without a selected row "Anzeigen" opens nothing.
    Page()->SendMessage(WM_COMMAND, ID_REPORT_BUCHUNGEN, 0);
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPageReports));
    ClickTab(kReportEinnahmen);
    // Untick 8400 in "Konten wählen": the income report loses its group.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_WAEHLEN_LIST));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemData(row) == 8400)
                list->SetCheck(row, 0);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Page()->SendMessage(WM_COMMAND, ID_REPORT_KONTEN_WAEHLEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->GetOhneKonten().GetSize() == 1; }));
    CDWordArray stored;
    GetOptionTable().Load();
    GetOptionTable().GetOptionIdList(8, stored);
    ASSERT_EQ(stored.GetSize(), 1);
    EXPECT_EQ(stored[0], 8400u);
    EXPECT_EQ(Report().m_model.FindRow("8400 Erloese 19 %"), -1);
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportEinnahmen, Jahr(2024)));
    EXPECT_GE(Report().m_model.FindRow("8300 Erloese 7 %"), 0);
}

TEST_F(ReportPageTest, ADoubleClickedRowOpensItsBookingsInTheJournal)
{
    ASSERT_TRUE(OpenPage());
    // P&L group "Wareneinkauf" (3300 and 3400) of 2024: B3, B4 and the
    // booking between 4930 and 3400.
    DoubleClickRow(3300 * 2 + 1);
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(GetJournalFilter().m_titel, "<h1>Kontengruppe 'Wareneinkauf'  2024");
    EXPECT_EQ(FilterTexts(), (std::vector<CString>{"Umbuchung", "Ware", "Ware ermaessigt"}));

    // One P&L account: the booking search on 4210 in 2024 (B1, B2, B19).
    ASSERT_TRUE(OpenPage());
    DoubleClickRow(4210 * 2);
    ASSERT_TRUE(WaitForPage(kPageSearchResult));
    const CBuchungSuche& suche = GetBuchungSuche();
    EXPECT_TRUE(suche.m_kontoAktiv && suche.m_zeitraumAktiv);
    EXPECT_EQ(suche.m_konto, 4210);
    int miete = 0;
    CBuchung b;
    while (b.ReadNext())
        miete += suche.Matches(b) ? 1 : 0;
    EXPECT_EQ(miete, 3);

    // "Vorjahr anzeigen" on the same row: 2023 has one rent booking (P2).
    ASSERT_TRUE(OpenPage());
    const int row = Report().m_model.FindValue(4210 * 2);
    ASSERT_TRUE(Report().SelectRow(row));
    Page()->SendMessage(WM_COMMAND, ID_REPORT_VORJAHR, 0);
    ASSERT_TRUE(WaitForPage(kPageSearchResult));
    EXPECT_EQ(suche.m_zeitraum.GetFrom(), CDatum(1, 1, 2023));
    miete = 0;
    while (b.ReadNext())
        miete += suche.Matches(b) ? 1 : 0;
    EXPECT_EQ(miete, 1);

    // VAT report: ordinary income at 19 % (C1, C4, the refund C7, B5, B13).
    ASSERT_TRUE(OpenPage());
    ClickTab(kReportUst);
    DoubleClickRow(1900 * 65536 + 3 * 256 + 1);
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(GetJournalFilter().m_titel, "Einnahmen 19 %");
    EXPECT_EQ(FilterTexts(),
              (std::vector<CString>{"Auftrag", "Grossauftrag", "Gutschrift", "Kleinverkauf", "Verkauf"}));

    // EU sales: Austria at every rate (B8, B9); the grand total all four.
    ASSERT_TRUE(OpenPage());
    ClickTab(kReportMoss);
    DoubleClickRow(11111 + (16 + 2) * 16384);
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(FilterTexts(), (std::vector<CString>{"Shop AT", "Shop AT Buch"}));
    ASSERT_TRUE(OpenPage());
    DoubleClickRow(11111);
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(GetJournalFilter().m_titel, Cp("Alle EU-Länder"));
    EXPECT_EQ(FilterTexts(), (std::vector<CString>{"Shop AT", "Shop AT Buch", "Shop IT", "Shop ohne Land"}));
}

TEST_F(ReportPageTest, TheMossFileIsSavedWhereTheUserChooses)
{
    ASSERT_TRUE(OpenPage());
    ClickTab(kReportMoss);
    EXPECT_TRUE(BarShows(ID_REPORT_MOSS_CSV, true));
    const CString path = m_folders.Path("moss.csv");
    TestDriver::PushFileDialogAnswer(path);
    Page()->SendMessage(WM_COMMAND, ID_REPORT_MOSS_CSV, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(path); }));
    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 5u);
    // Each line ends in CR LF, as the program writes text files.
    EXPECT_EQ(lines[0], "#v1.0\r");
    EXPECT_EQ(lines[2], "AT,STANDARD,20.00,200.00,40.00\r");
    EXPECT_EQ(lines[3], "AT,REDUCED,10.00,100.00,10.00\r");
    EXPECT_EQ(lines[4], "IT,STANDARD,22.00,100.00,22.00\r");
    // The file dialog proposed "<data file>-moss-<period>.csv".
    CString name = GetFileNamePart(GetMainStore().GetFileName());
    ASSERT_EQ(name.Right(4), ".tvl");
    name = name.Left(name.GetLength() - 4) + "-moss-2024.csv";
    bool proposed = false;
    for (const auto& e : TestDriver::Shown())
        proposed = proposed || (e.kind == TestDriver::ModalKind::FileDialog && e.caption == name);
    EXPECT_TRUE(proposed);

    // The first quarter has no EU sales: the file has only its two header lines.
    GetReportZeitraum().InitDMY(1, 1, 2024, 31, 3, 2024);
    Page()->SendMessage(WM_COMMAND, ID_PAGE_STEP, 0);   // no direction: nothing
    ClickTab(kReportMoss);
    const CString empty = m_folders.Path("moss-q1.csv");
    TestDriver::PushFileDialogAnswer(empty);
    Page()->SendMessage(WM_COMMAND, ID_REPORT_MOSS_CSV, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(empty); }));
    EXPECT_EQ(ReadLines(empty).size(), 2u);
}

TEST_F(ReportPageDarkTest, TheMonthsTableItsTotalsNetSwitchAndMonthDrillDown)
{
    ASSERT_TRUE(OpenPage());
    ClickTab(kReportMonate);
    // The months have no period and no account choice, but the month and net/gross commands.
    EXPECT_TRUE(BarShows(ID_REPORT_ZEITRAUM, false));
    EXPECT_TRUE(BarShows(ID_REPORT_KONTEN_WAEHLEN, false));
    EXPECT_TRUE(BarShows(ID_REPORT_BUCHUNGEN, false));
    EXPECT_TRUE(BarShows(ID_REPORT_MONAT_ANZEIGEN, true));
    EXPECT_TRUE(BarShows(ID_REPORT_OPTIONEN, true));
    EXPECT_EQ(BarButton(ID_REPORT_OPTIONEN)->text, "Brutto");
    CNewListCtrl6& list = *Page()->GetList();
    EXPECT_TRUE(list.IsWindowVisible());
    EXPECT_FALSE(Report().IsWindowVisible());
    EXPECT_TRUE(Page()->GetDlgItem(IDC_REPORT_RICHTUNG)->IsWindowVisible());
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Ausgaben 2024");
    // Expenses of 2024, gross (see MonateReportTest for the hand figures).
    ASSERT_EQ(list.m_store.GetRowCount(), 5);
    EXPECT_EQ(list.GetPlainText(1, 0), "Wareneinkauf");
    EXPECT_EQ(list.GetPlainText(1, 2), "1.190,00");
    EXPECT_EQ(list.GetPlainText(1, 1), "");
    EXPECT_EQ(list.GetPlainText(1, 13), "1.725,00");
    EXPECT_EQ(list.GetPlainText(3, 0), "4210 Miete");
    EXPECT_EQ(Page()->GetSummen()->GetColumnText(0), "Summe");
    EXPECT_EQ(Page()->GetSummen()->GetColumnText(1), "823,80");
    EXPECT_EQ(Page()->GetSummen()->GetColumnText(13), "6.509,80");
    const QImage dark = RenderedPng(m_mainFrame, "png/reportpage_monate_dark.png");
    ASSERT_EQ(dark.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(dark, m_mainFrame, *m_mainFrame->GetCommandBar());
    // All fourteen columns fit the list: the "Summe" column ends inside it.
    CRect listClient, header;
    list.GetClientRect(&listClient);
    ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(13, &header));
    EXPECT_LE(header.right, listClient.right);
    EXPECT_EQ(ColourAt(dark, m_mainFrame, &list, CPoint(listClient.right - 30, listClient.bottom - 5)),
              ToQColor(list.m_backColor));

    // Net: Wareneinkauf's February is 1.000,00; the switch is kept in data.ini.
    Page()->SendMessage(WM_COMMAND, ID_REPORT_NETTO, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetPlainText(1, 2) == "1.000,00"; }));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("SummenNetto", 0), 1);
    Page()->SendMessage(WM_COMMAND, ID_REPORT_BRUTTO, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetPlainText(1, 2) == "1.190,00"; }));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("SummenNetto", 1), 0);

    // Double-click on the rent: its bookings of the whole year (B1, B2, B19).
    list.EnsureVisible(3, TRUE);
    CRect cell;
    list.GetSubItemRect(3, 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&list, cell.CenterPoint());
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(GetJournalFilter().m_titel, "4210 Miete 2024");
    EXPECT_EQ(FilterTexts(), (std::vector<CString>{"Miete Dezember", "Miete Februar", "Miete Januar"}));

    // The month menu at a right click: February alone.
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(CReportDlg::s_kind, kReportMonate);
    Page()->GetList()->EnsureVisible(3, TRUE);
    Page()->GetList()->GetSubItemRect(3, 0, LVIR_LABEL, cell);
    TestDriver::PushPopupMenuChoice("Februar");
    TestDriver::ClickAt(Page()->GetList(), cell.CenterPoint(), true);
    ASSERT_TRUE(WaitForPage(kPageJournalBookings));
    EXPECT_EQ(FilterTexts(), (std::vector<CString>{"Miete Februar"}));
    EXPECT_EQ(GetJournalFilter().m_zeitraum.GetTo(), CDatum(29, 2, 2024));

    // PageUp: the year before; the report period stays.
    ASSERT_TRUE(OpenPage());
    Page()->GetList()->SetFocus();
    TestDriver::PressKey(VK_PRIOR, false, false, false, Page()->GetList());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_monateJahr == 2023; }));
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Ausgaben 2023");
    EXPECT_EQ(GetReportZeitraum().GetFrom(), CDatum(1, 1, 2024));
    // 2023 expenses: 1800, 3400, 4210, 4360.
    EXPECT_EQ(Page()->GetList()->m_store.GetRowCount(), 4);

    // The direction link: income of 2024 (8400 is among them).
    CReportDlg::s_monateJahr = 2024;
    Page()->ShowKind(kReportMonate);
    auto* richtung = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_REPORT_RICHTUNG));
    ASSERT_NE(richtung, nullptr);
    TestDriver::Grab(richtung);
    ASSERT_FALSE(richtung->m_linkRects.empty());
    TestDriver::PushPopupMenuChoice("Einnahmen");
    TestDriver::ClickAt(richtung, richtung->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_monateRichtung == 1; }));
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_REPORT_TITLE)), "Einnahmen 2024");
    EXPECT_EQ(GetPlainWindowText(richtung), "Einnahmen");
    bool erloese = false;
    for (int r = 0; r < Page()->GetList()->m_store.GetRowCount(); ++r)
        erloese = erloese || Page()->GetList()->GetPlainText(r, 0) == "8400 Erloese 19 %";
    EXPECT_TRUE(erloese);
    CReportDlg::s_monateRichtung = 2;

    // The year link offers the eleven years up to the shown one.
    auto* title = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_REPORT_TITLE));
    TestDriver::Grab(title);
    ASSERT_FALSE(title->m_linkRects.empty());
    TestDriver::PushPopupMenuChoice("2014");
    TestDriver::ClickAt(title, title->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_monateJahr == 2014; }));
    EXPECT_EQ(Page()->GetList()->m_store.GetRowCount(), 0);
}

TEST_F(ReportPageTest, PrintingFillsBothDocumentsAndThePageIsDrawn)
{
    ASSERT_TRUE(OpenPage());
    EXPECT_TRUE(BarShows(ID_REPORT_MOSS_CSV, false));
    EXPECT_TRUE(BarShows(ID_REPORT_OPTIONEN, false));
    EXPECT_TRUE(BarShows(ID_REPORT_BUCHUNGEN, true));
    EXPECT_TRUE(BarShows(ID_REPORT_ZEITRAUM, true));
    const QImage picture = RenderedPng(m_mainFrame, "png/reportpage_guv.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    // The report's empty right margin shows its background; the P&L tab its colour.
    CRect client;
    Report().GetClientRect(&client);
    EXPECT_EQ(ColourAt(picture, m_mainFrame, &Report(), CPoint(client.right - 30, client.bottom - 5)),
              ToQColor(Report().m_background));
    CMyTabCtrl* tabs = Page()->GetTabs();
    const QColor green =
        ColourAt(picture, m_mainFrame, tabs, CPoint(tabs->m_rects[0].left + 3, tabs->m_rects[0].CenterPoint().y));
    EXPECT_GT(green.green(), green.red() + 40);
    EXPECT_GT(green.green(), green.blue() + 40);

    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    Page()->SendMessage(WM_COMMAND, 32777, 0);
    EXPECT_GE(g_DruckHoch.GetPageCount(), 1);
    EXPECT_GE(g_DruckQuer.GetPageCount(), 1);
    // The print preview shows the documents; "Zurück" returns to the report.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageReports; }));

    ClickTab(kReportEinnahmen);
    const QImage income = RenderedPng(m_mainFrame, "png/reportpage_einnahmen.png");
    ASSERT_EQ(income.size(), ClientSize(m_mainFrame));
    ClickTab(kReportMonate);
    g_DruckHoch.Clear();
    Page()->SendMessage(WM_COMMAND, 32777, 0);
    EXPECT_GE(g_DruckHoch.GetPageCount(), 1);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
}

// The print preview opens in the orientation of the report printed, not in
// the one the user last switched it to: the months table in landscape, the
// other reports in portrait.
TEST_F(ReportPageTest, ThePreviewOpensInTheOrientationOfTheReport)
{
    ASSERT_TRUE(OpenPage());
    struct Step {
        int kind;
        bool landscape;   // what the preview shows when it opens
    };
    // After each print the user switches the preview's orientation ("Querformat").
    const Step kSteps[] = {{kReportGuv, false}, {kReportGuv, false}, {kReportMonate, true},
                           {kReportMonate, true}, {kReportUst, false}};
    for (const Step& step : kSteps) {
        ClickTab(step.kind);
        Page()->SendMessage(WM_COMMAND, 32777, 0);
        ASSERT_TRUE(WaitForPage(kPrintPreviewPage));
        auto* preview = dynamic_cast<CUniDruckenDlg*>(m_mainFrame->GetShownPage());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->m_quer.IsWindowVisible() != FALSE, step.landscape) << step.kind;
        EXPECT_EQ(preview->m_hoch.IsWindowVisible() != FALSE, !step.landscape) << step.kind;
        if (step.kind == kReportMonate) {
            // The landscape page: its grey frame is wider than high.
            const QImage picture = RenderedPng(&preview->m_quer, "png/reportpage_monate_preview.png");
            ASSERT_FALSE(picture.isNull());
            int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixelColor(x, y) == QColor(160, 160, 160)) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_GT(right, left);
            EXPECT_GT(right - left, (bottom - top) * 4 / 3);
        }
        preview->SendMessage(WM_COMMAND, ID_PREVIEW_LANDSCAPE, 0);
        EXPECT_EQ(preview->m_quer.IsWindowVisible() != FALSE, !step.landscape) << step.kind;
        m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageReports; }));
    }
}

// The keys are with the report from the start: Page Down and Page Up step
// the period and the months' year, also after a click on another tab; Tab
// comes back round to the report, which then shows a focus frame.
TEST_F(ReportPageTest, TheKeysAreWithTheReportAndItsFocusShows)
{
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(CWnd::GetFocus(), &Report());
    TestDriver::PressKey(VK_NEXT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2025); }));
    ClickTab(kReportMonate);
    EXPECT_EQ(CWnd::GetFocus(), Page()->GetList());
    const int jahr = CReportDlg::s_monateJahr;
    TestDriver::PressKey(VK_PRIOR);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CReportDlg::s_monateJahr == jahr - 1; }));
    ClickTab(kReportGuv);
    EXPECT_EQ(CWnd::GetFocus(), &Report());
    TestDriver::PressKey(VK_PRIOR);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2024); }));
    EXPECT_EQ(Report().m_model.m_rows, ModelRows(kReportGuv, Jahr(2024)));

    // Focused without a selected row, the row Down would select is framed;
    // without the focus nothing is.
    const QColor frame = ToQColor(FocusFrameColor(Report().m_background));
    int first = 0;
    while (first < Report().m_model.GetRowCount() && Report().m_model.GetValue(first) == 0)
        ++first;
    CRect row;
    ASSERT_TRUE(Report().GetRowRect(first, row));
    const CPoint beside(row.left - 4, row.CenterPoint().y);
    const QImage focused = RenderedPng(&Report(), "png/reportpage_focus.png");
    ASSERT_FALSE(focused.isNull());
    EXPECT_EQ(focused.pixelColor(beside.x, beside.y), frame);
    int presses = 0;
    do {
        TestDriver::PressKey(VK_TAB);
        ++presses;
    } while (CWnd::GetFocus() == &Report() && presses < 2);
    EXPECT_NE(CWnd::GetFocus(), &Report());
    const QImage unfocused = TestDriver::Grab(&Report());
    EXPECT_NE(unfocused.pixelColor(beside.x, beside.y), frame);
    while (CWnd::GetFocus() != &Report() && presses < 10) {
        TestDriver::PressKey(VK_TAB);
        ++presses;
    }
    EXPECT_EQ(CWnd::GetFocus(), &Report()) << "Tab never reached the report";
    // Down selects that row: framed around its selection fill.
    TestDriver::PressKey(VK_DOWN);
    ASSERT_EQ(Report().m_model.m_selected, first);
    const QImage selected = TestDriver::Grab(&Report());
    EXPECT_EQ(selected.pixelColor(beside.x, beside.y), frame);
    EXPECT_EQ(selected.pixelColor(row.left - 2, row.CenterPoint().y), ToQColor(Report().m_model.m_selectionFill));
}

TEST_F(ReportPageTest, WithoutVatFiveTabsAndAStoredVatKindOpensTheMonths)
{
    ASSERT_TRUE(GetOptionTable().SetInt(5, 0));
    CReportDlg::s_kind = kReportMoss;
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(Page()->GetKinds().GetSize(), 5);
    EXPECT_EQ(CReportDlg::s_kind, kReportMonate);
    EXPECT_EQ(Page()->GetTabs()->m_selected, 4);
}

}  // namespace
