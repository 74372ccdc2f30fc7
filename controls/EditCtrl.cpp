/*
 * Paints the edit's rounded frame in the window's non-client area and supplies the matching
 * background for the text inside. OnNcCalcSize takes m_insets off the client area, OnNcPaint fills
 * the ring this leaves, and CtlColor answers the edit's own colour request with the same
 * background. Attach needs an existing window and triggers the first of these steps.
 */
#include "controls/EditCtrl.h"

#include "controls/ErrorFieldHost.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(XEditCtrl, CEdit)
    ON_MESSAGE(WM_NCCALCSIZE, &XEditCtrl::OnNcCalcSize)
    ON_MESSAGE(WM_NCPAINT, &XEditCtrl::OnNcPaint)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

XEditCtrl::XEditCtrl() : m_insets(3, 1, 5, 1), m_fontSize(DpiUnscale(100, 90)) { MapDialogRectUi(m_insets); }

XEditCtrl::~XEditCtrl() = default;

void XEditCtrl::Attach()
{
    m_font.DeleteObject();
    CreateUiPointFont(m_font, m_fontSize, GetUiFontName());
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    // Nothing moves, but SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, without which the
    // insets would wait for the next size change.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT XEditCtrl::OnNcCalcSize(WPARAM, LPARAM lParam)
{
    const LRESULT r = Default();
    if (auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)) {
        // This also holds when lParam points to a plain RECT, since rgrc[0] lies at the start of
        // the structure.
        RECT& c = p->rgrc[0];
        c.left += m_insets.left;
        c.top += m_insets.top;
        c.right -= m_insets.right;
        c.bottom -= m_insets.bottom;
    }
    return r;
}

COLORREF XEditCtrl::GetFrameColor() const
{
    if (GetFocus() != this)
        return m_borderColor;
    const auto* dialog = dynamic_cast<const CErrorFieldHost*>(GetParent());
    if (dialog && dialog->m_errorCtrlId != 0 && dialog->m_errorCtrlId == GetDlgCtrlID())
        return m_markedColor;
    return m_focusColor;
}

LRESULT XEditCtrl::OnNcPaint(WPARAM, LPARAM)
{
    CDC* dc = GetWindowDC();
    if (!dc)
        return 0;
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    const int saved = dc->SaveDC();
    // Keeps the filled round rectangle off the client area, where it would cover the text.
    dc->ExcludeClipRect(m_insets.left, m_insets.top, window.right - m_insets.right, window.bottom - m_insets.bottom);
    CPen pen(PS_SOLID, 1, GetFrameColor());
    CBrush brush(IsWindowEnabled() ? m_background : m_disabledBackground);
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    dc->RoundRect(window.left, window.top, window.right, window.bottom, 4, 4);
    dc->RestoreDC(saved);
    ReleaseDC(dc);
    return 0;
}

HBRUSH XEditCtrl::CtlColor(CDC* pDC, UINT)
{
    if (m_firstColor) {
        // An edit would otherwise start with all its text selected.
        m_firstColor = 0;
        SendMessage(EM_SETSEL, 0, 0);
        SendMessage(EM_SCROLLCARET);
    }
    // The brushes are made once and kept, so both background colours must be set before the first
    // colour request.
    if (!m_backBrush.GetSafeHandle())
        m_backBrush.CreateSolidBrush(m_background);
    if (!m_disabledBrush.GetSafeHandle())
        m_disabledBrush.CreateSolidBrush(m_disabledBackground);
    const bool enabled = IsWindowEnabled() != FALSE;
    pDC->SetTextColor(enabled ? RGB(10, 10, 10) : RGB(160, 160, 160));
    pDC->SetBkColor(enabled ? m_background : m_disabledBackground);
    return static_cast<HBRUSH>((enabled ? m_backBrush : m_disabledBrush).GetSafeHandle());
}

void XEditCtrl::PostNcDestroy()
{
    CEdit::PostNcDestroy();
    // With m_autoDelete set the object must come from new; one on the stack or inside another
    // object has to clear the flag.
    if (m_autoDelete)
        delete this;
}
