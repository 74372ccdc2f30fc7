/*
 * Shows a report model as a scrolling, selectable table painted on a subclassed button. Layout
 * happens on demand: m_heights that is empty, or differs in length from the row count, marks it as
 * outdated, and Refresh, UpdateScrollRange or DrawItem measures again. Painting, hit tests and the
 * visibility check all start at m_firstRow and add up the same heights, so they agree on where a
 * row lies. Mouse and arrow keys move m_selected in the model and treat rows of value 0 as not
 * selectable. Printing passes the same model to the functions of ReportDruck.
 */
#include "evaluations/ReportCtrl.h"

#include <algorithm>

#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ListSupport.h"
#include "controls/UiFonts.h"
#include "evaluations/DruckDokument.h"
#include "foundation/UiUtil.h"
#include "foundation/UniStdioFile.h"
#include "platform/Dc.h"
#include "platform/Menu.h"

BEGIN_MESSAGE_MAP(CReportCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {
constexpr int kAvailableMargin = 25;   // the available width is the client width less this
}  // namespace

BOOL CReportCtrl::Attach(UINT nID, CWnd* parent)
{
    if (!SubclassDlgItem(nID, parent))
        return FALSE;
    // The scroll bar is added at run time, so the dialog's button need not have the style.
    ModifyStyle(0, WS_VSCROLL);
    return TRUE;
}

// ---- rows ------------------------------------------------------------------------------

int CReportCtrl::AddRow(const CString& text, int32_t value)
{
    return m_model.AddRow(text, value);
}

void CReportCtrl::LoadModel(const CReportModel& model)
{
    m_model = model;
    // Another report with as many rows must not keep the old columns.
    m_heights.RemoveAll();
    m_widths.RemoveAll();
    Refresh();
}

void CReportCtrl::Refresh()
{
    if (!GetSafeHwnd())
        return;
    // The selection survives a refresh while its row still exists.
    if (m_model.m_selected >= m_model.GetRowCount())
        m_model.m_selected = -1;
    // Only the number of rows is compared. New texts in the same number of rows keep the old
    // column widths unless the heights are cleared first, as LoadModel does.
    if (m_heights.GetSize() != m_model.GetRowCount()) {
        CClientDC dc(this);
        CRect client;
        GetClientRect(&client);
        LayOutForScreen(dc, client.Width() - kAvailableMargin);
    }
    UpdateScrollRange();
    Invalidate(FALSE);
    UpdateWindow();
}

bool CReportCtrl::LoadFile(const char* path)
{
    // Cleared before the file is opened, so a failed open leaves an empty control and not the
    // previous report.
    m_model.Clear();
    m_heights.RemoveAll();
    m_widths.RemoveAll();
    CUniStdioFile file;
    const bool opened = file.Open(path, CUniStdioFile::modeRead | CUniStdioFile::typeText);
    if (opened) {
        CString line;
        while (file.ReadString(line)) {
            line.Remove('\r');
            line.Remove('\n');
            // With value 0 no line can be selected; SelectPrevious and SelectNext then find no
            // target.
            m_model.AddRow(line, 0);
        }
        file.Close();
    }
    // Runs after a failed open too, so that the emptied control is repainted.
    Refresh();
    return opened;
}

// ---- layout ----------------------------------------------------------------------------

CReportMetrics CReportCtrl::ScreenMetrics(CDC& dc)
{
    // Declared before SaveDC and destroyed after RestoreDC: a font must not be deleted while the
    // device context still has it selected.
    CFont normal, heading;
    CreateUiPointFont(normal, m_fontSize, nullptr, &dc);
    CreateUiPointFont(heading, m_fontSize + 20, nullptr, &dc);
    const int saved = dc.SaveDC();
    TEXTMETRIC tm{};
    dc.SelectObject(&heading);
    dc.GetTextMetrics(&tm);
    CReportMetrics m;
    // The gap comes from the heading font and serves both kinds of row: a digit 21 pixels high
    // gives 7, so a normal row grows by 7 and a heading by 3 + 7 = 10.
    m.extra = dc.GetTextExtent("0").cy / 3;
    m.headingHeight = tm.tmHeight + tm.tmExternalLeading + m.extra / 2 + m.extra;
    dc.SelectObject(&normal);
    dc.GetTextMetrics(&tm);
    m.rowHeight = tm.tmHeight + tm.tmExternalLeading + m.extra;
    m.charWidth = dc.GetTextExtent("0").cx;
    m.padding = 6;
    dc.RestoreDC(saved);
    return m;
}

void CReportCtrl::LayOutForScreen(CDC& dc, int available)
{
    const CReportMetrics m = ScreenMetrics(dc);
    m_rowHeight = m.rowHeight;
    LayoutReport(m_model, m, available, true, m_widths, m_heights);
}

int CReportCtrl::Layout(CArray<int>& widths, CArray<int>& heights, int available, bool print)
{
    // The print branch measures with a temporary document in the UI font. It leaves m_rowHeight
    // alone, because the scroll range is worked out from the screen's row height.
    if (print) {
        CDruckDokument doc;
        doc.m_fontFace = GetUiFontName();
        return LayoutReport(m_model, GetReportPrintMetrics(doc, m_fontSize), available, false, widths, heights);
    }
    // Before the window exists the device context is opened without one, so a layout can be had
    // early.
    CClientDC dc(GetSafeHwnd() ? this : nullptr);
    const CReportMetrics m = ScreenMetrics(dc);
    m_rowHeight = m.rowHeight;
    return LayoutReport(m_model, m, available, true, widths, heights);
}

CRect CReportCtrl::GetContentRect() const
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 15);
    return client;
}

// ---- scrolling -------------------------------------------------------------------------

void CReportCtrl::UpdateScrollRange()
{
    if (!GetSafeHwnd() || m_inScrollRange)
        return;
    m_inScrollRange = true;   // a bar that comes or goes resizes the client
    CRect view;
    GetClientRect(&view);
    view.DeflateRect(10, 10);
    // OnSize has emptied the heights by now; m_rowHeight must be current before the range is
    // worked out below.
    if (m_heights.GetSize() == 0 && m_model.GetRowCount() > 0) {
        CClientDC dc(this);
        LayOutForScreen(dc, view.Width() - kAvailableMargin);
    }
    const int r = std::max(1, m_rowHeight);
    const int rows = m_model.GetRowCount();
    // The rows that do not fit, rounded up, each taken as a normal row: 30 rows of 20 pixels in a
    // view of 405 give (600 + 19 - 405) / 20 = 10. Headings and blank rows differ from that
    // height, so the result is an estimate.
    m_scrollMax = std::max(0, (r * rows + r - 1 - int(view.Height())) / r);
    // The bar reaches the maximum itself, so a view scrolled to the end stays there.
    if (m_firstRow > m_scrollMax)
        m_firstRow = 0;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_scrollMax;
    // Windows lets the thumb go to nMax less (nPage - 1); a page of 1 makes m_scrollMax itself
    // reachable.
    info.nPage = 1;
    info.nPos = m_firstRow;
    SetScrollInfo(SB_VERT, &info, TRUE);
    m_inScrollRange = false;
}

void CReportCtrl::SetFirstRow(int row)
{
    // Without a change there is nothing to repaint, which matters while the thumb is dragged and
    // the same row is reported repeatedly.
    if (row == m_firstRow)
        return;
    m_firstRow = row;
    SetScrollPos(SB_VERT, m_firstRow, TRUE);
    Invalidate(FALSE);
    UpdateWindow();
}

void CReportCtrl::ScrollBy(int rows)
{
    if (m_scrollMax == 0)
        return;
    // Up to the maximum, as the bar's thumb goes: the last row comes into view.
    SetFirstRow(std::clamp(m_firstRow + rows, 0, m_scrollMax));
}

void CReportCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    switch (code) {
    case SB_LINEUP: ScrollBy(-1); break;
    case SB_LINEDOWN: ScrollBy(1); break;
    case SB_PAGEUP: ScrollBy(-3); break;
    case SB_PAGEDOWN: ScrollBy(3); break;
    case SB_THUMBPOSITION:
    // The thumb is followed while it moves, not only when it is released.
    case SB_THUMBTRACK: SetFirstRow(std::clamp(int(pos), 0, m_scrollMax)); break;
    default: break;
    }
}

BOOL CReportCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // With nothing to scroll the message is left to the default handling.
    if (m_scrollMax == 0)
        return BOOL(Default());
    // One notch away from the user is a delta of 120 and gives -1, one row up.
    ScrollBy(-delta / WHEEL_DELTA);
    return TRUE;
}

void CReportCtrl::OnSize(UINT, int, int)
{
    // The column widths depend on the client width, so the layout is dropped and made again. When
    // the change comes from UpdateScrollRange showing or hiding the bar, the nested call returns
    // at once and DrawItem does the layout.
    m_heights.RemoveAll();
    Default();
    UpdateScrollRange();
}

// ---- hit test and selection ------------------------------------------------------------

bool CReportCtrl::GetRowRect(int row, CRect& rect) const
{
    // Heights that do not match the rows would be read out of range, so an outdated layout gives
    // no rectangle.
    if (row < m_firstRow || row >= m_model.GetRowCount() || m_heights.GetSize() != m_model.GetRowCount())
        return false;
    CRect client;
    GetClientRect(&client);
    const CRect content = GetContentRect();
    int width = 0;
    for (int i = 0; i < m_widths.GetSize(); ++i)
        width += m_widths[i];
    int top = content.top;
    // The walk also takes in a row that starts above the window's lower edge and is cut off there.
    for (int r = m_firstRow; r < m_model.GetRowCount() && top < client.bottom; ++r) {
        if (r == row) {
            rect = CRect(content.left, top, content.left + width, top + m_heights[r]);
            return true;
        }
        top += m_heights[r];
    }
    return false;
}

int CReportCtrl::HitTest(int x, int y) const
{
    const CRect content = GetContentRect();
    if (x < content.left || x > content.right || m_heights.GetSize() != m_model.GetRowCount())
        return -1;
    CRect client;
    GetClientRect(&client);
    int top = content.top;
    for (int r = m_firstRow; r < m_model.GetRowCount() && top < client.bottom; ++r) {
        const int bottom = top + m_heights[r];
        // A point on the border belongs to the upper row, which is tested first: with the content
        // top at 15 and rows of 20, y = 35 hits the first row. A hit on a row of value 0 counts as
        // none.
        if (top <= y && y <= bottom)
            return m_model.GetValue(r) != 0 ? r : -1;
        top = bottom;
    }
    return -1;
}

bool CReportCtrl::IsRowVisible(int row) const
{
    if (row < m_firstRow)
        return false;
    // Without a layout nothing can be measured; true keeps BringIntoView from scrolling.
    if (m_heights.GetSize() == 0)
        return true;
    CRect client;
    GetClientRect(&client);
    // The rows that fit completely below the content top.
    int bottom = GetContentRect().top;
    int r = m_firstRow;
    while (r < m_heights.GetSize() && bottom + m_heights[r] <= client.bottom) {
        bottom += m_heights[r];
        ++r;
    }
    return row < r;
}

void CReportCtrl::BringIntoView(int row)
{
    // A row above the window becomes the first one. For a row below it the window moves down one
    // row at a time, until the row fits completely or m_scrollMax is reached.
    int first = m_firstRow;
    if (row < first)
        first = row;
    const int before = m_firstRow;
    m_firstRow = first;
    while (!IsRowVisible(row) && m_firstRow < m_scrollMax)
        ++m_firstRow;
    // Only the bar is moved here. Select repaints afterwards, so that position and selection
    // change in a single paint.
    if (m_firstRow != before)
        SetScrollPos(SB_VERT, m_firstRow, TRUE);
}

void CReportCtrl::Select(int row)
{
    m_model.m_selected = row;
    if (row >= 0)
        BringIntoView(row);
    Invalidate(FALSE);
    UpdateWindow();
}

bool CReportCtrl::SelectRow(int row)
{
    // -1 skips the value test because it clears the selection.
    if (row != -1 && m_model.GetValue(row) == 0)
        return false;
    Select(row);
    return true;
}

void CReportCtrl::SelectPrevious()
{
    const int selected = m_model.m_selected;
    if (selected <= 0)
        return;
    // The smaller of both numbers guards against a selection left over from a longer report. With
    // values 0, 0, 5, 0, 7 and row 4 selected, row 3 is passed over and row 2 chosen.
    for (int r = std::min(selected, m_model.GetRowCount()) - 1; r >= 0; --r) {
        if (m_model.GetValue(r) != 0) {
            Select(r);
            return;
        }
    }
    // No selectable row is left above, but headings may be: scrolling by one row brings them into
    // view.
    if (m_firstRow > 0)
        SetFirstRow(m_firstRow - 1);
}

void CReportCtrl::SelectNext()
{
    // Without a selection m_selected is -1, so the search begins at row 0.
    for (int r = m_model.m_selected + 1; r < m_model.GetRowCount(); ++r) {
        if (m_model.GetValue(r) != 0) {
            Select(r);
            return;
        }
    }
    // Text below the last selectable row can be reached this way.
    if (m_firstRow < m_scrollMax)
        SetFirstRow(m_firstRow + 1);
}

void CReportCtrl::OnLButtonDown(UINT, CPoint point)
{
    const int hit = HitTest(point.x, point.y);
    if (hit != m_model.m_selected) {
        // Set directly and not through Select, which could scroll the clicked row away from under
        // the mouse. A click beside the rows or on one of value 0 clears the selection.
        m_model.m_selected = hit;
        Invalidate(FALSE);
        UpdateWindow();
    }
    SetFocus();   // the arrow keys go on from the clicked row
    Default();
}

void CReportCtrl::OnRButtonDown(UINT, CPoint point)
{
    const int hit = HitTest(point.x, point.y);
    if (hit != m_model.m_selected) {
        m_model.m_selected = hit;
        Invalidate(FALSE);
        // Painted before the menu opens, so the user sees which row its commands will meet.
        UpdateWindow();
    }
    if (m_contextMenuId)
        ShowContextMenu(point);
    Default();
}

void CReportCtrl::ShowContextMenu(CPoint client)
{
    CPoint screen(client);
    ClientToScreen(&screen);
    // The menu's commands go to the top-level window, not to this control.
    CWnd* frame = GetTopLevelParent();
    if (GetDesignFlag(6) > 0 || m_ownerDrawMenu) {
        // The menu of the newer look: owner-drawn, 9 points, 16-pixel symbols,
        // its command states from the frame.
        TrackListContextMenu(m_contextMenuId, frame, false, screen);
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(m_contextMenuId))
        return;
    // A popup cannot be shown from a menu bar itself; the first submenu of the resource holds the
    // entries.
    if (CMenu* sub = menu.GetSubMenu(0))
        sub->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, frame);
}

BOOL CReportCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CButton::PreTranslateMessage(pMsg);
    switch (int(pMsg->wParam)) {
    case VK_RETURN:
        if (!m_enterCommand)
            break;
        // Posted, not sent: the command runs from the message loop after this call has returned,
        // so its handler may replace the report or close the window.
        if (CWnd* frame = GetTopLevelParent())
            frame->PostMessage(WM_COMMAND, m_enterCommand, 0);
        return TRUE;
    // TRUE ends the handling of the key; dialog navigation would otherwise use the arrows to move
    // the focus to another control.
    case VK_UP: SelectPrevious(); return TRUE;
    case VK_DOWN: SelectNext(); return TRUE;
    default: break;
    }
    return CButton::PreTranslateMessage(pMsg);
}

// ---- painting --------------------------------------------------------------------------

COLORREF CReportCtrl::TagColor(COLORREF color) const
{
    // Colours outside the list below are kept on a dark background as well.
    if (GetLuminance(m_background) >= 140)
        return color;
    // The dark tag colours cannot be read on a dark background: lighter kin.
    switch (color) {
    case RGB(192, 0, 0): return RGB(255, 150, 150);
    case RGB(0, 51, 153): return RGB(150, 190, 255);
    case RGB(0, 130, 20): return RGB(130, 220, 140);
    case RGB(70, 70, 70): return RGB(180, 180, 180);
    default: return color;
    }
}

void CReportCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Needed after a resize or when the owner changed the number of rows without calling Refresh.
    if (m_heights.GetSize() != m_model.GetRowCount())
        LayOutForScreen(*target, client.Width() - kAvailableMargin);

    // Everything is drawn into a bitmap and copied in one step. OnEraseBkgnd erases nothing, so
    // the fill below has to cover the whole client area.
    CDC dc;
    dc.CreateCompatibleDC(target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, m_background);
    const CRect content = GetContentRect();
    const int rows = m_model.GetRowCount();
    // The report may have become shorter since the last scroll; painting then starts at the top
    // again.
    if (m_firstRow >= rows)
        m_firstRow = 0;

    if (m_model.m_columnColors.GetSize() > 0 && rows > 0) {
        // The bands end with the last row that starts in the window.
        int top = content.top, end = content.top;
        for (int r = m_firstRow; r < rows && top < client.bottom; ++r) {
            top += m_heights[r];
            end = top;
        }
        const int bottom = std::min<int>(client.bottom, end);
        int left = content.left;
        for (int j = 0; j < m_widths.GetSize(); ++j) {
            const COLORREF c = j < m_model.m_columnColors.GetSize() ? m_model.m_columnColors[j] : m_background;
            // A band in the background colour would change nothing, and columns without a colour
            // of their own are given just that colour.
            if (c != m_background)
                dc.FillSolidRect(left, content.top, m_widths[j], bottom - content.top, c);
            left += m_widths[j];
        }
    }

    // Text must not paint its own background over the bands, row colours and selection.
    dc.SetBkMode(TRANSPARENT);
    int width = 0;
    for (int i = 0; i < m_widths.GetSize(); ++i)
        width += m_widths[i];
    // With the keys here the row they are on is framed: the selected row,
    // or the row Down would select while none is.
    int keyRow = -1;
    if (dis->itemState & ODS_FOCUS) {
        keyRow = m_model.m_selected;
        for (int r = 0; keyRow < 0 && r < rows; ++r)
            if (m_model.GetValue(r) != 0)
                keyRow = r;
    }
    int top = content.top;
    CRect keyRect;
    for (int r = m_firstRow; r < rows && top < client.Height(); ++r) {
        const CRect rect(content.left, top, content.left + width, top + m_heights[r]);
        // Drawn before the row's text, which would otherwise be covered by the fill.
        if (r == m_model.m_selected) {
            CPen pen(PS_SOLID, 1, m_model.m_selectionFrame);
            CBrush brush;
            brush.CreateSolidBrush(m_model.m_selectionFill);
            CPen* oldPen = dc.SelectObject(&pen);
            CBrush* oldBrush = dc.SelectObject(&brush);
            dc.Rectangle(rect.left - 3, rect.top, rect.right + 3, rect.bottom);
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
        DrawRow(r, dc, rect);
        if (r == keyRow)
            keyRect = CRect(rect.left - 5, rect.top - 1, rect.right + 5, rect.bottom + 1);   // around the selection's frame
        top += m_heights[r];
    }
    // Drawn after all rows, because the frame reaches one pixel into the neighbouring rows and
    // their fills would cut it.
    if (!keyRect.IsRectEmpty())
        DrawFocusFrame(&dc, keyRect, m_background);

    target->BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the device context, so it must be deselected first.
    dc.SelectObject(oldBitmap);
}

void CReportCtrl::DrawRow(int row, CDC& dc, const CRect& rect)
{
    const CString text = m_model.GetRow(row);
    if (row < 0 || row >= m_model.GetRowCount() || text.IsEmpty())
        return;
    // 1 stands for no colour, as it does in a list shorter than the rows.
    const COLORREF rowColor = row < m_model.m_rowColors.GetSize() ? m_model.m_rowColors[row] : 1;
    if (rowColor != 1)
        dc.FillSolidRect(&rect, rowColor);

    const CStringArray cells = m_model.GetCells(row);
    const int count = cells.GetSize();
    // A row may have more cells than there are measured columns; the surplus ones get width 0.
    auto widthOf = [this](int i) { return i >= 0 && i < m_widths.GetSize() ? m_widths[i] : 0; };
    int left = rect.left;
    for (int i = 0; i < count; ++i) {
        const CReportCell cell = ParseReportCell(cells[i]);
        int align = i < m_model.m_alignments.GetSize() ? m_model.m_alignments[i] : 0;
        int size = m_fontSize;
        // With the default size of 100 a heading is set in 120, 12 points, and a small cell in 80;
        // a heading wins when both are set.
        if (cell.m_heading)
            size += 20;
        else if (cell.m_small)
            size -= 20;

        CRect box(left, rect.top, left + widthOf(i), rect.bottom);
        // A lone cell has the whole table width and not just that of the first column.
        if (count == 1) {
            box = rect;
        } else if (cell.m_span && i < m_widths.GetSize() - 1) {
            // A spanning cell is centred over its own column and the next. The following cell is
            // still drawn at its usual place.
            box.right = left + widthOf(i) + widthOf(i + 1);
            align = 1;
        }
        // Covers the column's band and the row colour behind this cell.
        if (cell.m_fill)
            dc.FillSolidRect(&box, m_background);

        CFont font;
        if (cell.m_bold)
            CreateUiBoldPointFont(font, size, nullptr, &dc);
        else
            CreateUiPointFont(font, size, nullptr, &dc);
        CFont* oldFont = dc.SelectObject(&font);
        const int c = dc.GetTextExtent("0").cx;

        if (cell.m_line || cell.m_dotted) {
            CPen pen(cell.m_dotted ? PS_DOT : PS_SOLID, 1, m_lineColor);
            CPen* oldPen = dc.SelectObject(&pen);
            const int middle = (box.top + box.bottom) / 2;
            dc.MoveTo(box.left + c / 2, middle);
            dc.LineTo(box.right - c / 2, middle);
            dc.SelectObject(oldPen);
        } else if (!cell.m_text.IsEmpty()) {
            CRect textBox(box);
            if (align == 2) {
                // Keeps figures two digits clear of the next column; LayoutReport adds two
                // characters to right-aligned columns for this.
                textBox.right -= 2 * c;
                if (i > 0 && cells[i - 1].IsEmpty())
                    textBox.left -= widthOf(i - 1);   // runs into the empty neighbour
            }
            dc.SetTextColor(cell.m_hasColor ? TagColor(cell.m_color) : m_textColor);
            // The alignment goes in as a DrawText flag: 0 left, 1 centred, 2 right. DT_NOPREFIX
            // keeps an ampersand in the text visible.
            dc.DrawText(cell.m_text, &textBox, UINT(align) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        dc.SelectObject(oldFont);
        left += widthOf(i);
    }
}

// ---- printing --------------------------------------------------------------------------

CReportDruckStil CReportCtrl::PrintStyle() const
{
    // The screen's background and line colour are left out: paper stays white and PrintReportRow
    // has its own grey for lines.
    CReportDruckStil stil;
    stil.fontSize = m_fontSize;
    stil.textColor = m_textColor;
    stil.face = GetUiFontName();
    return stil;
}

int CReportCtrl::Print(CDruckDokument& doc, bool landscape, const CString& title, int left, int top, int right,
                       int bottom)
{
    // PrintReport puts header and title rows into m_model while it works and takes them out before
    // it returns.
    return PrintReport(m_model, doc, landscape, title, left, top, right, bottom, PrintStyle());
}

void CReportCtrl::PrintRow(int row, CDruckDokument& doc, const CArray<int>& widths, const RECT& rect)
{
    PrintReportRow(m_model, row, doc, widths, rect, PrintStyle());
}

void CReportCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    // DrawItem draws the key frame from the focus state, so the control must be painted again; the
    // same holds when the focus leaves.
    Invalidate(FALSE);
}

void CReportCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}
