#pragma once
// CButtonBar: one control with a row of up to 20 flat text buttons between
// thin lines. The texts come from the caption ("Neu|Bearbeiten|<b>Fertig");
// the owner then sets each button's command id, drop-down menu, disabled
// and checked state. A click posts the button's command id to the parent
// (or, on a page embedded in the main window, to the frame); a button with a
// menu opens it on the press instead.
#include "controls/HookButton.h"
#include "platform/ImageList.h"

class CButtonBar : public HookButton
{
public:
    static constexpr int kMaxButtons = 20;

    CButtonBar();

    /// Splits the window text at "|" into the buttons ("<b>" at the start
    /// of a part makes it bold) and empties the window text. Nothing happens
    /// for an empty window text, so laying out again keeps the buttons.
    void ParseCaption();
    /// The button at \p point (client coordinates); -1 for none.
    int HitTest(CPoint point) const;
    /// Lays the buttons out now when they wait for it (painting does it too).
    void LayoutButtons();
    /// Where commands and menus go: the frame or the parent window.
    CWnd* GetTarget() const;

    COLORREF m_background = RGB(237, 233, 217);
    COLORREF m_lineColor = 0xBBCBCF;
    COLORREF m_frameColor = 0x89999D;          ///< around a pressed or checked button
    COLORREF m_textColor = 0;
    COLORREF m_highlight = RGB(247, 243, 227);  ///< hovered, pressed or checked
    COLORREF m_highlightText = 0;
    COLORREF m_disabledText = 0x9DADB1;
    int m_autoDelete = 0;                      ///< set: the object deletes itself with its window
    CRect m_rects[kMaxButtons];
    CString m_texts[kMaxButtons];
    int m_bold[kMaxButtons] = {};
    UINT m_menus[kMaxButtons] = {};            ///< drop-down menu resource; 0 none
    UINT m_commands[kMaxButtons] = {};         ///< 0 none
    int m_disabled[kMaxButtons] = {};
    int m_checked[kMaxButtons] = {};
    int m_count = 0;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_layout = 1;
    int m_capture = 0;
    int m_toFrame = 0;                         ///< commands and menus go to the parent frame
    int m_menusUp = 0;                         ///< menus open above the bar
    int m_align = 0;                           ///< 2: the row stands at the right edge
    CImageList m_arrows;                       ///< 0 up, 1 down, 2 checked

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void Repaint();
    void OpenMenu(int button);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
