#pragma once
// XProgress: the simpler progress dialog. Its job runs on a worker thread
// and sets the text line and the bar's range itself; those calls reach the
// controls as messages sent to the user-interface thread, so the worker
// waits until they are shown. Cancel only asks the job to stop (it polls
// IsStopRequested); the dialog ends with the job's result. A window that
// closes while the job runs answers the report the job waits in, drops the
// later ones and asks the job to stop.
//
//   int Send(void* data, XProgress* dlg)
//   {
//       dlg->SetRange(n);
//       for (int i = 0; i < n && !dlg->IsStopRequested(); ++i) dlg->SetText(...);
//       return 1;
//   }
//   XProgress progress(this);
//   int result = progress.RunModal(&Send, &mails, "Mails senden");
#include <atomic>
#include <mutex>

#include "dialogs/NewDialog.h"
#include "foundation/WorkerThread.h"

class XProgress : public CNewDialog
{
public:
    using Job = int (*)(void* userData, XProgress* dlg);

    explicit XProgress(CWnd* parent);
    ~XProgress() override;

    /// Runs \p job behind the dialog with \p heading: the job's result, or
    /// 0 when the worker cannot be started.
    int RunModal(Job job, void* userData, const char* heading);
    /// The text line; before the dialog exists it is kept for its start.
    void SetText(const char* text);
    /// The bar's range 0..maximum with the position at 0; nothing before
    /// the dialog exists.
    void SetRange(int maximum);
    /// The bar's position; nothing before the dialog exists.
    void SetPos(int position);
    /// Asks a running job to stop and waits up to \p milliseconds (0: not at
    /// all) in 50-ms steps.
    void StopAndWait(int milliseconds);

    bool IsRunning() const { return m_worker.IsRunning(); }
    bool IsStopRequested() const { return m_worker.IsStopRequested(); }

    Job m_job = nullptr;
    void* m_userData = nullptr;
    CString m_heading;
    BOOL m_cancellable = TRUE;   ///< the Cancel button is shown only when set

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnWorkerDone();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_textMutex;
    CString m_text;                          ///< the text line, guarded by m_textMutex
    std::atomic<HWND> m_textWnd{nullptr};    ///< the controls while the dialog exists
    std::atomic<HWND> m_barWnd{nullptr};
    std::atomic<HWND> m_target{nullptr};
    std::atomic<int> m_result{0};
    CWorkerThread m_worker;                  ///< last: the job has returned before the rest goes
};
