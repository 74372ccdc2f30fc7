// User flows in a desktop session as a person has one: an X server with a
// window manager that activates the windows itself, the mouse and the keys
// as real X input (xdotool). A click there gives the keys to what it hits,
// and a closed dialog's owner is activated by the window manager, later;
// a headless run has neither. So these tests run in the ctest entry
// DesktopSession (desktop_session.sh) and are skipped headless.
//
// After the entry dialog, however it was opened and closed, the book's list
// has the keys: Entf asks to delete the selected booking and PageUp steps
// the period back.
#include "EntryFlow.h"

#include <string>
#include <typeinfo>

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include "controls/MetroBar.h"
#include "controls/MetroBarCtrl.h"
#include "foundation/Zeitraum.h"

namespace {

/// Waits for what the window manager and the X server do: generous, as a
/// loaded machine is slow; never the expected outcome.
constexpr int kXDeadlineMs = 30000;

/// Real X input, as a person's mouse and keys: the X server and the window
/// manager see it before the program does. False when xdotool failed.
bool Xdotool(const QStringList& args)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), args);
    return x.waitForFinished(kXDeadlineMs) && x.exitStatus() == QProcess::NormalExit && x.exitCode() == 0;
}

/// Clicks point \p at of \p wnd (client coordinates), \p count times.
void XClickAt(CWnd* wnd, CPoint at, int count = 1)
{
    wnd->ClientToScreen(&at);
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", QString::number(at.x), QString::number(at.y), "click", "--repeat",
                         QString::number(count), "--delay", "80", "1"}));
}

void XClick(CWnd* wnd)
{
    CRect r;
    wnd->GetClientRect(&r);
    XClickAt(wnd, r.CenterPoint());
}

/// Presses and releases the keys named as X does ("Tab", "Escape", "Prior").
void XKey(const char* keys)
{
    ASSERT_TRUE(Xdotool({"key", keys}));
}

void XType(const char* text)
{
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", text}));
}

/// The window that has the X server's keyboard focus; 0 when none is told.
WId XFocusWindow()
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {"getwindowfocus"});
    if (!x.waitForFinished(kXDeadlineMs) || x.exitCode() != 0)
        return 0;
    return WId(x.readAllStandardOutput().trimmed().toULongLong());
}

/// The window is the active one and the window manager gave it the X
/// server's keys: X input goes there. The program makes a dialog its
/// active window at once, the window manager a moment later.
bool ActiveInX(CWnd& wnd)
{
    QWidget* w = wnd.GetWidget();
    return TestDriver::WaitUntil(
        [w] { return QApplication::activeWindow() == w && XFocusWindow() == w->winId(); }, kXDeadlineMs);
}

CString KeysOwner()
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? CString(typeid(*focus).name()) + " " + CString(std::to_string(focus->GetDlgCtrlID()).c_str())
                 : CString("nobody");
}

class DesktopSessionTest : public EntryFlowTest
{
protected:
    void SetUp() override
    {
        if (TestDriver::IsHeadless())
            GTEST_SKIP() << "needs a desktop session: the ctest entry DesktopSession runs it";
        EntryFlowTest::SetUp();
        ASSERT_TRUE(ActiveInX(*Frame()));
    }

    CNewListCtrl6* List() const { return Book()->GetList(); }

    /// Clicks the list's row \p row.
    void ClickRow(int row)
    {
        CRect r;
        ASSERT_TRUE(List()->GetItemRect(row, &r, LVIR_BOUNDS));
        XClickAt(List(), CPoint(r.left + 40, r.CenterPoint().y));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == List(); }, kXDeadlineMs)) << KeysOwner();
    }
    /// Clicks the button of \p command on the command bar.
    void ClickBar(UINT command)
    {
        CMetroBarCtrl& bar = Frame()->GetCommandBar()->m_pageHalf;
        const int i = bar.m_buttons.Find(command);
        ASSERT_GE(i, 0) << command;
        XClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }
    /// The next entry dialog: a booking typed field by field from the date
    /// it opens in, account 8400, then Return ("Eintragen").
    static void TypeBooking(const char* betrag, const char* text)
    {
        TestDriver::PushDialogAnswer([betrag, text](CDialog& d) {
            ASSERT_TRUE(ActiveInX(d));
            const std::pair<int, const char*> kFields[] = {{IDC_BE_DATUM, nullptr}, {IDC_BE_BELEG, nullptr},
                                                           {IDC_BE_KONTO, "8400"},  {IDC_BE_BETRAG, betrag},
                                                           {IDC_BE_MWST, nullptr},  {IDC_BE_TEXT, text}};
            for (const auto& [id, typed] : kFields) {
                ASSERT_TRUE(TestDriver::WaitUntil([id] { return FocusId() == id; }, kXDeadlineMs))
                    << id << ": the keys are with " << KeysOwner();
                if (typed)
                    XType(typed);
                XKey(id == IDC_BE_TEXT ? "Return" : "Tab");
            }
        });
    }
    /// Entf on the list, its question answered with a click on "OK"; the
    /// booking \p text is gone from the data file then.
    void DeleteSelected(const CString& text)
    {
        const size_t before = Buchungen().size();
        bool asked = false;
        TestDriver::PushMessageBoxAction([&asked](CDialog& box) {
            asked = true;
            ASSERT_TRUE(ActiveInX(box));
            XClick(box.GetDlgItem(IDC_UNIBOX_BUTTON1));
        });
        XKey("Delete");
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Buchungen().size() == before - 1; }, kXDeadlineMs))
            << (asked ? "the question was asked" : "Entf asked nothing");
        for (const CBuchung& b : Buchungen())
            EXPECT_NE(b.m_text, text);
    }
    /// PageUp on the list steps the period back.
    void StepBack()
    {
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == List(); }, kXDeadlineMs)) << KeysOwner();
        const CDatum von = GetReportZeitraum().GetFrom();
        XKey("Prior");
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom().IsBefore(von); }, kXDeadlineMs));
    }
    /// Waits until the dialogs are gone and the main window is active again.
    void BackInTheBook()
    {
        ASSERT_TRUE(ActiveInX(*Frame()));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == List(); }, kXDeadlineMs))
            << "the keys are with " << KeysOwner();
    }
};

// A row clicked, "+ Buchen" clicked on the command bar, three bookings typed
// and the entry left with Escape.
TEST_F(DesktopSessionTest, CashBookBookingsTypedThenEscape)
{
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    TypeBooking("11,90", "Verkauf eins");
    TypeBooking("12,90", "Verkauf zwei");
    TypeBooking("13,90", "Verkauf drei");
    TestDriver::PushDialogAnswer([](CDialog& d) {
        ASSERT_TRUE(ActiveInX(d));
        XKey("Escape");
    });
    ASSERT_NO_FATAL_FAILURE(ClickBar(ID_BUCHEN_NEU));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return Buchungen().size() == 3; }, kXDeadlineMs));
    ASSERT_NO_FATAL_FAILURE(BackInTheBook());

    // The last booking is the selected row: Entf deletes it, then PageUp.
    ASSERT_NO_FATAL_FAILURE(DeleteSelected("Verkauf drei"));
    EXPECT_EQ(Buchungen().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(StepBack());
    EXPECT_EQ(Frame()->GetCurrentPageId(), UINT(kPageCash));
}

// The bank book: one booking and a click on "Schliessen"; then the card of
// the booking, opened with a double click and closed with "Schliessen".
TEST_F(DesktopSessionTest, BankBookOneBookingThenSchliessen)
{
    Command(32783);   // "Bank"
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Book() && g_Finanzkonto != m_kasse && g_Finanzkonto > 0; }));
    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    TypeBooking("20,00", "Papier");
    TestDriver::PushDialogAnswer([](CDialog& d) {
        ASSERT_TRUE(ActiveInX(d));
        XClick(d.GetDlgItem(IDCANCEL));   // "Schliessen"
    });
    ASSERT_NO_FATAL_FAILURE(ClickBar(ID_BUCHEN_NEU));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return Buchungen().size() == 1; }, kXDeadlineMs));
    ASSERT_NO_FATAL_FAILURE(BackInTheBook());

    const int row = RowOf(Buchungen()[0].GetId());
    ASSERT_GT(row, 0);
    bool shown = false;
    TestDriver::PushDialogAnswer([&shown](CDialog& d) {
        shown = true;
        ASSERT_TRUE(ActiveInX(d));
        XClick(d.GetDlgItem(IDCANCEL));   // "Schliessen"
    });
    CRect r;
    ASSERT_TRUE(List()->GetItemRect(row, &r, LVIR_BOUNDS));
    ASSERT_NO_FATAL_FAILURE(XClickAt(List(), CPoint(r.left + 40, r.CenterPoint().y), 2));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return shown; }, kXDeadlineMs));
    ASSERT_NO_FATAL_FAILURE(BackInTheBook());

    ASSERT_NO_FATAL_FAILURE(DeleteSelected("Papier"));
    EXPECT_TRUE(Buchungen().empty());
    ASSERT_NO_FATAL_FAILURE(StepBack());
}

}  // namespace
