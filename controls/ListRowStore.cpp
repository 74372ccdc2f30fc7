#include "controls/ListRowStore.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <queue>
#include <type_traits>
#include <utility>

#include "controls/ListSupport.h"
#include "foundation/TrailingNumber.h"

namespace {

const CString& EmptyText()
{
    static const CString empty;
    return empty;
}

const CStringArray& EmptyColumn()
{
    static const CStringArray empty;
    return empty;
}

template <typename Array>
void RemoveEntry(Array& array, int index)
{
    if (index >= 0 && index < array.GetSize())
        array.RemoveAt(index);
}

/// Writes \p value at storage row \p s of a value array that holds the rows
/// only up to the last one given a value other than 0 (the others read 0),
/// so that a value no row of a long list has takes no memory.
template <typename Array, typename T>
void SetSparse(Array& array, int s, T value)
{
    if (s < 0)
        return;
    if (s < array.GetSize()) {
        array[s] = value;
    } else if (value != T{}) {
        array.SetSize(s);   // the rows before it read 0
        array.Add(value);
    }
}

/// A row's place in a column sort with tie keys: by key, then tie key,
/// then storage row.
template <typename Key>
struct Placed {
    Key key;
    uint64_t tie;
    int row;
    bool operator<(const Placed& o) const
    {
        if (key < o.key)
            return true;
        if (o.key < key)
            return false;
        return tie != o.tie ? tie < o.tie : row < o.row;
    }
};

/// \p rows in the order \p before, where they stand in runs that are in
/// that order each: the order is split into the fewest such runs (each row
/// joins the run whose last row is the latest one not after it), which are
/// merged. Rows of few runs take a pass and a merge, not a sort.
template <typename Row, typename Before>
std::vector<DWORD> MergeRuns(std::vector<Row>& rows, Before before)
{
    constexpr size_t kMostRuns = 64;   // more: no runs to speak of, a sort is cheaper
    std::vector<std::vector<size_t>> runs;
    std::vector<size_t> lasts;   // the runs' last rows, in the order of those rows
    std::vector<size_t> runOf;   // the run of each entry of lasts
    for (size_t i = 0; i < rows.size() && runs.size() <= kMostRuns; ++i) {
        const auto at = std::upper_bound(lasts.begin(), lasts.end(), i,
                                         [&](size_t x, size_t last) { return before(rows[x], rows[last]); });
        if (at == lasts.begin()) {
            runs.push_back({i});
            lasts.insert(lasts.begin(), i);
            runOf.insert(runOf.begin(), runs.size() - 1);
            continue;
        }
        const size_t k = size_t(at - lasts.begin()) - 1;
        runs[runOf[k]].push_back(i);
        lasts[k] = i;
    }
    std::vector<DWORD> merged;
    merged.reserve(rows.size());
    if (runs.size() > kMostRuns) {
        std::sort(rows.begin(), rows.end(), before);
        for (const Row& r : rows)
            merged.push_back(DWORD(r.row));
        return merged;
    }
    const auto rowOf = [&](size_t i) { return DWORD(rows[i].row); };
    if (runs.size() <= 2) {
        // The common case, a change to running balances: the rows before
        // it and those after, each in order.
        const std::vector<size_t> none;
        const std::vector<size_t>& a = runs.empty() ? none : runs[0];
        const std::vector<size_t>& b = runs.size() < 2 ? none : runs[1];
        size_t i = 0, k = 0;
        while (i < a.size() && k < b.size())
            merged.push_back(before(rows[b[k]], rows[a[i]]) ? rowOf(b[k++]) : rowOf(a[i++]));
        for (; i < a.size(); ++i)
            merged.push_back(rowOf(a[i]));
        for (; k < b.size(); ++k)
            merged.push_back(rowOf(b[k]));
        return merged;
    }
    // The next row is always the first left of some run.
    using Head = std::pair<size_t, size_t>;   // run, place in it
    const auto later = [&](const Head& a, const Head& b) {
        return before(rows[runs[b.first][b.second]], rows[runs[a.first][a.second]]);
    };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (size_t r = 0; r < runs.size(); ++r)
        heads.emplace(r, size_t(0));
    while (!heads.empty()) {
        const Head h = heads.top();
        heads.pop();
        merged.push_back(DWORD(rows[runs[h.first][h.second]].row));
        if (h.second + 1 < runs[h.first].size())
            heads.emplace(h.first, h.second + 1);
    }
    return merged;
}

/// \p order (storage rows), sorted by a column sort with tie keys \p tie
/// and the row keys \p keyOf gives (read from its end when not
/// \p ascending), in that order again after changes: the rows \p written
/// (sorted, each once) leave it and go back where a binary search puts
/// them; with \p all every row's key may have changed, in runs
/// (MergeRuns). False when the order stays.
template <typename KeyOf>
bool ResettleOrder(std::vector<DWORD>& order, const std::vector<int>& written, bool all, KeyOf keyOf,
                   const CTieKeys& tie, bool ascending)
{
    using Row = Placed<std::decay_t<decltype(keyOf(0))>>;
    const auto placed = [&](DWORD s) { return Row{keyOf(int(s)), tie.GetAt(int(s)), int(s)}; };
    const auto before = [ascending](const Row& a, const Row& b) { return ascending ? a < b : b < a; };
    if (!all && written.size() == 1) {
        // One row, the common change: only the rows between its old and
        // its new place move up or down by one.
        const auto at = std::find(order.begin(), order.end(), DWORD(written.front()));
        if (at == order.end())
            return false;
        const size_t from = size_t(at - order.begin());
        const Row m = placed(*at);
        size_t lo = 0, hi = order.size() - 1;   // over the order without the row
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (before(placed(order[mid < from ? mid : mid + 1]), m))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == from)
            return false;
        if (lo < from)
            std::rotate(order.begin() + std::ptrdiff_t(lo), at, at + 1);
        else
            std::rotate(at, at + 1, order.begin() + std::ptrdiff_t(lo) + 1);
        return true;
    }
    std::vector<DWORD> merged;
    if (all) {
        std::vector<Row> rows;
        rows.reserve(order.size());
        for (DWORD s : order)
            rows.push_back(placed(s));
        merged = MergeRuns(rows, before);
    } else {
        std::vector<Row> moving;
        std::vector<DWORD> rest;
        rest.reserve(order.size());
        for (DWORD s : order) {
            if (std::binary_search(written.begin(), written.end(), int(s)))
                moving.push_back(placed(s));
            else
                rest.push_back(s);
        }
        if (moving.empty())
            return false;
        std::sort(moving.begin(), moving.end(), before);
        // The rows left kept their keys and so their order.
        merged.reserve(order.size());
        size_t from = 0;
        for (const Row& m : moving) {
            size_t lo = from, hi = rest.size();
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (before(placed(rest[mid]), m))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            merged.insert(merged.end(), rest.begin() + std::ptrdiff_t(from), rest.begin() + std::ptrdiff_t(lo));
            merged.push_back(DWORD(m.row));
            from = lo;
        }
        merged.insert(merged.end(), rest.begin() + std::ptrdiff_t(from), rest.end());
    }
    if (merged == order)
        return false;
    order.swap(merged);
    return true;
}

}  // namespace

CListRowStore::~CListRowStore()
{
    // The list that listens may be gone already.
    m_rowsCleared = nullptr;
    RemoveAll();
}

void CListRowStore::RemoveAll()
{
    ClearRows();
    m_columns.clear();
}

void CListRowStore::ClearRows()
{
    for (auto& column : m_columns) {
        column->blocks.clear();
        column->all.RemoveAll();
    }
    m_rowImages.RemoveAll();
    m_secondImages.RemoveAll();
    m_rowColors.RemoveAll();
    m_itemData.RemoveAll();
    m_itemData2.RemoveAll();
    m_flags.RemoveAll();
    m_tags.RemoveAll();
    m_order.RemoveAll();
    m_dataOrder.clear();
    m_dataLess = nullptr;
    m_dataColumn = -1;
    m_dataReversed = false;
    m_staleFrom = 0;
    m_sorted = Sorted::None;
    m_written.clear();
    ++m_orderVersion;
    if (m_rowsCleared)
        m_rowsCleared();
}

int CListRowStore::AddColumn()
{
    try {
        m_columns.push_back(std::make_unique<Column>());
        return GetColumnCount() - 1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void CListRowStore::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns.erase(m_columns.begin() + column);
    // The columns after it move up one; a sort by it ends.
    if (m_dataColumn == column)
        m_dataColumn = -1;
    else if (m_dataColumn > column)
        --m_dataColumn;
    if (m_sortColumn == column && m_sorted == Sorted::ByColumn)
        m_sorted = Sorted::None;
    else if (m_sortColumn > column)
        --m_sortColumn;
}

int CListRowStore::AddRow(const char* text, int image, DWORD itemData, int position)
{
    if (m_columns.empty())
        return -1;
    if (text)
        Slot(*m_columns[0], m_itemData.GetSize()) = CString(text);
    RowValues values;
    values.image = image;
    values.itemData = itemData;
    return AddRow(values, position);
}

// A page fills a list of a hundred thousand rows through here, one row at
// a time: every call in it is made in place (flatten), as a call per value
// would cost the row more than its values; KeepAdded, which a fill never
// reaches, stays a call.
[[gnu::flatten]] int CListRowStore::AddRow(const RowValues& values, int position)
{
    if (m_columns.empty())
        return -1;
    const int storage = m_itemData.GetSize();
    m_rowImages.Add(values.image < 0 ? 0u : UINT(values.image + 1));
    m_itemData.Add(values.itemData);
    m_tags.Add(values.tag);
    SetSparse(m_secondImages, storage, values.secondImage);
    SetSparse(m_rowColors, storage, values.color);
    SetSparse(m_itemData2, storage, values.itemData2);
    const int count = m_order.GetSize();
    // A row added to a list that keeps an order takes its place in it; a
    // fill keeps none yet.
    if (m_dataLess || m_sorted == Sorted::ByColumn) [[unlikely]]
        KeepAdded(storage, position >= 0 && position < count ? position : count);
    ++m_orderVersion;
    if (position >= 0 && position < count) {
        m_order.InsertAt(position, DWORD(storage));
        return position;
    }
    m_order.Add(DWORD(storage));
    return count;
}

void CListRowStore::KeepAdded(int s, int row)
{
    if (m_dataLess) {
        // The display takes the row at \p row, the data order at its place.
        NoteStale(row);
        NoteStale(PutIntoDataOrder(s));
    }
    NoteWritten(s);
}

void CListRowStore::Reserve(int rows)
{
    if (rows <= m_itemData.GetSize())
        return;
    const size_t n = size_t(rows);
    try {
        m_rowImages.vec().reserve(n);
        m_secondImages.vec().reserve(n);
        m_rowColors.vec().reserve(n);
        m_itemData.vec().reserve(n);
        m_itemData2.vec().reserve(n);
        m_flags.vec().reserve(n);
        m_tags.vec().reserve(n);
        m_order.vec().reserve(n);
        if (m_dataLess)
            m_dataOrder.reserve(n);
    } catch (const std::bad_alloc&) {
        // Only room: the rows then grow their arrays as they come.
    }
}

void CListRowStore::SetCellSource(CellSource source) { m_source = std::move(source); }

void CListRowStore::SetNumberKey(int column, NumberKey key)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[size_t(column)]->numberKey = std::move(key);
}

void CListRowStore::SetTextKey(int column, TextKey key)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[size_t(column)]->textKey = std::move(key);
}

void CListRowStore::SetCellKeys(int column, CellKeys keys)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[size_t(column)]->cellKeys = std::move(keys);
}

void CListRowStore::GetCellKeys(int column, std::vector<std::optional<uint64_t>>& keys) const
{
    keys.clear();
    if (column < 0 || column >= GetColumnCount() || !m_columns[size_t(column)]->cellKeys)
        return;
    const Column& c = *m_columns[size_t(column)];
    keys.resize(static_cast<size_t>(m_itemData.GetSize()));
    c.cellKeys(0, keys);
    // A written text need not be what the source makes.
    if (c.blocks.empty())
        return;
    for (size_t s = 0; s < keys.size(); ++s)
        if (IsWritten(c, int(s)))
            keys[s].reset();
}

bool CListRowStore::IsWritten(const Column& column, int s) const
{
    const size_t b = size_t(s / kBlock);
    return b < column.blocks.size() && column.blocks[b] && column.blocks[b]->made[s % kBlock] == kWritten;
}

void CListRowStore::ForgetRow(int row)
{
    const int s = GetStorageIndex(row);
    if (s < 0)
        return;
    NoteWritten(s);
    for (auto& column : m_columns) {
        const size_t b = size_t(s / kBlock);
        if (b < column->blocks.size() && column->blocks[b]) {
            column->blocks[b]->texts[s % kBlock].Empty();
            column->blocks[b]->made[s % kBlock] = kNotMade;
        }
    }
}

void CListRowStore::ForgetColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns[size_t(column)]->blocks.clear();
}

CString& CListRowStore::Slot(Column& column, int s, uint8_t how) const
{
    const size_t b = size_t(s / kBlock);
    if (b >= column.blocks.size())
        column.blocks.resize(b + 1);
    if (!column.blocks[b])
        column.blocks[b] = std::make_unique<Block>();
    Block& block = *column.blocks[b];
    block.made[s % kBlock] = how;
    return block.texts[s % kBlock];
}

const CString& CListRowStore::Cell(Column& column, int s, int index) const
{
    const size_t b = size_t(s / kBlock);
    Block* block = b < column.blocks.size() ? column.blocks[b].get() : nullptr;
    if (block && block->made[s % kBlock])
        return block->texts[s % kBlock];
    if (!m_source)
        return EmptyText();
    return Slot(column, s, kFromSource) = m_source(s, index);
}

void CListRowStore::EraseCell(Column& column, int s, int rows)
{
    const int end = std::min(rows, int(column.blocks.size()) * kBlock);
    for (int i = s; i < end; ++i) {
        const Block* from = i + 1 < end ? column.blocks[size_t((i + 1) / kBlock)].get() : nullptr;
        const uint8_t made = from ? from->made[(i + 1) % kBlock] : uint8_t(kNotMade);
        std::unique_ptr<Block>& to = column.blocks[size_t(i / kBlock)];
        if (!to && made == kNotMade)
            continue;
        if (!to)
            to = std::make_unique<Block>();
        to->texts[i % kBlock] = made != kNotMade
                                    ? std::move(column.blocks[size_t((i + 1) / kBlock)]->texts[(i + 1) % kBlock])
                                    : CString();
        to->made[i % kBlock] = made;
    }
}

void CListRowStore::MakeColumn(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return;
    Column& c = *m_columns[size_t(column)];
    const int rows = m_itemData.GetSize();
    c.all.SetSize(rows);
    for (int s = 0; s < rows; ++s)
        c.all[s] = Cell(c, s, column);
}

int CListRowStore::GetStorageIndex(int row) const
{
    if (row < 0 || row >= m_order.GetSize())
        return -1;
    const int storage = int(m_order[row]);
    return storage < m_itemData.GetSize() ? storage : -1;
}

CString CListRowStore::GetText(int row, int column) const { return TextRef(row, column); }

const CString& CListRowStore::TextRef(int row, int column) const
{
    const int s = GetStorageIndex(row);
    if (s < 0 || column < 0 || column >= GetColumnCount())
        return EmptyText();
    return Cell(*m_columns[size_t(column)], s, column);
}

const CString& CListRowStore::PeekText(int row, int column, CString& made) const
{
    const int s = GetStorageIndex(row);
    if (s < 0 || column < 0 || column >= GetColumnCount())
        return EmptyText();
    const Column& c = *m_columns[size_t(column)];
    const size_t b = size_t(s / kBlock);
    const Block* block = b < c.blocks.size() ? c.blocks[b].get() : nullptr;
    if (block && block->made[s % kBlock] != kNotMade)
        return block->texts[s % kBlock];
    if (!m_source)
        return EmptyText();
    made = m_source(s, column);
    return made;
}

void CListRowStore::SetText(int row, int column, const char* text)
{
    const int s = GetStorageIndex(row);
    if (s < 0 || column < 0 || column >= GetColumnCount())
        return;
    Slot(*m_columns[size_t(column)], s) = CString(text);
    NoteWritten(s);
}

void CListRowStore::SetText(int row, int column, const CString& text)
{
    const int s = GetStorageIndex(row);
    if (s < 0 || column < 0 || column >= GetColumnCount())
        return;
    Slot(*m_columns[size_t(column)], s) = text;
    NoteWritten(s);
}

const CStringArray& CListRowStore::GetColumnTexts(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return EmptyColumn();
    MakeColumn(column);
    return m_columns[size_t(column)]->all;
}

COLORREF CListRowStore::GetRowColor(int row) const { return m_rowColors.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetRowColor(int row, COLORREF color) { SetSparse(m_rowColors, GetStorageIndex(row), color); }
uint64_t CListRowStore::GetItemData(int row) const { return m_itemData.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetItemData(int row, uint64_t data)
{
    const int s = GetStorageIndex(row);
    if (s < 0 || m_itemData[s] == data)
        return;
    // The item data breaks ties of both orders.
    if (m_dataLess)
        NoteStale(TakeFromDataOrder(s));
    m_itemData.SetAt(s, data);
    if (m_dataLess)
        NoteStale(PutIntoDataOrder(s));
    NoteWritten(s);
}
uint64_t CListRowStore::GetItemData2(int row) const { return m_itemData2.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetItemData2(int row, uint64_t key)
{
    const int s = GetStorageIndex(row);
    if (s < 0 || m_itemData2.GetAt(s) == key)
        return;
    if (m_dataLess)
        NoteStale(TakeFromDataOrder(s));
    SetSparse(m_itemData2, s, key);
    if (m_dataLess)
        NoteStale(PutIntoDataOrder(s));
}
UINT CListRowStore::GetRowImage(int row) const { return m_rowImages.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetRowImage(int row, UINT stored) { m_rowImages.SetAt(GetStorageIndex(row), stored); }
UINT CListRowStore::GetSecondImage(int row) const { return m_secondImages.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetSecondImage(int row, UINT stored) { SetSparse(m_secondImages, GetStorageIndex(row), stored); }
DWORD CListRowStore::GetRowFlags(int row) const { return m_flags.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetRowFlags(int row, DWORD flags) { SetSparse(m_flags, GetStorageIndex(row), flags); }
DWORD CListRowStore::GetRowTag(int row) const { return m_tags.GetAt(GetStorageIndex(row)); }
void CListRowStore::SetRowTag(int row, DWORD tag) { m_tags.SetAt(GetStorageIndex(row), tag); }

int CListRowStore::GetColorIndex(int row) const { return int((GetRowFlags(row) >> 2) & 0xF); }

void CListRowStore::SetColorIndex(int row, int index)
{
    if (!ValidRow(row))
        return;
    SetRowFlags(row, (GetRowFlags(row) & ~DWORD(0x3C)) | (DWORD(index & 0xF) << 2));
}

int CListRowStore::FindItemData(DWORD value) const
{
    for (int s = 0; s < m_itemData.GetSize(); ++s) {
        if (m_itemData[s] != uint64_t(value))
            continue;
        const int row = m_order.Find(DWORD(s));
        if (row >= 0)
            return row;
    }
    return -1;
}

int CListRowStore::FindPrefix(const char* text, int column, int start) const
{
    if (column < 0 || column >= GetColumnCount() || start < 0 || start >= GetRowCount())
        return -1;
    const CString wanted(text);
    const int length = wanted.GetLength();
    for (int row = start; row < GetRowCount(); ++row) {
        const CString& cell = TextRef(row, column);
        if (cell.GetLength() >= length && cell.Left(length).CompareNoCase(wanted) == 0)
            return row;
    }
    return -1;
}

void CListRowStore::DeleteRow(int row)
{
    const int s = GetStorageIndex(row);
    if (s < 0)
        return;
    const int rows = m_itemData.GetSize();
    if (m_dataLess) {
        // Taken from both orders at the same place, the rows after it stand
        // as before, one place up.
        const int place = TakeFromDataOrder(s);
        if (place == row) {
            if (m_staleFrom > row)
                --m_staleFrom;
        } else {
            NoteStale(std::min(place, row));
        }
        for (int& entry : m_dataOrder)
            if (entry > s)
                --entry;
    }
    std::erase(m_written, s);
    for (int& w : m_written)
        if (w > s)
            --w;
    m_order.RemoveAt(row);
    ++m_orderVersion;
    for (DWORD& entry : m_order)
        if (entry > DWORD(s))
            --entry;
    RemoveEntry(m_rowImages, s);
    RemoveEntry(m_secondImages, s);
    RemoveEntry(m_rowColors, s);
    RemoveEntry(m_itemData, s);
    RemoveEntry(m_itemData2, s);
    RemoveEntry(m_flags, s);
    RemoveEntry(m_tags, s);
    for (auto& column : m_columns) {
        EraseCell(*column, s, rows);
        column->all.RemoveAll();
    }
}

bool CListRowStore::SortByKey(const Column& column, int kind, bool stable, CRowOrder& order) const
{
    const int rows = m_itemData.GetSize();
    const CTieKeys* tie = stable ? &m_itemData : nullptr;
    bool ascending = true;
    switch (kind) {
    case 1:
    case 5:
        ascending = !stable || kind == 1;   // as the text sort: without tie keys both ascending
        break;
    case 2:
    case 6:
        ascending = kind == 2;
        break;
    case 3:
    case 11:
        ascending = kind == 3;
        break;
    case 4:
        break;
    case 7:
    case 8:
        return false;   // the trailing number sorts ties by the whole text
    default:
        if (!column.textKey)
            return false;
        {
            std::vector<CString> keys(static_cast<size_t>(rows));
            for (int s = 0; s < rows; ++s) {
                keys[size_t(s)] = column.textKey(s);
                MakeSortKeyText(keys[size_t(s)]);
            }
            SortColumnTextKeys(keys, tie, order);
        }
        return true;
    }
    if (!column.numberKey)
        return false;
    std::vector<int64_t> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int s = 0; s < rows; ++s)
        keys.push_back(column.numberKey(s));
    return SortColumnKeys(keys, ascending, tie, order);
}

void CListRowStore::Sort(int column, int kind, bool stable)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    if (column == m_dataColumn && m_dataLess) {
        // The data order sorts by this column first: its own order is the
        // column's, with the ties the data order breaks.
        const bool descending = kind == kSortDateDesc || kind == kSortTrailingDesc || kind == kSortTimeDesc ||
                                (kind == kSortAmountDesc && stable);
        if (m_sorted != Sorted::ByData || descending != m_dataReversed)
            m_staleFrom = 0;   // another order shown: every row is looked at
        m_sorted = Sorted::ByData;
        m_written.clear();
        ShowDataOrder(descending);
        return;
    }
    m_sorted = Sorted::ByColumn;
    m_sortColumn = column;
    m_sortKind = kind;
    m_sortStable = stable;
    m_written.clear();
    CRowOrder order;
    if (SortByKey(*m_columns[size_t(column)], kind, stable, order)) {
        ApplyOrder(order);
        return;
    }
    const CStringArray& texts = GetColumnTexts(column);   // the cell source makes what is missing
    const CTieKeys& tie = m_itemData;
    switch (kind) {
    case 1:
    case 5:
        // Without the tie-break keys both amount kinds sort ascending.
        stable ? SortColumnNumberKeyed(texts, kind == 1, tie, order) : SortColumnNumber(texts, order);
        break;
    case 2:
    case 6:
        stable ? SortColumnDateKeyed(texts, kind == 2, tie, order) : SortColumnDate(texts, kind == 2, order);
        break;
    case 3:
    case 11:
        stable ? SortColumnTimeKeyed(texts, kind == 3, tie, order) : SortColumnTime(texts, kind == 3, order);
        break;
    case 4:
        stable ? SortColumnDate2Keyed(texts, tie, order) : SortColumnDate2(texts, order);
        break;
    case 7:
    case 8:
        stable ? SortColumnTrailingNumberKeyed(texts, kind == 7, tie, order)
               : SortColumnTrailingNumber(texts, kind == 7, order);
        break;
    default:   // text, also date and time (9, 10) in this list
        stable ? SortColumnTextKeyed(texts, tie, order) : SortColumnText(texts, order);
        break;
    }
    ApplyOrder(order);
    m_columns[size_t(column)]->all.RemoveAll();   // the cells stay in their blocks
}

void CListRowStore::ApplyOrder(const CRowOrder& order)
{
    if (order.GetSize() != m_itemData.GetSize())
        return;   // the routines fill every row once; anything else keeps the old order
    m_order.RemoveAll();
    ++m_orderVersion;
    m_order.vec().reserve(size_t(order.GetSize()));
    for (int s : order)
        m_order.Add(DWORD(s));
}

void CListRowStore::SortByData(const RowLess& before, int column)
{
    std::vector<int> rows(size_t(m_itemData.GetSize()));
    std::iota(rows.begin(), rows.end(), 0);
    m_dataLess = before ? before : RowLess(CompareRowsByOrderKey);
    const auto less = [this](int a, int b) { return m_dataLess(*this, a, b); };
    // Rows added in their order already, as a page fills them from a data
    // file that keeps its records by date, cost one look, not a sort.
    if (!std::is_sorted(rows.begin(), rows.end(), less))
        std::stable_sort(rows.begin(), rows.end(), less);
    m_order.RemoveAll();
    ++m_orderVersion;
    m_order.vec().reserve(rows.size());
    for (int s : rows)
        m_order.Add(DWORD(s));
    m_dataOrder = std::move(rows);
    m_dataColumn = column >= 0 && column < GetColumnCount() ? column : -1;
    m_dataReversed = false;
    m_staleFrom = int(m_dataOrder.size());
    m_sorted = Sorted::ByData;
    m_written.clear();
}

bool CListRowStore::ShowDataOrder(bool reversed)
{
    m_dataReversed = reversed;
    std::vector<DWORD>& shown = m_order.vec();
    const size_t n = m_dataOrder.size();
    if (n != size_t(m_itemData.GetSize()) || shown.size() != n)
        return false;
    // A change moves the rows of one stretch, which begins at or after
    // m_staleFrom: only that is written.
    const auto wanted = [&](size_t i) { return DWORD(m_dataOrder[reversed ? n - 1 - i : i]); };
    size_t from = std::min(size_t(std::max(m_staleFrom, 0)), n);
    m_staleFrom = int(n);
    while (from < n && shown[from] == wanted(from))
        ++from;
    if (from == n)
        return false;
    size_t to = n;
    while (to > from && shown[to - 1] == wanted(to - 1))
        --to;
    for (size_t i = from; i < to; ++i)
        shown[i] = wanted(i);
    ++m_orderVersion;
    return true;
}

bool CListRowStore::DataBefore(int a, int b) const
{
    if (m_dataLess(*this, a, b))
        return true;
    return !m_dataLess(*this, b, a) && a < b;
}

int CListRowStore::TakeFromDataOrder(int s)
{
    // Found by its values, which have not changed yet; by looking when an
    // owner's order was no strict weak one.
    auto at = std::lower_bound(m_dataOrder.begin(), m_dataOrder.end(), s,
                               [this](int e, int row) { return DataBefore(e, row); });
    if (at == m_dataOrder.end() || *at != s)
        at = std::find(m_dataOrder.begin(), m_dataOrder.end(), s);
    if (at == m_dataOrder.end())
        return -1;
    const int place = ShownPlace(int(at - m_dataOrder.begin()));
    m_dataOrder.erase(at);
    return place;
}

int CListRowStore::PutIntoDataOrder(int s)
{
    const auto at = std::lower_bound(m_dataOrder.begin(), m_dataOrder.end(), s,
                                     [this](int e, int row) { return DataBefore(e, row); });
    const auto put = m_dataOrder.insert(at, s);
    return ShownPlace(int(put - m_dataOrder.begin()));
}

int CListRowStore::ShownPlace(int place) const
{
    return m_dataReversed ? int(m_dataOrder.size()) - 1 - place : place;
}

void CListRowStore::AddWritten(int s)
{
    if (s < 0)
        return;
    m_written.push_back(s);
    if (m_written.size() > 2 * size_t(m_itemData.GetSize()) + 16) {   // a row written again and again
        std::sort(m_written.begin(), m_written.end());
        m_written.erase(std::unique(m_written.begin(), m_written.end()), m_written.end());
    }
}

bool CListRowStore::KeepOrder(int shiftedColumn)
{
    switch (m_sorted) {
    case Sorted::None:
        return false;
    case Sorted::ByData:
        // Every change kept the data order; the display takes it over.
        return ShowDataOrder(m_dataReversed);
    case Sorted::ByColumn:
        break;
    }
    const bool shifted = shiftedColumn >= 0 && shiftedColumn == m_sortColumn;
    if (!shifted && m_written.empty())
        return false;
    if (!m_sortStable) {
        // Without tie keys equal rows have no order of their own to place by.
        const uint64_t version = m_orderVersion;
        Sort(m_sortColumn, m_sortKind, false);
        return version != m_orderVersion;
    }
    std::sort(m_written.begin(), m_written.end());
    m_written.erase(std::unique(m_written.begin(), m_written.end()), m_written.end());
    const bool changed = KeepColumnOrder(shifted);
    m_written.clear();
    return changed;
}

bool CListRowStore::KeepColumnOrder(bool shifted)
{
    if (m_sortColumn < 0 || m_sortColumn >= GetColumnCount())
        return false;
    const int column = m_sortColumn;
    Column& c = *m_columns[size_t(column)];
    const auto text = [this, &c, column](int s) -> const CString& { return Cell(c, s, column); };
    // The keys the column sort reads (SortByKey, Sort), in its direction.
    bool ascending = true;
    const auto keep = [&](auto keyOf) {
        if (!ResettleOrder(m_order.vec(), m_written, shifted, keyOf, m_itemData, ascending))
            return false;
        ++m_orderVersion;
        return true;
    };
    const auto number = [&c](int s, auto fromText) { return c.numberKey ? c.numberKey(s) : int64_t(fromText(s)); };
    switch (m_sortKind) {
    case 1:
    case 5:
        ascending = m_sortKind == 1;
        return keep([&](int s) { return number(s, [&](int r) { return SortKeyNumber(text(r).GetString()); }); });
    case 2:
    case 6:
        ascending = m_sortKind == 2;
        return keep([&](int s) { return number(s, [&](int r) { return SortKeyDate(text(r).GetString(), false); }); });
    case 3:
    case 11:
        ascending = m_sortKind == 3;
        return keep([&](int s) { return number(s, [&](int r) { return SortKeyTime(text(r).GetString(), true); }); });
    case 4:
        return keep([&](int s) { return number(s, [&](int r) { return SortKeyDayOfYear(text(r).GetString()); }); });
    case 7:
    case 8:
        ascending = m_sortKind == 7;
        return keep([&](int s) { return int64_t(GetTrailingNumber(text(s).GetString())); });
    default:
        return keep([&](int s) {
            if (!c.textKey)
                return SortKeyText(text(s).GetString());
            CString key = c.textKey(s);
            MakeSortKeyText(key);
            return key;
        });
    }
}

bool CompareRowsByOrderKey(const CListRowStore& store, int a, int b)
{
    return CompareOrderKeys(store.ItemData2At(a), store.ItemDataAt(a), store.ItemData2At(b), store.ItemDataAt(b));
}

bool CompareOrderKeys(uint64_t keyA, uint64_t dataA, uint64_t keyB, uint64_t dataB)
{
    const uint32_t da = uint32_t(keyA) & 0x7FFFFFFFu;
    const uint32_t db = uint32_t(keyB) & 0x7FFFFFFFu;
    if (da != db)
        return da < db;
    // A day's bookings without a receipt number come before its numbered
    // ones: an order of every booking, whatever order the rows came in.
    const uint32_t ha = uint32_t(keyA >> 32);
    const uint32_t hb = uint32_t(keyB >> 32);
    if (ha != hb)
        return ha < hb;
    return dataA < dataB;
}
