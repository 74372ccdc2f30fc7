#pragma once
// XToggleCtrl: an on/off switch with a text beside it. The state is the
// window text: "true" is on, anything else off; owners write "true" or
// "false" to set it. A click on the right half of the switch turns it on, on
// the left half off, and dragging the knob across the middle switches while
// dragging. Each click reaches the parent as BN_CLICKED.
#include "controls/HookButton.h"

class XToggleCtrl : public HookButton
{
public:
    XToggleCtrl();

    /// Subclasses control \p nID and registers it. A caption "on|off" gives
    /// the two texts, any other caption is both; the state becomes off.
    /// False when there is no such control.
    bool Attach(UINT nID, CWnd* parent);
    /// True when the window text is "true" (ignoring case).
    bool IsOn() const;

    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(40, 40, 40);
    COLORREF m_onColor = RGB(40, 167, 69);
    COLORREF m_offColor = RGB(140, 140, 140);
    COLORREF m_disabledColor = RGB(220, 220, 220);
    int m_fontSize = 90;                 ///< tenths of a point
    CString m_onText = "Ein";
    CString m_offText = "Aus";
    BYTE m_autoDelete = 1;               ///< set: the object deletes itself with its window
    BYTE m_drag = 0;                     ///< the left button went down inside the switch
    HCURSOR m_cursor;
    CRect m_switchRect;                  ///< computed by each paint

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Sets the state wanted at \p x over the switch.
    void FollowPoint(int x);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
