#pragma once
// CGridLayout: places a dialog's child windows in a grid of columns and
// rows, each a fixed number of pixels (positive size) or a share of the
// rest (negative size -w: weight w). Cells may span several columns and
// rows, carry margins, or hold a nested grid.
#include <vector>

#include "platform/ClassVector.h"
#include "platform/Geometry.h"

class CWnd;
class CGridLayout;

struct GridLayoutItem {
    int controlId = 0;                ///< 0: a nested grid
    CGridLayout* grid = nullptr;      ///< not owned
    int column = 0, row = 0;
    int columnSpan = 1, rowSpan = 1;
    CRect rect;                       ///< the cell area of the last layout
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    bool active = false;
};

class CGridLayout
{
public:
    int AddWindow(int controlId, int column, int row, int columnSpan = 1, int rowSpan = 1, int left = 0, int top = 0,
                  int right = 0, int bottom = 0);
    int AddGrid(CGridLayout* grid, int column, int row, int columnSpan = 1, int rowSpan = 1, int left = 0,
                int top = 0, int right = 0, int bottom = 0);
    /// Computes the column widths, row heights and cell rectangles in the
    /// rectangle; nested grids are laid out in their cells.
    void Layout(int left, int top, int right, int bottom);
    /// Moves the parent's child windows to their cells (less spacing and margins).
    void Apply(CWnd* parent);
    /// Empties sizes and items.
    void Clear();

    CRect m_rect;
    int m_spacingX = 5;
    int m_spacingY = 5;
    std::vector<int> m_columnSizes;
    std::vector<int> m_rowSizes;
    std::vector<int> m_columnWidths;
    std::vector<int> m_rowHeights;
    ClassVector<GridLayoutItem> m_items;
};
