#include "documents/PdfPageRender.h"

#include <QSizeF>

#include "documents/PdfReader.h"

namespace {

// The file opened last stays loaded, so that its pages are drawn one after
// the other without reading it again. The pages come from CPdfDocument, the
// program's one page renderer.
CPdfDocument& Source()
{
    static CPdfDocument document;
    return document;
}

const CPdfDocument* Open(const CString& path)
{
    CPdfDocument& doc = Source();
    if (doc.IsLoaded() && doc.m_fileName == path)
        return &doc;
    return doc.Load(path) ? &doc : nullptr;
}

}  // namespace

PdfFileInfo ReadPdfFileInfo(const CString& path)
{
    PdfFileInfo info;
    const CPdfDocument* doc = Open(path);
    const QSizeF first = doc ? doc->GetPageSizeF(1) : QSizeF();
    if (first.isEmpty())
        return info;
    info.pages = doc->GetPageCount();
    info.width = first.width();
    info.height = first.height();
    return info;
}

QImage RenderPdfFilePage(const CString& path, int page, int width, int height)
{
    const CPdfDocument* doc = Open(path);
    return doc ? doc->RenderPageToSize(page, width, height) : QImage();
}

void ClosePdfRenderSource() { Source().Close(); }
