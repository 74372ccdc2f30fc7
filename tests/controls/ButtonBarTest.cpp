#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/ButtonBar.h"
#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

class ButtonBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(m_host.Open());
    }
    void TearDown() override
    {
        if (m_bar.GetSafeHwnd())
            m_bar.DestroyWindow();
        m_host.Close();
        ResetDesignTable();
        TestDriver::Reset();
    }
    /// A bar over the wide button with the caption \p texts, laid out.
    void Make(const char* texts)
    {
        ASSERT_TRUE(m_bar.Attach(IDC_B_WIDE, &m_host));
        m_bar.SetWindowText(texts);
        m_bar.ParseCaption();
        m_bar.LayoutButtons();
    }
    void Press(int b)
    {
        const CPoint p = m_bar.m_rects[b].CenterPoint();
        m_bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void Release(int b)
    {
        const CPoint p = m_bar.m_rects[b].CenterPoint();
        m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        ASSERT_TRUE(HandlePostedMessages());   // the command is posted
    }
    CCommandHost m_host{IDD_CTRL_BUTTONS};
    CButtonBar m_bar;
};

TEST_F(ButtonBarTest, ButtonsFromTheCaption)
{
    CString many;
    for (int i = 0; i < 25; ++i)
        many += i ? "|B" : "B";
    Make(many);
    EXPECT_EQ(m_bar.m_count, 20);
    EXPECT_EQ(m_bar.GetWindowTextString(), "");

    m_bar.SetWindowText("<b>Neu|Bearbeiten|<B>L\xF6schen|Sync<b>");
    m_bar.ParseCaption();
    ASSERT_EQ(m_bar.m_count, 4);
    EXPECT_EQ(m_bar.m_texts[0], "Neu");
    EXPECT_EQ(m_bar.m_bold[0], 1);
    EXPECT_EQ(m_bar.m_bold[1], 0);
    EXPECT_EQ(m_bar.m_texts[2], "L\xF6schen");   // the tag ignores case
    EXPECT_EQ(m_bar.m_texts[3], "Sync<b>");       // only at the start

    // Buttons stand side by side one pixel apart; a menu makes room for its arrow.
    m_bar.m_menus[0] = IDR_BAR_MENU;
    m_bar.m_layout = 1;
    m_bar.LayoutButtons();
    EXPECT_EQ(m_bar.m_rects[1].left, m_bar.m_rects[0].right + 1);
    EXPECT_EQ(m_bar.m_count, 4);   // the caption is already empty: kept
    const int withMenu = m_bar.m_rects[0].Width();
    m_bar.m_menus[0] = 0;
    m_bar.m_layout = 1;
    m_bar.LayoutButtons();
    EXPECT_EQ(m_bar.m_rects[0].Width(), withMenu - 16);

    // Resizing lays them out again, against the right edge with alignment 2.
    m_bar.m_align = 2;
    m_bar.SetWindowPos(nullptr, 0, 0, 500, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(m_bar.m_layout, 1);
    m_bar.LayoutButtons();
    EXPECT_EQ(m_bar.m_count, 4);
    EXPECT_EQ(m_bar.m_rects[3].right, 500 - 2);   // its separator stands at its left
    EXPECT_EQ(m_bar.m_rects[0].Height(), 30);
    // Each caption is drawn inside its own button, on the bar's background.
    const QImage img = TestDriver::Grab(&m_bar);
    EXPECT_EQ(PixelAt(img, 2, 2), m_bar.m_background);
    for (int b = 0; b < 4; ++b) {
        CRect inner = m_bar.m_rects[b];
        inner.DeflateRect(3, 3);
        const CRect ink = InkIn(img, inner, m_bar.m_background);
        EXPECT_FALSE(ink.IsRectEmpty()) << b;
        EXPECT_LE(std::abs((ink.left - inner.left) - (inner.right - ink.right)), 5) << b;   // centred
    }
    EXPECT_TRUE(TestDriver::RenderToPng(&m_bar, "controls_buttonbar.png"));
}

// A click is a press and a release on the same enabled button with a command.
TEST_F(ButtonBarTest, Clicks)
{
    Make("Neu|Bearbeiten|L\xF6schen");
    m_bar.m_commands[0] = 900;
    m_bar.m_commands[1] = 901;
    m_bar.m_commands[2] = 902;
    m_bar.m_disabled[2] = 1;

    Press(0);
    EXPECT_EQ(m_bar.m_pressed, 0);
    Release(0);
    EXPECT_EQ(m_host.Count(900), 1);
    EXPECT_EQ(m_bar.m_pressed, -1);

    Press(0);
    Release(1);   // released over another button
    EXPECT_EQ(m_host.Count(900), 1);
    EXPECT_EQ(m_host.Count(901), 0);

    Press(2);
    Release(2);   // disabled
    EXPECT_EQ(m_host.Count(902), 0);

    m_bar.m_commands[1] = 0;   // no command
    Press(1);
    Release(1);
    EXPECT_EQ(m_host.Count(0), 0);
    EXPECT_NE(CWnd::GetCapture(), &m_bar);
}

// Pressed and hovered buttons are highlighted; a disabled one never is.
TEST_F(ButtonBarTest, Highlights)
{
    Make("Eins|Zwei");
    m_bar.m_highlight = RGB(200, 100, 50);
    m_bar.m_background = RGB(255, 255, 255);
    const CPoint corner(m_bar.m_rects[1].left + 3, 3);
    TestDriver::MoveMouse(&m_bar, m_bar.m_rects[1].CenterPoint());
    EXPECT_EQ(m_bar.m_hovered, 1);
    EXPECT_EQ(PixelAt(TestDriver::Grab(&m_bar), corner.x, corner.y), RGB(200, 100, 50));
    m_bar.m_disabled[1] = 1;
    EXPECT_EQ(PixelAt(TestDriver::Grab(&m_bar), corner.x, corner.y), RGB(255, 255, 255));
    m_bar.m_disabled[1] = 0;
    m_bar.m_checked[0] = 1;
    const QImage img = TestDriver::Grab(&m_bar);
    EXPECT_EQ(PixelAt(img, m_bar.m_rects[0].left, 5), m_bar.m_frameColor);   // frame of a checked button
    // Leaving the bar clears the hover.
    TestDriver::MoveMouse(m_host.GetDlgItem(IDC_B_CHECK), CPoint(3, 3));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_bar.m_hovered == -1; }));
}

// A button with a menu opens it on the press, below the button or above it;
// the chosen command reaches the parent, the release posts nothing.
TEST_F(ButtonBarTest, DropDownMenus)
{
    m_host.SetWindowPos(nullptr, 200, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);   // room above for the menu
    Make("Neu|Bearbeiten");
    m_bar.m_menus[0] = IDR_BAR_MENU;
    m_bar.m_commands[0] = 900;
    m_bar.m_layout = 1;
    m_bar.LayoutButtons();
    CRect shown;
    bool ownerDrawn = false;
    CRect menuInk;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind == TestDriver::ModalKind::PopupMenu && e.popup) {
            e.popup->GetWindowRect(&shown);
            ownerDrawn = CMetroMenu::GetCurrent() != nullptr;
            const QImage menu = TestDriver::Grab(e.popup);
            menuInk = InkBounds(menu, PixelAt(menu, menu.width() - 3, menu.height() / 2), 2);
            EXPECT_TRUE(TestDriver::RenderToPng(e.popup, "controls_buttonbar_menu.png"));
        }
    });
    CRect button = m_bar.m_rects[0];
    m_bar.ClientToScreen(&button);

    TestDriver::PushPopupMenuChoice("Bankkonto");
    Press(0);
    EXPECT_TRUE(ownerDrawn);
    EXPECT_GT(menuInk.Height(), shown.Height() / 2);   // both items' texts
    EXPECT_EQ(CMetroMenu::GetCurrent(), nullptr);   // restored afterwards
    EXPECT_EQ(shown.TopLeft(), CPoint(button.left, button.bottom));
    EXPECT_EQ(m_bar.m_pressed, -1);
    Release(0);
    EXPECT_EQ(m_host.Count(ID_BAR_BANK), 1);
    EXPECT_EQ(m_host.Count(900), 0);

    m_bar.m_menusUp = 1;
    TestDriver::PushPopupMenuAnswer(0);   // closed without a choice
    Press(0);
    EXPECT_EQ(shown.left, button.left);
    EXPECT_EQ(shown.bottom, button.top);
    Release(0);
    EXPECT_EQ(m_host.Count(ID_BAR_BANK), 1);

    // A missing menu resource shows nothing; the press still ends normally.
    m_bar.m_menus[1] = 4711;
    Press(1);
    Release(1);
    EXPECT_EQ(m_bar.m_pressed, -1);
    // A disabled button does not open its menu.
    m_bar.m_disabled[0] = 1;
    Press(0);
    Release(0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
