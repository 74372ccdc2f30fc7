#pragma once
// The control factory's part for list views: which own list takes over a
// template's list view, and how a column bar is linked to it.
#include "platform/WinTypes.h"
#include "platform/WinUser.h"

class CColumnWnd;
class CWnd;

/// Replaces the list view \p list of \p parent by the own list: an
/// owner-data list becomes the record list (CNewListCtrl6) while design
/// flag 1 is 2; any other list the grouped list (CNewListCtrl5, or
/// CNewListCtrl3 while design flag 1 is 0). The list deletes itself with its
/// window; \p embedded goes to its commands-through-the-frame setting. The
/// new object, or null when the list view stays as it is.
CWnd* ConvertListView(CWnd* parent, HWND list, BOOL embedded);
/// Makes \p bar the column bar of the own list behind \p list.
void LinkColumnBar(HWND list, CColumnWnd* bar);
