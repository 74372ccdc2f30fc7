/*
 * Extends a report list with rows filled on demand, column widths, sorting and keyboard commands.
 * Rows can be added with their first text alone; GetCellText asks the cell source for the others
 * at the first read and stores them in the list. Whatever reads all cells, such as sorting,
 * summing or automatic widths, therefore loads every pending row it meets. SortByColumn prepares
 * the keys of all rows and lends them to the static CompareItems for the time of the sort.
 * Selection changes and key commands reach other windows as messages.
 */
#include "controls/NewListCtrl2.h"

#include "controls/BitmapX.h"
#include "controls/ListColumnBar.h"
#include "foundation/Datum.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"

#include <algorithm>
#include <cstdint>

// The list's notifications go to its parent, which reflects them here; the parent learns of
// changes through the messages OnItemChanged posts.
BEGIN_MESSAGE_MAP(CNewListCtrl2, CFittedListCtrl)
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CNewListCtrl2::OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CNewListCtrl2::OnItemChanged)
    ON_NOTIFY_REFLECT(NM_RCLICK, &CNewListCtrl2::OnRClick)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

/// While SortByColumn runs on a column of text, amounts or dates: each
/// row's key as CompareCellTexts reads it (the text with its umlauts
/// written out, the amount, the date as a day number), made once per row
/// instead of at each comparison. Keyed by the row's index before the sort.
struct RowSortKeys
{
    // Compared with the list being sorted, so that keys of one list are not used for another.
    const CNewListCtrl2* list = nullptr;
    int kind = 0;
    // Sized to the row count for text columns too, because CompareItems checks its indexes against
    // this vector.
    std::vector<int64_t> numbers;
    // Read for kSortText only; the other kinds compare numbers.
    std::vector<CString> texts;
};

// Points to a local of SortByColumn and is set only while that sort runs.
const RowSortKeys* g_rowSortKeys = nullptr;

// Kinds not named here are sorted through m_sortTexts and CompareCellTexts instead.
bool HasRowSortKeys(int kind)
{
    return kind == kSortText || kind == kSortAmount || kind == kSortAmountDesc || kind == kSortDate ||
           kind == kSortDateDesc;
}

// Reduces a 64-bit difference to its sign; a plain cast to int could turn 4294967296 into 0.
int KeySign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Equal numbers fall back to the row index: with the same amount in rows 2 and 5, row 2 comes
// first ascending and row 5 first descending. With 300 in row 2 and 500 in row 5, descending
// yields 1, which puts row 5 first. Equal texts give 0.
int CompareRowSortKeys(const RowSortKeys& keys, int a, int b)
{
    if (keys.kind == kSortText)
        return KeySign(keys.texts[size_t(a)].CompareNoCase(keys.texts[size_t(b)]));
    const bool ascending = keys.kind == kSortAmount || keys.kind == kSortDate;
    const int64_t ka = keys.numbers[size_t(a)], kb = keys.numbers[size_t(b)];
    if (ka == kb)
        return ascending ? KeySign(int64_t(a) - b) : KeySign(int64_t(b) - a);
    return ascending ? KeySign(ka - kb) : KeySign(kb - ka);
}

}  // namespace

void InitReportListStyle(CWnd* list)
{
    if (!list || !list->GetSafeHwnd())
        return;
    list->ModifyStyle(0, LVS_SHOWSELALWAYS);
    const DWORD bits = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
    // The first argument is the mask: only these two extended styles are switched on, the others
    // stay as they are.
    list->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, bits, bits);
}

CNewListCtrl2::CNewListCtrl2() : CFittedListCtrl(ScrollBarRoom::WhenWider) {}
CNewListCtrl2::~CNewListCtrl2() = default;

// ---- columns ---------------------------------------------------------------------

CString CNewListCtrl2::GetItemText(int row, int column) const { return GetCellText(row, column); }

// Goes through GetItemText, so measuring a column after the first fills a pending row.
int CNewListCtrl2::GetTextWidth(int row, int column) { return GetStringWidth(GetItemText(row, column)); }

// Resets sort kinds and preferred widths of all columns, kept ones included, so set the count
// before the columns. Columns are removed and added at the end, which leaves the other indexes
// unchanged. A negative count is taken as 0.
void CNewListCtrl2::SetColumnCount(int count)
{
    count = std::max(count, 0);
    if (m_pColumnWnd)
        ColumnBarSetColumnCount(m_pColumnWnd, count);
    m_sortKinds.assign(size_t(count), 0);
    m_preferredWidths.assign(size_t(count), 0);
    CHeaderCtrl* header = GetHeaderCtrl();
    int existing = header ? header->GetItemCount() : 0;
    while (existing > count)
        DeleteColumn(--existing);
    while (existing < count)
        CListCtrl::InsertColumn(existing++, "", LVCFMT_LEFT);
    m_columnCount = count;
}

// Remembers the sort kind only for a column SetColumnCount has made room for.
BOOL CNewListCtrl2::SetColumn(int column, LPCTSTR title, int format, int sortKind)
{
    if (column >= 0 && column < int(m_sortKinds.size()))
        m_sortKinds[size_t(column)] = sortKind;
    return SetColumnFormat(column, title, format);
}

// Expects consecutive string ids, one for each column: column 2 takes firstId + 2. A column whose
// string is not found keeps its title and sort kind; the others get kind 0.
void CNewListCtrl2::SetColumnTitles(UINT firstId)
{
    for (int i = 0; i < m_columnCount; ++i) {
        CString title;
        if (LoadStringTranslated(title, firstId + UINT(i)))
            SetColumn(i, title, LVCFMT_LEFT, 0);
    }
}

// ---- rows ------------------------------------------------------------------------

void CNewListCtrl2::SetCellSource(CellSource source)
{
    m_cellSource = std::move(source);
    // Rows still waiting belonged to the earlier source; they are no longer filled unless marked
    // again.
    m_pendingRows.clear();
}

// Pending rows are remembered by their item data, not their index, so they survive sorting. The
// values must differ between rows: with two alike, the first row read uses up the entry and the
// other stays unfilled.
int CNewListCtrl2::AddPendingRow(LPCTSTR first, int image, DWORD_PTR itemData)
{
    const int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, GetItemCount(), first, 0, 0, image,
                               LPARAM(itemData));
    if (row >= 0 && m_cellSource)
        m_pendingRows.insert(itemData);
    return row;
}

// Makes the next read of a cell after column 0 fetch the row's texts again and overwrite the
// stored ones.
void CNewListCtrl2::SetRowPending(DWORD_PTR itemData)
{
    if (m_cellSource)
        m_pendingRows.insert(itemData);
}

CString CNewListCtrl2::GetCellText(int row, int column) const
{
    // Column 0 got its text at insertion and needs no source.
    if (column > 0 && !m_pendingRows.empty()) {
        const DWORD_PTR data = GetItemData(row);
        // The entry is erased before the source is called, so a source that reads this row again
        // does not start a second fetch.
        if (m_pendingRows.erase(data) > 0) {
            // The texts are kept in the list: every later read finds them there.
            std::vector<CString> texts(size_t(std::max(m_columnCount, 1)));
            m_cellSource(data, texts);
            auto* self = const_cast<CNewListCtrl2*>(this);
            for (int c = 1; c < int(texts.size()); ++c)
                self->CListCtrl::SetItemText(row, c, texts[size_t(c)]);
        }
    }
    // Texts longer than 1023 characters come back cut; the last place holds the terminator.
    char buffer[1024] = {};
    CListCtrl::GetItemText(row, column, buffer, int(sizeof buffer));
    return CString(buffer);
}

int CNewListCtrl2::GetItemImage(int row) const
{
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iItem = row;
    return GetItem(&it) ? it.iImage : -1;
}

int CNewListCtrl2::GetSubItemImage(int row, int column) const
{
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iItem = row;
    it.iSubItem = column;
    return GetItem(&it) ? it.iImage : -1;
}

// Searches from the top and returns the first match, so duplicates further down are not found.
int CNewListCtrl2::FindItemData(DWORD_PTR value) const
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (GetItemData(i) == value)
            return i;
    return -1;
}

int CNewListCtrl2::GetNextSelected(int* position) const { return NextSelectedRow(position, GetItemCount()); }

// A negative row matches nothing and so clears the selection; a row past the end leaves everything
// as it was.
void CNewListCtrl2::SelectOnly(int row)
{
    const int count = GetItemCount();
    if (row >= count)
        return;
    for (int i = 0; i < count; ++i)
        SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0u, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateWindow();
}

void CNewListCtrl2::EnsureSelected(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    const int top = GetTopIndex();
    // Scrolls only when the row is off the page: with top row 10 and 5 rows per page, rows 10 to
    // 14 stay put and row 15 scrolls.
    if (row < top || row >= top + GetCountPerPage())
        EnsureVisible(row, FALSE);
    SelectOnly(row);
}

int32_t CNewListCtrl2::SumColumn(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    int64_t sum = 0;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        sum += ReadCellAmount(GetItemText(i, column));
    // Summed in 64 bits and then clamped: two cells of 2000000000 give 2147483647 instead of
    // wrapping to a negative number.
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---- images ----------------------------------------------------------------------

CImageList* CNewListCtrl2::SetSmallImages(UINT bitmapId)
{
    // Id 0 only asks for the present list and changes nothing.
    if (bitmapId == 0)
        return GetImageList(LVSIL_SMALL);
    m_imageList.DeleteImageList();
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId) || !m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4))
        return GetImageList(LVSIL_SMALL);
    m_imageList.Add(&bitmap, kTransparentColor);
    SetImageList(&m_imageList, LVSIL_SMALL);
    return &m_imageList;
}

void CNewListCtrl2::SetLargeImages(UINT bitmapId, int cx, int cy)
{
    CNewBitmapX bitmap;
    // Loaded before the old images are dropped, so a missing bitmap leaves them in place. Small
    // and large images share m_imageList, so setting one kind replaces the other.
    if (!bitmap.LoadBitmap(bitmapId))
        return;
    m_imageList.DeleteImageList();
    if (!m_imageList.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 4, 4))
        return;
    // The strip is brought to the image height before Add cuts it into single images.
    if (bitmap.GetSize().cy != cy)
        bitmap.Scale(kTransparentColor, -1, cy);
    m_imageList.Add(&bitmap, kTransparentColor);
    SetImageList(&m_imageList, LVSIL_NORMAL);
}

// ---- widths ----------------------------------------------------------------------

void CNewListCtrl2::ApplyPreferredWidths(std::vector<int> widths, int stretchColumn)
{
    // Missing widths become 0 and surplus ones are dropped, so there is one for each column.
    widths.resize(size_t(m_columnCount), 0);
    if (m_wideFirstColumn && !widths.empty())
        widths[0] += 20;
    CFittedListCtrl::ApplyPreferredWidths(std::move(widths), stretchColumn);
}

// Takes the widest of title, cells and column bar text. A title of 40 and a widest cell of 75
// pixels give 60 and 95, so 95 is used. Reads every cell, which fills all pending rows.
void CNewListCtrl2::AutoSizeColumns(int stretchColumn)
{
    std::vector<int> widths(size_t(m_columnCount), 0);
    const int rows = GetItemCount();
    for (int c = 0; c < m_columnCount; ++c) {
        int w = GetStringWidth(GetColumnTitle(c)) + 20;
        for (int r = 0; r < rows; ++r)
            w = std::max(w, GetTextWidth(r, c) + 20);
        if (m_pColumnWnd)
            w = std::max(w, GetStringWidth(ColumnBarGetText(m_pColumnWnd, c) + "XX"));
        widths[size_t(c)] = w;
    }
    ApplyPreferredWidths(std::move(widths), stretchColumn);
}

void CNewListCtrl2::SetColumnWidthsByChars(int stretchColumn, const int* counts)
{
    if (!counts) {
        AutoSizeColumns(stretchColumn);
        return;
    }
    // The width of one character is averaged over four digits: 28 pixels for "0000" count as 7.
    ApplyCharCounts(stretchColumn, counts, GetStringWidth("0000") / 4);
}

void CNewListCtrl2::SetColumnWidthsByCharsArray(int stretchColumn, const CUIntArray& counts)
{
    if (counts.IsEmpty())
        return;
    // Columns without a count get none (width of the margin only).
    const std::vector<int> all = CountsForColumns(counts);
    SetColumnWidthsByChars(stretchColumn, all.data());
}

// Uses sample texts instead of the cells, so pending rows stay pending: a narrow first column, the
// others wide enough for an amount.
void CNewListCtrl2::SetDefaultColumnWidths()
{
    std::vector<int> widths(size_t(m_columnCount), 0);
    for (int c = 0; c < m_columnCount; ++c)
        widths[size_t(c)] = GetStringWidth(c == 0 ? "a" : "0000000.00 EUR") + (c == 0 ? 30 : 14);
    ApplyPreferredWidths(std::move(widths), 0);
}

// ---- sorting ---------------------------------------------------------------------

int CNewListCtrl2::CompareItems(LPARAM itemA, LPARAM itemB, LPARAM list)
{
    // The sort hands over row indexes, not item data, and the list itself as the third value.
    auto* self = reinterpret_cast<CNewListCtrl2*>(list);
    const int a = int(itemA), b = int(itemB);
    // The quick path: prepared keys are used only if they belong to this list and cover both rows.
    if (const RowSortKeys* keys = g_rowSortKeys; keys && keys->list == self && self->m_columnCount > 0 &&
                                                 a >= 0 && b >= 0 && size_t(a) < keys->numbers.size() &&
                                                 size_t(b) < keys->numbers.size())
        return CompareRowSortKeys(*keys, a, b);
    const std::vector<CString>* texts = self->m_sortTexts;
    // Otherwise the texts read before the sort serve; outside a prepared sort the cells are read
    // directly.
    const bool cached = texts && a >= 0 && b >= 0 && size_t(a) < texts->size() && size_t(b) < texts->size();
    const CString ta = cached ? (*texts)[size_t(a)] : self->GetItemText(a, self->m_sortColumn);
    const CString tb = cached ? (*texts)[size_t(b)] : self->GetItemText(b, self->m_sortColumn);
    // Without columns set up there is no sort kind to look up, so plain text order applies.
    if (self->m_columnCount <= 0)
        return ta.CompareNoCase(tb);
    return CompareCellTexts(self->GetSortKind(self->m_sortColumn), ta, tb, a, b);
}

// ---- messages --------------------------------------------------------------------

BOOL CNewListCtrl2::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CListCtrl::PreTranslateMessage(pMsg);
    const int key = int(pMsg->wParam);
    UINT command = 0;
    // Delete and Enter count only when a command is set for them, and then whether or not Ctrl or
    // Shift is down.
    if (key == VK_DELETE && m_deleteCommand)
        command = m_deleteCommand;
    else if (key == VK_RETURN && m_enterCommand)
        command = m_enterCommand;
    else if (GetKeyState(VK_CONTROL) < 0) {
        // Ctrl is tested before Shift, so Ctrl+Shift+Insert copies rather than pastes.
        if (key == VK_INSERT || key == 'C')
            command = m_copyCommand;
        else if (key == 'V')
            command = m_pasteCommand;
    } else if (key == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
        command = m_pasteCommand;
    }
    // Also called with command 0, when the key has no meaning for this list.
    return PostKeyCommand(pMsg, command);
}

void CNewListCtrl2::OnDestroy()
{
    Default();
    m_imageList.DeleteImageList();
}

BOOL CNewListCtrl2::OnMouseWheel(UINT, short, CPoint pt)
{
    // The wheel message carries screen coordinates, the client rectangle its own.
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(pt))
        return TRUE;   // a wheel over another window does not scroll this list
    return BOOL(Default());
}

void CNewListCtrl2::SortByColumn(int column)
{
    // Set first, because CompareItems looks up the column's sort kind through it.
    m_sortColumn = column;
    // Every row's text is read once, not at each of the n log n comparisons;
    // the rows keep their indexes until the sort has ended.
    std::vector<CString> texts(size_t(std::max(GetItemCount(), 0)));
    // Also fills all pending rows, so none has to be fetched while the sort is running.
    for (size_t row = 0; row < texts.size(); ++row)
        texts[row] = GetItemText(int(row), column);
    RowSortKeys keys;
    const int kind = GetSortKind(column);
    if (m_columnCount > 0 && HasRowSortKeys(kind)) {
        keys.list = this;
        keys.kind = kind;
        keys.numbers.resize(texts.size());
        for (size_t row = 0; row < texts.size(); ++row) {
            if (kind == kSortText) {
                // Changes only the copy; the cell keeps its umlauts.
                TransliterateUmlauts(texts[row]);
            } else if (kind == kSortDate || kind == kSortDateDesc) {
                CDatum d;
                d.ParseUserFormat(texts[row]);
                keys.numbers[row] = d.ToNumber();
            } else {
                keys.numbers[row] = ReadCellAmount(texts[row]);
            }
        }
        // texts is empty from here on, which is why the other branch alone lends it out.
        keys.texts = std::move(texts);
        g_rowSortKeys = &keys;
    } else {
        m_sortTexts = &texts;
    }
    SortItemsEx(&CNewListCtrl2::CompareItems, reinterpret_cast<DWORD_PTR>(this));
    // Both pointers refer to locals of this method and must be cleared before it returns.
    m_sortTexts = nullptr;
    g_rowSortKeys = nullptr;
}

void CNewListCtrl2::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    // A second click on the same column sorts the same way again: SetHeaderSort ignores the
    // direction, which lies in the column's sort kind.
    SetHeaderSort(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem, false);
    *pResult = 0;
}

DWORD_PTR CNewListCtrl2::GetRowKey(int row) const
{
    // 0 stands for a row out of range, so a row whose item data is 0 looks the same.
    return row >= 0 && row < GetItemCount() ? CListCtrl::GetItemData(row) : 0;
}

int CNewListCtrl2::FindRowKey(DWORD_PTR key) const { return FindItemData(key); }

// The column is filled in even when the result is false; descending is always reported as false.
bool CNewListCtrl2::GetHeaderSort(int& column, bool& descending) const
{
    column = m_sortColumn;
    descending = false;
    return m_headerSorted;
}

void CNewListCtrl2::SetHeaderSort(int column, bool)
{
    if (column < 0 || column >= m_columnCount)
        return;
    SortByColumn(column);
    // Set here only, so a direct call of SortByColumn does not count as a header sort.
    m_headerSorted = true;
}

void CNewListCtrl2::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    CWnd* parent = GetParent();
    const LPARAM id = GetDlgCtrlID();
    // Posted only when the selected bit flips: selecting row 7 sends 7, deselecting a row sends
    // -1. A change of focus alone leads just to the state message below.
    if (parent && ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED))
        parent->PostMessage(WM_LIST_SELCHANGE, (nm->uNewState & LVIS_SELECTED) ? WPARAM(nm->iItem) : WPARAM(-1), id);
    if (parent && (nm->uChanged & LVIF_STATE))
        parent->PostMessage(WM_LIST_STATECHANGE, WPARAM(nm->iItem), id);
    *pResult = 0;
}

void CNewListCtrl2::OnRClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_contextMenuId == 0)
        return;
    // Commands go to the set target, or to the parent if there is none.
    TrackListContextMenu(m_contextMenuId, m_pCommandTarget ? m_pCommandTarget : GetParent(),
                         m_commandsThroughFrame, MarkClickedRow(pNMHDR));
}
