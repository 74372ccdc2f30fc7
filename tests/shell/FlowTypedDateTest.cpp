// User flow: a date typed wrong into the entry dialog. Leaving the field
// refuses it with a message and keeps the focus on it; OK pressed in the
// field refuses it again (said once is enough); nothing is booked on
// another day. Mended, the booking is stored with that date. Cancel leaves
// without a word.
#include "EntryFlow.h"

#include "controls/NewListCtrl6.h"
#include "foundation/Zeitraum.h"
#include "shell/UniHbciKontoDlg.h"

namespace {

using FlowTypedDateTest = EntryFlowTest;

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

// Cancel closes without a check and changes nothing: a date that is none,
// or an amount typed with a minus sign (which leaving the field would take
// as the other type), left by Escape or by a click on "Schliessen" /
// "Abbrechen", in a new booking and in a stored one.
TEST_F(FlowTypedDateTest, CancelClosesWithoutACheck)
{
    CBuchung stored;
    stored.Init();
    stored.m_datum = CDatum(2, 5, 2024);
    stored.m_finanzkonto = m_kasse;
    stored.m_gegenkonto = 8400;
    stored.m_betrag = 5000;
    stored.m_text = "Verkauf";
    ASSERT_TRUE(GetMainStore().InsertRecord(stored, true));
    GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
    Book()->FillList();
    struct Case { bool edit; int field; const char* typed; bool escape; };
    const Case kCases[] = {{false, IDC_BE_DATUM, "32.12.2023", true},  {false, IDC_BE_DATUM, "32.12.2023", false},
                           {true, IDC_BE_DATUM, "1x.12.2023", true},   {true, IDC_BE_DATUM, "1x.12.2023", false},
                           {false, IDC_BE_BETRAG, "-5,00", true},      {true, IDC_BE_BETRAG, "-5,00", false}};
    for (const Case& c : kCases) {
        TestDriver::Reset();
        AusgabeGewaehlt = 0;
        bool closed = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            d.GotoDlgCtrl(d.GetDlgItem(c.field));
            ASSERT_TRUE(WaitForFocus(c.field));
            TestDriver::PressKey('A', false, true);
            TestDriver::TypeText(nullptr, c.typed);
            if (c.escape)
                TestDriver::PressKey(VK_ESCAPE);
            else
                TestDriver::Click(d.GetDlgItem(IDCANCEL));
            closed = TestDriver::WaitUntil([&] { return !d.IsWindowVisible(); });
            if (!closed)
                d.EndDialog(IDCANCEL);
        });
        const size_t before = Buchungen().size();
        if (c.edit) {
            CNewListCtrl6* list = Book()->GetList();
            int row = -1;
            for (int r = 0; r < list->m_store.GetRowCount(); ++r)
                row = list->GetRowData(r) == stored.GetId() ? r : row;
            ASSERT_GT(row, 0);
            list->SetFocus();
            list->SelectOnly(row);
            Book()->SendMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
        } else {
            Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        }
        EXPECT_TRUE(closed) << c.typed << c.escape;
        EXPECT_EQ(CountBoxes(), 0) << c.typed << c.escape << " " << LastBox().GetString();
        EXPECT_EQ(AusgabeGewaehlt, 0) << c.typed << c.escape;
        const std::vector<CBuchung> all = Buchungen();
        ASSERT_EQ(all.size(), before) << c.typed << c.escape;
        CBuchung again;
        ASSERT_TRUE(GetMainStore().LoadRecord(again, stored.GetId()));
        EXPECT_EQ(again.m_datum, stored.m_datum) << c.typed << c.escape;
        EXPECT_EQ(again.m_betrag, stored.m_betrag) << c.typed << c.escape;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.typed << c.escape;
    }
}

// The bank account's set-up shares the date field: a start date that is
// none, the user in the bank code field, Escape or "Abbrechen" - closed
// without a word.
TEST_F(FlowTypedDateTest, TheBankSetUpIsCancelledWithoutACheck)
{
    for (bool escape : {true, false}) {
        TestDriver::Reset();
        bool closed = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            d.GotoDlgCtrl(d.GetDlgItem(IDC_HBCI_AB));
            ASSERT_TRUE(WaitForFocus(IDC_HBCI_AB));
            TestDriver::PressKey('A', false, true);
            TestDriver::TypeText(nullptr, "31.2.");
            d.GotoDlgCtrl(d.GetDlgItem(IDC_HBCI_BLZ));
            ASSERT_TRUE(WaitForFocus(IDC_HBCI_BLZ));
            TestDriver::TypeText(nullptr, "100");
            if (escape)
                TestDriver::PressKey(VK_ESCAPE);
            else
                TestDriver::Click(d.GetDlgItem(IDCANCEL));
            closed = TestDriver::WaitUntil([&] { return !d.IsWindowVisible(); });
            if (!closed)
                d.EndDialog(IDCANCEL);
        });
        CUniHbciKontoDlg dlg(Frame());
        const CDatum ab = dlg.m_abrufAb;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << escape;
        EXPECT_TRUE(closed) << escape;
        EXPECT_EQ(CountBoxes(), 0) << escape << " " << LastBox().GetString();
        EXPECT_EQ(dlg.m_abrufAb, ab) << escape;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << escape;
    }
}

}  // namespace
