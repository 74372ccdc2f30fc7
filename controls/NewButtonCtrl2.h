#pragma once
// CNewButtonCtrl2: the standard push button of the dialogs, with curved
// corners in the design's button colours. Caption prefixes at the start,
// in this order: "<left>" (left-aligned), "<big>" (10 points), "<b>" (bold).
// The colours are taken from the design table when the object is made.
#include "platform/Controls.h"

class CNewButtonCtrl2 : public CButton
{
public:
    CNewButtonCtrl2();

    COLORREF m_borderColor;   ///< design colour 25
    COLORREF m_fillColor;     ///< design colour 20; owners may change it after attaching
    COLORREF m_hoverColor;    ///< design colour 26
    int m_hover = 0;
    int m_autoDelete = 0;     ///< set: the object deletes itself with its window

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// The whole button into \p dc (state: ODS_* bits).
    void DrawButton(CDC* dc, UINT state);

protected:
    /// Hover by mouse capture: entering takes the capture, leaving releases it.
    void UpdateHover(CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
