#pragma once
// CNewTextCtrl and its painter DrawField: plain one-block texts with a few
// prefixes at the very start, in this order: "<big>" (10 points), "<b>"
// (bold), then "<c>" (centred) or "<r>" (right-aligned). Everything after
// them is drawn as it stands, on one line when it fits, else word-wrapped.
#include "platform/Controls.h"
#include "platform/Dc.h"

/// Background value that means transparent: the parent paints behind.
inline constexpr COLORREF kTransparentBack = RGB(1, 1, 1);
/// The request of a transparent control to its parent: lParam points to the
/// control's rectangle in the parent's client coordinates.
inline constexpr UINT WM_PAINT_BACKGROUND = WM_USER + 104;

class CNewTextCtrl : public CButton
{
public:
    CNewTextCtrl() = default;

    /// Paints \p text into \p rect of \p dc (see the top of this file).
    /// \p font null or without a face: the 9-point interface font.
    static void DrawField(CDC* dc, const char* text, COLORREF background, COLORREF textColor, UINT baseFormat,
                          const LOGFONT* font, int leftMargin, RECT rect);

    LOGFONT m_font;                          ///< empty face: the 9-point interface font
    COLORREF m_background = RGB(255, 255, 192);
    COLORREF m_textColor = RGB(20, 20, 20);
    BOOL m_autoDelete = FALSE;
    UINT m_baseFormat = DT_VCENTER;
    int m_leftMargin = 0;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
