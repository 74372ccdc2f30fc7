#pragma once
// CTextWnd: a text field or header band: an optional 16-pixel image, then
// the window text on one line (or word-wrapped) in its own colours. With a
// context menu id it shows that menu on a right click.
#include "platform/Controls.h"
#include "platform/ImageList.h"

class CTextWnd : public CButton
{
public:
    CTextWnd();

    /// The 16-pixel images of bitmap \p bitmapId (0: none). False when the
    /// bitmap is missing.
    bool SetImagesFromBitmap(UINT bitmapId);

    UINT m_format = 0;               ///< DrawText alignment flags
    COLORREF m_textColor;            ///< the system window text colour
    COLORREF m_background;           ///< the system window colour
    int m_bold = 0;
    CImageList m_images;
    int m_imageIndex = -1;
    UINT m_menuId = 0;               ///< context menu resource; 0 none
    int m_wordBreak = 0;
    int m_fontSize = 0;              ///< tenths of a point; 0: the window's font
    BOOL m_autoDelete = FALSE;       ///< set: the object deletes itself with its window
    int m_marginX = 3;
    int m_marginY = 1;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
