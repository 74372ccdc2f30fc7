#pragma once
// CUStAbgleich: the table of the EU VAT reconciliation, laid out into a
// print document. The string array holds the column headings; each column
// has an alignment (0 left, 1 centre, 2 right) and a width in characters,
// one column may take up the free width.
//
// Row forms: "<newpage>" as first cell starts a new page; a single cell
// "<line>" draws a separator line; any other single cell is a text across
// the table; several cells fill the columns, where a cell "<line>" is a line
// across the cell and a cell holding "<strike>" is struck through. A row
// without cells ends the printout.
#include <memory>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDruckDokument;

class CUStAbgleich : public CStringArray
{
public:
    CUStAbgleich();
    ~CUStAbgleich();

    /// Appends a heading with its alignment and width (characters).
    void AddColumn(const char* heading, int align, int chars);
    /// Appends a copy of \p cells as a new row (colour black, value 0).
    void AddRow(const CStringArray& cells);
    int GetRowCount() const { return int(m_rows.size()); }
    /// The row of \p index; an empty row for an index out of range.
    const CStringArray& GetRow(int index) const;

    /// Clears \p doc and lays the table out on A4 pages with \p title (its
    /// second line, else \p subtitle, under it in grey), the headings on
    /// every page and "Seite n von m" when there is more than one page.
    /// Margins in millimetres. Returns 1.
    int PrintReport(CDruckDokument& doc, const CString& title, const CString& subtitle, bool landscape, int left,
                    int top, int right, int bottom) const;

    CDWordArray m_align;
    CDWordArray m_width;
    CDWordArray m_rowColor;   ///< text colour by display position, 0 black
    CDWordArray m_rowOrder;   ///< row index by display position
    CDWordArray m_rowValue;
    int m_stretchColumn = -1;
    COLORREF m_lineColor = RGB(50, 50, 50);

private:
    std::vector<std::unique_ptr<CStringArray>> m_rows;
};
