#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/BitmapList.h"
#include "controls/DesignTable.h"
#include "controls/EditCtrl.h"
#include "controls/NewSpinCtrl.h"
#include "controls/UiFonts.h"
#include "controls/XComboBox.h"
#include "dialogs/NewDialog.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace {

class EditSpinComboTest : public ::testing::Test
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
        SetKeyboardRepeat(KeyboardRepeat{});
    }
    CCommandHost m_host{IDD_CTRL_BUTTONS};
};

/// The colour of the frame's top edge, in the middle.
COLORREF FrameColour(CWnd* edit)
{
    const QImage img = TestDriver::Grab(edit);
    return PixelAt(img, img.width() / 2, 0);
}

// The frame is grey, blue while focused, red while focused and marked faulty.
TEST_F(EditSpinComboTest, EditFrameFollowsFocusAndFault)
{
    SetDesignFlag(14, 1);
    CNewDialog dlg(IDD_CTRL_BUTTONS, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_CTRL_BUTTONS, nullptr));
    dlg.ShowWindow(SW_SHOW);
    auto* edit = dynamic_cast<XEditCtrl*>(dlg.GetDlgItem(IDC_B_EDIT));
    ASSERT_NE(edit, nullptr);
    CRect client, window;
    edit->GetClientRect(&client);
    edit->GetWindowRect(&window);
    EXPECT_EQ(window.Width() - client.Width(), edit->m_insets.left + edit->m_insets.right);
    EXPECT_EQ(window.Height() - client.Height(), edit->m_insets.top + edit->m_insets.bottom);

    dlg.GetDlgItem(IDC_B_COMBO)->SetFocus();
    EXPECT_EQ(FrameColour(edit), RGB(210, 210, 210));
    edit->SetFocus();
    EXPECT_EQ(FrameColour(edit), RGB(0, 120, 215));
    dlg.m_errorCtrlId = IDC_B_EDIT;
    EXPECT_EQ(FrameColour(edit), RGB(220, 53, 69));
    dlg.GetDlgItem(IDC_B_COMBO)->SetFocus();
    EXPECT_EQ(FrameColour(edit), RGB(210, 210, 210));   // marked, but not focused
    dlg.DestroyWindow();
}

// Disabled: grey background and grey text (with a parent that leaves the
// colours to the edit); the text starts without a selection.
TEST_F(EditSpinComboTest, DisabledEditIsGrey)
{
    auto* edit = new XEditCtrl;
    ASSERT_TRUE(edit->SubclassDlgItem(IDC_B_EDIT, &m_host));
    edit->Attach();
    edit->SetWindowText("Text");
    edit->EnableWindow(FALSE);
    const QImage img = TestDriver::Grab(edit);
    EXPECT_EQ(PixelAt(img, img.width() - edit->m_insets.right - 2, img.height() / 2), RGB(240, 240, 240));
    int darkest = 255;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 2; y < img.height() - 2; ++y)
            darkest = std::min<int>(darkest, GetGValue(PixelAt(img, x, y)));
    EXPECT_GE(darkest, 150);   // text 0xA0A0A0, nothing black
    int from = -1, to = -1;
    edit->GetSel(from, to);
    EXPECT_EQ(from, to);
}

TEST_F(EditSpinComboTest, RepeatTimings)
{
    struct Case {
        int delay, speed;
        UINT first, period;
    };
    const Case kCases[] = {{0, 0, 250, 400}, {1, 31, 500, 28}, {3, 31, 1000, 28},
                           {9, -4, 1000, 400}};   // clamped to the ranges
    for (const Case& c : kCases) {
        SetKeyboardRepeat({c.delay, c.speed});
        EXPECT_EQ(GetRepeatDelay(), c.first) << c.delay;
        EXPECT_EQ(GetRepeatPeriod(), c.period) << c.speed;
    }
}

// Holding an arrow: one command at once, one when the first delay ends, one
// per repeat tick while the cursor is on an arrow, none after release.
TEST_F(EditSpinComboTest, SpinRepeatsWhileHeld)
{
    CNewSpinCtrl spin;
    ASSERT_TRUE(spin.SubclassDlgItem(IDC_B_SQUARE, &m_host));
    spin.SetWindowPos(nullptr, 0, 0, 64, 32, SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::Grab(&spin);
    ASSERT_EQ(spin.m_hitCount, 2);
    const CPoint forward = spin.m_hitRects[1].CenterPoint();
    CPoint screen = forward;
    spin.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // The timers are driven by hand: the real ones are stopped at once. The
    // commands are posted: each step waits until all of them have arrived.
    auto tick = [&](UINT_PTR id) {
        spin.SendMessage(WM_TIMER, id);
        if (spin.m_timerId)
            spin.KillTimer(spin.m_timerId);
        EXPECT_TRUE(HandlePostedMessages());
    };

    spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(forward.x, forward.y));
    if (spin.m_timerId)
        spin.KillTimer(spin.m_timerId);
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 1);
    EXPECT_EQ(spin.m_part, 1);
    EXPECT_EQ(spin.m_phase, 1);
    EXPECT_EQ(spin.m_timerId, CNewSpinCtrl::kDelayTimer);

    tick(CNewSpinCtrl::kDelayTimer);
    EXPECT_EQ(spin.m_phase, 2);
    EXPECT_EQ(spin.m_timerId, CNewSpinCtrl::kRepeatTimer);
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 2);
    tick(CNewSpinCtrl::kRepeatTimer);
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 3);

    // Off the arrows nothing is posted; back on one, it goes on.
    SetCursorPos(screen.x, screen.y + 100);
    tick(CNewSpinCtrl::kRepeatTimer);
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 3);
    EXPECT_EQ(spin.m_part, -1);
    CPoint back = spin.m_hitRects[0].CenterPoint();
    spin.ClientToScreen(&back);
    SetCursorPos(back.x, back.y);
    tick(CNewSpinCtrl::kRepeatTimer);
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 4);
    EXPECT_EQ(spin.m_part, 0);

    spin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(forward.x, forward.y));
    EXPECT_EQ(spin.m_phase, 0);
    EXPECT_EQ(spin.m_timerId, 0u);
    tick(CNewSpinCtrl::kRepeatTimer);
    EXPECT_EQ(m_host.Count(IDC_B_SQUARE), 4);
    spin.UnsubclassWindow();
}

// A press beside the arrows posts nothing but still starts the repeat, which
// posts as soon as the cursor reaches an arrow.
TEST_F(EditSpinComboTest, SpinPressBesideTheArrows)
{
    CNewSpinCtrl spin;
    spin.m_align = 2;   // arrows at the right edge
    ASSERT_TRUE(spin.SubclassDlgItem(IDC_B_WIDE, &m_host));
    TestDriver::Grab(&spin);
    CRect client;
    spin.GetClientRect(&client);
    EXPECT_EQ(spin.m_hitRects[1].right, client.right);
    ASSERT_FALSE(spin.m_hitRects[0].PtInRect(CPoint(5, 5)));   // beside both arrows
    spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    if (spin.m_timerId)
        spin.KillTimer(spin.m_timerId);
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(IDC_B_WIDE), 0);
    EXPECT_EQ(spin.m_part, -1);
    spin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    spin.UnsubclassWindow();
}

TEST_F(EditSpinComboTest, ComboItemHeights)
{
    XComboBox combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_B_COMBO, &m_host));
    const int before = combo.GetItemHeight(0);
    combo.SetItemHeights();   // empty: only the selection field
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    EXPECT_EQ(combo.m_itemHeight, tm.tmHeight + DpiScale(4));
    EXPECT_EQ(combo.GetItemHeight(-1), combo.m_itemHeight);
    EXPECT_EQ(combo.GetItemHeight(0), before);

    combo.AddString("Eins");
    combo.AddString("Zwei");
    combo.m_fontSize = 140;      // computed once: a later size is not read
    combo.SetItemHeights();
    EXPECT_EQ(combo.m_itemHeight, tm.tmHeight + DpiScale(4));
    EXPECT_EQ(combo.GetItemHeight(1), combo.m_itemHeight);
    combo.UnsubclassWindow();
}

TEST_F(EditSpinComboTest, BitmapListDrawsImagesAndTheMarkedItem)
{
    CBitmapList list;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_B_LIST, &m_host));
    ASSERT_TRUE(list.SetImages(IDB_SYMBOLS_LIGHT1));
    EXPECT_EQ(list.GetItemHeight(0), DpiScale(20));
    EXPECT_FALSE(list.SetImages(4711));   // missing bitmap: the images stay
    EXPECT_NE(list.m_images.GetSafeHandle(), nullptr);
    for (const char* t : {"Drucken", "Kopieren"})
        list.AddString(t);
    list.SetItemData(0, 9);
    list.SetItemData(1, 10);
    list.m_marked = 1;
    list.SetCurSel(0);
    const QImage img = TestDriver::Grab(&list);
    // The selected row is in the highlight colour, the image column is not.
    const int y = DpiScale(20) / 2;
    EXPECT_EQ(PixelAt(img, img.width() - 10, y), GetDesignColor(51));
    EXPECT_EQ(PixelAt(img, 1, 1), GetSysColor(COLOR_WINDOW));
    TestDriver::RenderToPng(&list, "controls_bitmaplist.png");
    list.UnsubclassWindow();
}

TEST_F(EditSpinComboTest, ListRowHeight)
{
    int size = -3;
    const int small = GetListRowHeight(size);
    EXPECT_EQ(size, 90);   // a negative size is replaced and stored
    int larger = 120;
    EXPECT_GT(GetListRowHeight(larger), small);
    EXPECT_GT(GetListRowHeight(size, 20), small);   // more spacing, higher rows
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    EXPECT_GE(small, std::max<int>(tm.tmHeight, 16));
}

}  // namespace
