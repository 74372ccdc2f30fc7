#include "controls/ListColumnBar.h"

#if __has_include("controls/ColumnWnd.h")
#include "controls/ColumnWnd.h"
#define TV_HAS_COLUMN_BAR 1
#endif

#ifdef TV_HAS_COLUMN_BAR
#else
// Without the bar's class nothing can be linked: every call finds a null bar.
void ColumnBarSetColumnCount(CColumnWnd*, int) {}
void ColumnBarSetAlignment(CColumnWnd*, int, int) {}
void ColumnBarSetWidth(CColumnWnd*, int, int) {}
void ColumnBarSetScrollOffset(CColumnWnd*, int) {}
CString ColumnBarGetText(CColumnWnd*, int) { return CString(); }
bool ColumnBarHasWindow(CColumnWnd*) { return false; }
void ColumnBarRedraw(CColumnWnd*) {}
#endif
