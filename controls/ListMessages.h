#pragma once
// The private messages of the own report lists to their parents and to
// themselves.
#include "platform/WinUser.h"

/// Posted to the parent when an item's selected state changed: wParam the
/// item when it is now selected, else -1; lParam the list's control id.
inline constexpr UINT WM_LIST_SELCHANGE = WM_USER + 102;
/// Posted to the parent when an item's state changed: wParam the item;
/// lParam the list's control id.
inline constexpr UINT WM_LIST_STATECHANGE = WM_USER + 103;
/// Posted by a list to itself after a size change: wParam and lParam the
/// new client width and height.
inline constexpr UINT WM_LIST_FITCOLUMNS = WM_USER + 104;
/// Posted to the parent of a record list whose context menu id is
/// kListMenuByParent: wParam the control id, lParam the cursor position
/// in screen coordinates.
inline constexpr UINT WM_LIST_RCLICK = WM_USER + 105;
/// Context menu id that asks the parent to show its own menu.
inline constexpr UINT kListMenuByParent = 0xFFFE;
