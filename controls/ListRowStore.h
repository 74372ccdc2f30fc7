#pragma once
// CListRowStore: the rows of the virtual record list, kept outside the list
// view. Every cell text and per-row value is stored once by its storage
// index (fixed from AddRow until the row is deleted); a separate display
// order maps what the user sees (display index) to storage indexes, so
// sorting rewrites only that order and never moves row data.
//
// Every operation that takes a row takes a display index. Rows or columns
// outside their range read "" or 0 and are not written.
//
// A page with many rows may leave its cells unwritten and give a cell
// source instead: a cell is then made on its first read (painting, export,
// sort, search) and kept, so opening a long list formats only the rows
// shown; the print reads the cells without keeping them. It may give sort
// keys made from its own values as well: a sort then makes no cell either.
// And it may give cell keys, so that the print makes each different cell
// of a column once.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/MyArrays.h"
#include "foundation/SortKeys.h"
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CListRowStore {
public:
    /// Row order of the data sort: true when storage row \p a goes before \p b.
    using RowLess = std::function<bool(const CListRowStore& store, int a, int b)>;
    /// The text of the cell of storage row \p storage, column \p column.
    using CellSource = std::function<CString(int storage, int column)>;
    /// The sort key of storage row \p storage in a column, made from the
    /// page's own values: what the column's sort kind reads from the cell
    /// (amount kinds: hundredths; date kinds: yyyymmdd; time kinds: as they
    /// read a time; day and month: as SortKeyDayOfYear).
    using NumberKey = std::function<int64_t(int storage)>;
    /// The same for a text column: the cell's text without its marks.
    using TextKey = std::function<CString(int storage)>;
    /// What the cell source makes of a column's cells, as numbers: \p keys[i]
    /// for storage row \p first + i. Two rows of equal keys get the same
    /// text; none: the cell is known by its text alone. Many rows at once:
    /// the print asks for the keys of every row.
    using CellKeys = std::function<void(int first, std::span<std::optional<uint64_t>> keys)>;

    CListRowStore() = default;
    ~CListRowStore();
    CListRowStore(const CListRowStore&) = delete;
    CListRowStore& operator=(const CListRowStore&) = delete;

    /// Deletes every column and every row.
    void RemoveAll();
    /// Deletes every row; the columns stay. The rows' marks go with them
    /// (SetRowsCleared).
    void ClearRows();
    /// \p cleared is called whenever ClearRows takes the rows: the list view
    /// keeps its rows' marks (selection, focus) by display position, and a
    /// mark left there would land on whichever row is added next at that
    /// place. Null: nobody is told.
    void SetRowsCleared(std::function<void()> cleared) { m_rowsCleared = std::move(cleared); }
    /// Appends a column with an empty text for every row; its index, -1
    /// when memory runs out.
    int AddColumn();
    /// Removes column \p column with its texts.
    void DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    /// Number of rows (the length of the display order).
    int GetRowCount() const { return m_order.GetSize(); }

    /// Adds a row (needs a column) with \p text in column 0 (null: left to
    /// the cell source like the other columns), image + 1 as row image (-1:
    /// none) and \p itemData as item data. It goes to display position
    /// \p position when that is 0..count-1, else to the end. The row's
    /// display index; -1 without columns.
    int AddRow(const char* text, int image, DWORD itemData, int position);
    /// What a row holds besides its cells, for adding it in one step.
    struct RowValues {
        int image = -1;            ///< row image index, -1 none
        UINT secondImage = 0;      ///< as stored: index + 1, 0 none
        COLORREF color = 0;        ///< own background, 0 none
        uint64_t itemData = 0;
        uint64_t itemData2 = 0;    ///< order key of the data sort
        DWORD tag = 0;
    };
    /// Adds a row holding \p values, its cells left to the cell source, at
    /// display position \p position as AddRow does. Its display index; -1
    /// without columns.
    int AddRow(const RowValues& values, int position = -1);
    /// Room for \p rows rows in all, so that adding them moves nothing; a
    /// bound taken too high costs no memory that a row does not use.
    void Reserve(int rows);

    /// Cells not written since their row was added (or forgotten) are asked
    /// of \p source on their first read and the text is kept; without a
    /// source (null) they read "".
    void SetCellSource(CellSource source);
    /// Column \p column sorts by \p key instead of its cell texts when its
    /// sort kind is an amount, date, time or day-and-month kind (null: by
    /// the texts again).
    void SetNumberKey(int column, NumberKey key);
    /// Column \p column sorts by \p key instead of its cell texts when its
    /// sort kind is a text kind (null: by the texts again).
    void SetTextKey(int column, TextKey key);
    /// The cells of column \p column that the source makes have the keys
    /// \p keys (null: none), so that a reader of many cells (the print)
    /// makes each text once.
    void SetCellKeys(int column, CellKeys keys);
    /// The key of the cell of every row of \p column by storage index, the
    /// order the page keeps its values in; none for a written cell; empty
    /// when the column has no keys.
    void GetCellKeys(int column, std::vector<std::optional<uint64_t>>& keys) const;
    /// The kept texts of display row \p row are asked of the source again.
    void ForgetRow(int row);
    /// The kept texts of column \p column are asked of the source again.
    void ForgetColumn(int column);

    /// Storage index of display row \p row; -1 outside the rows.
    int GetStorageIndex(int row) const;

    CString GetText(int row, int column) const;
    /// The text by reference ("" outside the range); for painting.
    const CString& TextRef(int row, int column) const;
    /// The same for a reader of every cell once (the print): a text the
    /// cell source makes is not kept but made into \p made, and the result
    /// is \p made then.
    const CString& PeekText(int row, int column, CString& made) const;
    void SetText(int row, int column, const char* text);
    /// The same for a text at hand (no second copy is made of it).
    void SetText(int row, int column, const CString& text);
    /// All texts of a column by storage index (empty outside the columns);
    /// the cell source makes the missing ones first.
    const CStringArray& GetColumnTexts(int column) const;

    // Per-row values by display index; 0 when the row has no entry.
    COLORREF GetRowColor(int row) const;
    void SetRowColor(int row, COLORREF color);
    uint64_t GetItemData(int row) const;
    void SetItemData(int row, uint64_t data);
    /// The order key (second item data) of the data sort.
    uint64_t GetItemData2(int row) const;
    void SetItemData2(int row, uint64_t key);
    /// Row image as stored: image index + 1, 0 = none.
    UINT GetRowImage(int row) const;
    void SetRowImage(int row, UINT stored);
    /// Second image (image column) as stored: index + 1, 0 = none.
    UINT GetSecondImage(int row) const;
    void SetSecondImage(int row, UINT stored);
    DWORD GetRowFlags(int row) const;
    void SetRowFlags(int row, DWORD flags);
    /// The page's own number for the row (e.g. where it keeps the row's
    /// values), 0 until set; it follows the row through sorts and deletes.
    DWORD GetRowTag(int row) const;
    void SetRowTag(int row, DWORD tag);
    /// The colour index in bits 2..5 of the flags (0 = none).
    int GetColorIndex(int row) const;
    void SetColorIndex(int row, int index);

    /// Display index of the first row in storage order whose item data is
    /// \p value with a high part of 0; -1 when none.
    int FindItemData(DWORD value) const;
    /// First display row from \p start on whose text in \p column begins
    /// with \p text (ignoring case); no wrap-around. -1 when none, or when
    /// the column or start is out of range.
    int FindPrefix(const char* text, int column, int start) const;
    /// Removes display row \p row and its data; nothing outside the range.
    void DeleteRow(int row);

    /// Sorts the display order by the texts of \p column with sort kind
    /// \p kind; \p stable uses the item data as tie-break keys. The data
    /// order's column shows the data order instead (SortByData).
    void Sort(int column, int kind, bool stable);
    /// Sorts the display order with \p before (null: CompareRowsByOrderKey)
    /// by a stable merge sort over all storage indexes. That order is kept
    /// from then on as the data order until the rows are cleared: an added
    /// row goes to its place in it, a deleted one leaves it, and a row whose
    /// item data or order key changes moves, each by a binary search.
    /// \p column (-1 none) is the column the data order sorts by first (the
    /// booking pages' date): a sort by it shows the data order, ascending,
    /// or its exact reverse, descending, whatever its kind, so that figures
    /// that run along the data order (balances) follow row by row.
    void SortByData(const RowLess& before = nullptr, int column = -1);
    /// The storage rows in the data order; empty before SortByData.
    const std::vector<int>& GetDataOrder() const { return m_dataOrder; }
    /// After rows were added or written (AddRow, SetText, ForgetRow,
    /// SetItemData) since the display was last sorted: the display stands
    /// in that sort's order again, the data order or the column's with its
    /// direction and tie keys, without a full sort. The rows written go to
    /// their places by binary search, the others keep theirs. When the
    /// display is sorted by \p shiftedColumn, whose values the owner has
    /// shifted in runs (running balances: the rows before a change keep
    /// theirs, those after it move by one amount), the runs are merged.
    /// Nothing while the display was not sorted since the rows were
    /// cleared. True when the display order changed.
    bool KeepOrder(int shiftedColumn = -1);

    /// Changes whenever rows are added, removed or put in another order.
    uint64_t GetOrderVersion() const { return m_orderVersion; }

    // Storage-index access for comparisons (0 when missing).
    uint64_t ItemDataAt(int storage) const { return m_itemData.GetAt(storage); }
    uint64_t ItemData2At(int storage) const { return m_itemData2.GetAt(storage); }
    DWORD RowTagAt(int storage) const { return m_tags.GetAt(storage); }

private:
    /// How the display order was last made: ByData also by a sort of the
    /// data order's column (m_dataReversed: descending).
    enum class Sorted : uint8_t { None, ByData, ByColumn };
    /// Rows per block of a column's texts.
    static constexpr int kBlock = 256;
    /// The texts of kBlock rows of a column, and which of them are made.
    enum : uint8_t { kNotMade = 0, kWritten = 1, kFromSource = 2 };
    struct Block {
        CString texts[kBlock];
        uint8_t made[kBlock] = {};   ///< kNotMade, kWritten or kFromSource
    };
    /// A column's texts by storage index in blocks that are made when a
    /// text in them is first written or read and never move: showing the
    /// top of a long list makes the blocks of the rows shown and no more,
    /// and a text read stays where it is until its row goes.
    struct Column {
        std::vector<std::unique_ptr<Block>> blocks;
        CStringArray all;   ///< GetColumnTexts: every text by storage index
        NumberKey numberKey;
        TextKey textKey;
        CellKeys cellKeys;
    };
    /// Sorts by the column's own key when it has one for \p kind; false
    /// when it has none (the texts are sorted then).
    bool SortByKey(const Column& column, int kind, bool stable, CRowOrder& order) const;

    bool ValidRow(int row) const { return GetStorageIndex(row) >= 0; }
    /// The text of storage row \p s in \p column, marked as made by
    /// \p how (its block is made when missing).
    CString& Slot(Column& column, int s, uint8_t how = kWritten) const;
    /// The text of storage row \p s in \p column, made first when missing.
    const CString& Cell(Column& column, int s, int index) const;
    /// Takes storage row \p s out of \p column of \p rows rows: the texts
    /// after it move up one.
    static void EraseCell(Column& column, int s, int rows);
    /// The display order := \p order (storage indexes); kept when it does
    /// not hold every row.
    void ApplyOrder(const CRowOrder& order);
    /// True when the text of storage row \p s in \p column was written.
    bool IsWritten(const Column& column, int s) const;
    /// Makes every missing text of \p column.
    void MakeColumn(int column) const;
    /// Storage row \p a goes before \p b in the data order; rows equal by
    /// its comparison by storage index, as its stable sort leaves them.
    bool DataBefore(int a, int b) const;
    /// Storage row \p s leaves the data order. The display row its place
    /// had while the display shows the data order (ShownPlace); -1 when it
    /// was not found.
    int TakeFromDataOrder(int s);
    /// Storage row \p s goes to its place in the data order; the display
    /// row of that place (ShownPlace).
    int PutIntoDataOrder(int s);
    /// The display row of place \p place of the data order as it stands
    /// while the display shows it, or its reverse.
    int ShownPlace(int place) const;
    /// The display may differ from the data order from display row \p row on.
    void NoteStale(int row) { m_staleFrom = std::min(m_staleFrom, std::max(row, 0)); }
    /// Row \p s was added or written while the display keeps a column sort.
    void NoteWritten(int s)
    {
        if (m_sorted == Sorted::ByColumn) [[unlikely]]
            AddWritten(s);
    }
    void AddWritten(int s);
    /// Row \p s was added at display row \p row while an order is kept: it
    /// goes to its place in the data order and is placed in a column sort
    /// on KeepOrder.
    [[gnu::noinline]] void KeepAdded(int s, int row);
    /// The display := the data order, from its end with \p reversed. True
    /// when that changed it.
    bool ShowDataOrder(bool reversed);
    /// KeepOrder of a column sort: the written rows placed, or, for the
    /// shifted column, every row merged.
    bool KeepColumnOrder(bool shifted);

    // Reads make missing texts: the texts are a cache behind const reads.
    mutable std::vector<std::unique_ptr<Column>> m_columns;
    CellSource m_source;
    std::function<void()> m_rowsCleared;
    uint64_t m_orderVersion = 0;
    // The values by storage index. Those marked "sparse" reach only to the
    // last row given a value other than 0; the rows after it read 0.
    CUIntArray m_rowImages;        ///< image + 1, 0 = none
    CUIntArray m_secondImages;     ///< image + 1 of the image column, 0 = none (sparse)
    CDWordArray m_rowColors;       ///< own background, 0 = none (sparse)
    CTieKeys m_itemData;           ///< the page's key (record id in the low part); one per row
    CTieKeys m_itemData2;          ///< order key of the data sort (sparse)
    CDWordArray m_flags;           ///< bits 2..5: colour index (sparse)
    CDWordArray m_tags;            ///< the page's own number of the row
    CMyDWordArray m_order;         ///< storage indexes in display order
    std::vector<int> m_dataOrder;  ///< storage indexes in the data order (SortByData)
    RowLess m_dataLess;            ///< the data order's comparison; null: none kept
    int m_dataColumn = -1;         ///< the column the data order sorts by first; -1 none
    bool m_dataReversed = false;   ///< the display shows the data order from its end
    /// While the display shows the data order: the rows before this one
    /// stand as it has them, those from it on may not (a change since).
    int m_staleFrom = 0;
    Sorted m_sorted = Sorted::None;
    int m_sortColumn = -1;         ///< of the last column sort
    int m_sortKind = 0;
    bool m_sortStable = false;
    std::vector<int> m_written;    ///< storage rows written since the last sort (some twice)
};

/// The booking pages' row order: the low 31 bits of the order keys
/// (unsigned), then the high parts (unsigned: 0 first), then the item
/// data. Storage indexes.
bool CompareRowsByOrderKey(const CListRowStore& store, int a, int b);
/// The same order on the values themselves: true when a row of order key
/// \p keyA and item data \p dataA goes before one of \p keyB and \p dataB.
bool CompareOrderKeys(uint64_t keyA, uint64_t dataA, uint64_t keyB, uint64_t dataB);
