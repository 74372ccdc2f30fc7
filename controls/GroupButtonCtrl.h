#pragma once
// CGroupButtonCtrl: a group box with rounded corners and its title on the
// frame. Caption tags anywhere in the text: "<b>" bold, "<h1>" heading size,
// "<fill>" a filled box. Like a standard group box it takes no mouse input,
// so the controls inside it stay reachable.
#include "platform/Controls.h"

class CGroupButtonCtrl : public CButton
{
public:
    CGroupButtonCtrl();

    int m_autoDelete = 0;            ///< set: the object deletes itself with its window
    COLORREF m_fillColor;            ///< design colour 4
    COLORREF m_titleColor;           ///< design colour 5
    COLORREF m_frameColor;           ///< design colour 6
    LOGFONT m_font;                  ///< zero height: none given

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void PreSubclassWindow() override;
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
