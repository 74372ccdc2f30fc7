// User flow: a date typed wrong into the entry dialog. Leaving the field
// refuses it with a message and keeps the focus on it; OK pressed in the
// field refuses it again (said once is enough); nothing is booked on
// another day. Mended, the booking is stored with that date.
#include "EntryFlow.h"

namespace {

using FlowTypedDateTest = EntryFlowTest;

int CountBoxes()
{
    int n = 0;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        n += e.kind == TestDriver::ModalKind::MessageBox;
    return n;
}

TEST_F(FlowTypedDateTest, ADateThatIsNoneIsRefusedNeverChanged)
{
    for (const char* typed : {"32.12.2023", "1x.12.2023", "31.11.2023"}) {
        TestDriver::Reset();
        int boxesAtTab = 0, boxesAtOk = 0;
        bool focusAfterTab = false, focusAfterOk = false;
        CString shownAfterTab, message;
        TestDriver::PushMessageBoxAnswer(IDOK);   // leaving the field
        const int stored = EnterBookings(
            {[&](CDialog& d) {
                 ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                 TestDriver::TypeText(nullptr, typed);
                 TestDriver::PressKey(VK_TAB);
                 ASSERT_TRUE(TestDriver::WaitUntil([] { return CountBoxes() == 1; }));
                 message = LastBox();
                 focusAfterTab = WaitForFocus(IDC_BE_DATUM);
                 shownAfterTab = d.GetDlgItem(IDC_BE_DATUM)->GetWindowTextString();
                 boxesAtTab = CountBoxes();
                 TestDriver::PressKey(VK_RETURN);   // OK: refused as well
                 TestDriver::ProcessEvents();
                 focusAfterOk = WaitForFocus(IDC_BE_DATUM) && d.IsWindowVisible();
                 boxesAtOk = CountBoxes();
                 // The refused text is selected: typing replaces it.
                 TestDriver::TypeText(nullptr, "30.11.2023");
                 TestDriver::PressKey(VK_TAB);
                 ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG)) << FocusId();
                 TestDriver::PressKey(VK_TAB);
                 ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
                 TestDriver::TypeText(nullptr, "8400");
                 TestDriver::PressKey(VK_TAB);
                 ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG));
                 TestDriver::TypeText(nullptr, "11,90");
                 TestDriver::PressKey(VK_RETURN);
             },
             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }});
        EXPECT_EQ(boxesAtTab, 1) << typed;
        EXPECT_NE(message.Find(Utf8ToCp1252("Kein gültiges Datum").c_str()), -1) << typed;
        EXPECT_NE(message.Find(typed), -1) << typed;
        EXPECT_TRUE(focusAfterTab) << typed;
        EXPECT_EQ(shownAfterTab, typed);   // not 31.12.2023, not today
        EXPECT_EQ(boxesAtOk, 1) << typed;
        EXPECT_TRUE(focusAfterOk) << typed;
        ASSERT_EQ(stored, 1) << typed;
        const CBuchung b = Buchungen().back();
        EXPECT_EQ(b.m_datum, CDatum(30, 11, 2023)) << typed;
        EXPECT_EQ(b.m_gegenkonto, 8400) << typed;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << typed;
    }
    EXPECT_EQ(Buchungen().size(), 3u);
}

}  // namespace
