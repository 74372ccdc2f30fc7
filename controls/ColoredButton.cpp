/*
 * Paints a flat owner-drawn button and turns a press and release over it into a WM_COMMAND posted
 * to the parent. A mouse move inside the button takes the capture, because only then does the
 * button still get the move that leaves it and can drop the highlight. DrawItem reads the flags
 * that the mouse handlers set, so a handler changes m_pressed before it calls SetHover, which
 * repaints at once.
 */
#include "controls/ColoredButton.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/UiFonts.h"

BEGIN_MESSAGE_MAP(CColoredButton, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColoredButton::CColoredButton()
    : m_lineColor(GetDesignColor(2)),
      m_hoverFill(GetDesignColor(51)),
      m_hoverText(GetDesignColor(52)),
      m_cursor(LoadCursor(nullptr, IDC_HAND))
{
}

void CColoredButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    const DWORD style = GetStyle();
    UINT align = DT_LEFT;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so both bits are tested first; a centred button
    // would otherwise pass the BS_RIGHT test.
    if ((style & BS_CENTER) == BS_CENTER)
        align = DT_CENTER;
    else if (style & BS_RIGHT)
        align = DT_RIGHT;

    const bool enabled = IsWindowEnabled() != FALSE;
    COLORREF fill = m_hover && enabled ? m_hoverFill : m_fillColor;
    COLORREF text = m_hover && enabled ? m_hoverText : m_textColor;
    if (!enabled) {
        text = m_disabledText;
        // 0 stands for no own fill, so pure black cannot be set as the disabled fill.
        if (m_disabledFill)
            fill = m_disabledFill;
    }
    CString caption = GetWindowTextString();
    const bool bold = caption.Find("<b>") >= 0;
    caption.Replace("<b>", "");

    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, fill);
    CRect content = client;
    if (m_topLine) {
        mem.FillSolidRect(client.left, client.top, client.Width(), 1, m_lineColor);
        content.top += 1;
    }
    if (m_pressed) {
        CPen shade(PS_SOLID, 1, RGB(110, 110, 110));
        CGdiObject* old = mem.SelectObject(&shade);
        mem.MoveTo(content.left, content.bottom - 1);
        mem.LineTo(content.left, content.top);
        mem.LineTo(content.right, content.top);
        mem.SelectObject(old);
        content.OffsetRect(1, 1);
    }
    // The side margin comes from the font the target context holds now, not from the caption font
    // made below.
    const int inset = dc->GetTextExtent(CString("AB")).cx;
    content.DeflateRect(inset, 0);
    CFont font;
    if (bold)
        CreateUiBoldPointFont(font, 100);
    else
        CreateUiPointFont(font, 100);
    CGdiObject* oldFont = mem.SelectObject(&font);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(text);
    mem.DrawText(caption, &content, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    mem.SelectObject(oldFont);
    mem.BlitTo(dc, 0, 0);
}

void CColoredButton::SetHover(BOOL hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void CColoredButton::TakeCapture()
{
    if (!m_capture) {
        SetCapture();
        m_capture = TRUE;
    }
}

void CColoredButton::DropCapture()
{
    if (m_capture) {
        m_capture = FALSE;
        // Another window may have taken the capture since; it keeps it.
        if (GetCapture() == this)
            ReleaseCapture();
    }
}

void CColoredButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        TakeCapture();
        SetHover(TRUE);
        SetCursor(m_cursor);
    } else if (!m_pressed) {
        // Not reached while the button is held, so a press dragged outside keeps highlight and
        // capture until the release.
        SetHover(FALSE);
        DropCapture();
    }
    CButton::OnMouseMove(nFlags, point);
}

void CColoredButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_pressed = TRUE;
    TakeCapture();
    SetHover(TRUE);
    CButton::OnLButtonDown(nFlags, point);
}

void CColoredButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_pressed = FALSE;
    SetHover(FALSE);
    DropCapture();
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        CButton::OnLButtonUp(nFlags, point);
        return;
    }
    SetState(FALSE);   // released here, without the button's own click
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), 0);
}

void CColoredButton::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Has to stay last: with m_autoDelete set the object, which must then come from new, is gone
    // afterwards.
    if (m_autoDelete)
        delete this;
}
