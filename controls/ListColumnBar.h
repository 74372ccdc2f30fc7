#pragma once
// What the report lists do with the column bar (CColumnWnd) under them:
// they keep its column count, widths, alignments and horizontal offset in
// step with their own columns and read its texts when they size columns.
// Every function accepts a null bar and does nothing then.
#include "platform/CString.h"

class CColumnWnd;

/// Column count := \p count; the first \p count texts are emptied.
void ColumnBarSetColumnCount(CColumnWnd* bar, int count);
/// \p align: 0 left, 1 centre, 2 right.
void ColumnBarSetAlignment(CColumnWnd* bar, int column, int align);
void ColumnBarSetWidth(CColumnWnd* bar, int column, int width);
/// The list's horizontal scroll position in pixels.
void ColumnBarSetScrollOffset(CColumnWnd* bar, int offset);
CString ColumnBarGetText(CColumnWnd* bar, int column);
/// The width the bar's text under \p column needs; 0 without a bar or text.
int ColumnBarTextWidth(CColumnWnd* bar, int column);
/// Whether the bar's window exists.
bool ColumnBarHasWindow(CColumnWnd* bar);
/// Invalidates the bar and paints it now.
void ColumnBarRedraw(CColumnWnd* bar);
