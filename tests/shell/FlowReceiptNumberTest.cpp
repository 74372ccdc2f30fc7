// User flow: a receipt number typed with a letter ("B1") into the entry
// dialog, wherever it opens - a new cash booking, a booking edited, a bank
// transaction booked. Leaving the fields refuses it with a message and keeps
// it as typed; OK refuses it as well (said once is enough); nothing is
// stored without or with another number. Mended, the booking keeps that
// number.
#include "EntryFlow.h"
#include "RenderedPicture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "controls/MultiListCtrl.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Today.h"
#include "shell/BankingDlg.h"

namespace {

class FlowReceiptNumberTest : public EntryFlowTest
{
protected:
    int CountBoxes() const
    {
        int n = 0;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            n += e.kind == TestDriver::ModalKind::MessageBox;
        return n;
    }
    /// Puts the focus into field \p id as a click would and types \p text
    /// over what it holds.
    static void TypeInto(CDialog& d, int id, const char* text)
    {
        d.GotoDlgCtrl(d.GetDlgItem(id));
        ASSERT_TRUE(WaitForFocus(id)) << id << " focus " << FocusId();
        TestDriver::PressKey('A', false, true);
        TestDriver::TypeText(nullptr, text);
    }
    /// A bank account on the chart's bank 1200 with one open transaction
    /// of -23,80 today; the banking page shows it.
    void OpenBankTransaction()
    {
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.SetBezeichnung("Girokonto");
        konto.m_buchungskonto = 1200;
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        CBankingItem t;
        t.m_kontoId = int32_t(konto.GetId());
        t.m_quelle = CBankingItem::QUELLE_CSV;
        t.m_datum = GetToday();
        t.m_betrag = -2380;
        t.SetName("Papierladen");
        t.SetVerwendung("Druckerpapier");
        t.SetNeu(true);
        ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
        CBankingDlg::s_KontoId = int32_t(konto.GetId());
        CBankingDlg::s_Tab = 0;
        Command(32785);   // "Banking"
        ASSERT_TRUE(TestDriver::WaitUntil([this] {
            auto* page = Banking();
            return page && page->GetList().GetItemCount() == 1;
        }));
    }
    CBankingDlg* Banking() const
    {
        return Frame() ? dynamic_cast<CBankingDlg*>(Frame()->GetShownPage()) : nullptr;
    }
    /// The row of the cash book showing booking \p id; -1 when none.
    int RowOf(DWORD id) const
    {
        CNewListCtrl6* list = Book()->GetList();
        for (int r = 0; r < list->m_store.GetRowCount(); ++r)
            if (list->GetRowData(r) == id)
                return r;
        return -1;
    }
};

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
            ASSERT_NO_FATAL_FAILURE(OpenBankTransaction());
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
            TestDriver::PressKey(VK_TAB);   // to the account
            ASSERT_TRUE(WaitForFocus(IDC_BE_KONTO));
            TestDriver::PressKey(VK_TAB);   // leaving it reads the dialog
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

}  // namespace
