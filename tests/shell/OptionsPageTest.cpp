#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "ShellTestHost.h"

#include "controls/OptionCtrl.h"
#include "foundation/Translate.h"
#include "shell/OptionActions.h"
#include "shell/OptionDlg.h"

#include <QImage>

namespace {

class OptionsPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OpenHost();
        m_tiles = m_page->GetTiles();
        ASSERT_NE(m_tiles, nullptr);
        TestDriver::Grab(&Host());
    }
    void TearDown() override
    {
        CloseHost();
        ShellTest::TearDown();
    }
    // The host reads the design when it is made: make it after the design is set.
    void OpenHost()
    {
        m_hostObject = std::make_unique<CShellTestHost>();
        ASSERT_TRUE(Host().Open());
        m_app.m_pMainWnd = &Host();
        m_page = new COptionDlg;
        ASSERT_TRUE(Host().Show(m_page));
    }
    void CloseHost()
    {
        m_app.m_pMainWnd = nullptr;
        if (m_hostObject)
            Host().Close();
        m_hostObject.reset();
    }
    /// Clicks the link of tile \p index, scrolling it into view first, and
    /// waits until \p done; then until what its handlers posted was handled.
    void ClickTile(int index, const std::function<bool()>& done)
    {
        const CRect link = m_tiles->m_tiles[index].link;
        CRect client;
        m_tiles->GetClientRect(&client);
        if (link.bottom - m_tiles->m_scrollPos > client.bottom || link.top < m_tiles->m_scrollPos)
            m_tiles->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(link.top, m_tiles->m_scrollMax)), 0);
        TestDriver::ClickAt(m_tiles, CPoint(link.left + 4, link.CenterPoint().y - m_tiles->m_scrollPos));
        EXPECT_TRUE(TestDriver::WaitUntil(done)) << index;
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_TRUE(WaitForPostedMessages());
    }
    std::function<bool()> HeardSomething()
    {
        return [this] { return !Heard().empty(); };
    }
    static std::function<bool()> ShownMoreThan(size_t before)
    {
        return [before] { return TestDriver::Shown().size() > before; };
    }
    CShellTestHost& Host() { return *m_hostObject; }
    std::vector<UINT>& Heard() { return Host().m_frame.m_heard; }

    std::unique_ptr<CShellTestHost> m_hostObject;
    COptionDlg* m_page = nullptr;
    COptionCtrl* m_tiles = nullptr;
};

// Thirteen tiles in the hub's order, each with the title of its text.
TEST_F(OptionsPageTest, ShowsTheThirteenTiles)
{
    const char* kTitles[] = {"Aktuelle Buchhaltung einstellen", "Druckoptionen", "Kontenplan", "EU-Länder",
                             "Direkter E-Mail-Versand", "Buchhaltung senden", "Buchhaltungsdateien suchen",
                             "Zettora", "Datensicherung", "Sprach-Einstellungen", "Internetupdate",
                             "Ziffernblock", "Design"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(m_tiles->m_tiles[i].title, Cp(kTitles[i])) << i;
        EXPECT_EQ(m_tiles->m_tiles[i].commandId, COptionDlg::kTiles[i].command) << i;
        EXPECT_EQ(m_tiles->m_tiles[i].image, COptionDlg::kTiles[i].image) << i;
    }
    EXPECT_TRUE(m_tiles->m_tiles[13].title.IsEmpty());
    EXPECT_EQ(m_tiles->m_titleColor, RGB(20, 20, 20));
    // The command bar: the standard buttons, then full screen and about on the right.
    EXPECT_TRUE(Host().m_bar.IsWindowVisible());
    const int n = m_page->m_barCommands.GetSize();
    ASSERT_GE(n, 3);
    EXPECT_EQ(m_page->m_barCommands[n - 2], 33016u);
    EXPECT_EQ(m_page->m_barCommands[n - 1], 57664u);
}

// The tiles whose pages or file commands the frame owns become the frame's
// commands; a registered option dialog runs over the page.
TEST_F(OptionsPageTest, TilesSendTheirCommands)
{
    std::vector<CWnd*> parents;
    SetOptionAction(ID_OPT_MAILVERSAND, [&parents](CWnd* parent) { parents.push_back(parent); });
    struct Case { int tile; UINT heard; };
    const Case kCases[] = {{2, 32772},    // Kontenplan: the accounts page
                           {3, 33003},    // EU-Länder: the EU countries page
                           {5, 33086},    // senden: the frame mails the file
                           {6, 32915}};   // suchen: the frame searches the drives
    for (const Case& c : kCases) {
        Heard().clear();
        ClickTile(c.tile, HeardSomething());
        EXPECT_EQ(Heard(), std::vector<UINT>{c.heard}) << c.tile;
    }
    Heard().clear();
    ClickTile(4, [&parents] { return !parents.empty(); });
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(parents, std::vector<CWnd*>{m_page});
    SetOptionAction(ID_OPT_MAILVERSAND, nullptr);
    // Without a registered dialog the command goes on to the frame.
    ClickTile(4, HeardSomething());
    EXPECT_EQ(Heard(), std::vector<UINT>{ID_OPT_MAILVERSAND});
}

// The tiles of the workstation's settings open their dialogs over the page.
TEST_F(OptionsPageTest, TilesOpenTheSmallOptionDialogs)
{
    struct Case { int tile; UINT dialog; };
    const Case kCases[] = {{0, IDD_OPTION_TVL},     {1, IDD_OPTION_DRUCKEN},  {7, IDD_OPTION_QUITTUNG}, {8, IDD_OPTION_BACKUP},
                           {11, IDD_ZIFFERNBLOCK}, {12, IDD_DESIGN}};
    for (const Case& c : kCases) {
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, c.dialog);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        ClickTile(c.tile, ShownMoreThan(TestDriver::Shown().size()));
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(Heard().empty());
}

// The language tile runs the language dialog; after OK the frame shows the
// page again in the new language, after Cancel nothing happens.
TEST_F(OptionsPageTest, LanguageTileAsksTheFrameToRebuild)
{
    const int before = GetSprachIndex();
    TestDriver::PushDialogResult(IDCANCEL);
    ClickTile(9, ShownMoreThan(TestDriver::Shown().size()));
    EXPECT_TRUE(Heard().empty());
    TestDriver::PushDialogAnswer([](CDialog& d) { d.PostMessage(WM_COMMAND, IDOK); });
    ClickTile(9, HeardSomething());
    EXPECT_EQ(Heard(), std::vector<UINT>{53260});
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    SetSprachIndex(before);
}

// The hub next to the navigation bar, in the default scheme and the dark
// purple one: the command bar in the scheme's colour, the tiles on the page's.
TEST_F(OptionsPageTest, Rendered)
{
    std::vector<QColor> barColours;
    for (int scheme : {5, 6}) {
        if (scheme != 5) {
            CloseHost();
            InitDesignTable(false, scheme);
            SetShellCommandImages();
            OpenHost();
            m_tiles = m_page->GetTiles();
            ASSERT_NE(m_tiles, nullptr);
        }
        const char* file = scheme == 5 ? "options_page.png" : "options_page_dark.png";
        const QImage picture = RenderedPng(&Host(), file);
        ASSERT_EQ(picture.size(), ClientSize(&Host())) << file;
        barColours.push_back(ExpectCommandBar(picture, &Host(), Host().m_bar));
        EXPECT_EQ(ColourAtBottomRight(picture, &Host(), m_tiles), ToQColor(m_tiles->m_background)) << file;
    }
    EXPECT_NE(barColours[0], barColours[1]);
}

}  // namespace
