#pragma once
// CImagelistButton: one image of a symbol strip at the left edge of a
// button, on a plain background. The image list is built on the first paint.
#include "platform/Controls.h"
#include "platform/ImageList.h"

/// The 32-pixel country flag strip (29 flags).
inline constexpr UINT kCountryFlagStrip = 243;

class CImagelistButton : public CButton
{
public:
    CImagelistButton();

    /// A positive size different from the current one drops the built list;
    /// a smaller window grows to size x size.
    void SetImageSize(int size);
    /// Shows image \p index (negative: none).
    void SetImageIndex(int index);
    /// Switches to the country flag strip (unless already shown).
    void ResetImages();

    CImageList m_images;
    int m_imageSize = 32;
    UINT m_bitmapId;                 ///< design id 8 at first
    COLORREF m_background;           ///< design colour 4 at first
    int m_imageIndex = 0;
    BOOL m_autoDelete = FALSE;
    BOOL m_handCursor = FALSE;
    HCURSOR m_cursor;
    BYTE m_align = 0;                ///< 4 centred vertically, 8 at the bottom; otherwise the top

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void Repaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
