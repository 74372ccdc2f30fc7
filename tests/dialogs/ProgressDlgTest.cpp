#include "dialogs/ProgressDlg.h"
#include "dialogs/XProgress.h"

#include "dialogs/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/JsonValue.h"
#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// What the job and the test share.
struct Shared {
    std::atomic<bool> looked{false};   // the test has checked the dialog
    std::atomic<bool> sawStop{false};
    std::atomic<int> steps{0};
};

/// Waits up to \p ms for \p done, running the user-interface thread's events.
template <typename F>
bool WaitFor(F done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        TestDriver::ProcessEvents(5);
    return done();
}

/// Waits on the worker, up to a bound, for the test's look.
bool WaitForLook(const Shared& shared)
{
    for (int i = 0; i < 500 && !shared.looked; ++i)
        std::this_thread::sleep_for(10ms);
    return shared.looked;
}

int PosOf(CDialog& d, int bar) { return int(d.GetDlgItem(bar)->SendMessage(PBM_GETPOS)); }

class ProgressDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
    }
    void TearDown() override { ResetDesignTable(); }
};

// The job's reports from its thread reach heading, bar and text line; the
// job's result ends the dialog.
TEST_F(ProgressDlgTest, JobReportsProgressAndEndsTheDialog)
{
    Shared shared;
    auto job = [](void* data, const std::atomic<bool>*, ProgressDlg* dlg) {
        auto* s = static_cast<Shared*>(data);
        dlg->SetHead("Belege laden");
        dlg->SetRange(10);
        for (int i = 1; i <= 10; ++i) {
            CString text;
            text.Format("Beleg %d von 10", i);
            dlg->SetText(text);
            dlg->SetPos(i);
        }
        return WaitForLook(*s) ? 42 : -1;
    };
    ProgressDlg dlg(nullptr);
    dlg.m_job = job;
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(WaitFor([&] { return PosOf(d, IDC_PROGRESS_BAR) == 10; }));
        TestDriver::ProcessEvents(20);
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_HEAD)->GetWindowTextString().GetString(), "<h1>Belege laden");
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_TEXT)->GetWindowTextString().GetString(), "Beleg 10 von 10");
        EXPECT_TRUE(dlg.IsRunning());
        TestDriver::RenderToPng(&d, "png/progress.png");
        shared.looked = true;
    });
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Cancel only asks the job to stop and greys the button out; the dialog
// stays until the job returns and ends with the job's result. Escape does
// nothing more then.
TEST_F(ProgressDlgTest, CancelStopsTheJobWithinItsBound)
{
    Shared shared;
    auto job = [](void* data, const std::atomic<bool>* stop, ProgressDlg* dlg) {
        auto* s = static_cast<Shared*>(data);
        dlg->SetRange(1000);
        for (int i = 0; i < 1000; ++i) {   // the job's bound: 1000 steps of 5 ms
            if (*stop) {
                s->sawStop = true;
                WaitForLook(*s);
                return 7;
            }
            s->steps = i;
            dlg->SetPos(i);
            std::this_thread::sleep_for(5ms);
        }
        return 99;
    };
    ProgressDlg dlg(nullptr);
    dlg.m_job = job;
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        WaitFor([&] { return shared.steps > 3; });
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_TRUE(WaitFor([&] { return shared.sawStop.load(); }));
        TestDriver::PressKey(VK_ESCAPE);
        TestDriver::ProcessEvents(20);
        EXPECT_TRUE(d.IsWindowVisible());   // still open: the job has not returned
        shared.looked = true;
    });
    EXPECT_EQ(dlg.DoModal(), 7);
}

// Reports made on the user-interface thread act at once, the same as those
// from the worker; a raw report with text numbers works, a null one is ignored.
TEST_F(ProgressDlgTest, ReportsOnTheUserInterfaceThreadAndRawReports)
{
    Shared shared;
    ProgressDlg dlg(nullptr);
    dlg.m_job = [](void* data, const std::atomic<bool>*, ProgressDlg*) {
        return WaitForLook(*static_cast<Shared*>(data)) ? 1 : -1;
    };
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        dlg.SetHead("Jetzt");
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_HEAD)->GetWindowTextString().GetString(), "<h1>Jetzt");
        dlg.SetRange(20);
        dlg.SetPos(15);
        EXPECT_EQ(PosOf(d, IDC_PROGRESS_BAR), 15);

        auto* report = new XJsonValue;
        report->SetMemberString("range", "50");
        report->SetMemberString("pos", "40");
        report->SetMemberString("text", "Fast fertig");
        d.PostMessage(WM_PROGRESS_REPORT, 0, reinterpret_cast<LPARAM>(report));
        d.PostMessage(WM_PROGRESS_REPORT, 0, 0);
        TestDriver::ProcessEvents(20);
        EXPECT_EQ(PosOf(d, IDC_PROGRESS_BAR), 40);   // 40 fits only the new range
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_TEXT)->GetWindowTextString().GetString(), "Fast fertig");
        shared.looked = true;
    });
    EXPECT_EQ(dlg.DoModal(), 1);
}

// A dialog whose window goes while the job runs asks the job to stop and
// waits for it; reports the job makes after that are dropped safely.
TEST_F(ProgressDlgTest, WindowGoesWhileTheJobRuns)
{
    Shared shared;
    ProgressDlg dlg(nullptr);
    dlg.m_job = [](void* data, const std::atomic<bool>* stop, ProgressDlg* dlg) {
        auto* s = static_cast<Shared*>(data);
        s->steps = 1;
        for (int i = 0; i < 400 && !*stop; ++i)
            std::this_thread::sleep_for(5ms);
        s->sawStop = stop->load();
        dlg->SetText("zu sp\xE4t");   // the window is gone: freed, not shown
        dlg->SetPos(3);
        return 5;
    };
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        WaitFor([&] { return shared.steps > 0; });
        d.EndDialog(IDABORT);
    });
    EXPECT_EQ(dlg.DoModal(), IDABORT);
    EXPECT_TRUE(shared.sawStop);
    EXPECT_FALSE(dlg.IsRunning());
}

// RunWithProgress: the job's result.
TEST_F(ProgressDlgTest, RunWithProgressGivesTheJobsResult)
{
    TestDriver::PushDialogAnswer([](CDialog&) {});   // let it run
    EXPECT_EQ(RunWithProgress([](void*, const std::atomic<bool>*, ProgressDlg*) { return 12; }, nullptr, nullptr),
              12);
}

// ---- the simpler progress dialog ----------------------------------------------------------

TEST_F(ProgressDlgTest, XProgressWorkerSetsTextAndRange)
{
    Shared shared;
    XProgress progress(nullptr);
    auto job = [](void* data, XProgress* dlg) {
        auto* s = static_cast<Shared*>(data);
        dlg->SetRange(5);
        dlg->SetText("Mail 3 von 5");   // returns once shown
        s->steps = 1;
        return WaitForLook(*s) ? 3 : -1;
    };
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(WaitFor([&] { return shared.steps > 0; }));
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_TEXT)->GetWindowTextString().GetString(), "Mail 3 von 5");
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_HEAD)->GetWindowTextString().GetString(), "<h1>Mails senden");
        EXPECT_EQ(PosOf(d, IDC_XPROGRESS_BAR), 0);
        d.GetDlgItem(IDC_XPROGRESS_BAR)->SendMessage(PBM_SETPOS, 4);
        EXPECT_EQ(PosOf(d, IDC_XPROGRESS_BAR), 4);   // inside the range 0..5
        EXPECT_TRUE(d.GetDlgItem(IDCANCEL)->IsWindowVisible());
        TestDriver::RenderToPng(&d, "png/xprogress.png");
        shared.looked = true;
    });
    EXPECT_EQ(progress.RunModal(job, &shared, "Mails senden"), 3);
}

// Text given before the dialog exists shows when it opens; without the
// cancel switch the button is hidden; Cancel asks the job to stop.
TEST_F(ProgressDlgTest, XProgressEarlyTextHiddenCancelAndStop)
{
    Shared shared;
    XProgress progress(nullptr);
    progress.m_job = [](void* data, XProgress* dlg) {
        auto* s = static_cast<Shared*>(data);
        for (int i = 0; i < 1000 && !dlg->IsStopRequested(); ++i) {
            s->steps = i + 1;
            std::this_thread::sleep_for(5ms);
        }
        s->sawStop = dlg->IsStopRequested();
        return 8;
    };
    progress.m_userData = &shared;
    progress.SetText("Vorbereitung");
    progress.SetRange(9);   // no window yet: nothing happens
    progress.m_cancellable = FALSE;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_TEXT)->GetWindowTextString().GetString(), "Vorbereitung");
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowVisible());
        WaitFor([&] { return shared.steps > 2; });
        d.SendMessage(WM_COMMAND, IDCANCEL);   // closing the window asks the same
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    });
    EXPECT_EQ(progress.DoModal(), 8);
    EXPECT_TRUE(shared.sawStop);
}

// A job that goes on showing texts after its window went (ignoring the
// stop) can be waiting in a message sent to the user-interface thread: the
// dialog waits its bounded time, then handles events until the job has
// returned, and neither side hangs.
TEST_F(ProgressDlgTest, XProgressJobOutlivingItsWindowDoesNotHang)
{
    Shared shared;
    XProgress progress(nullptr);
    progress.m_job = [](void* data, XProgress* dlg) {
        auto* s = static_cast<Shared*>(data);
        for (int i = 0; i < 40; ++i) {
            dlg->SetText("weiter");
            s->steps = i + 1;
            std::this_thread::sleep_for(5ms);
        }
        return 1;
    };
    progress.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        WaitFor([&] { return shared.steps > 0; });
        d.EndDialog(IDABORT);
    });
    EXPECT_EQ(progress.DoModal(), IDABORT);
    EXPECT_FALSE(progress.IsRunning());
    EXPECT_EQ(shared.steps, 40);
}

}  // namespace
