/*
 * Works in two passes: Layout turns the column and row sizes into pixels and stores a rectangle in
 * each item, and Apply moves the child windows to those rectangles. Apply computes no cells
 * itself, so Layout has to run first after a change of sizes, items or area. Nested grids get
 * their area in the outer grid's coordinates, so the same parent serves at every depth.
 */
#include "controls/GridLayout.h"

#include "platform/Wnd.h"

#include <algorithm>

namespace {

std::vector<int> Sizes(std::vector<int>& defined, int extent)
{
    // An empty list becomes one column or row over the whole extent; the entry stays in the
    // caller's vector.
    if (defined.empty())
        defined.push_back(-1);
    int fixed = 0, weights = 0;
    for (int s : defined) {
        if (s >= 0)
            fixed += s;
        else
            weights += -s;
    }
    // Sizes {100, -1, -3} in 500 pixels leave 400 for 4 shares, so unit is 100 and the result 100,
    // 100, 300. The division drops its remainder. The max calls prevent a division by 0 and a
    // negative unit when the fixed sizes exceed the extent.
    const int unit = std::max(2, extent - fixed) / std::max(1, weights);
    std::vector<int> out;
    for (int s : defined)
        out.push_back(s >= 0 ? s : -s * unit);
    return out;
}

int Sum(const std::vector<int>& v, int from, int count)
{
    int total = 0;
    // Indices outside the grid add nothing, so a span past the last column ends at the edge.
    for (int i = from; i < from + count; ++i)
        if (i >= 0 && i < int(v.size()))
            total += v[size_t(i)];
    return total;
}

}  // namespace

int CGridLayout::AddWindow(int controlId, int column, int row, int columnSpan, int rowSpan, int left, int top,
                           int right, int bottom)
{
    GridLayoutItem& it = m_items.AddNew();
    it.controlId = controlId;
    it.column = column;
    it.row = row;
    it.columnSpan = columnSpan;
    it.rowSpan = rowSpan;
    it.marginLeft = left;
    it.marginTop = top;
    it.marginRight = right;
    it.marginBottom = bottom;
    it.active = true;
    return m_items.GetSize() - 1;
}

int CGridLayout::AddGrid(CGridLayout* grid, int column, int row, int columnSpan, int rowSpan, int left, int top,
                         int right, int bottom)
{
    const int i = AddWindow(0, column, row, columnSpan, rowSpan, left, top, right, bottom);
    m_items[i].grid = grid;
    return i;
}

void CGridLayout::Layout(int left, int top, int right, int bottom)
{
    m_rect.SetRect(left, top, right, bottom);
    m_columnWidths = Sizes(m_columnSizes, right - left);
    m_rowHeights = Sizes(m_rowSizes, bottom - top);
    for (GridLayoutItem& it : m_items) {
        const int x = left + Sum(m_columnWidths, 0, it.column);
        const int y = top + Sum(m_rowHeights, 0, it.row);
        it.rect.SetRect(x, y, x + Sum(m_columnWidths, it.column, it.columnSpan),
                        y + Sum(m_rowHeights, it.row, it.rowSpan));
        if (it.controlId == 0 && it.grid) {
            CRect inner = it.rect;
            inner.DeflateRect(it.marginLeft, it.marginTop, it.marginRight, it.marginBottom);
            it.grid->Layout(inner.left, inner.top, inner.right, inner.bottom);
        }
    }
}

void CGridLayout::Apply(CWnd* parent)
{
    if (!parent)
        return;
    for (GridLayoutItem& it : m_items) {
        if (!it.active)
            continue;
        if (it.controlId == 0) {
            if (it.grid)
                it.grid->Apply(parent);
            continue;
        }
        CRect r = it.rect;
        // Spacing comes off every side, so neighbouring windows stand 10 pixels apart by default.
        r.DeflateRect(m_spacingX, m_spacingY, m_spacingX, m_spacingY);
        r.DeflateRect(it.marginLeft, it.marginTop, it.marginRight, it.marginBottom);
        if (CWnd* child = parent->GetDlgItem(it.controlId))
            child->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CGridLayout::Clear()
{
    m_columnSizes.clear();
    m_rowSizes.clear();
    m_columnWidths.clear();
    m_rowHeights.clear();
    m_items.RemoveAll();
}
