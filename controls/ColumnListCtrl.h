#pragma once
// CColumnListCtrl: the first lines of a CSV or text file split into
// columns, for assigning file columns to transaction fields. A click
// selects a whole column (or, in column 0, the first data line) instead of
// list rows; the owner marks the columns it has assigned. Every click that
// changes something posts WM_LIST_SELCHANGE (selected line, control id).
#include "controls/NewListCtrl2.h"
#include "platform/Gdi.h"

class CColumnListCtrl : public CNewListCtrl2
{
public:
    static constexpr int kMaxColumns = 100;

    CColumnListCtrl();

    /// The selection colour of colour index \p index (0..7; else white).
    static COLORREF GetColumnColor(int index);

    int m_selectedColumn = -1;   ///< -1 none
    int m_selectedLine = -1;     ///< -1 none; rows below it are data
    int m_colorIndex = 4;
    int m_marks[kMaxColumns] = {};   ///< not 0: the column is assigned

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// The column whose strip holds \p x (client coordinates); -1 none.
    int ColumnAt(int x) const;
    /// The strip of column \p column over the client height.
    CRect ColumnStrip(int column) const;
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
};
