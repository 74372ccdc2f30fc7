#pragma once
// CNewDCPreview: one page of a print document shown in an owner-drawn
// button, either fitted into the control (keeping its aspect, centred) or
// as wide as the control and scrolled vertically ("fit width"). The print
// preview page shows the portrait and the landscape document in two of
// them. The owner sets the fields directly and invalidates the control;
// changing the page resets nothing else. In fit-width mode a page taller
// than the control brings the vertical scroll bar.
#include "platform/Controls.h"
#include "platform/Geometry.h"

class CDruckDokumentBasis;

class CNewDCPreview : public CButton
{
public:
    CNewDCPreview();

    /// Recomputes the vertical scroll range after the page rectangle
    /// changed size: 0 .. page height - client height.
    void UpdateScrollRange();
    /// Scrolls by \p pixels (down when positive), kept within the range.
    void ScrollBy(int pixels);
    /// The largest scroll position: page height - client height, at least 0.
    int GetScrollMax() const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CDruckDokumentBasis* m_doc = nullptr;   ///< shown, not owned
    COLORREF m_background;             ///< design colour 0 until the owner sets its own
    int m_page = 0;                    ///< from 0
    BOOL m_fitWidth = FALSE;           ///< as wide as the control, scrolling vertically
    BOOL m_landscape = FALSE;          ///< chooses the aspect when there is no document
    int m_scrollPos = 0;               ///< pixels scrolled down in fit-width mode
    CRect m_pageRect;                  ///< where the page was last placed (client coordinates)
    UINT m_align = 5;                  ///< centred both ways

protected:
    /// The page rectangle for the client rectangle \p client.
    CRect ComputePageRect(const CRect& client) const;
    void Repaint();

    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    DECLARE_MESSAGE_MAP()
};
