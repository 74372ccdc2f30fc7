#include "controls/DesignTable.h"
#include "dialogs/UniCalendarDlg.h"
#include "dialogs/UniKalenderDlg.h"
#include "foundation/Translate.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/foundation/TestClock.h"

#include <gtest/gtest.h>

namespace {

class CalendarDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetDatumFormat(0);
    }
    void TearDown() override { ResetDesignTable(); }

    PinnedClock m_clock{2024, 3, 15, 10, 0};
};

CalendarCtrl& CalendarOf(CDialog& d) { return static_cast<UniCalendarDlg&>(d).m_calendar; }

CPoint CentreOf(CalendarCtrl& c, UINT code)
{
    const int i = c.FindHit(code);
    EXPECT_GE(i, 0) << code;
    return i >= 0 ? c.m_hitRects.GetAt(i).CenterPoint() : CPoint(-100, -100);
}

// The pop-up starts on the given date, sizes itself around the calendar
// and ends as soon as a day is clicked.
TEST_F(CalendarDialogsTest, ChooseDateByClick)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CalendarCtrl& c = CalendarOf(d);
        EXPECT_EQ(c.m_date, CDatum(3, 6, 2023));
        CRect client, calendar;
        d.GetClientRect(&client);
        c.GetWindowRect(&calendar);
        d.ScreenToClient(&calendar);
        EXPECT_EQ(calendar.Width(), c.m_width);
        EXPECT_EQ(calendar.Height(), c.m_height);
        EXPECT_GT(calendar.left, 0);
        EXPECT_GT(client.right - calendar.right, calendar.left / 2);   // margins on both sides
        EXPECT_GT(client.bottom - calendar.bottom, calendar.top);     // a wider one below
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "dialogs_kalender.png"));
        // The month's days are drawn in their cells; the margins stay empty.
        const QImage shown = TestDriver::Grab(&d);
        for (UINT day : {1u, 20u, 30u}) {
            CRect cell = c.m_hitRects.GetAt(c.FindHit(day));
            cell.OffsetRect(calendar.TopLeft());
            EXPECT_GT(InkIn(shown, cell, c.m_background), 0) << day;
        }
        EXPECT_EQ(InkIn(shown, CRect(0, 0, calendar.left, client.bottom), c.m_background), 0);
        EXPECT_EQ(PixelAt(shown, calendar.left / 2, calendar.CenterPoint().y), c.m_background);
        TestDriver::ClickAt(&c, CentreOf(c, 20));
    });
    CDatum date(3, 6, 2023);
    EXPECT_TRUE(ChooseDate(date, nullptr));
    EXPECT_EQ(date, CDatum(20, 6, 2023));
}

// A click that chooses nothing (outside the calendar) leaves the pop-up
// open; Cancel keeps the date.
TEST_F(CalendarDialogsTest, OutsideClickKeepsItOpen)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CalendarCtrl& c = CalendarOf(d);
        c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-4, -4));
        TestDriver::ClickAt(&c, CentreOf(c, CalendarCtrl::kCodeNext));   // moving about: still open
        EXPECT_EQ(c.m_date.GetMonth(), 7);
        // A choice would be posted before this and end the pop-up with OK.
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CDatum date(3, 6, 2023);
    EXPECT_FALSE(ChooseDate(date, nullptr));
    EXPECT_EQ(date, CDatum(3, 6, 2023));
}

// Without a date the calendar starts on today; the keyboard chooses too.
TEST_F(CalendarDialogsTest, KeyboardAndToday)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CalendarCtrl& c = CalendarOf(d);
        EXPECT_EQ(c.m_date, CDatum(15, 3, 2024));
        EXPECT_EQ(CWnd::GetFocus(), &c);
        TestDriver::PressKey(VK_DOWN);    // marks the 15th
        TestDriver::PressKey(VK_DOWN);    // a week later
        TestDriver::PressKey(VK_RETURN);
    });
    CDatum date;
    EXPECT_TRUE(ChooseDate(date, nullptr));
    EXPECT_EQ(date, CDatum(22, 3, 2024));

    // The small date pick of the period dialog behaves alike.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CalendarCtrl& c = CalendarOf(d);
        EXPECT_EQ(c.m_date, CDatum(15, 3, 2024));
        TestDriver::ClickAt(&c, CentreOf(c, CalendarCtrl::kCodeWeek + 10));   // the Monday of week 10
    });
    CUniKalenderDlg pick(nullptr);
    pick.m_date = CDatum();
    EXPECT_EQ(pick.DoModal(), IDOK);
    EXPECT_EQ(pick.m_date, CDatum(4, 3, 2024));
}

}  // namespace
