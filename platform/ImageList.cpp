/*
 * Keeps a list of equally sized pictures in memory and paints them by index. CImageList owns the
 * ImageListData, and its handle is a raw pointer to that same object, so code that has just the
 * handle goes through the free functions at the end. Create has to come before Add, which cuts a
 * bitmap into tiles and settles there which pixels are transparent; drawing later relies on the
 * alpha stored then. Deleting or recreating the list leaves handles taken earlier pointing at
 * freed data.
 */
#include "platform/ImageList.h"

#include "platform/Dc.h"
#include "platform/GdiPrivate.h"

#include <QPainter>

#include <cstring>
#include <vector>

struct ImageListData {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;   // premultiplied ARGB; masked pixels have alpha 0
    // Owns the bitmap whose handle GetImageInfo gave out last.
    std::vector<std::unique_ptr<CBitmap>> infoBitmaps;
};

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_data = std::make_unique<ImageListData>();
    m_data->cx = cx;
    m_data->cy = cy;
    m_data->flags = nFlags;
    m_hImageList = m_data.get();
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_data)
        return FALSE;
    m_data.reset();
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!m_data || !pbmImage || !pbmImage->GetSafeHandle())
        return -1;
    const QImage& src = pbmImage->GetSafeHandle()->image;
    // Only whole tiles count: a bitmap 50 wide with cx 16 gives 3 images and its last 2 columns
    // are dropped; one narrower than cx gives none and fails.
    const int count = src.width() / m_data->cx;
    if (count <= 0)
        return -1;
    const int first = int(m_data->images.size());
    // Built channel by channel because COLORREF and QRgb hold red and blue in opposite places; the
    // alpha byte is cleared so that only the colour is compared.
    const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask)) & 0x00FFFFFF;
    const bool masked = m_data->flags & ILC_MASK;
    for (int i = 0; i < count; ++i) {
        QImage part(m_data->cx, m_data->cy, QImage::Format_ARGB32);
        // Rows below a bitmap shorter than cy stay transparent.
        part.fill(Qt::transparent);
        const QImage piece = src.copy(i * m_data->cx, 0, m_data->cx, std::min(m_data->cy, src.height()))
                                 .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < piece.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(piece.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
            // A pixel ends up either fully clear or fully opaque, so alpha in the source bitmap is
            // not kept.
            for (int x = 0; x < piece.width(); ++x)
                out[x] = masked && (in[x] & 0x00FFFFFF) == key ? 0 : (in[x] | 0xFF000000);
        }
        m_data->images.push_back(part.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return first;
}

int CImageList::GetImageCount() const { return m_data ? int(m_data->images.size()) : 0; }

// Index -1 empties the list but leaves it usable; removing one image moves the later ones down by
// one index.
BOOL CImageList::Remove(int nImage)
{
    if (!m_data)
        return FALSE;
    if (nImage == -1) {
        m_data->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= int(m_data->images.size()))
        return FALSE;
    m_data->images.erase(m_data->images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* info) const
{
    if (!m_data || !info || nImage < 0 || nImage >= int(m_data->images.size()))
        return FALSE;
    auto bm = std::make_unique<CBitmap>();
    const QImage& img = m_data->images[size_t(nImage)];
    std::vector<unsigned char> bits(size_t(img.width()) * size_t(img.height()) * 4);
    const QImage plain = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        std::memcpy(bits.data() + size_t(y) * size_t(plain.width()) * 4, plain.constScanLine(y), size_t(plain.width()) * 4);
    bm->CreateBitmap(img.width(), img.height(), 1, 32, bits.data());
    info->hbmImage = static_cast<HBITMAP>(bm->GetSafeHandle());
    info->hbmMask = nullptr;
    info->rcImage = CRect(0, 0, m_data->cx, m_data->cy);
    // The bitmap stays valid until the next call.
    auto& kept = const_cast<ImageListData*>(m_data.get())->infoBitmaps;
    kept.clear();
    kept.push_back(std::move(bm));
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    if (!m_data)
        return CLR_NONE;
    const COLORREF old = m_data->bk;
    m_data->bk = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const { return m_data ? m_data->bk : CLR_NONE; }

BOOL CImageList::GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, nImage, pDC, pt.x, pt.y, nStyle);
}

BOOL ImageList_Draw(HIMAGELIST himl, int nImage, CDC* pDC, int x, int y, UINT nStyle)
{
    const POINT pt{x, y};
    if (!himl || !pDC || nImage < 0 || nImage >= int(himl->images.size()))
        return FALSE;
    QPainter* painter = pDC->GetPainter();
    // Without a painter nothing is drawn, yet the call counts as a success.
    if (!painter)
        return TRUE;
    QImage img = himl->images[size_t(nImage)];
    const QRect target(pt.x, pt.y, himl->cx, himl->cy);
    // The share is out of 256: mixing 100 with a highlight of 200 gives 150 for ILD_BLEND50 and
    // 125 for ILD_BLEND25. The conversion makes a copy, so the stored image keeps its colours.
    if (nStyle & (ILD_BLEND50 | ILD_BLEND25)) {
        const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
        const int share = (nStyle & ILD_BLEND50) ? 128 : 64;
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Masked pixels must stay clear, or the highlight would show as a solid box around
                // the picture.
                if (qAlpha(line[x]) == 0)
                    continue;
                auto mix = [share](int a, int b) { return (a * (256 - share) + b * share) / 256; };
                line[x] = qRgb(mix(qRed(line[x]), GetRValue(hl)), mix(qGreen(line[x]), GetGValue(hl)),
                               mix(qBlue(line[x]), GetBValue(hl)));
            }
        }
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The fill goes under the image, so it shows through where the mask left alpha 0.
    if (!(nStyle & ILD_TRANSPARENT) && himl->bk != CLR_NONE && (himl->flags & ILC_MASK))
        painter->fillRect(target, QColor(GetRValue(himl->bk), GetGValue(himl->bk), GetBValue(himl->bk)));
    painter->drawImage(target.topLeft(), img);
    painter->restore();
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    if (!himl)
        return FALSE;
    if (cx)
        *cx = himl->cx;
    if (cy)
        *cy = himl->cy;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return himl ? int(himl->images.size()) : 0; }
