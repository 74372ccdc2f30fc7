#include "documents/PdfReader.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QSizeF>
#include <QPainter>

#include <cmath>
#include <functional>

#include "documents/PdfText.h"
#include "foundation/PrintFailure.h"
#include "foundation/FilePath.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"
#include "platform/Printer.h"

namespace {

// The document loaded last by a CPdfDocument: RenderPdfPage draws from it.
const CPdfDocument* g_lastLoaded = nullptr;

QString ToQPath(const CString& file)
{
    return QString::fromStdString(Cp1252ToUtf8(file.GetString()));
}

std::unique_ptr<Poppler::Document> LoadDocument(const CString& file, const CString& password)
{
    if (file.IsEmpty())
        return nullptr;
    const QByteArray pw = QByteArray::fromStdString(Cp1252ToUtf8(password.GetString()));
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(ToQPath(file), pw, pw);
    if (!doc || doc->isLocked())
        return nullptr;
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return doc;
}

CSize PageSize(const Poppler::Document* doc, int page)
{
    if (!doc || page < 1 || page > doc->numPages())
        return {0, 0};
    std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
    if (!p)
        return {0, 0};
    const QSizeF size = p->pageSizeF();
    return {int(size.width()), int(size.height())};
}

QImage RenderImage(const Poppler::Document* doc, int page, double dpi)
{
    if (!doc || page < 1 || page > doc->numPages() || dpi <= 0)
        return {};
    std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
    if (!p)
        return {};
    return p->renderToImage(dpi, dpi);
}

// Every rendering of a page to a given size: the page stretched to it, on
// white paper (poppler leaves what the page does not paint transparent).
QImage RenderToSize(const Poppler::Document* doc, int page, int width, int height)
{
    if (!doc || page < 1 || page > doc->numPages() || width < 1 || height < 1)
        return {};
    const std::unique_ptr<Poppler::Page> p = doc->page(page - 1);
    if (!p)
        return {};
    const QSizeF size = p->pageSizeF();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    const QImage image = p->renderToImage(width * 72.0 / size.width(), height * 72.0 / size.height(), 0, 0, width, height);
    if (image.isNull())
        return image;
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    return paper;
}

bool DrawImage(CDC* dc, const QImage& image)
{
    if (image.isNull())
        return false;
    if (QPainter* painter = dc ? dc->GetPainter() : nullptr)
        painter->drawImage(QPointF(0, 0), image);
    return true;
}

// A field of a page-text line: commas separate the fields, so the text
// goes in double quotes, and its own double quotes are dropped.
std::string QuotedText(const QString& text)
{
    std::string utf8 = text.toStdString();
    std::erase(utf8, '"');
    std::erase(utf8, '\n');
    std::erase(utf8, '\r');
    return "\"" + utf8 + "\"";
}

}  // namespace

// ---- CPdfReader --------------------------------------------------------------

CPdfReader::CPdfReader() = default;
CPdfReader::~CPdfReader() { Close(); }

bool CPdfReader::Open(const CString& file, const CString& password)
{
    if (m_doc)
        return true;
    m_doc = LoadDocument(file, password);
    return m_doc != nullptr;
}

void CPdfReader::Close()
{
    m_doc.reset();
    m_name.Empty();
}

int CPdfReader::GetPageCount() const { return m_doc ? m_doc->numPages() : 0; }

CSize CPdfReader::GetPageSize(int page) const { return PageSize(m_doc.get(), page); }

bool CPdfReader::RenderPage(CDC* dc, int page, int dpi) const
{
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter)
        return DrawImage(dc, RenderImage(m_doc.get(), page, dpi));
    if (!m_doc || page < 1 || page > m_doc->numPages() || dpi <= 0)
        return false;
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    if (!p)
        return false;
    // Drawn as the page's own text and lines, not as a picture: a printer at
    // 1200 dpi would otherwise get a picture of half a gigabyte per page.
    m_doc->setRenderBackend(Poppler::Document::QPainterBackend);
    const bool drawn = p->renderToPainter(painter, dpi, dpi);
    m_doc->setRenderBackend(Poppler::Document::SplashBackend);
    return drawn;
}

QImage CPdfReader::RenderPageImage(int page, double dpi) const { return RenderImage(m_doc.get(), page, dpi); }

bool CPdfReader::GetPageText(int page, CString& text) const
{
    if (!m_doc || page < 1 || page > m_doc->numPages())
        return false;
    std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    if (!p)
        return false;
    const double height = p->pageSizeF().height();
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = p->textList();
    std::string out;
    // Words that poppler links as neighbours on one line, close together,
    // form one run; a wide gap (a table column) starts a new run.
    for (size_t i = 0; i < words.size();) {
        const Poppler::TextBox* first = words[i].get();
        QRectF box = first->boundingBox();
        QString runText = first->text();
        size_t j = i + 1;
        for (; j < words.size(); ++j) {
            const Poppler::TextBox* prev = words[j - 1].get();
            const Poppler::TextBox* next = words[j].get();
            const QRectF nb = next->boundingBox();
            const double gap = nb.left() - prev->boundingBox().right();
            if (prev->nextWord() != next || gap > 1.5 * std::max(4.0, nb.height()))
                break;
            runText += prev->hasSpaceAfter() || gap > 0.15 * nb.height() ? QStringLiteral(" ") : QString();
            runText += next->text();
            box = box.united(nb);
        }
        i = j;
        // The base line lies about a fifth of the box height above its bottom.
        const double baseline = height - (box.bottom() - box.height() * 0.2);
        char head[96];
        snprintf(head, sizeof head, "%d,%d,%d,%d,%d,", std::max(0, int(box.left())), std::max(0, int(baseline)),
                 int(std::lround(box.width())), int(std::lround(box.height())), int(std::lround(box.height() * 0.8)));
        out += head;
        out += QuotedText(runText);
        out += "\n";
    }
    text = CString(out.c_str());
    return true;
}

bool CPdfReader::ExtractText(CPdfText& text) const
{
    const int count = GetPageCount();
    if (count <= 0)
        return false;
    bool ok = true;
    for (int page = 1; page <= count; ++page) {
        CString pageText;
        if (!GetPageText(page, pageText)) {
            ok = false;
            break;
        }
        text.AddPageText(pageText, page - 1);
    }
    text.m_embeddedFiles.clear();
    if (!ok)
        return false;
    const QList<Poppler::EmbeddedFile*> files = m_doc->embeddedFiles();
    for (int i = 0; i < files.size(); ++i) {
        const CString name(Utf8ToCp1252(files[i]->name().toStdString()).c_str());
        const int size = files[i]->size();
        if (!name.IsEmpty() && size != 0)
            text.m_embeddedFiles.push_back({i + 1, GetFileNamePart(name), size});
    }
    return true;
}

bool CPdfReader::Print(CWnd* parent) const
{
    const int count = GetPageCount();
    if (count <= 0)
        return false;
    CPrinterDC dc;
    int from = 0, to = 0;
    if (!dc.ChoosePrinter(parent, false, count >= 2 ? count : 0, from, to) || dc.StartDoc("Tarvelio") <= 0) {
        ReportPrintFailure(dc);
        return false;
    }
    if (count < 2 || from < 1 || to < from) {
        from = 1;
        to = count;
    }
    const int width = dc.GetDeviceCaps(HORZRES);
    for (int page = from; page <= std::min(to, count); ++page) {
        if (dc.StartPage() < 0) {
            dc.AbortDoc();
            ReportPrintFailure(dc);
            return false;
        }
        const CSize size = GetPageSize(page);
        if (size.cx > 0)
            RenderPage(&dc, page, width * 72 / size.cx);
        if (dc.EndPage() < 0) {
            dc.AbortDoc();
            ReportPrintFailure(dc);
            return false;
        }
    }
    if (dc.EndDoc() <= 0) {
        ReportPrintFailure(dc);
        return false;
    }
    return true;
}

bool ExtractPdfText(const CString& file, CPdfText& text)
{
    CPdfReader reader;
    if (!reader.Open(file))
        return false;
    const bool ok = reader.ExtractText(text);
    reader.Close();
    return ok;
}

// ---- CPdfDocument ------------------------------------------------------------

CPdfDocument::CPdfDocument() = default;
CPdfDocument::~CPdfDocument() { Close(); }

bool CPdfDocument::Load(const CString& file)
{
    Close();
    m_doc = LoadDocument(file, CString());
    if (!m_doc)
        return false;
    m_fileName = file;
    g_lastLoaded = this;
    return true;
}

void CPdfDocument::Close()
{
    m_doc.reset();
    m_fileName.Empty();
    if (g_lastLoaded == this)
        g_lastLoaded = nullptr;
}

int CPdfDocument::GetPageCount() const { return m_doc ? m_doc->numPages() : 0; }

CSize CPdfDocument::GetFirstPageSize() const { return PageSize(m_doc.get(), 1); }

QImage CPdfDocument::RenderPageImage(int page, double dpi) const { return RenderImage(m_doc.get(), page, dpi); }

QSizeF CPdfDocument::GetPageSizeF(int page) const
{
    if (!m_doc || page < 1 || page > m_doc->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> p = m_doc->page(page - 1);
    return p ? p->pageSizeF() : QSizeF();
}

QImage CPdfDocument::RenderPageToSize(int page, int width, int height) const
{
    return RenderToSize(m_doc.get(), page, width, height);
}

int CPdfDocument::ReadOutlines(CIdNameList& list) const
{
    list.m_ids.RemoveAll();
    list.m_names.RemoveAll();
    if (!m_doc)
        return 0;
    std::function<void(const QList<Poppler::OutlineItem>&)> walk = [&](const QList<Poppler::OutlineItem>& items) {
        for (const Poppler::OutlineItem& item : items) {
            const QSharedPointer<const Poppler::LinkDestination> dest = item.destination();
            list.m_names.Add(CString(Utf8ToCp1252(item.name().toStdString()).c_str()));
            list.m_ids.Add(DWORD(dest ? std::max(1, dest->pageNumber()) : 1));
            if (item.hasChildren())
                walk(item.children());
        }
    };
    walk(m_doc->outline());
    return list.m_names.GetSize();
}

bool RenderPdfPage(CDC* dc, int page, int dpi)
{
    return g_lastLoaded && DrawImage(dc, RenderImage(g_lastLoaded->m_doc.get(), page, dpi));
}
