#pragma once
// XIconBtn: a button that shows one command symbol, chosen by name. Hovered,
// it is filled with its style colour (see ButtonStyles.h) and the symbol is
// recoloured for it; a flat button shows no hover and does not move when pressed.
#include "controls/HookButton.h"
#include "platform/ImageList.h"

class XIconBtn : public HookButton
{
public:
    /// Chooses the symbol by its name in the symbol name list, ignoring
    /// case; an unknown name shows none. Repaints.
    void SetIcon(const char* name);

    BYTE m_autoDelete = 0;             ///< set: the object deletes itself with its window
    UINT m_bitmapId = 0xFFF2;          ///< the themed symbol strip
    COLORREF m_background = RGB(255, 255, 255);
    int m_style = 0;                   ///< 0..7
    int m_icon = -1;                   ///< symbol index; -1 none
    int m_imageSize = 24;              ///< below 1: recomputed at the next paint
    int m_preferredSize = 24;
    BYTE m_hover = 0;
    CImageList m_normalImages;         ///< for the background
    CImageList m_hoverImages;          ///< for the style colour
    CImageList m_disabledImages;
    int m_flat = 0;
    UINT m_dropDownMenu = 0;           ///< menu a page gave the button's command (CBasicDlg::SetCommandMenu)
    UINT m_dropDownMenu2 = 0;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// The image size for a client height: the preferred size, or less
    /// when the button is lower than that plus a margin.
    int ComputeImageSize(int clientHeight) const;
    /// The style colour used for hover fills.
    COLORREF GetStyleColor() const;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
