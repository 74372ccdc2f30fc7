#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/CalendarCtrl.h"
#include "controls/DesignTable.h"
#include "foundation/Translate.h"
#include "platform/TestDriver.h"
#include "tests/foundation/TestClock.h"

#include <gtest/gtest.h>

namespace {

class CalendarCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetDatumFormat(0);
        ASSERT_TRUE(m_host.Open());
        ASSERT_TRUE(m_calendar.Attach(IDC_PICTURE, &m_host));
        m_calendar.SetFontSize();
        m_calendar.SetWindowPos(nullptr, 0, 0, m_calendar.m_width, m_calendar.m_height, SWP_NOMOVE | SWP_NOZORDER);
    }
    void TearDown() override
    {
        m_host.Close();
        ResetDesignTable();
    }

    /// Shows the month of \p date and lays it out.
    void Show(const CDatum& date, int view = CalendarCtrl::kDays)
    {
        m_calendar.m_date = date;
        m_calendar.m_view = view;
        m_calendar.m_hovered = -1;
        m_calendar.Layout();
    }
    CPoint CentreOf(UINT code)
    {
        const int i = m_calendar.FindHit(code);
        EXPECT_GE(i, 0) << code;
        return i >= 0 ? m_calendar.m_hitRects.GetAt(i).CenterPoint() : CPoint(-100, -100);
    }
    /// The week numbers of the six rows, top to bottom.
    std::vector<int> WeekRows()
    {
        std::vector<std::pair<int, int>> rows;   // top, week
        for (int i = 0; i < m_calendar.m_hitCodes.GetSize(); ++i) {
            const UINT code = m_calendar.m_hitCodes.GetAt(i);
            if (code >= CalendarCtrl::kCodeWeek && code < CalendarCtrl::kCodeWeek + 60)
                rows.push_back({int(m_calendar.m_hitRects.GetAt(i).top), int(code - CalendarCtrl::kCodeWeek)});
        }
        std::sort(rows.begin(), rows.end());
        std::vector<int> weeks;
        for (const auto& r : rows)
            weeks.push_back(r.second);
        return weeks;
    }
    /// Reports heard once everything posted so far has arrived.
    int ReportsHeard()
    {
        EXPECT_TRUE(HandlePostedMessages());
        return m_host.Count(IDC_PICTURE);
    }

    PinnedClock m_clock{2024, 3, 15, 10, 0};
    CCommandHost m_host{IDD_CTRL_HOST};
    CalendarCtrl m_calendar;
};

// Week numbers follow ISO 8601 across the turn of the year: each row shows
// the week of its Monday.
TEST_F(CalendarCtrlTest, WeekRowsAcrossYearEnds)
{
    struct Case {
        CDatum month;
        std::vector<int> weeks;
    };
    const Case kCases[] = {
        {CDatum(1, 1, 2024), {1, 2, 3, 4, 5, 6}},          // starts on a Monday
        {CDatum(1, 12, 2020), {49, 50, 51, 52, 53, 1}},    // a year of 53 weeks
        {CDatum(1, 1, 2021), {53, 1, 2, 3, 4, 5}},         // 1 January in week 53 of the year before
        {CDatum(1, 1, 2023), {52, 1, 2, 3, 4, 5}},
        {CDatum(1, 12, 2024), {48, 49, 50, 51, 52, 1}},    // 30 December in week 1 of the next year
        {CDatum(1, 2, 2021), {5, 6, 7, 8, 9, 10}},         // February of 28 days from a Monday
    };
    for (const Case& c : kCases) {
        Show(c.month);
        EXPECT_EQ(WeekRows(), c.weeks) << c.month.FormatDotted();
    }
}

// A month starting on a Monday has its 1st in the first row and column 1;
// days of the neighbouring months are no elements.
TEST_F(CalendarCtrlTest, DaysOfTheShownMonthOnly)
{
    Show(CDatum(1, 1, 2024));
    const CRect week = m_calendar.m_hitRects.GetAt(m_calendar.FindHit(CalendarCtrl::kCodeWeek + 1));
    const CRect first = m_calendar.m_hitRects.GetAt(m_calendar.FindHit(1));
    EXPECT_EQ(first.top, week.top);
    EXPECT_LT(first.left, 2 * m_calendar.m_cellWidth);
    EXPECT_GE(m_calendar.FindHit(31), 0);
    Show(CDatum(1, 2, 2023));
    EXPECT_GE(m_calendar.FindHit(28), 0);
    EXPECT_LT(m_calendar.FindHit(29), 0);
}

// The arrows step months, years and twelve years; the caption climbs from
// days to months to years, and a year and a month lead back down.
TEST_F(CalendarCtrlTest, NavigationByMouse)
{
    Show(CDatum(15, 1, 2024));
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodePrevious));
    EXPECT_EQ(m_calendar.m_date.GetMonth(), 12);
    EXPECT_EQ(m_calendar.m_date.GetYear(), 2023);
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeNext));
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeNext));
    EXPECT_EQ(m_calendar.m_date.GetMonth(), 2);
    EXPECT_EQ(m_calendar.m_date.GetYear(), 2024);

    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeCaption));
    EXPECT_EQ(m_calendar.m_view, CalendarCtrl::kMonths);
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodePrevious));
    EXPECT_EQ(m_calendar.m_date.GetYear(), 2023);
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeNext));
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeCaption));
    EXPECT_EQ(m_calendar.m_view, CalendarCtrl::kYears);
    EXPECT_GE(m_calendar.FindHit(CalendarCtrl::kCodeYear + 2016), 0);
    EXPECT_GE(m_calendar.FindHit(CalendarCtrl::kCodeYear + 2027), 0);
    EXPECT_LT(m_calendar.FindHit(CalendarCtrl::kCodeYear + 2028), 0);
    EXPECT_LT(m_calendar.FindHit(CalendarCtrl::kCodeCaption), 0);   // the years caption leads nowhere
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeNext));
    EXPECT_GE(m_calendar.FindHit(CalendarCtrl::kCodeYear + 2039), 0);

    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeYear + 2030));
    EXPECT_EQ(m_calendar.m_view, CalendarCtrl::kMonths);
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeMonth + 7));
    EXPECT_EQ(m_calendar.m_view, CalendarCtrl::kDays);
    EXPECT_EQ(m_calendar.m_date.GetMonth(), 7);
    EXPECT_EQ(m_calendar.m_date.GetYear(), 2030);
    EXPECT_EQ(ReportsHeard(), 0);   // only moving about: nothing chosen
}

// A day, a week row and the "Heute" line are choices; the parent hears the
// control's id and reads the date.
TEST_F(CalendarCtrlTest, ChoosingByMouse)
{
    struct Case {
        CDatum shown;
        UINT code;
        CDatum chosen;
    };
    const Case kCases[] = {
        {CDatum(1, 1, 2024), 15, CDatum(15, 1, 2024)},
        {CDatum(1, 3, 2024), CalendarCtrl::kCodeWeek + 11, CDatum(11, 3, 2024)},
        {CDatum(1, 1, 2021), CalendarCtrl::kCodeWeek + 53, CDatum(28, 12, 2020)},   // week of the year before
        {CDatum(1, 12, 2024), CalendarCtrl::kCodeWeek + 1, CDatum(30, 12, 2024)},   // week of the next year
        {CDatum(1, 8, 2019), CalendarCtrl::kCodeToday, CDatum(15, 3, 2024)},
    };
    int heard = 0;
    for (const Case& c : kCases) {
        Show(c.shown);
        TestDriver::ClickAt(&m_calendar, CentreOf(c.code));
        EXPECT_EQ(ReportsHeard(), ++heard) << c.code;
        EXPECT_EQ(m_calendar.GetDate(), c.chosen) << c.code;
    }
}

// Releasing over another element than the pressed one chooses nothing; a
// press outside reports with no date.
TEST_F(CalendarCtrlTest, ReleaseElsewhereAndOutside)
{
    Show(CDatum(10, 1, 2024));
    const CPoint three = CentreOf(3), four = CentreOf(4);
    m_calendar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(three.x, three.y));
    m_calendar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(four.x, four.y));
    EXPECT_EQ(ReportsHeard(), 0);
    EXPECT_EQ(m_calendar.m_date, CDatum(10, 1, 2024));

    m_calendar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5));
    EXPECT_EQ(ReportsHeard(), 1);
    EXPECT_FALSE(m_calendar.GetDate().IsSet());
}

// The keyboard: a first arrow marks the date, the next ones move it (across
// months), PageUp goes a month back, Enter chooses.
TEST_F(CalendarCtrlTest, ChoosingByKeys)
{
    Show(CDatum(30, 1, 2024));
    m_calendar.SetFocus();
    TestDriver::PressKey(VK_RIGHT);
    EXPECT_EQ(m_calendar.m_hitCodes.GetAt(m_calendar.m_hovered), 30u);
    TestDriver::PressKey(VK_RIGHT);
    TestDriver::PressKey(VK_DOWN);
    EXPECT_EQ(m_calendar.m_date, CDatum(7, 2, 2024));
    EXPECT_EQ(m_calendar.m_hitCodes.GetAt(m_calendar.m_hovered), 7u);
    TestDriver::PressKey(VK_PRIOR);
    EXPECT_EQ(m_calendar.m_date, CDatum(7, 1, 2024));
    TestDriver::PressKey(VK_LEFT);
    EXPECT_EQ(ReportsHeard(), 0);
    TestDriver::PressKey(VK_RETURN);
    EXPECT_EQ(ReportsHeard(), 1);
    EXPECT_EQ(m_calendar.GetDate(), CDatum(6, 1, 2024));

    // In the months view the arrows go by months, Enter opens the month.
    Show(CDatum(6, 1, 2024), CalendarCtrl::kMonths);
    TestDriver::PressKey(VK_DOWN);
    TestDriver::PressKey(VK_DOWN);
    TestDriver::PressKey(VK_RETURN);
    EXPECT_EQ(m_calendar.m_view, CalendarCtrl::kDays);
    EXPECT_EQ(m_calendar.m_date, CDatum(6, 4, 2024));
}

// With a month as the choice, clicking a month reports at once.
TEST_F(CalendarCtrlTest, PickLevelMonth)
{
    m_calendar.m_pickLevel = CalendarCtrl::kMonths;
    Show(CDatum(31, 1, 2024), CalendarCtrl::kMonths);
    TestDriver::ClickAt(&m_calendar, CentreOf(CalendarCtrl::kCodeMonth + 2));
    EXPECT_EQ(ReportsHeard(), 1);
    EXPECT_EQ(m_calendar.GetDate(), CDatum(29, 2, 2024));   // the day kept within February
}

// Hovering outlines the element; today is outlined in red.
TEST_F(CalendarCtrlTest, TodayAndHoverOutlines)
{
    Show(CDatum(1, 3, 2024));
    const CRect today = m_calendar.m_hitRects.GetAt(m_calendar.FindHit(15));
    QImage img = TestDriver::Grab(&m_calendar);
    EXPECT_EQ(PixelAt(img, today.CenterPoint().x, today.top), RGB(200, 0, 0));
    const CRect day = m_calendar.m_hitRects.GetAt(m_calendar.FindHit(20));
    TestDriver::MoveMouse(&m_calendar, day.CenterPoint());
    img = TestDriver::Grab(&m_calendar);
    EXPECT_EQ(PixelAt(img, day.CenterPoint().x, day.top), m_calendar.m_hoverColor);
    EXPECT_TRUE(TestDriver::RenderToPng(&m_calendar, "controls_calendar.png"));
}

// The months and years views: every element shows its text, the current
// month or year is outlined in red; the days in the dark design stand out
// from its background.
TEST_F(CalendarCtrlTest, ViewsRendered)
{
    struct View {
        int view;
        UINT first, count, current;
        const char* file;
    };
    const View kViews[] = {
        {CalendarCtrl::kMonths, CalendarCtrl::kCodeMonth + 1, 12, CalendarCtrl::kCodeMonth + 3, "controls_calendar_months.png"},
        {CalendarCtrl::kYears, CalendarCtrl::kCodeYear + 2016, 12, CalendarCtrl::kCodeYear + 2024, "controls_calendar_years.png"},
    };
    for (const View& v : kViews) {
        Show(CDatum(15, 3, 2024), v.view);
        const QImage img = TestDriver::Grab(&m_calendar);
        for (UINT code = v.first; code < v.first + v.count; ++code) {
            const int i = m_calendar.FindHit(code);
            ASSERT_GE(i, 0) << code;
            const CRect r = m_calendar.m_hitRects.GetAt(i);
            CRect inner = r;
            inner.DeflateRect(2, 2);
            EXPECT_FALSE(InkIn(img, inner, m_calendar.m_background).IsRectEmpty()) << code;
            EXPECT_EQ(PixelAt(img, r.CenterPoint().x, r.top), code == v.current ? m_calendar.m_todayColor
                                                                                 : m_calendar.m_background)
                << code;
        }
        EXPECT_TRUE(TestDriver::RenderToPng(&m_calendar, v.file));
    }

    InitDesignTable(false, 5);
    SetDarkDesign();
    CalendarCtrl dark;
    ASSERT_TRUE(dark.Attach(IDC_SECOND, &m_host));
    dark.SetFontSize();
    dark.SetWindowPos(nullptr, 0, 0, dark.m_width, dark.m_height, SWP_NOMOVE | SWP_NOZORDER);
    dark.m_date = CDatum(1, 12, 2024);
    dark.Layout();
    const QImage img = TestDriver::Grab(&dark);
    EXPECT_EQ(PixelAt(img, 1, 1), dark.m_background);
    EXPECT_EQ(dark.m_background, GetDesignColor(4));
    for (UINT day : {1u, 15u, 31u}) {
        const int i = dark.FindHit(day);
        ASSERT_GE(i, 0) << day;
        const COLORREF ink = StrongestInk(img, dark.m_hitRects.GetAt(i), dark.m_background);
        EXPECT_GT(std::abs(Luminance(ink) - Luminance(dark.m_background)), 100) << day;   // readable
    }
    EXPECT_TRUE(TestDriver::RenderToPng(&dark, "controls_calendar_dark.png"));
    dark.DestroyWindow();   // leaves the mouse hook while its object still exists
}

}  // namespace
