/*
 * Tells windows that the cursor has left them, with one mouse hook on the registering thread and
 * one shared list of window handles. Registration installs the hook on demand; the hook procedure
 * tests each new cursor position against the window rectangles and posts a move to a window just
 * left. Unregistering finds the record by its handle and drops the hook once the list is empty.
 * HookButton keeps a record from its subclassing until WM_DESTROY.
 */
#include "controls/HookButton.h"

#include "platform/ClassVector.h"

#include <algorithm>

namespace {

struct Registry {
    ClassVector<MouseHookWnd> records;
    HHOOK hook = nullptr;
    POINT last{0, 0};
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

}  // namespace

int GetMouseHookWndCount() { return Reg().records.GetSize(); }
bool IsMouseHookInstalled() { return Reg().hook != nullptr; }

bool RegisterMouseHookWnd(CWnd* window)
{
    Registry& r = Reg();
    if (!r.hook) {
        r.hook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
        if (!r.hook)
            return false;
    }
    if (!window)
        return true;
    const HWND h = window->GetSafeHwnd();
    for (const MouseHookWnd& w : r.records)
        if (w.hwnd == h)
            return true;
    MouseHookWnd& record = r.records.AddNew();
    record.hwnd = h;
    return true;
}

void UnregisterMouseHookWnd(CWnd* window)
{
    Registry& r = Reg();
    const HWND h = window ? window->GetSafeHwnd() : nullptr;
    for (int i = 0; i < r.records.GetSize(); ++i)
        if (r.records[i].hwnd == h) {
            r.records.RemoveAt(i);
            break;
        }
    // Tested even when no record matched, so a call after RemoveAllMouseHookWnds still removes the
    // hook.
    if (r.records.IsEmpty() && r.hook) {
        UnhookWindowsHookEx(r.hook);
        r.hook = nullptr;
    }
}

void RemoveAllMouseHookWnds() { Reg().records.RemoveAll(); }

LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    Registry& r = Reg();
    const HHOOK hook = r.hook;
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    if (code >= 0 && wParam == WM_MOUSEMOVE && info && (info->pt.x != r.last.x || info->pt.y != r.last.y)) {
        r.last = info->pt;
        for (MouseHookWnd& w : r.records) {
            CRect rect;
            if (!::GetWindowRect(w.hwnd, &rect))
                continue;
            if (rect.PtInRect(info->pt)) {
                w.inside = 1;
            } else if (w.inside) {
                // Cleared before posting, so one departure posts one message.
                w.inside = 0;
                // Client coordinates left of or above the window are negative; the mask keeps
                // their low 16 bits, so -5 travels as 0xFFFB and reads back as -5 when taken as
                // signed.
                POINT p = info->pt;
                ::ScreenToClient(w.hwnd, &p);
                ::PostMessage(w.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x & 0xFFFF, p.y & 0xFFFF));
            }
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// ---- HookButton --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(HookButton, CButton)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

bool HookButton::Attach(UINT nID, CWnd* parent)
{
    if (!SubclassDlgItem(nID, parent))
        return false;
    RegisterMouseHookWnd(this);
    return true;
}

void HookButton::OnDestroy()
{
    // The record is looked up by its handle, so it has to go while the window still has one.
    UnregisterMouseHookWnd(this);
    CButton::OnDestroy();
}
