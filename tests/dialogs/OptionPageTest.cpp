#include "PageTestHost.h"
#include "data/pages_test.h"

#include "controls/DesignTable.h"
#include "controls/OptionCtrl.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

/// The options hub: tiles from the string table; two of them are handled here.
class COptionsHub : public CMainChildDlg
{
public:
    COptionsHub() : CMainChildDlg(IDD_T_OPTIONS) {}
    COptionCtrl* Tiles() { return dynamic_cast<COptionCtrl*>(GetDlgItem(IDC_T_TILES)); }
    std::vector<UINT> m_chosen;

protected:
    BOOL OnInitDialog() override
    {
        CMainChildDlg::OnInitDialog();
        if (COptionCtrl* tiles = Tiles()) {
            tiles->m_ownFonts = 1;
            tiles->m_compact = 1;
            tiles->m_pairHeights = 1;
            tiles->m_titleSize = DpiUnscale(130, 120);
            tiles->m_textSize = DpiUnscale(110, 100);
            tiles->m_titleColor = RGB(20, 20, 20);
            const UINT kStrings[] = {IDS_T_OPT_PRINT, IDS_T_OPT_DESIGN, IDS_T_OPT_MAIL, IDS_T_OPT_BACKUP, IDS_T_OPT_SHORT};
            const int kImages[] = {10, 7, 22, 31, 0};
            for (int i = 0; i < 5; ++i)
                tiles->AddItemFromString(kStrings[i], kImages[i], ID_T_OPT_PRINT + UINT(i));
        }
        return TRUE;
    }
    void OnPrint() { m_chosen.push_back(ID_T_OPT_PRINT); }
    void OnDesign() { m_chosen.push_back(ID_T_OPT_DESIGN); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COptionsHub, CMainChildDlg)
    ON_COMMAND(ID_T_OPT_PRINT, &COptionsHub::OnPrint)
    ON_COMMAND(ID_T_OPT_DESIGN, &COptionsHub::OnDesign)
END_MESSAGE_MAP()

class OptionPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        m_app.m_pMainWnd = &m_host;
        ASSERT_TRUE(m_host.Open(820, 520));
    }
    void TearDown() override
    {
        m_host.Close();
        m_app.m_pMainWnd = nullptr;
    }
    CWinApp m_app;
    CPageTestHost m_host;
};

// The factory makes the tiles control (scrolling, design id 13's symbols);
// a tile's link reaches the shown page through the frame.
TEST_F(OptionPageTest, TilesOfTheHubReachThePage)
{
    auto* page = new COptionsHub;
    ASSERT_TRUE(m_host.Show(page));
    COptionCtrl* tiles = page->Tiles();
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(tiles->m_autoDelete);
    EXPECT_EQ(tiles->m_imageBitmap, UINT(GetDesignId(13)));
    EXPECT_EQ(tiles->m_tiles[3].title, CString("Datensicherung"));
    EXPECT_TRUE(tiles->m_tiles[4].title.IsEmpty());   // the string with two parts added nothing
    TestDriver::Grab(tiles);
    const CRect link = tiles->m_tiles[1].link;
    TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
    // The link posts its command to the main window; one posted after it comes after it.
    m_host.PostMessage(WM_COMMAND, ID_T_OPT_PRINT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !page->m_chosen.empty() && page->m_chosen.back() == ID_T_OPT_PRINT; }));
    EXPECT_EQ(page->m_chosen, (std::vector<UINT>{ID_T_OPT_DESIGN, ID_T_OPT_PRINT}));
    // The hub has no commands: the command bar is hidden.
    EXPECT_FALSE(m_host.m_bar.IsWindowVisible());
}

// The hub page in the default and a dark look.
TEST_F(OptionPageTest, Rendered)
{
    for (bool dark : {false, true}) {
        InitDesignTable(false, 5);
        if (dark) {
            for (int i : {0, 3, 53})
                SetDesignColor(i, RGB(40, 40, 44));
            for (int i : {1, 5, 60, 40})
                SetDesignColor(i, RGB(230, 230, 230));
            SetDesignColor(39, RGB(60, 60, 65));
            SetDesignColor(2, RGB(90, 90, 90));
        }
        auto* page = new COptionsHub;
        ASSERT_TRUE(m_host.Show(page));
        const char* file = dark ? "options_dark.png" : "options_default.png";
        EXPECT_TRUE(TestDriver::RenderToPng(&m_host, file));
        // Each tile's link is drawn where the layout put it, on the design
        // colour 0 that also fills the space below the tiles.
        COptionCtrl* tiles = page->Tiles();
        ASSERT_NE(tiles, nullptr);
        EXPECT_EQ(tiles->m_background, GetDesignColor(0));
        const QImage shown = TestDriver::Grab(&m_host);
        const CRect area = ClientRectOf(&m_host, tiles);
        for (int i = 0; i < 4; ++i) {
            CRect link = tiles->m_tiles[i].link;
            link.OffsetRect(area.left, area.top - tiles->m_scrollPos);
            EXPECT_GT(InkIn(shown, link, tiles->m_background), 0) << file << " tile " << i;
        }
        const CRect below(area.left, area.bottom - 60, area.right - 20, area.bottom - 4);
        EXPECT_EQ(PixelAt(shown, below.CenterPoint().x, below.CenterPoint().y), tiles->m_background) << file;
        EXPECT_EQ(InkIn(shown, below, tiles->m_background), 0) << file;
    }
}

}  // namespace
