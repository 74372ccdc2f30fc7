#pragma once
// C3DStatCtrl: the owner-drawn pie chart of the statistics page: up to 20
// slices on a tilted disc with a visible front wall, each in one of 20
// built-in colours with its percentage on it, and a bold title above. The
// owner writes title, values and count directly after ClearData and
// invalidates the window; the next paint computes the shares.
#include "platform/Controls.h"
#include "platform/Geometry.h"

class CDC;
class CPrintJob;

class C3DStatCtrl : public CButton
{
public:
    static constexpr int kMaxSlices = 20;

    C3DStatCtrl();

    void ClearData();
    /// Shares of the non-negative values and the wall colours.
    void ComputeShares();
    /// Title and chart into \p r of \p dc (screen or printer).
    void DrawTitleAndChart(CDC* dc, CRect r, const CPrintJob* job = nullptr);
    /// The disc whose top face is the ellipse (left, top, right, bottom).
    void DrawChart(CDC* dc, int left, int top, int right, int bottom);
    /// The ellipse the chart draws in \p r below the title.
    static CRect EllipseFor(CRect r);
    void SetTitle(const CString& title) { m_title = title; }
    /// Title and chart into \p r on the page of a started print job, with
    /// the shares as last computed.
    bool PrintChart(CPrintJob& job, const CRect& r);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_background;
    double m_values[kMaxSlices] = {};
    int m_count = 0;
    CString m_title;
    CPoint m_start[kMaxSlices];
    CPoint m_end[kMaxSlices];
    CPoint m_label[kMaxSlices];
    double m_shares[kMaxSlices] = {};
    COLORREF m_topColors[kMaxSlices];
    COLORREF m_wallColors[kMaxSlices] = {};
    bool m_recompute = true;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT, CPoint) {}
    DECLARE_MESSAGE_MAP()
};
