/*
 * Runs windows and controls through their message maps and checks which handlers were reached, in
 * what order and with what result. The fixture gives each of its tests an empty test driver and a
 * new top-level window whose handlers append a word to a log, which the test then compares. A
 * message sent from the test's own thread is handled before the call returns; posted messages,
 * timers and sends from a worker thread need the loop, so those tests run it with WaitUntil. The
 * work area test uses no window and changes the screen size, which outlives it unless put back.
 */
#include "platform/App.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_ASK = WM_USER + 1;

/// A window that records what reaches its handlers.
class CProbeWnd : public CWnd
{
public:
    std::vector<CString> log;
    bool destroyOnAsk = false;

    LRESULT OnAsk(WPARAM w, LPARAM l)
    {
        log.push_back("ask");
        // DestroyWindow runs OnDestroy before it returns, so "destroy" is logged while this
        // handler is still active. The result below uses only the parameters and so holds without
        // the window.
        if (destroyOnAsk)
            DestroyWindow();
        return LRESULT(w + l);
    }
    void OnButton() { log.push_back("button"); }
    void OnEditChange() { log.push_back("change"); }
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnSave() { log.push_back("save"); }
    void OnTimer(UINT_PTR id)
    {
        log.push_back(id == 7 ? "timer7" : "timer");
        // Stopped at the first shot, as a timer repeats and would go on adding entries to the log.
        KillTimer(id);
    }
    void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_MESSAGE(WM_ASK, &CProbeWnd::OnAsk)
    ON_BN_CLICKED(100, &CProbeWnd::OnButton)
    ON_EN_CHANGE(101, &CProbeWnd::OnEditChange)
    ON_COMMAND(200, &CProbeWnd::OnSave)
    ON_UPDATE_COMMAND_UI(200, &CProbeWnd::OnUpdateSave)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

/// A button that handles its own click before the parent sees it.
class CSelfButton : public CButton
{
public:
    int clicks = 0;
    void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CSelfButton::OnClicked)
END_MESSAGE_MAP()

struct Fixture : testing::Test {
    CProbeWnd top;
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a valid
    // window. Without a parent it is a top-level window, which EnumWindows needs to find it.
    void SetUp() override
    {
        TestDriver::Reset();
        ASSERT_TRUE(top.CreateEx(0, nullptr, "Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
};

TEST_F(Fixture, SendReachesTheMapAndReturnsItsResult)
{
    EXPECT_EQ(top.SendMessage(WM_ASK, 2, 3), 5);
    EXPECT_EQ(top.log, std::vector<CString>{"ask"});
}

TEST_F(Fixture, PostedMessagesArriveInOrderOnTheLoop)
{
    top.PostMessage(WM_ASK, 1, 0);
    top.PostMessage(WM_COMMAND, 200, 0);
    // Posting only queues: nothing is handled until WaitUntil runs the loop.
    EXPECT_TRUE(top.log.empty());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return top.log.size() >= 2; }));
    EXPECT_EQ(top.log, (std::vector<CString>{"ask", "save"}));
}

TEST_F(Fixture, WorkerThreadSendWaitsForTheAnswer)
{
    // The start value -1 means "no answer yet"; the expected answer, 40 + 2 = 42, differs from it.
    std::atomic<LRESULT> answer{-1};
    const HWND h = top.m_hWnd;
    std::thread worker([&] { answer = ::SendMessage(h, WM_ASK, 40, 2); });
    // The handler runs on this thread, so the loop must turn while the worker waits. Joining the
    // worker first would leave both waiting for each other.
    const bool answered = TestDriver::WaitUntil([&] { return answer != -1; });
    if (!answered)
        top.DestroyWindow();   // the send still waiting is answered: the worker ends
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(top.log, std::vector<CString>{"ask"});
}

TEST_F(Fixture, WorkerThreadSendToDestroyedWindowGivesZero)
{
    // Kept beforehand, because m_hWnd is null once the window is destroyed.
    const HWND h = top.m_hWnd;
    top.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = ::SendMessage(h, WM_ASK, 40, 2); });
    worker.join();   // must not need the user-interface thread at all
    EXPECT_EQ(answer, 0);
}

TEST_F(Fixture, WindowDestroyedByItsOwnHandlerLeavesNothingDangling)
{
    top.destroyOnAsk = true;
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 100, 30), &top, 101));
    const HWND h = top.m_hWnd;
    // The sender still gets 1 + 1 = 2, although the window went while its handler ran.
    EXPECT_EQ(top.SendMessage(WM_ASK, 1, 1), 2);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(edit.m_hWnd, nullptr);   // the child went with its parent
    EXPECT_EQ(top.log, (std::vector<CString>{"ask", "destroy"}));
    // A handle whose window is gone stays harmless to use: sending gives 0 and posting reports
    // failure.
    EXPECT_EQ(::SendMessage(h, WM_ASK, 1, 1), 0);
    EXPECT_FALSE(::PostMessage(h, WM_ASK, 1, 1));
}

TEST_F(Fixture, NotificationsReachTheParentAndReflectedOnesStayWithTheControl)
{
    CButton plain;
    CSelfButton self;
    CEdit edit;
    ASSERT_TRUE(plain.Create("A", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &top, 100));
    ASSERT_TRUE(self.Create("B", WS_VISIBLE | BS_PUSHBUTTON, CRect(60, 0, 110, 20), &top, 102));
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(0, 30, 100, 50), &top, 101));
    TestDriver::Click(&plain);
    TestDriver::Click(&self);
    // Setting the text from code also raises the change notification, which is where "change" in
    // the log comes from.
    edit.SetWindowText("x");
    EXPECT_EQ(top.log, (std::vector<CString>{"button", "change"}));
    EXPECT_EQ(self.clicks, 1);
}

TEST_F(Fixture, CommandUpdateAsksTheHandler)
{
    CCmdUI ui;
    ui.m_nID = 200;
    // True says that a handler was found, not that the command is enabled: OnUpdateSave ran and
    // disabled it.
    EXPECT_TRUE(ui.DoUpdate(&top, TRUE));
    EXPECT_FALSE(ui.m_bEnabled);
    CCmdUI none;
    none.m_nID = 201;   // no handler at all: disabled when asked to
    EXPECT_FALSE(none.DoUpdate(&top, TRUE));
    EXPECT_FALSE(none.m_bEnabled);
}

TEST_F(Fixture, TimersFireOnTheLoop)
{
    top.SetTimer(7, 1);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !top.log.empty(); }));
    EXPECT_EQ(top.log, std::vector<CString>{"timer7"});
}

TEST_F(Fixture, StyleChangesAreSeenAndFollowed)
{
    CButton check;
    ASSERT_TRUE(check.Create("C", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &top, 103));
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, BS_AUTOCHECKBOX);
    // An automatic check box changes its own state on a click, with no handler in the parent.
    TestDriver::Click(&check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetButtonStyle(BS_OWNERDRAW);
    EXPECT_EQ(check.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    // Taking away WS_VISIBLE hides the window at once, without a call to ShowWindow; true reports
    // that the style changed.
    EXPECT_TRUE(check.ModifyStyle(WS_VISIBLE, 0));
    EXPECT_FALSE(check.IsWindowVisible());
}

TEST_F(Fixture, ChildrenAreFoundAndEnumeratedInCreationOrder)
{
    CButton a, b;
    ASSERT_TRUE(a.Create("A", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.Create("B", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 2));
    EXPECT_EQ(top.GetDlgItem(2), &b);
    EXPECT_EQ(top.GetWindow(GW_CHILD), &a);
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_EQ(b.GetParent(), &top);
    bool foundTop = false;
    // The callback is a plain function pointer, so the lambda cannot capture and gets the flag's
    // address through the LPARAM. TRUE keeps the enumeration going, and |= keeps an earlier match
    // when later windows differ.
    EnumWindows([](HWND h, LPARAM p) -> BOOL { *reinterpret_cast<bool*>(p) |= CWnd::FromHandle(h)->GetWindowTextString() == "Probe"; return TRUE; },
                reinterpret_cast<LPARAM>(&foundTop));
    EXPECT_TRUE(foundTop);
}

TEST_F(Fixture, AControlThatWentIsNotFoundAndItsSuccessorIs)
{
    auto first = std::make_unique<CButton>();
    ASSERT_TRUE(first->Create("A", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 5));
    EXPECT_EQ(top.GetDlgItem(5), first.get());
    EXPECT_EQ(top.GetDlgItem(5), first.get());   // asked again, as a page does for every row
    // Only the window goes; the CButton object lives on, and the lookup must still stop returning
    // it.
    first->DestroyWindow();
    EXPECT_EQ(top.GetDlgItem(5), nullptr);
    CButton second, other;
    // Created before the new control 5, so that the successor is not simply the first child again.
    ASSERT_TRUE(other.Create("O", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 6));
    ASSERT_TRUE(second.Create("B", WS_VISIBLE, CRect(0, 0, 10, 10), &top, 5));
    EXPECT_EQ(top.GetDlgItem(5), &second);
    EXPECT_EQ(top.GetDlgItem(6), &other);
    EXPECT_EQ(other.GetDlgItem(5), nullptr);   // the same id under another window
}

// The work area that boxes size themselves by lies within the fixed
// screen, leaves room for a task bar, and follows a smaller screen.
TEST(WorkArea, LiesWithinTheScreenAndFollowsIt)
{
    // Remembered to be restored at the end, since later tests share the screen size.
    const CSize usual = GetScreenSize();
    for (const CSize screen : {usual, CSize(1024, 360), CSize(640, 700)}) {
        SetScreenSize(screen);
        CRect work;
        ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_FALSE(work.IsRectEmpty()) << screen.cx << "x" << screen.cy;
        EXPECT_GE(work.left, 0);
        EXPECT_GE(work.top, 0);
        EXPECT_LE(work.right, screen.cx);
        // Strictly less, unlike the right edge: a screen 360 high allows a bottom of 359 at most,
        // which leaves the strip for the task bar.
        EXPECT_LT(work.bottom, screen.cy);
    }
    SetScreenSize(usual);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

}  // namespace
