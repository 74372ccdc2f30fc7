#pragma once
// XEditCtrl: the single-line edit of the flat design. It draws its own thin
// rounded frame around a smaller client area: grey, blue while it has the
// focus, red while focused when its dialog marks it as the faulty field;
// its background follows the enabled state.
#include "platform/Controls.h"

class XEditCtrl : public CEdit
{
public:
    XEditCtrl();
    ~XEditCtrl() override;

    /// After subclassing: sets the interface font at m_fontSize and makes
    /// the window compute its frame.
    void Attach();

    CRect m_insets;                                      ///< frame widths (pixels)
    COLORREF m_borderColor = RGB(210, 210, 210);
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_disabledBackground = RGB(240, 240, 240);
    COLORREF m_focusColor = RGB(0, 120, 215);
    COLORREF m_markedColor = RGB(220, 53, 69);           ///< focused and marked as faulty
    CBrush m_backBrush;
    CBrush m_disabledBrush;
    int m_fontSize;                                      ///< tenths of a point
    BYTE m_autoDelete = 1;                               ///< set: the object deletes itself with its window
    BYTE m_firstColor = 1;
    CFont m_font;

    /// The frame colour for the current state.
    COLORREF GetFrameColor() const;

protected:
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
