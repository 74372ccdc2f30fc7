// The module "tarvelio-pdf.so": the PDF engine (documents/PdfEngine.h) on
// poppler. It is loaded by the program when it reads its first PDF file and
// shares nothing with it but that interface and Qt.
#include <poppler-qt6.h>

#include <QPainter>

#include <functional>

#include "documents/PdfEngine.h"

namespace {

// One open document. A page number outside the file yields an empty result or false, since the
// page methods go through Page() and test for its null.
class PopplerFile final : public IPdfFile {
public:
    explicit PopplerFile(std::unique_ptr<Poppler::Document> doc) : m_doc(std::move(doc)) {}

    int PageCount() const override { return m_doc->numPages(); }

    QSizeF PageSize(int page) const override
    {
        const std::unique_ptr<Poppler::Page> p = Page(page);
        return p ? p->pageSizeF() : QSizeF();
    }

    QImage Render(int page, double xdpi, double ydpi, int width, int height) const override
    {
        const std::unique_ptr<Poppler::Page> p = Page(page);
        if (!p)
            return {};
        // A positive width and height cut out that many pixels from the top left corner at the
        // given resolution; otherwise the whole page is drawn.
        if (width > 0 && height > 0)
            return p->renderToImage(xdpi, ydpi, 0, 0, width, height);
        return p->renderToImage(xdpi, ydpi);
    }

    bool RenderToPainter(int page, QPainter& painter, double dpi) override
    {
        const std::unique_ptr<Poppler::Page> p = Page(page);
        if (!p)
            return false;
        // The backend belongs to the document, not to the page, so it is switched back for later
        // Render() calls.
        m_doc->setRenderBackend(Poppler::Document::QPainterBackend);
        const bool drawn = p->renderToPainter(&painter, dpi, dpi);
        m_doc->setRenderBackend(Poppler::Document::SplashBackend);
        return drawn;
    }

    std::vector<PdfWord> Words(int page) const override
    {
        std::vector<PdfWord> words;
        const std::unique_ptr<Poppler::Page> p = Page(page);
        if (!p)
            return words;
        const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = p->textList();
        words.reserve(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Poppler::TextBox* box = boxes[i].get();
            // The last field is true when poppler's own link to the following word leads to the
            // next list entry; for the final box the index test comes first and gives false.
            words.push_back({box->boundingBox(), box->text(), box->hasSpaceAfter(),
                             i + 1 < boxes.size() && box->nextWord() == boxes[i + 1].get()});
        }
        return words;
    }

    std::vector<PdfEmbeddedFile> EmbeddedFiles() const override
    {
        std::vector<PdfEmbeddedFile> files;
        // The document keeps these objects, so just the name and size are copied out.
        for (const Poppler::EmbeddedFile* file : m_doc->embeddedFiles())
            files.push_back({file->name(), file->size()});
        return files;
    }

    std::vector<PdfOutlineEntry> Outline() const override
    {
        std::vector<PdfOutlineEntry> entries;
        // Flattens the tree depth first: chapter 1, its sections, then chapter 2. The recursion
        // needs the named std::function.
        std::function<void(const QList<Poppler::OutlineItem>&)> walk = [&](const QList<Poppler::OutlineItem>& items) {
            for (const Poppler::OutlineItem& item : items) {
                const QSharedPointer<const Poppler::LinkDestination> dest = item.destination();
                // Entries with no destination, or with one below page 1, point to page 1.
                entries.push_back({item.name(), dest ? std::max(1, dest->pageNumber()) : 1});
                if (item.hasChildren())
                    walk(item.children());
            }
        };
        walk(m_doc->outline());
        return entries;
    }

private:
    std::unique_ptr<Poppler::Page> Page(int page) const
    {
        if (page < 0 || page >= m_doc->numPages())
            return nullptr;
        return m_doc->page(page);
    }

    std::unique_ptr<Poppler::Document> m_doc;
};

class PopplerEngine final : public IPdfEngine {
public:
    std::unique_ptr<IPdfFile> Open(const QString& path, const QByteArray& password) const override
    {
        if (path.isEmpty())
            return nullptr;
        // The one password is tried as owner and as user password; a file still locked afterwards
        // counts as not opened.
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path, password, password);
        if (!doc || doc->isLocked())
            return nullptr;
        doc->setRenderHint(Poppler::Document::Antialiasing, true);
        doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
        return std::make_unique<PopplerFile>(std::move(doc));
    }
};

}  // namespace

// C linkage gives the loader a plain name to look up. The engine is a static of this module: the
// caller must not delete it, and gets null when the interface versions differ.
extern "C" __attribute__((visibility("default"))) const IPdfEngine* TarvelioPdfEngine(int interfaceVersion)
{
    static const PopplerEngine engine;
    return interfaceVersion == IPdfEngine::kInterfaceVersion ? &engine : nullptr;
}
