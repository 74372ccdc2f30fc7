#pragma once
// XDesignButton: a flat push button filled with one of the nine style
// colours, drawn in the button font on the parent's background. White styles
// get a thin border; hovering darkens the fill.
#include "controls/HookButton.h"

class XDesignButton : public HookButton
{
public:
    /// Subclasses control \p nID and registers it for hover tracking; IDOK
    /// becomes green (style 2). False when there is no such control.
    bool Attach(UINT nID, CWnd* parent);

    CPoint m_clickPos;                       ///< last left-button press, client coordinates
    BYTE m_autoDelete = 1;                   ///< set: the object deletes itself with its window
    BYTE m_hover = 0;
    COLORREF m_background = RGB(255, 255, 255);   ///< around the button shape
    int m_fontSize = 90;                     ///< tenths of a point
    int m_style = 6;                         ///< 0..8, see ButtonStyles.h

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// The shape and text of the button in \p rect (state: ODS_* bits).
    void DrawButton(CDC* dc, CRect rect, UINT state);

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
