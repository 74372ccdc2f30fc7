#pragma once
// The table layout of the own lists on a print document: a title, the page
// number "Seite %d von %d", a grey band with the column titles on every
// page, one line per row with a rule under it, and the totals row of a
// column bar. The fitting of font size, column widths and row height is
// shared; each list says through a CListPrintSource what it prints.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDruckDokumentBasis;

/// A cell as it is printed.
struct PrintCell {
    CString text;
    COLORREF color = 0;
    BOOL bold = FALSE;
    BOOL strike = FALSE;   ///< a line through the text
    int indent = 0;        ///< steps of three widths of "0" before the text
    bool isBar = false;    ///< a bar of \p percent instead of the text
    double percent = 0;    ///< negative: a red bar
};

/// What a list lays out: columns, rows of cells, the totals row and a note.
class CListPrintSource
{
public:
    virtual ~CListPrintSource() = default;
    virtual int GetColumnCount() const = 0;
    virtual CString GetColumnTitle(int column) const = 0;
    /// DT_LEFT, DT_CENTER or DT_RIGHT.
    virtual UINT GetAlignment(int column) const = 0;
    virtual int GetRowCount() const = 0;
    /// Group and sub-group rows print the first cell's text on a band; a
    /// separator row takes no room.
    enum RowKind { kRowNormal, kRowGroup, kRowSubGroup, kRowLine };
    virtual int GetRowKind(int) const { return kRowNormal; }
    virtual COLORREF GetGroupBack() const { return 0xE6E6E6; }
    virtual COLORREF GetGroupText() const { return 0; }
    virtual PrintCell GetCell(int row, int column) const = 0;
    /// A source that holds its cell texts may hand out a plain one (black,
    /// regular, as GetCell would print it) without a copy: true and the
    /// text in \p text, valid until the next call or the list changes.
    /// False: GetCell tells.
    virtual bool GetPlainCell(int, int, std::string_view&) const { return false; }
    /// The rows in the order they are read fastest (the order the source
    /// keeps them in), each once; empty: in their order.
    virtual std::vector<int> GetReadingOrder() const { return {}; }
    /// A source that knows what makes its cells may give them keys: the
    /// cells of a column whose keys are equal print alike, so the printer
    /// asks for one of them only. \p keys in the reading order (none: the
    /// cell is asked for itself), empty when the column has no keys.
    virtual void GetCellKeys(int, std::vector<std::optional<uint64_t>>& keys) const { keys.clear(); }
    /// With totals an empty line and the totals row follow the rows.
    virtual bool HasTotals() const { return false; }
    virtual PrintCell GetTotal(int) const { return PrintCell(); }
    /// A text printed under the table; "" for none.
    virtual CString GetNote() const { return CString(); }
};

/// Lays \p source out on \p doc (A4, portrait or landscape) inside the
/// margins in millimetres; \p giveWayColumn narrows first when the table is
/// too wide (-1 none). Does nothing for a source without rows or columns
/// and then returns false. The list is read now; the pages are counted
/// from the row height and each laid out when it is first shown, or all
/// when the document's items are first read (CDruckDokumentBasis::DeferPagedLayout).
bool PrintListTable(const CListPrintSource& source, CDruckDokumentBasis& doc, const CString& title, int giveWayColumn,
                    bool landscape, int left, int top, int right, int bottom);

/// The same on \p portrait and \p landscape, reading the list once: what
/// PrintListTable does on each. The documents are laid out when first read.
bool PrintListTables(const CListPrintSource& source, CDruckDokumentBasis& portrait, int portraitGiveWay,
                     CDruckDokumentBasis& landscape, int landscapeGiveWay, const CString& title, int left, int top,
                     int right, int bottom);

/// The DrawText alignment of a list column format (LVCFMT_*).
UINT PrintAlignmentOf(int format);
