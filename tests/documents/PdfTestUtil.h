#pragma once
// Reading PDF files back in tests with poppler: the page count, the text of
// each page and a page rendered to a PNG for a look.
#include <poppler-qt6.h>

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

/// The text of every page as UTF-8; empty when the file is no readable PDF.
inline std::vector<std::string> ReadPdfPages(const std::string& path)
{
    std::vector<std::string> pages;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    if (!doc || doc->isLocked())
        return pages;
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        pages.push_back(page ? page->text(QRectF()).toStdString() : std::string());
    }
    return pages;
}

/// Page size in points of page \p index; (0, 0) when there is none.
inline QSizeF PdfPageSize(const std::string& path, int index)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    if (!doc || index >= doc->numPages())
        return QSizeF();
    return doc->page(index)->pageSizeF();
}

/// Renders page \p index at \p dpi into a PNG; false when that fails.
inline bool RenderPdfPageToPng(const std::string& path, int index, const std::string& png, double dpi = 100)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    if (!doc || index >= doc->numPages())
        return false;
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    const QImage image = doc->page(index)->renderToImage(dpi, dpi);
    return !image.isNull() && image.save(QString::fromStdString(png));
}

/// True when \p text holds \p part.
inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
