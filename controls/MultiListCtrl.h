#pragma once
// CMultiListCtrl: the list of rows of two text lines, used for the bank
// accounts and the recently opened files; CMultiListCtrl6 is the same list
// over a row store, used for the bank transactions. A cell's
// text may hold "\n": the first line is drawn in the list font, the second
// one point smaller. The marks "<b>" (bold), "<green>", "<red>", "<blue>"
// and "<gray>" (text colour; the last one found wins) count anywhere in a
// line. A list whose texts are names (m_escapedText) has them written as
// MarkupText writes them: "&lt;", "&gt;" and "&amp;" show as "<", ">" and
// "&", and none of a name is taken for a mark. A line too long for its cell
// ends in "...", a path (m_pathColumn) loses its middle instead and keeps
// its file name. Rows carry a symbol (the row image) and are divided by a
// dotted rule. The list prints itself into a print document, every line of
// a cell on a line of its own, and writes itself as a CSV file.
#include <functional>
#include <vector>

#include "controls/NewListCtrl3.h"
#include "controls/NewListCtrl6.h"

class CDruckDokumentBasis;
struct CMultiListFonts;

/// A line of a cell as it is drawn: its text without marks, shortened to
/// the cell's width, its colour (unselected) and font.
struct CMultiListLine {
    CString text;
    COLORREF color = 0;
    bool bold = false;
    bool small = false;   ///< the second line on: a point smaller
};

/// The colours and symbols of the two-line lists, and the drawing, print
/// and CSV file both kinds of list share.
class CMultiListLook
{
public:
    CMultiListLook();

    COLORREF m_evenBack;                      ///< design colour 65
    COLORREF m_oddBack;                       ///< design colour 65
    COLORREF m_textColor = RGB(0x1E, 0x1E, 0x1E);
    COLORREF m_selectedBack;                  ///< design colour 51
    COLORREF m_selectedText;                  ///< design colour 52
    COLORREF m_green = RGB(0x00, 0x81, 0x00);
    COLORREF m_red = RGB(0xC0, 0x00, 0x00);
    COLORREF m_blue;                          ///< design colour 67
    COLORREF m_gray = RGB(0x50, 0x50, 0x50);
    COLORREF m_ruleColor = RGB(0xA0, 0xA0, 0xA0);
    /// 1: a symbol before the first column's text; 0: no symbols, the text
    /// starts at the row's left edge.
    int m_symbols = 1;
    /// True: the texts beside the marks are written with MarkupText, so that
    /// a name is shown, printed and exported as it is.
    bool m_escapedText = false;
    /// The column whose lines after the first are paths: too long for the
    /// cell, they lose their middle and keep the file name. -1: none.
    int m_pathColumn = -1;

    /// The row height the owners give these lists: two lines of the list
    /// font with their leading and a margin.
    static int GetListItemHeight();
    /// The symbol size once the first row has been drawn (0 before).
    int GetSymbolSize() const { return m_symbolSize; }

    /// The raw text (marks included) of a cell by display row and column.
    using CellText = std::function<CString(int row, int column)>;

protected:
    /// The symbol list for the list font size, made on the first draw.
    void PrepareSymbols();
    /// Paints row dis->itemID of \p list: \p cell gives its raw texts,
    /// \p image is its symbol (-1 none).
    void DrawRow(CListCtrl& list, LPDRAWITEMSTRUCT dis, int columns, const CellText& cell, int image);
    /// The lines of \p text, the raw text of a cell of \p column, as \p dc
    /// draws them \p width pixels wide.
    std::vector<CMultiListLine> LayOutCell(CDC& dc, CMultiListFonts& fonts, const CString& text, int column,
                                           int width) const;
    /// The lines of cell \p row, \p column of \p list as DrawRow draws them.
    std::vector<CMultiListLine> ShownLines(CListCtrl& list, int row, int column, const CString& text) const;
    /// \p text without its marks, as the user reads it.
    CString PlainText(const CString& text) const;
    /// Where the lines of cell \p row, \p column of \p list stand.
    CRect TextArea(CListCtrl& list, int row, int column, int lineHeight) const;
    /// The font \p line is drawn in.
    static CFont* FontOf(CMultiListFonts& fonts, const CMultiListLine& line);
    /// Lays the rows out on \p doc (see CMultiListCtrl::PrintList).
    void PrintRows(const CListCtrl& list, int columns, int rows, const CellText& cell, CDruckDokumentBasis& doc,
                   const CString& title, bool landscape, int left, int top, int right, int bottom) const;
    /// Writes the rows as a CSV file (see CMultiListCtrl::WriteCsv); \p plain
    /// gives the cell texts without marks.
    static bool WriteRows(const CListCtrl& list, int columns, int rows, const CellText& plain, const CString& path,
                          const CString& separator);
    /// The export command over WriteRows (see CMultiListCtrl::ExportCsv).
    static int ExportRows(const std::function<bool(const CString& path, const CString& separator)>& write);

    CImageList m_symbolImages;
    int m_symbolSize = 0;
};

class CMultiListCtrl : public CNewListCtrl3, public CMultiListLook
{
public:
    CMultiListCtrl() = default;

    /// The cell text without any of the marks, wherever they stand.
    CString GetItemText(int row, int column) const override;
    using CNewListCtrl3::GetItemText;
    /// The lines of a cell as DrawItem draws them in the present layout.
    std::vector<CMultiListLine> ShownCellLines(int row, int column);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    /// Lays the list out on \p doc, A4 (landscape with \p landscape) within
    /// the margins in millimetres: on every page \p title with the page
    /// number and the column titles, then every row, each line of a cell
    /// on a print line of its own, every second row shaded. True.
    bool PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top, int right,
                   int bottom) const;

    /// The export command: asks for the file and writes it with the
    /// separator of "Trennzeichen", then says so. 1 when written; 0 when
    /// cancelled or the file cannot be written (said with the file error).
    int ExportCsv() const;
    /// The column titles and the rows' plain texts (a line break as a
    /// blank) joined by \p separator; a field holding the separator or a
    /// quote is quoted. False when the file cannot be written.
    bool WriteCsv(const CString& path, const CString& separator) const;
};

/// The two-line list over a row store, for pages of many rows: the list
/// view keeps only the row count, the page keeps its rows' values and
/// gives the store a cell source (and sort keys), so only the rows shown
/// are formatted. It looks, prints and exports like CMultiListCtrl; row
/// numbers are display indexes of the store.
class CMultiListCtrl6 : public CNewListCtrl6, public CMultiListLook
{
public:
    CMultiListCtrl6() = default;

    /// Takes over the dialog's list view \p id as CNewListCtrl6::Attach
    /// does, without grid lines (the rows carry their own rules).
    BOOL Attach(UINT id, CWnd* parent);
    using CNewListCtrl6::Attach;

    /// The cell text without any of the marks, wherever they stand.
    CString GetItemText(int row, int column) const;
    /// The item data of display row \p row (the page's record id); 0 outside the rows.
    DWORD_PTR GetItemData(int row) const { return DWORD_PTR(m_store.GetItemData(row)); }
    /// The first row whose item data is \p value; -1 when none.
    int FindItemData(DWORD_PTR value) const { return m_store.FindItemData(DWORD(value)); }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    /// As CMultiListCtrl::PrintList.
    bool PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top, int right,
                   int bottom) const;
    /// As CMultiListCtrl::ExportCsv.
    int ExportCsv() const;
    /// As CMultiListCtrl::WriteCsv.
    bool WriteCsv(const CString& path, const CString& separator) const;
};

/// The text of a multi-line cell split at "\n" with every mark removed
/// (and with \p escaped, "&lt;", "&gt;" and "&amp;" read back); a piece of
/// up to two characters is joined to the one before it.
std::vector<CString> SplitMultiListText(const CString& text, bool escaped = false);
