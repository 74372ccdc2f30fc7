#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/ButtonStyles.h"
#include "controls/ColoredButton.h"
#include "controls/DesignButton.h"
#include "controls/DesignTable.h"
#include "controls/GroupButtonCtrl.h"
#include "controls/IconBtn.h"
#include "controls/ImagelistButton.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewCheckBox.h"
#include "controls/ToggleCtrl.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"
#include "foundation/SymbolNames.h"
#include "platform/DataExchange.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

class ButtonsTest : public ::testing::Test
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
        m_host.Close();
        ResetDesignTable();
    }
    CPoint Middle(CWnd& w)
    {
        CRect r;
        w.GetClientRect(&r);
        return r.CenterPoint();
    }
    void Press(CWnd& w, CPoint p) { w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Drag(CWnd& w, CPoint p) { w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x & 0xFFFF, p.y & 0xFFFF)); }
    void Release(CWnd& w, CPoint p) { w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x & 0xFFFF, p.y & 0xFFFF)); }

    CCommandHost m_host{IDD_CTRL_BUTTONS};
};

bool IsGrey(COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); }

// Style colours by style, with out-of-range styles clamped, and what the
// hover and disabled states make of them.
TEST_F(ButtonsTest, DesignButtonStyles)
{
    XDesignButton button;
    button.m_autoDelete = 0;
    ASSERT_TRUE(button.Attach(IDC_B_ONE, &m_host));
    EXPECT_EQ(button.m_style, 6);
    const int h = Middle(button).y;
    struct Case {
        int style;
        bool hover;
        COLORREF fill;
    };
    const Case kCases[] = {
        {-1, false, RGB(0, 128, 255)},   // drawn as style 0
        {2, false, RGB(40, 167, 69)},
        {2, true, RGB(10, 137, 39)},     // 30 darker
        {6, true, 0x7D766C},             // white turns grey
        {9, false, RGB(255, 255, 255)},  // drawn as style 8
    };
    for (const Case& c : kCases) {
        button.m_style = c.style;
        button.m_hover = c.hover;
        const QImage img = TestDriver::Grab(&button);
        EXPECT_EQ(PixelAt(img, 3, h), c.fill) << c.style;
    }
    // White styles get a border darker than the background; others none.
    button.m_hover = 0;
    button.m_style = 8;
    EXPECT_EQ(PixelAt(TestDriver::Grab(&button), h, 0), RGB(255, 255, 255));   // style 8: no border
    button.m_style = 6;
    EXPECT_EQ(PixelAt(TestDriver::Grab(&button), h, 0), RGB(195, 195, 195));

    // Disabled style 2: no visible shape, only light grey text.
    button.m_style = 2;
    button.EnableWindow(FALSE);
    const QImage img = TestDriver::Grab(&button);
    bool text = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const COLORREF c = PixelAt(img, x, y);
            ASSERT_TRUE(IsGrey(c) && GetRValue(c) >= 0xC0) << x << "," << y;
            text = text || GetRValue(c) < 0xE0;   // the text's core, not only its blended edge
        }
    EXPECT_TRUE(text);
    button.DestroyWindow();

    XDesignButton ok;
    ok.m_autoDelete = 0;
    m_host.GetDlgItem(IDC_B_TWO)->SetDlgCtrlID(IDOK);
    ASSERT_TRUE(ok.Attach(IDOK, &m_host));
    EXPECT_EQ(ok.m_style, 2);
    ok.DestroyWindow();
}

// A pressed design button moves one pixel right and down; a pressed
// standard button shows a darker line along its inner top and left edges.
TEST_F(ButtonsTest, PressedButtons)
{
    XDesignButton design;
    design.m_autoDelete = 0;
    ASSERT_TRUE(design.Attach(IDC_B_ONE, &m_host));
    design.m_style = 0;
    design.m_background = RGB(255, 255, 255);
    const int y = Middle(design).y;
    // The outline is drawn in the background colour.
    EXPECT_EQ(PixelAt(TestDriver::Grab(&design), 1, y), RGB(0, 128, 255));
    design.SetState(TRUE);
    EXPECT_EQ(PixelAt(TestDriver::Grab(&design), 1, y), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(TestDriver::Grab(&design), 2, y), RGB(0, 128, 255));
    design.SetState(FALSE);
    design.DestroyWindow();

    CNewButtonCtrl2 button;
    ASSERT_TRUE(button.SubclassDlgItem(IDC_B_TWO, &m_host));
    EXPECT_EQ(PixelAt(TestDriver::Grab(&button), 1, y), RGB(255, 255, 255));
    button.SetState(TRUE);
    const QImage pressed = TestDriver::Grab(&button);
    EXPECT_EQ(PixelAt(pressed, 1, y), AddToColor(button.m_borderColor, -10));
    EXPECT_EQ(PixelAt(pressed, Middle(button).x, 1), AddToColor(button.m_borderColor, -10));
    button.SetState(FALSE);
    button.UnsubclassWindow();
}

// Hovering is seen by the mouse move inside and cleared when the cursor
// moves on to another control.
TEST_F(ButtonsTest, DesignButtonHover)
{
    XDesignButton button;
    button.m_autoDelete = 0;
    ASSERT_TRUE(button.Attach(IDC_B_ONE, &m_host));
    TestDriver::MoveMouse(&button, CPoint(5, 5));
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return button.m_hover == 1; }));
    TestDriver::MoveMouse(m_host.GetDlgItem(IDC_B_THREE), CPoint(5, 5));
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return button.m_hover == 0; }));
    button.DestroyWindow();
}

// The standard button with the start-up colours: white with dark text; the
// dark hover colour is drawn as its lighter variant with white text.
TEST_F(ButtonsTest, ButtonCtrl2Colours)
{
    CNewButtonCtrl2 button;
    ASSERT_TRUE(button.SubclassDlgItem(IDC_B_ONE, &m_host));
    const CPoint mid = Middle(button);
    QImage img = TestDriver::Grab(&button);
    EXPECT_EQ(PixelAt(img, 3, mid.y), RGB(255, 255, 255));
    EXPECT_EQ(InkBounds(img, RGB(255, 255, 255), 2).IsRectEmpty(), FALSE);

    TestDriver::MoveMouse(&button, mid);
    EXPECT_EQ(button.m_hover, 1);
    img = TestDriver::Grab(&button);
    EXPECT_EQ(PixelAt(img, 3, mid.y), RGB(60, 70, 80));
    EXPECT_TRUE(HasColourNear(img, CRect(2, 2, img.width() - 2, img.height() - 2), RGB(255, 255, 255)));   // the text
    // Leaving releases the capture and the hover.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(button.m_hover, 0);
    EXPECT_NE(CWnd::GetCapture(), &button);
    button.UnsubclassWindow();
}

// Caption prefixes count only at the start and in their order.
TEST_F(ButtonsTest, ButtonCtrl2CaptionPrefixes)
{
    CNewButtonCtrl2 button;
    ASSERT_TRUE(button.SubclassDlgItem(IDC_B_WIDE, &m_host));
    auto ink = [&](const char* caption) {
        button.SetWindowText(caption);
        return InkBounds(TestDriver::Grab(&button), RGB(255, 255, 255), 2);
    };
    CRect client;
    button.GetClientRect(&client);
    const CRect centred = ink("Wort");
    EXPECT_LE(std::abs(centred.left - (client.right - centred.right)), 2);
    const CRect left = ink("<left>Wort");
    EXPECT_LE(left.left, 6);
    EXPECT_EQ(left.Width(), centred.Width());
    const CRect all = ink("<left><big><b>Wort");
    EXPECT_LE(all.left, 6);
    EXPECT_GT(all.Width(), ink("<left><big>Wort").Width());   // bold
    EXPECT_GT(ink("<left><big>Wort").Width(), left.Width());   // bigger
    const CRect bold = ink("<b>Wort");
    const CRect tagShown = ink("<b><left>Wort");   // "<left>" after "<b>" is text
    EXPECT_GT(tagShown.Width(), bold.Width() + 20);
    button.UnsubclassWindow();
}

// A click counts only when the button is released over itself.
TEST_F(ButtonsTest, ColoredButtonClick)
{
    auto* button = new CColoredButton;
    button->m_autoDelete = TRUE;
    ASSERT_TRUE(button->SubclassDlgItem(IDC_B_ONE, &m_host));
    const CPoint inside = Middle(*button);
    Press(*button, inside);
    EXPECT_TRUE(button->m_pressed);
    EXPECT_TRUE(button->m_hover);
    Drag(*button, CPoint(-20, -20));
    EXPECT_TRUE(button->m_hover);   // still pressed
    Release(*button, CPoint(-20, -20));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(IDC_B_ONE), 0);
    EXPECT_FALSE(button->m_hover);
    EXPECT_NE(CWnd::GetCapture(), button);

    TestDriver::Click(button);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(IDC_B_ONE) == 1; }));
    EXPECT_EQ(m_host.m_heard.back().lParam, 0);   // posted by the button, not its window
}

TEST_F(ButtonsTest, ToggleCaptions)
{
    struct Case {
        const char* caption;
        const char* on;
        const char* off;
    };
    const Case kCases[] = {{"Ja|Nein", "Ja", "Nein"},
                           {"a|b|c", "a|b|c", "a|b|c"},   // not two parts: the whole text
                           {"", "Ein", "Aus"}};
    for (const Case& c : kCases) {
        m_host.SetDlgItemText(IDC_B_WIDE, c.caption);
        XToggleCtrl toggle;
        toggle.m_autoDelete = 0;
        ASSERT_TRUE(toggle.Attach(IDC_B_WIDE, &m_host));
        EXPECT_EQ(toggle.m_onText, c.on) << c.caption;
        EXPECT_EQ(toggle.m_offText, c.off) << c.caption;
        EXPECT_EQ(toggle.GetWindowTextString(), "false");
        EXPECT_FALSE(toggle.IsOn());
        UnregisterMouseHookWnd(&toggle);   // by its window: before letting the window go
        toggle.UnsubclassWindow();
    }
}

// The right half of the switch turns it on, the left half off; dragging the
// knob across the middle switches at once. Every click is reported.
TEST_F(ButtonsTest, ToggleClicksAndDrags)
{
    XToggleCtrl toggle;
    toggle.m_autoDelete = 0;
    m_host.SetDlgItemText(IDC_B_WIDE, "Ein|Aus");
    ASSERT_TRUE(toggle.Attach(IDC_B_WIDE, &m_host));
    TestDriver::Grab(&toggle);   // lays out the switch
    const CRect sw = toggle.m_switchRect;
    ASSERT_FALSE(sw.IsRectEmpty());
    const CPoint right(sw.right - 3, sw.CenterPoint().y), left(sw.left + 3, sw.CenterPoint().y);

    TestDriver::ClickAt(&toggle, right);
    EXPECT_TRUE(toggle.IsOn());
    TestDriver::ClickAt(&toggle, right);
    EXPECT_TRUE(toggle.IsOn());
    TestDriver::ClickAt(&toggle, left);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 3);

    Press(toggle, left);
    Drag(toggle, right);
    EXPECT_TRUE(toggle.IsOn());   // while dragging
    Drag(toggle, left);
    EXPECT_FALSE(toggle.IsOn());
    Release(toggle, left);
    // A press beside the switch changes nothing.
    TestDriver::ClickAt(&toggle, CPoint(sw.right + 40, sw.CenterPoint().y));
    EXPECT_FALSE(toggle.IsOn());
    // Owners set the state through the window text.
    toggle.SetWindowText("TRUE");
    EXPECT_TRUE(toggle.IsOn());
    toggle.DestroyWindow();
}

// A three-state box cycles, a two-state box toggles; the parent hears each
// click after the state changed.
TEST_F(ButtonsTest, CheckBoxStates)
{
    CWnd* item = m_host.GetDlgItem(IDC_B_CHECK);
    EXPECT_EQ(item->SendMessage(WM_GETCHECKSTATE), 0);   // not an own check box yet
    item->SendMessage(BM_SETSTYLE, (item->GetStyle() & 0xFFF0) | BS_OWNERDRAW, TRUE);
    CNewCheckBox box;
    box.m_threeState = 1;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_B_CHECK, &m_host));
    EXPECT_EQ(box.SendMessage(WM_GETCHECKSTATE), 1);
    m_host.m_probe = [&]() { return box.m_state; };
    int clicks = 0;
    for (int expected : {1, 2, 0}) {
        TestDriver::Click(&box);
        ++clicks;
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(IDC_B_CHECK) == clicks; }));
        EXPECT_EQ(m_host.m_heard.back().id, UINT(IDC_B_CHECK));
        EXPECT_EQ(m_host.m_heard.back().state, expected);
        EXPECT_EQ(box.m_state, expected);
    }
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(IDC_B_CHECK), 3);   // the button's own notification is not passed on

    box.m_threeState = 0;
    TestDriver::Click(&box);
    EXPECT_EQ(box.m_state, 1);
    EXPECT_EQ(m_host.IsDlgButtonChecked(IDC_B_CHECK), 1u);
    TestDriver::Click(&box);
    EXPECT_EQ(box.m_state, 0);
    box.UnsubclassWindow();
}

TEST_F(ButtonsTest, CheckBoxDataExchange)
{
    // A plain check box does not answer: nothing changes either way.
    int value = 7;
    CDataExchange save(&m_host, TRUE);
    DDX_CheckBox(&save, IDC_B_CHECK, value);
    EXPECT_EQ(value, 7);

    CNewCheckBox box;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_B_CHECK, &m_host));
    CDataExchange load(&m_host, FALSE);
    value = 2;
    DDX_CheckBox(&load, IDC_B_CHECK, value);
    EXPECT_EQ(box.m_state, 2);
    box.m_state = 1;
    DDX_CheckBox(&save, IDC_B_CHECK, value);
    EXPECT_EQ(value, 1);
    box.UnsubclassWindow();
}

TEST_F(ButtonsTest, CheckBoxLooks)
{
    CWnd* item = m_host.GetDlgItem(IDC_B_CHECK);
    item->SendMessage(BM_SETSTYLE, (item->GetStyle() & 0xFFF0) | BS_OWNERDRAW, TRUE);
    CNewCheckBox box;
    ASSERT_TRUE(box.SubclassDlgItem(IDC_B_CHECK, &m_host));
    box.m_background = RGB(255, 255, 255);
    TestDriver::Grab(&box);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    EXPECT_EQ(box.m_imageSize, tm.tmHeight);
    // "<blue>" draws the text in the link colour; disabled text is grey.
    auto hasColour = [&](COLORREF c) {
        const QImage img = TestDriver::Grab(&box);
        return HasColourNear(img, CRect(box.m_imageSize, 0, img.width(), img.height()), c, 24);
    };
    box.SetWindowText("<blue>Verweis");
    EXPECT_TRUE(hasColour(GetDesignColor(67)));
    box.SetWindowText("Aus");
    box.EnableWindow(FALSE);
    EXPECT_TRUE(hasColour(GetDesignColor(24)));
    box.UnsubclassWindow();
}

// Clicks over a group box reach the controls inside it.
TEST_F(ButtonsTest, GroupBoxLetsClicksThrough)
{
    CGroupButtonCtrl group;
    ASSERT_TRUE(group.SubclassDlgItem(IDC_B_GROUP, &m_host));
    group.SendMessage(BM_SETSTYLE, (group.GetStyle() & 0xFFF0) | BS_OWNERDRAW, FALSE);
    CWnd* one = m_host.GetDlgItem(IDC_B_ONE);
    CPoint p = Middle(*one);
    one->ClientToScreen(&p);
    EXPECT_EQ(::WindowFromPoint(p), one->GetSafeHwnd());
    group.SetWindowText("<fill><b>Gruppe");
    EXPECT_FALSE(TestDriver::Grab(&group).isNull());
    group.UnsubclassWindow();
}

TEST_F(ButtonsTest, IconButtonNames)
{
    EXPECT_EQ(GetSymbolNames().GetSize(), 135);
    EXPECT_EQ(FindSymbolName("undo"), 0);
    EXPECT_EQ(FindSymbolName("Stop"), 134);
    EXPECT_EQ(FindSymbolName("folderdocument"), 46);   // the first of two

    XIconBtn icon;
    ASSERT_TRUE(icon.Attach(IDC_B_SQUARE, &m_host));
    icon.SetIcon("PRINTER");
    EXPECT_EQ(icon.m_icon, 9);
    icon.m_style = 2;
    TestDriver::MoveMouse(&icon, Middle(icon));
    EXPECT_EQ(icon.m_hover, 1);
    const QImage hovered = TestDriver::Grab(&icon);
    EXPECT_EQ(PixelAt(hovered, 1, Middle(icon).y), GetButtonStyleColor(2));
    // The image shrinks for a low button and grows back up to the preferred size.
    icon.SetWindowPos(nullptr, 0, 0, 40, 20, SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::Grab(&icon);
    EXPECT_EQ(icon.m_imageSize, 16);
    icon.SetWindowPos(nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::Grab(&icon);
    EXPECT_EQ(icon.m_imageSize, 24);
    icon.SetIcon("gibtesnicht");
    EXPECT_EQ(icon.m_icon, -1);
    icon.m_flat = 1;   // flat buttons show no hover
    icon.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(icon.m_hover, 0);
    icon.DestroyWindow();
}

TEST_F(ButtonsTest, ImageButtonGrowsToItsImage)
{
    CImagelistButton small, square;
    ASSERT_TRUE(small.SubclassDlgItem(IDC_B_SMALL, &m_host));
    ASSERT_TRUE(square.SubclassDlgItem(IDC_B_SQUARE, &m_host));
    CRect before;
    square.GetClientRect(&before);
    small.SetImageSize(32);
    square.SetImageSize(24);
    CRect r;
    small.GetClientRect(&r);
    EXPECT_EQ(r.Size(), CSize(32, 32));
    square.GetClientRect(&r);
    EXPECT_EQ(r, before);
    // A command strip draws its image on the background.
    square.m_bitmapId = 0xFFF0;
    square.m_background = RGB(255, 255, 255);
    square.SetImageIndex(9);
    EXPECT_FALSE(InkBounds(TestDriver::Grab(&square), RGB(255, 255, 255)).IsRectEmpty());
    square.SetImageIndex(-1);
    EXPECT_TRUE(InkBounds(TestDriver::Grab(&square), RGB(255, 255, 255)).IsRectEmpty());
    small.UnsubclassWindow();
    square.UnsubclassWindow();
}

}  // namespace
