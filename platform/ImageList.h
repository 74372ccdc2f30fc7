#pragma once
// Image lists: equally sized images cut from bitmaps, drawn by index. With
// ILC_MASK the pixels of the mask colour given to Add are transparent.
#include "platform/Gdi.h"

#include <memory>

class CDC;
struct ImageListData;
using HIMAGELIST = ImageListData*;

enum : UINT { ILC_MASK = 0x1, ILC_COLOR = 0x0, ILC_COLORDDB = 0xFE, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8,
              ILC_COLOR16 = 0x10, ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20 };
enum : UINT { ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1, ILD_MASK = 0x10, ILD_BLEND25 = 0x2, ILD_FOCUS = 0x2,
              ILD_BLEND50 = 0x4, ILD_SELECTED = 0x4, ILD_BLEND = 0x4 };
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGEINFO {
    HBITMAP hbmImage = nullptr;
    HBITMAP hbmMask = nullptr;
    int Unused1 = 0, Unused2 = 0;
    RECT rcImage;
};

class CImageList
{
public:
    CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    virtual ~CImageList();

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    /// A list of \p cx x \p cy images. False when a size is not positive.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    /// Cuts \p pbmImage into images of the list's width (left to right) and
    /// appends them; with ILC_MASK the pixels of \p crMask are transparent.
    /// The index of the first new image; -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int GetImageCount() const;
    BOOL Remove(int nImage);
    /// A copy of image \p nImage in hbmImage (valid until the next call; no mask bitmap).
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
    /// Background behind masked images drawn with ILD_NORMAL; CLR_NONE: none.
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    /// Draws image \p nImage at \p pt. ILD_TRANSPARENT leaves masked pixels
    /// out; ILD_NORMAL fills them with the background colour unless it is
    /// CLR_NONE; ILD_BLEND50 / ILD_BLEND25 blend the image half / a quarter
    /// with the system highlight colour.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    /// Width and height of the list's images; false without a list.
    BOOL GetIconSize(int* cx, int* cy) const;

private:
    std::unique_ptr<ImageListData> m_data;
};

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
int ImageList_GetImageCount(HIMAGELIST himl);
/// Draws image \p i of a list given by handle (see CImageList::Draw).
BOOL ImageList_Draw(HIMAGELIST himl, int i, CDC* pDC, int x, int y, UINT fStyle);
