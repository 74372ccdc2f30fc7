#pragma once
// CBitmapList: an owner-drawn list box that shows a 16-pixel image before
// each item; an item's image index is its item data. One item can be marked:
// it is drawn bold with "*" appended.
#include "platform/Controls.h"
#include "platform/ImageList.h"

class CBitmapList : public CListBox
{
public:
    CBitmapList();

    /// Loads the image strip of bitmap \p bitmapId (scaled to 16-pixel
    /// images) and sets the item height. False when the bitmap is missing.
    bool SetImages(UINT bitmapId);

    CImageList m_images;
    int m_marked = -1;               ///< the marked item; -1 none
    int m_itemHeight;                ///< pixels
    BOOL m_autoDelete = FALSE;       ///< set: the object deletes itself with its window

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
