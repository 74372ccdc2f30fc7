#include "controls/NewListCtrl2.h"

#include "controls/BitmapX.h"
#include "controls/ListColumnBar.h"
#include "foundation/Datum.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"

#include <algorithm>
#include <cstdint>

BEGIN_MESSAGE_MAP(CNewListCtrl2, CListCtrl)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CNewListCtrl2::OnColumnClick)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CNewListCtrl2::OnItemChanged)
    ON_NOTIFY_REFLECT(NM_RCLICK, &CNewListCtrl2::OnRClick)
    ON_MESSAGE(WM_LIST_FITCOLUMNS, &CNewListCtrl2::OnFitColumns)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

/// While SortByColumn runs on a column of text, amounts or dates: each
/// row's key as CompareCellTexts reads it (the text with its umlauts
/// written out, the amount, the date as a day number), made once per row
/// instead of at each comparison. Keyed by the row's index before the sort.
struct RowSortKeys
{
    const CNewListCtrl2* list = nullptr;
    int kind = 0;
    std::vector<int64_t> numbers;
    std::vector<CString> texts;
};

const RowSortKeys* g_rowSortKeys = nullptr;

bool HasRowSortKeys(int kind)
{
    return kind == kSortText || kind == kSortAmount || kind == kSortAmountDesc || kind == kSortDate ||
           kind == kSortDateDesc;
}

int KeySign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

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

int HorizontalScrollAllowance()
{
    static const int width = GetSystemMetrics(SM_CXHSCROLL);
    return width;
}

int BarAlignment(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return 2;
    case LVCFMT_CENTER: return 1;
    default: return 0;
    }
}

}  // namespace

void InitReportListStyle(CWnd* list)
{
    if (!list || !list->GetSafeHwnd())
        return;
    list->ModifyStyle(0, LVS_SHOWSELALWAYS);
    const DWORD bits = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
    list->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, bits, bits);
}

CNewListCtrl2::CNewListCtrl2() = default;
CNewListCtrl2::~CNewListCtrl2() = default;

// ---- columns ---------------------------------------------------------------------

CString CNewListCtrl2::GetItemText(int row, int column) const { return GetCellText(row, column); }

int CNewListCtrl2::GetTextWidth(int row, int column) { return GetStringWidth(GetItemText(row, column)); }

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

BOOL CNewListCtrl2::SetColumn(int column, LPCTSTR title, int format, int sortKind)
{
    if (column >= 0 && column < int(m_sortKinds.size()))
        m_sortKinds[size_t(column)] = sortKind;
    LVCOLUMN col;
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = format;
    col.pszText = const_cast<LPSTR>(title ? title : "");
    col.iSubItem = column;
    const BOOL ok = CListCtrl::SetColumn(column, &col);
    if (ok && m_pColumnWnd)
        ColumnBarSetAlignment(m_pColumnWnd, column, BarAlignment(format));
    return ok;
}

void CNewListCtrl2::SetColumnTitles(UINT firstId)
{
    for (int i = 0; i < m_columnCount; ++i) {
        CString title;
        if (LoadStringTranslated(title, firstId + UINT(i)))
            SetColumn(i, title, LVCFMT_LEFT, 0);
    }
}

CString CNewListCtrl2::GetColumnTitle(int column) const
{
    char buffer[81] = {};
    LVCOLUMN col;
    col.mask = LVCF_TEXT;
    col.pszText = buffer;
    col.cchTextMax = int(sizeof buffer);
    return CListCtrl::GetColumn(column, &col) ? CString(buffer) : CString();
}

int CNewListCtrl2::GetSortKind(int column) const
{
    return column >= 0 && column < int(m_sortKinds.size()) ? m_sortKinds[size_t(column)] : 0;
}

int CNewListCtrl2::GetPreferredWidth(int column) const
{
    return column >= 0 && column < int(m_preferredWidths.size()) ? m_preferredWidths[size_t(column)] : 0;
}

// ---- rows ------------------------------------------------------------------------

void CNewListCtrl2::SetCellSource(CellSource source)
{
    m_cellSource = std::move(source);
    m_pendingRows.clear();
}

int CNewListCtrl2::AddPendingRow(LPCTSTR first, int image, DWORD_PTR itemData)
{
    const int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, GetItemCount(), first, 0, 0, image,
                               LPARAM(itemData));
    if (row >= 0 && m_cellSource)
        m_pendingRows.insert(itemData);
    return row;
}

void CNewListCtrl2::SetRowPending(DWORD_PTR itemData)
{
    if (m_cellSource)
        m_pendingRows.insert(itemData);
}

CString CNewListCtrl2::GetCellText(int row, int column) const
{
    if (column > 0 && !m_pendingRows.empty()) {
        const DWORD_PTR data = GetItemData(row);
        if (m_pendingRows.erase(data) > 0) {
            // The texts are kept in the list: every later read finds them there.
            std::vector<CString> texts(size_t(std::max(m_columnCount, 1)));
            m_cellSource(data, texts);
            auto* self = const_cast<CNewListCtrl2*>(this);
            for (int c = 1; c < int(texts.size()); ++c)
                self->CListCtrl::SetItemText(row, c, texts[size_t(c)]);
        }
    }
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

int CNewListCtrl2::FindItemData(DWORD_PTR value) const
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (GetItemData(i) == value)
            return i;
    return -1;
}

int CNewListCtrl2::GetNextSelected(int* position) const
{
    int start = -1;
    if (position) {
        if (*position >= GetItemCount() - 1) {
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
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// ---- images ----------------------------------------------------------------------

CImageList* CNewListCtrl2::SetSmallImages(UINT bitmapId)
{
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
    if (!bitmap.LoadBitmap(bitmapId))
        return;
    m_imageList.DeleteImageList();
    if (!m_imageList.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 4, 4))
        return;
    if (bitmap.GetSize().cy != cy)
        bitmap.Scale(kTransparentColor, -1, cy);
    m_imageList.Add(&bitmap, kTransparentColor);
    SetImageList(&m_imageList, LVSIL_NORMAL);
}

// ---- widths ----------------------------------------------------------------------

void CNewListCtrl2::ApplyPreferredWidths(const std::vector<int>& widths, int stretchColumn)
{
    m_stretchColumn = stretchColumn;
    m_preferredWidths = widths;
    m_preferredWidths.resize(size_t(m_columnCount), 0);
    if (m_wideFirstColumn && !m_preferredWidths.empty())
        m_preferredWidths[0] += 20;
    FitColumns(-1, -1);
    Update(0);
}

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
    ApplyPreferredWidths(widths, stretchColumn);
}

void CNewListCtrl2::SetColumnWidthsByChars(int stretchColumn, const int* counts)
{
    if (!counts) {
        AutoSizeColumns(stretchColumn);
        return;
    }
    const int unit = GetStringWidth("0000") / 4;
    std::vector<int> widths(size_t(m_columnCount), 0);
    for (int c = 0; c < m_columnCount; ++c)
        widths[size_t(c)] = unit * counts[c] + (c == 0 ? 30 : 14);
    ApplyPreferredWidths(widths, stretchColumn);
}

void CNewListCtrl2::SetColumnWidthsByCharsArray(int stretchColumn, const CUIntArray& counts)
{
    if (counts.IsEmpty())
        return;
    // Columns without a count get none (width of the margin only).
    std::vector<int> copy(size_t(std::max(m_columnCount, counts.GetSize())), 0);
    for (int i = 0; i < counts.GetSize(); ++i)
        copy[size_t(i)] = int(counts[i]);
    SetColumnWidthsByChars(stretchColumn, copy.data());
}

void CNewListCtrl2::SetDefaultColumnWidths()
{
    std::vector<int> widths(size_t(m_columnCount), 0);
    for (int c = 0; c < m_columnCount; ++c)
        widths[size_t(c)] = GetStringWidth(c == 0 ? "a" : "0000000.00 EUR") + (c == 0 ? 30 : 14);
    ApplyPreferredWidths(widths, 0);
}

void CNewListCtrl2::FitColumns(int width, int height)
{
    if (m_preferredWidths.empty() || m_userResized || !GetSafeHwnd())
        return;
    CRect target(0, 0, width, height);
    if (width < 0 || height < 0)
        GetClientRect(&target);
    if (target.Width() == 0)
        return;
    if (target.right - HorizontalScrollAllowance() > 0)
        target.right -= HorizontalScrollAllowance();   // room for a vertical scroll bar
    ColumnBarSetScrollOffset(m_pColumnWnd, 0);
    const int available = target.Width();
    const std::vector<int> widths = FitColumnWidths(m_preferredWidths, m_stretchColumn, available);
    if (widths.empty())
        return;
    for (int c = 0; c < int(widths.size()); ++c) {
        if (GetColumnWidth(c) != widths[size_t(c)])
            SetColumnWidth(c, widths[size_t(c)]);
        ColumnBarSetWidth(m_pColumnWnd, c, widths[size_t(c)]);
    }
    if (widths != m_preferredWidths)
        ColumnBarRedraw(m_pColumnWnd);
}

BOOL CNewListCtrl2::GetColumnPercents(int* out)
{
    if (!GetSafeHwnd() || m_preferredWidths.empty() || !m_userResized || !out || m_columnCount <= 0)
        return FALSE;
    // The reference is fitted as FitColumns fits, scroll-bar room included:
    // a column the user left alone then reads 100 % and keeps its count.
    CRect client;
    GetClientRect(&client);
    if (client.right - HorizontalScrollAllowance() > 0)
        client.right -= HorizontalScrollAllowance();
    std::vector<int> fitted = FitColumnWidths(m_preferredWidths, m_stretchColumn, client.Width());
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

BOOL CNewListCtrl2::GetColumnWidths(CUIntArray& counts)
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

// ---- sorting ---------------------------------------------------------------------

int CNewListCtrl2::CompareItems(LPARAM itemA, LPARAM itemB, LPARAM list)
{
    auto* self = reinterpret_cast<CNewListCtrl2*>(list);
    const int a = int(itemA), b = int(itemB);
    if (const RowSortKeys* keys = g_rowSortKeys; keys && keys->list == self && self->m_columnCount > 0 &&
                                                 a >= 0 && b >= 0 && size_t(a) < keys->numbers.size() &&
                                                 size_t(b) < keys->numbers.size())
        return CompareRowSortKeys(*keys, a, b);
    const std::vector<CString>* texts = self->m_sortTexts;
    const bool cached = texts && a >= 0 && b >= 0 && size_t(a) < texts->size() && size_t(b) < texts->size();
    const CString ta = cached ? (*texts)[size_t(a)] : self->GetItemText(a, self->m_sortColumn);
    const CString tb = cached ? (*texts)[size_t(b)] : self->GetItemText(b, self->m_sortColumn);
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
    if (key == VK_DELETE && m_deleteCommand)
        command = m_deleteCommand;
    else if (key == VK_RETURN && m_enterCommand)
        command = m_enterCommand;
    else if (GetKeyState(VK_CONTROL) < 0) {
        if (key == VK_INSERT || key == 'C')
            command = m_copyCommand;
        else if (key == 'V')
            command = m_pasteCommand;
    } else if (key == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
        command = m_pasteCommand;
    }
    if (command == 0)
        return CListCtrl::PreTranslateMessage(pMsg);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, command, 0);
    return TRUE;
}

BOOL CNewListCtrl2::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm && (nm->code == HDN_BEGINTRACKA || nm->code == HDN_BEGINTRACKW))
        m_userResized = TRUE;   // from now on the widths are the user's
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CNewListCtrl2::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
    if (m_pColumnWnd) {
        ColumnBarSetScrollOffset(m_pColumnWnd, GetScrollPos(SB_HORZ));
        ColumnBarRedraw(m_pColumnWnd);
    }
}

void CNewListCtrl2::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
    if (m_liveScrollRepaint && GetWindowsVersion() > 4 && GetKeyState(VK_LBUTTON) < 0) {
        Invalidate();
        UpdateWindow();
    }
}

void CNewListCtrl2::OnDestroy()
{
    Default();
    m_imageList.DeleteImageList();
}

void CNewListCtrl2::OnSize(UINT, int cx, int cy)
{
    Default();
    CRect r;
    GetWindowRect(&r);
    if (r == m_lastWindowRect)
        return;
    m_lastWindowRect = r;
    PostMessage(WM_LIST_FITCOLUMNS, WPARAM(cx), LPARAM(cy));
}

LRESULT CNewListCtrl2::OnFitColumns(WPARAM wParam, LPARAM lParam)
{
    if (m_columnCount > 0 && !m_preferredWidths.empty())
        FitColumns(int(wParam), int(lParam));
    return 0;
}

BOOL CNewListCtrl2::OnMouseWheel(UINT, short, CPoint pt)
{
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(pt))
        return TRUE;   // a wheel over another window does not scroll this list
    return BOOL(Default());
}

void CNewListCtrl2::SortByColumn(int column)
{
    m_sortColumn = column;
    // Every row's text is read once, not at each of the n log n comparisons;
    // the rows keep their indexes until the sort has ended.
    std::vector<CString> texts(size_t(std::max(GetItemCount(), 0)));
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
                TransliterateUmlauts(texts[row]);
            } else if (kind == kSortDate || kind == kSortDateDesc) {
                CDatum d;
                d.ParseUserFormat(texts[row]);
                keys.numbers[row] = d.ToNumber();
            } else {
                keys.numbers[row] = ReadCellAmount(texts[row]);
            }
        }
        keys.texts = std::move(texts);
        g_rowSortKeys = &keys;
    } else {
        m_sortTexts = &texts;
    }
    SortItemsEx(&CNewListCtrl2::CompareItems, reinterpret_cast<DWORD_PTR>(this));
    m_sortTexts = nullptr;
    g_rowSortKeys = nullptr;
}

void CNewListCtrl2::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

void CNewListCtrl2::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    CWnd* parent = GetParent();
    const LPARAM id = GetDlgCtrlID();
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
    // Where the button went up: the notification's point, in screen coordinates.
    CPoint client = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction;
    const int row = HitTest(client);
    if (row >= 0)
        SetSelectionMark(row);
    CPoint screen = client;
    ClientToScreen(&screen);
    TrackListContextMenu(m_contextMenuId, m_pCommandTarget ? m_pCommandTarget : GetParent(),
                         m_commandsThroughFrame, screen);
}
