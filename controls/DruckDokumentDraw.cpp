// CDruckDokumentBasis on a device: one item, one page for the preview, and the
// whole document on a printer.
#include <algorithm>
#include <cstdint>

#include "controls/DruckDokumentBasis.h"
#include "foundation/AppInfo.h"
#include "foundation/PrintFailure.h"
#include "platform/Dc.h"
#include "platform/Printer.h"

namespace {

constexpr COLORREF kGuidePreview = RGB(224, 224, 224);

// Takes the same amount off each channel and stops at 0, so a dark channel does not wrap: RGB(30,
// 100, 200) less 50 gives RGB(0, 50, 150).
COLORREF Darker(COLORREF c, int by)
{
    return RGB(std::max(GetRValue(c) - by, 0), std::max(GetGValue(c) - by, 0), std::max(GetBValue(c) - by, 0));
}

}  // namespace

void CDruckDokumentBasis::DrawItem(CDC& dc, const CDruckItem& item)
{
    const CRect r = MapRect(item.rect);
    const COLORREF color = item.color == kDruckHilfsfarbe ? kGuidePreview : item.color;

    // On the printer the item's own width counts in device pixels, at least 1. The preview ignores
    // it and takes the shorter side of one mapped document unit; should that round to 0, GDI still
    // draws a line one pixel wide.
    int penWidth;
    if (m_printing) {
        penWidth = std::max(item.penWidth, 1);
    } else {
        const CRect unit = MapRect(CRect(0, 0, 1, 1));
        penWidth = std::min(unit.Width(), unit.Height());
    }
    CPen pen(item.penStyle, penWidth, color);
    // RestoreDC at the end puts the caller's pen, brush, font and text settings back, so no item
    // influences the next, and it releases the pen before its destructor deletes it.
    const int saved = dc.SaveDC();
    dc.SelectObject(&pen);

    switch (item.kind) {
    case CDruckItem::kLine:
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right, r.bottom);
        break;
    case CDruckItem::kFrame:
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(r);
        break;
    case CDruckItem::kFramedRect: {
        dc.SelectStockObject(BLACK_PEN);
        dc.Rectangle(r);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        dc.FillSolidRect(inner, color);
        break;
    }
    case CDruckItem::kFilledRect:
        dc.FillSolidRect(r, color);
        break;
    case CDruckItem::kText: {
        CFont font;
        // A size in points becomes tenths of a millimetre and then device units: 12 points at
        // scale 1 give 12 * 254 / 72 = 42. The minus sign asks for character height instead of
        // cell height. The angle goes in as tenths of a degree; style 1 underlines, style 3
        // strikes out.
        font.CreateFont(-int(item.size * 254 / 72 * m_fitScale), 0, item.rotation * 10, 0,
                        item.bold ? FW_BOLD : FW_NORMAL, 0, item.style == 1, item.style == 3, DEFAULT_CHARSET, 0, 0,
                        0, FF_SWISS, item.face);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(color);
        CRect box = r;
        dc.DrawText(item.text, box, item.format | DT_NOPREFIX);
        break;
    }
    case CDruckItem::kBitmap: {
        if (item.imageId < 1)
            break;
        const CDruckBild& image = FindImage(item.imageId);
        if (image.m_bitmap && !image.m_bitmap->IsNull()) {
            dc.SetStretchBltMode(HALFTONE);
            image.m_bitmap->StretchBlt(&dc, r.left, r.top, r.Width(), r.Height(), item.rasterOp);
        }
        break;
    }
    case CDruckItem::kEllipse:
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(r);
        break;
    case CDruckItem::kFilledEllipse: {
        CBrush brush(color);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(&brush);
        dc.Ellipse(r);
        break;
    }
    case CDruckItem::kQrCode: {
        // The first entry is the side length n of the symbol, the others are the numbers of its
        // coloured cells, counted row by row: with n = 21, entry 45 is column 3 of row 2.
        const int n = item.modules.empty() ? 0 : item.modules.front();
        if (n < 1)
            break;
        // Each module is a square of the symbol stretched over the rectangle.
        dc.FillSolidRect(r, RGB(255, 255, 255));
        for (size_t k = 1; k < item.modules.size(); ++k) {
            const int col = item.modules[k] % n, row = item.modules[k] / n;
            // Both edges come from the same formula, so neighbouring cells meet without gaps
            // although their sizes differ: 100 pixels for 21 cells put the first edges at 0, 4 and
            // 9.
            const CRect m(r.left + col * r.Width() / n, r.top + row * r.Height() / n,
                          r.left + (col + 1) * r.Width() / n, r.top + (row + 1) * r.Height() / n);
            dc.FillSolidRect(m, color);
        }
        break;
    }
    case CDruckItem::kPie: {
        CPen edge(PS_SOLID, 1, Darker(color, 50));
        CBrush brush(color);
        dc.SelectObject(&edge);
        dc.SelectObject(&brush);
        const CPoint a = MapPoint(item.radial1.x, item.radial1.y), b = MapPoint(item.radial2.x, item.radial2.y);
        dc.Pie(r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y);
        break;
    }
    case CDruckItem::kRoundRect:
        dc.SelectStockObject(NULL_BRUSH);
        dc.RoundRect(r.left, r.top, r.right, r.bottom, 10, 10);
        break;
    case CDruckItem::kPdfPage:
        DrawPdfPage(dc, item, r);
        break;
    default:   // page breaks
        break;
    }
    dc.RestoreDC(saved);
}

void CDruckDokumentBasis::DrawPdfPage(CDC&, const CDruckItem&, const CRect&) {}

int CDruckDokumentBasis::DrawPage(CDC& dc, int page, int flags, const RECT& device)
{
    // Has to come first: the sheet and the clip region below are taken from m_fitRect.
    FitToRect(flags, device);
    const int saved = dc.SaveDC();
    CPen frame(PS_SOLID, 1, m_frameColor);
    CBrush background(m_background);
    dc.SelectObject(&frame);
    dc.SelectObject(&background);
    dc.Rectangle(m_fitRect);
    dc.IntersectClipRect(m_fitRect);
    for (const auto& item : GetPageItems(page))
        if (item->layer != CDruckItem::kLayerPrinter)
            DrawItem(dc, *item);
    dc.RestoreDC(saved);
    ClosePdfPages();
    // The items may have painted over the edge of the sheet, so the frame is drawn again, this
    // time hollow to leave them visible.
    const int again = dc.SaveDC();
    dc.SelectObject(&frame);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(m_fitRect);
    dc.RestoreDC(again);
    return 1;
}

bool CDruckDokumentBasis::Print(bool landscape, CWnd* parent, int paperWidth, int paperHeight)
{
    CPrinterDC dc;
    // These stay 0 when the named printer opens at once, and then the whole document is printed;
    // the dialog runs if no name is set or opening fails.
    int from = 0, to = 0;
    if (m_printerName.IsEmpty() || !dc.OpenPrinter(m_printerName, landscape)) {
        if (!dc.ChoosePrinter(parent, landscape, m_multiPage ? GetPageCount() : 0, from, to)) {
            ReportPrintFailure(dc);
            return false;
        }
    }
    // Pages counted from 0; without a range every page.
    const int firstPage = m_multiPage && from > 0 ? from - 1 : 0;
    // The dialog's pages count from 1: 2 to 3 become indexes 1 to 2.
    const int lastPage = m_multiPage && from > 0 ? to - 1 : INT32_MAX;

    // DrawItem reads this for its pen width, so it is set before the first item and cleared on
    // each way out below.
    m_printing = 1;
    if (dc.StartDoc(CAppInfo::Get().m_productName) <= 0) {
        m_printing = 0;
        ReportPrintFailure(dc);
        return false;
    }
    int width, height;
    if (paperWidth > 0 && paperHeight > 0) {
        // Paper sizes are in millimetres, and multiplying first keeps the precision: 210 mm at 600
        // dpi are 210 * 600 * 10 / 254 = 4960 pixels.
        width = paperWidth * dc.GetDeviceCaps(LOGPIXELSX) * 10 / 254;
        height = paperHeight * dc.GetDeviceCaps(LOGPIXELSY) * 10 / 254;
    } else {
        width = dc.GetDeviceCaps(PHYSICALWIDTH);
        height = dc.GetDeviceCaps(PHYSICALHEIGHT);
    }
    FitToRect(5, CRect(0, 0, width, height));
    // The printer's origin is the corner of its printable area, not of the sheet; moving the page
    // back by that offset lets positions count from the paper's edge.
    m_fitRect.OffsetRect(-dc.GetDeviceCaps(PHYSICALOFFSETX), -dc.GetDeviceCaps(PHYSICALOFFSETY));

    bool ok = true;
    // A sheet is started by the first item that is really drawn on it, so a page of nothing but
    // skipped items feeds no paper, yet its break still advances the page number.
    bool pageOpen = false;
    int page = 0;
    for (const auto& item : m_items) {
        if (item->kind == CDruckItem::kPageBreak) {
            if (pageOpen && dc.EndPage() <= 0) {
                ok = false;
                break;
            }
            pageOpen = false;
            ++page;
            continue;
        }
        if (item->color == kDruckHilfsfarbe || item->layer == CDruckItem::kLayerPreviewPdf)
            continue;
        if (page < firstPage || page > lastPage)
            continue;
        if (!pageOpen) {
            if (dc.StartPage() <= 0) {
                ok = false;
                break;
            }
            pageOpen = true;
        }
        DrawItem(dc, *item);
    }
    if (ok && pageOpen && dc.EndPage() <= 0)
        ok = false;
    if (!ok) {
        // A failed StartPage or EndPage cancels the job; EndDoc is left for documents that went
        // through.
        dc.AbortDoc();
        m_printing = 0;
        ReportPrintFailure(dc);
        return false;
    }
    const bool ended = dc.EndDoc() > 0;
    m_printing = 0;
    if (!ended)
        ReportPrintFailure(dc);
    return ended;
}
