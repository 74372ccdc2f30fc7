#include "PostedMessages.h"
#include "ShellFixture.h"

#include "controls/ListMessages.h"
#include "shell/MListCtrl.h"
#include "shell/MetroStartCtrl.h"

namespace {

/// A parent that records the notifications of its child controls.
class CNotifyParent : public CRecordingFrame
{
public:
    std::vector<std::pair<int, int>> m_notes;   ///< (control id, code)
    int m_selChanges = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam)
            m_notes.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CRecordingFrame::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LIST_SELCHANGE)
            ++m_selChanges;
        return CRecordingFrame::WindowProc(message, wParam, lParam);
    }
};

class MessageListTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        m_parent.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_list.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 300, 200), &m_parent, 1328));
        m_list.m_columnChars.Add(20);
        m_list.m_columnFormats.Add(0);
        m_list.m_stretchColumn = 0;
        m_list.m_linesPerRow = 2;
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        ShellTest::TearDown();
    }
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            CString text;
            text.Format("Meldung %d\n<gray>Einzelheiten", i + 1);
            m_list.AddItem(text, i + 1, i % 2 ? RGB(200, 0, 0) : 0);
        }
        TestDriver::Grab(&m_list);
    }
    CPoint RowPoint(int row) const { return CPoint(40, row * m_list.m_rowHeight + m_list.m_rowHeight / 2); }
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (m_list.GetItem(i).selected)
                rows.push_back(i);
        return rows;
    }
    int DoubleClicks() const
    {
        return int(std::count(m_parent.m_notes.begin(), m_parent.m_notes.end(), std::make_pair(1328, int(BN_DOUBLECLICKED))));
    }

    CNotifyParent m_parent;
    CMListCtrl m_list;
};

// The layout: rows of two lines, the stretch column takes the width, a
// coloured row switches the stripes on.
TEST_F(MessageListTest, LaysOutRows)
{
    Fill(3);
    EXPECT_EQ(m_list.m_rowHeight, 2 * int(m_list.m_tm1.tmHeight) + 2 * m_list.m_insetY);
    EXPECT_EQ(m_list.m_columnPixels[0], 300 - 2 * m_list.m_insetX);
    EXPECT_EQ(m_list.m_visibleRows, 200 / m_list.m_rowHeight);
    EXPECT_EQ(m_list.m_showStripes, 1);
    EXPECT_EQ(m_list.HitRow(10, 1), 0);
    EXPECT_EQ(m_list.HitRow(10, 3 * m_list.m_rowHeight + 1), -1);   // below the rows
    EXPECT_EQ(m_list.HitRow(-1, 5), -1);
    // A long text wraps; "<ps>" is dropped and tags take no room.
    m_list.AddItem("<b>Eins zwei<ps> drei vier", 9, 0);
    const CStringArray lines = m_list.SplitCellLines(3, 0, 12);
    ASSERT_EQ(lines.GetSize(), 2);
    EXPECT_EQ(lines[0], CString("<b>Eins zwei "));
    EXPECT_EQ(lines[1], CString("drei vier"));
}

// Clicks select as in any list; a double click tells the parent, one on the
// empty area only clears the selection.
TEST_F(MessageListTest, MouseSelection)
{
    Fill(4);
    TestDriver::ClickAt(&m_list, RowPoint(1));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    TestDriver::ClickAt(&m_list, RowPoint(3), false);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_TRUE(TestDriver::WaitUntil([this] { return m_parent.m_selChanges >= 2; }));

    TestDriver::DoubleClickAt(&m_list, RowPoint(2));
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return DoubleClicks() == 1; }));
    EXPECT_EQ(Selected(), std::vector<int>{2});

    TestDriver::DoubleClickAt(&m_list, CPoint(40, 190));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(DoubleClicks(), 1);   // the owner is not told

    // A right click on a row of a selection keeps the whole selection.
    m_list.SelectRange(0, 2);
    TestDriver::ClickAt(&m_list, RowPoint(1), true);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    TestDriver::ClickAt(&m_list, RowPoint(3), true);
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

// Arrow keys move the selection; Shift extends it; Down on the last row stays.
TEST_F(MessageListTest, KeyboardSelection)
{
    Fill(4);
    TestDriver::ClickAt(&m_list, RowPoint(1));
    m_list.SetFocus();
    TestDriver::PressKey(VK_DOWN, true, false, false, &m_list);
    TestDriver::PressKey(VK_DOWN, true, false, false, &m_list);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    TestDriver::PressKey(VK_DOWN, false, false, false, &m_list);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));   // on the last row: nothing changes
    TestDriver::PressKey(VK_HOME, false, false, false, &m_list);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    TestDriver::PressKey(VK_UP, false, false, false, &m_list);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    TestDriver::PressKey(VK_END, false, false, false, &m_list);
    EXPECT_EQ(Selected(), std::vector<int>{3});
    TestDriver::PressKey('A', false, true, false, &m_list);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
}

// An empty list: nothing to select, a click changes nothing.
TEST_F(MessageListTest, EmptyList)
{
    TestDriver::Grab(&m_list);
    TestDriver::ClickAt(&m_list, CPoint(20, 20));
    m_list.SetFocus();
    TestDriver::PressKey(VK_DOWN, false, false, false, &m_list);
    EXPECT_EQ(m_list.GetFirstSelected(), -1);
    EXPECT_EQ(m_list.GetItem(5).value, 0);
}

class TilePanelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 500, 800), nullptr, 0));
        m_parent.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_panel.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 340, 700), &m_parent, 1315));
        m_panel.m_commandTarget = &m_parent;
        m_panel.m_stripId = 0;   // no symbols: the layout alone
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        ShellTest::TearDown();
    }
    CPoint Centre(int tile) const
    {
        const CMetroStartItem t = m_panel.GetTile(tile);
        return CPoint(t.x + m_panel.m_tileWidth / 2, t.y + m_panel.m_tileHeight / 2);
    }
    CNotifyParent m_parent;
    CMetroStartCtrl m_panel;
};

// Eleven tiles in two columns make six rows; the last holds one tile on the left.
TEST_F(TilePanelTest, LayoutInRowsOfTwo)
{
    for (int i = 0; i < 11; ++i)
        m_panel.AddTile(32782, 20, RGB(160, 60, 60));
    m_panel.Layout(2);
    EXPECT_EQ(m_panel.m_tileHeight, std::max(60, std::min(140, (700 - 6 * 20) / 6)));
    EXPECT_EQ(m_panel.m_tileWidth, 140);
    const CMetroStartItem last = m_panel.GetTile(10);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 5 * (m_panel.m_tileHeight + 20));
    EXPECT_EQ(m_panel.GetTile(9).x, 160);
    EXPECT_EQ(m_panel.GetTile(0).text, CString("Kasse"));
    EXPECT_EQ(m_panel.HitTest(1, 1), 0);
    EXPECT_EQ(m_panel.HitTest(145, 5), -1);   // the gap between the columns

    // A panel too small still gets tiles of 60 x 60.
    m_panel.SetWindowPos(nullptr, 0, 0, 90, 90, SWP_NOMOVE | SWP_NOZORDER);
    m_panel.Layout(2);
    EXPECT_EQ(m_panel.m_tileWidth, 60);
    EXPECT_EQ(m_panel.m_tileHeight, 60);
}

// A click posts the tile's command; pressing on one tile and releasing on
// another posts nothing; an empty cell opens nothing.
TEST_F(TilePanelTest, ClicksPostCommands)
{
    m_panel.AddTile(32782, 20, RGB(160, 60, 60));
    m_panel.AddGap();
    m_panel.AddTile(32790, 15, RGB(40, 100, 160));
    TestDriver::Grab(&m_panel);
    TestDriver::ClickAt(&m_panel, Centre(2));
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return !m_parent.m_heard.empty(); }));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(m_parent.m_heard, std::vector<UINT>{32790});

    m_parent.m_heard.clear();
    TestDriver::ClickAt(&m_panel, Centre(1));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(m_parent.m_heard.empty());

    m_panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(0).x, Centre(0).y));
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Centre(2).x, Centre(2).y));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(m_parent.m_heard.empty());
    EXPECT_EQ(m_panel.m_hover, 2);
}

}  // namespace
