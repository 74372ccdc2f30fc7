#pragma once
// Mouse hooks: a function that sees every mouse message of the user-interface
// thread before the window it is meant for. Only WH_MOUSE on the
// user-interface thread is offered; hooks installed later are called first
// and hand on with CallNextHookEx.
#include "platform/WinUser.h"

struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int nCode, WPARAM wParam, LPARAM lParam);

enum : int { WH_MOUSE = 7, HC_ACTION = 0, HC_NOREMOVE = 3 };

/// What a WH_MOUSE hook gets in lParam (wParam is the mouse message).
struct MOUSEHOOKSTRUCT {
    POINT pt;                     ///< screen coordinates
    HWND hwnd = nullptr;          ///< the window the message is meant for
    UINT wHitTestCode = 1;        ///< HTCLIENT
    ULONG_PTR dwExtraInfo = 0;
};
using LPMOUSEHOOKSTRUCT = MOUSEHOOKSTRUCT*;

/// Installs \p lpfn for thread \p dwThreadId (0 or the user-interface
/// thread's id). Null for another kind of hook, another thread or no procedure.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
inline HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId)
{
    return SetWindowsHookEx(idHook, lpfn, hmod, dwThreadId);
}
BOOL UnhookWindowsHookEx(HHOOK hhk);
/// Hands the message to the hook installed before \p hhk; 0 at the chain's end.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
/// A number for the calling thread; the user-interface thread's is stable.
DWORD GetCurrentThreadId();
