// User flow: a closed period refuses a booking. The month closing and the
// daily cash lock each keep the entry dialog open with their message, the
// date field is the one to correct for a future cash date, and nothing is
// stored; a date after the lock books.
#include "EntryFlow.h"

#include "RenderedPicture.h"

#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

#include <QDir>

namespace {

using FlowClosedPeriodTest = EntryFlowTest;

TEST_F(FlowClosedPeriodTest, MonthClosingAndDailyCashLockRefuseWithTheirMessage)
{
    QDir().mkpath(QStringLiteral("png"));
    COptionTable& options = GetOptionTable();
    ASSERT_TRUE(options.SetInt(26, 1));   // month closing
    ASSERT_TRUE(options.SetFestschreibDatum(CDatum(30, 4, 2024)));

    struct Refusal { CString box; bool open = false; int focus = 0; int errorField = -1; QColor field; };
    auto refused = [](Refusal& r, const char* datum, int wantFocus) {
        return [&r, datum, wantFocus](CDialog& d) {
            TestDriver::PushMessageBoxAnswer(IDOK);
            Type(datum, nullptr, "8400", "10,00", "Zu spät");
            TestDriver::PressKey(VK_RETURN);
            ASSERT_TRUE(TestDriver::WaitUntil([] { return !LastBox().IsEmpty(); }));
            ASSERT_TRUE(WaitForFocus(wantFocus)) << FocusId();
            r.box = LastBox();
            r.open = d.IsWindowVisible() != FALSE;
            r.focus = FocusId();
            r.errorField = static_cast<CNewDialog&>(d).m_errorCtrlId;
            // The field to correct, in the colour of a fault.
            const QImage picture = RenderedPng(&d, "png/buchen_edit_refused.png");
            CRect inside;
            d.GetDlgItem(wantFocus)->GetClientRect(&inside);
            r.field = ColourAt(picture, &d, d.GetDlgItem(wantFocus), CPoint(inside.right - 4, inside.Height() / 2));
            TestDriver::PressKey(VK_ESCAPE);
        };
    };

    // In the closed April: message 355 with the closing date; the focus
    // stays where it was (the text).
    Refusal april;
    EXPECT_EQ(EnterBookings({refused(april, "15.04.2024", IDC_BE_TEXT)}), 0);
    EXPECT_NE(april.box.Find("Zeitraum ist bereits abgeschlossen"), -1) << april.box.GetString();
    EXPECT_NE(april.box.Find("30.04.2024"), -1);
    EXPECT_TRUE(april.open);
    EXPECT_TRUE(Buchungen().empty());

    // The daily cash lock up to 10.05.2024: that day is refused the same
    // way; a cash date in the future is refused on the date field.
    ASSERT_TRUE(options.SetInt(26, 0));
    ASSERT_TRUE(options.SetInt(46, 20240101));
    ASSERT_TRUE(options.SetKasseFestschreibBis(CDatum(10, 5, 2024)));
    TestDriver::Reset();
    Refusal locked;
    EXPECT_EQ(EnterBookings({refused(locked, "10.05.2024", IDC_BE_TEXT)}), 0);
    EXPECT_NE(locked.box.Find("Zeitraum ist bereits abgeschlossen"), -1);
    EXPECT_NE(locked.box.Find("10.05.2024"), -1);

    CDatum morgen = GetToday();
    morgen.AddDays(1);
    const CString tomorrow = FormatDatum(morgen);
    TestDriver::Reset();
    Refusal future;
    EXPECT_EQ(EnterBookings({refused(future, tomorrow.GetString(), IDC_BE_DATUM)}), 0);
    EXPECT_NE(future.box.Find("Datum nicht korrekt"), -1) << future.box.GetString();
    EXPECT_EQ(future.focus, IDC_BE_DATUM);
    EXPECT_EQ(future.errorField, IDC_BE_DATUM);
    EXPECT_EQ(future.field, QColor(255, 214, 214));
    EXPECT_NE(april.field, QColor(255, 214, 214));   // no field at fault: the text keeps its colour
    EXPECT_TRUE(Buchungen().empty());

    // The day after the lock books.
    TestDriver::Reset();
    EXPECT_EQ(EnterBookings({[](CDialog&) {
                                 Type("11.05.2024", nullptr, "8400", "10,00", "Danach");
                                 TestDriver::PressKey(VK_RETURN);
                             },
                             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
              1);
    ASSERT_EQ(Buchungen().size(), 1u);
    EXPECT_EQ(Buchungen()[0].m_datum, CDatum(11, 5, 2024));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
