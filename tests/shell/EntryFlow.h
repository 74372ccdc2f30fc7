#pragma once
// The user flows of the cash book: the program started on a fresh user
// folder (its own new bookkeeping with the default chart of accounts), the
// cash book shown, bookings typed into the entry dialog as a person does.
#include <functional>
#include <vector>

#include "AppFixture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "controls/MultiListCtrl.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Today.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/BankingDlg.h"
#include "shell/BuchenEditDlg.h"
#include "shell/BuchungFragenDlg.h"
#include "store/OptionTable.h"

class EntryFlowTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        AusgabeGewaehlt = 0;
        m_kasse = GetOptionTable().GetKassenkonto();
        ASSERT_GT(m_kasse, 0);
        Command(32782);   // "Kasse"
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Book() && g_Finanzkonto == m_kasse; }));
    }

    CBuchenDlg* Book() const { return Frame() ? dynamic_cast<CBuchenDlg*>(Frame()->GetShownPage()) : nullptr; }

    /// Every booking of the data file, in the order stored.
    static std::vector<CBuchung> Buchungen()
    {
        std::vector<CBuchung> all;
        CBuchung b;
        while (b.ReadNext())
            all.push_back(b);
        return all;
    }
    static int FocusId()
    {
        CWnd* focus = CWnd::GetFocus();
        return focus ? focus->GetDlgCtrlID() : 0;
    }
    static bool WaitForFocus(int id)
    {
        return TestDriver::WaitUntil([id] { return FocusId() == id; });
    }
    /// Types date, receipt, account, amount and text into the entry
    /// dialog, field by field with Tab, from the date field it opens in.
    static void Type(const char* datum, const char* beleg, const char* konto, const char* betrag, const char* text)
    {
        const std::pair<int, const char*> kFields[] = {{IDC_BE_DATUM, datum},
                                                       {IDC_BE_BELEG, beleg},
                                                       {IDC_BE_KONTO, konto},
                                                       {IDC_BE_BETRAG, betrag},
                                                       {IDC_BE_MWST, nullptr},
                                                       {IDC_BE_TEXT, text}};
        for (size_t i = 0; i < std::size(kFields); ++i) {
            ASSERT_TRUE(WaitForFocus(kFields[i].first)) << "field " << kFields[i].first << " focus " << FocusId();
            if (kFields[i].second)
                TestDriver::TypeText(nullptr, CString(Utf8ToCp1252(kFields[i].second).c_str()));
            if (i + 1 < std::size(kFields))
                TestDriver::PressKey(VK_TAB);
        }
    }
    /// New bookings of the cash book: the entry dialog opens over the page
    /// and opens again after each booking; \p steps act in the dialogs
    /// that open one after the other. The count stored.
    int EnterBookings(const std::vector<std::function<void(CDialog&)>>& steps)
    {
        for (const auto& step : steps)
            TestDriver::PushDialogAnswer(step);
        // The page's "Buchen" command, as the bar's button sends it.
        const int before = CountBookings();
        Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        return CountBookings() - before;
    }
    static int CountBookings()
    {
        int n = 0;
        CBuchung b;
        while (b.ReadNext())
            ++n;
        return n;
    }
    /// The last message box shown, its text; "" when none.
    static CString LastBox()
    {
        CString text;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::MessageBox)
                text = e.text;
        return text;
    }
    /// The message boxes shown since the last reset.
    static int CountBoxes()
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
    /// A bank account on the chart's bank 1200 with \p count open
    /// transactions of -23,80 today, paid to "Papierladen"; the banking
    /// page shows them.
    void OpenBankTransactions(int count)
    {
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.SetBezeichnung("Girokonto");
        konto.m_buchungskonto = 1200;
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        for (int i = 0; i < count; ++i) {
            CBankingItem t;
            t.m_kontoId = int32_t(konto.GetId());
            t.m_quelle = CBankingItem::QUELLE_CSV;
            t.m_datum = GetToday();
            t.m_betrag = -2380;
            t.SetName("Papierladen");
            t.SetVerwendung("Druckerpapier");
            t.SetNeu(true);
            ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
        }
        CBankingDlg::s_KontoId = int32_t(konto.GetId());
        CBankingDlg::s_Tab = 0;
        Command(32785);   // "Banking"
        ASSERT_TRUE(TestDriver::WaitUntil([this, count] {
            auto* page = Banking();
            return page && page->GetList().GetItemCount() == count;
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

    int32_t m_kasse = 0;
};
