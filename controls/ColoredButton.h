#pragma once
// CColoredButton: a flat coloured button with a line along its top edge.
// Hovering switches to the highlight colours; "<b>" anywhere in the caption
// makes it bold. A click is posted to the parent as WM_COMMAND with the
// control id when the button is released over itself.
#include "platform/Controls.h"

class CColoredButton : public CButton
{
public:
    CColoredButton();

    COLORREF m_lineColor;                      ///< design colour 2
    COLORREF m_fillColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(30, 30, 30);
    COLORREF m_hoverFill;                      ///< design colour 51
    COLORREF m_hoverText;                      ///< design colour 52
    COLORREF m_disabledFill = 0;               ///< 0: the normal or hover fill
    COLORREF m_disabledText = RGB(160, 160, 160);
    HCURSOR m_cursor;
    BOOL m_autoDelete = FALSE;
    BOOL m_hover = FALSE;
    BOOL m_capture = FALSE;                    ///< the button holds the mouse capture
    BOOL m_pressed = FALSE;                    ///< the left button went down on it
    BOOL m_topLine = TRUE;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void SetHover(BOOL hover);
    void TakeCapture();
    void DropCapture();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
