// User flow: a receipt number typed with a letter ("B1") into the entry
// dialog, wherever it opens - a new cash booking, a booking edited, a bank
// transaction booked. Leaving the field refuses it with a message and keeps
// it as typed; OK refuses it as well (said once is enough); nothing is
// stored without or with another number. Mended, the booking keeps that
// number.
#include "EntryFlow.h"
#include "RenderedPicture.h"

#include "controls/AutoComboBox2.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/UniBoxDlg.h"
#include "tests/dialogs/DialogChecks.h"

namespace {

using FlowReceiptNumberTest = EntryFlowTest;

TEST_F(FlowReceiptNumberTest, AReceiptNumberWithALetterIsRefusedNeverErased)
{
    enum Where { kNeu, kBearbeiten, kBankumsatz };
    struct Case {
        Where where;
        const char* konto;    // typed first, "" leaves it
        const char* betrag;   // typed first, "" leaves it
        const char* typed;    // what the receipt field refuses
        const char* mended;   // then typed over it
        int32_t stored;
    };
    const Case kCases[] = {{kNeu, "8400", "11,90", "B1", "12", 12},              // a new cash booking
                           {kBearbeiten, "", "", "12a", "13", 13},               // a stored one (5) edited
                           {kBankumsatz, "4930", "", "B1", "1", 1},              // a bank transaction booked
                           {kNeu, "8400", "11,90", "-3", " 014 ", 14},           // a sign is no digit
                           {kNeu, "8400", "11,90", "99999999999", "15", 15}};   // beyond the stored number's range
    for (const Case& c : kCases) {
        TestDriver::Reset();
        AusgabeGewaehlt = 0;   // the bank's expense leaves the type behind
        DWORD edited = 0;
        if (c.where == kBearbeiten) {
            CBuchung b;
            b.Init();
            b.m_datum = GetToday();
            b.m_finanzkonto = m_kasse;
            b.m_gegenkonto = 8400;
            b.m_betrag = 5000;
            b.m_belegnummer = 5;
            b.m_text = "Verkauf";
            ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
            edited = b.GetId();
            Book()->FillList();
        }
        if (c.where == kBankumsatz) {
            ASSERT_NO_FATAL_FAILURE(OpenBankTransactions(1));
        }
        const size_t before = Buchungen().size();

        int boxesAtTab = -1, boxesAtOk = -1, storedMeanwhile = -1;
        bool focusAfterTab = false, openAfterOk = false;
        CString shownAfterTab, message;
        QColor focusColour;
        TestDriver::PushMessageBoxAnswer(IDOK);   // the refusal
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            if (*c.konto)
                TypeInto(d, IDC_BE_KONTO, c.konto);
            if (*c.betrag)
                TypeInto(d, IDC_BE_BETRAG, c.betrag);
            TypeInto(d, IDC_BE_BELEG, c.typed);
            TestDriver::PressKey(VK_TAB);   // leaving the field refuses it
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return CountBoxes() == 1; }));
            message = LastBox();
            focusAfterTab = WaitForFocus(IDC_BE_BELEG);
            shownAfterTab = d.GetDlgItem(IDC_BE_BELEG)->GetWindowTextString();
            boxesAtTab = CountBoxes();
            if (&c == kCases) {   // the dialog as the user sees it then
                const QImage picture = RenderedPng(&d, "png/entry_receipt_refused.png");
                ExpectDialogPicture(picture, d);
                CWnd* beleg = d.GetDlgItem(IDC_BE_BELEG);
                CRect r;
                beleg->GetClientRect(&r);
                focusColour = ColourAt(picture, &d, beleg, CPoint(r.right - 3, r.CenterPoint().y));
            }
            if (edited) {
                CBuchung b;
                storedMeanwhile = GetMainStore().LoadRecord(b, edited) ? b.m_belegnummer : -1;
            }
            TestDriver::PressKey(VK_RETURN);   // OK: refused as well, quietly
            TestDriver::ProcessEvents();
            openAfterOk = WaitForFocus(IDC_BE_BELEG) && d.IsWindowVisible();
            boxesAtOk = CountBoxes();
            if (c.where == kNeu)   // the next entry dialog is closed
                TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_ESCAPE); });
            TypeInto(d, IDC_BE_BELEG, c.mended);
            TestDriver::PressKey(VK_RETURN);
        });
        if (c.where == kBankumsatz) {
            Banking()->GetList().SetFocus();
            Banking()->GetList().SelectOnly(0);
            Banking()->PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return Buchungen().size() == before + 1; })) << c.typed;
        } else if (c.where == kBearbeiten) {
            CNewListCtrl6* list = Book()->GetList();
            const int row = RowOf(edited);
            ASSERT_GT(row, 0);
            list->SetFocus();
            list->SelectOnly(row);
            Book()->SendMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
        } else {
            Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        }
        EXPECT_EQ(boxesAtTab, 1) << c.typed;
        EXPECT_NE(message.Find("Keine g\xFCltige Belegnummer"), -1) << c.typed;
        EXPECT_NE(message.Find(c.typed), -1) << c.typed;
        EXPECT_TRUE(focusAfterTab) << c.typed;
        EXPECT_EQ(shownAfterTab, c.typed);   // kept as typed, not emptied
        if (&c == kCases) {
            EXPECT_EQ(focusColour, ToQColor(GetDesignColor(63)));   // the field to mend has the focus
        }
        EXPECT_EQ(boxesAtOk, 1) << c.typed;
        EXPECT_TRUE(openAfterOk) << c.typed;
        if (edited) {
            EXPECT_EQ(storedMeanwhile, 5);
        }
        const std::vector<CBuchung> all = Buchungen();
        ASSERT_EQ(all.size(), before + (edited ? 0 : 1)) << c.typed;
        const CBuchung& b = edited ? *std::find_if(all.begin(), all.end(), [&](const CBuchung& x) {
            return x.GetId() == edited;
        }) : all.back();
        EXPECT_EQ(b.m_belegnummer, c.stored) << c.typed;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.typed;
        if (c.where == kBankumsatz) {
            Command(32782);   // back to the cash book for the next case
            ASSERT_TRUE(TestDriver::WaitUntil([this] { return Book() != nullptr; }));
        }
    }
}

// The receipt number is refused when it is left, before the account is
// typed: the message comes at the Tab, the focus is back on the receipt
// number with its text selected, and the account's keys typed on - while
// the message is up or right after it - reach neither the account nor its
// list. Mended, the booking lands on the account typed, with its amount,
// in a new cash booking and in a bank transaction booked.
TEST_F(FlowReceiptNumberTest, TheRefusalComesOnLeavingAndNoKeyReachesTheAccount)
{
    struct Case {
        bool bank;
        const char* inBox;   // keys pressed while the message is up
        const char* after;   // keys pressed right after it
        const char* beleg;   // the mended receipt number
        const char* konto;   // then typed into the account, key by key
        int32_t betrag;      // as stored
    };
    const Case kCases[] = {{false, "", "8400", "1", "8400", 1190},     // typed on at once
                           {false, "84", "00", "2", "8400", 1190},     // begun while the message is up
                           {true, "", "4930", "3", "4930", -2380}};    // a bank transaction booked
    for (const Case& c : kCases) {
        TestDriver::Reset();
        AusgabeGewaehlt = 0;
        if (c.bank) {
            ASSERT_NO_FATAL_FAILURE(OpenBankTransactions(1));
        }
        const size_t before = Buchungen().size();
        int boxesAtTab = -1;
        bool focusBack = false, dropped = true;
        CString message, beleg, konto;
        int boxInk = 0;
        bool boxRed = false;
        if (*c.inBox) {
            TestDriver::PushMessageBoxAction([&](CDialog& box) {
                // The message as the user sees it over the entry dialog.
                const QImage shown = RenderedPng(&box, "png/entry_receipt_refused_box.png");
                const CRect text = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                boxInk = InkIn(shown, text, PixelAt(shown, text.right - 2, text.bottom - 2));
                boxRed = HasColourNear(shown, text, RGB(255, 0, 0), 90);
                for (const char* k = c.inBox; *k; ++k)
                    TestDriver::PressKey(*k);
                TestDriver::PressKey(VK_RETURN);
            });
        } else {
            TestDriver::PushMessageBoxAnswer(IDOK);
        }
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto* combo = dynamic_cast<CAutoComboBox2*>(d.GetDlgItem(IDC_BE_KONTO));
            ASSERT_NE(combo, nullptr);
            ASSERT_TRUE(WaitForFocus(IDC_BE_DATUM));
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_BELEG));
            TestDriver::TypeText(nullptr, "B1");
            TestDriver::PressKey(VK_TAB);   // leaving the receipt number
            boxesAtTab = CountBoxes();
            for (const char* k = c.after; *k; ++k)
                TestDriver::PressKey(*k);
            TestDriver::ProcessEvents();
            message = LastBox();
            focusBack = FocusId() == IDC_BE_BELEG;
            beleg = d.GetDlgItem(IDC_BE_BELEG)->GetWindowTextString();
            konto = combo->GetWindowTextString();
            dropped = combo->GetDroppedState() != FALSE;

            // Mended: the receipt number, the account key by key, the amount.
            TypeInto(d, IDC_BE_BELEG, c.beleg);
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO)) << FocusId();
            TestDriver::PressKey(c.konto[0]);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return combo->GetDroppedState() != FALSE; }));
            for (const char* k = c.konto + 1; *k; ++k)
                TestDriver::PressKey(*k);
            TestDriver::PressKey(VK_TAB);
            ASSERT_TRUE(WaitForFocus(IDC_BE_BETRAG)) << FocusId();
            if (!c.bank)
                TestDriver::TypeText(nullptr, "11,90");
            if (!c.bank)   // the next entry dialog is closed
                TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_ESCAPE); });
            TestDriver::PressKey(VK_RETURN);
        });
        if (c.bank) {
            Banking()->GetList().SetFocus();
            Banking()->GetList().SelectOnly(0);
            Banking()->PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return Buchungen().size() == before + 1; })) << c.after;
        } else {
            Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        }
        EXPECT_EQ(boxesAtTab, 1) << c.after;   // the message came on leaving
        EXPECT_NE(message.Find("Keine g\xFCltige Belegnummer"), -1) << c.after;
        EXPECT_NE(message.Find("'B1'"), -1) << message.GetString();
        EXPECT_TRUE(focusBack) << c.after << " focus " << FocusId();
        EXPECT_EQ(beleg, c.after);   // the keys replaced the refused text
        EXPECT_EQ(konto, "") << c.after;
        EXPECT_FALSE(dropped) << c.after;
        if (*c.inBox) {
            EXPECT_GT(boxInk, 100);   // the text is drawn
            EXPECT_TRUE(boxRed);      // under its red heading
        }
        EXPECT_EQ(CountBoxes(), 1) << c.after;
        const std::vector<CBuchung> all = Buchungen();
        ASSERT_EQ(all.size(), before + 1) << c.after;
        EXPECT_EQ(all.back().m_gegenkonto, atoi(c.konto)) << c.after;
        EXPECT_EQ(all.back().m_betrag, c.betrag) << c.after;
        EXPECT_EQ(all.back().m_belegnummer, atoi(c.beleg)) << c.after;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.after;
    }
}

}  // namespace
