// User flow: a field that is opened for input or entered with Tab has its
// whole text selected, so what the user types replaces it. The entry
// dialog's date when it opens and after each booking, the search term the
// search dialog proposes, and a field reached with Tab.
#include "EntryFlow.h"

#include "PostedMessages.h"
#include "cashbook/BuchungSuche.h"
#include "store/OptionItem.h"
#include "resources/resource.h"

namespace {

using FlowSelectedFieldTest = EntryFlowTest;

/// The focused field's text and whether all of it is selected.
struct FocusedText {
    int id = 0;
    CString text;
    bool allSelected = false;
};

// Asks the focused window itself through EM_GETSEL, so it serves both the entry and the search
// dialog. Without a focus the defaults come back: id 0, empty text, not selected.
FocusedText ReadFocused()
{
    FocusedText f;
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return f;
    f.id = focus->GetDlgCtrlID();
    f.text = focus->GetWindowTextString();
    DWORD a = 0, b = 0;
    focus->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The selection must run from 0 to the text's length: for "Miete" a is 0 and b is 5. An empty
    // field would give 0 and 0 and match too, so it is ruled out first.
    f.allSelected = !f.text.IsEmpty() && a == 0 && int(b) == f.text.GetLength();
    return f;
}

// TEST_P needs a fixture with a parameter, here the value stored in OPT_BELEG_AUTOMATISCH.
class FlowSelectedDateTest : public EntryFlowTest, public ::testing::WithParamInterface<int>
{
};

// With and without automatic receipt numbers: the number is filled in after the dialog opened.
TEST_P(FlowSelectedDateTest, TheDateIsSelectedWhenTheEntryOpensAndAfterEachBooking)
{
    ASSERT_TRUE(GetOptionTable().SetInt(OPT_BELEG_AUTOMATISCH, GetParam()));
    std::vector<FocusedText> seen;
    CString typedOver;
    auto book = [&](const char* datum, const char* betrag) {
        // datum and betrag are copied because this step runs after book() has returned; seen and
        // typedOver outlive it and are shared by reference.
        return [&, datum, betrag](CDialog&) {
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM)) << FocusId();
            // The selection is read once the posted messages are through, so that a late change to
            // it is seen too.
            ASSERT_TRUE(WaitForPostedMessages());
            seen.push_back(ReadFocused());
            // Typed without clearing the field first: the date comes out right only if the
            // proposed one was selected.
            TestDriver::TypeText(nullptr, datum);
            // Each booking overwrites this, so the check at the end sees the second one's date.
            typedOver = CWnd::GetFocus()->GetWindowTextString();
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG));
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
            TestDriver::TypeText(nullptr, "8400");
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG));
            TestDriver::TypeText(nullptr, betrag);
            TestDriver::PressKey(VK_RETURN);
        };
    };
    EXPECT_EQ(EnterBookings({book("02.05.2024", "10,00"), book("03.05.2024", "20,00"),
                             [&](CDialog&) {
                                 // The third dialog only shows the state after the second booking;
                                 // closed with Escape it stores nothing, hence 2 bookings but 3
                                 // readings.
                                 ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
                                 ASSERT_TRUE(WaitForPostedMessages());
                                 seen.push_back(ReadFocused());
                                 TestDriver::PressKey(VK_ESCAPE);
                             }}),
              2);
    // An ASSERT inside a step leaves only that step, so the count is checked before the readings
    // are used.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].id, IDC_BE_DATUM) << i;
        EXPECT_FALSE(seen[i].text.IsEmpty()) << i;
        EXPECT_TRUE(seen[i].allSelected) << i << " " << seen[i].text.GetString();
    }
    EXPECT_EQ(typedOver, "03.05.2024");
    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].GetDatum().FormatDotted(), "03.05.2024");
}

INSTANTIATE_TEST_SUITE_P(ReceiptNumbers, FlowSelectedDateTest, ::testing::Values(0, 1));

TEST_F(FlowSelectedFieldTest, TheSearchDialogProposesTheLastTermSelected)
{
    // The search object outlives a single search, so a term left in it would be proposed here.
    GetBuchungSuche().Reset();
    std::vector<FocusedText> seen;
    auto search = [&](const char* what) {
        TestDriver::PushDialogAnswer([&, what](CDialog& d) {
            ASSERT_TRUE(TestDriver::WaitUntil([] { return CWnd::GetFocus() != nullptr; }));
            seen.push_back(ReadFocused());
            TestDriver::TypeText(nullptr, what);
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        CWnd* page = Frame()->GetShownPage();
        Frame()->SetActiveWindow();
        ASSERT_TRUE(TestDriver::WaitUntil([page] { return IsInActiveWindow(page) != FALSE; }));
        TestDriver::PressKey('F', false, true, false, page);
        ASSERT_TRUE(WaitForPostedMessages());
    };
    search("Miete");
    // The second search starts from the cash book again, not from the page the first one led to.
    Command(32782);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Book() != nullptr; }));
    search("Porto");
    ASSERT_EQ(seen.size(), 2u);
    // Only the second reading is checked: after the reset the first dialog has no earlier term to
    // propose.
    EXPECT_EQ(seen[1].id, IDC_SUCHEN_TEXT);
    EXPECT_EQ(seen[1].text, "Miete");
    EXPECT_TRUE(seen[1].allSelected);
    // Exactly "Porto", with nothing left of "Miete", shows that typing replaced the proposal.
    EXPECT_EQ(GetBuchungSuche().m_suchtext, "Porto");
    GetBuchungSuche().Reset();
}

}  // namespace
