// User flows in a desktop session as a person has one: an X server with a
// window manager that activates the windows itself, the mouse and the keys
// as real X input (xdotool). A click there gives the keys to what it hits,
// and a closed dialog's owner is activated by the window manager, later;
// a headless run has neither. So these tests run in the ctest entry
// DesktopSession (desktop_session.sh) and are skipped headless.
//
// After the entry dialog, however it was opened and closed, the book's list
// has the keys: Entf asks to delete the selected booking and PageUp steps
// the period back. So it has after a menu of the page's header (the period,
// the bank book's account) or a click on the period's arrows: Down, Return
// and Entf act on the list, in the cash book, the bank book and the journal.
#include "EntryFlow.h"

#include <string>
#include <typeinfo>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include "../controls/MenuItemRect.h"
#include "cashbook/BuchungListDlg.h"
#include "controls/MetroBar.h"
#include "controls/MetroBarCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/TokenList.h"
#include "foundation/Zeitraum.h"
#include "platform/Menu.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"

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

/// What the X server shows on its screen, popup menus included, saved as
/// png/desktop_\p name.png to be looked at.
void XScreenshot(const std::string& name)
{
    QDir().mkpath(QStringLiteral("png"));
    const QString file = QString::fromStdString("png/desktop_" + name + ".png");
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(file)) << file.toStdString();
}

/// The popup menu is up in the X server: a click at one of its items lands
/// there, and the keys go to it.
bool MenuUpInX(CWnd& popup)
{
    QWidget* w = popup.GetWidget();
    return TestDriver::WaitUntil(
        [w] {
            return QApplication::activePopupWidget() == w && w->windowHandle() && w->windowHandle()->isExposed();
        },
        kXDeadlineMs);
}

/// What the user does in the page's header: the period's menu closed with
/// Escape or a month clicked in it, a click on the period's "<" or ">", the
/// bank book's account menu closed with Escape or another account clicked.
enum class HeaderStep { PeriodEscape, PeriodMonth, ArrowBack, ArrowForward, AccountEscape, AccountOther };

const char* HeaderStepName(HeaderStep step)
{
    switch (step) {
    case HeaderStep::PeriodEscape: return "the period's menu closed with Escape";
    case HeaderStep::PeriodMonth: return "a month chosen in the period's menu";
    case HeaderStep::ArrowBack: return "the period's arrow \"<\"";
    case HeaderStep::ArrowForward: return "the period's arrow \">\"";
    case HeaderStep::AccountEscape: return "the account menu closed with Escape";
    case HeaderStep::AccountOther: return "another account chosen in the account menu";
    }
    return "";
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

    void TearDown() override
    {
        TestDriver::SetModalHook(nullptr);
        EntryFlowTest::TearDown();
    }

    /// The shown page that lists bookings: a book or the journal.
    CBuchungListDlg* ListPage() const
    {
        return Frame() ? dynamic_cast<CBuchungListDlg*>(Frame()->GetShownPage()) : nullptr;
    }
    CNewListCtrl6* List() const { return ListPage()->GetList(); }
    /// The first selected row; -1 when none.
    int Selected() const { return List()->GetNextSelected(nullptr); }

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

    /// A bank account besides the chart's own, for the bank book's account
    /// menu; and six bookings in each finance account, on the 10th to the
    /// 15th of this month and the two before it. The period is this month.
    void BookThreeMonths()
    {
        CKonto konto;
        konto.m_nummer = kZweitbank;
        konto.m_art = CKonto::ART_FINANZ;
        konto.m_bezeichnung = "Zweitbank";
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
        std::vector<int32_t> konten = {m_kasse, kZweitbank};
        for (int i = 0; i < GetKontenVerzeichnis().GetCount(); ++i) {
            const CKontoInfo& k = GetKontenVerzeichnis().GetAt(i);
            if (k.m_art == CKonto::ART_FINANZ && k.m_nummer != m_kasse && k.m_nummer != kZweitbank)
                konten.push_back(k.m_nummer);
        }
        const CDatum heute = GetToday();
        for (int32_t finanz : konten)
            for (int back = 0; back < 3; ++back)
                for (int day = 10; day <= 15; ++day) {
                    int month = heute.GetMonth() - back, year = heute.GetYear();
                    if (month < 1) {
                        month += 12;
                        --year;
                    }
                    CBuchung b;
                    b.m_datum = CDatum(day, month, year);
                    b.m_finanzkonto = finanz;
                    b.m_gegenkonto = 8400;
                    b.m_betrag = 1000 + day;
                    b.m_text.Format("Verkauf %d am %d.%d.", int(finanz), day, month);
                    ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
                }
        GetReportZeitraum().InitCurrentMonth();
    }
    /// Shows the page of \p command (a book, the journal) afresh.
    void ShowPage(UINT command)
    {
        Command(command);
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return ListPage() && List()->m_store.GetRowCount() > 3; }));
    }
    CHtmlTextCtrl* Markup(int id) const { return dynamic_cast<CHtmlTextCtrl*>(ListPage()->GetDlgItem(id)); }

    /// Clicks the centre of \p rect of \p ctrl (client coordinates).
    static void XClickRect(CWnd* ctrl, const CRect& rect)
    {
        ASSERT_FALSE(rect.IsRectEmpty());
        ASSERT_NO_FATAL_FAILURE(XClickAt(ctrl, rect.CenterPoint()));
    }
    /// In the open menu \p popup, once it is up in X: Escape, or a click on
    /// its item \p item.
    void LeaveMenu(CWnd& popup, const CString& item)
    {
        ASSERT_TRUE(MenuUpInX(popup));
        XScreenshot(m_shot + "_menu");
        if (item.IsEmpty()) {
            XKey("Escape");
            return;
        }
        const CString shown = TestDriver::Shown().back().text;
        const CTokenList items(shown, "|");
        int pos = 0;
        while (pos < items.GetCount() && items.GetAt(pos) != item)
            ++pos;
        ASSERT_LT(pos, items.GetCount()) << item << " in " << shown;
        ASSERT_NO_FATAL_FAILURE(XClickRect(&popup, ItemRect(&popup, pos))) << item << " in " << shown;
    }
    /// LeaveMenu in the next popup menu; \p done once it acted. A menu it
    /// could not act in is closed, as the session would keep it open.
    void InTheNextMenu(const CString& item, bool& done)
    {
        m_menusAwaited = 1;
        TestDriver::PushPopupMenuAction([this, item, &done](CWnd& popup) {
            LeaveMenu(popup, item);
            if (HasFatalFailure())
                EndMenu();
            done = true;
        });
    }
    /// Does \p step in the page's header and waits until the page shows
    /// its outcome.
    void DoHeaderStep(HeaderStep step)
    {
        CHtmlTextCtrl* caption = Markup(IDC_BUCHEN_CAPTION);   // the journal's caption has the same id
        ASSERT_NE(caption, nullptr);
        CZeitraum period = GetReportZeitraum();
        const int32_t konto = g_Finanzkonto;
        bool menuDone = true;
        switch (step) {
        case HeaderStep::PeriodEscape:
        case HeaderStep::PeriodMonth: {
            if (step == HeaderStep::PeriodMonth) {
                ASSERT_TRUE(period.Step(false));   // the month before the one shown
            }
            menuDone = false;
            InTheNextMenu(step == HeaderStep::PeriodMonth ? period.GetCaption() : CString(), menuDone);
            CRect link;
            ASSERT_TRUE(caption->GetLinkRect(0, &link));
            ASSERT_NO_FATAL_FAILURE(XClickRect(caption, link));
            break;
        }
        case HeaderStep::ArrowBack:
        case HeaderStep::ArrowForward: {
            const bool forward = step == HeaderStep::ArrowForward;
            ASSERT_TRUE(period.Step(forward));
            ASSERT_EQ(caption->m_arrowRects.size(), 2u);
            ASSERT_NO_FATAL_FAILURE(XClickRect(caption, caption->m_arrowRects[forward ? 1 : 0]));
            break;
        }
        case HeaderStep::AccountEscape:
        case HeaderStep::AccountOther: {
            CHtmlTextCtrl* link = Markup(IDC_BUCHEN_KONTO);
            ASSERT_NE(link, nullptr);
            menuDone = false;
            InTheNextMenu(step == HeaderStep::AccountOther ? CString("1290 Zweitbank") : CString(), menuDone);
            CRect r;
            ASSERT_TRUE(link->GetLinkRect(0, &r));
            ASSERT_NO_FATAL_FAILURE(XClickRect(link, r));
            break;
        }
        }
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return menuDone && !QApplication::activePopupWidget(); },
                                          kXDeadlineMs));
        m_menusAwaited = 0;
        const int32_t kontoNachher = step == HeaderStep::AccountOther ? kZweitbank : konto;
        ASSERT_TRUE(TestDriver::WaitUntil(
            [&] { return GetReportZeitraum() == period && g_Finanzkonto == kontoNachher; }, kXDeadlineMs))
            << "the page shows " << GetReportZeitraum().GetCaption() << " of " << g_Finanzkonto;
    }

    /// The keys are with the list, and act there as a user presses them:
    /// Down moves the selection onto the next booking, Return opens that
    /// booking (not a menu of the header), and Entf deletes it.
    void KeysActOnTheList()
    {
        ASSERT_NO_FATAL_FAILURE(BackInTheBook());
        int row = Selected();
        do {
            XKey("Down");
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return Selected() == row + 1; }, kXDeadlineMs))
                << "Down went elsewhere: the selection is on row " << Selected() << ", the keys with "
                << KeysOwner();
            ++row;
        } while (List()->GetRowData(row) == 0 && row < 3);   // past the books' opening row
        CString text;
        for (const CBuchung& b : Buchungen())
            if (b.GetId() == List()->GetRowData(row))
                text = b.m_text;
        ASSERT_FALSE(text.IsEmpty()) << "row " << row << " shows no booking";

        CString opened;
        TestDriver::PushDialogAnswer([&opened](CDialog& d) {
            CWnd* field = d.GetDlgItem(IDC_BE_TEXT);
            opened = field ? field->GetWindowTextString() : CString("a dialog without a text field");
            ASSERT_TRUE(ActiveInX(d));
            XKey("Escape");
        });
        XKey("Return");
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !opened.IsEmpty(); }, kXDeadlineMs))
            << "Return opened no booking; menus of the header it opened: " << m_strayMenus;
        EXPECT_EQ(opened, text);
        ASSERT_NO_FATAL_FAILURE(BackInTheBook());
        ASSERT_NO_FATAL_FAILURE(DeleteSelected(text));
        ASSERT_NO_FATAL_FAILURE(BackInTheBook());
        EXPECT_EQ(m_strayMenus, 0) << "a key opened a menu of the header";
    }

    /// For each step: a row clicked, the step done in the header, then the
    /// keys on the list.
    void HeaderStepsLeaveTheKeysWithTheList(UINT command, const std::vector<HeaderStep>& steps)
    {
        // A menu no step asks for (Return on the header's link) is recorded and closed.
        TestDriver::SetModalHook([this](const TestDriver::ModalEvent& e) {
            if (e.kind == TestDriver::ModalKind::PopupMenu && m_menusAwaited-- <= 0) {
                ++m_strayMenus;
                EndMenu();
            }
        });
        ASSERT_NO_FATAL_FAILURE(BookThreeMonths());
        ASSERT_NO_FATAL_FAILURE(ShowPage(command));
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(HeaderStepName(steps[i]));
            m_shot = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                     std::to_string(i + 1);
            ASSERT_NO_FATAL_FAILURE(ClickRow(1));
            ASSERT_NO_FATAL_FAILURE(DoHeaderStep(steps[i]));
            XScreenshot(m_shot);
            ASSERT_NO_FATAL_FAILURE(KeysActOnTheList());
        }
    }

    static constexpr int32_t kZweitbank = 1290;
    int m_menusAwaited = 0;
    int m_strayMenus = 0;
    std::string m_shot;   ///< the name of the step's screenshots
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

// The period's menu, left with Escape or a month, and the period's arrows,
// in the cash book.
TEST_F(DesktopSessionTest, CashBookHeaderLeavesTheKeysWithTheList)
{
    HeaderStepsLeaveTheKeysWithTheList(
        32782, {HeaderStep::PeriodEscape, HeaderStep::PeriodMonth, HeaderStep::ArrowBack, HeaderStep::ArrowForward});
}

// The same in the bank book, and its account menu.
TEST_F(DesktopSessionTest, BankBookHeaderLeavesTheKeysWithTheList)
{
    HeaderStepsLeaveTheKeysWithTheList(32783, {HeaderStep::PeriodEscape, HeaderStep::PeriodMonth,
                                               HeaderStep::ArrowBack, HeaderStep::ArrowForward,
                                               HeaderStep::AccountEscape, HeaderStep::AccountOther});
}

// The same in the journal.
TEST_F(DesktopSessionTest, JournalHeaderLeavesTheKeysWithTheList)
{
    HeaderStepsLeaveTheKeysWithTheList(
        32790, {HeaderStep::PeriodEscape, HeaderStep::PeriodMonth, HeaderStep::ArrowBack, HeaderStep::ArrowForward});
}

}  // namespace
