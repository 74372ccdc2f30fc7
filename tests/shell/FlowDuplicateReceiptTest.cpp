// User flow: a receipt number already in use. The question appears in its
// own dialog; "Abbrechen" keeps the entry dialog open with the receipt
// field focused and stores nothing; "Doppelt verwenden" books the number a
// second time.
#include "EntryFlow.h"

#include "RenderedPicture.h"
#include "resources/resource.h"

#include <QDir>

namespace {

using FlowDuplicateReceiptTest = EntryFlowTest;

// The three EnterBookings calls build on each other: the first stores receipt 5, the second is
// cancelled at the question, and the third repeats that entry and confirms it. Each call returns
// how many bookings it added, hence 1, 0 and 1.
TEST_F(FlowDuplicateReceiptTest, TheQuestionKeepsTheEntryOpenOnTheReceipt)
{
    QDir().mkpath(QStringLiteral("png"));
    EXPECT_EQ(EnterBookings({[](CDialog&) {
                                 Type("02.05.2024", "5", "8400", "119,00", "Verkauf");
                                 TestDriver::PressKey(VK_RETURN);
                             },
                             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
              1);

    // Filled by the handlers while EnterBookings runs and checked afterwards. The start values
    // differ from the expected ones, so a handler that never ran fails the checks.
    UINT asked = 0;
    CString question;
    bool open = false;
    int focus = 0, errorField = 0;
    CString beleg;
    EXPECT_EQ(EnterBookings({[&](CDialog& d) {
                                 Type("03.05.2024", "5", "8400", "20,00", "Noch ein Verkauf");
                                 // The second handler answers the question this key raises, so
                                 // what follows sees the entry dialog after the cancel. It must be
                                 // read before Escape closes that dialog.
                                 TestDriver::PressKey(VK_RETURN);   // the question, below
                                 ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG)) << FocusId();
                                 open = d.IsWindowVisible() != FALSE;
                                 focus = FocusId();
                                 errorField = static_cast<CNewDialog&>(d).m_errorCtrlId;
                                 beleg = d.GetDlgItem(IDC_BE_BELEG)->GetWindowTextString();
                                 TestDriver::PressKey(VK_ESCAPE);
                             },
                             [&](CDialog& q) {
                                 asked = q.m_nIDTemplate;
                                 // Read and drawn before the click on Cancel, which ends the
                                 // question.
                                 question = q.GetDlgItem(IDC_BELEG_DOPPELT_TEXT)->GetWindowTextString();
                                 const QImage picture = RenderedPng(&q, "png/beleg_doppelt_flow.png");
                                 ExpectDialogPicture(picture, q);
                                 TestDriver::Click(q.GetDlgItem(IDCANCEL));
                             }}),
              0);
    EXPECT_EQ(asked, UINT(IDD_BELEG_DOPPELT));
    EXPECT_NE(question.Find("Belegnummer wird bereits verwendet"), -1);
    EXPECT_TRUE(open);
    EXPECT_EQ(focus, IDC_BE_BELEG);
    EXPECT_EQ(errorField, IDC_BE_BELEG);
    EXPECT_EQ(beleg, "5");
    EXPECT_EQ(Buchungen().size(), 1u);

    // Enter in the question: the number is used twice.
    EXPECT_EQ(EnterBookings({[](CDialog&) {
                                 // Three handlers this time: the entry, its question, and the
                                 // fresh entry dialog that follows a stored booking, which Escape
                                 // closes.
                                 Type("03.05.2024", "5", "8400", "20,00", "Noch ein Verkauf");
                                 TestDriver::PressKey(VK_RETURN);
                             },
                             [](CDialog& q) { TestDriver::PressKey(VK_RETURN, false, false, false, &q); },
                             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
              1);
    const std::vector<CBuchung> all = Buchungen();
    // Stops here on a wrong count, since the lines below index both bookings.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].m_belegnummer, 5);
    EXPECT_EQ(all[1].m_belegnummer, 5);
    // 20,00 is held as 2000 hundredths; the first booking's 119,00 would be 11900, so this is the
    // second entry.
    EXPECT_EQ(all[1].m_betrag, 2000);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
