/*
 * Turns the stored values into percentage shares and paints them as a tilted pie with a title, on
 * screen or on a print job's page. DrawItem and PrintChart both run ComputeShares when m_recompute
 * is set, then go through DrawTitleAndChart to DrawChart. ClearData is the one method here that
 * raises that flag, so values changed after a paint need it raised again before they show.
 */
#include "evaluations/3DStatCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/DesignTable.h"
#include "evaluations/PrintJob.h"
#include "platform/Dc.h"
#include "platform/Gdi.h"

namespace {

// COLORREF keeps red in the low byte: 0x50D787 is red 0x87, green 0xD7, blue 0x50.
constexpr COLORREF kSliceColors[C3DStatCtrl::kMaxSlices] = {
    0x50D787, 0x4E4DF0, 0xB8824D, 0x32D2FF, 0xF064E6, 0xDCD1A4, 0x3CAAFF, 0xFFFFFF, 0xC0C0C0, 0x125EC3,
    0x78FFAA, 0xAAAAFF, 0xFFAA82, 0xFF8CD2, 0x82FFFF, 0xB4C882, 0xB4E6FF, 0x2647D2, 0x828282, 0x64C8BE};
constexpr double kTwoPi = 6.28318530718;

// Stops at 0 because RGB keeps just the low byte and a negative channel would wrap to a bright
// one: 80 gives 16, 40 gives 0.
int Darker(int channel)
{
    return channel > 64 ? channel - 64 : 0;
}

}  // namespace

// The left-button handler is empty and does not call the base class, so a click never presses the
// button.
BEGIN_MESSAGE_MAP(C3DStatCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

C3DStatCtrl::C3DStatCtrl() : m_background(GetDesignColor(4))
{
    std::copy(std::begin(kSliceColors), std::end(kSliceColors), std::begin(m_topColors));
    ClearData();
}

void C3DStatCtrl::ClearData()
{
    m_recompute = true;
    std::fill(std::begin(m_values), std::end(m_values), 0.0);
    std::fill(std::begin(m_shares), std::end(m_shares), 0.0);
    for (int i = 0; i < kMaxSlices; ++i)
        m_start[i] = m_end[i] = m_label[i] = CPoint(0, 0);
    m_count = 0;
}

void C3DStatCtrl::ComputeShares()
{
    // The owner writes m_count directly, so it is bounded before it indexes the arrays.
    m_count = std::clamp(m_count, 0, int(kMaxSlices));
    double sum = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_values[i] >= 0)
            sum += m_values[i];
    for (int i = 0; i < m_count; ++i) {
        // With nothing positive to divide by, the slices share the disc equally. Otherwise
        // negative values count as 0: 3, -1, 1 give 0.75, 0, 0.25.
        if (sum == 0)
            m_shares[i] = 1.0 / m_count;
        else
            m_shares[i] = m_values[i] < 0 ? 0 : m_values[i] / sum;
    }
    for (int i = 0; i < kMaxSlices; ++i) {
        const COLORREF c = m_topColors[i];
        m_wallColors[i] = RGB(Darker(GetRValue(c)), Darker(GetGValue(c)), Darker(GetBValue(c)));
    }
    m_recompute = false;
}

CRect C3DStatCtrl::EllipseFor(CRect r)
{
    // Takes the largest centred square, then a centred band two fifths of its height. A 300 by 200
    // rectangle at the origin gives the ellipse (50, 60, 250, 140).
    if (r.Width() > r.Height()) {
        const int left = r.left + (r.Width() - r.Height()) / 2;
        r = CRect(left, r.top, left + r.Height(), r.bottom);
    } else {
        const int top = r.top + (r.Height() - r.Width()) / 2;
        r = CRect(r.left, top, r.right, top + r.Width());
    }
    const int h = r.Height() * 2 / 5;
    const int top = r.top + (r.Height() - h) / 2;
    return CRect(r.left, top, r.right, top + h);
}

void C3DStatCtrl::DrawTitleAndChart(CDC* dc, CRect r, const CPrintJob* job)
{
    const int saved = dc->SaveDC();
    CFont font;
    if (job) {
        job->CreatePointFont(font, 140, "Ms Sans Serif", FW_BOLD);
    } else {
        LOGFONT lf{};
        // CreatePointFontIndirect reads the height in tenths of a point, so this is 14 points.
        lf.lfHeight = 140;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Ms Sans Serif");
        font.CreatePointFontIndirect(&lf, dc);
    }
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect title = r;
    dc->DrawText(m_title, &title, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // Deselects the title font before its CFont is destroyed.
    dc->RestoreDC(saved);
    const CRect e = EllipseFor(r);
    // On paper the labels and the wall take a font of the printer's size.
    CFont labels;
    const int labelsSaved = dc->SaveDC();
    if (job && job->CreatePointFont(labels, 100, "Ms Sans Serif"))
        dc->SelectObject(&labels);
    DrawChart(dc, e.left, e.top, e.right, e.bottom);
    dc->RestoreDC(labelsSaved);
}

void C3DStatCtrl::DrawChart(CDC* dc, int left, int top, int right, int bottom)
{
    const int rx = (right - left) / 2, ry = (bottom - top) / 2;
    const int cx = left + rx, cy = top + ry;
    auto at = [&](double angle, int ax, int ay) {
        return CPoint(cx + int(ax * std::cos(angle)), cy + int(ay * std::sin(angle)));
    };
    // The last visible slice must close the circle exactly, whatever rounding the summed shares
    // carry.
    int last = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_shares[i] > 0)
            last = i;
    double c = 0;
    int previous = -1;
    for (int i = 0; i < m_count; ++i) {
        if (m_shares[i] <= 0)
            continue;
        // Starting on the previous slice's end point leaves no gap between neighbours.
        m_start[i] = previous < 0 ? CPoint(cx + rx, cy) : m_end[previous];
        m_end[i] = i == last ? CPoint(cx + rx, cy) : at((c + m_shares[i]) * kTwoPi, rx, ry);
        // Halfway through the slice's angle, at two thirds of the radius.
        m_label[i] = at((c + m_shares[i] / 2) * kTwoPi, (2 * rx) / 3, (2 * ry) / 3);
        c += m_shares[i];
        previous = i;
    }

    const int saved = dc->SaveDC();
    // Depends on the font selected by the caller: text 15 units high gives a wall 25 deep.
    const int depth = dc->GetTextExtent("0").cy * 5 / 3;
    // The front wall: the slices repeated downwards in their wall colours.
    dc->SelectStockObject(NULL_PEN);
    // Runs from the bottom up, so each layer covers the one below and the top face comes last.
    for (int d = depth; d > 0; --d) {
        for (int i = 0; i < m_count; ++i) {
            if (m_shares[i] <= 0)
                continue;
            CBrush wall(m_wallColors[i]);
            dc->SelectObject(&wall);
            // A full slice starts and ends at the same point, so it is drawn as an ellipse. Pie
            // runs counterclockwise by default while the angles here grow clockwise on screen,
            // hence end before start.
            if (m_shares[i] >= 1)
                dc->Ellipse(left, top + d, right, bottom + d);
            else
                dc->Pie(left, top + d, right, bottom + d, m_end[i].x, m_end[i].y + d, m_start[i].x, m_start[i].y + d);
            // The brush must leave the DC before its destructor deletes it.
            dc->SelectStockObject(HOLLOW_BRUSH);
        }
    }
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Arc(left, top + depth, right, bottom + depth, left, cy + depth, right, cy + depth);
    dc->MoveTo(left, cy);
    dc->LineTo(left, cy + depth);
    dc->MoveTo(right - 1, cy);
    dc->LineTo(right - 1, cy + depth);

    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    for (int i = 0; i < m_count; ++i) {
        if (m_shares[i] <= 0)
            continue;
        CBrush face(m_topColors[i]);
        // Slivers are only outlined; their end points can round to one pixel, where a filled Pie
        // could cover the whole disc.
        if (m_shares[i] < 0.01)
            dc->SelectStockObject(HOLLOW_BRUSH);
        else
            dc->SelectObject(&face);
        if (m_shares[i] >= 1)
            dc->Ellipse(left, top, right, bottom);
        else
            dc->Pie(left, top, right, bottom, m_end[i].x, m_end[i].y, m_start[i].x, m_start[i].y);
        dc->SelectStockObject(HOLLOW_BRUSH);
    }
    // A separate pass, so no later face paints over a label. Percentages round one by one: three
    // equal slices each show 33%.
    for (int i = 0; i < m_count; ++i) {
        if (m_shares[i] <= 0)
            continue;
        CString text;
        text.Format("%.0lf%%", m_shares[i] * 100);
        const CSize size = dc->GetTextExtent(text);
        dc->TextOut(m_label[i].x - size.cx / 2, m_label[i].y - size.cy / 2, text);
    }
    dc->RestoreDC(saved);
}

void C3DStatCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (m_recompute)
        ComputeShares();
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    DrawTitleAndChart(dc, client);
}

BOOL C3DStatCtrl::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_background);
    return TRUE;
}

bool C3DStatCtrl::PrintChart(CPrintJob& job, const CRect& r)
{
    if (m_recompute)
        ComputeShares();
    DrawTitleAndChart(job.GetDC(), r, &job);
    return true;
}
