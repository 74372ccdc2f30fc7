/*
 * Plays a film strip in a button by splitting the work between two threads. ThreadProc advances
 * m_frame and posts kMsgStep; OnStep then repaints on the window's own thread, where DrawItem
 * reads m_frame. The index and both flags are atomic, but m_frameCount and m_loopStart are plain
 * ints that the stepping thread reads, so LoadFrames belongs before Start or after Stop.
 */
#include "controls/MyAnimateCtrl.h"

#include <algorithm>
#include <chrono>

#include "platform/Dc.h"
#include "platform/Gdi.h"

namespace {

/// Posted by the stepping thread: the next frame is due on screen.
constexpr UINT kMsgStep = WM_USER + 121;

}  // namespace

BEGIN_MESSAGE_MAP(CMyAnimateCtrl, CButton)
    ON_MESSAGE(kMsgStep, &CMyAnimateCtrl::OnStep)
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CMyAnimateCtrl::~CMyAnimateCtrl()
{
    Stop();
}

bool CMyAnimateCtrl::LoadFrames()
{
    CBitmap strip;
    if (!strip.LoadBitmap(kStripBitmap))
        return false;
    BITMAP info;
    if (!strip.GetBitmap(&info) || info.bmWidth < kFrameWidth || info.bmHeight < 1)
        return false;
    // The old frames are dropped only once the new strip has loaded and proved at least one frame
    // wide.
    m_frames.DeleteImageList();
    if (!m_frames.Create(kFrameWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1))
        return false;
    m_frames.SetBkColor(m_background);
    m_frames.Add(&strip, RGB(255, 255, 255));
    m_frameCount = info.bmWidth / kFrameWidth;
    m_loopStart = 1;
    m_frame = 0;
    return true;
}

int CMyAnimateCtrl::NextFrame(int frame) const
{
    const int next = frame + 1;
    // With 5 frames the order is 0, 1, 2, 3, 4, 1, 2; with a single frame min(1, 0) keeps it at 0.
    return next < m_frameCount ? next : std::min(m_loopStart, m_frameCount - 1);
}

bool CMyAnimateCtrl::Start()
{
    if (m_running.load())
        return true;
    if (m_frameCount < 1 || !GetSafeHwnd())
        return false;
    // Assigning to a std::thread that is still joinable terminates the program.
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    // Set before the thread exists, so that a Stop right after Start waits and the thread's own
    // clearing is not overwritten.
    m_running = true;
    try {
        m_thread = std::thread(&CMyAnimateCtrl::ThreadProc, this, GetSafeHwnd());
    } catch (const std::exception&) {
        m_running = false;
        return false;
    }
    return true;
}

bool CMyAnimateCtrl::Stop()
{
    m_stop = true;
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(5000);
    while (m_running.load() && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(kStepMs));
    // The thread touches this control: it is always waited for.
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    return true;
}

void CMyAnimateCtrl::ThreadProc(HWND window)
{
    using namespace std::chrono;
    while (!m_stop.load()) {
        m_frame = NextFrame(m_frame.load());
        ::PostMessage(window, kMsgStep, 0, 0);
        // Sleeps one step, but hears the stop request within a few ms.
        const auto due = steady_clock::now() + milliseconds(kStepMs);
        while (!m_stop.load() && steady_clock::now() < due)
            std::this_thread::sleep_for(milliseconds(10));
    }
    m_running = false;
}

LRESULT CMyAnimateCtrl::OnStep(WPARAM, LPARAM)
{
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

void CMyAnimateCtrl::OnDestroy()
{
    // The thread posts to this window, so it ends before the base class handles the destruction.
    Stop();
    CButton::OnDestroy();
}

void CMyAnimateCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    if (m_frames.GetSafeHandle() && m_frameCount > 0)
        m_frames.Draw(dc, m_frame.load(), CPoint(0, 0), ILD_NORMAL);
}
