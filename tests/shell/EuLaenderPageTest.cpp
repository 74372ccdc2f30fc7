// The EU countries page inside the real main window, reached from the
// options page: a country's rates are changed in the country dialog with
// the keyboard, stored as the country's EuLand record and used at once by
// the EU sales report; Cancel changes nothing.
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "controls/NewListCtrl3.h"
#include "controls/OptionCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "evaluations/MossReport.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "shell/LaenderDlg.h"
#include "shell/MainFrame.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"

namespace {

constexpr int32_t kOesterreich = 16;
constexpr int kEuTile = 3;

CString LandText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// Types \p text into the edit \p id, replacing what it held.
void TypeIntoLand(CDialog& d, int id, const char* text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::PressKey(VK_DELETE);
    TestDriver::TypeText(edit, Cp(text));
}

/// Whether \p picture of \p wnd shows Austria's red somewhere in \p area
/// of \p control (control client coordinates): the flag is drawn there.
bool ShowsAustrianRed(const QImage& picture, CWnd* wnd, CWnd* control, const CRect& area)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const QColor c = ColourAt(picture, wnd, control, CPoint(x, y));
            if (c.isValid() && c.red() > 160 && c.green() < 70 && c.blue() < 90)
                return true;
        }
    return false;
}

/// Every stored EuLand record, in file order.
std::vector<EuLand> StoredLaender()
{
    std::vector<EuLand> out;
    EuLand land;
    while (land.ReadNext())
        out.push_back(land);
    return out;
}

/// The lines of the MOSS file of 2025.
std::vector<CString> MossLines()
{
    CReportParameter p;
    p.m_zeitraum.InitDMY(1, 1, 2025, 31, 12, 2025);
    p.m_monateJahr = 2025;
    CMossReport report;
    CReportModel model;
    report.Build(p, model);
    std::vector<CString> lines;
    for (int i = 2; i < report.m_mossLines.GetSize(); ++i)
        lines.push_back(report.m_mossLines.GetAt(i));
    return lines;
}

class EuLaenderPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InitDesignTable(false, 6);   // the dark purple scheme
        SetFullscreenFlag(0);
        // Sales taxed at Austria's rates: 13 % lies nearer the reduced rate
        // (10 %) than the standard rate (20 %) of the built-in list.
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse", 0);
        AddKonto(8320, 1, "Erloese EU-Laender", 1);
        GetKontenVerzeichnis().Reload();
        CBuchung b;
        b.m_datum = CDatum(3, 3, 2025);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8320;
        b.m_betrag = 11300;
        b.m_ustSatz = 1300;
        b.m_euLand = kOesterreich;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
        GetEuLandArray().Load();

        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name, BOOL euAnderesLand)
    {
        if (GetKontenVerzeichnis().FindIndex(nummer) >= 0)
            return;
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_euUstAnderesLand = euAnderesLand;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    CMainChildDlg* ShownPage() { return GetPageHost() ? GetPageHost()->GetShownPage() : nullptr; }
    /// Clicks the EU countries tile of the options page and waits for the page.
    LaenderDlg* OpenPage()
    {
        auto* options = dynamic_cast<COptionDlg*>(ShownPage());
        COptionCtrl* tiles = options ? options->GetTiles() : nullptr;
        if (!tiles)
            return nullptr;
        TestDriver::Grab(tiles);   // the tiles are laid out when painted
        const CRect link = tiles->m_tiles[kEuTile].link;
        TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
        TestDriver::WaitUntil([this] { return dynamic_cast<LaenderDlg*>(ShownPage()) != nullptr; });
        return dynamic_cast<LaenderDlg*>(ShownPage());
    }
    /// Double-clicks the row of country \p index; returns the row.
    int DoubleClickCountry(CNewListCtrl3* list, int32_t index)
    {
        const int row = list->FindItemData(DWORD_PTR(index));
        CRect r;
        list->GetItemRect(row, &r, LVIR_BOUNDS);
        TestDriver::DoubleClickAt(list, CPoint(r.left + 40, r.CenterPoint().y));
        return row;
    }

    CMainFrame* m_mainFrame = nullptr;
};

TEST_F(EuLaenderPageTest, RatesChangedInTheDialogAreStoredAndReported)
{
    EXPECT_EQ(MossLines(), std::vector<CString>{"AT,REDUCED,13.00,100.00,13.00"});
    LaenderDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPageEuCountries));
    CNewListCtrl3* list = page->GetList();
    ASSERT_NE(list, nullptr);
    // 27 countries: Great Britain is kept in the list but never shown.
    ASSERT_EQ(list->GetItemCount(), 27);
    EXPECT_EQ(list->FindItemData(26), -1);
    EXPECT_EQ(list->GetCellText(0, 0), "Belgien");
    const int at = list->FindItemData(kOesterreich);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list->GetCellText(at, 0), Cp("Österreich"));
    EXPECT_EQ(list->GetCellText(at, 1), "AT");
    EXPECT_EQ(list->GetCellText(at, 2), "20,00 %");
    EXPECT_EQ(list->GetCellText(at, 3), "10,00 %");
    EXPECT_EQ(list->GetColumnTitle(3), Cp("Ermässigt"));

    const QImage picture = RenderedPng(m_mainFrame, "eu_laender_dunkel.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    EXPECT_EQ(ColourAtBottomRight(picture, m_mainFrame, list), ToQColor(list->m_listBack));
    // The row image is the country's flag: red in Austria's row, none in Estonia's.
    CRect rowRect;
    list->GetItemRect(at, &rowRect, LVIR_BOUNDS);
    EXPECT_TRUE(ShowsAustrianRed(picture, m_mainFrame, list, CRect(0, rowRect.top, 22, rowRect.bottom)));
    list->GetItemRect(list->FindItemData(4), &rowRect, LVIR_BOUNDS);
    EXPECT_FALSE(ShowsAustrianRed(picture, m_mainFrame, list, CRect(0, rowRect.top, 22, rowRect.bottom)));

    // Austria's standard rate becomes 13 %, typed and confirmed with Enter.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Land bearbeiten");
        EXPECT_EQ(LandText(d, IDC_LAND_HEAD), Cp("<h1><blue>Österreich"));
        EXPECT_EQ(LandText(d, IDC_LAND_STANDARD), "20,00 %");
        EXPECT_EQ(LandText(d, IDC_LAND_ERMAESSIGT), "10,00 %");
        TypeIntoLand(d, IDC_LAND_STANDARD, "13");
        d.GotoDlgCtrl(d.GetDlgItem(IDC_LAND_ERMAESSIGT));   // the left field is shown normalised
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(LandText(d, IDC_LAND_STANDARD), "13,00 %");
        const QImage shot = RenderedPng(&d, "land_bearbeiten_dunkel.png");
        ExpectDialogPicture(shot, d);
        CWnd* flag = d.GetDlgItem(IDC_LAND_FLAGGE);
        CRect flagRect;
        flag->GetClientRect(&flagRect);
        EXPECT_TRUE(ShowsAustrianRed(shot, &d, flag, flagRect));
        TestDriver::PressKey(VK_RETURN);
    });
    const int row = DoubleClickCountry(list, kOesterreich);
    ASSERT_TRUE(TestDriver::WaitUntil([list, row] { return list->GetCellText(row, 2) == "13,00 %"; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    std::vector<EuLand> stored = StoredLaender();
    ASSERT_EQ(stored.size(), 1u);   // a new record for a country never changed
    EXPECT_EQ(stored[0].m_index, kOesterreich);
    EXPECT_EQ(stored[0].m_standard, 1300);
    EXPECT_EQ(stored[0].m_ermaessigt, 1000);
    EXPECT_EQ(GetEuLandArray().FindById(kOesterreich).m_recordId, stored[0].GetId());
    // The report classifies the 13 % sales by the new rates at once.
    EXPECT_EQ(MossLines(), std::vector<CString>{"AT,STANDARD,13.00,100.00,13.00"});

    // Editing again updates that record; a rate of 0 is a rate.
    list->SelectOnly(row);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(LandText(d, IDC_LAND_STANDARD), "13,00 %");
        TypeIntoLand(d, IDC_LAND_ERMAESSIGT, "0");
        TestDriver::PressKey(VK_RETURN);
    });
    page->SendMessage(WM_COMMAND, 33005);
    ASSERT_TRUE(TestDriver::WaitUntil([list, row] { return list->GetCellText(row, 3) == "0,00 %"; }));
    stored = StoredLaender();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].m_standard, 1300);
    EXPECT_EQ(stored[0].m_ermaessigt, 0);

    // Cancel (Escape) after typing keeps the file, the list and the report.
    const int32_t fileSize = int32_t(GetFileSize(GetCurrentDataFile()));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeIntoLand(d, IDC_LAND_STANDARD, "99");
        TestDriver::PressKey(VK_ESCAPE);
    });
    DoubleClickCountry(list, kOesterreich);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 3; }));
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(list->GetCellText(row, 2), "13,00 %");
    stored = StoredLaender();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].m_standard, 1300);
    EXPECT_EQ(int32_t(GetFileSize(GetCurrentDataFile())), fileSize);

    // What the file holds is what a fresh list reads.
    GetEuLandArray().Load();
    EXPECT_EQ(GetEuLandArray().FindById(kOesterreich).m_standard, 1300);
    EXPECT_EQ(GetEuLandArray().FindById(kOesterreich).m_ermaessigt, 0);
}

// The edit command follows the selection: nothing selected, nothing to edit.
TEST_F(EuLaenderPageTest, EditNeedsASelectedCountry)
{
    LaenderDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CNewListCtrl3* list = page->GetList();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, LVIS_SELECTED);
    CCmdUI state;
    state.m_nID = 33005;
    state.DoUpdate(page, FALSE);
    EXPECT_FALSE(state.m_bEnabled);
    page->SendMessage(WM_COMMAND, 33005);
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(TestDriver::Shown().empty());
    list->SelectOnly(0);
    state.DoUpdate(page, FALSE);
    EXPECT_TRUE(state.m_bEnabled);
}

// A file that cannot be written keeps its rates, and the user is told:
// the list shows what the file holds.
TEST_F(EuLaenderPageTest, UnwritableFileKeepsTheRates)
{
    LaenderDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    CNewListCtrl3* list = page->GetList();
    ASSERT_NE(list, nullptr);
    GetMainStore().SetReadOnly(true);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeIntoLand(d, IDC_LAND_STANDARD, "13");
        TestDriver::PressKey(VK_RETURN);
    });
    const int row = DoubleClickCountry(list, kOesterreich);
    const bool told = TestDriver::WaitUntil([this] { return !m_messages.empty(); });
    GetMainStore().SetReadOnly(false);
    ASSERT_TRUE(told);
    EXPECT_NE(m_messages[0].Find("Dateifehler"), -1);
    EXPECT_EQ(list->GetCellText(row, 2), "20,00 %");
    EXPECT_EQ(GetEuLandArray().FindById(kOesterreich).m_standard, 2000);
    EXPECT_EQ(GetEuLandArray().FindById(kOesterreich).m_recordId, 0u);
    EXPECT_TRUE(StoredLaender().empty());
}

}  // namespace
