/*
 * Fits a list's columns to its width, and can save and restore the user's view of the rows: sort,
 * marks, focus and scroll position. Preferred widths enter through ApplyCharCounts or
 * ApplyPreferredWidths, are turned into real ones by FittedWidths, and are written by FitColumns
 * to the list and to the column bar in m_pColumnWnd. A size change posts WM_LIST_FITCOLUMNS, which
 * leads to FitColumns again. Once the user drags a divider, m_userResized stops the fitting, and
 * GetColumnWidths scales the caller's counts by what the user changed.
 */
#include "controls/FittedListCtrl.h"

#include "controls/ListColumnBar.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>
#include <unordered_set>

BEGIN_MESSAGE_MAP(CFittedListCtrl, CListCtrl)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_MESSAGE(WM_LIST_FITCOLUMNS, &CFittedListCtrl::OnFitColumns)
END_MESSAGE_MAP()

namespace {

int BarAlignment(int format)
{
    // The mask strips other format bits, such as those for images, which would otherwise make a
    // right-aligned column fall through to the default.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return 2;
    case LVCFMT_CENTER: return 1;
    default: return 0;
    }
}

}  // namespace

CFittedListCtrl::CFittedListCtrl(ScrollBarRoom room) : m_scrollBarRoom(room) {}
CFittedListCtrl::~CFittedListCtrl() = default;

// ---- columns ---------------------------------------------------------------------

CString CFittedListCtrl::GetColumnTitle(int column) const
{
    // Holds 80 characters and the terminating zero; a longer title is cut, and FittedWidths then
    // measures the cut text.
    char buffer[81] = {};
    LVCOLUMN col;
    col.mask = LVCF_TEXT;
    col.pszText = buffer;
    col.cchTextMax = int(sizeof buffer);
    return CListCtrl::GetColumn(column, &col) ? CString(buffer) : CString();
}

int CFittedListCtrl::GetSortKind(int column) const
{
    return column >= 0 && column < int(m_sortKinds.size()) ? m_sortKinds[size_t(column)] : 0;
}

int CFittedListCtrl::GetPreferredWidth(int column) const
{
    return column >= 0 && column < int(m_preferredWidths.size()) ? m_preferredWidths[size_t(column)] : 0;
}

BOOL CFittedListCtrl::SetColumnFormat(int column, LPCTSTR title, int format)
{
    LVCOLUMN col;
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = format;
    col.pszText = const_cast<LPSTR>(title ? title : "");
    col.iSubItem = column;
    const BOOL ok = CListCtrl::SetColumn(column, &col);
    if (ok)
        ColumnBarSetAlignment(m_pColumnWnd, column, BarAlignment(format));
    return ok;
}

// ---- rows and input ---------------------------------------------------------------

int CFittedListCtrl::NextSelectedRow(int* position, int rowCount) const
{
    int start = -1;
    if (position) {
        // The caller starts with -1 and passes the result back in. With 5 rows, of which 1 and 4
        // are selected, this gives 1, 4 and then -1, which also readies the position for a new
        // round.
        if (*position >= rowCount - 1) {
            *position = -1;
            return -1;
        }
        start = *position;
    }
    const int next = GetNextItem(start, LVNI_SELECTED);
    if (position)
        *position = next;
    return next;
}

BOOL CFittedListCtrl::PostKeyCommand(MSG* pMsg, UINT command)
{
    if (command == 0)
        return CListCtrl::PreTranslateMessage(pMsg);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, command, 0);
    return TRUE;
}

CPoint CFittedListCtrl::MarkClickedRow(NMHDR* pNMHDR)
{
    // Where the button went up: the notification's point, in client coordinates.
    const CPoint client = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction;
    const int row = HitTest(client);
    if (row >= 0)
        SetSelectionMark(row);
    CPoint screen = client;
    ClientToScreen(&screen);
    return screen;
}

BOOL CFittedListCtrl::EraseBelowHeader(CDC* pDC, COLORREF color)
{
    CRect client;
    GetClientRect(&client);
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->IsWindowVisible()) {
        CRect h;
        header->GetWindowRect(&h);
        client.top = h.Height();
    }
    pDC->FillSolidRect(&client, color);
    return TRUE;
}

// ---- what the user made of the rows -------------------------------------------

ListAnsicht CFittedListCtrl::GetAnsicht() const
{
    ListAnsicht a;
    if (!GetHeaderSort(a.sortColumn, a.descending))
        a.sortColumn = -1;
    const auto zeile = [this](int row) { return ListAnsicht::Zeile{GetRowKey(row), row}; };
    for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
        a.selected.push_back(zeile(r));
    if (const int focused = GetNextItem(-1, LVNI_FOCUSED); focused >= 0)
        a.focused = zeile(focused);
    if (GetItemCount() > 0)
        a.top = zeile(GetTopIndex());
    return a;
}

void CFittedListCtrl::SetAnsicht(const ListAnsicht& a)
{
    if (!GetSafeHwnd())
        return;
    // The sort goes first, so that it cannot move the rows looked up below.
    if (a.sortColumn >= 0 && a.sortColumn < m_columnCount)
        SetHeaderSort(a.sortColumn, a.descending);
    const int rows = GetItemCount();
    // A row is found by its record; one without it where it stood.
    const auto find = [&](const ListAnsicht::Zeile& z) {
        if (z.data != 0)
            return FindRowKey(z.data);
        // A row number counts only while the row now standing there has no record either;
        // otherwise the mark could land on an unrelated record.
        return z.row >= 0 && z.row < rows && GetRowKey(z.row) == 0 ? z.row : -1;
    };
    // Index -1 addresses all rows, so no mark or focus from before survives next to the restored
    // ones.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The marked rows in one pass over the list: all of a long list may be marked.
    std::unordered_set<DWORD_PTR> records;
    std::vector<int> marked;
    for (const ListAnsicht::Zeile& z : a.selected)
        if (z.data != 0)
            records.insert(z.data);
        else if (const int r = find(z); r >= 0)
            marked.push_back(r);
    for (int r = 0; r < rows && !records.empty(); ++r)
        if (records.count(GetRowKey(r)))
            marked.push_back(r);
    // Rows without a record come first in marked, so it need not be in order: 7, 2, 5 gives 2 as
    // the topmost.
    int first = -1;
    for (const int r : marked) {
        SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        first = first < 0 ? r : std::min(first, r);
    }
    if (const int r = find(a.focused); r >= 0)
        SetItemState(r, LVIS_FOCUSED, LVIS_FOCUSED);
    CRect row;
    // Scroll counts pixels, and row 0 gives the height of all rows: from top row 10 to 40 at 18
    // pixels it moves 540.
    if (const int top = find(a.top); top >= 0 && GetItemRect(0, &row, LVIR_BOUNDS) && row.Height() > 0)
        Scroll(CSize(0, (top - GetTopIndex()) * row.Height()));
    // Runs after the scrolling, so a marked row outside the view wins over the saved top row.
    if (first >= 0)
        CListCtrl::EnsureVisible(first, FALSE);
    Invalidate(FALSE);
}

// ---- widths ----------------------------------------------------------------------

int CFittedListCtrl::FitWidth(int clientWidth) const
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // With WhenWider a list no wider than the scroll bar keeps its full width instead of getting 0
    // or less. For a 17-pixel bar, 300 gives 283 and 10 stays 10; otherwise 10 would give -7.
    if (m_scrollBarRoom == ScrollBarRoom::WhenWider && clientWidth - bar <= 0)
        return clientWidth;
    return clientWidth - bar;
}

void CFittedListCtrl::ApplyPreferredWidths(std::vector<int> widths, int stretchColumn)
{
    // Brought to one entry per column; a missing width becomes 0, which FittedWidths takes as a
    // hidden column.
    widths.resize(size_t(m_columnCount), 0);
    m_preferredWidths = std::move(widths);
    m_stretchColumn = stretchColumn;
    // Negative sizes make FitColumns ask for the current client area. If the user has already
    // dragged a column, the widths are stored but not applied.
    FitColumns(-1, -1);
    Update(0);
}

void CFittedListCtrl::ApplyCharCounts(int stretchColumn, const int* counts, int unit)
{
    std::vector<int> widths(size_t(m_columnCount), 0);
    // counts must hold m_columnCount entries. With unit 7, a count of 10 gives 84 pixels, in the
    // first column 100.
    for (int c = 0; c < m_columnCount; ++c)
        widths[size_t(c)] = unit * counts[c] + (c == 0 ? 30 : 14);
    ApplyPreferredWidths(std::move(widths), stretchColumn);
}

std::vector<int> CFittedListCtrl::CountsForColumns(const CUIntArray& counts) const
{
    std::vector<int> all(size_t(std::max(m_columnCount, counts.GetSize())), 0);
    for (int i = 0; i < counts.GetSize(); ++i)
        all[size_t(i)] = int(counts[i]);
    return all;
}

// With 0 the least width in FittedWidths rests on the title and the column bar alone.
int CFittedListCtrl::LeastColumnWidth(int, int) const { return 0; }

std::vector<int> CFittedListCtrl::FittedWidths(int available)
{
    std::vector<int> widths = FitColumnWidths(m_preferredWidths, m_stretchColumn, available);
    if (widths.empty())
        return widths;
    // A title is measured as the header draws it, in its font and with its
    // padding: a longer word of another language or a wider font widens
    // its column instead of being cut.
    constexpr int kTitleRoom = 2 * 6 + 1;
    CHeaderCtrl* header = GetHeaderCtrl();
    CClientDC dc(header && header->GetSafeHwnd() ? static_cast<CWnd*>(header) : this);
    CFont* font = header && header->GetSafeHwnd() ? header->GetFont() : GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    std::vector<int> least(widths.size(), 0);
    int total = 0, widened = 0;
    for (int c = 0; c < int(widths.size()); ++c) {
        // A column given no width is hidden on purpose.
        if (m_preferredWidths[size_t(c)] > 0) {
            const CString title = GetColumnTitle(c);
            const int titleWidth = title.IsEmpty() ? 0 : int(dc.GetTextExtent(title).cx) + kTitleRoom;
            const int w = std::max({titleWidth, ColumnBarTextWidth(m_pColumnWnd, c), LeastColumnWidth(c, titleWidth)});
            least[size_t(c)] = w;
            if (c != m_stretchColumn)
                widened += std::max(0, w - widths[size_t(c)]);
            widths[size_t(c)] = std::max(widths[size_t(c)], w);
        }
        total += widths[size_t(c)];
    }
    if (old)
        dc.SelectObject(old);
    // What the other columns took beyond their share comes out of the
    // stretch column's spare room; beyond that only where it gives way.
    if (m_stretchColumn >= 0 && m_stretchColumn < int(widths.size()) && total > available) {
        int& stretch = widths[size_t(m_stretchColumn)];
        // With 400 available, a total of 450 and 20 widened, the stretch column gives up 20, or 50
        // if m_stretchGivesWay is set, but keeps room for its title either way. In the first case
        // the columns stay wider than the room.
        const int over = m_stretchGivesWay ? total - available : std::min(total - available, widened);
        stretch = std::max(least[size_t(m_stretchColumn)], stretch - over);
    }
    return widths;
}

void CFittedListCtrl::FitColumns(int width, int height)
{
    if (m_columnCount <= 0 || m_preferredWidths.empty() || m_userResized || !GetSafeHwnd())
        return;
    CRect target(0, 0, width, height);
    if (width < 0 || height < 0)
        GetClientRect(&target);
    if (m_scrollBarRoom == ScrollBarRoom::WhenWider && target.Width() == 0)
        return;
    ColumnBarSetScrollOffset(m_pColumnWnd, 0);
    const std::vector<int> widths = FittedWidths(FitWidth(target.Width()));
    if (widths.empty())
        return;
    // The widths change together: header and rows are painted once, after the last.
    CHeaderCtrl* header = GetHeaderCtrl();
    // WM_SETREDRAW with TRUE makes a hidden window visible, so redraw is switched just for those
    // shown at the start.
    const bool headerShown = header && header->IsWindowVisible();
    const bool listShown = IsWindowVisible();
    if (headerShown)
        header->SetRedraw(FALSE);
    if (listShown)
        SetRedraw(FALSE);
    for (int c = 0; c < int(widths.size()); ++c) {
        if (GetColumnWidth(c) != widths[size_t(c)])
            SetColumnWidth(c, widths[size_t(c)]);
        ColumnBarSetWidth(m_pColumnWnd, c, widths[size_t(c)]);
    }
    if (listShown) {
        SetRedraw(TRUE);
        Invalidate(FALSE);
    }
    if (headerShown) {
        header->SetRedraw(TRUE);
        header->Invalidate(FALSE);
    }
    if (widths != m_preferredWidths)
        ColumnBarRedraw(m_pColumnWnd);
}

BOOL CFittedListCtrl::GetColumnPercents(int* out)
{
    // Answers just after the user has dragged a column; until then the widths are the fitted ones
    // and there is nothing to report. out needs room for one value per column.
    if (!GetSafeHwnd() || m_preferredWidths.empty() || !m_userResized || !out || m_columnCount <= 0)
        return FALSE;
    // The reference is fitted as FitColumns fits, scroll-bar room included:
    // a column the user left alone then reads 100 % and keeps its count.
    CRect client;
    GetClientRect(&client);
    std::vector<int> fitted = FittedWidths(FitWidth(client.Width()));
    if (fitted.empty())
        fitted = m_preferredWidths;
    std::vector<int> actual(static_cast<size_t>(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c)
        actual[size_t(c)] = GetColumnWidth(c);
    std::vector<int> percents;
    const bool changed = ColumnPercents(actual, fitted, percents);
    std::copy(percents.begin(), percents.end(), out);
    return changed;
}

BOOL CFittedListCtrl::GetColumnWidths(CUIntArray& counts)
{
    std::vector<int> percents(size_t(std::max(m_columnCount, 0)), 0);
    if (percents.empty() || !GetColumnPercents(percents.data()))
        return FALSE;
    std::vector<unsigned> scaled(counts.begin(), counts.end());
    ScaleCountsByPercents(scaled, percents);
    for (int i = 0; i < counts.GetSize(); ++i)
        counts[i] = scaled[size_t(i)];
    return TRUE;
}

// ---- messages --------------------------------------------------------------------

BOOL CFittedListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // The header is a child of the list and reports to it; it sends the A or the W code depending
    // on its notification format.
    if (nm && (nm->code == HDN_BEGINTRACKA || nm->code == HDN_BEGINTRACKW))
        m_userResized = TRUE;   // from now on the widths are the user's
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CFittedListCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    // Default moves the list first; GetScrollPos would otherwise return the old position.
    Default();
    if (m_pColumnWnd) {
        ColumnBarSetScrollOffset(m_pColumnWnd, GetScrollPos(SB_HORZ));
        ColumnBarRedraw(m_pColumnWnd);
    }
}

void CFittedListCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
    // A negative key state means the button is down, so the extra repaint is limited to scrolling
    // with the left button held.
    if (m_liveScrollRepaint && GetWindowsVersion() > 4 && GetKeyState(VK_LBUTTON) < 0) {
        Invalidate();
        UpdateWindow();
    }
}

void CFittedListCtrl::OnSize(UINT, int cx, int cy)
{
    Default();
    CRect r;
    GetWindowRect(&r);
    // New column widths can show or hide a scroll bar, which sends WM_SIZE although the window
    // kept its size. Without this test a fit could trigger the next one endlessly.
    if (r == m_lastWindowRect)
        return;
    m_lastWindowRect = r;
    // Posted, so the fit runs after the resizing message is finished; cx and cy travel as its
    // parameters to OnFitColumns.
    PostMessage(WM_LIST_FITCOLUMNS, WPARAM(cx), LPARAM(cy));
}

LRESULT CFittedListCtrl::OnFitColumns(WPARAM wParam, LPARAM lParam)
{
    if (m_columnCount > 0 && !m_preferredWidths.empty())
        FitColumns(int(wParam), int(lParam));
    return 0;
}
