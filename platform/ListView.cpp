// The report list view and its header: data, painting, scrolling, selection,
// notifications and the LVM_/HDM_ messages.
#include "platform/ListView.h"

#include "platform/Dc.h"
#include "platform/DcPrivate.h"
#include "platform/QtBridge.h"
#include "platform/WndPrivate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int kTextPad = 6;          // text inside a cell, left and right
constexpr int kDividerGrip = 4;      // header divider catch zone on each side
constexpr int kTypeAheadMs = 1000;   // typed letters within this time form one prefix
constexpr COLORREF kGridColor = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kHeaderLine = RGB(0xE5, 0xE5, 0xE5);

// One column. Cells are found by the column's position in LvData::columns; subItem is just stored
// and handed back by ColumnFields.
struct LvColumn {
    CString title;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    int subItem = 0;
    int image = -1;
    int headerFmt = 0;    // HDF_SORTUP / HDF_SORTDOWN of the header item
};

// One stored item. The three vectors grow when a cell is written and can be shorter than the
// number of columns, so a reader must check their size first; a missing entry means empty text, no
// image and no callback.
struct LvRow {
    std::vector<CString> texts;
    std::vector<int> images;      // per column; -1 none
    std::vector<bool> callback;   // text asked from the parent
    UINT state = 0;               // without LVIS_FOCUSED (kept as the focus index)
    LPARAM param = 0;
    int indent = 0;
};

// Everything the list knows, shared by the list widget, its header and the message code. A list
// with LVS_OWNERDATA uses ownerStates and leaves rows empty; any other list does the reverse.
// Focus is one index for the whole list, not a bit in the rows, so two rows can't both hold it.
struct LvData {
    std::vector<LvColumn> columns;
    std::vector<LvRow> rows;           // items of a list that keeps its data
    std::vector<UINT> ownerStates;     // states of an owner-data list, one per row
    // Every row of an owner-data list whose state holds LVIS_SELECTED lies
    // in [markedFrom, markedTo] (none when markedTo < markedFrom): the marks
    // are dropped by reading those rows, not the whole list.
    int markedFrom = 0;
    int markedTo = -1;
    // Indexed by the LVSIL_ values. The handles are borrowed: replacing one hands the old handle
    // back to the caller and deletes nothing.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    COLORREF bk = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF textBk = GetSysColor(COLOR_WINDOW);
    DWORD exStyle = 0;
    // Index of the first row shown under the header; vertical scrolling moves by whole rows, while
    // scrollX counts pixels.
    int top = 0;
    int scrollX = 0;
    int itemHeight = 0;                // 0: not measured yet
    int focus = -1;
    // The fixed end of a range selected with Shift; -1 when there is none yet.
    int mark = -1;
    HWND header = nullptr;
    QString typed;
    QElapsedTimer typedTimer;
    // The cell hit by the last button press, kept so that the release can report it.
    int pressItem = -1;
    int pressSubItem = 0;
};

// The widget behind a list. Its event handlers look up the window state and pass the event to the
// same free functions that ListViewMessage calls, so real input and sent messages act alike.
class ListViewWidget : public QWidget
{
public:
    explicit ListViewWidget(QWidget* parent) : QWidget(parent) {}
    LvData d;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
};

// The widget behind a header. It keeps only mouse state; titles, widths and the scroll offset are
// read from the LvData of the list that is its parent, so both are in step without copying.
class HeaderWidget : public QWidget
{
public:
    explicit HeaderWidget(QWidget* parent) : QWidget(parent) {}
    // Column indexes, -1 for none: hot lies under the mouse, pressed was clicked and awaits the
    // release, tracking is being resized.
    int hot = -1;
    int pressed = -1;
    int tracking = -1;
    // Mouse x minus the column width at the moment a divider is grabbed; a later mouse x minus
    // this value is the new width.
    int trackStart = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override { hot = -1; update(); }
};

// Null once the window is marked destroyed, so the event handlers below stop early when Qt still
// delivers an event to the widget.
WndState* StateOfThis(const QWidget* w)
{
    auto* host = dynamic_cast<const HostBase*>(w);
    return host && host->state && !host->state->destroyed ? host->state : nullptr;
}

// Null for anything that is not a list. Many helpers below, such as Count and ItemHeight, use the
// result unchecked and so must be given the state of a list.
ListViewWidget* Lv(WndState* s)
{
    return s && s->kind == WndKind::ListView ? dynamic_cast<ListViewWidget*>(s->widget.data()) : nullptr;
}

/// The list a header belongs to.
WndState* ListOfHeader(WndState* hs)
{
    WndState* ls = hs ? StateOf(::GetParent(hs->hwnd)) : nullptr;
    return Lv(ls) ? ls : nullptr;
}

bool OwnerData(const WndState* s) { return s->style & LVS_OWNERDATA; }
bool OwnerDraw(const WndState* s) { return (s->style & LVS_OWNERDRAWFIXED) && (s->style & LVS_TYPEMASK) == LVS_REPORT; }
bool ShowsHeader(const WndState* s)
{
    return (s->style & LVS_TYPEMASK) == LVS_REPORT && !(s->style & LVS_NOCOLUMNHEADER);
}

// The number of items comes from whichever vector this kind of list fills.
int Count(WndState* s)
{
    LvData& d = Lv(s)->d;
    return OwnerData(s) ? int(d.ownerStates.size()) : int(d.rows.size());
}

bool ValidItem(WndState* s, int i) { return i >= 0 && i < Count(s); }

QFont FontOf(const WndState* s) { return s->font ? s->font->font : QApplication::font(); }

int FontHeight(const WndState* s) { return QFontMetrics(FontOf(s)).height(); }

/// A DC that measures in the window's font.
void BindMeasureDc(CDC& dc, WndState* s)
{
    BindDcToPainter(dc, nullptr, s->widget ? s->widget->size() : QSize(), s->font, {});
}

int TextWidth(WndState* s, const CString& text)
{
    CDC dc;
    BindMeasureDc(dc, s);
    return int(dc.GetTextExtent(text).cx);
}

// Font height plus 9 pixels, or 0 when no header is shown. Layout, painting and hit testing share
// this value, so rows start at the same y in each of them.
int HeaderHeight(const WndState* s) { return ShowsHeader(s) ? FontHeight(s) + 9 : 0; }

int TotalWidth(const LvData& d)
{
    int w = 0;
    for (const LvColumn& c : d.columns)
        w += c.cx;
    return w;
}

// Left edge before scrolling: with widths 100 and 50, column 2 starts at 150. Callers subtract
// scrollX themselves.
int ColumnLeft(const LvData& d, int column)
{
    int x = 0;
    for (int c = 0; c < column && c < int(d.columns.size()); ++c)
        x += d.columns[size_t(c)].cx;
    return x;
}

// Fills the common part of a notification and sends it to the parent at once. The parent's handler
// may change or destroy the list before this returns, which is why callers keep the HWND and look
// the state up again afterwards. Without a parent, or before the window is ready, the answer is 0,
// which the callers take as no objection.
LRESULT Notify(WndState* s, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = s->hwnd;
    hdr->idFrom = UINT_PTR(s->id);
    hdr->code = code;
    const HWND parent = ::GetParent(s->hwnd);
    if (!parent || !s->ready)
        return 0;
    return SendMessage(parent, WM_NOTIFY, WPARAM(s->id), reinterpret_cast<LPARAM>(hdr));
}

/// Row height: asked once from the parent for owner-drawn lists.
int ItemHeight(WndState* s)
{
    LvData& d = Lv(s)->d;
    if (d.itemHeight > 0)
        return d.itemHeight;
    int h = FontHeight(s) + 4;
    int cx = 0, cy = 0;
    // One pixel more than the picture, so that it stays clear of the row's last pixel line, where
    // DrawGrid draws.
    if (ImageList_GetIconSize(d.images[LVSIL_SMALL], &cx, &cy))
        h = std::max(h, cy + 1);
    if (ImageList_GetIconSize(d.images[LVSIL_STATE], &cx, &cy))
        h = std::max(h, cy + 1);
    if (OwnerDraw(s)) {
        if (!s->ready || !::GetParent(s->hwnd))
            return h;   // asked once the list exists
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTVIEW;
        mis.CtlID = UINT(s->id);
        mis.itemHeight = UINT(h);
        const HWND self = s->hwnd;
        SendMessage(::GetParent(self), WM_MEASUREITEM, WPARAM(s->id), reinterpret_cast<LPARAM>(&mis));
        // The parent's handler may have destroyed the list; storing the height would then touch
        // freed data.
        if (!StateOf(self))
            return h;
        // At least 1, because PerPage, hit testing and painting divide by this height.
        h = std::max(1, int(mis.itemHeight));
    }
    // Kept until something sets itemHeight back to 0, as a new font, image list or extended style
    // does.
    d.itemHeight = h;
    return h;
}

QRect ClientQRect(WndState* s)
{
    CRect r;
    ::GetClientRect(s->hwnd, &r);
    return ToQRect(r);
}

// Counts rows that fit completely: 200 pixels with a header of 25 and rows of 20 give 8. It can be
// 0 in a very low window, so callers that step or divide by it raise it to 1.
int PerPage(WndState* s)
{
    const QRect c = ClientQRect(s);
    return std::max(0, (c.height() - HeaderHeight(s)) / ItemHeight(s));
}

// The largest first row that still fills the page: 100 items with 8 per page give 92. It is 0 when
// everything fits.
int MaxTop(WndState* s) { return std::max(0, Count(s) - std::max(1, PerPage(s))); }

/// Shows the scroll bars that are needed, sets their ranges and places the header.
void UpdateLayout(WndState* s)
{
    ListViewWidget* w = Lv(s);
    if (!w)
        return;
    LvData& d = w->d;
    const int extent = GetSystemMetrics(SM_CXVSCROLL);
    // Read before anything is changed, since an owner-drawn list may ask its parent for the height
    // here.
    const int ih = ItemHeight(s);
    const int count = Count(s);
    const int total = TotalWidth(d);
    const int hh = HeaderHeight(s);
    const QSize full = w->size();
    bool needV = false, needH = false;
    // One bar takes space from the other, so the test runs twice. Four rows of 20 under a header
    // of 20 just fit in a height of 100; if the first pass then turns on a horizontal bar 17 high,
    // the second finds 80 greater than 63 and turns on the vertical one as well.
    for (int pass = 0; pass < 2; ++pass) {
        const int cw = full.width() - (needV ? extent : 0);
        const int ch = full.height() - (needH ? extent : 0);
        needV = count * ih > ch - hh;
        needH = (s->style & LVS_TYPEMASK) == LVS_REPORT && total > cw - (needV ? extent : 0);
    }
    if (s->style & LVS_NOSCROLL)
        needV = needH = false;
    // A bar is created when first needed; later it is hidden, not deleted, so it must be updated
    // here even when it is not needed now.
    QScrollBar* v = needV || s->scroll[SB_VERT] ? EnsureScrollBar(s, SB_VERT) : nullptr;
    QScrollBar* hz = needH || s->scroll[SB_HORZ] ? EnsureScrollBar(s, SB_HORZ) : nullptr;
    if (v)
        v->setVisible(needV);
    if (hz)
        hz->setVisible(needH);
    LayoutScrollBars(s);
    // Taken after the bars were shown or hidden and laid out, because the ranges and the header
    // width below are derived from it.
    const QRect client = ClientQRect(s);
    const int perPage = std::max(1, (client.height() - hh) / ih);
    // Pulls the position back when rows went away or the window grew: with 10 items, 8 per page
    // and top 5, the new top is 2.
    d.top = std::clamp(d.top, 0, std::max(0, count - perPage));
    d.scrollX = std::clamp(d.scrollX, 0, std::max(0, total - client.width()));
    if (v) {
        // setRange and setValue would otherwise emit valueChanged in the middle of the layout, as
        // if the user had moved the bar.
        QSignalBlocker block(v);
        v->setRange(0, std::max(0, count - perPage));
        v->setPageStep(perPage);
        v->setSingleStep(1);
        v->setValue(d.top);
    }
    if (hz) {
        QSignalBlocker block(hz);
        hz->setRange(0, std::max(0, total - client.width()));
        hz->setPageStep(std::max(1, client.width()));
        hz->setSingleStep(std::max(1, FontHeight(s)));
        hz->setValue(d.scrollX);
    }
    // The header spans the client width and stays at x 0; it shifts its columns by scrollX when it
    // paints. With height 0 it is hidden but keeps existing.
    if (WndState* hs = StateOf(d.header); hs && hs->widget) {
        hs->widget->setGeometry(0, 0, client.width(), hh);
        hs->widget->setVisible(hh > 0);
        hs->widget->update();
    }
    w->update();
}

// Creates the header window once and does nothing when a live one is known. Creating a window can
// run other code, so callers should not rely on data they looked up before this call.
void EnsureHeader(WndState* s)
{
    LvData& d = Lv(s)->d;
    if (d.header && IsWindow(d.header))
        return;
    CREATESTRUCT cs;
    cs.hwndParent = s->hwnd;
    cs.style = LONG(WS_CHILD | WS_VISIBLE);
    cs.lpszClass = "SysHeader32";
    cs.lpszName = "";
    cs.cx = s->widget ? s->widget->width() : 0;
    cs.cy = HeaderHeight(s);
    const HWND self = s->hwnd;
    const HWND h = CreateWindowState(nullptr, cs, 0);
    // Looked up again through the handle, since the list may be gone after the header's creation.
    WndState* again = StateOf(self);
    if (!again || !h)
        return;
    Lv(again)->d.header = h;
    if (WndState* hs = StateOf(h)) {
        // The header shares the list's font, so that HeaderHeight, measured in the list's font,
        // fits the titles.
        hs->font = again->font;
        if (hs->widget)
            hs->widget->setFont(FontOf(again));
    }
}

// ---- items -------------------------------------------------------------------------

UINT StateOfItem(WndState* s, int i)
{
    if (!ValidItem(s, i))
        return 0;
    LvData& d = Lv(s)->d;
    UINT state = OwnerData(s) ? d.ownerStates[size_t(i)] : d.rows[size_t(i)].state;
    // Focus is added here because stored states never contain it; code that reads them directly
    // has to do the same.
    if (i == d.focus)
        state |= LVIS_FOCUSED;
    return state;
}

// Position by arithmetic alone, with no check of the index: under a header of 25, with rows of 20
// and top 10, row 12 starts at y 65. Rows above top get a y above the header's lower edge.
QRect RowRect(WndState* s, int i)
{
    LvData& d = Lv(s)->d;
    const int ih = ItemHeight(s);
    const int width = (s->style & LVS_TYPEMASK) == LVS_REPORT ? TotalWidth(d) : ClientQRect(s).width();
    return QRect(-d.scrollX, HeaderHeight(s) + (i - d.top) * ih, std::max(width, 0), ih);
}

// Repaints the full widget width, since the row can be narrower than the widget and may be
// scrolled sideways.
void RedrawRow(WndState* s, int i)
{
    if (ListViewWidget* w = Lv(s); w && ValidItem(s, i))
        w->update(QRect(0, RowRect(s, i).top(), w->width(), ItemHeight(s)));
}

// A state image list decides the width; without one, LVS_EX_CHECKBOXES reserves 18 pixels for the
// box drawn by DrawCheckBox.
int StateImageWidth(WndState* s)
{
    LvData& d = Lv(s)->d;
    int cx = 0, cy = 0;
    if (ImageList_GetIconSize(d.images[LVSIL_STATE], &cx, &cy))
        return cx;
    return (d.exStyle & LVS_EX_CHECKBOXES) ? 18 : 0;
}

int SmallImageWidth(WndState* s)
{
    int cx = 0, cy = 0;
    return ImageList_GetIconSize(Lv(s)->d.images[LVSIL_SMALL], &cx, &cy) ? cx : 0;
}

/// The rectangle of an item (LVIR_*) or of one of its cells, in client coordinates.
QRect CellRect(WndState* s, int i, int column, int code)
{
    LvData& d = Lv(s)->d;
    const QRect row = RowRect(s, i);
    // Columns after the first have no indent and no state image. LVIR_ICON gives a zero-width
    // rectangle unless subitem images are switched on; other codes give the whole cell.
    if (column > 0 && column < int(d.columns.size())) {
        const int left = ColumnLeft(d, column) - d.scrollX;
        const QRect cell(left, row.top(), d.columns[size_t(column)].cx, row.height());
        if (code == LVIR_ICON)
            return QRect(left, row.top(), (d.exStyle & LVS_EX_SUBITEMIMAGES) ? SmallImageWidth(s) : 0, row.height());
        return cell;
    }
    // Indent counts in small-image widths, so it has no effect without a small image list.
    // Owner-data lists store no indent.
    const int indent = OwnerData(s) || !ValidItem(s, i) ? 0 : d.rows[size_t(i)].indent * SmallImageWidth(s);
    const int iconLeft = row.left() + StateImageWidth(s) + indent;
    const int iconWidth = SmallImageWidth(s);
    const int col0Right = row.left() + (d.columns.empty() ? row.width() : d.columns[0].cx);
    // For the first column, with a state width of 18, small images of 16, indent 1, width 100 and
    // no scrolling, the icon covers x 34 to 50 and the label 50 to 100. LVIR_BOUNDS gives the
    // whole row here, not the first cell, so callers that want the cell must cut the width.
    switch (code) {
    case LVIR_ICON: return QRect(iconLeft, row.top(), iconWidth, row.height());
    case LVIR_LABEL:
        return QRect(iconLeft + iconWidth, row.top(), std::max(0, col0Right - iconLeft - iconWidth), row.height());
    case LVIR_SELECTBOUNDS:
        if (!(d.exStyle & LVS_EX_FULLROWSELECT))
            return QRect(iconLeft, row.top(), std::max(0, col0Right - iconLeft), row.height());
        return row;
    default: return row;
    }
}

/// The text and image of a cell; owner-data lists and callback texts ask the parent.
CString CellText(WndState* s, int i, int column, int* image)
{
    LvData& d = Lv(s)->d;
    if (image)
        *image = -1;
    // Column 0 is accepted even when no columns exist, as such a list still shows the items' own
    // text.
    if (!ValidItem(s, i) || column < 0 || (column > 0 && column >= int(d.columns.size())))
        return CString();
    bool ask = OwnerData(s);
    if (!ask) {
        const LvRow& r = d.rows[size_t(i)];
        if (image && size_t(column) < r.images.size())
            *image = r.images[size_t(column)];
        // A callback cell holds no text of its own, so it takes the same path as an owner-data
        // cell.
        if (size_t(column) < r.callback.size() && r.callback[size_t(column)])
            ask = true;
        else
            return size_t(column) < r.texts.size() ? r.texts[size_t(column)] : CString();
    }
    char buffer[1024] = {};
    NMLVDISPINFO info;
    // The image is asked for just in owner-data lists; a stored list has already put its own image
    // index in place above.
    info.item.mask = LVIF_TEXT | (image && OwnerData(s) ? UINT(LVIF_IMAGE) : 0u);
    info.item.iItem = i;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = int(sizeof buffer);
    info.item.iImage = -1;
    if (!OwnerData(s))
        info.item.lParam = d.rows[size_t(i)].param;
    Notify(s, LVN_GETDISPINFO, &info.hdr);
    if (image && OwnerData(s))
        *image = info.item.iImage;
    // The parent may fill the buffer or point pszText at a string of its own. LPSTR_TEXTCALLBACK
    // is a marker, not an address that can be read, and counts as empty text.
    const char* text = info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACK ? info.item.pszText : "";
    // Both sources are bounded: at most 1023 characters from the local buffer and 1024 from a
    // string of the parent's, so a missing terminator can't lead to endless reading.
    return CString(text, int(strnlen(text, text == buffer ? sizeof buffer - 1 : 1024)));
}

// Tells the parent about a change already made, so the answer is ignored. Item -1 stands for the
// whole list; the item data is filled in just for a stored, existing row.
void NotifyItemChanged(WndState* s, int i, UINT oldState, UINT newState)
{
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    if (!OwnerData(s) && ValidItem(s, i))
        nm.lParam = Lv(s)->d.rows[size_t(i)].param;
    Notify(s, LVN_ITEMCHANGED, &nm.hdr);
}

/// Stores \p kept (no focus bit) as the state of row \p i of an owner-data list.
void PutOwnerState(LvData& d, int i, UINT kept)
{
    d.ownerStates[size_t(i)] = kept;
    // The span only grows here. Marking rows 5 and 9 gives 5 to 9, and unmarking 9 leaves it as it
    // is; it may thus cover unmarked rows, but a marked one must never lie outside it.
    if (!(kept & LVIS_SELECTED))
        return;
    if (d.markedTo < d.markedFrom) {
        d.markedFrom = d.markedTo = i;
    } else {
        d.markedFrom = std::min(d.markedFrom, i);
        d.markedTo = std::max(d.markedTo, i);
    }
}

/// No row of the owner-data list is marked.
void ForgetOwnerMarks(LvData& d)
{
    d.markedFrom = 0;
    d.markedTo = -1;
}

// The one place that drops the focus bit before storing, so callers may pass a full state. The
// index must be valid, and nothing is repainted or notified.
void StoreState(WndState* s, int i, UINT state)
{
    LvData& d = Lv(s)->d;
    const UINT kept = state & ~UINT(LVIS_FOCUSED);
    if (OwnerData(s))
        PutOwnerState(d, i, kept);
    else
        d.rows[size_t(i)].state = kept;
}

bool ChangeState(WndState* s, int i, UINT state, UINT mask);

/// The state change of one existing item, with its notifications.
bool ChangeOne(WndState* s, int i, UINT state, UINT mask)
{
    const HWND self = s->hwnd;
    const UINT old = StateOfItem(s, i);
    // Bits outside the mask keep their value: an item both selected and focused, with state 0 and
    // mask LVIS_SELECTED, ends up focused only. When nothing changes, no notification is sent,
    // which makes repeated calls cheap.
    const UINT neu = (old & ~mask) | (state & mask);
    if (neu == old)
        return true;
    // The parent may refuse the change by a non-zero answer. It is asked before anything is
    // stored, so a refusal needs no undoing; owner-data lists skip the question.
    if (!OwnerData(s)) {
        NMLISTVIEW nm;
        nm.iItem = i;
        nm.uOldState = old;
        nm.uNewState = neu;
        nm.uChanged = LVIF_STATE;
        nm.lParam = Lv(s)->d.rows[size_t(i)].param;
        if (Notify(s, LVN_ITEMCHANGING, &nm.hdr))
            return false;
        // The handler may have destroyed the list or removed the row, so both are checked again
        // before the row is written.
        if (!(s = StateOf(self)) || !ValidItem(s, i))
            return false;
    }
    LvData& d = Lv(s)->d;
    int lostFocus = -1;
    if ((neu ^ old) & LVIS_FOCUSED) {
        if (neu & LVIS_FOCUSED) {
            // The former holder is remembered before the index moves, as it needs a repaint and a
            // notification of its own.
            lostFocus = d.focus != i ? d.focus : -1;
            d.focus = i;
        } else {
            d.focus = -1;
        }
    }
    StoreState(s, i, neu);
    RedrawRow(s, i);
    if (lostFocus >= 0 && ValidItem(s, lostFocus)) {
        RedrawRow(s, lostFocus);
        const UINT was = StateOfItem(s, lostFocus);
        // The focus index has already moved, so the state just read lacks the focus bit; adding it
        // back gives the state before the change.
        NotifyItemChanged(s, lostFocus, was | LVIS_FOCUSED, was);
        if (!(s = StateOf(self)))
            return false;
    }
    // With single selection, the new item is stored first and the others are cleared after it. The
    // nested calls only take the mark away, so they don't enter this branch again.
    if ((s->style & LVS_SINGLESEL) && (neu & ~old & LVIS_SELECTED)) {
        for (int j = 0; j < Count(s); ++j) {
            if (j != i && (StateOfItem(s, j) & LVIS_SELECTED)) {
                ChangeOne(s, j, 0, LVIS_SELECTED);
                if (!(s = StateOf(self)))
                    return false;
            }
        }
    }
    // Sent last, so the parent sees the old focus and the old selection go before it hears of the
    // new item.
    NotifyItemChanged(s, i, old, neu);
    return true;
}

/// \p i -1: every item (an owner-data list tells one change for all, as item -1).
bool ChangeState(WndState* s, int i, UINT state, UINT mask)
{
    if (i >= 0)
        return ValidItem(s, i) && ChangeOne(s, i, state, mask);
    if (!OwnerData(s)) {
        const HWND self = s->hwnd;
        // The count is read anew on each turn, because the handlers can delete items while the
        // loop runs.
        for (int j = 0; j < Count(s); ++j) {
            ChangeOne(s, j, state, mask);
            if (!(s = StateOf(self)))
                return false;
        }
        return true;
    }
    LvData& d = Lv(s)->d;
    const int count = int(d.ownerStates.size());
    // Taking marks or the focus away changes only the rows that hold one:
    // the marked span and the focused row, however long the list.
    const bool takesAway = !(state & mask) && !(mask & ~UINT(LVIS_SELECTED | LVIS_FOCUSED));
    int from = 0, to = count - 1;
    if (takesAway) {
        // An empty span of 0 to -1 makes the loop below do nothing, both when no row is marked and
        // when only the focus is taken away.
        from = (mask & LVIS_SELECTED) ? d.markedFrom : 0;
        to = (mask & LVIS_SELECTED) ? std::min(d.markedTo, count - 1) : -1;
    }
    UINT oldAny = 0, newAny = 0;
    bool changed = false;
    // Changes one row without a notification of its own and gathers the old and new bits, so that
    // the single notification at the end can name what changed anywhere.
    const auto change = [&](int j) {
        const UINT old = d.ownerStates[size_t(j)] | (j == d.focus ? UINT(LVIS_FOCUSED) : 0u);
        const UINT neu = (old & ~mask) | (state & mask);
        if (old == neu)
            return;
        changed = true;
        oldAny |= old;
        newAny |= neu;
        PutOwnerState(d, j, neu & ~UINT(LVIS_FOCUSED));
    };
    for (int j = from; j <= to; ++j)
        change(j);
    // The focused row may lie outside the marked span and would be missed by the loop. When it
    // lies inside it was handled already and must not be visited twice.
    if (takesAway && (mask & LVIS_FOCUSED) && d.focus >= 0 && d.focus < count && (d.focus < from || d.focus > to))
        change(d.focus);
    // By now each row in the span has lost its mark, so the span can be emptied; this is what
    // keeps it from staying wide for good.
    if (takesAway && (mask & LVIS_SELECTED))
        ForgetOwnerMarks(d);
    // Done after the rows, because the lambda above reads the focus index to work out each old
    // state.
    if (mask & LVIS_FOCUSED) {
        if (!(state & LVIS_FOCUSED))
            d.focus = -1;
        else if (Count(s) > 0)
            d.focus = Count(s) - 1;   // as if each item took the focus in turn
    }
    if (changed) {
        Lv(s)->update();
        NotifyItemChanged(s, -1, oldAny, newAny);
    }
    return true;
}

/// The stored state of every item in turn (focus not included), read in
/// place: the loops below run over lists of a hundred thousand rows.
template <typename Visit>
void ForEachStoredState(WndState* s, int from, Visit visit)
{
    // The visitor returns false to end the walk early, and a negative start means row 0. It gets
    // rows straight from the vectors, so it must not add or remove items or send notifications
    // that could.
    const LvData& d = Lv(s)->d;
    if (OwnerData(s)) {
        for (size_t i = size_t(std::max(from, 0)); i < d.ownerStates.size(); ++i)
            if (!visit(int(i), d.ownerStates[i]))
                return;
        return;
    }
    for (size_t i = size_t(std::max(from, 0)); i < d.rows.size(); ++i)
        if (!visit(int(i), d.rows[i].state))
            return;
}

int SelectedCount(WndState* s)
{
    int n = 0;
    ForEachStoredState(s, 0, [&n](int, UINT state) {
        n += (state & LVIS_SELECTED) ? 1 : 0;
        return true;
    });
    return n;
}

/// Makes \p i the focused, selected and marked item, clearing other selections.
void SelectOnlyItem(WndState* s, int i)
{
    const HWND self = s->hwnd;
    for (int j = 0; j < Count(s); ++j) {
        // The target itself is left alone here. If it is selected already it keeps its mark, and
        // the parent gets no pair of unselect and select for it.
        if (j != i && (StateOfItem(s, j) & LVIS_SELECTED)) {
            // For an owner-data list the mark is removed directly and reported as a plain loss of
            // LVIS_SELECTED.
            if (OwnerData(s)) {
                StoreState(s, j, StateOfItem(s, j) & ~UINT(LVIS_SELECTED));
                RedrawRow(s, j);
                NotifyItemChanged(s, j, LVIS_SELECTED, 0);
            } else {
                ChangeOne(s, j, 0, LVIS_SELECTED);
            }
            if (!(s = StateOf(self)))
                return;
        }
    }
    // With an index outside the list the function has just cleared the selection, and the mark
    // stays where it was.
    if (ValidItem(s, i)) {
        ChangeOne(s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((s = StateOf(self)))
            Lv(s)->d.mark = i;
    }
}

// Selects the rows between two ends given in either order and puts the focus on the end called to.
// From 6 to 3 selects 3, 4, 5 and 6 and focuses 3. The mark is not moved, so the next Shift click
// stretches or shrinks the range from the same fixed end.
void SelectRange(WndState* s, int from, int to, bool keepOthers)
{
    const HWND self = s->hwnd;
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int j = 0; j < Count(s); ++j) {
        const bool inside = j >= lo && j <= hi;
        if (!inside && keepOthers)
            continue;
        // Rows outside the range are cleared unless keepOthers is set. ChangeOne returns at once
        // for rows that already have the wanted state.
        ChangeOne(s, j, inside ? UINT(LVIS_SELECTED) : 0u, LVIS_SELECTED);
        if (!(s = StateOf(self)))
            return;
    }
    if (ValidItem(s, to))
        ChangeOne(s, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Scrolls to a first row, held between 0 and MaxTop, so callers may pass targets beyond either
// end. Nothing is repainted when the position stays the same.
void SetTop(WndState* s, int top)
{
    LvData& d = Lv(s)->d;
    const int t = std::clamp(top, 0, MaxTop(s));
    if (t == d.top)
        return;
    d.top = t;
    if (s->scroll[SB_VERT]) {
        // The bar follows the list here; without the blocker its valueChanged signal could ask for
        // a scroll again.
        QSignalBlocker block(s->scroll[SB_VERT]);
        s->scroll[SB_VERT]->setValue(t);
    }
    Lv(s)->update();
}

// The sideways counterpart of SetTop, in pixels. The header draws its columns from the same
// scrollX and has to be repainted too, or titles and cells would drift apart.
void SetScrollX(WndState* s, int x)
{
    LvData& d = Lv(s)->d;
    const int most = std::max(0, TotalWidth(d) - ClientQRect(s).width());
    const int v = std::clamp(x, 0, most);
    if (v == d.scrollX)
        return;
    d.scrollX = v;
    if (s->scroll[SB_HORZ]) {
        QSignalBlocker block(s->scroll[SB_HORZ]);
        s->scroll[SB_HORZ]->setValue(v);
    }
    Lv(s)->update();
    if (WndState* hs = StateOf(d.header); hs && hs->widget)
        hs->widget->update();
}

// Scrolls as little as needed. With 8 rows per page and top 10, item 20 moves top to 13, which
// makes it the last full row, while item 7 becomes the first. With partialOk, the row just below
// the last full one may stay cut off as long as its top edge is visible.
void EnsureVisibleItem(WndState* s, int i, bool partialOk)
{
    if (!ValidItem(s, i))
        return;
    LvData& d = Lv(s)->d;
    const int perPage = std::max(1, PerPage(s));
    if (i < d.top)
        SetTop(s, i);
    else if (i >= d.top + perPage && !(partialOk && i == d.top + perPage &&
                                       RowRect(s, i).top() < ClientQRect(s).bottom()))
        SetTop(s, i - perPage + 1);
}

// Moves the focus and the mark along with their items when a row is inserted at or before them;
// the row itself is inserted by the caller. An index of -1 stays as it is, since the position is
// never negative.
void InsertRowAt(WndState* s, int at)
{
    LvData& d = Lv(s)->d;
    if (d.focus >= at)
        ++d.focus;
    if (d.mark >= at)
        ++d.mark;
}

// The reverse for a removed row: a focus or mark on that row is lost, and one behind it moves up
// by one.
void RemoveRowAt(WndState* s, int at)
{
    LvData& d = Lv(s)->d;
    if (d.focus == at)
        d.focus = -1;
    else if (d.focus > at)
        --d.focus;
    if (d.mark == at)
        d.mark = -1;
    else if (d.mark > at)
        --d.mark;
}

/// Stores \p text in cell (row, column) of a list that keeps its data.
void PutText(LvRow& r, int column, LPCSTR text)
{
    const size_t c = size_t(column);
    if (r.texts.size() <= c)
        r.texts.resize(c + 1);
    if (r.callback.size() <= c)
        r.callback.resize(c + 1, false);
    // LPSTR_TEXTCALLBACK is compared as a pointer and must not be read as a string. Real text, or
    // null, which is stored as empty text, also ends an earlier callback for this cell.
    r.callback[c] = text == LPSTR_TEXTCALLBACK;
    r.texts[c] = r.callback[c] || !text ? CString() : CString(text);
}

void PutImage(LvRow& r, int column, int image)
{
    const size_t c = size_t(column);
    // Cells skipped over while growing get -1, as 0 would be a valid image index.
    if (r.images.size() <= c)
        r.images.resize(c + 1, -1);
    r.images[c] = image;
}

// Copies as much as fits, always with a terminator, and returns the number of characters without
// it: "hello" into a buffer of 4 gives "hel" and 3. Without a usable buffer it writes nothing and
// returns 0.
LRESULT CopyOut(const CString& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const int n = std::min(size - 1, text.GetLength());
    std::memcpy(buffer, text.GetString(), size_t(n));
    buffer[n] = 0;
    return n;
}

BOOL SetItemFields(WndState* s, const LVITEM* it)
{
    if (!it || !ValidItem(s, it->iItem))
        return FALSE;
    LvData& d = Lv(s)->d;
    // The state comes first, and a refused change ends the call before any text, image or data is
    // written.
    if (it->mask & LVIF_STATE) {
        if (!ChangeState(s, it->iItem, it->state, it->stateMask))
            return FALSE;
    }
    // An owner-data list keeps nothing but states, so the other fields are ignored and the call
    // still succeeds.
    if (OwnerData(s))
        return TRUE;
    if (it->iSubItem < 0 || (it->iSubItem > 0 && it->iSubItem >= int(d.columns.size())))
        return FALSE;
    LvRow& r = d.rows[size_t(it->iItem)];
    if (it->mask & LVIF_TEXT)
        PutText(r, it->iSubItem, it->pszText);
    if (it->mask & LVIF_IMAGE)
        PutImage(r, it->iSubItem, it->iImage);
    // Item data and indent belong to the row, not to a cell, so they are taken only with subitem
    // 0.
    if ((it->mask & LVIF_PARAM) && it->iSubItem == 0)
        r.param = it->lParam;
    if ((it->mask & LVIF_INDENT) && it->iSubItem == 0)
        r.indent = it->iIndent;
    RedrawRow(s, it->iItem);
    return TRUE;
}

BOOL GetItemFields(WndState* s, LVITEM* it)
{
    // Fills just the fields named in the mask and leaves the others as the caller had them; for an
    // owner-data list this includes the item data and the indent.
    if (!it || !ValidItem(s, it->iItem))
        return FALSE;
    LvData& d = Lv(s)->d;
    if (it->mask & LVIF_STATE)
        it->state = StateOfItem(s, it->iItem) & it->stateMask;
    // Text and image come from one lookup, so an owner-data parent is asked once for both.
    if (it->mask & (LVIF_TEXT | LVIF_IMAGE)) {
        int image = -1;
        const CString text = CellText(s, it->iItem, it->iSubItem, &image);
        if (it->mask & LVIF_TEXT)
            CopyOut(text, it->pszText, it->cchTextMax);
        if (it->mask & LVIF_IMAGE)
            it->iImage = image;
    }
    if (!OwnerData(s)) {
        const LvRow& r = d.rows[size_t(it->iItem)];
        if (it->mask & LVIF_PARAM)
            it->lParam = r.param;
        if (it->mask & LVIF_INDENT)
            it->iIndent = r.indent;
    }
    return TRUE;
}

int InsertItemAt(WndState* s, const LVITEM* it)
{
    if (!it || OwnerData(s) || it->iSubItem != 0)
        return -1;
    LvData& d = Lv(s)->d;
    // An index out of range means append: in a list of 5 items both -1 and 99 insert at 5.
    const int at = it->iItem < 0 || it->iItem > int(d.rows.size()) ? int(d.rows.size()) : it->iItem;
    LvRow r;
    PutText(r, 0, (it->mask & LVIF_TEXT) ? it->pszText : "");
    PutImage(r, 0, (it->mask & LVIF_IMAGE) ? it->iImage : -1);
    if (it->mask & LVIF_PARAM)
        r.param = it->lParam;
    if (it->mask & LVIF_INDENT)
        r.indent = it->iIndent;
    // The state is written straight into the new row, without LVN_ITEMCHANGING or LVN_ITEMCHANGED;
    // the parent hears just LVN_INSERTITEM.
    if (it->mask & LVIF_STATE)
        r.state = it->state & it->stateMask & ~UINT(LVIS_FOCUSED);
    d.rows.insert(d.rows.begin() + at, std::move(r));
    // Must run before the focus is set to the new row below, or the new focus would itself be
    // moved one further.
    InsertRowAt(s, at);
    if ((it->mask & LVIF_STATE) && (it->state & it->stateMask & LVIS_FOCUSED))
        d.focus = at;
    UpdateLayout(s);
    NMLISTVIEW nm;
    nm.iItem = at;
    Notify(s, LVN_INSERTITEM, &nm.hdr);
    return at;
}

BOOL DeleteItemAt(WndState* s, int i)
{
    if (!ValidItem(s, i))
        return FALSE;
    const HWND self = s->hwnd;
    NMLISTVIEW nm;
    nm.iItem = i;
    if (!OwnerData(s))
        nm.lParam = Lv(s)->d.rows[size_t(i)].param;
    // Sent while the row still exists, so that the parent can read its text and data and free what
    // the data refers to.
    Notify(s, LVN_DELETEITEM, &nm.hdr);
    if (!(s = StateOf(self)) || !ValidItem(s, i))
        return FALSE;
    LvData& d = Lv(s)->d;
    if (OwnerData(s)) {
        d.ownerStates.erase(d.ownerStates.begin() + i);
        // Keeps the marked span in step with the shifted rows. From a span of 5 to 9, deleting row
        // 3 gives 4 to 8, deleting row 7 gives 5 to 8, and deleting row 12 changes nothing.
        if (i <= d.markedTo) {
            --d.markedTo;
            if (i < d.markedFrom)
                --d.markedFrom;
        }
        if (d.markedTo < d.markedFrom)
            ForgetOwnerMarks(d);
    } else {
        d.rows.erase(d.rows.begin() + i);
    }
    RemoveRowAt(s, i);
    UpdateLayout(s);
    return TRUE;
}

BOOL DeleteAllItems(WndState* s)
{
    const HWND self = s->hwnd;
    NMLISTVIEW nm;
    nm.iItem = -1;
    // A non-zero answer means: no LVN_DELETEITEM for each item.
    const bool perItem = !Notify(s, LVN_DELETEALLITEMS, &nm.hdr);
    if (!(s = StateOf(self)))
        return FALSE;
    // The rows are still in place while the parent hears of each one, so its handlers can read
    // them; they are cleared only after the loop.
    if (perItem && !OwnerData(s)) {
        for (int i = 0; i < Count(s); ++i) {
            NMLISTVIEW each;
            each.iItem = i;
            each.lParam = Lv(s)->d.rows[size_t(i)].param;
            Notify(s, LVN_DELETEITEM, &each.hdr);
            if (!(s = StateOf(self)))
                return FALSE;
        }
    }
    LvData& d = Lv(s)->d;
    d.rows.clear();
    d.ownerStates.clear();
    ForgetOwnerMarks(d);
    d.focus = d.mark = -1;
    d.top = 0;
    UpdateLayout(s);
    return TRUE;
}

BOOL SetItemCount(WndState* s, int count)
{
    // For a stored list the count is just a hint that reserves memory; no items appear.
    if (!OwnerData(s)) {
        Lv(s)->d.rows.reserve(size_t(std::max(count, 0)));
        return TRUE;
    }
    LvData& d = Lv(s)->d;
    // Rows that remain keep their states, and new ones start with none.
    d.ownerStates.resize(size_t(std::max(count, 0)), 0);
    // Cuts the marked span to the new length: 5 to 9 becomes 5 to 7 with 8 rows, and with 4 rows
    // nothing marked is left.
    d.markedTo = std::min(d.markedTo, count - 1);
    if (d.markedTo < d.markedFrom)
        ForgetOwnerMarks(d);
    if (d.focus >= count)
        d.focus = -1;
    if (d.mark >= count)
        d.mark = -1;
    UpdateLayout(s);
    return TRUE;
}

int GetNextItem(WndState* s, int start, UINT flags)
{
    const int count = Count(s);
    if (flags & LVNI_ABOVE)
        return start - 1 >= 0 && start - 1 < count ? start - 1 : -1;
    if (flags & LVNI_BELOW)
        return start + 1 < count && start + 1 >= 0 ? start + 1 : -1;
    const int focus = Lv(s)->d.focus;
    int found = -1;
    // The search begins after start, so -1 covers the whole list. With rows 2 and 5 selected,
    // starting at -1 finds 2, at 2 finds 5, and at 5 gives -1.
    ForEachStoredState(s, start + 1, [&](int i, UINT state) {
        // The stored state has no focus bit, so it is added to the local copy before the flags are
        // tested.
        if (i == focus)
            state |= LVIS_FOCUSED;
        if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            return true;
        found = i;
        return false;
    });
    return found < count ? found : -1;
}

int FindItem(WndState* s, int start, const LVFINDINFO* fi)
{
    if (!fi)
        return -1;
    // The list has no texts to search, so the parent does it; its answer is returned as it is, and
    // callers have to check that the index is valid.
    if (OwnerData(s)) {
        NMLVFINDITEM nm;
        nm.iStart = start + 1;
        nm.lvfi = *fi;
        return int(Notify(s, LVN_ODFINDITEM, &nm.hdr));
    }
    const int count = Count(s);
    const CString wanted(fi->psz);
    auto matches = [&](int i) {
        const LvRow& r = Lv(s)->d.rows[size_t(i)];
        // A search by item data takes precedence over the text flags and compares nothing else.
        if (fi->flags & LVFI_PARAM)
            return r.param == fi->lParam;
        if (!(fi->flags & (LVFI_STRING | LVFI_PARTIAL)))
            return false;
        const CString text = CellText(s, i, 0, nullptr);
        // The length test comes first, so a text shorter than the prefix can't match by being cut
        // to the same letters.
        if (fi->flags & LVFI_PARTIAL)
            return text.GetLength() >= wanted.GetLength() && text.Left(wanted.GetLength()).CompareNoCase(wanted) == 0;
        return text.CompareNoCase(wanted) == 0;
    };
    for (int i = std::max(start + 1, 0); i < count; ++i)
        if (matches(i))
            return i;
    // The second part runs from row 0 up to and including start, so each row is tried once and the
    // starting row comes last.
    if (fi->flags & LVFI_WRAP)
        for (int i = 0; i <= std::min(start, count - 1); ++i)
            if (matches(i))
                return i;
    return -1;
}

/// Hit test in client coordinates; with \p sub the cell's column too.
int HitTestAt(WndState* s, LVHITTESTINFO* info, bool sub)
{
    if (!info)
        return -1;
    LvData& d = Lv(s)->d;
    // The result is set to a miss first, so each early return below leaves the structure in a
    // defined state.
    info->flags = LVHT_NOWHERE;
    info->iItem = -1;
    info->iSubItem = 0;
    const QPoint p(info->pt.x, info->pt.y);
    const QRect client = ClientQRect(s);
    const int hh = HeaderHeight(s);
    if (p.y() < hh || !client.contains(p))
        return -1;
    // With a header of 25, rows of 20 and top 10, a point at y 70 lies in row 12. The check above
    // excludes points over the header, so the difference is not negative.
    const int i = d.top + (p.y() - hh) / ItemHeight(s);
    if (!ValidItem(s, i))
        return -1;
    // Column edges are counted from the unscrolled left edge, so the scroll offset is added to the
    // point.
    const int x = p.x() + d.scrollX;
    int column = -1;
    for (int c = 0, left = 0; c < int(d.columns.size()); left += d.columns[size_t(c)].cx, ++c)
        if (x >= left && x < left + d.columns[size_t(c)].cx)
            column = c;
    // Right of the last column counts as a miss. A list without columns goes on with column -1,
    // which is treated like the first one.
    if (column < 0 && !d.columns.empty())
        return -1;
    const QRect icon = CellRect(s, i, 0, LVIR_ICON);
    // In the first column the flag tells state image, icon and label apart; ButtonDown relies on
    // this to toggle check boxes.
    if (column <= 0) {
        if (p.x() < icon.left() && StateImageWidth(s) > 0 && p.x() >= icon.left() - StateImageWidth(s))
            info->flags = LVHT_ONITEMSTATEICON;
        else if (p.x() < icon.right() + 1 && icon.width() > 0 && p.x() >= icon.left())
            info->flags = LVHT_ONITEMICON;
        else
            info->flags = LVHT_ONITEMLABEL;
    } else if (sub || (d.exStyle & LVS_EX_FULLROWSELECT)) {
        info->flags = LVHT_ONITEMLABEL;
    } else {
        return -1;
    }
    info->iItem = i;
    info->iSubItem = sub ? std::max(column, 0) : 0;
    return i;
}

/// Stable sort of a list that keeps its data; the comparison sees the items
/// as they were before the sort (indexes or item data).
BOOL SortRows(WndState* s, PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex)
{
    if (!compare || OwnerData(s))
        return FALSE;
    LvData& d = Lv(s)->d;
    // Indexes are sorted, not the rows. The rows thus stay in place while the caller's comparison
    // runs, and it can still read items by the index it is given.
    std::vector<int> order(d.rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> params;
    params.reserve(d.rows.size());
    for (const LvRow& r : d.rows)
        params.push_back(r.param);
    const HWND self = s->hwnd;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return byIndex ? compare(LPARAM(a), LPARAM(b), sortParam) < 0
                       : compare(params[size_t(a)], params[size_t(b)], sortParam) < 0;
    });
    // The comparison is foreign code and could have closed the list or changed its length; the
    // order would then no longer fit the rows.
    if (!(s = StateOf(self)) || Lv(s)->d.rows.size() != order.size())
        return FALSE;
    std::vector<LvRow> sorted;
    sorted.reserve(order.size());
    int focus = -1, mark = -1;
    for (size_t n = 0; n < order.size(); ++n) {
        // Selection moves with each row, but focus and mark are indexes and must be translated. If
        // the order is 2, 0, 1 and the focus was on row 0, it is now on row 1.
        if (order[n] == d.focus)
            focus = int(n);
        if (order[n] == d.mark)
            mark = int(n);
        // Each index occurs once in the order, so no row is moved from twice.
        sorted.push_back(std::move(d.rows[size_t(order[n])]));
    }
    d.rows = std::move(sorted);
    d.focus = focus;
    d.mark = mark;
    Lv(s)->update();
    return TRUE;
}

// Width for the widest text plus 6 pixels on both sides: text 50 wide needs 62. The first column
// adds room for the state image and the small image. The column index must be valid.
int AutoWidth(WndState* s, int column, bool useHeader)
{
    LvData& d = Lv(s)->d;
    int width = useHeader ? TextWidth(s, d.columns[size_t(column)].title) + 2 * kTextPad : 0;
    const int count = std::min(Count(s), 2000);   // a virtual list is measured on its first rows
    for (int i = 0; i < count; ++i)
        width = std::max(width, TextWidth(s, CellText(s, i, column, nullptr)) + 2 * kTextPad);
    if (column == 0)
        width += StateImageWidth(s) + SmallImageWidth(s);
    return width;
}

BOOL SetColumnWidth(WndState* s, int column, int cx)
{
    LvData& d = Lv(s)->d;
    if (column < 0 || column >= int(d.columns.size()))
        return FALSE;
    // The two automatic widths are negative codes, so they have to be resolved before negative
    // values are raised to 0 below.
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        int width = AutoWidth(s, column, cx == LVSCW_AUTOSIZE_USEHEADER);
        // The last column also fills the rest of the window: in a client area 400 wide, if it
        // starts at 300 it gets at least 100.
        if (cx == LVSCW_AUTOSIZE_USEHEADER && column == int(d.columns.size()) - 1)
            width = std::max(width, ClientQRect(s).width() - ColumnLeft(d, column));
        cx = width;
    }
    cx = std::max(cx, 0);
    // No change means no layout and no repaint, which matters while a divider is dragged.
    if (d.columns[size_t(column)].cx == cx)
        return TRUE;
    d.columns[size_t(column)].cx = cx;
    UpdateLayout(s);
    return TRUE;
}

int InsertColumnAt(WndState* s, int at, const LVCOLUMN* col)
{
    if (!col)
        return -1;
    EnsureHeader(s);
    LvData& d = Lv(s)->d;
    // An index behind the end appends and a negative one inserts in front, so inserting does not
    // fail over its position.
    at = std::clamp(at, 0, int(d.columns.size()));
    LvColumn c;
    if (col->mask & LVCF_FMT)
        c.fmt = col->fmt;
    if (col->mask & LVCF_WIDTH)
        c.cx = std::max(col->cx, 0);
    if ((col->mask & LVCF_TEXT) && col->pszText)
        c.title = col->pszText;
    // Without a given subitem number, the position at insertion is kept; it is not renumbered when
    // other columns come or go.
    c.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : at;
    if (col->mask & LVCF_IMAGE)
        c.image = col->iImage;
    d.columns.insert(d.columns.begin() + at, c);
    // A column put between others shifts the cells behind it, so the texts "a", "b" with a column
    // inserted at 1 become "a", "", "b". Vectors that end before the position need no change,
    // since missing entries read as empty. A column at the end shifts nothing.
    if (at < int(d.columns.size()) - 1) {
        for (LvRow& r : d.rows) {
            if (size_t(at) < r.texts.size())
                r.texts.insert(r.texts.begin() + at, CString());
            if (size_t(at) < r.callback.size())
                r.callback.insert(r.callback.begin() + at, false);
            if (size_t(at) < r.images.size())
                r.images.insert(r.images.begin() + at, -1);
        }
    }
    UpdateLayout(s);
    return at;
}

BOOL DeleteColumnAt(WndState* s, int at)
{
    LvData& d = Lv(s)->d;
    if (at < 0 || at >= int(d.columns.size()))
        return FALSE;
    d.columns.erase(d.columns.begin() + at);
    // Removes the same cell from the three vectors of each row, so that texts, callbacks and
    // images stay aligned with the columns; shorter vectors have no such cell.
    for (LvRow& r : d.rows) {
        if (size_t(at) < r.texts.size())
            r.texts.erase(r.texts.begin() + at);
        if (size_t(at) < r.callback.size())
            r.callback.erase(r.callback.begin() + at);
        if (size_t(at) < r.images.size())
            r.images.erase(r.images.begin() + at);
    }
    UpdateLayout(s);
    return TRUE;
}

// Reads or writes the fields of one column named in the mask, depending on set; GETCOLUMN and
// SETCOLUMN thus share one check of the index.
BOOL ColumnFields(WndState* s, int at, LVCOLUMN* col, bool set)
{
    LvData& d = Lv(s)->d;
    if (!col || at < 0 || at >= int(d.columns.size()))
        return FALSE;
    LvColumn& c = d.columns[size_t(at)];
    if (set) {
        if (col->mask & LVCF_FMT)
            c.fmt = col->fmt;
        if ((col->mask & LVCF_TEXT) && col->pszText)
            c.title = col->pszText;
        if (col->mask & LVCF_SUBITEM)
            c.subItem = col->iSubItem;
        if (col->mask & LVCF_IMAGE)
            c.image = col->iImage;
        // A width goes through SetColumnWidth, so the automatic codes and the lower limit of 0
        // apply here too.
        if (col->mask & LVCF_WIDTH)
            SetColumnWidth(s, at, col->cx);
        else
            UpdateLayout(s);
        return TRUE;
    }
    if (col->mask & LVCF_FMT)
        col->fmt = c.fmt;
    if (col->mask & LVCF_WIDTH)
        col->cx = c.cx;
    if (col->mask & LVCF_TEXT)
        CopyOut(c.title, col->pszText, col->cchTextMax);
    if (col->mask & LVCF_SUBITEM)
        col->iSubItem = c.subItem;
    if (col->mask & LVCF_IMAGE)
        col->iImage = c.image;
    // Columns are shown in the order they are stored in, so the position is the order.
    if (col->mask & LVCF_ORDER)
        col->iOrder = at;
    return TRUE;
}

// ---- input ---------------------------------------------------------------------------

void ButtonDown(WndState* s, bool right, UINT flags, QPoint p, bool dbl)
{
    const HWND self = s->hwnd;
    // Taking the focus runs focus handlers, which may close the list; the state is therefore
    // looked up again below.
    if (ListViewWidget* w = Lv(s); w && !w->hasFocus() && (w->focusPolicy() & Qt::ClickFocus))
        w->setFocus(Qt::MouseFocusReason);
    if (!(s = StateOf(self)))
        return;
    LVHITTESTINFO hit;
    hit.pt = POINT{p.x(), p.y()};
    HitTestAt(s, &hit, true);
    LvData& d = Lv(s)->d;
    const int i = hit.iItem;
    // Stored before any notification, including for a miss as -1, so that ButtonUp reports this
    // press and not an earlier one.
    d.pressItem = i;
    d.pressSubItem = hit.iSubItem;
    // A double click just informs the parent and leaves the selection alone. The item may be -1
    // when empty space was hit.
    if (dbl && !right) {
        NMITEMACTIVATE nm;
        nm.iItem = i;
        nm.iSubItem = hit.iSubItem;
        nm.ptAction = hit.pt;
        nm.uKeyFlags = flags;
        Notify(s, NM_DBLCLK, &nm.hdr);
        return;
    }
    const bool ctrl = flags & MK_CONTROL;
    const bool shift = flags & MK_SHIFT;
    const bool single = s->style & LVS_SINGLESEL;
    // A plain press on empty space clears the selection; with Ctrl or Shift held it is kept, so a
    // slight miss does not lose it.
    if (i < 0) {
        if (!ctrl && !shift)
            ChangeState(s, -1, 0, LVIS_SELECTED);
        return;
    }
    if (!right && (hit.flags & LVHT_ONITEMSTATEICON) && (d.exStyle & LVS_EX_CHECKBOXES)) {
        // The state image number sits in the bits from 12 up: 2 is checked, and anything else
        // becomes checked. After the toggle the press goes on to select the item like any other.
        const UINT image = (StateOfItem(s, i) & LVIS_STATEIMAGEMASK) >> 12;
        ChangeOne(s, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
        if (!(s = StateOf(self)))
            return;
    }
    // A right press on a selected item moves just the focus, so a menu opened next can act on the
    // whole selection; on an unselected item it selects that one alone.
    if (right) {
        if (!(StateOfItem(s, i) & LVIS_SELECTED))
            SelectOnlyItem(s, i);
        else
            ChangeOne(s, i, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    // Needs a mark as the fixed end; without one, the press is handled as a Ctrl or plain press.
    // Ctrl together with Shift keeps the selection outside the range.
    if (shift && !single && Lv(s)->d.mark >= 0) {
        SelectRange(s, Lv(s)->d.mark, i, ctrl);
    } else if (ctrl && !single) {
        // Ctrl flips this one item and makes it the mark, so a following Shift press starts its
        // range here.
        const bool on = StateOfItem(s, i) & LVIS_SELECTED;
        ChangeOne(s, i, (on ? 0u : UINT(LVIS_SELECTED)) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((s = StateOf(self)))
            Lv(s)->d.mark = i;
    } else {
        SelectOnlyItem(s, i);
    }
}

void ButtonUp(WndState* s, bool right, UINT flags, QPoint p)
{
    LvData& d = Lv(s)->d;
    NMITEMACTIVATE nm;
    // The item reported is the one that was pressed, even if the mouse was released elsewhere.
    nm.iItem = d.pressItem;
    nm.iSubItem = d.pressSubItem;
    nm.ptAction = POINT{p.x(), p.y()};
    nm.uKeyFlags = flags;
    // Cleared before the notification, because the handler may destroy the list.
    d.pressItem = -1;
    Notify(s, right ? NM_RCLICK : NM_CLICK, &nm.hdr);
}

// Returns true when the key is used up; false lets keyPressEvent treat it as typed text. The
// parent hears of each key first, and if its handler closes the list the key counts as used.
bool KeyDown(WndState* s, int vk)
{
    const HWND self = s->hwnd;
    NMLVKEYDOWN kd;
    kd.wVKey = WORD(vk);
    Notify(s, LVN_KEYDOWN, &kd.hdr);
    if (!(s = StateOf(self)))
        return true;
    LvData& d = Lv(s)->d;
    const int count = Count(s);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int from = d.focus >= 0 ? d.focus : -1;
    // One row less than a full page, so one row stays in view as a link between pages.
    const int page = std::max(1, PerPage(s) - 1);
    int to = -2;
    switch (vk) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    // The first press goes to the edge of the visible page, the next one beyond it. With top 10, 8
    // rows per page and focus on 14, Page Up goes to 10 and then to 3; Page Down goes to 17 and
    // then to 24.
    case VK_PRIOR: to = from == d.top ? from - page : d.top; break;
    case VK_NEXT: {
        const int last = d.top + std::max(1, PerPage(s)) - 1;
        to = from == last ? from + page : last;
        break;
    }
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_LEFT: SetScrollX(s, d.scrollX - FontHeight(s)); return true;
    case VK_RIGHT: SetScrollX(s, d.scrollX + FontHeight(s)); return true;
    case VK_SPACE:
        if (from < 0)
            return true;
        // Ctrl with Space flips the selection of the focused item; Space alone toggles its check
        // box if there is one, and otherwise selects it.
        if (ctrl && !(s->style & LVS_SINGLESEL))
            ChangeOne(s, from, (StateOfItem(s, from) & LVIS_SELECTED) ? 0u : UINT(LVIS_SELECTED), LVIS_SELECTED);
        else if ((d.exStyle & LVS_EX_CHECKBOXES) && !ctrl)
            ChangeOne(s, from, INDEXTOSTATEIMAGEMASK(((StateOfItem(s, from) >> 12) == 2) ? 1 : 2),
                      LVIS_STATEIMAGEMASK);
        else
            ChangeOne(s, from, LVIS_SELECTED, LVIS_SELECTED);
        return true;
    default: return false;
    }
    if (count == 0)
        return true;
    // The steps above may run past either end, such as -1 for Up on the first row; this holds them
    // within the list.
    to = std::clamp(to, 0, count - 1);
    if (shift && !(s->style & LVS_SINGLESEL)) {
        // The first Shift step fixes the anchor at the focused item, or at the target if nothing
        // has the focus; later steps keep it.
        if (d.mark < 0)
            d.mark = from >= 0 ? from : to;
        SelectRange(s, d.mark, to, ctrl);
    } else if (ctrl) {
        // Ctrl alone moves the focus without touching the selection, so that Space can then pick
        // single items.
        ChangeOne(s, to, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnlyItem(s, to);
    }
    if ((s = StateOf(self)))
        EnsureVisibleItem(s, to, false);
    return true;
}

/// Type-ahead: typed letters select the next item that begins with them.
void TypeChar(WndState* s, const CString& ch)
{
    const HWND self = s->hwnd;
    LvData& d = Lv(s)->d;
    // Control characters are not text, and the cast keeps letters above 127 from looking negative
    // and being dropped with them.
    if (ch.IsEmpty() || static_cast<unsigned char>(ch[0]) < ' ' || Count(s) == 0)
        return;
    // A new prefix starts on the first letter ever typed or after a pause longer than
    // kTypeAheadMs; otherwise the letter is added to the prefix so far.
    const bool fresh = !d.typedTimer.isValid() || d.typedTimer.elapsed() > kTypeAheadMs;
    d.typedTimer.start();
    d.typed = fresh ? ToQt(ch) : d.typed + ToQt(ch);
    const CString prefix = FromQt(d.typed);
    // A fresh letter searches after the focused item, so repeating it after a pause steps to the
    // next match. A longer prefix begins at the focused item, which may still fit. With focus 4
    // the first row tried is 5 in the first case and 4 in the second.
    const int from = d.focus < 0 ? 0 : (fresh ? d.focus + 1 : d.focus);
    LVFINDINFO fi;
    fi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    // Points into prefix, which therefore has to live until both searches below are done.
    fi.psz = prefix.GetString();
    int found = FindItem(s, from - 1, &fi);
    if (!(s = StateOf(self)))
        return;
    if (found < 0 && from > 0 && OwnerData(s)) {
        found = FindItem(s, -1, &fi);   // the parent's search does not wrap
        if (!(s = StateOf(self)))
            return;
    }
    // Also covers a parent that answers a search with an index outside the list.
    if (!ValidItem(s, found))
        return;
    SelectOnlyItem(s, found);
    if ((s = StateOf(self)))
        EnsureVisibleItem(s, found, false);
}

void Scroll(WndState* s, UINT msg, UINT code, int pos)
{
    LvData& d = Lv(s)->d;
    const bool vert = msg == WM_VSCROLL;
    QScrollBar* sb = s->scroll[vert ? SB_VERT : SB_HORZ];
    const int current = vert ? d.top : d.scrollX;
    const int line = vert ? 1 : std::max(1, FontHeight(s));
    const int page = vert ? std::max(1, PerPage(s)) : std::max(1, ClientQRect(s).width());
    int target = current;
    switch (code) {
    case SB_LINEUP: target = current - line; break;
    case SB_LINEDOWN: target = current + line; break;
    case SB_PAGEUP: target = current - page; break;
    case SB_PAGEDOWN: target = current + page; break;
    case SB_TOP: target = 0; break;
    // These targets lie past the last possible position on purpose; SetTop and SetScrollX cut them
    // to it.
    case SB_BOTTOM: target = vert ? Count(s) : TotalWidth(d); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries 16 bits; the bar's last tracked position has them all.
        const int tracked = s->scrollTrack[vert ? SB_VERT : SB_HORZ];
        // A tracked position of 70000 arrives as 4464. The low 16 bits match, so the full value is
        // used; a message sent with some other position is taken literally.
        target = sb && pos == (tracked & 0xFFFF) ? tracked : pos;
        break;
    }
    default: return;
    }
    vert ? SetTop(s, target) : SetScrollX(s, target);
}

void Wheel(WndState* s, int delta)
{
    // One notch of WHEEL_DELTA moves three rows, and turning away from the user gives a positive
    // delta, so the sign is flipped to scroll up.
    const int lines = -delta * 3 / WHEEL_DELTA;
    if (lines != 0)
        SetTop(s, Lv(s)->d.top + lines);
}

// Turns Qt's modifiers into the MK_ bits a mouse message carries, so that ButtonDown can serve
// widget events and messages alike.
UINT MouseFlagsOf(const QMouseEvent* e)
{
    UINT f = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// ---- painting ------------------------------------------------------------------------

int DrawFlagsOf(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

void DrawCheckBox(CDC& dc, QRect box, bool checked)
{
    // At most 13 pixels, with a margin in low rows: a box area of 18 by 20 gives 13. If 4 or fewer
    // are left, nothing is drawn, as the tick would not fit.
    const int size = std::min(13, std::min(box.width(), box.height()) - 2);
    if (size <= 4)
        return;
    CRect r(box.left() + (box.width() - size) / 2, box.top() + (box.height() - size) / 2, 0, 0);
    r.right = r.left + size;
    r.bottom = r.top + size;
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    dc.Draw3dRect(&r, RGB(0x33, 0x33, 0x33), RGB(0x33, 0x33, 0x33));
    if (!checked)
        return;
    CPen pen(PS_SOLID, 2, RGB(0x20, 0x20, 0x20));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(r.left + 3, r.top + size / 2);
    dc.LineTo(r.left + size / 2 - 1, r.bottom - 4);
    dc.LineTo(r.right - 3, r.top + 3);
    // The old pen goes back before the local one is destroyed at the end of the function, so the
    // DC is not left with a dead pen.
    dc.SelectObject(old);
}

void DrawImage(CDC& dc, HIMAGELIST list, int image, QPoint at, UINT style)
{
    if (list && image >= 0)
        ImageList_Draw(list, image, &dc, at.x(), at.y(), style);
}

/// The list's own drawing of one row.
void DrawRowDefault(WndState* s, CDC& dc, int i, bool focused)
{
    LvData& d = Lv(s)->d;
    const QRect row = RowRect(s, i);
    const UINT state = StateOfItem(s, i);
    // Without the focus a selection is painted only with LVS_SHOWSELALWAYS, and then in the grey
    // button colour instead of the highlight.
    const bool selected = (state & LVIS_SELECTED) && (focused || (s->style & LVS_SHOWSELALWAYS));
    const COLORREF selBack = focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    const COLORREF selText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : d.text;
    // The two special values of the text background mean none of its own, so the list's background
    // is used.
    const COLORREF back = d.textBk == CLR_NONE || d.textBk == CLR_DEFAULT ? d.bk : d.textBk;
    const bool fullRow = d.exStyle & LVS_EX_FULLROWSELECT;
    const int ih = row.height();
    dc.SetBkMode(TRANSPARENT);
    // A list without columns still draws one cell with the item's text.
    const int columns = std::max<int>(1, int(d.columns.size()));
    for (int c = 0; c < columns; ++c) {
        QRect cell = c == 0 ? CellRect(s, i, 0, LVIR_BOUNDS) : CellRect(s, i, c, LVIR_BOUNDS);
        // CellRect gives the whole row for column 0, so the width is cut to that of the column.
        if (c == 0 && !d.columns.empty())
            cell.setWidth(d.columns[0].cx);
        // Cells scrolled out of view are skipped before CellText, which also spares the parent of
        // an owner-data list needless questions.
        if (cell.right() < 0 || cell.left() > Lv(s)->width())
            continue;
        int image = -1;
        const CString text = CellText(s, i, c, &image);
        if (!StateOf(s->hwnd))
            return;
        const bool selCell = selected && (fullRow || c == 0);
        CRect fill = FromQRect(cell);
        // The full cell is painted first, so nothing from an earlier paint shows beside the text.
        dc.FillSolidRect(&fill, back);
        // Runs from left to right past the state image and the icon; where it ends, the label
        // begins.
        int x = cell.left();
        if (c == 0) {
            if (StateImageWidth(s) > 0) {
                const UINT stateImage = (state & LVIS_STATEIMAGEMASK) >> 12;
                // State image numbers start at 1 and 0 means none, so number 2 draws the picture
                // at index 1.
                if (d.images[LVSIL_STATE] && stateImage > 0)
                    DrawImage(dc, d.images[LVSIL_STATE], int(stateImage) - 1, QPoint(x, row.top()), ILD_TRANSPARENT);
                else if (d.exStyle & LVS_EX_CHECKBOXES)
                    DrawCheckBox(dc, QRect(x, row.top(), StateImageWidth(s), ih), stateImage == 2);
                x += StateImageWidth(s);
            }
            const QRect icon = CellRect(s, i, 0, LVIR_ICON);
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(d.images[LVSIL_SMALL], &cx, &cy)) {
                DrawImage(dc, d.images[LVSIL_SMALL], image, QPoint(icon.left(), row.top() + (ih - cy) / 2),
                          selCell ? ILD_BLEND50 : ILD_TRANSPARENT);
                x = icon.right() + 1;
            }
        } else if ((d.exStyle & LVS_EX_SUBITEMIMAGES) && image >= 0) {
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(d.images[LVSIL_SMALL], &cx, &cy)) {
                DrawImage(dc, d.images[LVSIL_SMALL], image, QPoint(x + 2, row.top() + (ih - cy) / 2),
                          ILD_TRANSPARENT);
                x += cx + 2;
            }
        }
        CRect label(x, row.top(), cell.left() + cell.width(), row.top() + ih);
        if (selCell) {
            CRect sel = c == 0 && !fullRow ? label : fill;
            // The highlight begins behind the images, so the state image and the icon keep the
            // normal background even when the full row is selected.
            if (c == 0 && fullRow)
                sel = CRect(x, row.top(), fill.right, fill.bottom);
            dc.FillSolidRect(&sel, selBack);
        }
        dc.SetTextColor(selCell ? selText : d.text);
        // The first column needs just 2 pixels on the left, as the images before it already keep
        // the distance.
        label.DeflateRect(c == 0 ? 2 : kTextPad, 0, kTextPad, 0);
        const int fmt = d.columns.empty() ? LVCFMT_LEFT : d.columns[size_t(c)].fmt;
        dc.DrawText(text, &label, UINT(DrawFlagsOf(fmt)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (focused && i == d.focus) {
        QRect fr = CellRect(s, i, 0, LVIR_SELECTBOUNDS);
        CRect focus = FromQRect(fr);
        dc.DrawFocusRect(&focus);
    }
}

// Draws a line on the last pixel row of each list row: under a header of 25 with rows of 20 the
// first lies at y 44. The last row asked for may lie beyond the items, so the grid goes on through
// the empty part of the window.
void DrawGrid(WndState* s, CDC& dc, int firstRow, int lastRow)
{
    LvData& d = Lv(s)->d;
    const QRect client = ClientQRect(s);
    const int hh = HeaderHeight(s);
    const int ih = ItemHeight(s);
    const int right = std::max(client.right() + 1, TotalWidth(d) - d.scrollX);
    CPen pen(PS_SOLID, 1, kGridColor);
    CPen* old = dc.SelectObject(&pen);
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = hh + (r - d.top + 1) * ih - 1;
        if (y >= client.bottom() + 1)
            break;
        dc.MoveTo(0, y);
        dc.LineTo(right, y);
    }
    for (int c = 0, x = -d.scrollX; c < int(d.columns.size()); ++c) {
        x += d.columns[size_t(c)].cx;
        // The last pixel of each column, which matches the divider the header draws at the same
        // offset.
        dc.MoveTo(x - 1, hh);
        dc.LineTo(x - 1, client.bottom() + 1);
    }
    dc.SelectObject(old);
}

void ListViewWidget::paintEvent(QPaintEvent* e)
{
    WndState* s = StateOfThis(this);
    if (!s)
        return;
    const HWND self = s->hwnd;
    // A painter may be supplied for this state; if not, a painter of the widget's own is opened
    // below.
    QPainter* painter = AcquirePainter(s);
    const bool acquired = painter != nullptr;
    std::unique_ptr<QPainter> own;
    if (!painter) {
        own = std::make_unique<QPainter>(this);
        painter = own.get();
    }
    {
        // The DC lives in this inner block, so it is gone before the painter it draws through is
        // ended or given back.
        CDC dc;
        BindDcToPainter(dc, painter, size(), s->font, {});
        const int hh = HeaderHeight(s);
        const QRect client = ClientQRect(s);
        const QRect rows(0, hh, client.width(), std::max(0, client.height() - hh));
        // Keeps rows from painting over the header. The right and bottom edges of a QRect belong
        // to the rectangle, while those of the clip do not, hence the added 1.
        dc.IntersectClipRect(rows.left(), rows.top(), rows.right() + 1, rows.bottom() + 1);
        const int ih = ItemHeight(s);
        // Measuring a row may have asked the parent, so the list is checked again before its data
        // is used.
        if ((s = StateOf(self))) {
            const int count = Count(s);
            // Only rows touched by the paint rectangle are drawn. If the rectangle starts over the
            // header the difference is negative and could give a row before top, so top is the
            // lower limit.
            const int first = std::max(d.top + (e->rect().top() - hh) / ih, d.top);
            const int last = std::min(count - 1, d.top + (e->rect().bottom() - hh) / ih);
            const bool focused = hasFocus();
            const bool showSel = focused || (s->style & LVS_SHOWSELALWAYS);
            for (int i = first; i <= last && s; ++i) {
                if (OwnerDraw(s)) {
                    // The parent may alter clip, pens or transformation while drawing the item;
                    // saving and restoring confines that to this row.
                    painter->save();
                    DRAWITEMSTRUCT dis;
                    dis.CtlType = ODT_LISTVIEW;
                    dis.CtlID = UINT(s->id);
                    dis.itemID = UINT(i);
                    dis.itemAction = ODA_DRAWENTIRE;
                    const UINT state = StateOfItem(s, i);
                    dis.itemState = ((state & LVIS_SELECTED) && showSel ? UINT(ODS_SELECTED) : 0u) |
                                    ((state & LVIS_FOCUSED) && focused ? UINT(ODS_FOCUS) : 0u);
                    dis.hwndItem = self;
                    // Each owner-drawn row gets a new DC, so objects or colours the parent leaves
                    // selected don't carry over to the next row.
                    CDC itemDc;
                    BindDcToPainter(itemDc, painter, size(), s->font, {});
                    itemDc.IntersectClipRect(rows.left(), rows.top(), rows.right() + 1, rows.bottom() + 1);
                    dis.hDC = &itemDc;
                    dis.rcItem = FromQRect(RowRect(s, i));
                    dis.itemData = OwnerData(s) ? 0 : ULONG_PTR(d.rows[size_t(i)].param);
                    SendMessage(::GetParent(self), WM_DRAWITEM, WPARAM(s->id), reinterpret_cast<LPARAM>(&dis));
                    painter->restore();
                } else {
                    DrawRowDefault(s, dc, i, focused);
                }
                // Drawing a row can run the parent's code; a list closed there ends the loop
                // through the null state.
                s = StateOf(self);
            }
            // Drawn after the rows, because their background fill would cover the lines.
            if (s && (d.exStyle & LVS_EX_GRIDLINES) && (s->style & LVS_TYPEMASK) == LVS_REPORT)
                DrawGrid(s, dc, d.top, d.top + rows.height() / ih + 1);
        }
    }
    // Ends the widget's own painter first; a painter that came from AcquirePainter is then handed
    // back, whatever happened in between.
    own.reset();
    if (WndState* again = StateOfAny(self); again && acquired)
        ReleasePainter(again);
}

void ListViewWidget::resizeEvent(QResizeEvent*)
{
    if (WndState* s = StateOfThis(this))
        UpdateLayout(s);
}

void ListViewWidget::mousePressEvent(QMouseEvent* e)
{
    if (WndState* s = StateOfThis(this); s && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        ButtonDown(s, e->button() == Qt::RightButton, MouseFlagsOf(e), e->position().toPoint(), false);
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (WndState* s = StateOfThis(this); s && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        ButtonUp(s, e->button() == Qt::RightButton, MouseFlagsOf(e), e->position().toPoint());
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (WndState* s = StateOfThis(this); s && e->button() == Qt::LeftButton)
        ButtonDown(s, false, MouseFlagsOf(e), e->position().toPoint(), true);
}

void ListViewWidget::keyPressEvent(QKeyEvent* e)
{
    WndState* s = StateOfThis(this);
    MSG m;
    if (!s || !KeyMessageFromEvent(e, s->hwnd, m)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Keys the list uses itself stop here. The others go on to type-ahead if they produce text,
    // and are ignored for the parent widget to take when Ctrl or Alt is held.
    if (KeyDown(s, int(m.wParam)))
        return;
    if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        e->ignore();
        return;
    }
    // KeyDown notified the parent, so the state is looked up once more.
    if ((s = StateOfThis(this)))
        TypeChar(s, FromQt(e->text().left(1)));
}

void ListViewWidget::wheelEvent(QWheelEvent* e)
{
    if (WndState* s = StateOfThis(this))
        Wheel(s, e->angleDelta().y());
    // Accepted even at the end of the list, so the wheel does not start to scroll a widget around
    // it.
    e->accept();
}

// ---- header --------------------------------------------------------------------------

/// The header item whose right edge lies under \p x (for tracking), else -1.
int DividerAt(const LvData& d, int x)
{
    int found = -1;
    for (int c = 0, right = -d.scrollX; c < int(d.columns.size()); ++c) {
        right += d.columns[size_t(c)].cx;
        // With widths 100 and 50 and a scroll offset of 20, the edges lie at 80 and 130 and can be
        // caught from 76 to 84 and from 126 to 134.
        if (x >= right - kDividerGrip && x <= right + kDividerGrip)
            found = c;   // the last one wins: zero-width columns stay reachable from the left
    }
    return found;
}

// The left edge belongs to a column and the right one does not, so each x has at most one column
// and a column of width 0 is not found.
int HeaderItemAt(const LvData& d, int x)
{
    for (int c = 0, left = -d.scrollX; c < int(d.columns.size()); ++c) {
        const int w = d.columns[size_t(c)].cx;
        if (x >= left && x < left + w)
            return c;
        left += w;
    }
    return -1;
}

// Sends a header notification to the list, which passes it on through HeaderNotify. Both
// structures live on the stack, so a receiver must not keep pointers to them. The answer matters
// while tracking: non-zero refuses the step.
LRESULT NotifyHeader(WndState* hs, UINT code, int item, int width)
{
    HDITEM hi;
    hi.mask = HDI_WIDTH;
    hi.cxy = width;
    NMHEADER nm;
    nm.iItem = item;
    nm.pitem = &hi;
    nm.hdr.hwndFrom = hs->hwnd;
    nm.hdr.idFrom = UINT_PTR(hs->id);
    nm.hdr.code = code;
    return SendMessage(::GetParent(hs->hwnd), WM_NOTIFY, WPARAM(hs->id), reinterpret_cast<LPARAM>(&nm));
}

void HeaderWidget::paintEvent(QPaintEvent*)
{
    WndState* hs = StateOfThis(this);
    WndState* ls = ListOfHeader(hs);
    if (!hs || !ls)
        return;
    const LvData& d = Lv(ls)->d;
    QPainter p(this);
    CDC dc;
    BindDcToPainter(dc, &p, size(), hs->font, {});
    CRect all(0, 0, width(), height());
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    CPen line(PS_SOLID, 1, kHeaderLine);
    CPen* oldPen = dc.SelectObject(&line);
    int x = -d.scrollX;
    for (int c = 0; c < int(d.columns.size()); ++c) {
        const LvColumn& col = d.columns[size_t(c)];
        CRect r(x, 0, x + col.cx, height() - 1);
        // The pressed colour wins over the hover colour, and hovering is not shown while a divider
        // is dragged.
        if (c == pressed)
            dc.FillSolidRect(&r, RGB(0xBC, 0xDE, 0xF7));
        else if (c == hot && tracking < 0)
            dc.FillSolidRect(&r, RGB(0xD9, 0xEA, 0xFC));
        CRect text = r;
        text.DeflateRect(kTextPad, 0);
        if (col.headerFmt & (HDF_SORTUP | HDF_SORTDOWN)) {
            // The arrow sits 4 pixels left and right of mx. In a header 24 high, HDF_SORTUP has
            // its base at y 14 and its tip at 10; HDF_SORTDOWN mirrors this.
            const int mx = text.right - 4, my = height() / 2;
            const int dir = (col.headerFmt & HDF_SORTUP) ? -1 : 1;
            POINT tri[3] = {{mx - 4, my - 2 * dir}, {mx + 4, my - 2 * dir}, {mx, my + 2 * dir}};
            CBrush arrow(RGB(0x60, 0x60, 0x60));
            CBrush* oldBrush = dc.SelectObject(&arrow);
            // The arrow is filled without an outline. Afterwards the line pen has to be selected
            // again, because the dividers below need it.
            dc.SelectStockObject(NULL_PEN);
            dc.Polygon(tri, 3);
            dc.SelectObject(oldBrush);
            dc.SelectObject(&line);
            // Leaves room for the arrow, so a long title ends in an ellipsis before it.
            text.right -= 12;
        }
        dc.DrawText(col.title, &text, UINT(DrawFlagsOf(col.fmt)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.MoveTo(x + col.cx - 1, 2);
        dc.LineTo(x + col.cx - 1, height() - 3);
        x += col.cx;
    }
    dc.MoveTo(0, height() - 1);
    dc.LineTo(width(), height() - 1);
    dc.SelectObject(oldPen);
}

void HeaderWidget::mousePressEvent(QMouseEvent* e)
{
    WndState* hs = StateOfThis(this);
    WndState* ls = ListOfHeader(hs);
    if (!hs || !ls || e->button() != Qt::LeftButton)
        return;
    const HWND self = hs->hwnd;
    const LvData& d = Lv(ls)->d;
    const int x = int(e->position().x());
    const int divider = DividerAt(d, x);
    if (divider >= 0) {
        const int width = d.columns[size_t(divider)].cx;
        // The parent can forbid resizing this column, and the header may be gone after asking; in
        // both cases no drag begins.
        if (NotifyHeader(hs, HDN_BEGINTRACKA, divider, width) == 0 && StateOf(self)) {
            tracking = divider;
            // With a column from 100 to 150 grabbed at 148 this is 98, and moving the mouse to 180
            // gives a width of 82. The offset from the edge is kept, so the divider does not jump
            // to the mouse.
            trackStart = x - width;
        }
        return;
    }
    if (!(ls->style & LVS_NOSORTHEADER)) {
        // The click is reported on release; until then the column is only shown as pressed.
        pressed = HeaderItemAt(d, x);
        update();
    }
}

void HeaderWidget::mouseMoveEvent(QMouseEvent* e)
{
    WndState* hs = StateOfThis(this);
    WndState* ls = ListOfHeader(hs);
    if (!hs || !ls)
        return;
    const HWND self = hs->hwnd;
    const HWND list = ls->hwnd;
    const int x = int(e->position().x());
    if (tracking >= 0) {
        // Dragging past the column's left edge stops at width 0.
        const int width = std::max(0, x - trackStart);
        if (NotifyHeader(hs, HDN_TRACKA, tracking, width) == 0 && StateOf(self)) {
            // The list and the header are looked up by handle after each step that can call
            // foreign code, since either may have been closed.
            if (WndState* l = StateOf(list)) {
                const int column = tracking;
                SetColumnWidth(l, column, width);
                if (StateOf(self))
                    NotifyHeader(StateOf(self), HDN_ITEMCHANGEDA, column, width);
            }
        }
        return;
    }
    const LvData& d = Lv(ls)->d;
    setCursor(DividerAt(d, x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    const int over = (ls->style & LVS_NOSORTHEADER) ? -1 : HeaderItemAt(d, x);
    if (over != hot) {
        hot = over;
        update();
    }
}

void HeaderWidget::mouseReleaseEvent(QMouseEvent* e)
{
    WndState* hs = StateOfThis(this);
    WndState* ls = ListOfHeader(hs);
    if (!hs || !ls || e->button() != Qt::LeftButton)
        return;
    if (tracking >= 0) {
        const int column = tracking;
        // Reset before the notification, so a handler that makes the header act again finds the
        // drag finished.
        tracking = -1;
        NotifyHeader(hs, HDN_ENDTRACKA, column, Lv(ls)->d.columns[size_t(column)].cx);
        return;
    }
    const int was = pressed;
    pressed = -1;
    update();
    // A click counts only if the button is released over the column that was pressed; moving off
    // it first cancels the click.
    if (was >= 0 && was == HeaderItemAt(Lv(ls)->d, int(e->position().x())))
        NotifyHeader(hs, HDN_ITEMCLICKA, was, Lv(ls)->d.columns[size_t(was)].cx);
}

// A double click on a divider is reported for fitting the column; anywhere else it acts as another
// press, so quick clicks on a title are not lost.
void HeaderWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    WndState* hs = StateOfThis(this);
    WndState* ls = ListOfHeader(hs);
    if (!hs || !ls || e->button() != Qt::LeftButton)
        return;
    const int divider = DividerAt(Lv(ls)->d, int(e->position().x()));
    if (divider >= 0)
        NotifyHeader(hs, HDN_DIVIDERDBLCLICKA, divider, Lv(ls)->d.columns[size_t(divider)].cx);
    else
        mousePressEvent(e);
}

/// What the list does with its header's notifications; passed on to its parent too.
LRESULT HeaderNotify(WndState* s, NMHDR* nm)
{
    const HWND self = s->hwnd;
    // The parent hears the header's notification before the list acts on it, and its answer to
    // tracking goes back to the header, where non-zero refuses the drag.
    const LRESULT parentAnswer = SendMessage(::GetParent(self), WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm));
    if (!(s = StateOf(self)))
        return parentAnswer;
    auto* hn = reinterpret_cast<NMHEADER*>(nm);
    switch (nm->code) {
    case HDN_ITEMCLICKA: {
        // The parent also gets the click in list-view form, with the column in iSubItem and no
        // item.
        NMLISTVIEW lv;
        lv.iItem = -1;
        lv.iSubItem = hn->iItem;
        Notify(s, LVN_COLUMNCLICK, &lv.hdr);
        return 0;
    }
    case HDN_DIVIDERDBLCLICKA:
        SetColumnWidth(s, hn->iItem, LVSCW_AUTOSIZE_USEHEADER);
        return 0;
    default: return parentAnswer;
    }
}

LRESULT HeaderMessage(WndState* hs, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    *handled = true;
    // The header has no columns of its own, so without its list it reports none and refuses to
    // read or write an item.
    WndState* ls = ListOfHeader(hs);
    switch (msg) {
    case HDM_GETITEMCOUNT: return ls ? LRESULT(Lv(ls)->d.columns.size()) : 0;
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!ls || !r || int(w) < 0 || int(w) >= int(Lv(ls)->d.columns.size()))
            return FALSE;
        const LvData& d = Lv(ls)->d;
        const int left = ColumnLeft(d, int(w)) - d.scrollX;
        *r = CRect(left, 0, left + d.columns[w].cx, hs->widget ? hs->widget->height() : 0);
        return TRUE;
    }
    case HDM_GETITEM:
    case HDM_SETITEM: {
        auto* hi = reinterpret_cast<HDITEM*>(l);
        if (!ls || !hi || int(w) < 0 || int(w) >= int(Lv(ls)->d.columns.size()))
            return FALSE;
        LvColumn& c = Lv(ls)->d.columns[w];
        if (msg == HDM_GETITEM) {
            if (hi->mask & HDI_WIDTH)
                hi->cxy = c.cx;
            // The format is put together from the column's alignment and the separately kept sort
            // arrow; SETITEM below splits it the same way, so other format bits of the list column
            // survive.
            if (hi->mask & HDI_FORMAT)
                hi->fmt = (c.fmt & LVCFMT_JUSTIFYMASK) | c.headerFmt | HDF_STRING;
            if (hi->mask & HDI_TEXT)
                CopyOut(c.title, hi->pszText, hi->cchTextMax);
            if (hi->mask & HDI_ORDER)
                hi->iOrder = int(w);
            return TRUE;
        }
        if ((hi->mask & HDI_TEXT) && hi->pszText)
            c.title = hi->pszText;
        if (hi->mask & HDI_FORMAT) {
            c.fmt = (c.fmt & ~LVCFMT_JUSTIFYMASK) | (hi->fmt & HDF_JUSTIFYMASK);
            // Replaces both arrow bits, so a format without them removes the arrow.
            c.headerFmt = hi->fmt & (HDF_SORTUP | HDF_SORTDOWN);
        }
        if (hi->mask & HDI_WIDTH)
            SetColumnWidth(ls, int(w), hi->cxy);
        if (hs->widget)
            hs->widget->update();
        return TRUE;
    }
    default: *handled = false; return 0;
    }
}

}  // namespace

// ---- entries of the layer -------------------------------------------------------------

QWidget* MakeListViewWidget(WndState* s, QWidget* parent, HostBase** host)
{
    if (s->kind == WndKind::Header) {
        auto* h = new HostWidget<HeaderWidget>(parent);
        // The header never takes the keyboard focus, so a click on a title leaves it where it was.
        h->setFocusPolicy(Qt::NoFocus);
        *host = h;
        return h;
    }
    auto* w = new HostWidget<ListViewWidget>(parent);
    // Qt does not clear the widget before painting; the row painting and WM_ERASEBKGND supply the
    // background.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    *host = w;
    return w;
}

void ApplyListViewStyle(WndState* s)
{
    ListViewWidget* w = Lv(s);
    if (!w)
        return;
    w->setFocusPolicy(FocusPolicyOf(s));
    w->d.itemHeight = 0;   // owner drawing or not: measured again
    // Created when the style first needs it; if the style later hides the header, UpdateLayout
    // just makes it invisible.
    if (ShowsHeader(s))
        EnsureHeader(s);
    if (StateOf(s->hwnd))
        UpdateLayout(s);
}

LRESULT ListViewMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled)
{
    // Both window kinds enter here. A false handled flag tells the caller that the message was not
    // dealt with, and the returned value then means nothing.
    if (s->kind == WndKind::Header)
        return HeaderMessage(s, msg, w, l, handled);
    *handled = true;
    ListViewWidget* lw = Lv(s);
    if (!lw) {
        *handled = false;
        return 0;
    }
    LvData& d = lw->d;
    switch (msg) {
    // ---- window messages ----
    case WM_SETFONT: {
        // A null font falls back to the default one. The header gets the same font, and the row
        // height is measured again because it depends on it.
        auto font = SharedGdi(reinterpret_cast<HFONT>(w));
        s->font = font ? font : DefaultGuiFont();
        lw->setFont(s->font->font);
        if (WndState* hs = StateOf(d.header)) {
            hs->font = s->font;
            if (hs->widget)
                hs->widget->setFont(s->font->font);
        }
        d.itemHeight = 0;
        UpdateLayout(s);
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        d.itemHeight = 0;   // owner-drawn lists ask their row height again
        UpdateLayout(s);
        return 0;
    case WM_SIZE:
        UpdateLayout(s);
        return 0;
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(w);
        if (dc) {
            const CRect r(0, 0, lw->width(), lw->height());
            dc->FillSolidRect(&r, d.bk);
        }
        return 1;
    }
    // Asks for arrow keys and characters, which the list needs for moving the focus and for
    // type-ahead.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL:
    case WM_HSCROLL: Scroll(s, msg, LOWORD(w), HIWORD(w)); return 0;
    case WM_MOUSEWHEEL: Wheel(s, short(HIWORD(w))); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ButtonDown(s, msg == WM_RBUTTONDOWN, UINT(w), QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)), false); return 0;
    case WM_LBUTTONDBLCLK: ButtonDown(s, false, UINT(w), QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)), true); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: ButtonUp(s, msg == WM_RBUTTONUP, UINT(w), QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); return 0;
    case WM_KEYDOWN: KeyDown(s, int(w)); return 0;
    case WM_CHAR: TypeChar(s, CString(char(w), 1)); return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(l);
        // Only notifications from the list's own header are taken; those from other children are
        // left unhandled.
        if (nm && nm->hwndFrom == d.header)
            return HeaderNotify(s, nm);
        *handled = false;
        return 0;
    }
    // ---- list-view messages ----
    case LVM_GETBKCOLOR: return LRESULT(d.bk);
    case LVM_SETBKCOLOR: d.bk = COLORREF(l); lw->update(); return TRUE;
    case LVM_GETTEXTCOLOR: return LRESULT(d.text);
    case LVM_SETTEXTCOLOR: d.text = COLORREF(l); lw->update(); return TRUE;
    case LVM_GETTEXTBKCOLOR: return LRESULT(d.textBk);
    case LVM_SETTEXTBKCOLOR: d.textBk = COLORREF(l); lw->update(); return TRUE;
    case LVM_GETIMAGELIST: return int(w) >= 0 && int(w) < 3 ? reinterpret_cast<LRESULT>(d.images[w]) : 0;
    case LVM_SETIMAGELIST: {
        if (int(w) < 0 || int(w) >= 3)
            return 0;
        HIMAGELIST old = d.images[w];
        d.images[w] = reinterpret_cast<HIMAGELIST>(l);
        // Rows grow with the height of the pictures, so a new image list means measuring again.
        d.itemHeight = 0;
        UpdateLayout(s);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(s);
    case LVM_SETITEMCOUNT: return SetItemCount(s, int(w));
    case LVM_GETITEM: return GetItemFields(s, reinterpret_cast<LVITEM*>(l));
    case LVM_SETITEM: return SetItemFields(s, reinterpret_cast<const LVITEM*>(l));
    case LVM_INSERTITEM: return InsertItemAt(s, reinterpret_cast<const LVITEM*>(l));
    case LVM_DELETEITEM: return DeleteItemAt(s, int(w));
    case LVM_DELETEALLITEMS: return DeleteAllItems(s);
    case LVM_GETNEXTITEM: return GetNextItem(s, int(w), UINT(l));
    case LVM_FINDITEM: return FindItem(s, int(w), reinterpret_cast<const LVFINDINFO*>(l));
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        // On entry, left holds the LVIR_ code of the wanted part; it is read before the rectangle
        // is overwritten.
        if (!r || !ValidItem(s, int(w)))
            return FALSE;
        *r = FromQRect(CellRect(s, int(w), 0, int(r->left)));
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r || !ValidItem(s, int(w)) || r->top < 0 || (r->top > 0 && r->top >= LONG(d.columns.size())))
            return FALSE;
        // Here top brings in the subitem and left the code; both are copied first, as the result
        // goes into the same structure.
        const int sub = int(r->top);
        const int code = int(r->left);
        *r = FromQRect(sub == 0 && code == LVIR_BOUNDS ? RowRect(s, int(w)) : CellRect(s, int(w), sub, code));
        return TRUE;
    }
    case LVM_GETSTRINGWIDTH: return l ? TextWidth(s, CString(reinterpret_cast<LPCSTR>(l))) : 0;
    case LVM_HITTEST: return HitTestAt(s, reinterpret_cast<LVHITTESTINFO*>(l), false);
    case LVM_SUBITEMHITTEST: return HitTestAt(s, reinterpret_cast<LVHITTESTINFO*>(l), true);
    case LVM_ENSUREVISIBLE: EnsureVisibleItem(s, int(w), l != 0); return ValidItem(s, int(w));
    case LVM_SCROLL: {
        const int dy = int(l);
        // Pixels become whole rows: with rows of 20, a distance of 50 scrolls 2 rows, and 5 or -5
        // still scrolls one row, so a small request is not lost.
        int rows = dy / ItemHeight(s);
        if (dy != 0 && rows == 0)
            rows = dy > 0 ? 1 : -1;
        SetTop(s, d.top + rows);
        SetScrollX(s, d.scrollX + int(w));
        return TRUE;
    }
    case LVM_REDRAWITEMS:
        // Limited to rows that can be seen, so a range over the whole of a long list stays cheap.
        for (int i = std::max(int(w), d.top); i <= int(l) && i <= d.top + PerPage(s) + 1; ++i)
            RedrawRow(s, i);
        return TRUE;
    case LVM_UPDATE: lw->update(); return TRUE;
    case LVM_GETCOLUMN: return ColumnFields(s, int(w), reinterpret_cast<LVCOLUMN*>(l), false);
    case LVM_SETCOLUMN: return ColumnFields(s, int(w), reinterpret_cast<LVCOLUMN*>(l), true);
    case LVM_INSERTCOLUMN: return InsertColumnAt(s, int(w), reinterpret_cast<const LVCOLUMN*>(l));
    case LVM_DELETECOLUMN: return DeleteColumnAt(s, int(w));
    case LVM_GETCOLUMNWIDTH: return int(w) >= 0 && int(w) < int(d.columns.size()) ? d.columns[w].cx : 0;
    // The width comes as 16 bits; going through short turns 65535 back into -1, which the
    // automatic widths need.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(s, int(w), int(short(LOWORD(l))));
    case LVM_GETHEADER:
        EnsureHeader(s);
        return StateOf(s->hwnd) ? reinterpret_cast<LRESULT>(Lv(s)->d.header) : 0;
    case LVM_GETVIEWRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r)
            return FALSE;
        // The rectangle around all rows, shifted by scrolling: under a header of 25 with rows of
        // 20 and top 10, it starts at y -175.
        const int hh = HeaderHeight(s), ih = ItemHeight(s);
        *r = CRect(-d.scrollX, hh - d.top * ih, TotalWidth(d) - d.scrollX, hh + (Count(s) - d.top) * ih);
        return TRUE;
    }
    case LVM_GETTOPINDEX: return d.top;
    case LVM_GETCOUNTPERPAGE: return PerPage(s);
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(l);
        // An index of -1 reaches ChangeState as it is and changes every item.
        return it ? ChangeState(s, int(w), it->state, it->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE: return StateOfItem(s, int(w)) & UINT(l);
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(l);
        if (!it)
            return 0;
        return CopyOut(CellText(s, int(w), it->iSubItem, nullptr), it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(l);
        if (!it || OwnerData(s) || !ValidItem(s, int(w)))
            return FALSE;
        if (it->iSubItem < 0 || (it->iSubItem > 0 && it->iSubItem >= int(d.columns.size())))
            return FALSE;
        PutText(d.rows[w], it->iSubItem, it->pszText);
        RedrawRow(s, int(w));
        return TRUE;
    }
    case LVM_SORTITEMS: return SortRows(s, reinterpret_cast<PFNLVCOMPARE>(l), LPARAM(w), false);
    case LVM_SORTITEMSEX: return SortRows(s, reinterpret_cast<PFNLVCOMPARE>(l), LPARAM(w), true);
    case LVM_GETSELECTEDCOUNT: return SelectedCount(s);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = d.exStyle;
        // A mask of 0 means the new value replaces the whole style; otherwise just the masked bits
        // change.
        const DWORD mask = w ? DWORD(w) : 0xFFFFFFFF;
        d.exStyle = (d.exStyle & ~mask) | (DWORD(l) & mask);
        d.itemHeight = 0;
        UpdateLayout(s);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return LRESULT(d.exStyle);
    case LVM_GETSELECTIONMARK: return d.mark;
    case LVM_SETSELECTIONMARK: {
        const int old = d.mark;
        // An index outside the list clears the mark.
        d.mark = ValidItem(s, int(l)) ? int(l) : -1;
        return old;
    }
    default: *handled = false; return 0;
    }
}

// ---- CListCtrl --------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysListView32", "", dwStyle, rect, pParentWnd, nID);
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return nImageList >= 0 && nImageList < 3 ? m_imageLists[nImageList] : nullptr;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    if (nImageListType < 0 || nImageListType >= 3)
        return nullptr;
    CImageList* old = m_imageLists[nImageListType];
    // The object is remembered for GetImageList, while the window receives only the handle as it
    // is now. An image list that is created anew later has to be set again, and it must outlive
    // its use here.
    m_imageLists[nImageListType] = pImageList;
    SendMessage(LVM_SETIMAGELIST, WPARAM(nImageListType),
                reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr));
    return old;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEM it;
    it.mask = nMask;
    it.iItem = nItem;
    it.iSubItem = nSubItem;
    // The field is not const because the same structure also serves for reading; setting an item
    // does not write to the text.
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.iImage = nImage;
    it.state = nState;
    it.stateMask = nStateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

// Returns 0 when the item does not exist, which can't be told apart from stored data of 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, LPARAM(dwData));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM it;
    it.state = nState;
    it.stateMask = nMask;
    return SetItemState(nItem, &it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    LVITEM it;
    it.iSubItem = nSubItem;
    CString text;
    it.cchTextMax = 1024;
    // The 1024 characters include the terminator, so longer texts are cut to 1023; the returned
    // length then sets the string's size.
    it.pszText = text.GetBuffer(it.cchTextMax);
    const int n = int(SendMessage(LVM_GETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&it)));
    text.ReleaseBuffer(n);
    return text;
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM it;
    it.iSubItem = nSubItem;
    it.pszText = lpszText;
    it.cchTextMax = nLen;
    return int(SendMessage(LVM_GETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&it)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM it;
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPSTR>(lpszText);
    return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&it)));
}

// A position is the index plus 1, so that null can mean no selected item while row 0 is still a
// valid position.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int i = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 1));
}

// Returns the item at pos and moves pos to the next selected one. With rows 2 and 5 selected, the
// calls return 2 and then 5, after which pos is null. The position must not be null on entry. The
// next item is looked up before returning, so the caller may unselect the returned one.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int i = int(reinterpret_cast<intptr_t>(pos)) - 1;
    const int next = GetNextItem(i, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return i;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (!lpRect)
        return FALSE;
    // The rectangle carries the requested part to the window in its left field, as LVM_GETITEMRECT
    // expects.
    lpRect->left = LONG(nCode);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    ref.top = iSubItem;
    ref.left = nArea;
    return BOOL(SendMessage(LVM_GETSUBITEMRECT, WPARAM(iItem), reinterpret_cast<LPARAM>(&ref)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // Asking for the header creates it if the list has none yet.
    const HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return static_cast<CHeaderCtrl*>(CWnd::FromHandle(h));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM it;
    it.mask = nMask;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.state = nState;
    it.stateMask = nStateMask;
    it.iImage = nImage;
    it.lParam = lParam;
    return InsertItem(&it);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info;
    info.pt = pt;
    const int i = HitTest(&info);
    // The flags are given out even for a miss, when the index is -1.
    if (pFlags)
        *pFlags = info.flags;
    return i;
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = const_cast<LPSTR>(lpszColumnHeading);
    col.fmt = nFormat;
    // A value of -1 leaves the field out of the mask: the width then stays at 0 and the subitem
    // number becomes the column's position.
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

// Empty on purpose for lists that draw themselves; a derived class for an owner-drawn list
// overrides these two, and an unchanged MeasureItem keeps the height that ItemHeight proposed.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Brings the draw and measure requests the list sends to its parent back to the control's own
// virtual methods. TRUE marks them as handled without setting a result; everything else goes to
// the base class.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
