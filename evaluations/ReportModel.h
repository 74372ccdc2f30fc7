#pragma once
// CReportModel: the rows of a report as the report control paints and
// prints them. A row is one text whose cells are separated by TAB; a cell
// may carry mark-up that acts on the whole cell ("<h1>", "<small>", "<b>",
// a colour, "<2>" to span two columns, "<line>" and "<dotted>" separators,
// "<fill>"). Every row has a value (0: the row cannot be selected; the
// report uses it to know what a selected row stands for) and a background
// colour (1: none). The builders of the reports fill it; the control only
// reads it.
#include <cstdint>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// One cell with its mark-up read.
struct CReportCell {
    CString m_text;          // the text without the tags it acted on
    bool m_heading = false;  // "<h1>": the heading font (2 points larger)
    bool m_small = false;    // "<small>" (only without "<h1>"): 2 points smaller
    bool m_bold = false;     // "<b>"
    bool m_span = false;     // "<2>": spans its own and the next column, centred
    bool m_line = false;     // "<line>": a solid line through the cell, no text
    bool m_dotted = false;   // "<dotted>": a dotted line, no text
    bool m_fill = false;     // "<fill>": filled with the background first
    bool m_hasColor = false;
    COLORREF m_color = 0;    // of "<red>", "<blue>", "<green>" or "<gray>"
};

/// Reads the mark-up of \p cell. Of the colour tags only the first in the
/// order red, blue, green, gray is applied and removed.
CReportCell ParseReportCell(const CString& cell);

class CReportModel {
public:
    /// How a row looks as a whole.
    enum RowKind {
        kEmpty,    // no text: a gap of a third of a row
        kRule,     // only separators and fill cells: a thin line
        kHeading,  // a cell in the heading font
        kText,     // a normal row
    };

    /// Appends a row with \p value and no colour; its index.
    int AddRow(const CString& text, int32_t value = 0);
    /// Empties rows, values and colours; nothing selected.
    void Clear();

    int GetRowCount() const { return m_rows.GetSize(); }
    CString GetRow(int row) const;
    int32_t GetValue(int row) const;
    RowKind GetRowKind(int row) const;
    /// The cells of \p row.
    CStringArray GetCells(int row) const;
    /// Cell \p col of \p row as it reads on screen (tags removed); "" when
    /// there is no such cell.
    CString GetPlainCell(int row, int col) const;
    /// The first row from \p start whose first plain cell is \p text; -1.
    int FindRow(const char* text, int start = 0) const;
    /// The first row from \p start with value \p value; -1.
    int FindValue(int32_t value, int start = 0) const;

    CStringArray m_rows;
    CArray<int32_t> m_values;
    CArray<COLORREF> m_rowColors;     // 1: no colour
    CArray<int32_t> m_alignments;     // per column: 0 left, 1 centre, 2 right
    CArray<COLORREF> m_columnColors;  // per column; white or beyond the list: none
    int32_t m_stretchColumn = 0;      // takes free width; -1 none
    int32_t m_fillPercent = 75;       // share of the width the table fills on screen
    COLORREF m_selectionFrame = RGB(180, 210, 225);
    COLORREF m_selectionFill = RGB(230, 240, 255);
    int32_t m_selected = -1;
};
