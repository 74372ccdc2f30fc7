#pragma once
// CNewListCtrl6: the record list of the main pages (bookings, journal,
// documents, reports, list choices). A virtual owner-drawn report list: the
// list view knows only how many rows there are, and texts, images and
// colours come from the row store (m_store) when a row is painted. A page
// fills the store, sets the item count once (SetItemCountEx with
// LVSICF_NOINVALIDATEALL), sorts (Resort, or m_store.SortByData) and sizes
// the columns; header clicks sort by the column's kind and only rewrite the
// store's display order. A page with many rows may give the store a cell
// source instead of writing every cell: the list then formats only what it
// paints; export, print and sort make the rest when they read it.
//
// Cells may carry the colour prefixes "<red>", "<gray>", "<green>" (when
// m_colorPrefixes is set); rows may have their own background, a colour
// index (bits 2..5 of the flags: 1 red, 2 green, 3 grey, 4 blue, 5 purple,
// 6..15 light grey), a row image in column 0 and a second image in the
// image column. The totals bar under the list (m_pColumnWnd) follows the
// column widths and the horizontal scroll.
//
// The list writes what it shows as a text or CSV file and lays itself out as
// a table into a print document (NewListCtrl6Export.cpp).
#include <functional>
#include <vector>

#include "controls/FittedListCtrl.h"
#include "controls/ListMessages.h"
#include "controls/ListRowStore.h"
#include "controls/ListSupport.h"
#include "foundation/MyArrays.h"
#include "platform/Arrays.h"
#include "platform/Gdi.h"
#include "platform/ListView.h"

class CDruckDokumentBasis;

class CNewListCtrl6 : public CFittedListCtrl
{
public:
    CNewListCtrl6();
    ~CNewListCtrl6() override;

    CListRowStore m_store;                 ///< the rows; the list view keeps only their count

    // ---- settings (written by the pages) ----
    BOOL m_colorPrefixes = FALSE;          ///< cells may carry "<red>", "<gray>", "<green>"
    BOOL m_stableSort = FALSE;             ///< header sorts break ties by item data
    /// A second click on the header just sorted turns a kind with a
    /// descending form (amount, date, time, trailing number) around.
    BOOL m_reverseOnSecondClick = FALSE;
    COLORREF m_backColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(20, 20, 20);
    BOOL m_autoDelete = FALSE;             ///< the factory's lists delete themselves
    UINT m_rowImageStrip;                  ///< design id 3; 0 with the preferred strip 0: no row images
    UINT m_preferredRowImageStrip;         ///< design id 8; used when not 0
    UINT m_contextMenuId = 0;              ///< 0 none; kListMenuByParent: WM_LIST_RCLICK to the parent
    BOOL m_commandsThroughFrame = FALSE;
    CWnd* m_pCommandTarget = nullptr;      ///< receives the context menu's commands
    UINT m_copyCommand = 0;                ///< posted for Ctrl+C, Ctrl+Insert
    UINT m_pasteCommand = 0;               ///< posted for Ctrl+V, Shift+Insert
    /// Further keys (virtual key -> command) posted to the parent like copy and paste.
    CDWordMap m_keyCommands;
    BOOL m_autoUpdate = TRUE;              ///< changes through the list reach the screen at once
    int m_imageColumn = -1;                ///< column (not 0) showing the second image
    /// Pixels per character of the widths by character count; 0: the list
    /// font's average character width.
    int m_widthUnit = 0;

    // ---- process-wide list font ----
    /// Font size of every record list in tenths of a point (90 when unset);
    /// the row spacing follows (7, or 11 from 100 on).
    static void SetListFontSize(int tenths);
    static int GetListFontSize();
    /// Average character width of the list font; computed on first use.
    static int GetAverageCharWidth();
    /// Row height of the list font (also sets the average character width).
    static int ComputeRowMetrics();

    // ---- set-up and columns ----
    /// Takes over the dialog's list view \p id: owner data, owner drawing,
    /// selection always shown, full rows, grid lines, the list font.
    BOOL Attach(UINT id, CWnd* parent);
    using CWnd::Attach;
    /// Removes every row; sets the number of columns (new ones empty, left
    /// aligned); kinds and widths start at 0.
    void SetColumnCount(int count);
    using CListCtrl::SetColumn;
    /// Title, format (LVCFMT_*) and sort kind of a column.
    BOOL SetColumn(int column, LPCTSTR title, int format, int sortKind);
    void SetColumnById(int column, UINT stringId, int format, int sortKind);
    /// Titles from string resources first id + column, left aligned, kind 0.
    void SetColumnTitles(UINT firstId);
    int GetSortColumn() const { return m_sortColumn; }
    /// True while the rows stand in the descending order of the last header click.
    bool IsSortedDescending() const { return m_descending; }

    // ---- rows (display indexes) ----
    CString GetCellText(int row, int column) const;
    /// The cell text without colour prefixes (when they are on).
    CString GetPlainText(int row, int column) const;
    /// Low 32 bits of the row's item data (the record id); 0 when missing.
    DWORD GetRowData(int row) const;
    /// Row image (-1 none); the row is redrawn.
    void SetRowImage(int row, int image);
    /// Second image shown in the image column (-1 none); the row is redrawn.
    void SetRowStatus(int row, int image);
    int GetRowStatus(int row) const;
    /// Flag word of the row (bits 2..5: colour index); the row is redrawn.
    void SetRowFlags(int row, DWORD flags);
    /// Deletes a row from the list view and the store; 0 outside the rows.
    BOOL DeleteItem(int row);
    /// \p row becomes the only selected and focused row.
    void SelectOnly(int row);
    /// Scrolls \p row into view when needed; with \p select it becomes the
    /// only selected row. Repaints at once.
    void EnsureVisible(int row, BOOL select);
    /// Next selected row after *position (from the top when null); also written to *position.
    int GetNextSelected(int* position) const;
    /// Sorts by \p column (negative: the current sort column) with its kind.
    void Resort(int column);
    /// After the owner added or changed rows: they stand in the order the
    /// rows were last sorted in again, a header click's column and direction
    /// or the store's data order, without a full sort (CListRowStore::
    /// KeepOrder; \p shiftedColumn: a column of running balances). The
    /// marks go with their rows. A fill ends a header click's order.
    void KeepSort(int shiftedColumn = -1);
    /// Sum of the plain cell texts read as amounts (hundredths of money
    /// texts), over all rows or the selected ones.
    int32_t SumColumn(int column, BOOL selectedOnly) const;
    /// Makes the list view's item count the store's row count.
    void SyncItemCount();
    /// No row is marked or focused any more (the store's rows went).
    void DropMarks();

    // ---- widths ----
    /// Preferred widths from the character counts of titles, cells and bar texts.
    void SetColumnWidthsAuto(int stretchColumn);
    /// Preferred widths from character counts (null: SetColumnWidthsAuto).
    void SetColumnWidths(int stretchColumn, const int* counts);
    void SetColumnWidthsArray(int stretchColumn, const CUIntArray& counts);
    /// The narrowest column \p column may become when the list fits its
    /// columns (a money column: its widest value); 0 for none.
    void SetColumnMinWidth(int column, int width);

    // ---- remembered layout (data.ini of this computer) ----
    /// Widths from "ListWidth<n>" over \p defaultCounts and the sort column
    /// from "ListSortcol<n>"; the rows are sorted by it.
    void RestoreLayout(int listNumber, const CUIntArray& defaultCounts, int stretchColumn);
    /// Stores the widths the user changed and the sort column. False when
    /// the widths were not changed (then only the sort column is written).
    bool SaveLayout(int listNumber);

    // ---- export and printing ----
    /// Printed under the table (e.g. that the cash bookings are locked day
    /// by day); "" for none.
    CString m_printNote;
    /// Writes the column titles and then every row in display order, the
    /// plain cell texts joined by \p separator; a separator or a line break
    /// inside a text becomes a blank. Windows-1252, lines ending in CR LF;
    /// the file is created or emptied. False when it cannot be created or
    /// written.
    bool ExportText(const CString& path, const CString& separator) const;
    /// The same lines as CSV: every title and cell in double quotes, a quote
    /// inside a text doubled, a line break kept inside the quotes.
    bool ExportCsv(const CString& path, const CString& separator) const;
    /// The pages' export command: asks for the file (ChooseCsvSaveFile with
    /// \p proposedName and \p startFolder) and writes it with the separator
    /// of "Trennzeichen": as text when \p textByName and the chosen name ends
    /// in ".txt" (any case), else as CSV. A file that cannot be written is
    /// reported with the file error box. The path written; "" when the user
    /// cancelled or writing failed.
    CString ExportToChosenFile(const CString& proposedName, const CString& startFolder, bool textByName) const;
    /// Lays the list out as a table into \p doc: A4 (landscape with
    /// \p landscape) within the margins in millimetres, the print header of
    /// the open file and \p title on every page, the column titles in a grey
    /// band, the rows in display order without mark-up, then the totals bar's
    /// texts and the print note. The font starts at 12 pt (or the file's
    /// minimum print size) and shrinks to that minimum while the columns are
    /// too wide; then \p giveWayColumn (-1 none) narrows, then all columns.
    /// False, with \p doc untouched, for a list without rows.
    bool PrintList(CDruckDokumentBasis& doc, const CString& title, int giveWayColumn, bool landscape, int left, int top,
                   int right, int bottom) const;
    /// PrintList on \p portrait and on \p landscape, the rows read once.
    bool PrintLists(CDruckDokumentBasis& portrait, CDruckDokumentBasis& landscape, const CString& title,
                    int giveWayColumn, int left, int top, int right, int bottom) const;

    // ---- images ----
    void ComputeRowHeight();
    void RebuildImageLists();
    int GetRowImageSize() const { return m_rowImageSize; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnOdFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    /// Beyond the title: the sort arrow's room in the sort column, what the
    /// owner set (SetColumnMinWidth), a readable stretch column.
    int LeastColumnWidth(int column, int title) const override;
    DWORD_PTR GetRowKey(int row) const override;
    int FindRowKey(DWORD_PTR key) const override;
    bool GetHeaderSort(int& column, bool& descending) const override;
    void SetHeaderSort(int column, bool descending) override;

private:
    void SortRows();
    /// Runs \p reorder, which puts the store's rows in another display
    /// order, and takes the selection and the focus along to where their
    /// rows went; only rows whose state changes are told. True when
    /// \p reorder reported a change.
    bool KeepMarksThrough(const std::function<bool()>& reorder);
    void RedrawRow(int row);

    CFont m_font;
    int m_sortColumn = -1;
    bool m_descending = false;             ///< the last header sort ran descending
    uint64_t m_sortedVersion = 0;          ///< the store's order version after the last header sort
    bool m_headerSorted = false;           ///< the rows stand in a header click's order (until a fill)
    std::vector<int> m_minWidths;          ///< set by the owner, per column
    CImageList m_rowImages;
    int m_rowImageSize = 16;
    CUIntArray m_layoutCounts;             ///< counts given to RestoreLayout

    DECLARE_MESSAGE_MAP()
};

/// The colour of row colour index \p index (0: none gives 0).
COLORREF GetListRowIndexColor(int index);
