/*
 * Turns a key-down message into the command of the first table entry that matches it. The modifier
 * states are read once, before the loop, so every entry is judged against the same ones.
 */
#include "platform/Accelerators.h"

#include "platform/ResourceData.h"
#include "platform/Wnd.h"

int TranslateAccelerator(HWND hWnd, HACCEL hAccel, MSG* msg)
{
    if (!hAccel || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // An entry for Ctrl+S does not match Ctrl+Shift+S, as each modifier flag must equal its state.
    for (int i = 0; i < hAccel->count; ++i) {
        const ACCEL& a = hAccel->entries[i];
        if (!(a.fVirt & FVIRTKEY)) {
            // A character entry: compare the key's character without modifiers.
            if (ctrl || alt || int(a.key) != int(msg->wParam))
                continue;
        } else if (int(a.key) != int(msg->wParam) || bool(a.fVirt & FSHIFT) != shift ||
                   bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt) {
            continue;
        }
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
