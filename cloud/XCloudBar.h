#pragma once
// XCloudBar: the thin bar at the bottom of the main window shown while the
// program works without the cloud drive. It says so in white on red, checks
// in the background every 30 seconds whether the drive answers again, turns
// green with a "Verbinden" button when it does, and connects when the button
// is pressed.
#include <atomic>

#include "dialogs/HtmlTextCtrl.h"
#include "foundation/WorkerThread.h"
#include "platform/DialogBar.h"

class XCloudBar : public CDialogBar
{
public:
    XCloudBar();
    ~XCloudBar() override;

    /// Starts the background check (nothing when it runs already).
    void StartPolling();
    /// Shows the current state: colour, text, button.
    void UpdateState();
    bool IsReachable() const { return m_reachable; }
    COLORREF GetBackground() const { return m_text.m_background; }

    static constexpr COLORREF kOffline = RGB(200, 70, 70);
    static constexpr COLORREF kReachable = RGB(120, 175, 60);
    static constexpr COLORREF kText = RGB(255, 255, 255);

    /// The bar of the main window while it exists; null else.
    static XCloudBar* GetActive();

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnConnect();
    void OnReachable();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    friend int32_t CloudBarPollWorker(void* bar, const std::atomic<bool>* stop);
    static int32_t PollWorker(void* bar, const std::atomic<bool>* stop);

    CHtmlTextCtrl m_text;
    std::atomic<bool> m_reachable{false};
    CWorkerThread m_worker;   // last: stopped before the rest goes
};

/// The offline state in the main window: the cloud bar shown, polling and
/// up to date, the window laid out again; before the window has its bar,
/// the frame is told to show it when it makes it. User-interface thread.
void ShowCloudBarOffline();
/// The poll worker on its own (for the bar): true when the drive answered.
int32_t CloudBarPollWorker(void* bar, const std::atomic<bool>* stop);
