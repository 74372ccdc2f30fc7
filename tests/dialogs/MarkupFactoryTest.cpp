/*
 * Creates a dialog from a template, runs ConvertDialogControls over it with list replacement on,
 * and compares the bars' rectangles before and after. The fixture fills the design table before
 * the dialog is created and clears it once the dialog is destroyed.
 */
#include "data/dialogs_test.h"

#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "dialogs/ControlFactory.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

class MarkupFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(host.Create(IDD_DLG_MARKUP, nullptr));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        ResetDesignTable();
    }
    template <typename T>
    T* Item(int id)
    {
        // The lookup goes through the window handle, so it finds the object attached at the time
        // of the call; the result is null if that object is not a T.
        return dynamic_cast<T*>(CWnd::FromHandle(::GetDlgItem(host.GetSafeHwnd(), id)));
    }
    CRect RectOf(int id)
    {
        CRect r;
        host.GetDlgItem(id)->GetWindowRect(&r);
        host.ScreenToClient(&r);
        return r;
    }
    CDialog host;
};

// A bar above its list still pairs with it and moves under it; after the
// first "<colwnd2>" no bar of the call is placed.
TEST_F(MarkupFactoryTest, ColumnBarsPairWithListsInTemplateOrder)
{
    const CRect bar2 = RectOf(IDC_M_BAR2);
    const CRect bar3 = RectOf(IDC_M_BAR3);
    const int barHeight = RectOf(IDC_M_BAR1).Height();
    CControlFactoryParams params;
    params.replaceLists = TRUE;
    EXPECT_TRUE(ConvertDialogControls(&host, &params));
    for (int id : {IDC_M_BAR1, IDC_M_BAR2, IDC_M_BAR3}) {
        CColumnWnd* bar = Item<CColumnWnd>(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_TRUE(bar->m_autoDelete);
        EXPECT_EQ(bar->GetWindowTextString(), "");
    }
    // Read after the conversion: a list ending at y 100 with a bar 12 high expects the bar from
    // 100 to 112.
    const CRect list1 = RectOf(IDC_M_LIST1);
    EXPECT_EQ(RectOf(IDC_M_BAR1), CRect(list1.left, list1.bottom, list1.right, list1.bottom + barHeight));
    EXPECT_EQ(RectOf(IDC_M_BAR2), bar2);
    EXPECT_EQ(RectOf(IDC_M_BAR3), bar3);
}

}  // namespace
