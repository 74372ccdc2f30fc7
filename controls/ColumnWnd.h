#pragma once
// CColumnWnd: the footer bar under a list. One row of cells lines up with
// the list's columns and scrolls with it; the lists and pages put column
// totals, balances and captions ("Summe") into the cells. A cell text may
// begin with a few prefixes, looked for in this order: "<big>" (the big
// size), then "<h1>" anywhere (the heading size, every "<h1>" removed) or a
// leading "<b>" (bold), then "<red>", then "<green>". A cell of several
// lines ("\n" between them: one sum per currency) is drawn line under line,
// each line with a colour prefix of its own. A separating line runs along
// the top (or the bottom) of the bar.
#include "platform/Controls.h"

class CColumnWnd : public CButton
{
public:
    static constexpr int kMaxColumns = 100;

    CColumnWnd();

    /// A copy of cell text \p index; "" outside 0..99.
    CString GetColumnText(int index) const;
    /// Sets how many cells are drawn (kept within 0..100) and empties every
    /// cell text: the list calls it whenever its columns change.
    void SetColumnCount(int count);
    /// The width cell \p index needs to show its whole text in its font,
    /// the inner margins included (its widest line); 0 for an empty cell.
    int GetTextWidth(int index) const;
    /// The lines of the cell with the most of them; 1 for a bar without text.
    int GetLineCount() const;
    /// The height the bar needs to show \p lines lines of its font, with
    /// half a line above and below them.
    int GetHeightForLines(int lines) const;
    /// Cell 0 becomes "Summe" in the interface language; repaints at once.
    void SetCaptionFromString();
    /// Moves the bar directly below \p list (its left edge, as wide as it,
    /// the bar's own height) and repaints it. TRUE.
    BOOL PlaceUnder(CWnd* list);

    COLORREF m_background;     ///< design colour 36
    COLORREF m_textColor;      ///< design colour 38
    COLORREF m_lineColor;      ///< design colour 37
    int m_scrollOffset = 0;    ///< the list's horizontal scroll position
    int m_widths[kMaxColumns] = {};
    UINT m_formats[kMaxColumns] = {};   ///< 0 left, DT_CENTER, DT_RIGHT
    CString m_texts[kMaxColumns];
    int m_columnCount = 0;
    BOOL m_autoDelete = FALSE;
    BOOL m_lineAtBottom = FALSE;
    int m_fontSize = 90;       ///< tenths of a point
    int m_headFontSize = 110;
    int m_bigFontSize = 100;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
