#pragma once
// CToolTipCtrl: tooltips over rectangles ("tools") of one window. The
// owner relays its mouse moves (RelayEvent); the tool under the mouse
// becomes the window's tooltip, which the desktop shows after the usual
// pause. Tools carry a number chosen by the owner.
#include <vector>

#include "platform/Wnd.h"

enum : DWORD { TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02 };

class CToolTipCtrl
{
public:
    /// Tooltips for the tools of \p pParentWnd. False without a window.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL IsCreated() const { return m_owner != nullptr; }
    /// A tool over \p lpRectTool (client coordinates of \p pWnd); an empty
    /// text adds nothing. False before Create.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    /// Removes every tool.
    void DelAllTools();
    /// An inactive control shows nothing.
    void Activate(BOOL bActivate);
    BOOL IsActive() const { return m_active; }
    int GetToolCount() const { return int(m_tools.size()); }
    /// The text of the tool at \p point of \p pWnd; "" when none (or inactive).
    CString GetTextAt(CWnd* pWnd, CPoint point) const;
    /// A mouse message of a tool's window: the tool under the mouse gives
    /// the window its tooltip.
    void RelayEvent(LPMSG lpMsg);

private:
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        CRect rect;
        CString text;
    };
    CWnd* m_owner = nullptr;
    BOOL m_active = TRUE;
    std::vector<Tool> m_tools;
};
