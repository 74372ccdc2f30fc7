/*
 * Draws an on/off switch whose state lives in the window text instead of a field. Attach comes
 * first: it takes the labels from the caption, then overwrites the caption with the state.
 * DrawItem reads that state and stores m_switchRect, which the mouse handlers need for their hit
 * tests. A press inside sets m_drag, moves and the release go through FollowPoint, and the release
 * clears the flag.
 */
#include "controls/ToggleCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/GdiplusPainter.h"
#include "controls/UiFonts.h"
#include "foundation/TokenList.h"
#include "foundation/UiUtil.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(XToggleCtrl, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

XToggleCtrl::XToggleCtrl() : m_cursor(LoadCursor(nullptr, IDC_HAND)) {}

bool XToggleCtrl::Attach(UINT nID, CWnd* parent)
{
    if (!SubclassDlgItem(nID, parent))
        return false;
    RegisterMouseHookWnd(this);
    const CString text = GetWindowTextString();
    if (!text.IsEmpty()) {
        CTokenList parts(text, "|");
        if (parts.GetCount() == 2) {
            m_onText = parts.GetAt(0);
            m_offText = parts.GetAt(1);
        } else {
            m_onText = m_offText = text;
        }
    }
    // The labels must be read before this, since the window text holds the state from here on.
    SetWindowText("false");
    return true;
}

bool XToggleCtrl::IsOn() const { return GetWindowTextString().CompareNoCase("true") == 0; }

void XToggleCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const bool enabled = IsWindowEnabled() != FALSE;
    const bool on = IsOn();
    COLORREF track = m_onColor;
    COLORREF line = m_offColor;
    if (!enabled) {
        line = m_disabledColor;
        track = AddToColor(m_disabledColor, GetLuminance(m_disabledColor) > 160 ? -30 : 30);
    }
    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    CRect r = client;
    r.DeflateRect(2, 1);

    CFont font;
    CreateUiPointFont(font, m_fontSize);
    CGdiObject* oldFont = mem.SelectObject(&font);
    TEXTMETRIC tm;
    mem.GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    const int w = tm.tmAveCharWidth;

    // The switch is a third taller than the text but never taller than the row: a text height of
    // 15 gives 20, centred with an offset of 5 in a row of 30.
    const int height = std::min<int>(r.Height(), 4 * h / 3);
    const int offset = (r.Height() - height) / 2;
    m_switchRect.SetRect(r.left, r.top, r.left + 6 * w, r.top + height);
    if (offset >= 0)
        m_switchRect.OffsetRect(0, offset);

    const int d = h / 2;
    const int knobY = m_switchRect.top + (m_switchRect.Height() - d) / 2;
    // Either way the knob keeps a distance of w from its end. With w 6 and d 7, the switch is 36
    // wide and the knob starts 6 from the left when off, 23 when on.
    const int knobX = on ? m_switchRect.right - d - w : m_switchRect.left + w;

    CPen pen(PS_SOLID, 1, on ? track : line);
    CBrush brush(on ? track : m_background);
    CGdiObject* oldPen = mem.SelectObject(&pen);
    CGdiObject* oldBrush = mem.SelectObject(&brush);
    mem.RoundRect(m_switchRect.left, m_switchRect.top, m_switchRect.right, m_switchRect.bottom, h / 2, h / 2);
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBrush);
    {
        // The inner scope destroys the painter before GDI draws text on the same memory DC.
        CGdiplusPainter painter(&mem);
        painter.m_fillColor = on ? RGB(255, 255, 255) : line;
        painter.m_penColor = painter.m_fillColor;
        painter.DrawCircle(knobX, knobY, knobX + d, knobY + d);
    }

    CRect text(m_switchRect.right + 2 * w, r.top, r.right, r.bottom);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(m_textColor);
    mem.DrawText(on ? m_onText : m_offText, &text, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    mem.SelectObject(oldFont);
    mem.BlitTo(dc, 0, 0);
}

void XToggleCtrl::FollowPoint(int x)
{
    // For a switch from 2 to 38 the middle is 20: x 20 means off, 21 means on. The text is written
    // only when the state changes.
    const bool want = x > m_switchRect.left + m_switchRect.Width() / 2;
    if (want != IsOn())
        SetWindowText(want ? "true" : "false");
}

void XToggleCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_switchRect.PtInRect(point))
        SetCursor(m_cursor);
    // m_drag keeps a press that began outside the switch from changing the state as the mouse
    // passes over.
    if ((nFlags & MK_LBUTTON) && m_drag)
        FollowPoint(point.x);
    HookButton::OnMouseMove(nFlags, point);
}

void XToggleCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_switchRect.PtInRect(point)) {
        m_drag = 1;
        SetCursor(m_cursor);
    }
    HookButton::OnLButtonDown(nFlags, point);
}

void XToggleCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The state is set before the base class handles the release, so a click handler called from
    // there reads the new one. A release outside keeps what the drag last set.
    if (m_drag && m_switchRect.PtInRect(point))
        FollowPoint(point.x);
    m_drag = 0;
    HookButton::OnLButtonUp(nFlags, point);
}

void XToggleCtrl::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // The flag is on by default, so the object must come from new unless its owner clears it.
    if (m_autoDelete)
        delete this;
}
