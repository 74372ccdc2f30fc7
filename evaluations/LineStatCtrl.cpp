/*
 * Draws up to kMaxSeries series as a line or bar chart with a fixed value axis and a plot that
 * scrolls by whole columns, on screen and on paper. CopySeries collects the data; Draw then has
 * Layout compute the axis range and all measures, and the plot methods turn values into positions
 * with ValueToPoint. Those measures are shared members, so nothing may be positioned before Layout
 * has run with the right font selected. The first series sets the number of columns, their labels
 * and the highlighted column. Print fills a second, windowless control with the same series and
 * sends it through the same Draw.
 */
#include "evaluations/LineStatCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/UiFonts.h"
#include "evaluations/PrintJob.h"
#include "platform/Dc.h"

namespace {

constexpr COLORREF kAxisText = RGB(0x3C, 0x3C, 0x3C);
constexpr COLORREF kHighlightText = RGB(255, 0, 0);
constexpr COLORREF kGridColor = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kAxisColor = RGB(0xA0, 0xA0, 0xA0);
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
constexpr COLORREF kPrintGridColor = RGB(0xE0, 0xE0, 0xE0);
constexpr COLORREF kPrintHighlightRing = RGB(0xFF, 0xFF, 0x00);   // yellow

// The fraction is cut off, not rounded: 12.9 is shown as 12 and -0.5 as 0.
CString IntText(double v)
{
    CString s;
    s.Format("%d", int(v));
    return s;
}

/// Leading digit and number of digits of the whole part of \p v.
void LeadingDigit(double v, int& digit, int& digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", std::abs(int(v)));
    digit = text[0] - '0';
    digits = int(std::strlen(text));
}

CPoint Shifted(CPoint p, int dx, int dy)
{
    return CPoint(p.x + dx, p.y + dy);
}

// For k of 0 or less the result is 1.
int Power10(int k)
{
    int p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLineStatCtrl, CButton)
    ON_WM_HSCROLL()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLineStatCtrl::CLineStatCtrl() = default;

// Resets every slot, not just those in use, so that a series copied in later meets no old values.
// A mark of -1 means that no column is highlighted.
void CLineStatCtrl::ClearSeries()
{
    for (CStatDaten& d : m_daten) {
        d.m_ganzzahlig = 1;
        d.m_anzahl = 0;
        std::fill(std::begin(d.m_werte), std::end(d.m_werte), 0.0);
        d.m_farbe = 0;
        d.m_art = 0;
        d.m_markiert = -1;
        d.m_referenz = 0;
        d.m_referenzFarbe = RGB(192, 0, 0);
    }
    m_count = 0;
}

// Returns false and changes nothing once all slots are taken. The window check matters for the
// copy made in Print, which has no window to repaint.
bool CLineStatCtrl::CopySeries(const CStatDaten& daten)
{
    if (m_count >= kMaxSeries)
        return false;
    m_daten[m_count++].Copy(daten);
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

// Chooses axis ends from the leading digits, so that the labels stay short, and divides the span
// into ten equal steps. For values from 52 to 347 the axis runs from 50 to 400 in steps of 35.
void CLineStatCtrl::ComputeRange()
{
    // Starting from a real value instead of 0 keeps 0 out of the range when all values lie far
    // from it; without data in the first series both ends start at 0.
    double max = m_count > 0 && m_daten[0].m_anzahl > 0 ? m_daten[0].m_werte[0] : 0;
    double min = max;
    for (int s = 0; s < m_count; ++s)
        for (int i = 0; i < m_daten[s].m_anzahl; ++i) {
            max = std::max(max, m_daten[s].m_werte[i]);
            min = std::min(min, m_daten[s].m_werte[i]);
        }
    int digit = 0, digits = 1;
    LeadingDigit(max, digit, digits);
    // A positive maximum goes up to the next leading digit, 347 to 400 and 999 to 1000. A negative
    // one moves towards zero, -347 to -200.
    int top = int(max) >= 0 ? (digit + 1) * Power10(digits - 1) : -((digit - 1) * Power10(digits - 1));
    LeadingDigit(min, digit, digits);
    int bottom = 0;
    // A negative minimum moves away from zero, -520 to -600, and is at least -10. A positive one
    // goes down to its leading digit, 52 to 50, and below 10 to 0.
    if (int(min) < 0) {
        bottom = std::min(-((digit + 1) * Power10(digits - 1)), -10);
    } else {
        bottom = digit * Power10(digits - 1);
        if (bottom < 10)
            bottom = 0;
    }
    // Without this a narrow span would give a step of 0 after the integer division, and all eleven
    // axis labels would be the same.
    if (top - bottom < 10)
        top = bottom + 10;
    m_axisMin = bottom;
    m_axisStep = (top - bottom) / 10;
}

// Measures text with the font currently selected in dc, so Draw selects the font first. m_plot and
// m_grid are relative to the plot's own origin; the drawing methods add the scroll and window
// offset.
void CLineStatCtrl::Layout(CDC* dc, const CRect& r)
{
    ComputeRange();
    const bool bars = Kind() != 0;
    const int n = m_count > 0 ? m_daten[0].m_anzahl : 0;
    // The label width is counted in digits: a minimum of 5 or 6, more for longer values, and 7 at
    // the most.
    int d = bars ? 5 : 6;
    for (int s = 0; s < m_count; ++s)
        for (int i = 0; i < m_daten[s].m_anzahl; ++i)
            d = std::max(d, IntText(m_daten[s].m_werte[i]).GetLength() + m_extraDigits);
    // On paper the bars take their labels' room in a smaller font.
    if (bars && m_printing)
        d = m_extraDigits + 3;
    d = std::min(d, 7);
    const CSize zeros = dc->GetTextExtent(CString('0', d));
    m_labelWidth = zeros.cx;
    m_labelHeight = zeros.cy + zeros.cy / 4;
    // Eleven rows: ten intervals plus half a row above and below them. A height of 344 with a
    // 14-pixel label strip gives rows of 30, and the grid then runs from 15 to 315.
    m_rowHeight = std::max(1, (r.bottom - m_labelHeight - r.top) / 11);
    if (bars) {
        m_barWidth = zeros.cx;
        // A bar column holds one bar for each series plus the width of one digit as a gap to the
        // next column.
        m_columnWidth = std::max(1, m_count) * m_barWidth + dc->GetTextExtent("0").cx;
    } else {
        m_columnWidth = zeros.cx;
    }
    m_columnWidth = std::max(1, m_columnWidth);
    // When few columns would fill less than half the width, they are made twice as wide.
    if ((n + 1) * m_columnWidth * 2 < r.Width())
        m_columnWidth *= 2;
    m_plot = CRect(0, 0, m_columnWidth / 2 + m_columnWidth * (n + 1) - 1, r.bottom - r.top);
    // The plot covers at least the space right of the value axis, so the grid lines reach the edge
    // even with little data.
    m_plot.right = std::max(int(m_plot.right), r.right - m_labelWidth - r.left);
    // The left edge lies half a column in, which leaves room for a label centred under the first
    // point.
    m_grid = CRect(m_columnWidth / 2, m_rowHeight / 2, m_plot.right - m_columnWidth,
                   m_rowHeight / 2 + 10 * m_rowHeight);
}

// Scales linearly between the axis ends, with y growing downwards. With the grid from 15 to 315,
// an axis minimum of 0 and a step of 40, the value 100 lies 75 pixels above the bottom, at 240.
CPoint CLineStatCtrl::ValueToPoint(double v, int column) const
{
    const int x = m_grid.left + column * m_columnWidth;
    // The lower limit of 1 prevents a division by zero as long as no range has been computed.
    const double range = 10.0 * std::max(1, m_axisStep);
    int y = m_grid.bottom - int((v - m_axisMin) / range * (m_grid.bottom - m_grid.top));
    // Bars keep a height of at least 3 pixels, so a value at the axis minimum can still be seen.
    if (Kind() != 0 && y > m_grid.bottom - 3)
        y = m_grid.bottom - 3;
    return CPoint(x, y);
}

// Places the label of the first series where its line leaves room. By default it stands centred
// above the point; in a dip it goes below. Neighbours of equal height count as not higher, and the
// end columns have just one neighbour.
CRect CLineStatCtrl::GetValueLabelRect(CDC* dc, int c, UINT& align) const
{
    const CStatDaten& first = m_daten[0];
    const int e = 12 + m_labelHeight;
    const CString text = IntText(first.m_werte[c]);
    const int w = dc->GetTextExtent(text).cx + dc->GetTextExtent("A").cx / 3;
    const CPoint p = ValueToPoint(first.m_werte[c], c);
    const int left = p.x - w / 2 - 2, right = p.x + w / 2 + 2;
    // Tested in plot coordinates, before the caller adds its offset: the point is too close to the
    // top for a label of height e, or leaves room for one beneath it.
    const bool tooHigh = p.y < e, roomBelow = p.y <= m_grid.bottom - e;
    const bool prevHigher = c > 0 && first.m_werte[c - 1] > first.m_werte[c];
    const bool nextHigher = c + 1 < first.m_anzahl && first.m_werte[c + 1] > first.m_werte[c];
    int top = p.y - e;
    align = DT_CENTER;
    if (prevHigher && nextHigher) {
        if (roomBelow)
            top = p.y + 2;
        else if (tooHigh)
            top = p.y + e;
    } else if (prevHigher) {
        // The line comes down from the left, so the text above moves to the right, away from it.
        // If there is no room above, the free side is below and to the left. The next branch is
        // the mirror image.
        top = tooHigh ? p.y + e : p.y - e;
        align = tooHigh ? DT_LEFT : DT_RIGHT;
    } else if (nextHigher) {
        top = tooHigh ? p.y + e : p.y - e;
        align = tooHigh ? DT_RIGHT : DT_LEFT;
    } else if (tooHigh) {
        top = p.y + e;
    }
    return CRect(left, top, right, top + e);
}

// One scroll step is one column. With a width of 640, an axis of 40 and columns of 60, ten columns
// fit; twelve data columns then give a range of 0 to 4.
void CLineStatCtrl::UpdateScrollRange(int clientWidth)
{
    const int visible = (clientWidth - m_labelWidth) / std::max(1, m_columnWidth);
    const int n = m_count > 0 ? m_daten[0].m_anzahl : 0;
    m_maxScroll = std::max(0, n + 2 - visible);
    // Brings the position back into range after the window has grown or the data has shrunk.
    m_scrollPos = std::clamp(m_scrollPos, 0, m_maxScroll);
    if (GetSafeHwnd()) {
        SetScrollRange(SB_HORZ, 0, m_maxScroll, FALSE);
        SetScrollPos(SB_HORZ, m_scrollPos, FALSE);
        // The bar takes height only, never width: showing it cannot change the range.
        const bool needed = m_maxScroll > 0;
        // Showing or hiding the bar changes the client height, which comes back through OnSize as
        // another repaint, so it is done only when the need changes.
        if (needed != m_scrollShown) {
            m_scrollShown = needed;
            ShowScrollBar(SB_HORZ, needed ? TRUE : FALSE);
        }
    }
}

// SaveDC and RestoreDC bracket everything, so the caller gets its font, pens and colours back, and
// local GDI objects are no longer selected when they are destroyed.
void CLineStatCtrl::Draw(CDC* dc, const CRect& r)
{
    const int saved = dc->SaveDC();
    // Created on first use and then kept. Print supplies its own font beforehand, so this is
    // skipped there.
    if (!m_font.GetSafeHandle())
        CreateUiPointFont(m_font, m_printing ? 100 : 90, nullptr, m_printing ? dc : nullptr);
    dc->SelectObject(&m_font);
    Layout(dc, r);
    // On paper m_scrollPos is the first column to print, as set by Print, and must not be clamped
    // to a scroll range.
    if (!m_printing)
        UpdateScrollRange(r.Width());
    dc->FillSolidRect(&r, m_background);
    dc->SetBkMode(TRANSPARENT);

    if (m_printing)
        DrawPlotPrint(dc, r);
    else
        DrawPlotScreen(dc, r);
    // The axis strip is painted after the plot because columns scrolled to the left reach into it
    // and have to be covered.
    const int oy = r.top;

    // The value axis stays in place while the plot scrolls.
    dc->FillSolidRect(r.left, r.top, m_labelWidth, r.Height(), m_background);
    CPen axis(PS_SOLID, 1, kAxisColor);
    dc->SelectObject(&axis);
    dc->MoveTo(r.left + m_labelWidth - 1, r.top + m_rowHeight / 2);
    dc->LineTo(r.left + m_labelWidth - 1, r.top + 11 * m_rowHeight + 1);
    dc->SelectStockObject(BLACK_PEN);
    dc->SetTextColor(kAxisText);
    // Label i is centred on grid line i, counted from the bottom. With a minimum of 50 and a step
    // of 35 the labels run 50, 85 and so on up to 400.
    for (int i = 0; i <= 10; ++i) {
        const int top = oy + m_grid.bottom - m_rowHeight / 2 - i * m_rowHeight;
        CRect label(r.left, top, r.left + m_labelWidth - m_labelWidth / 7, top + m_rowHeight);
        dc->DrawText(IntText(m_axisMin + m_axisStep * i), &label, DT_RIGHT | kLabelFormat);
    }
    dc->RestoreDC(saved);
}

void CLineStatCtrl::DrawPlotScreen(CDC* dc, const CRect& r)
{
    // The plot, shifted by the scroll position, right of the value axis.
    const int ox = r.left + m_labelWidth - m_columnWidth * m_scrollPos, oy = r.top;
    const bool bars = Kind() != 0;
    const int n = m_count > 0 ? m_daten[0].m_anzahl : 0;
    {
        CPen grid(PS_SOLID, 1, kGridColor);
        dc->SelectObject(&grid);
        // The last vertical line is derived from the grid width, not from the data, so empty
        // columns get lines too.
        for (int i = 0; i <= (m_grid.right - m_grid.left) / m_columnWidth; ++i) {
            const int x = ox + m_grid.left + i * m_columnWidth;
            dc->MoveTo(x, oy + m_grid.top);
            dc->LineTo(x, oy + m_grid.bottom + m_rowHeight / 2 + 1);
        }
        for (int i = 0; i <= 10; ++i) {
            dc->MoveTo(ox, oy + m_grid.top + i * m_rowHeight);
            dc->LineTo(ox + m_grid.right, oy + m_grid.top + i * m_rowHeight);
        }
        CPen axis(PS_SOLID, 1, kAxisColor);
        dc->SelectObject(&axis);
        dc->MoveTo(ox, oy + m_grid.bottom + m_rowHeight / 2);
        dc->LineTo(ox + m_grid.right, oy + m_grid.bottom + m_rowHeight / 2);
        // Takes the local pen out of the device context before the block ends and destroys it; GDI
        // does not delete a pen that is still selected. The other stock objects selected below
        // serve the same purpose.
        dc->SelectStockObject(BLACK_PEN);
    }
    const int marked = m_count > 0 ? m_daten[0].m_markiert : -1;
    for (int c = 0; c < n; ++c) {
        // Lines have their point in the middle of the column, so the label cell is centred on it.
        // Bars begin at that position, and their cell moves right by half a column.
        CRect cell(ox + m_grid.left + c * m_columnWidth - m_columnWidth / 2, oy + m_plot.top,
                   ox + m_grid.left + (c + 1) * m_columnWidth - m_columnWidth / 2, oy + m_plot.bottom - 2);
        if (bars)
            cell.OffsetRect(m_columnWidth / 2, 0);
        dc->SetTextColor(c == marked ? kHighlightText : kAxisText);
        dc->DrawText(m_daten[0].m_labels[c], &cell, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (!bars) {
        // Drawn from last to first, so the first series lies on top where lines cross.
        for (int s = m_count - 1; s >= 0; --s) {
            const CStatDaten& d = m_daten[s];
            CPen line(PS_SOLID, 2, d.m_farbe);
            dc->SelectObject(&line);
            for (int c = 0; c < d.m_anzahl; ++c) {
                const CPoint p = Shifted(ValueToPoint(d.m_werte[c], c), ox, oy);
                if (c == 0)
                    dc->MoveTo(p);
                else
                    dc->LineTo(p);
            }
            // The markers come in a second pass, over the finished line, and their white rim sets
            // them off from it.
            CPen rim(PS_SOLID, 1, RGB(255, 255, 255));
            CBrush fill(d.m_farbe);
            dc->SelectObject(&rim);
            dc->SelectObject(&fill);
            for (int c = 0; c < d.m_anzahl; ++c) {
                const CPoint p = Shifted(ValueToPoint(d.m_werte[c], c), ox, oy);
                dc->Ellipse(p.x - 5, p.y - 5, p.x + 6, p.y + 6);
            }
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectStockObject(WHITE_BRUSH);
        }
        for (int c = 0; m_count > 0 && c < n; ++c) {
            UINT align = DT_CENTER;
            CRect label = GetValueLabelRect(dc, c, align);
            label.OffsetRect(ox, oy);
            dc->SetTextColor(c == marked ? kHighlightText : kAxisText);
            dc->DrawText(IntText(m_daten[0].m_werte[c]), &label, align | kLabelFormat);
        }
    } else {
        // o is half of the room the bars leave in the column, so the group stands centred; g is
        // the gap on either side of a bar. With two bars of 32 in a column of 72, o is 4 and g is
        // 2.
        const int o = (m_columnWidth - m_count * m_barWidth) / 2;
        const int g = std::max(1, m_barWidth / 16);
        for (int s = 0; s < m_count; ++s) {
            const CStatDaten& d = m_daten[s];
            CBrush fill(d.m_farbe);
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectObject(&fill);
            for (int c = 0; c < d.m_anzahl; ++c) {
                const CPoint p = Shifted(ValueToPoint(d.m_werte[c], c), ox, oy);
                CRect bar(p.x + o + s * m_barWidth + g, p.y, p.x + o + (s + 1) * m_barWidth - g, oy + m_grid.bottom);
                dc->Rectangle(&bar);
                // The value stands just above the bar, but never above the grid; for a bar close
                // to the top it slides down into the bar.
                CRect label(bar.left, std::max(int(p.y) - m_labelHeight, int(oy + m_grid.top + 1)), bar.right,
                            oy + m_grid.bottom);
                // Highlighted are the column marked in the bar's own series and the one marked in
                // the first series.
                dc->SetTextColor(c == d.m_markiert || c == marked ? RGB(0xBE, 0, 0) : RGB(0x1E, 0x1E, 0x1E));
                dc->DrawText(IntText(d.m_werte[c]), &label, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            }
            dc->SelectStockObject(WHITE_BRUSH);
        }
    }

}

namespace {

/// Each channel 20 darker, not below 0.
COLORREF Darker(COLORREF c)
{
    const auto down = [](int v) { return std::max(0, v - 20); };
    return RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c)));
}

}  // namespace

void CLineStatCtrl::DrawPlotPrint(CDC* dc, const CRect& r)
{
    // The first printed column stands half a column right of the value axis;
    // the columns before it are left out.
    const int first = m_scrollPos;
    // Moves the plot left by the skipped columns; the loops below start at first as well, so
    // nothing is drawn for them.
    const int ox = r.left + m_labelWidth + m_columnWidth / 2 - m_columnWidth * first, oy = r.top;
    const int gridLeft = ox + m_grid.left + first * m_columnWidth;
    const bool bars = Kind() != 0;
    const int n = m_count > 0 ? m_daten[0].m_anzahl : 0;
    const COLORREF black = RGB(0x1E, 0x1E, 0x1E);
    // Pen widths in pixels of a 96-dpi page, so that a fine printer draws them as seen.
    const int px = std::max(1, m_printDpi / 96);
    {
        // At 600 dpi px is 6, which makes this pen 24 pixels wide; below 192 dpi px is 1.
        CPen grid(PS_SOLID, 4 * px, kPrintGridColor);
        dc->SelectObject(&grid);
        for (int i = first; i <= (m_grid.right - m_grid.left) / m_columnWidth; ++i) {
            const int x = ox + m_grid.left + i * m_columnWidth;
            dc->MoveTo(x, oy + m_grid.top);
            dc->LineTo(x, oy + m_grid.bottom + m_rowHeight / 2 + 1);
        }
        for (int i = 0; i <= 10; ++i) {
            // The horizontal lines start half a column before the first printed column, not at the
            // plot's origin, which may lie left of the page.
            dc->MoveTo(gridLeft - m_columnWidth / 2, oy + m_grid.top + i * m_rowHeight);
            dc->LineTo(ox + m_grid.right, oy + m_grid.top + i * m_rowHeight);
        }
        dc->SelectStockObject(BLACK_PEN);
        dc->MoveTo(gridLeft - m_columnWidth, oy + m_grid.bottom + m_rowHeight / 2);
        dc->LineTo(ox + m_grid.right, oy + m_grid.bottom + m_rowHeight / 2);
    }
    const int marked = m_count > 0 ? m_daten[0].m_markiert : -1;
    for (int c = first; c < n; ++c) {
        CRect cell(ox + m_grid.left + c * m_columnWidth - m_columnWidth / 2, oy + m_plot.top,
                   ox + m_grid.left + (c + 1) * m_columnWidth - m_columnWidth / 2, oy + m_plot.bottom - 2);
        if (bars)
            cell.OffsetRect(m_columnWidth / 2, 0);
        dc->SetTextColor(c == marked ? kHighlightText : black);
        dc->DrawText(m_daten[0].m_labels[c], &cell, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (!bars) {
        // Lines without markers, each one polyline from its first printed point.
        for (int s = m_count - 1; s >= 0; --s) {
            const CStatDaten& d = m_daten[s];
            CPen line(PS_SOLID, 3 * px, d.m_farbe);
            dc->SelectObject(&line);
            for (int c = first; c < d.m_anzahl; ++c) {
                const CPoint p = Shifted(ValueToPoint(d.m_werte[c], c), ox, oy);
                // The pen is set down at the first printed point; drawing to it instead would add
                // a line from wherever the pen last stood.
                if (c == first)
                    dc->MoveTo(p);
                else
                    dc->LineTo(p);
            }
            dc->SelectStockObject(BLACK_PEN);
        }
        for (int c = first; m_count > 0 && c < n; ++c) {
            UINT align = DT_CENTER;
            CRect label = GetValueLabelRect(dc, c, align);
            label.OffsetRect(ox, oy);
            // A label reaching too far left, towards the value axis, is dropped, together with its
            // ring if it has one.
            if (label.left < gridLeft - m_columnWidth / 2)
                continue;
            dc->SetTextColor(black);
            dc->DrawText(IntText(m_daten[0].m_werte[c]), &label, align | kLabelFormat);
            if (c != marked)
                continue;
            // The current month's value circled in yellow.
            const int x = (label.left + label.right) / 2, quarter = m_labelHeight / 4;
            CPen ring(PS_SOLID, 2 * px, kPrintHighlightRing);
            dc->SelectObject(&ring);
            // The null brush leaves the inside of the ring unpainted; a filled ellipse would cover
            // the value just written.
            dc->SelectStockObject(NULL_BRUSH);
            dc->Ellipse(x - m_columnWidth / 2, label.top - quarter, x + m_columnWidth / 2, label.bottom + quarter);
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectStockObject(WHITE_BRUSH);
        }
    } else {
        // Matches the narrower label width that Layout uses for printed bars. Print normally
        // provides this font; otherwise it is made here for the printer's device context.
        if (!m_smallFont.GetSafeHandle())
            CreateUiPointFont(m_smallFont, 90, nullptr, dc);
        CFont* old = dc->SelectObject(&m_smallFont);
        const int o = (m_columnWidth - m_count * m_barWidth) / 2;
        const int g = std::max(1, m_barWidth / 16);
        for (int s = 0; s < m_count; ++s) {
            const CStatDaten& d = m_daten[s];
            CBrush fill(d.m_farbe);
            // The outline is a darker shade of the fill, where the screen version uses black.
            CPen rim(PS_SOLID, px, Darker(d.m_farbe));
            dc->SelectObject(&rim);
            dc->SelectObject(&fill);
            for (int c = first; c < d.m_anzahl; ++c) {
                const CPoint p = Shifted(ValueToPoint(d.m_werte[c], c), ox, oy);
                CRect bar(p.x + o + s * m_barWidth + g, p.y, p.x + o + (s + 1) * m_barWidth - g, oy + m_grid.bottom);
                if (bar.left < gridLeft - m_columnWidth / 2)
                    continue;
                dc->Rectangle(&bar);
                CRect label(bar.left, std::max(int(p.y) - m_labelHeight, int(oy + m_grid.top + 1)), bar.right,
                            oy + m_grid.bottom);
                dc->SetTextColor(c == d.m_markiert || c == marked ? RGB(0xBE, 0, 0) : black);
                dc->DrawText(IntText(d.m_werte[c]), &label, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            }
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectStockObject(WHITE_BRUSH);
        }
        // The small font is for the bar values only; the axis labels that Draw writes next need
        // the normal one.
        dc->SelectObject(old);
    }
}

// Owner drawing: the whole client area is painted each time, whatever part or state the system
// asks for. The CDC from FromHandle is temporary and must not be kept.
void CLineStatCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CRect client;
    GetClientRect(&client);
    Draw(CDC::FromHandle(dis->hDC), client);
}

// Arrow and page clicks both move by one column. Other codes, such as the end of scrolling, return
// without a repaint.
void CLineStatCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    int next = m_scrollPos;
    switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        if (next > 0)
            --next;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        if (next < m_maxScroll)
            ++next;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = int(pos);
        break;
    default:
        return;
    }
    // The thumb position is taken as reported, so the limits are enforced here for all cases.
    m_scrollPos = std::clamp(next, 0, m_maxScroll);
    SetScrollPos(SB_HORZ, m_scrollPos);
    Invalidate();
}

// Row height, column width and scroll range all depend on the client size, so a partial repaint
// would mix old and new measures.
void CLineStatCtrl::OnSize(UINT nType, int cx, int cy)
{
    CButton::OnSize(nType, cx, cy);
    Invalidate();
}

// Prints title, chart and legend on one page. Returns false if the job or its page cannot be
// started, otherwise the result of EndDoc. The control on screen keeps its own layout and scroll
// position, because only the copy is drawn.
bool CLineStatCtrl::Print(const CString& title, int firstColumn)
{
    const CString titel = title.IsEmpty() ? CString("Statistik") : title;
    CLineStatCtrl copy;
    copy.m_printing = true;
    for (int i = 0; i < m_count; ++i)
        copy.CopySeries(m_daten[i]);
    // In the copy the scroll position means the first column to print; a negative value starts at
    // the beginning.
    copy.m_scrollPos = std::max(0, firstColumn);
    CPrintJob job;
    if (!job.StartDoc(this, titel) || !job.NewPage())
        return false;
    CDC* dc = job.GetDC();
    // Resolution and fonts must be in place before Draw, which would otherwise create a font of
    // its own and use the wrong pen widths.
    copy.m_printDpi = job.GetDpi();
    job.CreatePointFont(copy.m_font, 100, GetUiFontName().GetString());
    job.CreatePointFont(copy.m_smallFont, 90, GetUiFontName().GetString());
    CFont bodyFont;
    job.CreatePointFont(bodyFont, 100, GetUiFontName().GetString());
    dc->SelectObject(&bodyFont);
    const CRect page = job.GetPageMetrics(10, 5, 10, 10);
    // The height of a body text line is the unit for the page: three lines are kept free above the
    // chart for the title and three below for the legend.
    const int h = std::max(1, int(dc->GetTextExtent("aBq").cy));
    copy.Draw(dc, CRect(page.left, page.top + 3 * h, page.right, page.bottom - 3 * h));

    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CFont titleFont;
    job.CreatePointFont(titleFont, 160, GetUiFontName().GetString());
    dc->SelectObject(&titleFont);
    CRect band(page.left, page.top, page.right, page.top + 3 * h);
    dc->DrawText(titel, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CFont legendFont;
    job.CreatePointFont(legendFont, 110, GetUiFontName().GetString());
    dc->SelectObject(&legendFont);
    const CSize zero = dc->GetTextExtent("00");
    const int w = zero.cx, f = zero.cy;
    // Centres the colour boxes in the lower band: with h at 100 and f at 120 they start 90 below
    // its upper edge.
    const int top = page.bottom - 3 * h + (3 * h - f) / 2;
    // The legend lines up with the value axis. m_labelWidth is known only once copy.Draw has run
    // its layout.
    int x = page.left + copy.m_labelWidth;
    for (int i = 0; i < m_count; ++i) {
        CBrush fill(m_daten[i].m_farbe);
        dc->SelectStockObject(BLACK_PEN);
        dc->SelectObject(&fill);
        dc->Rectangle(x, top, x + w, top + f);
        dc->SelectStockObject(WHITE_BRUSH);
        x += w + w / 2;
        const CString text = m_daten[i].GetTitle();
        const int tw = dc->GetTextExtent(text).cx;
        CRect label(x, top, x + tw + w, top + f);
        dc->DrawText(text, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Moves on by the text width plus two box widths, which keeps the entries apart whatever
        // their length.
        x += tw + 2 * w;
    }
    dc->RestoreDC(saved);
    // bodyFont was selected before SaveDC, so RestoreDC selects it again; the stock font replaces
    // it before it is destroyed.
    dc->SelectStockObject(SYSTEM_FONT);
    return job.EndDoc();
}
