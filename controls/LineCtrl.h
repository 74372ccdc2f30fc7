#pragma once
// CLineCtrl: a separator line through the middle of the control: vertical
// when the control is narrower than high, else horizontal. It never reports
// a click.
#include "platform/Controls.h"

class CLineCtrl : public CButton
{
public:
    CLineCtrl();

    COLORREF m_background;           ///< design colour 4
    COLORREF m_lineColor;            ///< design colour 58
    int m_lineWidth;                 ///< pixels; design flag 11
    BOOL m_autoDelete = FALSE;       ///< set: the object deletes itself with its window

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT, CPoint) {}
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
