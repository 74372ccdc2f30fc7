#pragma once
// CNewSpinCtrl: two large arrow buttons side by side (back and forward)
// that repeat while held, like a keyboard key: a press posts WM_COMMAND with
// the control id to the parent at once, again after the keyboard delay and
// then every keyboard repeat period while the cursor stays on an arrow. The
// parent reads m_part to learn which arrow (0 back, 1 forward).
#include "platform/Controls.h"
#include "platform/ImageList.h"

/// Keyboard repeat settings: delay 0..3 (250 to 1000 ms), speed 0..31
/// (400 down to 28 ms). The defaults are those of a fresh system.
struct KeyboardRepeat {
    int delay = 1;
    int speed = 31;
};
/// The settings the spin arrows use.
KeyboardRepeat GetKeyboardRepeat();
/// Replaces them (values are clamped to their ranges).
void SetKeyboardRepeat(KeyboardRepeat settings);
/// Milliseconds until the first repetition: 250 + 250 x delay.
UINT GetRepeatDelay();
/// Milliseconds between repetitions: 400 - 12 x speed.
UINT GetRepeatPeriod();

class CNewSpinCtrl : public CButton
{
public:
    static constexpr UINT_PTR kDelayTimer = 97;
    static constexpr UINT_PTR kRepeatTimer = 96;
    static constexpr int kArrowSize = 32;

    CNewSpinCtrl();

    /// The arrow at \p point (client coordinates): 0, 1, or -1 for none.
    int HitTest(CPoint point) const;

    int m_autoDelete = 0;            ///< set: the object deletes itself with its window
    CImageList m_normalImages;
    CImageList m_disabledImages;
    COLORREF m_background;           ///< design colour 4
    COLORREF m_symbolColor;          ///< design colour 76
    BYTE m_align = 4;                ///< 2 right, 1 centred, 8 bottom; otherwise top left
    BOOL m_capture = FALSE;
    UINT_PTR m_timerId = 0;          ///< running timer; 0 none
    int m_phase = 0;                 ///< 0 idle, 1 first delay, 2 repeating
    BOOL m_buttonDown = FALSE;
    CRect m_hitRects[2];             ///< the two arrows, set by each paint
    int m_hitCount = 0;
    int m_part = -1;                 ///< arrow under the cursor: 0, 1, -1 none
    HCURSOR m_hand;
    HCURSOR m_arrow;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Where the arrows stand in \p client, by the alignment flags.
    CPoint ArrowOrigin(const CRect& client) const;
    void PostClick();
    void StopTimer();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
