#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "controls/MyTabCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "resources/resource.h"
#include "shell/MyDlgBar.h"
#include "shell/NavDlgBar.h"

#include <QBuffer>
#include <QImage>

namespace {

/// A picture as base64 PNG text, the form the logo option holds.
CString Base64Png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return CString(bytes.toBase64().constData());
}

CString LinkText(CMyDlgBar& bar) { return bar.GetDlgItem(IDC_NAV_FILELINK)->GetWindowTextString(); }

class NavigationBarTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(m_bar.Create(&m_frame, IDD_NAVIGATION_BAR, CBRS_LEFT, 59421));
        m_bar.SetWindowPos(nullptr, 0, 0, 200, 780, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override
    {
        if (m_bar.GetSafeHwnd())
            m_bar.DestroyWindow();
        ShellTest::TearDown();
    }
    CMyDlgBar m_bar;
};

// The three groups with their entries in the order of the navigation menu.
TEST_F(NavigationBarTest, ShowsTheGroupsAndEntries)
{
    struct Row { const char* text; UINT command; };
    const Row kRows[] = {{"Buchhaltung", 0},        {"Kasse", 32782},          {"Bank", 32783},
                         {"Banking", 33047},        {"E-Mails", 33123},        {"Suchen", 32893},
                         {"Auswertung", 0},         {"Journal", 32790},        {"Dokumente", 33101},
                         {"Kontensummen", 32791},   {"Bericht", 32792},        {"Statistik", 32793},
                         {"Optionen", 0},           {"Neue Buchhaltung", 32815}, {"Buchhaltung öffnen", 32804},
                         {"Einstellungen", 32800},  {"Handbuch", 32920},       {"Beenden", 53256}};
    ASSERT_EQ(m_bar.m_groupCtrl.GetCount(), int(std::size(kRows)));
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const GroupItem* item = m_bar.m_groupCtrl.GetItem(i);
        EXPECT_EQ(item->text, Cp(kRows[i].text)) << i;
        EXPECT_EQ(item->command, kRows[i].command) << i;
    }
    EXPECT_EQ(m_bar.m_groupMenu, IDR_NAVIGATION_MENU);
}

// A click on an entry reaches the main window as that entry's command.
TEST_F(NavigationBarTest, ClickOnAnEntrySendsItsCommand)
{
    TestDriver::Grab(&m_bar);
    for (UINT command : {32791u, 32800u, 32920u}) {
        for (int i = 0; i < m_bar.m_groupCtrl.GetCount(); ++i) {
            const GroupItem* item = m_bar.m_groupCtrl.GetItem(i);
            if (item->command == command)
                TestDriver::ClickAt(&m_bar.m_groupCtrl, item->rect.CenterPoint());
        }
        EXPECT_TRUE(TestDriver::WaitUntil([this, command] { return m_frame.Heard(command) == 1; })) << command;
    }
    // A group header is no button. (The group control's own click, its id,
    // is passed on like any bar button's and means nothing to the frame.)
    TestDriver::ClickAt(&m_bar.m_groupCtrl, m_bar.m_groupCtrl.GetItem(0)->rect.CenterPoint());
    ASSERT_TRUE(WaitForPostedMessages());
    ASSERT_TRUE(WaitForPostedMessages());
    std::vector<UINT> commands;
    std::copy_if(m_frame.m_heard.begin(), m_frame.m_heard.end(), std::back_inserter(commands),
                 [](UINT id) { return id != IDC_NAV_GROUPS; });
    EXPECT_EQ(commands, (std::vector<UINT>{32791, 32800, 32920}));
}

// The open file's name is the link; long names are cut to 16 characters and "...".
TEST_F(NavigationBarTest, FileNameIsShortened)
{
    struct Case { const char* file; const char* shown; };
    const Case kCases[] = {
        {"kurz.tvl", "kurz.tvl"},                                          // short: whole
        {"abcdefghijklmn.tvl", "abcdefghijklmn.tvl"},                      // 18 characters: whole
        {"abcdefghijklmno.tvl", "abcdefghijklmno...."},                    // 19: 16 and "..."
        {"Buchhaltung Verein 2025.tvl", "Buchhaltung Vere..."}};          // 27: 16 and "..."
    for (const Case& c : kCases) {
        OpenBook(c.file);
        m_bar.ShowCurrentFile();
        CString want;
        want.Format("<h1><blue><link>%s</link>", c.shown);
        EXPECT_EQ(LinkText(m_bar), want) << c.file;
    }
    EXPECT_EQ(CMyDlgBar::ShortenFileName("abcdefghijklmno.tvl").GetLength(), 19);
    EXPECT_EQ(CMyDlgBar::ShortenFileName(""), CString());
}

// A click on the file name asks the frame to open another file. The link
// posts its click to the bar, the bar the command to the main window.
TEST_F(NavigationBarTest, FileLinkOpensAnotherFile)
{
    // The test's own data file, in the test's own folder: the link shows its name.
    OpenBook("Kasse.tvl");
    ASSERT_TRUE(FileExists(m_folders.Path("books/Kasse.tvl")));
    m_bar.ShowCurrentFile();
    ASSERT_EQ(LinkText(m_bar), CString("<h1><blue><link>Kasse.tvl</link>"));
    auto* link = dynamic_cast<CHtmlTextCtrl*>(m_bar.GetDlgItem(IDC_NAV_FILELINK));
    ASSERT_NE(link, nullptr);
    TestDriver::Grab(&m_bar);
    ASSERT_EQ(link->m_linkRects.size(), 1u);
    TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return !m_frame.m_heard.empty(); }));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_frame.m_heard, std::vector<UINT>{32804});
}

// A logo (option 49) takes the heading's place; without it the heading returns.
TEST_F(NavigationBarTest, LogoReplacesTheHeading)
{
    CWnd* heading = m_bar.GetDlgItem(IDC_NAV_HEADING);
    EXPECT_TRUE(heading->IsWindowVisible());
    EXPECT_FALSE(m_bar.m_logoCtrl.IsWindowVisible());
    EXPECT_EQ(heading->GetWindowTextString(), CString("<h1>Aktuelle Buchhaltung"));

    ASSERT_TRUE(GetOptionTable().SetString(49, Base64Png(120, 40, QColor(200, 30, 30))));
    m_bar.ShowCurrentFile();
    EXPECT_FALSE(heading->IsWindowVisible());
    EXPECT_TRUE(m_bar.m_logoCtrl.IsWindowVisible());
    EXPECT_EQ(m_bar.m_logoCtrl.m_align, 4);

    ASSERT_TRUE(GetOptionTable().SetString(49, ""));
    m_bar.ShowCurrentFile();
    EXPECT_TRUE(heading->IsWindowVisible());
    EXPECT_FALSE(m_bar.m_logoCtrl.IsWindowVisible());
}

// After a page's own groups, Refresh brings back the navigation menu.
TEST_F(NavigationBarTest, RefreshRestoresTheNavigationGroups)
{
    m_bar.LoadGroupMenu(IDR_PAGE_SCREEN_MENU, 0);
    EXPECT_EQ(m_bar.m_groupCtrl.GetCount(), 3);
    m_bar.Reinitialize();
    EXPECT_EQ(m_bar.m_groupMenu, IDR_NAVIGATION_MENU);
    EXPECT_EQ(m_bar.m_groupCtrl.GetCount(), 18);
}

class TabBarTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (UINT c : {32782u, 32783u, 32785u, 32790u, 32791u, 32792u, 32793u, 32800u, 32920u})
            m_bar.m_commands.Add(c);
        ASSERT_TRUE(m_bar.Create(&m_frame, IDD_TAB_BAR, CBRS_BOTTOM, 59422));
        m_bar.SetWindowPos(nullptr, 0, 740, 1280, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void TearDown() override
    {
        if (m_bar.GetSafeHwnd())
            m_bar.DestroyWindow();
        ShellTest::TearDown();
    }
    NavDlgBar m_bar;
};

// The tabs read the short texts of the frame's commands; the fifth posts 32791.
TEST_F(TabBarTest, TabsPostTheirCommands)
{
    CMyTabCtrl* tabs = m_bar.GetTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetWindowTextString(),
              CString("Kasse|Bank|Banking|Journal|Kontensummen|Berichte|Statistik|Einstellungen|Handbuch"));
    CRect r;
    tabs->GetWindowRect(&r);
    m_bar.ScreenToClient(&r);
    EXPECT_EQ(r.left, m_bar.m_inset);
    EXPECT_EQ(r.right, 1280 - m_bar.m_inset);
    EXPECT_EQ(r.top, 0);
    TestDriver::Grab(&m_bar);
    ASSERT_EQ(tabs->m_count, 9);
    TestDriver::ClickAt(tabs, tabs->m_rects[4].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return !m_frame.m_heard.empty(); }));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_frame.m_heard, std::vector<UINT>{32791});
    // The clicked tab is the chosen one: filled, the others in the bar's background.
    EXPECT_EQ(tabs->m_selected, 4);
    const QImage picture = RenderedPng(&m_bar, "tabbar.png");
    ASSERT_EQ(picture.size(), ClientSize(&m_bar));
    auto inside = [tabs](int i) { return CPoint(tabs->m_rects[i].left + 2, tabs->m_rects[i].top + 2); };
    const COLORREF chosen = tabs->m_colors[4] ? tabs->m_colors[4] : tabs->m_gradientColor;
    EXPECT_EQ(ColourAt(picture, &m_bar, tabs, inside(4)), ToQColor(chosen));
    EXPECT_EQ(ColourAt(picture, &m_bar, tabs, inside(0)), ToQColor(tabs->m_background));
    EXPECT_NE(chosen, tabs->m_background);
}

}  // namespace
