// User flow: a mouse user opens a drop-down menu of the command bar and
// closes it again (Esc or a click beside it), then works in the next dialog
// with the mouse. The menu must leave no mouse capture behind: clicks in the
// entry dialog reach its fields and buttons.
#include "EntryFlow.h"

#include "controls/MetroBar.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/BasicDlg.h"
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

/// The popup menus shown since the \p from-th modal event, their item lists.
std::vector<CString> MenusSince(size_t from)
{
    std::vector<CString> menus;
    for (size_t i = from; i < TestDriver::Shown().size(); ++i)
        if (TestDriver::Shown()[i].kind == TestDriver::ModalKind::PopupMenu)
            menus.push_back(TestDriver::Shown()[i].text);
    return menus;
}

// "Buchhaltung" clicked, its menu closed with Esc (the click's release went
// to the open menu), then "Ansicht" clicked: its menu opens at this first
// click, also when a click on the list came in between.
TEST_F(FlowMouseAfterMenuTest, TheFirstClickAfterAMenuClosedWithEscOpensTheNextMenu)
{
    // In full-screen mode the bar offers "Ansicht" (the left bar is gone).
    Command(33026);
    CMetroBarCtrl& bar = Frame()->GetCommandBar()->m_pageHalf;
    ASSERT_TRUE(TestDriver::WaitUntil([this, &bar] {
        const int i = bar.m_buttons.Find(ID_PAGE_VIEW);
        return i >= 0 && bar.m_buttons[i].visible && Book();
    }));
    const int datei = bar.m_buttons.Find(ID_PAGE_FILEMENU);
    const int ansicht = bar.m_buttons.Find(ID_PAGE_VIEW);
    ASSERT_GE(datei, 0);
    ASSERT_NE(Book()->GetList(), nullptr);
    CNewListCtrl6& list = *Book()->GetList();
    struct Case {
        const char* what;
        bool listClicked;
    };
    const Case kCases[] = {{"straight to the next button", false}, {"a click on the list in between", true}};
    for (const Case& c : kCases) {
        const CPoint dateiPunkt = bar.m_buttons[datei].rect.CenterPoint();
        const CPoint ansichtPunkt = bar.m_buttons[ansicht].rect.CenterPoint();
        const size_t before = TestDriver::Shown().size();
        TestDriver::MoveMouse(&bar, dateiPunkt);
        TestDriver::PushPopupMenuAction([](CWnd& popup) { TestDriver::PressKey(VK_ESCAPE, false, false, false, &popup); });
        TestDriver::ClickAt(&bar, dateiPunkt);
        ASSERT_EQ(MenusSince(before).size(), 1u) << c.what;
        if (c.listClicked) {
            CRect r;
            list.GetClientRect(&r);
            TestDriver::MoveMouse(&list, r.CenterPoint());
            TestDriver::ClickAt(&list, r.CenterPoint());
        }
        TestDriver::MoveMouse(&bar, ansichtPunkt);
        TestDriver::PushPopupMenuAnswer(0);
        TestDriver::ClickAt(&bar, ansichtPunkt);
        const std::vector<CString> menus = MenusSince(before);
        ASSERT_EQ(menus.size(), 2u) << c.what;
        EXPECT_EQ(menus[1].Find("Kasse|Bank|Banking"), 0) << c.what << ": " << menus[1];
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
