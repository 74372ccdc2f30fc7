#include "CommandHost.h"
#include "data/bars_test.h"

#include "controls/DesignTable.h"
#include "controls/OptionCtrl.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace {

class OptionCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(m_host.Open());
        ASSERT_TRUE(m_tiles.SubclassDlgItem(IDC_OT_TILES, &m_host));
        m_tiles.ModifyStyle(0, WS_VSCROLL);
        m_tiles.m_background = RGB(255, 255, 255);
        m_tiles.m_imageBitmap = IDB_OPTION_SYMBOLS;
    }
    void TearDown() override { m_host.Close(); }

    /// Adds \p count tiles with commands 34700 + i (0 for the ones in \p noCommand).
    void AddTiles(int count, std::initializer_list<int> noCommand = {})
    {
        for (int i = 0; i < count; ++i) {
            CString title, text;
            title.Format("Option %d", i + 1);
            text = i % 3 == 0 ? "Ein kurzer Text" : "Ein l\xE4ngerer Text, der \xFC" "ber mehrere Zeilen umbricht, "
                                                      "weil er so viele W\xF6rter hat";
            const bool none = std::find(noCommand.begin(), noCommand.end(), i) != noCommand.end();
            m_tiles.AddItem(title, text, "Einstellen...", i, none ? 0u : UINT(34700 + i));
        }
    }
    void Layout() { TestDriver::Grab(&m_tiles); }
    /// A point on tile \p i's link, in client coordinates.
    CPoint Link(int i) const
    {
        const CRect& r = m_tiles.m_tiles[i].link;
        return CPoint(r.left + 3, r.top + r.Height() / 2 - m_tiles.m_scrollPos);
    }

    CCommandHost m_host{IDD_OT_HOST};
    COptionCtrl m_tiles;
};

TEST_F(OptionCtrlTest, AddsTilesFromStrings)
{
    EXPECT_EQ(m_tiles.AddItemFromString(IDS_OT_PRINT, 9, ID_OT_PRINT), 0);
    EXPECT_EQ(m_tiles.AddItemFromString(IDS_OT_TWO_PARTS, 1, ID_OT_OTHER), -1);   // two parts only
    EXPECT_EQ(m_tiles.AddItemFromString(4711, 1, ID_OT_OTHER), -1);              // no string
    EXPECT_EQ(m_tiles.AddItemFromString(IDS_OT_DESIGN, 19, ID_OT_DESIGN), 1);
    EXPECT_STREQ(m_tiles.m_tiles[0].title.GetString(), "Druckoptionen");
    EXPECT_STREQ(m_tiles.m_tiles[0].command.GetString(), "Druckoptionen einstellen...");
    for (int i = 2; i < COptionCtrl::kMaxTiles; ++i)
        ASSERT_EQ(m_tiles.AddItem("T", "x", "y", -1, 0), i);
    EXPECT_EQ(m_tiles.AddItem("T", "x", "y", -1, 0), -1);   // the 41st
}

// Two columns of tiles: even slots left, odd right; the content is the taller
// column; pair heights even out each row; one column holds all.
TEST_F(OptionCtrlTest, LaysOutColumns)
{
    AddTiles(5);
    Layout();
    CRect client;
    m_tiles.GetClientRect(&client);
    const OptionTile* t = m_tiles.m_tiles;
    EXPECT_LT(t[0].link.left, client.Width() / 2);
    EXPECT_GT(t[1].link.left, client.Width() / 2);
    EXPECT_EQ(t[2].link.left, t[0].link.left);
    EXPECT_EQ(t[5].height, 0);
    const int left = t[0].height + t[2].height + t[4].height, right = t[1].height + t[3].height;
    EXPECT_EQ(m_tiles.m_contentHeight, std::max({left, right, int(client.Height())}));
    EXPECT_NE(t[0].height, t[1].height);   // a short and a long text

    m_tiles.m_pairHeights = 1;
    m_tiles.m_layoutNeeded = 1;
    Layout();
    EXPECT_EQ(t[0].height, t[1].height);
    EXPECT_EQ(t[2].height, t[3].height);

    m_tiles.m_singleColumn = 1;
    m_tiles.m_layoutNeeded = 1;
    Layout();
    m_tiles.GetClientRect(&client);
    EXPECT_EQ(t[1].link.left, t[0].link.left);
    EXPECT_EQ(m_tiles.m_contentHeight, std::max(t[0].height + t[1].height + t[2].height + t[3].height + t[4].height,
                                                int(client.Height())));
}

// Content lower than the control: nothing to scroll, a page of the client height.
TEST_F(OptionCtrlTest, ShortContentDoesNotScroll)
{
    AddTiles(1);
    Layout();
    CRect client;
    m_tiles.GetClientRect(&client);
    EXPECT_EQ(m_tiles.m_scrollMax, 0);
    EXPECT_EQ(m_tiles.m_contentHeight, client.Height());
    ASSERT_TRUE(m_tiles.m_page);
    EXPECT_EQ(m_tiles.m_page->GetSize().cy, client.Height());
}

// Scroll codes move by pixels within 0 .. maximum; links move with the content.
TEST_F(OptionCtrlTest, ScrollsAndKeepsLinksUnderThePointer)
{
    AddTiles(14);
    Layout();
    ASSERT_GT(m_tiles.m_scrollMax, 30);
    const int max = m_tiles.m_scrollMax;
    // A line is a line of the titles, a page the client height less a line.
    const int line = m_tiles.m_lineHeight;
    CRect client;
    m_tiles.GetClientRect(&client);
    const int page = std::max(line, int(client.Height()) - line);
    ASSERT_GT(line, 8);
    struct Step { UINT code; UINT pos; int want; };
    const Step kSteps[] = {{SB_LINEUP, 0, 0},
                           {SB_LINEDOWN, 0, line},
                           {SB_PAGEDOWN, 0, std::min(max, line + page)},
                           {SB_PAGEUP, 0, std::max(0, std::min(max, line + page) - page)},
                           {SB_PAGEUP, 0, 0},
                           {SB_THUMBTRACK, 20, 20},
                           {SB_THUMBPOSITION, UINT(max), max},
                           {SB_LINEDOWN, 0, max},
                           {SB_PAGEDOWN, 0, max},
                           {SB_ENDSCROLL, 0, max}};
    for (const Step& s : kSteps) {
        m_tiles.SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.pos), 0);
        EXPECT_EQ(m_tiles.m_scrollPos, s.want) << s.code;
        EXPECT_EQ(m_tiles.GetScrollPos(SB_VERT), s.want) << s.code;
    }
    // The last tile's link is reachable now.
    TestDriver::ClickAt(&m_tiles, Link(13));
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(34713) == 1; }));
}

// A link posts its tile's command to the frame window on release over a
// link: the link under the pointer at that time counts.
TEST_F(OptionCtrlTest, LinksPostTheirCommands)
{
    AddTiles(4, {2});
    Layout();
    const CPoint beside(m_tiles.m_tiles[0].link.right + 40, Link(0).y);
    struct Press { int down; CPoint up; UINT posted; };
    const Press kPresses[] = {
        {0, Link(0), 34700},   // press and release on one link
        {0, Link(1), 34701},   // released over another link: that one
        {0, beside, 0},        // released beside all links
        {2, Link(2), 0},       // a tile without command: nothing, no capture
    };
    for (const Press& p : kPresses) {
        const size_t before = m_host.m_heard.size();
        TestDriver::MoveMouse(&m_tiles, Link(p.down));
        m_tiles.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Link(p.down).x, Link(p.down).y));
        EXPECT_EQ(m_tiles.m_pressed, p.posted || p.down != 2 ? 1 : 0);
        m_tiles.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.up.x, p.up.y));
        EXPECT_EQ(m_tiles.m_pressed, 0);
        ASSERT_TRUE(HandlePostedMessages());
        int posted = 0;
        for (size_t i = before; i < m_host.m_heard.size(); ++i)
            if (m_host.m_heard[i].id >= 34700)
                posted = int(m_host.m_heard[i].id);
        EXPECT_EQ(UINT(posted), p.posted) << p.down;
    }
}

// Each tile shows its title dark and its link in the link colour, its
// symbol before it (of the strip's first seven only the fifth and sixth are
// drawn); scrolled, the content moves up by the scroll position.
TEST_F(OptionCtrlTest, Rendered)
{
    m_tiles.m_ownFonts = 1;
    m_tiles.m_compact = 1;
    m_tiles.m_pairHeights = 1;
    m_tiles.m_titleColor = RGB(20, 20, 20);
    AddTiles(7);
    const COLORREF white = RGB(255, 255, 255), link = GetDesignColor(44);
    auto checkTiles = [&](const QImage& img, int scroll) {
        const OptionTile* t = m_tiles.m_tiles;
        int tops[2] = {0, 0};
        for (int i = 0; i < 7; ++i) {
            CRect r = t[i].link;
            r.OffsetRect(0, -scroll);
            const COLORREF ink = StrongestInk(img, r, white);
            if (r.top >= 0 && r.bottom <= img.height()) {
                EXPECT_NE(ink, white) << i;
                EXPECT_GT(GetBValue(ink), GetRValue(ink)) << i;   // the blue of the link colour
                EXPECT_LT(std::abs(Luminance(ink) - Luminance(link)), 60) << i;
            }
            const int top = tops[i % 2] - scroll;
            tops[i % 2] += t[i].height;
            if (top < 0 || r.bottom > img.height())
                continue;
            const CRect title(r.left, top, r.right, top + (r.top - top) / 3);
            EXPECT_LT(Luminance(StrongestInk(img, title, white)), 100) << i;
            const CRect symbol(r.left - 4 * m_tiles.m_imageSize / 3, top + 4, r.left - m_tiles.m_imageSize / 3,
                               top + 4 + m_tiles.m_imageSize);
            EXPECT_EQ(InkIn(img, symbol, white).IsRectEmpty(), i != 4 && i != 5) << i;
        }
    };
    QImage img = TestDriver::Grab(&m_tiles);
    checkTiles(img, 0);
    EXPECT_TRUE(TestDriver::RenderToPng(&m_tiles, "option_tiles.png"));
    m_tiles.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60), 0);
    ASSERT_EQ(m_tiles.m_scrollPos, 60);
    img = TestDriver::Grab(&m_tiles);
    checkTiles(img, 60);
    EXPECT_TRUE(TestDriver::RenderToPng(&m_tiles, "option_tiles_scrolled.png"));
}

}  // namespace
