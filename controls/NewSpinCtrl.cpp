/*
 * Paints two arrows and turns presses on them into commands posted to the parent. DrawItem records
 * where it put the arrows, and HitTest answers from those rectangles for the mouse handlers and
 * the timer, so nothing is hit before the first paint. A press posts once and starts the delay
 * timer, whose first tick swaps it for the repeat timer. The mouse is captured from hovering
 * onward, so that leaving the arrows or releasing outside is noticed.
 */
#include "controls/NewSpinCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// One setting shared by all spin controls. A timer already running keeps its old interval.
KeyboardRepeat g_repeat;

/// The disabled arrows: a grey of the symbol's luminance, halfway to the background.
COLORREF DisabledSymbolColor(COLORREF symbol, COLORREF background)
{
    // The mean is taken per channel, so the grey picks up the background's tint: luminance 100 on
    // (200, 220, 240) gives (150, 160, 170).
    const int l = GetLuminance(symbol);
    return RGB((l + GetRValue(background)) / 2, (l + GetGValue(background)) / 2, (l + GetBValue(background)) / 2);
}

}  // namespace

KeyboardRepeat GetKeyboardRepeat() { return g_repeat; }

void SetKeyboardRepeat(KeyboardRepeat settings)
{
    // The two functions below rely on these limits: a speed of 34 would make the period 400 - 408
    // = -8, a huge UINT.
    g_repeat.delay = std::clamp(settings.delay, 0, 3);
    g_repeat.speed = std::clamp(settings.speed, 0, 31);
}

UINT GetRepeatDelay() { return UINT(250 + 250 * g_repeat.delay); }
UINT GetRepeatPeriod() { return UINT(400 - 12 * g_repeat.speed); }

BEGIN_MESSAGE_MAP(CNewSpinCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewSpinCtrl::CNewSpinCtrl()
    : m_background(GetDesignColor(4)),
      m_symbolColor(GetDesignColor(76)),
      m_hand(LoadCursor(nullptr, IDC_HAND)),
      m_arrow(LoadCursor(nullptr, IDC_ARROW))
{
}

CPoint CNewSpinCtrl::ArrowOrigin(const CRect& client) const
{
    // Bit 2 wins over bit 1 across, and bit 8 over bit 1 down; bit 1 alone centres both ways. In a
    // client 100 wide, right alignment starts at 36 and centring at 18. A client too small falls
    // back to its left or top edge.
    const int width = 2 * kArrowSize;
    int x = client.left, y = client.top;
    if (m_align & 2)
        x = std::max<int>(client.left, client.right - width);
    else if ((m_align & 1) && client.Width() >= width)
        x = client.left + (client.Width() - width) / 2;
    if (m_align & 8)
        y = std::max<int>(client.top, client.bottom - kArrowSize);
    else if ((m_align & 1) && client.Height() >= kArrowSize)
        y = client.top + (client.Height() - kArrowSize) / 2;
    return CPoint(x, y);
}

int CNewSpinCtrl::HitTest(CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so the shared border belongs to the second
    // arrow only.
    for (int i = 0; i < m_hitCount; ++i)
        if (m_hitRects[i].PtInRect(point))
            return i;
    return -1;
}

void CNewSpinCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Each list is built once; a later change of m_background or m_symbolColor reaches the arrows
    // only after the lists are deleted.
    if (!m_normalImages.GetSafeHandle())
        CreateImageListFromBitmap(m_normalImages, IDB_STEP_ARROWS, m_background, m_symbolColor, kArrowSize);
    if (!m_disabledImages.GetSafeHandle())
        CreateImageListFromBitmap(m_disabledImages, IDB_STEP_ARROWS, m_background,
                                  DisabledSymbolColor(m_symbolColor, m_background), kArrowSize);
    CRect client;
    GetClientRect(&client);
    const CPoint at = ArrowOrigin(client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    CImageList& list = IsWindowEnabled() ? m_normalImages : m_disabledImages;
    if (list.GetSafeHandle()) {
        list.Draw(&mem, 0, at, ILD_NORMAL);
        list.Draw(&mem, 1, CPoint(at.x + kArrowSize, at.y), ILD_NORMAL);
    }
    m_hitRects[0].SetRect(at.x, at.y, at.x + kArrowSize, at.y + kArrowSize);
    m_hitRects[1].SetRect(at.x + kArrowSize, at.y, at.x + 2 * kArrowSize, at.y + kArrowSize);
    m_hitCount = 2;
    mem.BlitTo(dc, 0, 0);
}

void CNewSpinCtrl::PostClick()
{
    // Callers set m_part first, because the parent reads it when the posted message arrives.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), 0);
}

void CNewSpinCtrl::StopTimer()
{
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = 0;
}

void CNewSpinCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        CButton::OnLButtonDown(nFlags, point);
        return;
    }
    m_buttonDown = TRUE;
    m_part = HitTest(point);
    SetCursor(m_part >= 0 ? m_hand : m_arrow);
    if (m_part >= 0)
        PostClick();
    // Hovering over an arrow has usually taken the capture already.
    if (!m_capture) {
        SetCapture();
        m_capture = TRUE;
    }
    StopTimer();
    // The timer starts even when the press missed both arrows; sliding onto one while holding then
    // begins the posts.
    m_timerId = SetTimer(kDelayTimer, GetRepeatDelay());
    m_phase = 1;
}

void CNewSpinCtrl::OnTimer(UINT_PTR)
{
    if (m_phase == 1) {
        StopTimer();
        m_timerId = SetTimer(kRepeatTimer, GetRepeatPeriod());
        m_phase = 2;
    }
    // A tick already queued when the button was released must not post another click.
    if (m_phase == 0)
        return;
    // OnMouseMove leaves m_part alone while the button is down, so it is refreshed here. Off the
    // arrows the posts pause but the timer runs on.
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_part = HitTest(cursor);
    if (m_part >= 0)
        PostClick();
}

void CNewSpinCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_buttonDown = FALSE;
    if (!m_capture) {
        CButton::OnLButtonUp(nFlags, point);
        return;
    }
    StopTimer();
    m_phase = 0;
    CRect client;
    GetClientRect(&client);
    // A release inside keeps the capture for hovering; the next move gives it up if the cursor is
    // off the arrows.
    if (!client.PtInRect(point)) {
        m_capture = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    SetCursor(m_arrow);
}

void CNewSpinCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_buttonDown) {
        m_part = HitTest(point);
        if (m_part >= 0 && !m_capture) {
            SetCapture();   // so that leaving the arrows is noticed
            m_capture = TRUE;
        } else if (m_part < 0 && m_capture) {
            m_capture = FALSE;
            if (GetCapture() == this)
                ReleaseCapture();
        }
        SetCursor(m_part >= 0 ? m_hand : m_arrow);
    }
    CButton::OnMouseMove(nFlags, point);
}

void CNewSpinCtrl::OnDestroy()
{
    StopTimer();
    m_normalImages.DeleteImageList();
    m_disabledImages.DeleteImageList();
    CButton::OnDestroy();
}

void CNewSpinCtrl::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Needs an object made with new; no member may be touched afterwards.
    if (m_autoDelete)
        delete this;
}
