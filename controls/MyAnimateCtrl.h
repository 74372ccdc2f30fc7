#pragma once
// CMyAnimateCtrl: a looping strip animation in an owner-drawn button, shown
// while the program waits for something slow (the bank, a server). A thread
// of its own steps the frames every 200 ms while the window stays
// responsive; the frame itself is painted on the user-interface thread,
// which the stepping thread asks to repaint.
//
//   m_anim.SubclassDlgItem(IDC_ANIMATION, this);
//   m_anim.LoadFrames();
//   m_anim.Stop();
//   m_anim.Start();
#include <atomic>
#include <thread>

#include "platform/Controls.h"
#include "platform/ImageList.h"

class CMyAnimateCtrl : public CButton
{
public:
    /// The strip: frames 200 pixels wide, as high as the bitmap.
    static constexpr UINT kStripBitmap = 24645;
    static constexpr int kFrameWidth = 200;
    static constexpr int kStepMs = 200;

    CMyAnimateCtrl() = default;
    ~CMyAnimateCtrl() override;

    /// Loads the strip into the frame list (white shows the background);
    /// the frame count is the strip's width / 200, the loop starts again at
    /// frame 1. False when the bitmap cannot be loaded.
    bool LoadFrames();
    /// Starts the stepping thread unless it runs; false when it cannot be
    /// started (or there are no frames).
    bool Start();
    /// Asks the thread to end and waits for it (polling every 200 ms, at
    /// most 5 s before it waits for the last step); returns at once when no
    /// thread runs. Returns true.
    bool Stop();
    /// The frame after \p frame: the next one, after the last the loop start.
    int NextFrame(int frame) const;
    bool IsRunning() const { return m_running.load(); }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_background = RGB(255, 255, 255);
    CImageList m_frames;
    int m_frameCount = 0;
    std::atomic<int> m_frame{0};   ///< shown now; frame 0 only before the first step
    int m_loopStart = 1;

protected:
    void ThreadProc(HWND window);
    LRESULT OnStep(WPARAM, LPARAM);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};   ///< the thread is running
    std::atomic<bool> m_stop{false};      ///< asks the thread to end
};
