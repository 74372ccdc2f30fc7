#pragma once
// The user flows of the cash book: the program started on a fresh user
// folder (its own new bookkeeping with the default chart of accounts), the
// cash book shown, bookings typed into the entry dialog as a person does.
#include <functional>
#include <vector>

#include "AppFixture.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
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

    int32_t m_kasse = 0;
};
