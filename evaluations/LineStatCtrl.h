#pragma once
// CLineStatCtrl: the owner-drawn chart of the statistics page. Up to ten
// data sets (CStatDaten) of up to 100 values are drawn over a column axis
// of labels, as lines with round markers (style 0) or as grouped bars
// (style 2), with a value axis of eleven labels from the rounded range of
// all values. The style and the highlighted column come from the first set.
#include "evaluations/StatDaten.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"

class CDC;

class CLineStatCtrl : public CButton
{
public:
    static constexpr int kMaxSeries = 10;

    CLineStatCtrl();

    /// Returns all slots to their defaults; the count becomes 0.
    void ClearSeries();
    /// Copies \p daten into the next free slot; false when all ten are used.
    bool CopySeries(const CStatDaten& daten);
    int GetSeriesCount() const { return m_count; }
    const CStatDaten& GetSeries(int index) const { return m_daten[index]; }

    /// The value axis over all values: minimum and step of the eleven grid lines.
    void ComputeRange();
    /// Lays the plot out over \p r with the axis font selected into \p dc.
    void Layout(CDC* dc, const CRect& r);
    /// The point of value \p v in column \p column.
    CPoint ValueToPoint(double v, int column) const;
    /// The rectangle of the first set's value label of \p column, and its
    /// horizontal alignment (DT_LEFT, DT_CENTER or DT_RIGHT).
    CRect GetValueLabelRect(CDC* dc, int column, UINT& align) const;
    /// Draws the chart into \p r of \p dc.
    void Draw(CDC* dc, const CRect& r);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// Prints the chart from column \p firstColumn on one landscape page
    /// with \p title ("Statistik" when empty) and the legend; false when the
    /// print dialog is cancelled or the printer refuses.
    bool Print(const CString& title, int firstColumn);

    int m_scrollPos = 0;             ///< first visible column
    COLORREF m_background = RGB(255, 255, 255);
    int m_axisStep = 10;
    int m_axisMin = 0;
    int m_labelWidth = 0;            ///< value-axis column
    int m_labelHeight = 0;
    int m_columnWidth = 0;
    int m_rowHeight = 0;
    int m_barWidth = 0;
    CRect m_plot;
    CRect m_grid;
    int m_maxScroll = 0;
    int m_extraDigits = 2;
    bool m_printing = false;         ///< the copy that prints draws without a window
    int m_printDpi = 96;             ///< the printer's resolution while printing

protected:
    int Kind() const { return m_count > 0 ? m_daten[0].m_art : 0; }
    void UpdateScrollRange(int clientWidth);
    /// The plot as the screen shows it: thin grid, markers on the lines.
    void DrawPlotScreen(CDC* dc, const CRect& r);
    /// The plot on paper from the first printed column: a strong light grid,
    /// black axis and labels, thicker lines without markers, the current
    /// column's value ringed in yellow, bars outlined a shade darker.
    void DrawPlotPrint(CDC* dc, const CRect& r);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT, CPoint) {}
    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
    CFont m_smallFont;               ///< 9 points for the printed bars' values
    bool m_scrollShown = true;      ///< the window starts with WS_HSCROLL
    CStatDaten m_daten[kMaxSeries];
    int m_count = 0;
};
