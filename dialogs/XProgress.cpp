#include "dialogs/XProgress.h"

#include "dialogs/ProgressDlg.h"   // WaitForJobHandlingEvents
#include "platform/Controls.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(XProgress, CNewDialog)
    ON_COMMAND(ID_XPROGRESS_DONE, &XProgress::OnWorkerDone)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

XProgress::XProgress(CWnd* parent) : CNewDialog(IDD_XPROGRESS, parent) {}

XProgress::~XProgress()
{
    // The job holds a pointer to this dialog and may wait in a sent message.
    WaitForJobHandlingEvents(m_worker);
}

int XProgress::RunModal(Job job, void* userData, const char* heading)
{
    m_job = job;
    m_userData = userData;
    m_heading = heading ? heading : "";
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_text.Empty();
    }
    m_cancellable = TRUE;
    const INT_PTR result = DoModal();
    return result < 0 ? 0 : int(result);
}

BOOL XProgress::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (!m_heading.IsEmpty()) {
        CString head;
        head.Format("<h1>%s", m_heading.GetString());
        SetDlgItemText(IDC_XPROGRESS_HEAD, head);
    }
    CString text;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        text = m_text;
    }
    if (!text.IsEmpty())
        SetDlgItemText(IDC_XPROGRESS_TEXT, text);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(m_cancellable ? SW_SHOW : SW_HIDE);
    m_textWnd = ::GetDlgItem(m_hWnd, IDC_XPROGRESS_TEXT);
    m_barWnd = ::GetDlgItem(m_hWnd, IDC_XPROGRESS_BAR);
    m_target = m_hWnd;
    const bool started = m_worker.Start(
        [this](void* userData, const std::atomic<bool>*) {
            const int result = m_job ? m_job(userData, this) : 0;
            m_result = result;
            ::PostMessage(m_target.load(), WM_COMMAND, ID_XPROGRESS_DONE, 0);
            return result;
        },
        m_userData);
    if (!started)
        EndDialog(0);
    return TRUE;
}

void XProgress::SetText(const char* text)
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_text = text ? text : "";
    }
    if (const HWND h = m_textWnd.load())
        ::SetWindowText(h, text ? text : "");   // sent: from a worker it waits until shown
}

void XProgress::SetRange(int maximum)
{
    const HWND bar = m_barWnd.load();
    if (!bar)
        return;
    ::SendMessage(bar, PBM_SETRANGE32, 0, maximum);
    ::SendMessage(bar, PBM_SETPOS, 0, 0);
}

void XProgress::SetPos(int position)
{
    if (const HWND bar = m_barWnd.load())
        ::SendMessage(bar, PBM_SETPOS, position, 0);
}

void XProgress::StopAndWait(int milliseconds)
{
    m_worker.StopIfRunning(milliseconds, 50);
}

void XProgress::OnCancel()
{
    if (!m_worker.IsRunning()) {
        CNewDialog::OnCancel();
        return;
    }
    StopAndWait(0);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
}

void XProgress::OnWorkerDone()
{
    EndDialog(m_result.load());
}

void XProgress::OnDestroy()
{
    // From here on the job's reports go nowhere. One it is waiting in has
    // been answered by the closing window, so a job that polls the stop
    // returns at once; one that does not gets a bounded time, and the
    // dialog object waits for it in its destructor.
    m_textWnd = nullptr;
    m_barWnd = nullptr;
    m_target = nullptr;
    m_worker.StopIfRunning(5000, 5);
    CNewDialog::OnDestroy();
}
