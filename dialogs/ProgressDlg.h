#pragma once
// ProgressDlg: runs one job on a worker thread behind a modal dialog with a
// heading, a progress bar and a text line. The job reports through
// SetRange, SetPos, SetHead and SetText from its own thread: each report
// travels as a JSON value posted to the dialog (WM_PROGRESS_REPORT), so only
// the user-interface thread touches the controls. Cancel (button, Escape,
// closing) only asks the job to stop and greys the button out; the dialog
// ends when the job returns, with the job's result.
//
//   int CountFiles(void* data, const std::atomic<bool>* stop, ProgressDlg* dlg)
//   {
//       dlg->SetRange(n);
//       for (int i = 0; i < n && !*stop; ++i) { ...; dlg->SetPos(i + 1); }
//       return *stop ? IDCANCEL : IDOK;
//   }
//   int result = RunWithProgress(&CountFiles, &files, this);
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "dialogs/NewDialog.h"
#include "foundation/WorkerThread.h"

class XJsonValue;

/// The progress report to a ProgressDlg: wParam 0, lParam a heap XJsonValue
/// with any of "range", "pos" (numbers, also as decimal text), "head" and
/// "text". The dialog owns and deletes the value.
inline constexpr UINT WM_PROGRESS_REPORT = WM_USER + 10;

class ProgressDlg : public CNewDialog
{
public:
    /// The job: runs on the worker thread; polls \p stop; its result ends the dialog.
    using Job = int (*)(void* userData, const std::atomic<bool>* stop, ProgressDlg* dlg);

    explicit ProgressDlg(CWnd* parent);
    ~ProgressDlg() override;

    /// The bar's range 0..maximum.
    void SetRange(int maximum);
    void SetPos(int pos);
    /// The heading, shown as "<h1>" + text.
    void SetHead(const char* text);
    /// The text line under the bar.
    void SetText(const char* text);

    bool IsRunning() const { return m_worker.IsRunning(); }
    bool IsStopRequested() const { return m_worker.IsStopRequested(); }
    int GetResult() const { return m_result.load(); }
    /// The user pressed Cancel while the dialog was open, also when the job
    /// had returned by then and the dialog ends with the job's result.
    bool WasCancelPressed() const { return m_cancelPressed; }

    Job m_job = nullptr;
    void* m_userData = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnWorkerDone();
    LRESULT OnProgressReport(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    int ThreadProc(const std::atomic<bool>* stop);
    /// Applies the report on the user-interface thread, posts it from any other.
    void Report(std::unique_ptr<XJsonValue> value);
    void Apply(const XJsonValue& value);

    /// Reports on their way. One that never reaches the dialog (its window
    /// went first) is freed with the dialog.
    struct PostedReports {
        std::mutex mutex;
        std::set<XJsonValue*> values;
        ~PostedReports();
    };

    std::atomic<int> m_result{0};
    bool m_cancelPressed = false;
    std::atomic<HWND> m_target{nullptr};   ///< the window reports go to; null once it is gone
    PostedReports m_posted;
    CWorkerThread m_worker;                ///< last: the job has returned before the rest goes
};

/// Waits until \p worker's job has returned, handling this thread's events
/// meanwhile: a job that waits for the user-interface thread (a sent
/// message, a message box) can then finish, and the dialog that owns the
/// job can be freed. Call on the user-interface thread.
void WaitForJobHandlingEvents(const CWorkerThread& worker);

/// Runs \p job with \p userData behind a ProgressDlg over \p parent: the
/// job's result, or IDCANCEL when the worker cannot be started.
int RunWithProgress(ProgressDlg::Job job, void* userData, CWnd* parent);
