/*
 * Queues answers in the test driver before calling EditDialog or ShowMenu, since those calls
 * return only once the dialog or menu is done. A queued lambda receives the open dialog, types,
 * clicks and ends it; the test then compares the CZeitraum with the expected dates, open end and
 * kind. The fixture sets up the driver, the design table, the date format and the period user
 * interface that the tests share. Tests whose result hangs on today pin the clock first. Tests
 * that expect or forbid messages swap in their own message handler, collect the texts in a local
 * vector and put the old handler back.
 */
#include "data/dialogs_test.h"

#include "controls/DesignTable.h"
#include "controls/PopupCmdList.h"
#include "dialogs/UniCalendarDlg.h"
#include "dialogs/UniZeitraumDlg.h"
#include "dialogs/ZeitraumUi.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"
#include "tests/foundation/TestClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ZeitraumDialogTest : public ::testing::Test
{
protected:
    // TearDown takes back only the user interface and the design table; the driver and the date
    // format get their starting state here, before each test.
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        // The texts expected below, such as "01.01.2024" and "12.03.2024", are written in this
        // format.
        SetDatumFormat(0);
        InstallZeitraumUi();
    }
    void TearDown() override
    {
        // An empty set of functions removes the dialog and the menu again; WithoutUserInterface
        // makes the same call to check that nothing is chosen then.
        SetZeitraumUi({});
        ResetDesignTable();
    }
};

// Reads the control at the moment of the call, so it can be polled inside WaitUntil. The id must
// exist in the dialog, as the control is used without a null check.
CString Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

// Each kind of period can be chosen by typing its two dates, or with the
// box "Alles bis heute anzeigen" for an open end.
TEST_F(ZeitraumDialogTest, EachKindFromTheDialog)
{
    PinnedClock clock(2024, 3, 15, 10, 0);
    // The two texts to type, then what the period must hold afterwards. The open end expects an
    // unset CDatum as its end, because its "Bis" text is empty.
    struct Case {
        const char* von;
        const char* bis;
        bool allUntilToday;
        CDatum from, to;
        // Follows from the two dates: 1.4. to 30.6. is a quarter, but 1.5. to 31.7., also three
        // whole months, is kOther.
        CZeitraum::Kind kind;
    };
    const Case kCases[] = {
        {"1.3.2024", "31.3.2024", false, CDatum(1, 3, 2024), CDatum(31, 3, 2024), CZeitraum::kMonth},
        {"5.3.2024", "20.3.2024", false, CDatum(5, 3, 2024), CDatum(20, 3, 2024), CZeitraum::kPartOfMonth},
        {"7.3.2024", "7.3.2024", false, CDatum(7, 3, 2024), CDatum(7, 3, 2024), CZeitraum::kDay},
        {"1.4.2024", "30.6.2024", false, CDatum(1, 4, 2024), CDatum(30, 6, 2024), CZeitraum::kQuarter},
        {"1.1.2023", "31.12.2023", false, CDatum(1, 1, 2023), CDatum(31, 12, 2023), CZeitraum::kYear},
        {"1.5.2024", "31.7.2024", false, CDatum(1, 5, 2024), CDatum(31, 7, 2024), CZeitraum::kOther},
        {"15.12.2023", "15.1.2024", false, CDatum(15, 12, 2023), CDatum(15, 1, 2024), CZeitraum::kAcrossYears},
        {"1.1.2024", "", true, CDatum(1, 1, 2024), CDatum(), CZeitraum::kFromStart},
        {"0103", "310324", false, CDatum(1, 3, 2024), CDatum(31, 3, 2024), CZeitraum::kMonth},   // short forms
    };
    for (const Case& c : kCases) {
        CZeitraum z;
        z.SetFollowToday(true);   // offers the box
        // Queued before EditDialog opens the dialog. Capturing c by reference is fine because the
        // lambda runs during the EditDialog call of the same pass.
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            d.SetDlgItemText(IDC_ZR_VON, c.von);
            d.SetDlgItemText(IDC_ZR_BIS, c.bis);
            if (c.allUntilToday) {
                EXPECT_TRUE(d.GetDlgItem(IDC_ZR_BIS_HEUTE)->IsWindowVisible());
                TestDriver::Click(d.GetDlgItem(IDC_ZR_BIS_HEUTE));
                // The box tells the dialog by a posted command.
                EXPECT_TRUE(TestDriver::WaitUntil([&] { return !d.GetDlgItem(IDC_ZR_BIS)->IsWindowEnabled(); }));
            }
            // Posted, not sent, so the lambda returns before the dialog handles OK and closes.
            d.PostMessage(WM_COMMAND, IDOK);
        });
        ASSERT_TRUE(z.EditDialog(nullptr)) << c.von;
        EXPECT_EQ(z.GetFrom(), c.from) << c.von;
        EXPECT_EQ(z.GetTo(), c.to) << c.von;
        EXPECT_EQ(z.IsOpenEnd(), c.allUntilToday) << c.von;
        EXPECT_EQ(z.GetKind(), c.kind) << c.von;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The box shows the period's state and switches the "Bis" edit; Cancel
// changes nothing; an unreadable start keeps the old one, an empty end
// empties it.
TEST_F(ZeitraumDialogTest, BoxCancelAndUnreadableTexts)
{
    PinnedClock clock(2024, 3, 15, 10, 0);
    CZeitraum z;
    // The period has an end date and an open end as well, so the dialog must open with the box set
    // and "Bis" disabled.
    z.InitDMY(1, 1, 2024, 15, 3, 2024);
    z.SetFollowToday(true);
    z.SetOpenEnd(true);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(Text(d, IDC_ZR_VON), "01.01.2024");
        EXPECT_FALSE(d.GetDlgItem(IDC_ZR_BIS)->IsWindowEnabled());
        TestDriver::Click(d.GetDlgItem(IDC_ZR_BIS_HEUTE));
        // The click takes effect through a posted command, so the state is awaited rather than
        // read at once.
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_ZR_BIS)->IsWindowEnabled() != FALSE; }));
        EXPECT_EQ(d.GetDlgItem(IDC_ZR_BIS_HEUTE)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "dialogs_zeitraum.png"));
        // The end, editable again, shows its date on the window colour.
        const QImage shown = TestDriver::Grab(&d);
        // The grabbed picture shows the whole dialog, so the field's rectangle is needed in the
        // dialog's client coordinates; shrinking it by 4 keeps the border out of the ink count.
        CRect bis = ClientRectOf(&d, d.GetDlgItem(IDC_ZR_BIS));
        bis.DeflateRect(4, 4);
        // Close to the right end at mid height, beyond the short date, only the background may
        // show.
        EXPECT_EQ(PixelAt(shown, bis.right - 2, bis.CenterPoint().y), RGB(255, 255, 255));
        EXPECT_GT(InkIn(shown, bis, RGB(255, 255, 255)), 0);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    // Copied before the dialog opens. The lambda switches the box off and then cancels, so
    // equality afterwards shows that the switch was not written back.
    const CZeitraum before = z;
    EXPECT_FALSE(z.EditDialog(nullptr));
    EXPECT_EQ(z, before);

    z.SetFollowToday(false);
    z.SetOpenEnd(false);
    std::vector<CString> messages;
    // Stands in for the message box: it keeps the text and answers OK at once. It refers to the
    // local vector, so the old handler must be back before the test ends.
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        messages.push_back(html);
        return IDOK;
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_ZR_BIS_HEUTE)->IsWindowVisible());   // not offered
        d.SetDlgItemText(IDC_ZR_VON, "Anfang");
        d.SetDlgItemText(IDC_ZR_BIS, "");
        // Sent, not posted: the refusal has to be over when the next lines look at the dialog, the
        // message and the focus.
        d.SendMessage(WM_COMMAND, IDOK);
        // Refused with a message: the dialog stays with the start to mend.
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_ZR_VON));
        d.SetDlgItemText(IDC_ZR_VON, "1.2.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(z.EditDialog(nullptr));
    SetHtmlMessageHandler(old);
    EXPECT_EQ(z.GetFrom(), CDatum(1, 2, 2024));
    EXPECT_FALSE(z.GetTo().IsSet());
    // An ASSERT, because the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("'Anfang' ist kein g\xFCltiges Datum"), -1);
}

// Leaving a date edit shows the date as it was read; a day its month has
// not is refused with a message and keeps the focus, never made the 29th.
TEST_F(ZeitraumDialogTest, TypedDateIsShownAsRead)
{
    PinnedClock clock(2024, 3, 15, 10, 0);
    std::vector<CString> messages;
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        messages.push_back(html);
        return IDOK;
    });
    CZeitraum z;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.GetDlgItem(IDC_ZR_VON)->SetFocus();
        // The text has no year; the pinned 2024 is a leap year, so the 29th exists and the field
        // must show 29.02.2024.
        d.SetDlgItemText(IDC_ZR_VON, "29.2.");
        // Setting the text does not leave the field. Moving the focus to "Bis" does, and that
        // starts the reading of "Von".
        d.GetDlgItem(IDC_ZR_BIS)->SetFocus();
        EXPECT_EQ(Text(d, IDC_ZR_VON), "29.02.2024");
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_ZR_BIS));
        EXPECT_TRUE(messages.empty());

        d.GetDlgItem(IDC_ZR_VON)->SetFocus();
        d.SetDlgItemText(IDC_ZR_VON, "31.2.");
        d.GetDlgItem(IDC_ZR_BIS)->SetFocus();
        // The refused text stays as typed, and the focus comes back from "Bis" to "Von".
        EXPECT_EQ(Text(d, IDC_ZR_VON), "31.2.");
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_ZR_VON));
        // Exactly one message: handing the focus back must not set off a second check.
        EXPECT_EQ(messages.size(), 1u);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    z.EditDialog(nullptr);
    SetHtmlMessageHandler(old);
}

// Cancel with a date that is none in the field closes without a check:
// no message, whether Escape is pressed in the field or "Abbrechen" is
// clicked, and the period stays as it was.
TEST_F(ZeitraumDialogTest, CancelWithADateThatIsNoneSaysNothing)
{
    PinnedClock clock(2024, 3, 15, 10, 0);
    std::vector<CString> messages;
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        messages.push_back(html);
        return IDOK;
    });
    struct Case { int field; bool escape; };
    // Both date fields, each left once by Escape and once by the Cancel button. The button takes
    // the focus from the field, which is the way a check could slip in.
    const Case kCases[] = {{IDC_ZR_VON, true}, {IDC_ZR_VON, false}, {IDC_ZR_BIS, true}, {IDC_ZR_BIS, false}};
    for (const Case& c : kCases) {
        CZeitraum z;
        z.InitDMY(1, 1, 2024, 31, 1, 2024);
        const CZeitraum before = z;
        bool open = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            d.GotoDlgCtrl(d.GetDlgItem(c.field));
            // The typing that follows goes through the driver and names no control, so the field
            // must have the focus first.
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == d.GetDlgItem(c.field); }));
            TestDriver::PressKey('A', false, true);
            TestDriver::TypeText(nullptr, "31.2.");
            if (c.escape)
                TestDriver::PressKey(VK_ESCAPE);
            else
                TestDriver::Click(d.GetDlgItem(IDCANCEL));
            TestDriver::ProcessEvents();
            open = d.IsWindowVisible() != FALSE;
            // Should Cancel have been held up, the dialog is ended here so that EditDialog
            // returns; the test then fails on the open flag instead of waiting forever.
            if (open)
                d.EndDialog(IDCANCEL);
        });
        EXPECT_FALSE(z.EditDialog(nullptr)) << c.field << c.escape;
        EXPECT_FALSE(open) << c.field << c.escape;
        EXPECT_EQ(z, before) << c.field << c.escape;
        EXPECT_TRUE(messages.empty()) << c.field << c.escape << (messages.empty() ? "" : messages[0].GetString());
        // Keeps a message from one case from failing the next ones too.
        messages.clear();
    }
    SetHtmlMessageHandler(old);
}

// A month from the menu sets the whole month (29 days in February of a leap
// year), clears the open end and ends the dialog.
TEST_F(ZeitraumDialogTest, MonthMenuEndsTheDialog)
{
    // year is the pinned current year, not the year of the month chosen: "April 2024" is picked in
    // March 2025.
    struct Case {
        int year;
        const char* item;
        CDatum from, to;
    };
    const Case kCases[] = {
        {2024, "Februar 2024", CDatum(1, 2, 2024), CDatum(29, 2, 2024)},
        {2025, "Februar 2025", CDatum(1, 2, 2025), CDatum(28, 2, 2025)},
        {2025, "April 2024", CDatum(1, 4, 2024), CDatum(30, 4, 2024)},   // eleven months back
    };
    for (const Case& c : kCases) {
        PinnedClock clock(c.year, 3, 15, 10, 0);
        CZeitraum z;
        z.SetFollowToday(true);
        z.SetOpenEnd(true);
        TestDriver::PushPopupMenuChoice(c.item);
        // The click opens the popup menu, which takes the choice queued above. No OK is posted, so
        // EditDialog returns true only if the month itself ends the dialog.
        TestDriver::PushDialogAnswer([](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDC_ZR_MONAT_MENU)); });
        EXPECT_TRUE(z.EditDialog(nullptr)) << c.item;
        EXPECT_EQ(z.GetFrom(), c.from) << c.item;
        EXPECT_EQ(z.GetTo(), c.to) << c.item;
        EXPECT_FALSE(z.IsOpenEnd());
        EXPECT_EQ(z.GetKind(), CZeitraum::kMonth);
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// In January the menu runs from February of the year before, with one
// separator before January.
TEST_F(ZeitraumDialogTest, MonthMenuInJanuary)
{
    PinnedClock clock(2025, 1, 10, 10, 0);
    CPopupCmdList list;
    CUniZeitraumDlg::BuildMonthMenu(list);
    // Twelve months and one separator: February to December 2024 take the indexes 0 to 10, the
    // separator 11 and January 2025 12.
    ASSERT_EQ(list.GetCount(), 13);
    EXPECT_EQ(list.m_texts.GetAt(0), "Februar 2024");
    EXPECT_EQ(list.m_values.GetAt(0), CUniZeitraumDlg::kFirstMonthCommand);
    EXPECT_EQ(list.m_values.GetAt(11), CPopupCmdList::kSeparator);
    EXPECT_EQ(list.m_texts.GetAt(12), "Januar 2025");
    EXPECT_EQ(list.m_values.GetAt(12), CUniZeitraumDlg::kLastMonthCommand);
}

// The calendar buttons pick a date for "Von" and "Bis".
TEST_F(ZeitraumDialogTest, CalendarButtons)
{
    PinnedClock clock(2024, 3, 15, 10, 0);
    CZeitraum z;
    z.InitDMY(1, 3, 2024, 31, 3, 2024);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        // Queued inside the outer answer, just before the click that opens the calendar. The cast
        // below holds only because the calendar is the next dialog to open.
        TestDriver::PushDialogAnswer([](CDialog& pick) {
            CalendarCtrl& c = static_cast<UniCalendarDlg&>(pick).m_calendar;
            // The calendar opens on the date already standing in "Bis".
            EXPECT_EQ(c.m_date, CDatum(31, 3, 2024));
            TestDriver::ClickAt(&c, c.m_hitRects.GetAt(c.FindHit(12)).CenterPoint());
        });
        TestDriver::Click(d.GetDlgItem(IDC_ZR_KAL_BIS));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_ZR_BIS) == "12.03.2024"; }));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_ZR_BIS));
        TestDriver::PushDialogResult(IDCANCEL);   // the next pick is cancelled
        TestDriver::Click(d.GetDlgItem(IDC_ZR_KAL_VON));
        // The cancelled pick must leave the text of "Von" alone.
        EXPECT_EQ(Text(d, IDC_ZR_VON), "01.03.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(z.EditDialog(nullptr));
    EXPECT_EQ(z.GetFrom(), CDatum(1, 3, 2024));
    EXPECT_EQ(z.GetTo(), CDatum(12, 3, 2024));
    EXPECT_EQ(z.GetKind(), CZeitraum::kPartOfMonth);
}

// The period menu returns the chosen period through the test driver.
TEST_F(ZeitraumDialogTest, PeriodMenu)
{
    // Today is a 31st, while April and June have 30 days, so these months are checked from a day
    // they do not have.
    PinnedClock clock(2024, 5, 31, 10, 0);
    CDialog page;   // the menu's owner
    ASSERT_TRUE(page.Create(IDD_DLG_PLAIN, nullptr));
    const int all = kZeitraumMenuQuarters | kZeitraumMenuDialog | kZeitraumMenuAll;
    struct Case {
        const char* item;
        CDatum from, to;
        bool openEnd;
        CZeitraum::Kind kind;
    };
    // The current month gets an open end, yet the current quarter runs to its last day, 30.6.2024.
    // "Alles" keeps the dates set by InitDMY below and only opens the end.
    const Case kCases[] = {
        {"Mai 2024", CDatum(1, 5, 2024), CDatum(31, 5, 2024), true, CZeitraum::kFromStart},   // ends today
        {"April 2024", CDatum(1, 4, 2024), CDatum(30, 4, 2024), false, CZeitraum::kMonth},
        {"Juni 2023", CDatum(1, 6, 2023), CDatum(30, 6, 2023), false, CZeitraum::kMonth},
        {"2. Quartal 2024", CDatum(1, 4, 2024), CDatum(30, 6, 2024), false, CZeitraum::kQuarter},
        {"4. Quartal 2023", CDatum(1, 10, 2023), CDatum(31, 12, 2023), false, CZeitraum::kQuarter},
        {"2022", CDatum(1, 1, 2022), CDatum(31, 12, 2022), false, CZeitraum::kYear},
        {"Alles", CDatum(1, 1, 2020), CDatum(31, 1, 2020), true, CZeitraum::kFromStart},
    };
    for (const Case& c : kCases) {
        CZeitraum z;
        z.InitDMY(1, 1, 2020, 31, 1, 2020);
        z.SetFollowToday(true);
        TestDriver::PushPopupMenuChoice(c.item);
        EXPECT_TRUE(z.ShowMenu(&page, all, 100, 100)) << c.item;
        EXPECT_EQ(z.GetFrom(), c.from) << c.item;
        EXPECT_EQ(z.GetTo(), c.to) << c.item;
        EXPECT_EQ(z.IsOpenEnd(), c.openEnd) << c.item;
        EXPECT_EQ(z.GetKind(), c.kind) << c.item;
    }

    // The dialog entry opens the period dialog, whose answer counts.
    CZeitraum z;
    // Two answers for one call: the menu choice opens the period dialog, and the lambda then fills
    // it in.
    TestDriver::PushPopupMenuChoice("Zeitraum w\xE4hlen");
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_ZR_VON, "1.1.2024");
        d.SetDlgItemText(IDC_ZR_BIS, "31.12.2024");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(z.ShowMenu(&page, all, 0, 0));
    EXPECT_EQ(z.GetKind(), CZeitraum::kYear);

    // A closed menu chooses nothing.
    const CZeitraum before = z;
    // 0 is the command of a popup menu closed without a choice.
    TestDriver::PushPopupMenuAnswer(0);
    EXPECT_FALSE(z.ShowMenu(&page, all, 0, 0));
    EXPECT_EQ(z, before);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    // The owner was made with Create and is not ended by any queued answer, so the test destroys
    // it.
    page.DestroyWindow();
}

// Without the user interface installed, nothing is chosen.
TEST_F(ZeitraumDialogTest, WithoutUserInterface)
{
    SetZeitraumUi({});
    CZeitraum z;
    const CZeitraum before = z;
    EXPECT_FALSE(z.EditDialog(nullptr));
    EXPECT_FALSE(z.ShowMenu(nullptr, kZeitraumMenuDialog, 0, 0));
    EXPECT_EQ(z, before);
    // Neither call may open anything: false alone would also come from a cancelled dialog.
    EXPECT_TRUE(TestDriver::Shown().empty());
}

}  // namespace
