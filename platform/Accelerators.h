#pragma once
// Accelerator tables of the resource script (ACCELERATORS statements).
#include "platform/WinUser.h"

/// The accelerator table \p id; null when missing.
HACCEL LoadAccelerators(UINT id);
/// When \p msg is a key-down that \p hAccel lists (key and Shift/Ctrl/Alt
/// exactly), sends its command to \p hWnd as WM_COMMAND with notification
/// code 1 and returns 1; else 0. Call it from PreTranslateMessage.
int TranslateAccelerator(HWND hWnd, HACCEL hAccel, MSG* msg);
