#pragma once
// CNewCheckBox: a check box with a mark-up caption ("<h1>" heading size,
// "<b>" bold, "<blue>" the link colour, anywhere in the text), two or three
// states, drawn from the check image strip at the text's height. A click
// steps the state and then posts WM_COMMAND with the control id to the
// parent, so the parent reads the new state.
#include "platform/Controls.h"
#include "platform/ImageList.h"

class CDataExchange;

/// Asks a control whether it is an own check box (which answers 1).
inline constexpr UINT WM_GETCHECKSTATE = WM_USER + 106;

class CNewCheckBox : public CButton
{
public:
    CNewCheckBox();

    LOGFONT m_font;                  ///< empty face: the interface font at m_fontSize
    int m_autoDelete = 0;            ///< set: the object deletes itself with its window
    CImageList m_images;             ///< the check images, built on the first paint
    COLORREF m_textColor;            ///< design colour 5
    COLORREF m_blueColor;            ///< design colour 67
    COLORREF m_background;           ///< design colour 4
    int m_state = 0;                 ///< 0 unchecked, 1 checked, 2 indeterminate
    int m_threeState = 0;
    int m_imageSize = 13;            ///< pixels; the text height once the images are built
    int m_fontSize = 90;             ///< tenths of a point
    int m_headingSize;               ///< design flag 2

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnClicked();
    LRESULT OnGetCheckState(WPARAM, LPARAM) { return 1; }
    LRESULT OnGetCheck(WPARAM, LPARAM) { return m_state; }
    LRESULT OnSetCheck(WPARAM wParam, LPARAM);
    bool BuildImages();
    void PostNcDestroy() override;
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

/// Data exchange of an own check box's state: saving copies the state into
/// \p value, loading sets it (and repaints when it changed). A control that
/// is no own check box is left alone.
void DDX_CheckBox(CDataExchange* pDX, int nIDC, int& value);
