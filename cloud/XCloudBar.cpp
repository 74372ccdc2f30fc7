/*
 * Shows the offline state in a docked bar and watches for the drive's return. ShowCloudBarOffline
 * docks the bar and starts a worker thread, which probes the server with a client of its own. On
 * success the worker sets the shared atomic flag and posts a command to the bar; it touches no
 * controls itself. UpdateState then draws colour, text and button from that flag on the window's
 * thread, and OnConnect hides the bar once the connection stands. The worker holds a plain pointer
 * to the bar, so it has to be stopped before the bar goes.
 */
#include "cloud/XCloudBar.h"

#include <chrono>
#include <thread>

#include "cloud/CloudService.h"
#include "controls/HookButton.h"
#include "controls/NewButtonCtrl2.h"
#include "dialogs/NewFrame.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "resources/resource.h"

namespace {

// The bar constructed last; the destructor clears it only if it still points to the bar being
// destroyed.
XCloudBar* g_activeBar = nullptr;

// Milliseconds of a steady clock, so changing the system time neither delays nor hastens the next
// check.
uint64_t Ticks()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

BEGIN_MESSAGE_MAP(XCloudBar, CDialogBar)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_COMMAND(IDCANCEL, &XCloudBar::OnConnect)
    ON_COMMAND(IDC_CLOUDBAR_REACHABLE, &XCloudBar::OnReachable)
END_MESSAGE_MAP()

XCloudBar::XCloudBar()
{
    m_text.m_background = kOffline;
    m_text.m_textColor = kText;
    g_activeBar = this;
}

XCloudBar::~XCloudBar()
{
    m_worker.StopIfRunning(5000, 50);
    if (g_activeBar == this)
        g_activeBar = nullptr;
}

XCloudBar* XCloudBar::GetActive() { return g_activeBar; }

BOOL XCloudBar::OnInitDialog()
{
    CDialogBar::OnInitDialog();
    if (m_text.SubclassDlgItem(IDC_CLOUDBAR_TEXT, this)) {
        RegisterMouseHookWnd(&m_text);
        m_text.m_centerVertically = TRUE;
    }
    auto* button = new CNewButtonCtrl2;
    if (button->SubclassDlgItem(IDCANCEL, this)) {
        button->m_fillColor = kReachable;
        button->m_borderColor = kText;
        // From here the button object frees itself; if the subclassing failed, it still belongs to
        // this method and is deleted below.
        button->m_autoDelete = 1;
    } else {
        delete button;
    }
    UpdateState();
    return TRUE;
}

BOOL XCloudBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // Uses the text control's background, so bar and text change colour together.
    pDC->FillSolidRect(&rect, m_text.m_background);
    return TRUE;
}

void XCloudBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    Invalidate();
    UpdateWindow();
}

void XCloudBar::OnDestroy()
{
    // Stopped while the window still exists, because the worker posts to its handle.
    m_worker.StopIfRunning(5000, 50);
    CDialogBar::OnDestroy();
}

void XCloudBar::StartPolling()
{
    // Reset even when a worker is already running; that worker then simply goes on checking.
    m_reachable = false;
    if (m_worker.IsRunning())
        return;
    m_worker.Start(&XCloudBar::PollWorker, this);
}

int32_t XCloudBar::PollWorker(void* bar, const std::atomic<bool>* stop) { return CloudBarPollWorker(bar, stop); }

int32_t CloudBarPollWorker(void* data, const std::atomic<bool>* stop)
{
    auto* bar = static_cast<XCloudBar*>(data);
    uint64_t nextCheck = Ticks();
    while (!*stop && !bar->m_reachable) {
        if (Ticks() <= nextCheck) {
            // Sleeps in slices of at most 500 ms, so a stop request is noticed soon even with a
            // long interval; a 30000 ms wait takes about 60 slices.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(500, g_cloudPollMs)));
            continue;
        }
        bool reachable = false;
        {
            CDriveClient probe;
            probe.CopyConnection(GetDriveClient());
            // The copied connection may carry the offline mark, which is lifted on the probe
            // alone; the program's shared client keeps its state.
            probe.m_offline = false;
            probe.m_quiet = true;
            // An existing token is tried as it is; without one a login has to succeed before the
            // health check.
            if (!probe.m_token.IsEmpty())
                reachable = probe.CheckHealth();
            else if (probe.Login())
                reachable = probe.CheckHealth();
        }   // the probe's live socket stops here
        if (reachable) {
            // Set before the message is posted, so UpdateState finds the new value when the
            // command arrives. Posting does not wait for the window's thread, which may itself be
            // waiting in OnDestroy for this worker to end.
            bar->m_reachable = true;
            ::PostMessage(bar->GetSafeHwnd(), WM_COMMAND, IDC_CLOUDBAR_REACHABLE, 0);
            return 1;
        }
        nextCheck = Ticks() + uint64_t(g_cloudPollMs);
    }
    return bar->m_reachable ? 1 : 0;
}

void XCloudBar::OnReachable() { UpdateState(); }

void XCloudBar::UpdateState()
{
    const COLORREF color = m_reachable ? kReachable : kOffline;
    // The full repaint is done only when the colour changes; text and button are brought up to
    // date each time.
    if (color != m_text.m_background) {
        m_text.m_background = color;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    CString text;
    LoadStringTranslated(text, m_reachable ? IDS_CLOUD_BAR_ERREICHBAR : IDS_CLOUD_BAR_OFFLINE);
    CString markup;
    markup.Format("<h1>%s", text.GetString());
    SetDlgItemText(IDC_CLOUDBAR_TEXT, markup);
    m_text.Invalidate();
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->ShowWindow(m_reachable ? SW_SHOW : SW_HIDE);
}

void XCloudBar::OnConnect()
{
    if (!GetCloudService().Connect() || !GetDriveClient().IsOnline())
        return;   // offline again: Connect has shown the bar afresh
    auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    frame->ShowDockedBar(this, false);
    // Position and size stay as they are; the call only makes the frame work out its layout again
    // without the bar.
    frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void ShowCloudBarOffline()
{
    auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    XCloudBar* bar = XCloudBar::GetActive();
    if (!frame->GetSafeHwnd() || !bar || !bar->GetSafeHwnd()) {
        frame->m_cloudBarShown = SW_SHOW;
        return;
    }
    frame->ShowDockedBar(bar, true);
    // Comes before UpdateState because it clears the reachable flag, from which the red colour and
    // the hidden button follow.
    bar->StartPolling();
    bar->UpdateState();
    frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}
