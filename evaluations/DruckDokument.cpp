// CDruckDokument's own part: the pages of PDF files in a printout, drawn
// by poppler.
#include "evaluations/DruckDokument.h"

#include <algorithm>

#include <QPainter>

#include "documents/PdfPageRender.h"
#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "platform/Dc.h"

CDruckDokument g_DruckHoch;
CDruckDokument g_DruckQuer;

// Only page 1's size is used: one rectangle is worked out for it and shared by every page's item.
// Nothing is rendered here; DrawPdfPage does that from the stored path and page number. On false
// no item has been added.
bool CDruckDokument::AddPdfPages(const CString& path, const CString& caption, int captionSize)
{
    if (path.IsEmpty() || !FileExists(path))
        return false;
    const PdfFileInfo info = ReadPdfFileInfo(path);
    ClosePdfRenderSource();
    if (info.pages < 1 || info.width <= 0 || info.height <= 0)
        return false;

    // Page 1's proportions in the page box, centred and clipped to it.
    const double boxW = std::max(m_pageBox.Width(), 1), boxH = std::max(m_pageBox.Height(), 1);
    double w = boxW, h = boxH;
    // The side with the larger ratio limits the size. A page of 595 x 842 in a box of 1900 x 2700
    // gives 0.313 against 0.312, so the width fills the box, h becomes 2688 and about 5 units stay
    // free above and below.
    if (info.width / boxW >= info.height / boxH)
        h = boxW * info.height / info.width;
    else
        w = boxH * info.width / info.height;
    const int left = std::max(int(m_pageBox.left + (boxW - w) / 2), 0);
    const int top = std::max(int(m_pageBox.top + (boxH - h) / 2), 0);
    CRect rect(left, top, left + int(w), top + int(h));
    rect.IntersectRect(rect, m_pageBox);

    for (int p = 1; p <= info.pages; ++p) {
        // The first page needs no break when the document is empty or already ends with one. Later
        // pages follow a page item, so they get a break each.
        const bool empty = m_items.empty() || m_items.back()->kind == CDruckItem::kPageBreak;
        if (p > 1 || !empty)
            NewItem()->kind = CDruckItem::kPageBreak;
        CDruckItem* item = NewItem();
        item->kind = CDruckItem::kPdfPage;
        item->pdfPath = path;
        item->page = p;
        item->rect = rect;
        item->text = caption;
        item->size = captionSize;
        item->face = m_fontFace;
        item->color = m_drawColor;
        item->penWidth = m_penWidth;
        item->layer = m_layer;
    }
    return true;
}

// Draws the page image first and the caption box over it. The file is read again at drawing time,
// so it must still exist then; with no readable pages nothing is drawn, not even the caption.
void CDruckDokument::DrawPdfPage(CDC& dc, const CDruckItem& item, const CRect& r)
{
    if (item.pdfPath.IsEmpty())
        return;
    const PdfFileInfo info = ReadPdfFileInfo(item.pdfPath);
    if (info.pages < 1)
        return;
    // The file may have become shorter since its pages were added. Such an item shows only its
    // caption.
    if (item.page > info.pages) {
        ClosePdfRenderSource();
    } else if (info.width > 0 && info.height > 0 && r.Width() > 0 && r.Height() > 0) {
        // Page 1's proportions, anchored at the top left of the rectangle.
        const double scale = std::min(r.Width() / info.width, r.Height() / info.height);
        const int w = std::max(int(info.width * scale), 1), h = std::max(int(info.height * scale), 1);
        const QImage page = RenderPdfFilePage(item.pdfPath, item.page, w, h);
        if (QPainter* painter = dc.GetPainter(); painter && !page.isNull())
            painter->drawImage(QPoint(r.left, r.top), page);
        // The source stays open between pages so that the next one can use it, and is released
        // after the last. ClosePdfPages releases it for a run that ends earlier.
        if (item.page == info.pages)
            ClosePdfRenderSource();
    }
    if (item.text.IsEmpty())
        return;
    const int textWidth = MeasureText(m_fontFace, item.size, FALSE, item.text).cx;
    // The box hangs in the top right corner, 50 units wider than its text. For size 10 the height
    // is 50 + int(12 * 3.5278) = 92 units; the factor turns points into tenths of a millimetre.
    const CRect box(m_pageBox.right - textWidth - 150, m_pageBox.top + 100, m_pageBox.right - 100,
                    m_pageBox.top + 150 + int((item.size + item.size * 200 / 1000) * 3.5278));
    const CRect mapped = MapRect(box);
    dc.FillSolidRect(mapped, RGB(255, 255, 255));
    CPen pen(PS_SOLID, m_printing ? std::max(item.penWidth, 1) : 1, item.color);
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(mapped);
    CFont font;
    // A negative height asks for the character height rather than the cell height. Size 10 gives
    // -35 at a fit scale of 1.
    font.CreateFont(-int(item.size * 254 / 72 * m_fitScale), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                    FF_SWISS, item.face);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(20, 20, 20));
    CRect text = mapped;
    dc.DrawText(item.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CDruckDokument::ClosePdfPages()
{
    ClosePdfRenderSource();
}
