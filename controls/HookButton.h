#pragma once
// Hover tracking. A control learns from its own mouse moves that the cursor
// came in, but nothing tells it that the cursor left. Registered windows are
// watched by one mouse hook: when the cursor leaves one, it is posted a
// WM_MOUSEMOVE with a point outside its client area, so its ordinary
// mouse-move handler clears the hover state.
#include "platform/Controls.h"
#include "platform/Hooks.h"

/// One registered window.
struct MouseHookWnd {
    HWND hwnd = nullptr;
    int inside = 0;   ///< the cursor was inside at the last mouse move the hook saw
};

/// Installs the hook when none is (false when that fails: nothing is
/// registered) and registers \p window (null: only the hook). A window is
/// registered once.
bool RegisterMouseHookWnd(CWnd* window);
/// Removes the window's record; the hook goes with the last record.
void UnregisterMouseHookWnd(CWnd* window);
/// Deletes every record (the hook stays until the next unregistration).
void RemoveAllMouseHookWnds();
/// The hook procedure.
LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
/// For tests: the number of records and whether the hook is installed.
int GetMouseHookWndCount();
bool IsMouseHookInstalled();

/// Base of the hover-aware buttons: registers itself when attached and
/// unregisters when its window is destroyed.
class HookButton : public CButton
{
public:
    /// Subclasses the dialog's control \p nID and registers it. False when
    /// there is no such control.
    bool Attach(UINT nID, CWnd* parent);

protected:
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
