// User flow: a new user clicks "Buchen" on the command bar, books one
// receipt with "Eintragen" and closes the entry with "Schliessen". The keys
// then work on the cash book's list again: Return edits the new booking,
// PageUp steps the period back, Entf asks to delete, none of them goes to
// the command bar.
#include "EntryFlow.h"

#include <typeinfo>

#include <QApplication>
#include <QWidget>

#include "controls/MetroBar.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"

namespace {

using FlowFocusAfterEntryTest = EntryFlowTest;

TEST_F(FlowFocusAfterEntryTest, TheListHasTheKeysAfterTheEntryIsClosed)
{
    // A person's main window is the active one: it has the keys.
    Frame()->GetWidget()->activateWindow();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return QApplication::activeWindow() == Frame()->GetWidget(); }));
    CMetroBarCtrl& bar = Frame()->GetCommandBar()->m_pageHalf;
    TestDriver::Grab(&bar);
    const int buchen = bar.m_buttons.Find(ID_BUCHEN_NEU);
    ASSERT_GE(buchen, 0);
    const CPoint button = bar.m_buttons[buchen].rect.CenterPoint();

    const CDatum heute = GetToday();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        Type(FormatDatum(heute).GetString(), "", "8400", "11,90", "Verkauf");
        TestDriver::Click(d.GetDlgItem(IDOK));   // "Eintragen"
    });
    TestDriver::PushDialogAnswer([](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDCANCEL)); });   // "Schliessen"
    TestDriver::MoveMouse(&bar, button);
    TestDriver::ClickAt(&bar, button);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return Buchungen().size() == 1; }));
    CNewListCtrl6* list = Book()->GetList();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == list; }))
        << "the keys are with " << (CWnd::GetFocus() ? typeid(*CWnd::GetFocus()).name() : "nobody");

    // Return edits the new booking, which is the selected row.
    CString text;
    TestDriver::PushDialogAnswer([&text](CDialog& d) {
        text = d.GetDlgItem(IDC_BE_TEXT)->GetWindowTextString();
        TestDriver::PressKey(VK_ESCAPE);
    });
    TestDriver::PressKey(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !text.IsEmpty(); }));
    EXPECT_EQ(text, "Verkauf");
    EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageCash));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == list; }));

    // Entf asks to delete it (the answer keeps it).
    const int fragen = CountBoxes();
    TestDriver::PushMessageBoxAnswer(IDCANCEL);
    TestDriver::PressKey(VK_DELETE);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CountBoxes() == fragen + 1; }));
    EXPECT_NE(LastBox().Find("l\xF6schen"), -1) << LastBox().GetString();
    EXPECT_EQ(Buchungen().size(), 1u);

    // The box gone, the keys are the list's again: PageUp steps the period back.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == list; }));
    const CDatum von = GetReportZeitraum().GetFrom();
    TestDriver::PressKey(VK_PRIOR);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom().IsBefore(von); }));
    EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageCash));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
