/*
 * Drives the tab strip, line, text window and group list controls inside a host dialog and checks
 * their layout, their drawn pixels and the commands the host hears. Each control is hooked onto
 * the same wide template button, so a test that runs several cases must release one before it
 * attaches the next. The tests write control members directly, then run a layout or grab an image,
 * and only then read rectangles or colours. Posted commands reach the host's record only after
 * messages are processed, which is why counts follow a wait or a pump.
 */
#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/DesignTable.h"
#include "controls/LineCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewGroupList.h"
#include "controls/TextWnd.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace {

class TabAndSmallWindowsTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests can rely on an open
    // host.
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(m_host.Open());
    }
    void TearDown() override
    {
        m_host.Close();
        // The design table outlives the fixture object, so it is reset here to keep one test's
        // colours out of the next.
        ResetDesignTable();
    }
    /// A tab strip over the wide button, with \p texts.
    bool MakeTabs(CMyTabCtrl& tabs, const char* texts)
    {
        if (!tabs.Attach(IDC_B_WIDE, &m_host))
            return false;
        // The tab texts are taken from the caption, so it has to be set before the layout.
        tabs.SetWindowText(texts);
        tabs.LayoutTabs();
        return true;
    }
    /// Gives the template control back, for the next case.
    static void Release(CButton& control)
    {
        // The control object ends with its scope while the button stays with the host. Both links
        // to the object are therefore cut here, the hook first, while the window is still
        // attached.
        UnregisterMouseHookWnd(&control);
        control.UnsubclassWindow();
    }
    CCommandHost m_host{IDD_CTRL_BUTTONS};
};

// The caption is split at each '|' and at most 30 tabs are kept: the second case offers 35 texts,
// T0 to T34, and expects a count of 30.
TEST_F(TabAndSmallWindowsTest, TabTextsFromTheCaption)
{
    CString many;
    for (int i = 0; i < 35; ++i)
        many += (i ? "|T" : "T") + FormatInt(i);
    struct Case {
        CString texts;
        int count;
    };
    const Case kCases[] = {{"Einnahme|Ausgabe|Umbuchung", 3}, {many, 30}, {"Nur", 1}};
    for (const Case& c : kCases) {
        CMyTabCtrl tabs;
        ASSERT_TRUE(MakeTabs(tabs, c.texts));
        EXPECT_EQ(tabs.m_count, c.count) << c.texts.GetString();
        // The first tab holds what stands before the first '|'. Find gives 8 for the first
        // caption, hence "Einnahme"; it gives -1 for "Nur", where the whole text is expected.
        EXPECT_EQ(tabs.m_texts[0], c.texts.Left(c.texts.Find('|') < 0 ? c.texts.GetLength() : c.texts.Find('|')));
        Release(tabs);
    }
}

// Tabs are laid out side by side; a hidden tab takes no room.
TEST_F(TabAndSmallWindowsTest, TabLayout)
{
    CMyTabCtrl tabControl;
    CMyTabCtrl* tabs = &tabControl;
    ASSERT_TRUE(MakeTabs(tabControl, "Eins|Zwei|Drei"));
    EXPECT_EQ(tabs->m_rects[0].right, tabs->m_rects[1].left);
    EXPECT_EQ(tabs->HitTest(tabs->m_rects[1].CenterPoint()), 1);
    // Hiding a tab only sets its flag; the rectangles stay old until the next layout. With
    // m_layout set, HitTest answers -1 even for a point inside an old rectangle.
    tabs->m_visible[1] = 0;
    tabs->m_layout = 1;
    EXPECT_EQ(tabs->HitTest(tabs->m_rects[0].CenterPoint()), -1);   // not laid out yet
    tabs->LayoutTabs();
    EXPECT_TRUE(tabs->m_rects[1].IsRectEmpty());
    EXPECT_EQ(tabs->m_rects[0].right, tabs->m_rects[2].left);
    // From the right edge leftwards.
    tabs->m_styleFlags = 2 | 8;
    tabs->m_layout = 1;
    tabs->LayoutTabs();
    // The direction is worked out from the style flags during the layout. Tab 1 is still hidden,
    // so tabs 0 and 2 are the ones compared.
    EXPECT_EQ(tabs->m_rightToLeft, 1);
    EXPECT_GT(tabs->m_rects[0].left, tabs->m_rects[2].left);
    Release(tabControl);
}

// A click on another tab selects it before the parent hears of it; a click
// on the selected tab changes nothing and is still reported.
TEST_F(TabAndSmallWindowsTest, TabClicks)
{
    CMyTabCtrl tabControl;
    CMyTabCtrl* tabs = &tabControl;
    ASSERT_TRUE(MakeTabs(tabControl, "Eins|Zwei|Drei"));
    // The probe reads the selection for the host's record. A recorded state of 2 thus shows that
    // the selection had already changed when the command was heard.
    m_host.m_probe = [&]() { return tabs->m_selected; };
    TestDriver::ClickAt(tabs, tabs->m_rects[2].CenterPoint());
    ASSERT_EQ(m_host.Count(IDC_B_WIDE), 1);
    EXPECT_EQ(m_host.m_heard.back().state, 2);
    TestDriver::ClickAt(tabs, tabs->m_rects[2].CenterPoint());
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 2);
    EXPECT_EQ(m_host.m_heard.back().state, 2);
    // Every tab shows its text; the selected one is framed, the others are
    // filled and kept apart by separators.
    const QImage img = TestDriver::Grab(tabs);
    // Three pixels in from the corner lies inside the frame and separator but before the text, so
    // this gives the tab's fill.
    auto corner = [&](int t) { return PixelAt(img, tabs->m_rects[t].left + 3, tabs->m_rects[t].top + 3); };
    auto leftEdge = [&](int t) { return PixelAt(img, tabs->m_rects[t].left, tabs->m_rects[t].CenterPoint().y); };
    EXPECT_EQ(corner(0), tabs->m_unselectedFill);
    EXPECT_EQ(leftEdge(1), tabs->m_separatorColor);
    EXPECT_EQ(leftEdge(2), tabs->m_frameColor);
    for (int t = 0; t < 3; ++t) {
        CRect inner = tabs->m_rects[t];
        // Without the outer 3 pixels, frame and separators cannot count as ink, and what remains
        // must be the text. Each tab is compared with its own corner because the selected one is
        // filled differently.
        inner.DeflateRect(3, 3);
        EXPECT_FALSE(InkIn(img, inner, corner(t)).IsRectEmpty()) << t;
    }
    EXPECT_TRUE(TestDriver::RenderToPng(tabs, "controls_tabs_joined.png"));
    Release(tabControl);
}

// A hover-highlighted flat strip shows the hovered tab brighter and returns
// it to its normal look when the cursor leaves the control.
TEST_F(TabAndSmallWindowsTest, FlatTabsHover)
{
    CMyTabCtrl tabControl;
    CMyTabCtrl* tabs = &tabControl;
    ASSERT_TRUE(MakeTabs(tabControl, "Bericht|Summen|Statistik"));
    tabs->m_flat = 1;
    tabs->m_hoverHighlight = 1;
    tabs->m_gradientColor = RGB(60, 60, 60);
    tabs->m_coloredText = RGB(255, 255, 255);
    tabs->m_colors[2] = RGB(200, 230, 255);
    tabs->m_layout = 1;
    tabs->LayoutTabs();
    const CPoint second = tabs->m_rects[1].CenterPoint();
    const CPoint corner(tabs->m_rects[1].left + 2, tabs->m_rects[1].top + 2);
    // Tab 1 is neither selected nor hovered yet, so it shows the plain background.
    EXPECT_EQ(PixelAt(TestDriver::Grab(tabs), corner.x, corner.y), tabs->m_background);
    TestDriver::MoveMouse(tabs, second);
    EXPECT_EQ(tabs->m_hovered, 1);
    // The hovered tab is expected 40 brighter in each channel than the gradient colour set above:
    // 60 + 40 = 100.
    EXPECT_EQ(PixelAt(TestDriver::Grab(tabs), corner.x, corner.y), RGB(100, 100, 100));
    const CPoint first(tabs->m_rects[0].left + 2, tabs->m_rects[0].top + 2);
    EXPECT_EQ(PixelAt(TestDriver::Grab(tabs), first.x, first.y), RGB(60, 60, 60));   // selected
    TestDriver::RenderToPng(tabs, "controls_tabs_flat.png");
    TestDriver::MoveMouse(m_host.GetDlgItem(IDC_B_CHECK), CPoint(3, 3));
    // The hover ends some time after the cursor has moved to the other control, so the test waits
    // for -1, no tab, before it looks at the pixels again.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return tabs->m_hovered == -1; }));
    EXPECT_EQ(PixelAt(TestDriver::Grab(tabs), corner.x, corner.y), tabs->m_background);
    Release(tabControl);
}

// The direction follows from the window's proportions: the line runs along the longer side, and a
// square counts as horizontal.
TEST_F(TabAndSmallWindowsTest, LineDirection)
{
    struct Case {
        int w, h;
        CPoint on, off;
    };
    // In the 30 x 30 case a horizontal line through the middle covers (5, 15) and misses (15, 5);
    // a vertical one would do the reverse. The thin windows leave the second point at its default.
    const Case kCases[] = {{200, 2, {100, 1}, {}},          // horizontal
                           {2, 200, {1, 100}, {}},          // vertical
                           {30, 30, {5, 15}, {15, 5}}};     // square: horizontal
    for (const Case& c : kCases) {
        CLineCtrl lineControl;
        CLineCtrl* line = &lineControl;
        ASSERT_TRUE(line->SubclassDlgItem(IDC_B_WIDE, &m_host));
        line->m_lineWidth = 1;
        line->m_lineColor = RGB(200, 0, 0);
        line->m_background = RGB(255, 255, 255);
        line->SetWindowPos(nullptr, 0, 0, c.w, c.h, SWP_NOMOVE | SWP_NOZORDER);
        const QImage img = TestDriver::Grab(line);
        EXPECT_EQ(PixelAt(img, c.on.x, c.on.y), RGB(200, 0, 0)) << c.w << "x" << c.h;
        // A default point means that the case has no pixel to check off the line.
        if (c.off != CPoint()) {
            EXPECT_EQ(PixelAt(img, c.off.x, c.off.y), RGB(255, 255, 255));
        }
        TestDriver::ClickAt(line, c.on);
        Release(lineControl);
    }
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 0);   // lines never report a click
}

TEST_F(TabAndSmallWindowsTest, TextWindow)
{
    CTextWnd text;
    ASSERT_TRUE(text.SubclassDlgItem(IDC_B_WIDE, &m_host));
    EXPECT_TRUE(text.SetImagesFromBitmap(IDB_SYMBOLS_LIGHT1));
    // An unknown bitmap id must be refused, and a valid one must still load after that failure.
    EXPECT_FALSE(text.SetImagesFromBitmap(4711));
    EXPECT_TRUE(text.SetImagesFromBitmap(IDB_SYMBOLS_LIGHT1));
    // With no symbol selected, the leftmost ink measured below belongs to the text.
    text.m_imageIndex = -1;   // the test strip has 32-pixel symbols
    text.m_background = RGB(192, 220, 255);
    text.m_textColor = RGB(0, 0, 0);
    text.SetWindowText("C:\\daten\\import.csv");
    const QImage img = TestDriver::Grab(&text);
    EXPECT_EQ(PixelAt(img, 1, 1), RGB(192, 220, 255));
    const CRect ink = InkBounds(img, RGB(192, 220, 255));
    EXPECT_LE(ink.left, 3 + 2);   // the text at the margin
    TestDriver::RenderToPng(&text, "controls_textwnd.png");
    text.UnsubclassWindow();
}

// Adds a group list of fixed size to the host. The fixture never deletes the list; m_autoDelete
// leaves that to the end of its window, so tests must not delete it either.
class GroupListTest : public TabAndSmallWindowsTest
{
protected:
    void SetUp() override
    {
        // The host must be open before the list can take over one of its controls.
        TabAndSmallWindowsTest::SetUp();
        m_list = new CNewGroupList;
        m_list->m_autoDelete = TRUE;
        ASSERT_TRUE(m_list->SubclassDlgItem(IDC_B_WIDE, &m_host));
        m_list->SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
        m_list->SetDlgCtrlID(IDC_B_WIDE);
    }
    CNewGroupList* m_list = nullptr;
};

// MeasureItemHeight gives the height of a whole group: its items plus 36 when open, 24 when
// collapsed, and 0 for an index that does not exist.
TEST_F(GroupListTest, GroupHeights)
{
    const int g = m_list->AddGroup("Einstellungen");
    ASSERT_EQ(g, 0);
    ASSERT_TRUE(m_list->AddItem(g, "Kurz", 500));
    ASSERT_TRUE(m_list->AddItem(g, "Ein langer Eintrag, der in der schmalen Gruppe auf mehrere Zeilen umbrechen muss, "
                                   "damit seine Hoehe gemessen wird",
                                501));
    m_list->Layout();
    const CGroupListPanel& panel = *m_list->m_groups[g];
    EXPECT_EQ(panel.m_heights[0], 22);                 // one line: the minimum
    EXPECT_GT(panel.m_heights[1], 40);                 // wrapped: measured + 6
    EXPECT_EQ(m_list->MeasureItemHeight(g), panel.m_heights[0] + panel.m_heights[1] + 36);
    // The sum the height is made of, e.g. items of 10 and 40 pixels.
    CGroupListPanel& edit = *m_list->m_groups[g];
    // Text of 10 pixels plus 6 is raised to the minimum of 22, and 40 plus 6 gives 46. Their total
    // is 68, and with the 36 added the group is 104 high.
    edit.m_heights[0] = 22;
    edit.m_heights[1] = 46;
    edit.m_total = 68;
    // Cleared so that the heights written by hand are not replaced by a new measurement.
    edit.m_measure = 0;
    EXPECT_EQ(m_list->MeasureItemHeight(g), 104);
    m_list->SendMessage(WM_GROUPLIST_TOGGLE, WPARAM(g));
    EXPECT_EQ(m_list->MeasureItemHeight(g), 24);       // collapsed
    EXPECT_EQ(m_list->MeasureItemHeight(5), 0);        // no such group
    m_list->SendMessage(WM_GROUPLIST_TOGGLE, 7);       // ignored
    // Opens the group again, since the drawing checks below need its items visible.
    m_list->SendMessage(WM_GROUPLIST_TOGGLE, WPARAM(g));
    m_list->AddGroup("Zweite");
    m_list->AddItem(1, "Eintrag", 502);
    m_list->Layout();
    EXPECT_EQ(m_list->m_rects[1].top, m_list->m_rects[0].bottom + m_list->m_gap);
    // Each group: its title on the title band, its items below on the background.
    const QImage img = TestDriver::Grab(m_list);
    for (int i = 0; i < 2; ++i) {
        const CRect r = m_list->m_rects[i];
        const CGroupListPanel& p = *m_list->m_groups[i];
        EXPECT_EQ(PixelAt(img, r.right - 5, r.top + 3), p.m_titleBack) << i;
        const CRect title(r.left, r.top, r.right, r.top + CGroupListPanel::kTitleHeight);
        EXPECT_FALSE(InkIn(img, title, p.m_titleBack).IsRectEmpty()) << i;
        // The item area is cut at the image's lower edge, because a group may reach below the
        // window.
        const CRect items(r.left, r.top + CGroupListPanel::kTitleHeight, r.right - 2,
                          std::min<int>(r.bottom, img.height()));
        if (i == 0) {   // the second group's items are below the window
            EXPECT_GT(InkIn(img, items, p.m_background).Height(), 40);
        }
    }
    EXPECT_TRUE(TestDriver::RenderToPng(m_list, "controls_grouplist.png"));
}

// In command mode 1 an activated item sends its own command; in mode 0 the host hears the list's
// control id instead. An item index that does not exist sends nothing.
TEST_F(GroupListTest, ItemsPostTheirCommands)
{
    const int g = m_list->AddGroup("Befehle");
    m_list->AddItem(g, "Drucken", 600);
    m_list->SendMessage(WM_GROUPLIST_ACTIVATE, WPARAM(g), 0);
    m_list->SendMessage(WM_GROUPLIST_ACTIVATE, WPARAM(g), 3);   // no such item
    m_list->m_commandMode = 0;
    m_list->SendMessage(WM_GROUPLIST_ACTIVATE, WPARAM(g), 0);
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(600), 1);
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 1);
    m_list->m_commandMode = 1;
    // A click on the title toggles the group, a click on an item runs it.
    m_list->Layout();
    // Each group is a window of its own, so clicks go to the panel in panel coordinates.
    CGroupListPanel* panel = m_list->m_groups[g];
    const CPoint title(40, CGroupListPanel::kTitleHeight / 2);
    TestDriver::ClickAt(panel, title);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return panel->m_collapsed == 1; }));
    TestDriver::ClickAt(panel, title);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return panel->m_collapsed == 0; }));
    m_list->Layout();
    TestDriver::Grab(m_list);   // measures the items
    // Aims at the middle of the first item: below the title, past a 6-pixel margin, then half the
    // item's height. For an item of 22 that is 17 pixels below the title.
    const CPoint item(50, CGroupListPanel::kTitleHeight + 6 + panel->m_heights[0] / 2);
    ASSERT_EQ(panel->HitTestItem(item), 0);
    TestDriver::ClickAt(panel, item);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(600) == 2; }));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 1);   // the list itself reports no click
}

TEST_F(GroupListTest, Scrolling)
{
    const int g = m_list->AddGroup("Eine");
    m_list->AddItem(g, "Passt", 700);
    m_list->Layout();
    m_list->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_list->m_scroll, 0);   // the content fits

    // Nine items of at least 22 pixels plus 36 make 234 or more, which overflows the window height
    // of 150.
    for (int i = 0; i < 8; ++i)
        m_list->AddItem(g, "Noch ein Eintrag", UINT(701 + i));
    m_list->m_groups[g]->m_measure = 1;
    m_list->Layout();
    // Two steps of 10 follow; with less room the second would be cut short at the end.
    ASSERT_GT(m_list->m_maxScroll, 20);
    const int top = m_list->m_rects[0].top;
    m_list->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_list->m_scroll, 10);
    EXPECT_EQ(m_list->m_rects[0].top, top - 10);
    m_list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120));
    EXPECT_EQ(m_list->m_scroll, 20);
    // A thumb position far past the end is limited to the maximum.
    m_list->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10000));
    EXPECT_EQ(m_list->m_scroll, m_list->m_maxScroll);
    m_list->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(m_list->m_scroll, m_list->m_maxScroll);
    m_list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_EQ(m_list->m_scroll, m_list->m_maxScroll - 10);
}

}  // namespace
