#pragma once
// CReportCtrl: the owner-drawn view of a report (the report and totals
// pages, the manual's update notes). It paints the rows of its report model
// double-buffered with the columns measured from the texts, scrolls by whole
// rows (scroll bar and wheel), selects rows by mouse and arrow keys, posts
// its Enter command and opens its context menu at a right click; the same
// rows go into a print document with page breaks.
//
// The owner fills m_model (rows, values, colours, alignments), sets the
// colours and commands below and calls Refresh, or hands a built model to
// LoadModel. The control never changes the row texts.
#include <cstdint>

#include "evaluations/ReportDruck.h"
#include "evaluations/ReportModel.h"
#include "platform/Controls.h"

class CDC;
class CDruckDokument;

class CReportCtrl : public CButton
{
public:
    CReportCtrl() = default;

    /// Subclasses the owner-drawn button \p nID of \p parent and gives it the
    /// vertical scroll bar. FALSE when there is no such control.
    BOOL Attach(UINT nID, CWnd* parent);

    /// Appends a row with \p value (0: not selectable) and no colour; its index.
    int AddRow(const CString& text, int32_t value);
    /// Shows \p model: its rows, columns, colours and selection; lays out anew.
    void LoadModel(const CReportModel& model);
    /// Lays the table out when the rows changed in number, sets the scroll
    /// range and repaints at once. Does nothing before the window exists.
    void Refresh();
    /// Shows the lines of a text file (ANSI, UTF-8 or UTF-16) as rows of value
    /// 0. False when the file cannot be opened; the control is then empty.
    bool LoadFile(const char* path);

    /// Column widths and row heights for \p available width: pixels on
    /// screen, 0.1 mm with \p print. The total height; 0 without rows.
    int Layout(CArray<int>& widths, CArray<int>& heights, int available, bool print);
    /// The number of rows of normal height that do not fit; sets the bar.
    void UpdateScrollRange();
    /// Scrolls by \p rows (negative: up) and repaints.
    void ScrollBy(int rows);
    /// The selectable row at the client point; -1 when none.
    int HitTest(int x, int y) const;
    /// Whether \p row lies completely in the window.
    bool IsRowVisible(int row) const;
    void SelectPrevious();
    void SelectNext();
    /// Selects \p row (-1: none) and brings it into view; false when it
    /// cannot be selected (out of range or value 0).
    bool SelectRow(int row);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void DrawRow(int row, CDC& dc, const CRect& rect);
    /// Lays the rows into \p doc on A4 within the margins (millimetres) with
    /// the print header and \p title above them. Returns 1.
    int Print(CDruckDokument& doc, bool landscape, const CString& title, int left, int top, int right, int bottom);
    void PrintRow(int row, CDruckDokument& doc, const CArray<int>& widths, const RECT& rect);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int GetSelectedRow() const { return m_model.m_selected; }
    int GetFirstVisibleRow() const { return m_firstRow; }
    int GetScrollMax() const { return m_scrollMax; }
    /// The client rectangle \p row is painted in; false when it is not
    /// painted (out of range, above the first visible row or below the window).
    bool GetRowRect(int row, CRect& rect) const;
    /// Where the rows start: the client less 20 pixels left and right and 15
    /// at the top and bottom.
    CRect GetContentRect() const;
    const CArray<int>& GetColumnWidths() const { return m_widths; }

    CReportModel m_model;                       ///< rows, values, colours and columns
    COLORREF m_background = RGB(255, 255, 255); ///< also "<fill>" and "no colour" of a column
    COLORREF m_textColor = RGB(30, 30, 30);
    COLORREF m_lineColor = RGB(160, 160, 160);
    UINT m_contextMenuId = 0;                   ///< 0: no context menu
    int m_ownerDrawMenu = 0;                    ///< classic look: the menu is owner-drawn too
    UINT m_enterCommand = 0;                    ///< posted to the frame on Enter; 0: none
    int m_fontSize = 100;                       ///< tenths of a point

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    CReportMetrics ScreenMetrics(CDC& dc);
    void LayOutForScreen(CDC& dc, int available);
    void BringIntoView(int row);
    void SetFirstRow(int row);
    void Select(int row);
    void ShowContextMenu(CPoint client);
    COLORREF TagColor(COLORREF color) const;
    CReportDruckStil PrintStyle() const;

    CArray<int> m_widths;
    CArray<int> m_heights;
    int m_firstRow = 0;
    int m_scrollMax = 0;
    int m_rowHeight = 0;       ///< a row of the normal font, from the last screen layout
    bool m_inScrollRange = false;
};
