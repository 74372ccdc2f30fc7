#pragma once
// CBitmapCombo: an owner-drawn drop-down list with a picture before each item.
// The low 8 bits of an item's data choose its picture (255: none); the bits
// above are the caller's value. Item texts may carry marks: "<n>" anywhere
// is dropped, "<gray>" anywhere greys the text, a leading "<tab>" indents it,
// a leading "<b>" makes it bold and a leading "<line>" draws a separator
// line instead. A letter key selects the next item beginning with it.
#include "platform/Controls.h"
#include "platform/ImageList.h"

class CBitmapCombo : public CComboBox
{
public:
    CBitmapCombo();

    /// The pictures of symbol strip \p bitmapId at the height of the item
    /// text; the selection field and the items get the matching height.
    /// Expects no image list yet (delete m_images to change the strip).
    void SetImages(UINT bitmapId);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    CImageList m_images;
    BOOL m_autoDelete = FALSE;   ///< set: the object deletes itself with its window
    int m_imageSize;             ///< pixels
    int m_itemHeight;            ///< pixels
    int m_fontSize = 90;         ///< tenths of a point

protected:
    void OnDestroy();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

/// The item text as shown: without "<b>", "<tab>" and "<n>" (type-ahead compares this).
CString GetBitmapComboPlainText(const CString& text);
