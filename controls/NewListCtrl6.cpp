/*
 * Draws and runs a report list whose rows, texts, images and order live in m_store, while the list
 * view itself holds only the row count, the columns and the marks by position. Painting reads each
 * cell straight from the store, so the control's count has to be brought in step whenever rows
 * come or go. Sorting reorders the store inside KeepMarksThrough, which carries selection and
 * focus along to the rows' new places. Header clicks also note the store's order version, by which
 * a later click tells a repeated sort from a fresh one. Font size and row metrics are process-wide
 * and must be set before a list is attached, because the list creates its own font then.
 */
#include "controls/NewListCtrl6.h"

#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/ListColumnBar.h"
#include "controls/UiFonts.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>

// Reflected notifications are used up by the list, so handlers of the parent for the same codes do
// not run. The parent hears of changes through the posted WM_LIST_ messages instead.
BEGIN_MESSAGE_MAP(CNewListCtrl6, CFittedListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CNewListCtrl6::OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CNewListCtrl6::OnColumnClick)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(NM_RCLICK, &CNewListCtrl6::OnRClick)
    ON_NOTIFY_REFLECT(LVN_ODFINDITEM, &CNewListCtrl6::OnOdFindItem)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CNewListCtrl6::OnItemChanged)
    ON_MESSAGE(WM_SETFONT, &CNewListCtrl6::OnSetFont)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// Shared by all lists of the process; ComputeRowMetrics and CreateUiPointFont take their size from
// here.
int g_listFontSize = 90;       // tenths of a point
int g_averageCharWidth = -1;   // of the list font; -1 until measured
// Pixels added to the font height for a row; SetListFontSize raises it to 11 from 10 pt on.
int g_rowSpacing = 7;

// The order counts twice: it is the order of the search in TakeColorPrefix, and each place pairs
// with the same place in kPrefixColorIndex.
const char* const kColorPrefixes[3] = {"<red>", "<gray>", "<green>"};
// Indices into the colours of GetListRowIndexColor, so "<gray>" at place 1 gives index 3,
// RGB(0x6E, 0x6E, 0x6E).
const int kPrefixColorIndex[3] = {1, 3, 2};

/// Symbol size of a font size: 16 up to 9 pt, 20 up to 10 pt, 24 above.
int BaseImageSize(int size) { return size <= 90 ? 16 : size <= 100 ? 20 : 24; }

// Takes out every occurrence of all three prefixes, matched with case, for sums, widths and plain
// text. The cell text in the store stays as it is.
CString RemoveColorPrefixes(CString text)
{
    if (text.Find('<') < 0)
        return text;   // the common cell: nothing to take out
    for (const char* prefix : kColorPrefixes)
        text.Replace(prefix, "");
    return text;
}

/// The descending form of sort kind \p kind; the kind itself when it has none.
int DescendingKind(int kind)
{
    // SetHeaderSort compares the result with the kind it passed in: an equal value means that the
    // column cannot be sorted downwards. A new kind with a descending form needs its case here.
    switch (kind) {
    case kSortAmount: return kSortAmountDesc;
    case kSortDate: return kSortDateDesc;
    case kSortTime: return kSortTimeDesc;
    case kSortTrailing: return kSortTrailingDesc;
    case kSortDateTime: return kSortDateTimeDesc;
    default: return kind;
    }
}

/// The first colour prefix found in \p text (0 none, else its colour index);
/// every occurrence of it is taken out of the text.
int TakeColorPrefix(CString& text)
{
    // For "<gray>Total" the search misses "<red>", finds "<gray>" at i = 1, leaves "Total" in the
    // text and returns 3.
    for (int i = 0; i < 3; ++i) {
        if (text.Find(kColorPrefixes[i]) >= 0) {
            text.Replace(kColorPrefixes[i], "");
            return kPrefixColorIndex[i];
        }
    }
    return 0;
}

// The mask drops the other format bits, such as those for header images, which would otherwise
// keep a right-aligned column from matching.
UINT AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

}  // namespace

// Index 0 and below give 0, which is black; 7 and above give the same light gray as 6. DrawItem
// can pass up to 15, so the upper bound is needed.
COLORREF GetListRowIndexColor(int index)
{
    static const COLORREF kColors[7] = {0, RGB(0xA4, 0, 0), RGB(0, 0x90, 0x20), RGB(0x6E, 0x6E, 0x6E),
                                        RGB(0, 0x20, 0x90), RGB(0x5D, 0x0E, 0x83), RGB(0xC8, 0xC8, 0xC8)};
    if (index <= 0)
        return 0;
    return index < 7 ? kColors[index] : RGB(0xC8, 0xC8, 0xC8);
}

// ---- process-wide font -----------------------------------------------------------

void CNewListCtrl6::SetListFontSize(int tenths)
{
    // Zero or a negative size falls back to 90. At 90 the row spacing is 7, from 100 on it is 11.
    // The -1 makes the next user of the character width measure again; fonts that lists have
    // already created are left alone.
    g_listFontSize = tenths > 0 ? tenths : 90;
    g_rowSpacing = g_listFontSize >= 100 ? 11 : 7;
    g_averageCharWidth = -1;
}

int CNewListCtrl6::GetListFontSize() { return g_listFontSize; }

// Measures on first use after a change of font size. The result is at least 1, so column widths
// multiplied by it cannot collapse to nothing.
int CNewListCtrl6::GetAverageCharWidth()
{
    if (g_averageCharWidth < 0)
        ComputeRowMetrics();
    return std::max(g_averageCharWidth, 1);
}

// Returns the row height in pixels and, as a side effect, stores the average character width that
// DrawItem and the column widths rely on.
int CNewListCtrl6::ComputeRowMetrics()
{
    if (g_listFontSize < 0)
        g_listFontSize = 90;
    CFont font;
    CreateUiPointFont(font, g_listFontSize, GetUiFontName());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    g_averageCharWidth = tm.tmAveCharWidth;
    const int base = BaseImageSize(g_listFontSize);
    // The row must hold the text with its spacing and also the symbol. With a font height of 15,
    // no leading, spacing 7 and symbols of 16, this gives max(22, 16) = 22, and the sixth of the
    // font height added below makes 24.
    const int height = std::max(int(tm.tmHeight + tm.tmExternalLeading) + g_rowSpacing, std::max(int(tm.tmHeight), base));
    return height + tm.tmHeight / 6;
}

// ---- set-up and columns -------------------------------------------------------------

CNewListCtrl6::CNewListCtrl6()
    : CFittedListCtrl(ScrollBarRoom::Always), m_rowImageStrip(UINT(GetDesignId(3))), m_preferredRowImageStrip(UINT(GetDesignId(8)))
{
    m_stretchGivesWay = true;   // the booking texts give way, down to a readable width
    // Runs when the store drops its rows: an order made by a header click no longer stands, and
    // marks must not pass to the next rows.
    m_store.SetRowsCleared([this] {
        m_headerSorted = false;
        DropMarks();
    });
}

// The callback captures this, so it is taken out before the members and the base class are
// destroyed.
CNewListCtrl6::~CNewListCtrl6() { m_store.SetRowsCleared(nullptr); }

void CNewListCtrl6::DropMarks()
{
    // Without a window there are no marks to drop and no control to send the messages to.
    if (!GetSafeHwnd())
        return;
    // The view keeps the marks by position: unless they go now, the rows
    // added next at those places would come up marked. The parent hears
    // of the change (WM_LIST_SELCHANGE) like of any other.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection mark is where a Shift selection starts; left in place, it would point at a row
    // that is gone.
    SetSelectionMark(-1);
}

// Takes over a list view that the dialog has already created. It returns FALSE without a parent or
// when the control cannot be subclassed, and nothing has been set up then.
BOOL CNewListCtrl6::Attach(UINT id, CWnd* parent)
{
    if (!parent || !SubclassDlgItem(id, parent))
        return FALSE;
    ModifyStyle(WS_BORDER, LVS_OWNERDATA | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS);
    const DWORD bits = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES;
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, bits, bits);
    m_liveScrollRepaint = TRUE;
    // A CFont that still owns a handle cannot be created again, so an earlier one is released
    // first.
    m_font.DeleteObject();
    CreateUiPointFont(m_font, g_listFontSize, GetUiFontName());
    // Sends WM_SETFONT, which OnSetFont answers by having the row height measured anew; the font
    // must exist by now.
    SetFont(&m_font);
    // Rows put into the store before the window was attached become known to the control here.
    SyncItemCount();
    return TRUE;
}

// Empties the list and brings the store, the control and the column bar to the same number of
// columns. Sort kinds, preferred widths, the stretch column and the descending order are reset, so
// titles, kinds and widths have to be set after this call.
void CNewListCtrl6::SetColumnCount(int count)
{
    count = std::max(count, 0);
    m_store.ClearRows();
    // The control's count drops to zero along with the store, so it does not ask for rows that are
    // gone while the columns change.
    SetItemCountEx(0, LVSICF_NOINVALIDATEALL);
    if (m_autoUpdate)
        Invalidate();
    // Switched off while the columns are in between two states; the caller's own setting is put
    // back at the end.
    const BOOL autoUpdate = m_autoUpdate;
    m_autoUpdate = FALSE;
    ColumnBarSetColumnCount(m_pColumnWnd, count);
    CHeaderCtrl* header = GetHeaderCtrl();
    int existing = header ? header->GetItemCount() : 0;
    // Works from the last column down, so the indices of the columns still to be deleted do not
    // shift.
    while (existing > count) {
        DeleteColumn(--existing);
        m_store.DeleteColumn(existing);
    }
    // The store can hold more columns than the control did, for example when the control had no
    // header; the rest goes here.
    while (m_store.GetColumnCount() > count)
        m_store.DeleteColumn(m_store.GetColumnCount() - 1);
    while (existing < count)
        CListCtrl::InsertColumn(existing++, "", LVCFMT_LEFT);
    // A negative answer from AddColumn ends the loop, which would otherwise never reach the count.
    while (m_store.GetColumnCount() < count && m_store.AddColumn() >= 0) {
    }
    m_columnCount = count;
    m_sortKinds.assign(size_t(count), 0);
    m_preferredWidths.assign(size_t(count), 0);
    m_stretchColumn = -1;
    // The sort column survives if it still exists: with 4 columns, column 2 stays and column 6
    // becomes 0.
    if (m_sortColumn < 0 || m_sortColumn >= count)
        m_sortColumn = 0;
    m_descending = false;
    m_autoUpdate = autoUpdate;
    Invalidate();
}

// Valid columns are measured by m_sortKinds, which SetColumnCount sizes, so that call has to come
// first.
BOOL CNewListCtrl6::SetColumn(int column, LPCTSTR title, int format, int sortKind)
{
    if (column < 0 || column >= int(m_sortKinds.size()))
        return FALSE;
    m_sortKinds[size_t(column)] = sortKind;
    return SetColumnFormat(column, title, format);
}

void CNewListCtrl6::SetColumnById(int column, UINT stringId, int format, int sortKind)
{
    CString title;
    LoadStringTranslated(title, stringId);
    SetColumn(column, title, format, sortKind);
}

// Expects the titles under consecutive string ids: with firstId 100, column 2 takes string 102. It
// also sets each column to left alignment and sort kind 0, so other formats must be set
// afterwards.
void CNewListCtrl6::SetColumnTitles(UINT firstId)
{
    for (int i = 0; i < m_columnCount; ++i)
        SetColumnById(i, firstId + UINT(i), LVCFMT_LEFT, 0);
    Invalidate();
}

// ---- rows --------------------------------------------------------------------------

CString CNewListCtrl6::GetCellText(int row, int column) const { return m_store.GetText(row, column); }

// Prefixes are taken out only while m_colorPrefixes is on; otherwise "<red>" counts as ordinary
// text.
CString CNewListCtrl6::GetPlainText(int row, int column) const
{
    const CString& text = m_store.TextRef(row, column);
    return m_colorPrefixes ? RemoveColorPrefixes(text) : text;
}

// Only the low 32 bits of the item data are returned.
DWORD CNewListCtrl6::GetRowData(int row) const { return DWORD(m_store.GetItemData(row) & 0xFFFFFFFFu); }

// Does nothing while updates are switched off or the list is hidden, so filling many rows does not
// pay for painting each one.
void CNewListCtrl6::RedrawRow(int row)
{
    if (m_autoUpdate && GetSafeHwnd() && IsWindowVisible())
        RedrawItems(row, row);
}

void CNewListCtrl6::SetRowImage(int row, int image)
{
    if (m_store.GetStorageIndex(row) < 0)
        return;
    // The store keeps the image number plus one, so that 0 can mean no image: image 4 is stored as
    // 5, and DrawItem takes the one off again. A negative image clears it.
    m_store.SetRowImage(row, image < 0 ? 0u : UINT(image + 1));
    RedrawRow(row);
}

// The status image is drawn in m_imageColumn, where SetRowImage serves the first column; it is
// stored plus one in the same way.
void CNewListCtrl6::SetRowStatus(int row, int image)
{
    if (m_store.GetStorageIndex(row) < 0)
        return;
    m_store.SetSecondImage(row, image < 0 ? 0u : UINT(image + 1));
    RedrawRow(row);
}

// A stored 0, meaning no status, comes back as -1.
int CNewListCtrl6::GetRowStatus(int row) const { return int(m_store.GetSecondImage(row)) - 1; }

// DrawItem reads bits 2 to 5 of the flags as the colour index of the row's text.
void CNewListCtrl6::SetRowFlags(int row, DWORD flags)
{
    if (m_store.GetStorageIndex(row) < 0)
        return;
    m_store.SetRowFlags(row, flags);
    RedrawRow(row);
}

// Sets the count only when it differs, which makes the call cheap to repeat. Existing rows are not
// repainted by it.
void CNewListCtrl6::SyncItemCount()
{
    if (GetSafeHwnd() && GetItemCount() != m_store.GetRowCount())
        SetItemCountEx(m_store.GetRowCount(), LVSICF_NOINVALIDATEALL);
}

BOOL CNewListCtrl6::DeleteItem(int row)
{
    if (row < 0 || row >= m_store.GetRowCount())
        return 0;
    // The control may know fewer rows than the store, so it is asked to delete only a row it has.
    // The count is then set from the store in either case.
    if (row < GetItemCount())
        CListCtrl::DeleteItem(row);
    m_store.DeleteRow(row);
    SetItemCountEx(m_store.GetRowCount(), LVSICF_NOINVALIDATEALL);
    return 1;
}

// A negative row just clears selection and focus, while a row past the end leaves the present
// marks untouched.
void CNewListCtrl6::SelectOnly(int row)
{
    if (row >= m_store.GetRowCount())
        return;
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0)
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (m_autoUpdate)
        Invalidate(FALSE);
}

void CNewListCtrl6::EnsureVisible(int row, BOOL select)
{
    if (row < 0 || row >= m_store.GetRowCount())
        return;
    const int top = GetTopIndex();
    // Scrolls only when the row lies outside the fully visible page: with top row 10 and 20 rows
    // to a page, rows 10 to 29 leave the view where it is.
    if (row < top || row >= top + GetCountPerPage())
        CListCtrl::EnsureVisible(row, FALSE);
    if (select)
        SelectOnly(row);
    // RDW_UPDATENOW paints before the call returns, so the row shows even if the caller goes on
    // working without a message loop.
    RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

int CNewListCtrl6::GetNextSelected(int* position) const { return NextSelectedRow(position, m_store.GetRowCount()); }

void CNewListCtrl6::SortRows()
{
    if (m_sortColumn < 0 || m_sortColumn >= m_columnCount)
        return;
    // A kind without a descending form is sorted by its normal kind even while m_descending is
    // set.
    const int kind = m_descending ? DescendingKind(GetSortKind(m_sortColumn)) : GetSortKind(m_sortColumn);
    KeepMarksThrough([&] {
        m_store.Sort(m_sortColumn, kind, m_stableSort != FALSE);
        return true;
    });
}

// Runs reorder, which changes the order in the store and returns whether it did. On false the
// marks and the display are left as they were.
bool CNewListCtrl6::KeepMarksThrough(const std::function<bool()>& reorder)
{
    // The list view keeps selection and focus by position: they are taken
    // along to where the new order puts their rows. Only rows whose state
    // changes are told, so a row that stays where it was is not selected anew.
    std::vector<int> before;   // selected display rows before the sort
    int focusedBefore = -1;
    // Positions stand for the store's rows only while both counts agree; otherwise no marks are
    // read and none are set later.
    if (GetSafeHwnd() && GetItemCount() == m_store.GetRowCount()) {
        for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
            before.push_back(r);
        focusedBefore = GetNextItem(-1, LVNI_FOCUSED);
    }
    // The storage index identifies a row across the reordering, while its display row changes. It
    // must therefore be read before reorder runs.
    std::vector<int> storage;
    for (int r : before)
        storage.push_back(m_store.GetStorageIndex(r));
    const int focusedStorage = m_store.GetStorageIndex(focusedBefore);
    if (!reorder())
        return false;
    if (!before.empty() || focusedBefore >= 0) {
        // Inverts the new order once, from storage index to display row, so that each mark is
        // found without searching the rows.
        std::vector<int> rowOf(size_t(m_store.GetRowCount()), -1);
        for (int r = 0; r < m_store.GetRowCount(); ++r)
            if (const int s = m_store.GetStorageIndex(r); s >= 0 && size_t(s) < rowOf.size())
                rowOf[size_t(s)] = r;
        const auto rowOfStorage = [&rowOf](int s) { return s >= 0 && size_t(s) < rowOf.size() ? rowOf[size_t(s)] : -1; };
        std::vector<int> after;
        for (int s : storage)
            if (const int r = rowOfStorage(s); r >= 0)
                after.push_back(r);
        // The binary searches below need ascending lists; the rows in before are ascending
        // already, because GetNextItem walks downwards through the list.
        std::sort(after.begin(), after.end());
        // If rows 0 and 2 were selected and now stand at 2 and 4, row 0 is cleared, row 4 is
        // selected and row 2 is not touched.
        for (int r : before)
            if (!std::binary_search(after.begin(), after.end(), r))
                SetItemState(r, 0, LVIS_SELECTED);
        for (int r : after)
            if (!std::binary_search(before.begin(), before.end(), r))
                SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        // Only one row of a list view has the focus, so setting it on the new row takes it from
        // the old one.
        if (const int r = rowOfStorage(focusedStorage); r >= 0 && r != focusedBefore)
            SetItemState(r, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    if (m_autoUpdate && GetSafeHwnd()) {
        SetItemCountEx(m_store.GetRowCount(), LVSICF_NOINVALIDATEALL);
        RedrawItems(0, m_store.GetRowCount());
        Invalidate(FALSE);
    }
    return true;
}

// A negative column sorts again by the present column and direction. Others are limited to the
// last column, so a remembered 9 in a list of 6 columns becomes 5.
void CNewListCtrl6::Resort(int column)
{
    if (column >= 0) {
        const int wanted = m_columnCount > 0 ? std::min(column, m_columnCount - 1) : 0;
        // Compares with the old sort column and so has to stand before the assignment: the
        // descending order lasts only while the column stays the same.
        m_descending = m_descending && wanted == m_sortColumn;
        m_sortColumn = wanted;
    } else if (m_sortColumn < 0)
        m_sortColumn = 0;
    if (m_columnCount <= 0)
        return;
    SortRows();
}

int32_t CNewListCtrl6::SumColumn(int column, BOOL selectedOnly) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    // Adds in 64 bits and limits the result at the end instead of wrapping: 2,000,000,000 plus
    // 500,000,000 returns 2,147,483,647.
    int64_t sum = 0;
    if (selectedOnly) {
        for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
            sum += ReadCellAmount(GetPlainText(r, column));
    } else {
        for (int r = 0; r < m_store.GetRowCount(); ++r) {
            // The texts are read in place: the booking pages sum every
            // money column of tens of thousands of rows.
            const CString& text = m_store.TextRef(r, column);
            if (text.IsEmpty())
                continue;
            sum += ReadCellAmount(m_colorPrefixes && text.Find('<') >= 0 ? RemoveColorPrefixes(text) : text);
        }
    }
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---- widths --------------------------------------------------------------------------

void CNewListCtrl6::SetColumnWidthsAuto(int stretchColumn)
{
    // Widths are estimated from character counts, not measured. With an average of 6, a title of 6
    // characters asks for 6 * 6 + 25 = 61 pixels and a cell of 12 for 12 * 6 + 5 = 77, so the
    // column gets 77.
    const int avg = GetAverageCharWidth();
    std::vector<int> widths(size_t(m_columnCount), 0);
    for (int c = 0; c < m_columnCount; ++c) {
        int w = GetColumnTitle(c).GetLength() * avg + 25;
        for (int r = 0; r < m_store.GetRowCount(); ++r)
            w = std::max(w, GetPlainText(r, c).GetLength() * avg + 5);
        // The column bar's text counts with two characters more: 13 characters at 6 pixels ask for
        // 15 * 6 + 5 = 95.
        if (m_pColumnWnd)
            w = std::max(w, (ColumnBarGetText(m_pColumnWnd, c).GetLength() + 2) * avg + 5);
        widths[size_t(c)] = w;
    }
    ApplyPreferredWidths(std::move(widths), stretchColumn);
}

// Null counts size the columns by their contents. Otherwise a positive m_widthUnit takes the place
// of the average character width as the unit for the counts.
void CNewListCtrl6::SetColumnWidths(int stretchColumn, const int* counts)
{
    if (!counts) {
        SetColumnWidthsAuto(stretchColumn);
        return;
    }
    ApplyCharCounts(stretchColumn, counts, m_widthUnit > 0 ? m_widthUnit : GetAverageCharWidth());
}

void CNewListCtrl6::SetColumnWidthsArray(int stretchColumn, const CUIntArray& counts)
{
    // An empty array leaves the widths as they are, unlike null counts in SetColumnWidths.
    if (counts.IsEmpty())
        return;
    const std::vector<int> all = CountsForColumns(counts);
    SetColumnWidths(stretchColumn, all.data());
}

void CNewListCtrl6::SetColumnMinWidth(int column, int width)
{
    if (column < 0 || column >= m_columnCount)
        return;
    // The list of minimum widths grows on first use, so it can be shorter than the column count;
    // LeastColumnWidth checks for that. A negative width is stored as 0, which means no minimum.
    if (int(m_minWidths.size()) < m_columnCount)
        m_minWidths.resize(size_t(m_columnCount), 0);
    m_minWidths[size_t(column)] = std::max(0, width);
}

// Returns the largest of the demands that apply to the column, or 0 if there are none. A title of
// 40 on the sort column asks for 52; a minimum of 60 raises that to 60; as stretch column at 6
// pixels a character it needs 144.
int CNewListCtrl6::LeastColumnWidth(int column, int title) const
{
    constexpr int kSortArrowRoom = 12;   // beside the title of the sort column
    constexpr int kReadableChars = 24;   // the stretch column (the booking texts) never gets narrower
    int w = title > 0 && column == m_sortColumn ? title + kSortArrowRoom : 0;
    if (size_t(column) < m_minWidths.size())
        w = std::max(w, m_minWidths[size_t(column)]);
    if (column == m_stretchColumn)
        w = std::max(w, kReadableChars * GetAverageCharWidth());
    return w;
}

// ---- remembered layout -----------------------------------------------------------------

void CNewListCtrl6::RestoreLayout(int listNumber, const CUIntArray& defaultCounts, int stretchColumn)
{
    CStammdaten settings;
    CArray<int> defaults, stored;
    for (UINT c : defaultCounts)
        defaults.Add(int(c));
    settings.GetListWidths(listNumber, stored, defaults);
    m_layoutCounts.RemoveAll();
    // Limits remembered counts so that no column vanishes or takes over the list: 0 becomes 1 and
    // 250 becomes 100. The counts are kept because SaveLayout needs them.
    for (int c : stored)
        m_layoutCounts.Add(UINT(std::clamp(c, 1, 100)));
    SetColumnWidthsArray(stretchColumn, m_layoutCounts);
    // The remembered column may no longer exist; Resort limits it to the last one.
    Resort(settings.GetListSortCol(listNumber));
}

bool CNewListCtrl6::SaveLayout(int listNumber)
{
    CStammdaten settings;
    // The sort column is saved on its own, even when the widths are not and the method returns
    // false.
    if (m_sortColumn >= 0)
        settings.SetListSortCol(listNumber, m_sortColumn);
    CUIntArray counts;
    // Works on a copy, so m_layoutCounts keeps the restored counts. Without an earlier
    // RestoreLayout it is empty and no widths are written.
    counts.Copy(m_layoutCounts);
    if (counts.IsEmpty() || !GetColumnWidths(counts))
        return false;
    CArray<int> widths;
    for (UINT c : counts)
        widths.Add(int(c));
    settings.SetListWidths(listNumber, widths);
    return true;
}

// ---- images and metrics -------------------------------------------------------------------

void CNewListCtrl6::ComputeRowHeight()
{
    // Sets the symbol size, not the height of a row, which comes from ComputeRowMetrics. The
    // symbol grows with the font: at 90 the base is 16, but a font height of 19 gives 19.
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, g_listFontSize);
    m_rowImageSize = std::max(BaseImageSize(g_listFontSize), int(tm.tmHeight));
}

void CNewListCtrl6::RebuildImageLists()
{
    // The old list has to go before a new one is created in the same object, and the size must be
    // known before the strip is scaled to it. A preferred strip wins over the normal one; with
    // neither, no list is made and DrawItem draws no images.
    m_rowImages.DeleteImageList();
    ComputeRowHeight();
    const UINT strip = m_preferredRowImageStrip ? m_preferredRowImageStrip : m_rowImageStrip;
    if (strip)
        CreateThemedImageList(m_rowImages, strip, m_backColor, m_rowImageSize);
}

// Reached when the control asks for its fixed row height, which OnSetFont provokes after a change
// of font.
void CNewListCtrl6::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = UINT(ComputeRowMetrics());
}

void CNewListCtrl6::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (g_listFontSize <= 0)
        g_listFontSize = 90;
    if (g_averageCharWidth < 0)
        ComputeRowMetrics();
    const int row = int(dis->itemID);
    const DWORD flags = m_store.GetRowFlags(row);
    const bool hasStrips = m_rowImageStrip || m_preferredRowImageStrip;
    // Built on first paint, because the strip is made for m_backColor and the font size in force
    // by then.
    if (hasStrips && !m_rowImages.GetSafeHandle())
        RebuildImageLists();
    // Space between symbol and text: with symbols of 16 and an average width of 6 it is max(4, 3)
    // = 4.
    const int gap = std::max(m_rowImageSize / 4, g_averageCharWidth / 2);
    const COLORREF selBack = GetDesignColor(51);
    const COLORREF selText = GetDesignColor(52);
    // A mere change of focus paints nothing, as this drawing shows no focus rectangle.
    if (row < 0 || row >= m_store.GetRowCount() || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Paired with RestoreDC at the end, which also takes m_font out of the device context again.
    const int saved = dc->SaveDC();
    if (!m_font.GetSafeHandle())
        CreateUiPointFont(m_font, g_listFontSize, GetUiFontName());
    dc->SelectObject(&m_font);
    dc->SetBkMode(TRANSPARENT);

    const bool selected = dis->itemState & ODS_SELECTED;
    const COLORREF own = m_store.GetRowColor(row);
    // A row colour of 0 means none, so black cannot be used as a row background. The highlight of
    // a selected row goes before its own colour.
    const bool coloured = !selected && own != 0 && own != m_backColor;
    COLORREF back = m_backColor, text = m_textColor;
    if (selected) {
        back = selBack;
        text = selText;
    } else if (coloured) {
        back = own;
        text = GetContrastTextColor(own);
    }
    const UINT imageStyle = selected ? UINT(ILD_SELECTED) : UINT(ILD_TRANSPARENT);
    // Flags of 0x14 give 5, the colour RGB(0x5D, 0x0E, 0x83); 0 leaves the choice to the cell's
    // prefix.
    const int colorIndex = int((flags >> 2) & 0xF);
    const bool haveImages = m_rowImages.GetSafeHandle() != nullptr;

    for (int c = 0; c < m_columnCount; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_FMT;
        CListCtrl::GetColumn(c, &col);
        CString cell = m_store.GetText(row, c);
        int prefixIndex = 0;
        // The prefix is taken out of selected and coloured rows as well, where its colour is not
        // used, so it never shows as text.
        if (m_colorPrefixes)
            prefixIndex = TakeColorPrefix(cell);
        COLORREF cellText = text;
        // The row's colour index goes before the cell's prefix, and that before the normal text
        // colour. On a highlight or an own background the text keeps the colour chosen for that
        // background.
        if (!selected && !coloured)
            cellText = colorIndex ? GetListRowIndexColor(colorIndex)
                                  : prefixIndex ? GetListRowIndexColor(prefixIndex) : m_textColor;
        CRect cellRect;
        GetSubItemRect(row, c, LVIR_LABEL, cellRect);
        // The first column's rectangle is widened to the left over the symbol, so that the fill
        // below covers that area too.
        if (c == 0) {
            CRect icon;
            GetSubItemRect(row, 0, LVIR_ICON, icon);
            cellRect.left = icon.left;
        }
        dc->FillSolidRect(&cellRect, back);
        CRect textRect = cellRect;
        if (c == 0) {
            const UINT image = m_store.GetRowImage(row);
            if (image > 0 && haveImages)
                m_rowImages.Draw(dc, int(image) - 1,
                                 CPoint(cellRect.left, cellRect.top + (cellRect.Height() - m_rowImageSize) / 2),
                                 imageStyle);
            // Room for the symbol is kept even in rows without one, so the texts of the first
            // column line up. In m_imageColumn the text moves only when there is an image.
            textRect.left = cellRect.left + (hasStrips ? m_rowImageSize + gap : gap);
        } else if (c == m_imageColumn) {
            const UINT image = m_store.GetSecondImage(row);
            if (image > 0 && haveImages)
                m_rowImages.Draw(dc, int(image) - 1,
                                 CPoint(cellRect.left, cellRect.top + (cellRect.Height() - m_rowImageSize) / 2),
                                 imageStyle);
            if (image > 0)
                textRect.left = cellRect.left + m_rowImageSize + gap;
            textRect.right = cellRect.right - 5;
        } else {
            textRect.DeflateRect(5, 0);
        }
        dc->SetTextColor(cellText);
        // DT_NOPREFIX keeps an ampersand in the text from turning into an underline.
        dc->DrawText(cell, &textRect, AlignmentOf(col.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc->RestoreDC(saved);
}

// ---- messages ------------------------------------------------------------------------------

BOOL CNewListCtrl6::PreTranslateMessage(MSG* pMsg)
{
    // Copy is tested first, then paste, so Ctrl+Shift+Insert copies. Other keys are looked up in
    // m_keyCommands only without Ctrl; a command of 0 means that no key matched.
    if (pMsg->message != WM_KEYDOWN)
        return CListCtrl::PreTranslateMessage(pMsg);
    const int key = int(pMsg->wParam);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    UINT command = 0;
    if (ctrl && (key == VK_INSERT || key == 'C'))
        command = m_copyCommand;
    else if ((ctrl && key == 'V') || (key == VK_INSERT && GetKeyState(VK_SHIFT) < 0))
        command = m_pasteCommand;
    else if (!ctrl)
        command = UINT(m_keyCommands.Get(key));
    return PostKeyCommand(pMsg, command);
}

void CNewListCtrl6::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    LVITEM& it = reinterpret_cast<NMLVDISPINFO*>(pNMHDR)->item;
    if ((it.mask & LVIF_TEXT) && it.pszText && it.cchTextMax > 0) {
        const CString& text = m_store.TextRef(it.iItem, it.iSubItem);
        // Leaves room for the closing zero: a buffer of 10 takes 9 characters of a longer text.
        // The text is handed out with its colour prefixes, as stored.
        const int n = std::min(it.cchTextMax - 1, text.GetLength());
        std::copy(text.GetString(), text.GetString() + n, it.pszText);
        it.pszText[n] = 0;
    }
    if (it.mask & LVIF_IMAGE)
        it.iImage = int(m_store.GetRowImage(it.iItem)) - 1;
    *pResult = 0;
}

void CNewListCtrl6::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    if (column < 0 || column >= int(m_sortKinds.size()))
        return;
    // Only a click right after this column's own header sort turns it
    // around; a refill or another order starts over ascending.
    const bool again = column == m_sortColumn && m_store.GetOrderVersion() == m_sortedVersion;
    // With m_reverseOnSecondClick on, clicks in a row on one header alternate between ascending
    // and descending. The repeat is judged here, before SetHeaderSort renews the noted version.
    SetHeaderSort(column, m_reverseOnSecondClick && again && !m_descending);
}

DWORD_PTR CNewListCtrl6::GetRowKey(int row) const { return DWORD_PTR(m_store.GetItemData(row)); }

// The key is cut to 32 bits, the same part that GetRowData returns.
int CNewListCtrl6::FindRowKey(DWORD_PTR key) const { return m_store.FindItemData(DWORD(key)); }

// Column and direction are filled in either way; the result tells whether the order came from
// SetHeaderSort and the rows have not been cleared since.
bool CNewListCtrl6::GetHeaderSort(int& column, bool& descending) const
{
    column = m_sortColumn;
    descending = m_descending;
    return m_headerSorted && m_sortColumn >= 0;
}

void CNewListCtrl6::SetHeaderSort(int column, bool descending)
{
    if (column < 0 || column >= m_columnCount)
        return;
    const int kind = GetSortKind(column);
    m_sortColumn = column;
    // Recorded as descending only if the kind has such a form, so m_descending agrees with the
    // order SortRows produces.
    m_descending = descending && DescendingKind(kind) != kind;
    SortRows();
    // Must be read after the sort, since OnColumnClick compares it with the store's version to see
    // whether the order is still this one.
    m_sortedVersion = m_store.GetOrderVersion();
    m_headerSorted = true;
}

void CNewListCtrl6::KeepSort(int shiftedColumn)
{
    // The store may report that it had no order to keep; the marks and the display are then left
    // alone.
    KeepMarksThrough([&] { return m_store.KeepOrder(shiftedColumn); });
    // A click on the same header still turns the order around.
    if (m_headerSorted)
        m_sortedVersion = m_store.GetOrderVersion();
}

void CNewListCtrl6::OnOdFindItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* find = reinterpret_cast<NMLVFINDITEM*>(pNMHDR);
    *pResult = -1;
    // Answers typed letters with a search in the sort column from the row the control names. Other
    // kinds of search get -1, not found.
    if (find->lvfi.flags & LVFI_STRING)
        *pResult = m_store.FindPrefix(find->lvfi.psz, m_sortColumn, find->iStart);
}

void CNewListCtrl6::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const LPARAM id = GetDlgCtrlID();
    const bool selectionChanged = (nm->uOldState ^ nm->uNewState) & LVIS_SELECTED;
    const bool nowSelected = nm->uNewState & LVIS_SELECTED;
    // Posted, not sent, so the parent acts after the list has finished its own change. Selecting
    // row 3 posts 3 and deselecting it posts -1, so a move of the selection can bring both.
    if (selectionChanged)
        parent->PostMessage(WM_LIST_SELCHANGE, nowSelected ? WPARAM(nm->iItem) : WPARAM(-1), id);
    // Also comes for changes of focus alone, which WM_LIST_SELCHANGE does not report.
    if (nm->uChanged & LVIF_STATE)
        parent->PostMessage(WM_LIST_STATECHANGE, selectionChanged && !nowSelected ? WPARAM(-1) : WPARAM(nm->iItem), id);
}

BOOL CNewListCtrl6::OnEraseBkgnd(CDC* pDC) { return EraseBelowHeader(pDC, m_backColor); }

void CNewListCtrl6::OnDestroy() { Default(); }

void CNewListCtrl6::PostNcDestroy()
{
    CListCtrl::PostNcDestroy();
    // The flag is copied and cleared first, because no member may be touched after the delete. A
    // list with m_autoDelete set must have been created with new.
    const BOOL selfDelete = m_autoDelete;
    m_autoDelete = FALSE;
    if (selfDelete)
        delete this;
}

void CNewListCtrl6::OnRClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_contextMenuId == 0)
        return;
    // The clicked row is marked before any menu opens, so a command from the menu applies to it.
    const CPoint screen = MarkClickedRow(pNMHDR);
    if (m_contextMenuId == kListMenuByParent) {
        // The position is in screen coordinates, packed into 16 bits each; the receiver has to
        // read them as signed values, since they are negative on monitors left of or above the
        // main one.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_LIST_RCLICK, WPARAM(GetDlgCtrlID()), MAKELPARAM(screen.x, screen.y));
        return;
    }
    TrackListContextMenu(m_contextMenuId, m_pCommandTarget ? m_pCommandTarget : GetParent(), m_commandsThroughFrame,
                         screen);
}

LRESULT CNewListCtrl6::OnSetFont(WPARAM, LPARAM)
{
    // The control takes the font first, so that the measuring provoked below already meets the new
    // one.
    const LRESULT r = Default();
    CRect window;
    GetWindowRect(&window);
    WINDOWPOS pos;
    pos.hwnd = m_hWnd;
    pos.cx = window.Width();
    pos.cy = window.Height();
    pos.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    // An owner-drawn list asks for its row height when told of a position change. This message
    // repeats the present size, so nothing moves, but MeasureItem is called; without it the rows
    // would keep the height of the old font.
    SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return r;
}

void CNewListCtrl6::OnLButtonDown(UINT, CPoint) { Default(); }
