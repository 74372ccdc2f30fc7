#include "dialogs/ProgressDlg.h"
#include "dialogs/XProgress.h"

#include "controls/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/JsonValue.h"
#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// What the job and the test share.
struct Shared {
    std::atomic<bool> looked{false};   // the test has checked the dialog
    std::atomic<bool> sawStop{false};
    std::atomic<int> steps{0};
};

/// On a thread other than the user-interface thread (or on it while it must
/// not handle events): waits for \p done, with the same deadline as
/// TestDriver::WaitUntil.
template <typename F>
bool WaitWithoutEvents(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return done();
}

/// Waits on the worker for the test's look.
bool WaitForLook(const Shared& shared)
{
    return WaitWithoutEvents([&] { return shared.looked.load(); });
}

int PosOf(CDialog& d, int bar) { return int(d.GetDlgItem(bar)->SendMessage(PBM_GETPOS)); }

class ProgressDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        QDir().mkpath(QStringLiteral("png"));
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
        // The reports arrive in order: the last position comes after all the rest.
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return PosOf(d, IDC_PROGRESS_BAR) == 10; }));
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_HEAD)->GetWindowTextString().GetString(), "<h1>Belege laden");
        EXPECT_STREQ(d.GetDlgItem(IDC_PROGRESS_TEXT)->GetWindowTextString().GetString(), "Beleg 10 von 10");
        EXPECT_TRUE(dlg.IsRunning());
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/progress.png"));
        // The bar is filled from its left end to its right end.
        const QImage shown = TestDriver::Grab(&d);
        CRect bar;
        d.GetDlgItem(IDC_PROGRESS_BAR)->GetWindowRect(&bar);
        d.ScreenToClient(&bar);
        const QColor left = shown.pixelColor(bar.left + 4, bar.CenterPoint().y);
        const QColor right = shown.pixelColor(bar.right - 5, bar.CenterPoint().y);
        EXPECT_EQ(left, right);
        EXPECT_NE(left, shown.pixelColor(bar.left - 3, bar.CenterPoint().y));   // not the dialog's background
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
        for (int i = 0; i < 1000 && !*stop; ++i) {
            s->steps = i + 1;
            dlg->SetPos(i);
        }
        if (!WaitWithoutEvents([&] { return stop->load(); }))
            return 99;
        s->sawStop = true;
        WaitForLook(*s);
        return 7;
    };
    ProgressDlg dlg(nullptr);
    dlg.m_job = job;
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.steps > 3; }));
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.sawStop.load(); }));
        TestDriver::PressKey(VK_ESCAPE);   // handled at once, as a sent command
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
        d.PostMessage(WM_PROGRESS_REPORT, 0, 0);   // handled before the report after it
        d.PostMessage(WM_PROGRESS_REPORT, 0, reinterpret_cast<LPARAM>(report));
        EXPECT_TRUE(TestDriver::WaitUntil([&] {
            return d.GetDlgItem(IDC_PROGRESS_TEXT)->GetWindowTextString() == "Fast fertig";
        }));
        EXPECT_EQ(PosOf(d, IDC_PROGRESS_BAR), 40);   // 40 fits only the new range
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
        s->sawStop = WaitWithoutEvents([&] { return stop->load(); });
        dlg->SetText("zu sp\xE4t");   // the window is gone: freed, not shown
        dlg->SetPos(3);
        return 5;
    };
    dlg.m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.steps > 0; }));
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
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.steps > 0; }));
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_TEXT)->GetWindowTextString().GetString(), "Mail 3 von 5");
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_HEAD)->GetWindowTextString().GetString(), "<h1>Mails senden");
        EXPECT_EQ(PosOf(d, IDC_XPROGRESS_BAR), 0);
        d.GetDlgItem(IDC_XPROGRESS_BAR)->SendMessage(PBM_SETPOS, 4);
        EXPECT_EQ(PosOf(d, IDC_XPROGRESS_BAR), 4);   // inside the range 0..5
        EXPECT_TRUE(d.GetDlgItem(IDCANCEL)->IsWindowVisible());
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/xprogress.png"));
        // Four fifths of the bar are filled: a point at three fifths shows
        // the fill, one at nine tenths the empty groove.
        const QImage shown = TestDriver::Grab(&d);
        CRect bar;
        d.GetDlgItem(IDC_XPROGRESS_BAR)->GetWindowRect(&bar);
        d.ScreenToClient(&bar);
        const int y = bar.CenterPoint().y;
        EXPECT_NE(shown.pixelColor(bar.left + bar.Width() * 3 / 5, y),
                  shown.pixelColor(bar.left + bar.Width() * 9 / 10, y));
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
        s->steps = 1;
        s->sawStop = WaitWithoutEvents([&] { return dlg->IsStopRequested(); });
        return 8;
    };
    progress.m_userData = &shared;
    progress.SetText("Vorbereitung");
    progress.SetRange(9);   // no window yet: nothing happens
    progress.m_cancellable = FALSE;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_STREQ(d.GetDlgItem(IDC_XPROGRESS_TEXT)->GetWindowTextString().GetString(), "Vorbereitung");
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowVisible());
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.steps > 0; }));
        d.SendMessage(WM_COMMAND, IDCANCEL);   // closing the window asks the same
        EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    });
    EXPECT_EQ(progress.DoModal(), 8);
    EXPECT_TRUE(shared.sawStop);
}

// The window closes while the job waits in a report sent to the user-
// interface thread (the text line, the bar's range): the report is answered
// at once and the job is asked to stop, so closing neither waits out a bound
// nor leaves the job running.
TEST_F(ProgressDlgTest, XProgressClosedWhileTheJobReports)
{
    struct Job {
        Shared shared;
        std::atomic<int> answered{0};   // reports that came back
        void (*report)(XProgress*) = nullptr;
    };
    struct Case {
        const char* what;
        int control;                    // the control the report goes to
        void (*report)(XProgress*);
    } const cases[] = {
        {"text line", IDC_XPROGRESS_TEXT, [](XProgress* dlg) { dlg->SetText("weiter"); }},
        {"range", IDC_XPROGRESS_BAR, [](XProgress* dlg) { dlg->SetRange(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job run;
        run.report = c.report;
        XProgress progress(nullptr);
        progress.m_job = [](void* data, XProgress* dlg) {
            auto* r = static_cast<Job*>(data);
            const auto deadline = std::chrono::steady_clock::now() + 10s;   // the job's own bound
            while (!dlg->IsStopRequested() && std::chrono::steady_clock::now() < deadline) {
                r->shared.steps++;
                r->report(dlg);
                r->answered++;
            }
            r->shared.sawStop = dlg->IsStopRequested();
            return 1;
        };
        progress.m_userData = &run;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            CWnd* control = d.GetDlgItem(c.control);
            // Handles no events from here on: the job's next report waits.
            ASSERT_TRUE(WaitWithoutEvents([&] { return TestDriver::WaitingSends(control) > 0; }));
            d.DestroyWindow();
        });
        EXPECT_EQ(progress.DoModal(), IDCANCEL);   // the window went without a result
        EXPECT_FALSE(progress.IsRunning());
        EXPECT_TRUE(run.shared.sawStop);
        EXPECT_EQ(run.answered, run.shared.steps);
    }
}

// A job that goes on showing texts after its window went, ignoring the stop:
// its reports go nowhere and return at once, and the dialog object waits
// for it to return.
TEST_F(ProgressDlgTest, XProgressJobOutlivingItsWindowDoesNotHang)
{
    Shared shared;
    auto progress = std::make_unique<XProgress>(nullptr);
    progress->m_job = [](void* data, XProgress* dlg) {
        auto* s = static_cast<Shared*>(data);
        s->steps = 1;
        WaitWithoutEvents([&] { return dlg->IsStopRequested(); });
        for (int i = 0; i < 40; ++i) {
            dlg->SetText("weiter");
            dlg->SetRange(40);
            s->steps++;
        }
        return 1;
    };
    progress->m_userData = &shared;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return shared.steps > 0; }));
        d.EndDialog(IDABORT);
    });
    EXPECT_EQ(progress->DoModal(), IDABORT);
    progress.reset();   // waits for the job
    EXPECT_EQ(shared.steps, 41);
}

}  // namespace
