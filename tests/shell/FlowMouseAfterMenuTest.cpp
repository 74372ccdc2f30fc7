// User flow: a mouse user opens a drop-down menu of the command bar and
// closes it again (Esc or a click beside it), then works in the next dialog
// with the mouse. The menu must leave no mouse capture behind: clicks in the
// entry dialog reach its fields and buttons.
#include "EntryFlow.h"

#include "controls/MetroBar.h"
#include "controls/MetroBarCtrl.h"
#include "resources/resource.h"

namespace {

using FlowMouseAfterMenuTest = EntryFlowTest;

TEST_F(FlowMouseAfterMenuTest, ClicksReachTheDialogAfterADismissedMenu)
{
    CMetroBarCtrl& bar = Frame()->GetCommandBar()->m_pageHalf;
    int dropDown = -1;
    for (int i = 0; i < bar.m_buttons.GetSize() && dropDown < 0; ++i)
        if (bar.m_buttons[i].menuId && bar.m_buttons[i].visible && bar.m_buttons[i].enabled)
            dropDown = i;
    ASSERT_GE(dropDown, 0) << "the cash book's command bar has a drop-down button";
    const CPoint button = bar.m_buttons[dropDown].rect.CenterPoint();

    // The mouse comes to the button, presses it, the menu opens and is closed without a choice.
    const size_t shownBefore = TestDriver::Shown().size();
    TestDriver::MoveMouse(&bar, button);
    TestDriver::PushPopupMenuAnswer(0);
    TestDriver::ClickAt(&bar, button);
    bool menuShown = false;
    for (size_t i = shownBefore; i < TestDriver::Shown().size(); ++i)
        menuShown = menuShown || TestDriver::Shown()[i].kind == TestDriver::ModalKind::PopupMenu;
    ASSERT_TRUE(menuShown);

    // The entry dialog: the fields typed, OK clicked with the mouse.
    TestDriver::SetLeftOpenDeadline(5000);
    EXPECT_EQ(EnterBookings({[&](CDialog& d) {
                                 Type("02.05.2024", "", "8400", "11,90", "Verkauf");
                                 TestDriver::Click(d.GetDlgItem(IDOK));
                             },
                             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
              1);
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_betrag, 1190);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
