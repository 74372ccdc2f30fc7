// User flow: searching the bookings from the cash book. Ctrl+F and F2 open
// the search dialog; an amount finds the bookings of that amount, income
// and expense alike, a text the bookings whose text holds it, and the
// result page lists exactly those.
#include "EntryFlow.h"

#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/MainChildDlg.h"
#include "resources/resource.h"
#include "shell/PageRegistry.h"

namespace {

class FlowSearchTest : public EntryFlowTest
{
protected:
    void SetUp() override
    {
        EntryFlowTest::SetUp();
        GetBuchungSuche().Reset();
    }
    void TearDown() override
    {
        GetBuchungSuche().Reset();
        EntryFlowTest::TearDown();
    }
    CJournalDlg* Result() const { return Frame() ? dynamic_cast<CJournalDlg*>(Frame()->GetShownPage()) : nullptr; }
    /// The result rows as "date|amount|text".
    std::vector<CString> Rows() const
    {
        using D = CJournalDlg;
        std::vector<CString> out;
        CNewListCtrl6& list = *Result()->GetList();
        for (int r = 0; r < list.m_store.GetRowCount(); ++r)
            out.push_back(list.GetPlainText(r, Result()->FindSpalte(D::kDatum)) + "|" +
                          list.GetPlainText(r, Result()->FindSpalte(D::kBetrag)) + "|" +
                          list.GetPlainText(r, Result()->FindSpalte(D::kText)));
        return out;
    }
    /// Presses \p key on the shown page and types \p what into the search dialog.
    void Search(int key, bool ctrl, const char* what)
    {
        CWnd* page = Frame()->GetShownPage();
        Frame()->SetActiveWindow();
        ASSERT_TRUE(TestDriver::WaitUntil([page] { return IsInActiveWindow(page) != FALSE; }));
        TestDriver::PushDialogAnswer([what](CDialog& d) {
            ASSERT_TRUE(TestDriver::WaitUntil([] { return CWnd::GetFocus() != nullptr; }));
            // The field proposes the last search: typed over.
            CWnd* field = d.GetDlgItem(IDC_SUCHEN_TEXT);
            d.GotoDlgCtrl(field);
            field->SendMessage(EM_SETSEL, 0, -1);
            TestDriver::PressKey(VK_DELETE);
            TestDriver::TypeText(field, CString(Utf8ToCp1252(what).c_str()));
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        TestDriver::PressKey(key, false, ctrl, false, page);
    }
};

TEST_F(FlowSearchTest, AmountAndTextFindTheirBookings)
{
    auto book = [](const char* datum, const char* konto, const char* betrag, const char* text) {
        return [=](CDialog&) {
            Type(datum, nullptr, konto, betrag, text);
            TestDriver::PressKey(VK_RETURN);
        };
    };
    AusgabeGewaehlt = 0;
    ASSERT_EQ(EnterBookings({book("02.05.2024", "8400", "119,00", "Verkauf Regal"),
                             book("03.05.2024", "4930", "119,00", "Papier und Toner"),
                             book("04.05.2024", "4930", "23,80", "Papier"),
                             book("05.05.2024", "8400", "50,00", "Verkauf Stuhl"),
                             [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
              4);

    Search('F', true, "119,00");
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Result() && Page() == UINT(kPageSearchResult); }));
    EXPECT_EQ(GetBuchungSuche().m_betrag, 11900);
    const std::vector<CString> byAmount = {"02.05.2024|119,00|Verkauf Regal", "03.05.2024|-119,00|Papier und Toner"};
    EXPECT_EQ(Rows(), byAmount);

    Search(VK_F2, false, "Papier");
    ASSERT_TRUE(TestDriver::WaitUntil([this] {
        return Result() && GetBuchungSuche().m_betrag == 0 && Result()->GetList()->m_store.GetRowCount() == 2;
    }));
    const std::vector<CString> byText = {"03.05.2024|-119,00|Papier und Toner", "04.05.2024|-23,80|Papier"};
    EXPECT_EQ(Rows(), byText);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
