/*
 * Runs a job on a worker thread while a modal dialog shows its progress. OnInitDialog starts the
 * worker; ThreadProc calls the job, stores its result and posts a command that makes OnWorkerDone
 * end the dialog. Reports made on the worker go through Report, a posted message and
 * OnProgressReport to Apply, while those made on the interface thread go straight to Apply.
 * m_target tells the worker where to post, and m_posted keeps hold of values still in transit.
 */
#include "dialogs/ProgressDlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "foundation/JsonValue.h"
#include "platform/Controls.h"
#include "resources/resource.h"

namespace {

// Without an application object the answer is false, so Report posts instead of touching the
// controls.
bool OnUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::unique_ptr<XJsonValue> OneMember(const char* name, const XJsonValue& value)
{
    auto report = std::make_unique<XJsonValue>();
    report->SetMember(name, value);
    return report;
}

}  // namespace

BEGIN_MESSAGE_MAP(ProgressDlg, CNewDialog)
    ON_COMMAND(IDC_PROGRESS_READY, &ProgressDlg::OnWorkerDone)
    ON_MESSAGE(WM_PROGRESS_REPORT, &ProgressDlg::OnProgressReport)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

ProgressDlg::PostedReports::~PostedReports()
{
    // OnProgressReport takes a value out of the set before freeing it, so what is left here was
    // not delivered and is freed once.
    for (XJsonValue* value : values)
        delete value;
}

ProgressDlg::ProgressDlg(CWnd* parent) : CNewDialog(IDD_PROGRESS, parent) {}

ProgressDlg::~ProgressDlg()
{
    // The job holds a pointer to this dialog: it must have returned first.
    WaitForJobHandlingEvents(m_worker);
}

void WaitForJobHandlingEvents(const CWorkerThread& worker)
{
    while (worker.IsRunning()) {
        // Handles events for at most 20 ms a round; the short sleep after it keeps the loop from
        // using a full processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

BOOL ProgressDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS_BAR)) {
        bar->SendMessage(PBM_SETRANGE32, 0, 100);
        bar->SendMessage(PBM_SETPOS, 0);
    }
    // Set before the worker starts, since the job may report or even finish at once and needs a
    // window to post to.
    m_target = m_hWnd;
    const bool started = m_worker.Start(
        [this](void*, const std::atomic<bool>* stop) { return ThreadProc(stop); }, m_userData);
    if (!started)
        EndDialog(IDCANCEL);
    return TRUE;
}

int ProgressDlg::ThreadProc(const std::atomic<bool>* stop)
{
    const int result = m_job ? m_job(m_userData, stop, this) : 0;
    // Stored before the post, so OnWorkerDone reads the finished result. Without a job it is 0.
    m_result = result;
    ::PostMessage(m_target.load(), WM_COMMAND, IDC_PROGRESS_READY, 0);
    return result;
}

void ProgressDlg::OnWorkerDone()
{
    EndDialog(m_result.load());
}

void ProgressDlg::OnCancel()
{
    // The base class handler is not called, so the dialog stays open until OnWorkerDone ends it.
    m_cancelPressed = true;
    m_worker.StopAndWait(0);   // only asks: the dialog ends when the job has returned
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
}

void ProgressDlg::OnDestroy()
{
    m_target = nullptr;
    // A window that goes while its job still runs gives the job a bounded
    // time to notice the stop; the job itself is joined with the dialog.
    m_worker.StopIfRunning(3000, 5);
    CNewDialog::OnDestroy();
}

void ProgressDlg::SetRange(int maximum) { Report(OneMember("range", XJsonValue::FromInt(maximum))); }
void ProgressDlg::SetPos(int pos) { Report(OneMember("pos", XJsonValue::FromInt(pos))); }
void ProgressDlg::SetHead(const char* text) { Report(OneMember("head", XJsonValue(text ? text : ""))); }
void ProgressDlg::SetText(const char* text) { Report(OneMember("text", XJsonValue(text ? text : ""))); }

void ProgressDlg::Report(std::unique_ptr<XJsonValue> value)
{
    if (OnUserInterfaceThread()) {
        Apply(*value);
        return;
    }
    XJsonValue* raw = value.release();
    {
        std::lock_guard<std::mutex> lock(m_posted.mutex);
        // Entered before the post: the interface thread could otherwise take and free the value
        // first, and the late entry would be freed again with the set.
        m_posted.values.insert(raw);
    }
    if (::PostMessage(m_target.load(), WM_PROGRESS_REPORT, 0, reinterpret_cast<LPARAM>(raw)))
        return;
    std::lock_guard<std::mutex> lock(m_posted.mutex);   // no window: nobody will take it
    m_posted.values.erase(raw);
    delete raw;
}

LRESULT ProgressDlg::OnProgressReport(WPARAM, LPARAM lParam)
{
    auto* raw = reinterpret_cast<XJsonValue*>(lParam);
    if (!raw)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_posted.mutex);
        // The lock covers only the removal, so the worker can post further reports while this one
        // is applied.
        m_posted.values.erase(raw);
    }
    const std::unique_ptr<XJsonValue> value(raw);
    Apply(*value);
    return 0;
}

void ProgressDlg::Apply(const XJsonValue& value)
{
    if (!m_hWnd)
        return;
    if (CWnd* bar = GetDlgItem(IDC_PROGRESS_BAR)) {
        // The range goes first so that a value holding both members is placed in the new range:
        // with 0..100 still set, a position of 150 would be cut to 100.
        if (value.HasMember("range"))
            bar->SendMessage(PBM_SETRANGE32, 0, value["range"].GetInt());
        if (value.HasMember("pos"))
            bar->SendMessage(PBM_SETPOS, WPARAM(value["pos"].GetInt()));
    }
    if (value.HasMember("head"))
        if (CWnd* head = GetDlgItem(IDC_PROGRESS_HEAD)) {
            head->SetWindowText("<h1>" + value["head"].ToString());
            head->Invalidate();
        }
    if (value.HasMember("text"))
        if (CWnd* text = GetDlgItem(IDC_PROGRESS_TEXT)) {
            text->SetWindowText(value["text"].ToString());
            text->Invalidate();
        }
}

int RunWithProgress(ProgressDlg::Job job, void* userData, CWnd* parent)
{
    ProgressDlg dlg(parent);
    dlg.m_job = job;
    dlg.m_userData = userData;
    const INT_PTR result = dlg.DoModal();
    // A negative value, be it a failed DoModal or the job's own result, reaches the caller as
    // IDCANCEL.
    return result < 0 ? IDCANCEL : int(result);
}
