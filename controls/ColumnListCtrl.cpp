/*
 * Draws a list in which columns are selected instead of rows, and keeps the selection in
 * m_selectedColumn and m_selectedLine rather than in the list view. A click goes through ColumnAt
 * to one of the two, repaints what it changed and posts the selected line to the parent. DrawItem
 * colours the cells and OnEraseBkgnd the area around them from the same members, so the colours of
 * the selected column and of column 0 have to agree in both.
 */
#include "controls/ColumnListCtrl.h"

#include <algorithm>

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(CColumnListCtrl, CNewListCtrl2)
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// COLORREF holds blue, green and red from the high byte down: 0xFFE0D6 is RGB(214, 224, 255), a
// light blue.
constexpr COLORREF kColumnColors[8] = {0xF5F5F5, 0xFFE0D6, 0xE0FFD6, 0xC2FFFF, 0xD6D6FF, 0xFFD2E1, 0xEBEBEB, 0x6496F5};

UINT AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

int ColumnFormat(CListCtrl& list, int column)
{
    LVCOLUMN col{};
    col.mask = LVCF_FMT;
    return list.GetColumn(column, &col) ? col.fmt : LVCFMT_LEFT;
}

}  // namespace

CColumnListCtrl::CColumnListCtrl() = default;

COLORREF CColumnListCtrl::GetColumnColor(int index)
{
    return index >= 0 && index < 8 ? kColumnColors[index] : COLORREF(0xFFFFFF);
}

CRect CColumnListCtrl::ColumnStrip(int column) const
{
    CRect client;
    GetClientRect(&client);
    // Scrolling moves the strips left: at scroll position 50 with widths 80 and 120, column 1 runs
    // from 30 to 150.
    int left = -GetScrollPos(SB_HORZ);
    for (int c = 0; c < column; ++c)
        left += GetColumnWidth(c);
    return CRect(left, client.top, left + GetColumnWidth(column), client.bottom);
}

int CColumnListCtrl::ColumnAt(int x) const
{
    for (int c = 0; c < m_columnCount && c < kMaxColumns; ++c) {
        const CRect strip = ColumnStrip(c);
        if (x >= strip.left && x < strip.right)
            return c;
    }
    return -1;
}

void CColumnListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    if (row < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    if (!m_font.GetSafeHandle())
        CreateUiPointFont(m_font, 90, GetUiFontName());
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    dc->SelectObject(&m_font);
    dc->SetBkMode(TRANSPARENT);
    for (int c = 0; c < m_columnCount; ++c) {
        COLORREF back = c == 0 ? COLORREF(0xF8F8F8) : COLORREF(0xFFFFFF);
        COLORREF text = 0x3C3C3C;
        if (c == m_selectedColumn) {
            back = GetColumnColor(m_colorIndex);
            text = 0x1E1E1E;
        } else {
            if (row == m_selectedLine)
                back = GetHighlightColor(4);
            // Assigned columns stand out only in the rows below the selected line; the rows above
            // it turn grey. With no line selected (-1) neither test holds.
            if (c > 0 && m_selectedLine >= 0 && row > m_selectedLine && c < kMaxColumns && m_marks[c] != 0)
                text = 0x8C3214;
            else if (c > 0 && row < m_selectedLine)
                text = 0x787878;
        }
        CRect cell;
        GetSubItemRect(row, c, LVIR_LABEL, cell);
        dc->FillSolidRect(&cell, back);
        dc->SetTextColor(text);
        const CString label = " " + GetCellText(row, c) + " ";
        dc->DrawText(label, &cell,
                     AlignmentOf(ColumnFormat(*this, c)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc->RestoreDC(saved);
}

void CColumnListCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        SetFocus();
    const int oldColumn = m_selectedColumn, oldLine = m_selectedLine;
    // Each click starts without a column, so one in column 0 or right of the last column clears
    // the column selection; m_selectedLine stays unless a row in column 0 is hit.
    m_selectedColumn = -1;
    const int column = ColumnAt(point.x);
    if (column == 0) {
        const int row = HitTest(point);
        if (row >= 0)
            m_selectedLine = row;
    } else {
        m_selectedColumn = column;
    }
    if (m_selectedColumn == oldColumn && m_selectedLine == oldLine)
        return;
    // The selected line decides the text colours of the rows above and below it, so everything is
    // repainted; a column change touches only the old and the new strip.
    if (m_selectedLine != oldLine) {
        Invalidate();
    } else {
        if (oldColumn >= 0)
            InvalidateRect(ColumnStrip(oldColumn));
        if (m_selectedColumn >= 0)
            InvalidateRect(ColumnStrip(m_selectedColumn));
    }
    UpdateWindow();
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_LIST_SELCHANGE, WPARAM(m_selectedLine), LPARAM(GetDlgCtrlID()));
    // The list view's own item selection never follows the clicks.
}

BOOL CColumnListCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // White first for the part right of the last column; the strips then carry the column colours
    // below the last row too.
    pDC->FillSolidRect(&client, 0xFFFFFF);
    for (int c = 0; c < m_columnCount && c < kMaxColumns; ++c) {
        const CRect strip = ColumnStrip(c);
        const COLORREF color = c == m_selectedColumn ? GetColumnColor(m_colorIndex)
                               : c == 0            ? COLORREF(0xF8F8F8)
                                                   : COLORREF(0xFFFFFF);
        pDC->FillSolidRect(&strip, color);
    }
    return TRUE;
}
