#include "documents/PdfPageRender.h"

#include <QPainter>
#include <poppler-qt6.h>

#include <memory>

#include "platform/Cp1252.h"

namespace {

struct Source {
    CString path;
    std::unique_ptr<Poppler::Document> doc;
};

Source& OpenSource()
{
    static Source source;
    return source;
}

Poppler::Document* Open(const CString& path)
{
    Source& source = OpenSource();
    if (source.doc && source.path == path)
        return source.doc.get();
    source.doc.reset();
    source.path.Empty();
    auto doc = Poppler::Document::load(QString::fromStdString(Cp1252ToUtf8(path.GetString())));
    if (!doc || doc->isLocked())
        return nullptr;
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    source.doc = std::move(doc);
    source.path = path;
    return source.doc.get();
}

}  // namespace

PdfFileInfo ReadPdfFileInfo(const CString& path)
{
    PdfFileInfo info;
    Poppler::Document* doc = Open(path);
    if (!doc || doc->numPages() < 1)
        return info;
    const std::unique_ptr<Poppler::Page> first(doc->page(0));
    if (!first)
        return info;
    info.pages = doc->numPages();
    info.width = first->pageSizeF().width();
    info.height = first->pageSizeF().height();
    return info;
}

QImage RenderPdfFilePage(const CString& path, int page, int width, int height)
{
    Poppler::Document* doc = Open(path);
    if (!doc || page < 1 || page > doc->numPages() || width < 1 || height < 1)
        return QImage();
    const std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
    if (!p)
        return QImage();
    const QSizeF size = p->pageSizeF();
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    const double xres = width * 72.0 / size.width(), yres = height * 72.0 / size.height();
    QImage image = p->renderToImage(xres, yres, 0, 0, width, height);
    if (image.isNull())
        return image;
    // Poppler paints on a transparent page: put it on white paper.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
    }
    return paper;
}

void ClosePdfRenderSource()
{
    OpenSource().doc.reset();
    OpenSource().path.Empty();
}
