#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "controls/OptionCtrl.h"
#include "dialogs/MainChildFrame.h"
#include "shell/HandbuchDlg.h"
#include "shell/HomeDlg.h"
#include "shell/MainFrame.h"
#include "shell/MyDlgBar.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "MainFrameFixture.h"

namespace {

// The shell's pages and bars inside the real main window: the left bar
// beside the options page, its entries lead to the manual and the home
// page, where the frame hides the left bar.
class MainFramePagesTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void TearDown() override
    {
        // Not the application's main window any more when it goes, or it
        // would end the message loop of the tests that follow.
        CloseTestMainFrame(m_app, m_mainFrame);
        ShellTest::TearDown();
    }
    CMainChildDlg* ShownPage() { return GetPageHost() ? GetPageHost()->GetShownPage() : nullptr; }
    /// Clicks the left bar's entry of \p command.
    void ClickEntry(UINT command)
    {
        auto* bar = dynamic_cast<CMyDlgBar*>(m_mainFrame->GetLeftBar());
        ASSERT_NE(bar, nullptr);
        TestDriver::Grab(bar);
        for (int i = 0; i < bar->m_groupCtrl.GetCount(); ++i)
            if (bar->m_groupCtrl.GetItem(i)->command == command)
                TestDriver::ClickAt(&bar->m_groupCtrl, bar->m_groupCtrl.GetItem(i)->rect.CenterPoint());
    }
    template <class Page>
    [[nodiscard]] bool WaitForPage()
    {
        return TestDriver::WaitUntil([this] { return dynamic_cast<Page*>(ShownPage()) != nullptr; });
    }

    CMainFrame* m_mainFrame = nullptr;
};

TEST_F(MainFramePagesTest, NavigationReachesTheShellPages)
{
    ASSERT_NE(dynamic_cast<COptionDlg*>(ShownPage()), nullptr);
    CNewDialogBar* leftBar = m_mainFrame->GetLeftBar();
    ASSERT_NE(dynamic_cast<CMyDlgBar*>(leftBar), nullptr);
    EXPECT_TRUE(leftBar->IsWindowVisible());
    EXPECT_NE(m_mainFrame->GetBottomBar(), nullptr);
    const QImage options = RenderedPng(m_mainFrame, "mainframe_options.png");
    ASSERT_EQ(options.size(), ClientSize(m_mainFrame));
    // The command bar and the page's tiles in their colours.
    ExpectCommandBar(options, m_mainFrame, *m_mainFrame->GetCommandBar());
    COptionCtrl* tiles = dynamic_cast<COptionDlg*>(ShownPage())->GetTiles();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(ColourAtBottomRight(options, m_mainFrame, tiles), ToQColor(tiles->m_background));

    ClickEntry(32920);
    ASSERT_TRUE(WaitForPage<CHandbuchDlg>());
    EXPECT_FALSE(leftBar->IsWindowVisible());

    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    ASSERT_TRUE(WaitForPage<CHomeDlg>());
    EXPECT_FALSE(leftBar->IsWindowVisible());
    const QImage home = RenderedPng(m_mainFrame, "mainframe_home.png");
    ASSERT_EQ(home.size(), ClientSize(m_mainFrame));
    auto* homePage = dynamic_cast<CHomeDlg*>(ShownPage());
    ASSERT_NE(homePage, nullptr);
    EXPECT_EQ(ColourAt(home, m_mainFrame, homePage, CPoint(2, 2)), ToQColor(homePage->m_pageColor));

    // The home page's settings tiles lead back to the options page.
    m_mainFrame->PostMessage(WM_COMMAND, 32800, 0);
    ASSERT_TRUE(WaitForPage<COptionDlg>());
    EXPECT_TRUE(leftBar->IsWindowVisible());
}

}  // namespace
