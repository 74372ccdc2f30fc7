// CDruckDokument as a PDF file through the own PDF writer.
#include <vector>

#include "documents/PdfWriter.h"
#include "evaluations/DruckDokument.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

namespace {

// The static lives inside the function, so it is built on first use and does not depend on the
// start-up order of other globals.
PdfSaveChooser& Chooser()
{
    static PdfSaveChooser chooser;
    return chooser;
}

// The save dialog of both PDF commands; "" when cancelled.
CString AskPdfPath(const CString& proposed)
{
    if (!Chooser())
        return CString();
    CString filter;
    filter.Format("%s (*.pdf)|*.pdf||", LoadStringId(29021).GetString());
    return Chooser()(filter, "pdf", proposed);
}

// The target's folder with its separator: everything after the last "\",
// "/" or ":" removed.
CString FolderOf(const CString& path)
{
    // With no separator cut stays -1 and the result is empty; "C:\a\b.pdf" gives "C:\a\".
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            cut = i;
    return path.Left(cut + 1);
}

// A file with an e-invoice that failed the PDF/A check was written without
// calling itself PDF/A: the user learns it and why.
void ReportPdfA(const CPdfWriter& writer, const CString& target)
{
    const CStringArray& problems = writer.GetPdfAProblems();
    if (problems.GetSize() == 0)
        return;
    CString list;
    for (int i = 0; i < problems.GetSize(); ++i)
        list += "<br>- " + problems[i];
    CString text;
    text.Format(TranslateText("<h1>Keine PDF/A-Datei</h1><br><br>Die Datei '%s' enth\xE4lt die E-Rechnung, "
                              "erf\xFCllt aber PDF/A-3 nicht und wird nicht als PDF/A-Datei ausgewiesen:<br>%s")
                    .GetString(),
                target.GetString(), list.GetString());
    ShowHtmlMessage(text, MB_ICONWARNING);
}

// Asked by the line, frame and rounded-box cases of WriteItemOwn, which then draw nothing.
bool IsGuideShape(const CDruckItem& item)
{
    return item.color == kDruckHilfsfarbe;
}

}  // namespace

void SetPdfSaveChooser(PdfSaveChooser chooser)
{
    Chooser() = std::move(chooser);
}

// The order matters: images and fonts are registered before the first item is written, since
// WriteItemOwn relies on the image handles and selects fonts by name. Bookmarks and the e-invoice
// follow once the pages are complete, and WritePdf14 comes last. The result stays in the writer;
// the callers save it to disk.
bool CDruckDokument::WritePdfOwn(CPdfWriter& writer, bool landscape, int secondFlag)
{
    // A4 in points: 210 x 297 mm at 72 points per inch.
    const int width = landscape ? 842 : 595;
    const int height = landscape ? 595 : 842;
    writer.BeginDocument(width, height);
    writer.m_fitText = m_textFit;
    writer.m_encodeStreams = secondFlag;
    // Sets the fit to this page size before WriteItemOwn maps the first rectangle.
    FitToRect(5, CRect(0, 0, width, height));

    // The handle is kept in the image itself, where the bitmap case of WriteItemOwn finds it again
    // through the item's image id.
    for (const auto& image : m_images)
        if (!image->m_fileName.IsEmpty())
            image->m_handle = writer.AddImage(image->m_fileName);
    for (const auto& item : m_items)
        if (item->kind == CDruckItem::kText)
            writer.AddFont(item->face, item->bold);

    // A PDF file is appended whole at its first page: its other pages and
    // the page break before it are left out.
    std::vector<const CDruckItem*> list;
    // Text, break, PDF page 1, break, PDF page 2, break, text is reduced to text, PDF page 1,
    // break, text. The last break survives because no PDF page follows it.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CDruckItem& item = *m_items[i];
        if (item.kind == CDruckItem::kPdfPage && item.page != 1)
            continue;
        if (item.kind == CDruckItem::kPageBreak && i + 1 < m_items.size() &&
            m_items[i + 1]->kind == CDruckItem::kPdfPage)
            continue;
        list.push_back(&item);
    }
    // Page breaks are carried out whatever their layer, so that the page count does not depend on
    // which layers are printed.
    for (const CDruckItem* item : list) {
        if (item->kind == CDruckItem::kPageBreak)
            writer.NewPage();
        else if (item->layer == CDruckItem::kLayerAll || item->layer == CDruckItem::kLayerPreviewPdf)
            WriteItemOwn(writer, *item);
    }
    writer.ClosePage();
    // The texts and page numbers are parallel lists; the loop ends with the shorter one.
    for (int i = 0; i < m_bookmarks.GetSize() && i < m_bookmarkPages.GetSize(); ++i)
        writer.AddOutline(m_bookmarks[i], int(m_bookmarkPages[i]));
    if (!m_eInvoicePath.IsEmpty() && !writer.AttachEInvoice(m_eInvoicePath, m_eInvoiceKind))
        return false;   // never written without the invoice it has to carry
    return writer.WritePdf14();
}

// Coordinates are mapped once for all kinds. Failures of a single item are not passed on, as the
// method returns nothing.
void CDruckDokument::WriteItemOwn(CPdfWriter& writer, const CDruckItem& item)
{
    const CRect r = MapRect(item.rect);
    switch (item.kind) {
    case CDruckItem::kLine:
        if (IsGuideShape(item))
            break;
        writer.SetLineColor(item.color);
        writer.DrawLine(item.penStyle != 0, r.left, r.top, r.right, r.bottom);
        break;
    case CDruckItem::kFrame:
        if (IsGuideShape(item))
            break;
        writer.SetLineColor(item.color);
        writer.DrawBox(r.left, r.top, r.right, r.bottom);
        break;
    // The border is black and item.color fills the inside. The fill is one point smaller on each
    // side so that it does not cover the border: 100 x 50 leaves 98 x 48.
    case CDruckItem::kFramedRect: {
        writer.SetLineColor(0);
        writer.DrawBox(r.left, r.top, r.right, r.bottom);
        CRect inner = r;
        inner.DeflateRect(1, 1);
        writer.FillBox(item.color, inner.left, inner.top, inner.right, inner.bottom);
        break;
    }
    case CDruckItem::kFilledRect:
        writer.FillBox(item.color, r.left, r.top, r.right, r.bottom);
        break;
    // DT_NOPREFIX keeps an "&" in the text as a character instead of turning it into an underline
    // mark.
    case CDruckItem::kText: {
        writer.SelectFontByName(item.face, item.bold, item.size);
        writer.SetTextColor(item.color);
        RECT box = r;
        writer.DrawTextBox(item.text, box, item.format | DT_NOPREFIX, item.fit);
        break;
    }
    case CDruckItem::kBitmap:
        // Image ids start at 1; an item without one draws nothing. A web link covers exactly the
        // image's rectangle.
        if (item.imageId >= 1) {
            writer.DrawImage(FindImage(item.imageId).m_handle, r.left, r.top, r.Width(), r.Height());
            if (!item.webLink.IsEmpty())
                writer.AddWebLink(item.webLink, r.left, r.top, r.Width(), r.Height());
        }
        break;
    case CDruckItem::kPdfPage:
        // The caption belongs to the file just appended, so it is set only after that succeeded.
        if (writer.AppendPdfFile(item.pdfPath) && !item.text.IsEmpty())
            writer.SetAppendCaption(item.text, item.size, item.color, item.penWidth);
        break;
    case CDruckItem::kQrCode:
        // The code is square: its side is the rectangle's width, and the height is not used.
        writer.DrawQrCode(r.Width(), item.text, r.left, r.top);
        break;
    case CDruckItem::kRoundRect:
        if (IsGuideShape(item))
            break;
        writer.SetLineColor(item.color);
        writer.DrawRoundedBox(r.left, r.top, r.right, r.bottom);
        break;
    default:   // page breaks, ellipses, pies
        break;
    }
}

// Chooses between copying a single source file and rendering. Rendering happens before the save
// dialog, so the user is not asked for a name when the document cannot be produced.
bool CDruckDokument::ExportPdf(bool landscape, const CString& path, bool ask)
{
    // A document made only of the pages of one PDF file is that file.
    CString onlyFile;
    bool oneFile = false;
    // Breaks are ignored, and the first item that is no PDF page, or comes from a second file,
    // ends the search with false. A document that is empty or holds only breaks also stays false
    // and is rendered.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const CDruckItem& item = **it;
        if (item.kind == CDruckItem::kPageBreak)
            continue;
        if (item.kind != CDruckItem::kPdfPage || (oneFile && item.pdfPath != onlyFile) || item.pdfPath.IsEmpty()) {
            oneFile = false;
            break;
        }
        onlyFile = item.pdfPath;
        oneFile = true;
    }

    // The e-invoice has to go into the file: nothing is copied then.
    if (!m_eInvoicePath.IsEmpty())
        oneFile = false;
    CPdfWriter writer;
    if (!oneFile) {
        if (!WritePdfOwn(writer, landscape, 1))
            return false;
    }

    CString target = path;
    if (ask || target.IsEmpty()) {
        target = AskPdfPath(path);
        if (target.IsEmpty())
            return false;
    }
    if (oneFile) {
        if (!CopyFileOver(onlyFile, target))
            return false;
    } else if (!writer.SaveToFile(target)) {
        return false;
    } else {
        // Reported only for a rendered file that has been saved; a copied file has not passed
        // through the writer.
        ReportPdfA(writer, target);
    }
    // Remembered only after success, so a cancelled or failed export leaves the previous folder in
    // place.
    m_lastPdfFolder = FolderOf(target);
    return true;
}

// Unlike ExportPdf this never copies a source file, renders in portrait and passes 0 for
// m_encodeStreams, where ExportPdf passes 1. The path given is used without asking unless it is
// empty.
bool CDruckDokument::SavePdfAs(const CString& path)
{
    CPdfWriter writer;
    if (!WritePdfOwn(writer, false, 0))
        return false;
    CString target = path;
    if (target.IsEmpty()) {
        target = AskPdfPath(path);
        if (target.IsEmpty())
            return false;
    }
    if (!writer.SaveToFile(target))
        return false;
    ReportPdfA(writer, target);
    m_lastPdfFolder = FolderOf(target);
    return true;
}
