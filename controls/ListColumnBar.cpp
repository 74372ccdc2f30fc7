/*
 * Passes a report list's column settings on to its column bar and reads the bar's texts back. The
 * alignment, width and offset setters just store a value, so a caller makes the change visible
 * with ColumnBarRedraw.
 */
#include "controls/ListColumnBar.h"

#include "controls/ColumnWnd.h"
#include "platform/Dc.h"

namespace {

// Guards the setters that index the bar's arrays directly: a column outside 0 to kMaxColumns - 1
// is ignored.
bool ValidColumn(int column) { return column >= 0 && column < CColumnWnd::kMaxColumns; }

}  // namespace

void ColumnBarSetColumnCount(CColumnWnd* bar, int count)
{
    if (bar)
        bar->SetColumnCount(count);
}

void ColumnBarSetAlignment(CColumnWnd* bar, int column, int align)
{
    // Any align other than 1 or 2, such as 7, ends as 0, which equals DT_LEFT.
    if (bar && ValidColumn(column))
        bar->m_formats[column] = align == 2 ? UINT(DT_RIGHT) : align == 1 ? UINT(DT_CENTER) : 0u;
}

void ColumnBarSetWidth(CColumnWnd* bar, int column, int width)
{
    if (bar && ValidColumn(column))
        bar->m_widths[column] = width;
}

void ColumnBarSetScrollOffset(CColumnWnd* bar, int offset)
{
    if (bar)
        bar->m_scrollOffset = offset;
}

CString ColumnBarGetText(CColumnWnd* bar, int column) { return bar ? bar->GetColumnText(column) : CString(); }

int ColumnBarTextWidth(CColumnWnd* bar, int column) { return bar ? bar->GetTextWidth(column) : 0; }

bool ColumnBarHasWindow(CColumnWnd* bar) { return bar && ::IsWindow(bar->GetSafeHwnd()); }

void ColumnBarRedraw(CColumnWnd* bar)
{
    if (!ColumnBarHasWindow(bar))
        return;
    bar->Invalidate();
    bar->UpdateWindow();
}
