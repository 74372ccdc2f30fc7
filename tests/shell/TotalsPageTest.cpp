#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "../evaluations/Musterbuchhaltung.h"

#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "shell/UniDruckenDlg.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/KontenSummen.h"
#include "foundation/Stammdaten.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/PageRegistry.h"
#include "evaluations/DruckDokument.h"
#include "shell/ShellValues.h"
#include "shell/SummenDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "MainFrameFixture.h"

#include <QDir>

#include <regex>

namespace {

/// The fields of a CSV text in Windows-1252: lines end with CR LF, a field
/// in quotes may hold the separator, line breaks and doubled quotes.
std::vector<std::vector<CString>> ReadCsv(const std::string& text, char separator)
{
    std::vector<std::vector<CString>> lines;
    std::vector<CString> fields;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.push_back(field.c_str());
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            fields.push_back(field.c_str());
            lines.push_back(fields);
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        fields.push_back(field.c_str());
        lines.push_back(fields);
    }
    return lines;
}

/// A display cell as its CSV field reads: no grouping, no plus sign.
CString Ungrouped(CString cell)
{
    cell.Replace(".", "");
    cell.Replace("+", "");
    return cell;
}

// The totals page in the real main window, on the hand-made bookkeeping of
// tests/evaluations/Musterbuchhaltung.h (2023 and 2024, figures worked out
// there). The shared period is 2024.
class TotalsPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        MusterBuchhaltungTest::Fill();
        g_SummenArt = kSummenEinnahmen;
        g_SummenKonto = 0;
        GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);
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
    void Rename(int32_t nummer, const char* name)
    {
        CKonto k;
        ASSERT_TRUE(GetMainStore().LoadRecord(k, GetKontenVerzeichnis().Get(nummer).m_id));
        k.m_bezeichnung = name;
        ASSERT_TRUE(GetMainStore().SaveRecord(k));
        GetKontenVerzeichnis().Reload();
    }

    CSummenDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CSummenDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// Opens the page through "Kontensummen" of the navigation bar.
    void OpenPage()
    {
        auto* bar = dynamic_cast<CMyDlgBar*>(m_mainFrame->GetLeftBar());
        ASSERT_NE(bar, nullptr);
        TestDriver::Grab(bar);
        for (int i = 0; i < bar->m_groupCtrl.GetCount(); ++i)
            if (bar->m_groupCtrl.GetItem(i)->command == 32791)
                TestDriver::ClickAt(&bar->m_groupCtrl, bar->m_groupCtrl.GetItem(i)->rect.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageTotals; }));
    }
    const CReportModel& Shown() { return Page()->GetReport().m_model; }
    /// The rows the totals model gives for the page's settings now.
    CReportModel Expected(int art, bool netto, bool vorjahr, int32_t konto = 0, bool ust = true)
    {
        CKontenSummen summen;
        CReportModel model;
        CMyDWordArray ohne;
        summen.Compute(GetReportZeitraum(), konto, ohne);
        summen.BuildColumns(art, ust, vorjahr, model);
        summen.BuildReport(art, netto, Page()->GetTrenner(), model);
        return model;
    }
    std::vector<CString> Rows(const CReportModel& model)
    {
        std::vector<CString> rows;
        for (int r = 0; r < model.GetRowCount(); ++r)
            rows.push_back(model.m_rows[r]);
        return rows;
    }
    /// The plain cell \p col of the line of account \p konto; "#" when there is no such line.
    CString Cell(int32_t konto, int col)
    {
        const int row = Shown().FindValue(konto);
        return row < 0 ? CString("#") : Shown().GetPlainCell(row, col);
    }
    CString SumCell(int col) { return Shown().GetPlainCell(Shown().FindRow("Summe:"), col); }
    void ClickTab(UINT id, int index)
    {
        auto* tabs = dynamic_cast<CMyTabCtrl*>(Page()->GetDlgItem(int(id)));
        ASSERT_NE(tabs, nullptr);
        TestDriver::Grab(tabs);
        ASSERT_FALSE(tabs->m_rects[index].IsRectEmpty());
        TestDriver::ClickAt(tabs, tabs->m_rects[index].CenterPoint());
    }
    /// Opens the command bar button \p command (its drop-down answers with the queued choice).
    void ClickBar(UINT command)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(command);
        ASSERT_GE(i, 0) << command;
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }
    bool BarButtonEnabled(UINT command)
    {
        m_app.OnIdle(0);   // the idle time a person leaves between two clicks
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        const int i = bar.m_buttons.Find(command);
        return i >= 0 && bar.m_buttons[i].enabled != 0;
    }
    /// Clicks the line of account \p konto in the table.
    void ClickLine(int32_t konto, bool right = false)
    {
        CReportCtrl& report = Page()->GetReport();
        TestDriver::Grab(&report);
        const int row = Shown().FindValue(konto);
        ASSERT_GE(row, 0) << konto;
        ASSERT_TRUE(report.SelectRow(row));   // scrolled into view
        CRect rect;
        ASSERT_TRUE(report.GetRowRect(row, rect));
        report.SelectRow(-1);
        TestDriver::ClickAt(&report, CPoint(rect.left + 40, rect.CenterPoint().y), right);
    }
    /// The amount column of the journal page shown now, row by row.
    std::vector<CString> JournalBetraege()
    {
        std::vector<CString> out;
        auto* journal = dynamic_cast<CJournalDlg*>(GetPageHost()->GetShownPage());
        EXPECT_NE(journal, nullptr);
        if (!journal || !journal->GetList())
            return out;
        CNewListCtrl6& list = *journal->GetList();
        for (int r = 0; r < list.m_store.GetRowCount(); ++r)
            out.push_back(list.GetPlainText(r, journal->FindSpalte(CJournalDlg::kBetrag)));
        return out;
    }
    /// Pixels of \p color inside \p control in \p picture.
    int CountColour(const QImage& picture, CWnd* control, COLORREF color)
    {
        CRect r;
        control->GetWindowRect(&r);
        m_mainFrame->ScreenToClient(&r);
        const QColor want = ToQColor(color);
        int n = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(int(r.bottom), picture.height()); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(int(r.right), picture.width()); ++x)
                n += picture.pixelColor(x, y) == want ? 1 : 0;
        return n;
    }

    CMainFrame* m_mainFrame = nullptr;
};

// The user opens the page, switches the kinds, Brutto/Netto, the period and
// the previous-year comparison: the lines shown are those of the totals
// model, with the hand-worked figures.
TEST_F(TotalsPageTest, KindsNetGrossPeriodAndPreviousYearShowTheTotals)
{
    OpenPage();
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenEinnahmen, false, true)));
    EXPECT_EQ(Cell(8400, 1), "3.723,66");
    EXPECT_EQ(Cell(8400, 4), "238,00");               // previous year
    EXPECT_EQ(Cell(8400, 5), "+3.485,66");
    EXPECT_GE(Shown().FindRow("0000 Ohne Angabe"), 0);
    EXPECT_EQ(SumCell(1), "5.912,66");
    EXPECT_EQ(SumCell(2), "873,82");
    EXPECT_GE(Shown().FindRow("Alle Angaben sind Bruttowerte (inkl. MwSt.)"), 0);
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_SUMMEN_KONTO)), "Alle Konten");

    ClickTab(IDC_SUMMEN_ART, kSummenAusgaben);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenAusgaben; }));
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenAusgaben, false, true)));
    EXPECT_EQ(Cell(4210, 1), "2.400,00");
    EXPECT_EQ(SumCell(1), "6.509,80");

    ClickTab(IDC_SUMMEN_NETTO, 1);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->IsNetto(); }));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("SummenNetto", 0), 1);
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenAusgaben, true, true)));
    EXPECT_EQ(Cell(4930, 1), "70,00");
    EXPECT_GE(Shown().FindRow("Alle Angaben sind Nettowerte"), 0);

    ClickTab(IDC_SUMMEN_ART, kSummenKomplett);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenKomplett; }));
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenKomplett, true, true)));

    ClickTab(IDC_SUMMEN_ART, kSummenSalden);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenSalden; }));
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenSalden, true, true)));
    EXPECT_EQ(Cell(1000, 4), "699,30");
    EXPECT_EQ(Cell(1200, 4), "7.999,06");
    EXPECT_FALSE(Page()->GetDlgItem(IDC_SUMMEN_NETTO)->IsWindowVisible());
    EXPECT_FALSE(Page()->GetDlgItem(IDC_SUMMEN_KONTO)->IsWindowVisible());

    // The title's back arrow: 2023, income again.
    ClickTab(IDC_SUMMEN_ART, kSummenEinnahmen);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenEinnahmen; }));
    auto* title = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_SUMMEN_TITEL));
    ASSERT_NE(title, nullptr);
    TestDriver::Grab(title);
    ASSERT_EQ(title->m_arrowRects.size(), 2u);
    TestDriver::ClickAt(title, title->m_arrowRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2023); }));
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenEinnahmen, true, true)));
    EXPECT_EQ(Cell(8400, 1), "200,00");   // net: P1
    EXPECT_NE(GetPlainWindowText(title).Find("2023"), -1);

    // "Vorjahresvergleich" off through the options menu: no previous-year columns.
    TestDriver::PushPopupMenuChoice("Vorjahresvergleich");
    ClickBar(ID_SUMMEN_OPTIONEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !Page()->IsVorjahr(); }));
    EXPECT_EQ(GetOptionTable().GetInt(31, 1), 0);
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenEinnahmen, true, false)));
    EXPECT_EQ(Shown().GetCells(Shown().FindValue(8400)).GetSize(), 3);

    // PageDown steps the period forward: 2024 again.
    TestDriver::PressKey(VK_NEXT, false, false, false, &Page()->GetReport());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 1, 2024); }));
    EXPECT_EQ(Cell(8400, 1), "3.129,13");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Without VAT the Brutto/Netto tabs are hidden and the stored net switch
// does not count: gross figures, a spacer for the VAT column, no footnote on it.
TEST_F(TotalsPageTest, WithoutVatThereIsNoNetSwitch)
{
    ASSERT_TRUE(GetOptionTable().SetInt(5, 0));
    CStammdaten().WriteGlobalInt("SummenNetto", 1);
    OpenPage();
    EXPECT_FALSE(Page()->IsNetto());
    EXPECT_FALSE(Page()->GetDlgItem(IDC_SUMMEN_NETTO)->IsWindowVisible());
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenEinnahmen, false, true, 0, false)));
    EXPECT_EQ(Cell(8400, 1), "3.723,66");
    EXPECT_EQ(Cell(8400, 2), "");
    EXPECT_EQ(Shown().FindRow("Alle Angaben sind Bruttowerte (inkl. MwSt.)"), -1);
    ClickTab(IDC_SUMMEN_ART, kSummenKomplett);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenKomplett; }));
    EXPECT_EQ(Shown().GetCells(Shown().FindValue(8400)).GetSize(), 4);   // account, income, expenses, spacer
}

// "CSV-Datei" of the output menu: the file chosen in the save dialog holds
// the header and the account lines of the table, in Windows-1252, with a
// name holding the separator and quotes read back whole.
TEST_F(TotalsPageTest, CsvFileHoldsTheTable)
{
    CStammdaten().WriteGlobalInt("Trennzeichen", 1);
    Rename(4210, "Miete; Halle \"Nord\"");
    Rename(4930, "B\xFCrobedarf");
    g_SummenArt = kSummenAusgaben;
    OpenPage();
    ASSERT_EQ(Page()->GetTrenner(), ";");
    const CString path = m_folders.Path("Kontensummen.csv");
    TestDriver::PushFileDialogAnswer(path);
    TestDriver::PushPopupMenuChoice("CSV-Datei");
    ClickBar(ID_SUMMEN_AUSGABE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); }));
    EXPECT_NE(m_messages.back().Find("CSV-Datei wurde erfolgreich erstellt"), -1);
    const auto& shown = TestDriver::Shown();
    const auto dialog = std::find_if(shown.begin(), shown.end(), [](const auto& e) { return e.fileMode >= 0; });
    ASSERT_NE(dialog, shown.end());
    EXPECT_EQ(dialog->defaultExt, "csv");
    EXPECT_NE(dialog->filter.Find("*.csv"), -1);

    const std::string bytes = ReadText(ToFsPath(path).string());
    EXPECT_NE(bytes.find("B\xFCrobedarf"), std::string::npos);   // one byte for the umlaut
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    const auto lines = ReadCsv(bytes, ';');
    ASSERT_GE(lines.size(), 2u);
    const std::vector<CString> header = {"Konto", "Bezeichnung", "Ausgaben", "VSt.", " ",
                                         "Vorjahr", "\xC4nderung", "%"};
    EXPECT_EQ(lines[0], header);

    // Every account line of the table, in order, as the file has it.
    std::vector<int> rows;
    for (int r = 0; r < Shown().GetRowCount(); ++r)
        if (Shown().m_values[r] != 0 || Shown().GetPlainCell(r, 0).Left(5) == "0000 ")
            rows.push_back(r);
    ASSERT_EQ(lines.size(), rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<CString>& f = lines[i + 1];
        ASSERT_EQ(f.size(), 8u) << i;
        EXPECT_EQ(f[0] + " " + f[1], Shown().GetPlainCell(rows[i], 0));
        for (int c = 1; c < 7; ++c) {
            const CString cell = Shown().GetPlainCell(rows[i], c);
            if (cell.IsEmpty())
                EXPECT_TRUE(f[c + 1].IsEmpty() || f[c + 1].Left(4) == "0,00") << i << " " << c;
            else
                EXPECT_EQ(f[c + 1], Ungrouped(cell)) << i << " " << c;
        }
    }
    const int miete = Shown().FindValue(4210);
    ASSERT_GE(miete, 0);
    EXPECT_EQ(lines[size_t(std::find(rows.begin(), rows.end(), miete) - rows.begin()) + 1][1],
              "Miete; Halle \"Nord\"");

    // A file that cannot be made: no message, nothing claimed.
    const size_t messages = m_messages.size();
    TestDriver::PushFileDialogAnswer(m_folders.Path("fehlt/Kontensummen.csv"));
    TestDriver::PushPopupMenuChoice("CSV-Datei");
    ClickBar(ID_SUMMEN_AUSGABE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().back().fileMode >= 0; }));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_messages.size(), messages);
    EXPECT_FALSE(FileExists(m_folders.Path("fehlt/Kontensummen.csv")));
}

// "Buchungen anzeigen" of a selected line sets the shared search on its
// account, the period and the chosen finance account and shows the
// journal's search result; "Vorjahr anzeigen" of the context menu does the
// same for the previous year, for every finance account.
TEST_F(TotalsPageTest, ShowingTheBookingsOfALineSetsTheSearch)
{
    OpenPage();
    InstallZeitraumUi();
    // The finance account through the link: the bank.
    TestDriver::PushPopupMenuChoice("1200 Bank");
    auto* link = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_SUMMEN_KONTO));
    TestDriver::Grab(link);
    ASSERT_FALSE(link->m_linkRects.empty());
    TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenKonto == 1200; }));
    EXPECT_EQ(Rows(Shown()), Rows(Expected(kSummenEinnahmen, false, true, 1200)));
    EXPECT_EQ(Cell(8400, 1), "3.614,56");   // B5 and B13; the sales in cash are not the bank's

    // Nothing selected: the line of no account cannot be.
    EXPECT_EQ(Page()->GetReport().GetSelectedRow(), -1);
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_FALSE(BarButtonEnabled(ID_SUMMEN_BUCHUNGEN));
    ClickLine(8400);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->GetReport().GetSelectedRow() >= 0; }));
    GetBuchungSuche().m_suchtext = "alt";
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return BarButtonEnabled(ID_SUMMEN_BUCHUNGEN); }));
    TestDriver::PushPopupMenuChoice("Buchungen anzeigen");
    ClickBar(ID_SUMMEN_BUCHUNGEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageSearchResult; }));
    const CBuchungSuche& suche = GetBuchungSuche();
    EXPECT_TRUE(suche.m_suchtext.IsEmpty());
    EXPECT_TRUE(suche.m_kontoAktiv);
    EXPECT_EQ(suche.m_konto, 8400);
    EXPECT_TRUE(suche.m_zeitraumAktiv);
    EXPECT_EQ(suche.m_zeitraum.GetFrom(), CDatum(1, 1, 2024));
    EXPECT_EQ(suche.m_zeitraum.GetTo(), CDatum(31, 12, 2024));
    EXPECT_EQ(suche.m_zweitesKonto, 1200);
    // The journal lists the bank's two sales of 2024 (B5, B13), not those in cash.
    EXPECT_EQ(JournalBetraege(), (std::vector<CString>{"2.380,00", "1.234,56"}));

    // Back on the page (the account stays chosen): the previous year.
    m_mainFrame->PostMessage(WM_COMMAND, 32791, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageTotals; }));
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_SUMMEN_KONTO)), "1200 Bank");
    ClickLine(8400);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page()->GetReport().GetSelectedRow() >= 0; }));
    TestDriver::PushPopupMenuChoice("Vorjahr anzeigen");
    ClickLine(8400, true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageSearchResult; }));
    EXPECT_EQ(suche.m_konto, 8400);
    EXPECT_EQ(suche.m_zeitraum.GetFrom(), CDatum(1, 1, 2023));
    EXPECT_EQ(suche.m_zeitraum.GetTo(), CDatum(31, 12, 2023));
    EXPECT_EQ(suche.m_zweitesKonto, 0);
    EXPECT_EQ(JournalBetraege(), (std::vector<CString>{"238,00"}));   // P1
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Konten wählen" of the options menu: the account left unticked is missing
// from the kind's lines and sums, and stays so when the page opens again;
// the other kinds keep it.
TEST_F(TotalsPageTest, AccountsLeftOutOfAKind)
{
    OpenPage();
    CString head;
    TestDriver::PushDialogAnswer([&head](CDialog& d) {
        head = GetPlainWindowText(d.GetDlgItem(IDC_WAEHLEN_HEAD));
        auto* list = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_WAEHLEN_LIST));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemData(row) == 8400)
                list->SetCheck(row, 0);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushPopupMenuChoice(Cp("Konten wählen"));
    ClickBar(ID_SUMMEN_OPTIONEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Cell(8400, 1) == "#"; }));
    EXPECT_EQ(head, "Kontensummen Einnahmen");
    CDWordArray ohne;
    GetOptionTable().GetOptionIdList(11, ohne);
    ASSERT_EQ(ohne.GetSize(), 1);
    EXPECT_EQ(ohne[0], 8400u);
    EXPECT_EQ(SumCell(1), "2.189,00");   // 5.912,66 less 3.723,66

    ClickTab(IDC_SUMMEN_ART, kSummenKomplett);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenKomplett; }));
    EXPECT_EQ(Cell(8400, 1), "3.723,66");
    ClickTab(IDC_SUMMEN_ART, kSummenEinnahmen);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenEinnahmen; }));
    m_mainFrame->PostMessage(WM_COMMAND, 32782, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPageCash; }));
    OpenPage();
    EXPECT_EQ(Cell(8400, 1), "#");
    EXPECT_EQ(SumCell(1), "2.189,00");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

/// Whether one text of \p doc contains \p part.
bool HasText(const CDruckDokument& doc, const char* part)
{
    for (const auto& item : doc.m_items)
        if (item->text.Find(part) >= 0)
            return true;
    return false;
}

// "Drucken" of the output menu lays the table into both print documents
// under the title with the account choice, the period and the file, and
// shows the print preview page.
TEST_F(TotalsPageTest, PrintingFillsBothDocumentsAndShowsThePreview)
{
    OpenPage();
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    GetDruckVorschauState().querformat = 1;
    TestDriver::PushPopupMenuChoice("Drucken");
    ClickBar(ID_SUMMEN_AUSGABE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    auto* preview = dynamic_cast<CUniDruckenDlg*>(GetPageHost()->GetShownPage());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(&preview->GetShownDocument(), &g_DruckHoch);
    EXPECT_EQ(GetDruckVorschauState().querformat, 0);   // the portrait document first
    for (const CDruckDokument* doc : {&g_DruckHoch, &g_DruckQuer}) {
        EXPECT_TRUE(HasText(*doc, "Alle Konten 2024  (Meine Buchhaltung)"));
        EXPECT_TRUE(HasText(*doc, "3.723,66"));
        EXPECT_TRUE(HasText(*doc, "Erloese 19 %"));
        EXPECT_GE(doc->GetPageCount(), 1);
    }
    // Back: the page again, as it was left.
    m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageTotals; }));
    EXPECT_EQ(Cell(8400, 1), "3.723,66");
}

// An account against a previous year of nothing: its percentage cell
// stays empty on the page, in the CSV file and in the print, while an
// account with a previous year shows its change in percent.
TEST_F(TotalsPageTest, NoPercentageAgainstAnEmptyPreviousYear)
{
    CStammdaten().WriteGlobalInt("Trennzeichen", 1);
    OpenPage();
    ASSERT_TRUE(Page()->IsVorjahr());
    const int prozent = 6;   // after account, income, VAT, spacer, previous year and change
    const int ohne = Shown().FindRow("0000 Ohne Angabe");
    ASSERT_GE(ohne, 0);
    EXPECT_EQ(Shown().GetPlainCell(ohne, 5), "+50,00");
    EXPECT_EQ(Shown().GetPlainCell(ohne, prozent), "");
    EXPECT_EQ(Cell(1890, prozent), "");
    EXPECT_EQ(Cell(8400, prozent), "+1.464,56 %");

    // The picture: no ink in the percent column of the line of 0000, ink in 8400's.
    CReportCtrl& report = Page()->GetReport();
    const QImage picture = RenderedPng(m_mainFrame, "png/totals_no_percentage.png");
    ASSERT_FALSE(picture.isNull());
    const auto ink = [&](int line) {
        CRect row;
        EXPECT_TRUE(report.GetRowRect(line, row)) << line;
        const CArray<int>& widths = report.GetColumnWidths();
        int left = row.left;
        for (int i = 0; i < prozent; ++i)
            left += widths[i];
        // Inside the cell, away from a selected line's frame.
        const QColor back = ColourAt(picture, m_mainFrame, &report, CPoint(left + 3, row.top + 3));
        int n = 0;
        for (int y = row.top + 3; y < row.bottom - 3; ++y)
            for (int x = left + 3; x < left + widths[prozent] - 3 && x < row.right - 3; ++x) {
                const QColor c = ColourAt(picture, m_mainFrame, &report, CPoint(x, y));
                n += c.isValid() && c != back ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(ink(Shown().FindValue(8400)), 0);
    EXPECT_EQ(ink(Shown().FindValue(1890)), 0);
    EXPECT_EQ(ink(ohne), 0);

    // The CSV file: the same fields empty.
    const CString path = m_folders.Path("Kontensummen.csv");
    TestDriver::PushFileDialogAnswer(path);
    TestDriver::PushPopupMenuChoice("CSV-Datei");
    ClickBar(ID_SUMMEN_AUSGABE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); }));
    const auto lines = ReadCsv(ReadText(ToFsPath(path).string()), ';');
    int seen = 0;
    for (const auto& f : lines) {
        if (f.size() != 8u || (f[0] != "0000" && f[0] != "1890" && f[0] != "8400"))
            continue;
        ++seen;
        EXPECT_EQ(f[7].IsEmpty(), f[0] != "8400") << f[0].GetString() << ": " << f[7].GetString();
    }
    EXPECT_EQ(seen, 3);

    // The print.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    TestDriver::PushPopupMenuChoice("Drucken");
    ClickBar(ID_SUMMEN_AUSGABE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    // Percentages only for 8300, 8400 and the total.
    for (const CDruckDokument* doc : {&g_DruckHoch, &g_DruckQuer}) {
        const std::regex percentage(".*[0-9],[0-9][0-9] %");
        int prozente = 0;
        for (const auto& item : doc->m_items)
            prozente += std::regex_match(item->text.GetString(), percentage) ? 1 : 0;
        EXPECT_EQ(prozente, 3);
        EXPECT_TRUE(HasText(*doc, "1.464,56 %"));
    }
}

// The page in German in the dark scheme: the kind's column colour in the
// table, the title with the account choice and the period.
TEST_F(TotalsPageTest, DarkSchemePicture)
{
    CloseMainFrame();
    InitDesignTable(false, 6);
    SetShellCommandImages();
    SetCommandImage(ID_SUMMEN_AUSGABE, UINT(FindSymbolName("printer")));
    OpenMainFrame();
    OpenPage();
    const QImage income = RenderedPng(m_mainFrame, "png/totals_income_dark.png");
    ASSERT_EQ(income.size(), ClientSize(m_mainFrame));
    EXPECT_GT(CountColour(income, &Page()->GetReport(), RGB(235, 255, 235)), 1000);
    EXPECT_EQ(CountColour(income, &Page()->GetReport(), RGB(225, 240, 255)), 0);
    EXPECT_EQ(GetPlainWindowText(Page()->GetDlgItem(IDC_SUMMEN_TITEL)).Left(11), "Alle Konten");
    EXPECT_NE(GetPlainWindowText(Page()->GetDlgItem(IDC_SUMMEN_TITEL)).Find("2024"), -1);
    EXPECT_EQ(ColourAtBottomRight(income, m_mainFrame, Page()), ToQColor(Page()->m_areaColor));
    // Every kind's tab is whole: "Salden" too.
    auto* tabs = dynamic_cast<CMyTabCtrl*>(Page()->GetDlgItem(IDC_SUMMEN_ART));
    CRect client;
    tabs->GetClientRect(&client);
    EXPECT_LE(tabs->m_rects[kSummenSalden].right, client.right);

    ClickTab(IDC_SUMMEN_ART, kSummenSalden);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return g_SummenArt == kSummenSalden; }));
    const QImage salden = RenderedPng(m_mainFrame, "png/totals_balances_dark.png");
    EXPECT_GT(CountColour(salden, &Page()->GetReport(), RGB(225, 240, 255)), 1000);
    EXPECT_EQ(CountColour(salden, &Page()->GetReport(), RGB(235, 255, 235)), 0);
}

}  // namespace
