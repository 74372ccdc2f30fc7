#pragma once
// CMListCtrl: the home page's message list. A column of rows several text
// lines high, each with a coloured stripe at its left edge; the first line
// in a larger font, the others in a smaller one, a line holding "<red>",
// "<green>" or "<gray>" in that colour. A name goes in as MarkupText writes
// it: "&lt;", "&gt;" and "&amp;" show as "<", ">" and "&", and none of it
// is taken for a tag. Rows are selected with the mouse
// and the arrow keys; a double click on a row tells the parent
// (BN_DOUBLECLICKED), which opens what the message is about.
#include <memory>
#include <vector>

#include "platform/Arrays.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"

/// A line of a cell as it is drawn: its text, and the colour its tag gave
/// it (0 none, 1 red, 2 green, 3 grey).
struct CMListLine {
    CString text;
    int tag = 0;
};

/// One row.
struct CMListItem {
    CStringArray texts;     ///< one cell per column
    int value = 0;          ///< the owner's value for the row
    int selected = 0;
    COLORREF color = 0;     ///< the stripe; 0 none
};

class CMListCtrl : public CButton
{
public:
    CMListCtrl();
    ~CMListCtrl() override;

    /// Appends a row with \p text in its first cell; a colour other than 0
    /// gives it a stripe. Redraws unless redraw is locked. The row's index.
    int AddItem(const char* text, int value, COLORREF color);
    int GetCount() const { return int(m_items.size()); }
    /// Row \p index; a reset row for an index out of range.
    const CMListItem& GetItem(int index) const;
    /// The first selected row; -1 when none.
    int GetFirstSelected() const;
    /// Selects exactly the rows from min(a, b) to max(a, b); (-1, -1) none.
    void SelectRange(int a, int b);
    /// Makes \p row the first visible row as far as the rows allow; no redraw.
    void ScrollTo(int row);
    /// The row under the client point; -1 for none.
    int HitRow(int x, int y) const;
    /// Row height, column widths and visible rows for the rectangle.
    void RecalcLayout(const RECT& rect);
    /// The lines of a cell, wrapped at \p width characters (tags take no room).
    CStringArray SplitCellLines(int row, int column, int width) const;
    /// The lines of a cell as DrawList draws them in the present layout.
    std::vector<CMListLine> ShownCellLines(int row, int column) const;
    /// Paints the whole list into \p dc over \p client.
    void DrawList(CDC* dc, const CRect& client);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_firstVisible = 0;
    int m_visibleRows = 1;
    int m_rowHeight = 0;
    TEXTMETRIC m_tm1{};
    TEXTMETRIC m_tm2{};
    CArray<int> m_columnPixels;
    int m_layoutInvalid = 1;
    int m_redrawLocked = 0;
    int m_cellInset = 0;
    int m_anchor = -1;
    int m_caret = -1;
    COLORREF m_background1;          ///< odd rows and the empty area
    COLORREF m_background2;          ///< even rows
    COLORREF m_textColor;
    COLORREF m_redText;
    COLORREF m_greenText = RGB(40, 160, 80);
    COLORREF m_grayText = RGB(127, 127, 127);
    COLORREF m_selectedBack;
    COLORREF m_selectedText;
    int m_fontSize1 = 10;            ///< points
    int m_fontSize2 = 8;
    int m_showStripes = 0;
    int m_insetX = 6;
    int m_insetY = 4;
    int m_linesPerRow = 1;
    int m_stretchColumn = -1;
    CArray<UINT> m_columnChars;      ///< width of each column in characters
    CArray<UINT> m_columnFormats;    ///< DrawText alignment of each column

protected:
    void DrawRow(CDC* dc, int row, const CRect& rect, CFont& font1, CFont& font2);
    void Repaint();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void PostSelChange();
    void ClearSelection();
    std::vector<std::unique_ptr<CMListItem>> m_items;
};
