#pragma once
// CNewListCtrl2: the base of the own report lists whose rows live in the
// list view. It adds what they share: a sort kind per column (a header click
// sorts by it), preferred column widths fitted to the width (one stretch
// column, or all scaled) until the user drags a divider and a column bar
// under the list (both of CFittedListCtrl), a context menu from a menu
// resource, keys that become commands for the parent, and the selection and
// state messages of ListMessages.h. The owner-drawn lists derive from it; it
// draws nothing itself.
#include <functional>
#include <unordered_set>
#include <vector>

#include "controls/FittedListCtrl.h"
#include "controls/ListMessages.h"
#include "controls/ListSupport.h"
#include "platform/Arrays.h"
#include "platform/ListView.h"

/// LVS_SHOWSELALWAYS, full-row selection and sub-item images for a report list.
void InitReportListStyle(CWnd* list);

class CNewListCtrl2 : public CFittedListCtrl
{
public:
    CNewListCtrl2();
    ~CNewListCtrl2() override;

    // ---- settings (written directly after construction) ----
    BOOL m_commandsThroughFrame = FALSE;   ///< context menu states come from the frame
    BOOL m_wideFirstColumn = FALSE;        ///< 20 pixels more for column 0
    UINT m_contextMenuId = 0;              ///< menu whose first sub-menu is the context menu
    CWnd* m_pCommandTarget = nullptr;      ///< receives the context menu's commands
    UINT m_deleteCommand = 0;              ///< posted for Delete
    UINT m_enterCommand = 0;               ///< posted for Enter
    UINT m_copyCommand = 0;                ///< posted for Ctrl+C, Ctrl+Insert
    UINT m_pasteCommand = 0;               ///< posted for Ctrl+V, Shift+Insert

    // ---- columns ----
    /// The text used for sorting and measuring; here the raw cell text.
    using CListCtrl::GetItemText;
    virtual CString GetItemText(int row, int column) const;
    /// Width of GetItemText in the list's font.
    virtual int GetTextWidth(int row, int column);
    /// Sets the number of columns (new ones empty and left aligned); sort
    /// kinds and preferred widths start at 0; the bar follows.
    virtual void SetColumnCount(int count);
    using CListCtrl::SetColumn;
    /// Title, format (LVCFMT_*) and sort kind of a column; the bar takes the alignment.
    BOOL SetColumn(int column, LPCTSTR title, int format, int sortKind);
    /// Titles from the string resources first id + column (translated).
    void SetColumnTitles(UINT firstId);
    int GetSortColumn() const { return m_sortColumn; }
    /// Sorts the rows by \p column as a header click does.
    void SortByColumn(int column);

    // ---- rows ----
    /// Makes the texts of columns 1.. of the row with item data \p itemData
    /// (\p texts holds one empty text per column).
    using CellSource = std::function<void(DWORD_PTR itemData, std::vector<CString>& texts)>;
    /// Rows added by AddPendingRow get their texts of columns 1.. from
    /// \p source on their first read (painting, print, export, sort,
    /// search); the texts are then kept. Forgets every pending row.
    void SetCellSource(CellSource source);
    /// Appends a row with \p first in column 0, image \p image (-1: none)
    /// and item data \p itemData whose other cells the cell source makes
    /// when they are first read. The row's index; -1 when it failed.
    int AddPendingRow(LPCTSTR first, int image, DWORD_PTR itemData);
    /// The cells of the row with item data \p itemData are made again by
    /// the cell source on their next read.
    void SetRowPending(DWORD_PTR itemData);
    /// The raw cell text, at most 1023 characters.
    CString GetCellText(int row, int column) const;
    int GetItemImage(int row) const;
    /// -1 when the cell cannot be read.
    int GetSubItemImage(int row, int column) const;
    /// First row whose item data is \p value; -1 when none.
    int FindItemData(DWORD_PTR value) const;
    /// Next selected row after *position (from the top when null); the
    /// result is also written to *position.
    int GetNextSelected(int* position) const;
    /// \p row becomes the only selected and focused row.
    void SelectOnly(int row);
    /// Scrolls \p row into view when needed, then SelectOnly.
    void EnsureSelected(int row);
    /// Sum of GetItemText of a column read as amounts (hundredths of money
    /// texts); 0 for a column outside the list.
    int32_t SumColumn(int column) const;

    // ---- images ----
    /// A 16 x 16 image list from bitmap \p bitmapId (mask 0x800080) as the
    /// small image list; 0 builds nothing and answers the current one.
    CImageList* SetSmallImages(UINT bitmapId);
    /// A cx x cy image list from \p bitmapId (scaled to cy) as the normal image list.
    void SetLargeImages(UINT bitmapId, int cx, int cy);

    // ---- widths ----
    /// Preferred widths from the widest title, cell and bar text (+20 pixels).
    void AutoSizeColumns(int stretchColumn);
    /// Preferred widths from character counts (null: AutoSizeColumns).
    void SetColumnWidthsByChars(int stretchColumn, const int* counts);
    void SetColumnWidthsByCharsArray(int stretchColumn, const CUIntArray& counts);
    /// Two-column lists: a short first and an amount column.
    void SetDefaultColumnWidths();

    /// The header click's comparison (LVM_SORTITEMSEX): \p list is the list.
    static int CompareItems(LPARAM itemA, LPARAM itemB, LPARAM list);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnDestroy();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    /// Sets the preferred widths (column 0 wider with m_wideFirstColumn),
    /// then fits them.
    void ApplyPreferredWidths(std::vector<int> widths, int stretchColumn) override;
    DWORD_PTR GetRowKey(int row) const override;
    int FindRowKey(DWORD_PTR key) const override;
    bool GetHeaderSort(int& column, bool& descending) const override;
    void SetHeaderSort(int column, bool descending) override;

    CImageList m_imageList;
    int m_sortColumn = 0;
    bool m_headerSorted = false;   ///< the user chose the sort column with a click
    /// While SortByColumn runs: the sort column's text of every row, by the
    /// row's index before the sort.
    const std::vector<CString>* m_sortTexts = nullptr;
    CellSource m_cellSource;
    /// Item data of the rows whose cells of columns 1.. are not made yet.
    mutable std::unordered_set<DWORD_PTR> m_pendingRows;

    DECLARE_MESSAGE_MAP()
};
