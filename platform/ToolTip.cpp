/*
 * Keeps a list of rectangles with texts, tied to window handles, and turns relayed mouse moves
 * into the Qt tooltip of the widget concerned. Create must come first, since AddTool refuses
 * without an owner. RelayEvent gets its text from GetTextAt, so after deactivation a tooltip goes
 * only at the next relayed move.
 */
#include "platform/ToolTip.h"

#include "platform/QtBridge.h"

#include <QWidget>

#include <algorithm>

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    m_owner = pParentWnd;
    m_tools.clear();
    m_active = TRUE;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_owner || !pWnd || !lpszText || !*lpszText)
        return FALSE;
    m_tools.push_back({pWnd->GetSafeHwnd(), nIDTool, lpRectTool ? CRect(*lpRectTool) : CRect(), CString(lpszText)});
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    const HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& t) { return t.hwnd == h && t.id == nIDTool; }),
                  m_tools.end());
}

void CToolTipCtrl::DelAllTools()
{
    // A widget keeps the last text set on it, so clear that while the tools still hold the
    // handles.
    for (const Tool& t : m_tools)
        if (CWnd* w = CWnd::FromHandle(t.hwnd))
            if (QWidget* widget = w->GetWidget())
                widget->setToolTip(QString());
    m_tools.clear();
}

void CToolTipCtrl::Activate(BOOL bActivate) { m_active = bActivate; }

CString CToolTipCtrl::GetTextAt(CWnd* pWnd, CPoint point) const
{
    if (!m_active || !pWnd)
        return CString();
    // Where rectangles overlap, the tool added first wins; right and bottom edges count as
    // outside.
    for (const Tool& t : m_tools)
        if (t.hwnd == pWnd->GetSafeHwnd() && t.rect.PtInRect(point))
            return t.text;
    return CString();
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (!lpMsg || lpMsg->message != WM_MOUSEMOVE)
        return;
    CWnd* w = CWnd::FromHandle(lpMsg->hwnd);
    QWidget* widget = w ? w->GetWidget() : nullptr;
    if (!widget)
        return;
    // The casts keep the sign: a low word of 0xFFFF gives x = -1, not 65535.
    const CPoint p(short(LOWORD(lpMsg->lParam)), short(HIWORD(lpMsg->lParam)));
    const QString text = ToQt(GetTextAt(w, p));
    if (widget->toolTip() != text)
        widget->setToolTip(text);
}
