/*
 * Gives access to PDF files through the engine from GetPdfEngine: page sizes, pictures, text,
 * printing, outlines and embedded files. CPdfReader and CPdfDocument each hold one open file, and
 * shared helpers check the page number before they ask the engine. Page numbers count from 1 for
 * callers and from 0 in the engine, so the step between them is made here. A file has to be opened
 * before the other calls give anything; without one they return zero, false or an empty result.
 * RenderPdfPage takes no document and draws from the CPdfDocument that was loaded last.
 */
#include "documents/PdfReader.h"

#include <QImage>
#include <QSizeF>
#include <QPainter>

#include <cmath>

#include "documents/PdfEngine.h"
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

// Null stands for an empty name, a missing engine or whatever the engine refuses; callers do not
// learn which. The password is passed on as UTF-8.
std::unique_ptr<IPdfFile> LoadDocument(const CString& file, const CString& password)
{
    if (file.IsEmpty())
        return nullptr;
    const IPdfEngine* engine = GetPdfEngine();
    if (!engine)
        return nullptr;
    return engine->Open(ToQPath(file), QByteArray::fromStdString(Cp1252ToUtf8(password.GetString())));
}

// The common guard of the page functions: it also covers a null document, so they can be called
// before a file is open.
bool HasPage(const IPdfFile* doc, int page) { return doc && page >= 1 && page <= doc->PageCount(); }

CSize PageSize(const IPdfFile* doc, int page)
{
    if (!HasPage(doc, page))
        return {0, 0};
    const QSizeF size = doc->PageSize(page - 1);
    // Fractions of a point are cut off: A4 with 595.28 x 841.89 points becomes 595 x 841.
    // GetPageSizeF keeps them.
    return {int(size.width()), int(size.height())};
}

QImage RenderImage(const IPdfFile* doc, int page, double dpi)
{
    if (!HasPage(doc, page) || dpi <= 0)
        return {};
    return doc->Render(page - 1, dpi, dpi);
}

// Every rendering of a page to a given size: the page stretched to it, on
// white paper (the engine leaves what the page does not paint transparent).
QImage RenderToSize(const IPdfFile* doc, int page, int width, int height)
{
    if (!HasPage(doc, page) || width < 1 || height < 1)
        return {};
    const QSizeF size = doc->PageSize(page - 1);
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    // Both directions get their own resolution, which is what stretches the page. For a page 595
    // points wide and a width of 1240 pixels it is 1240 * 72 / 595, about 150 dpi.
    const QImage image = doc->Render(page - 1, width * 72.0 / size.width(), height * 72.0 / size.height(), width, height);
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
    // A device without a painter draws nothing but still counts as success, so the result tells
    // whether there was a picture to draw.
    if (QPainter* painter = dc ? dc->GetPainter() : nullptr)
        painter->drawImage(QPointF(0, 0), image);
    return true;
}

// A field of a page-text line: commas separate the fields, so the text
// goes in double quotes, and its own double quotes are dropped.
std::string QuotedText(const QString& text)
{
    // The text stays UTF-8, unlike the names and titles in this file, which are turned into
    // Windows-1252. Line breaks are removed because GetPageText ends each run with one.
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
    // An open reader keeps its file, whatever name is passed; Close has to come before another
    // file can be opened.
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

int CPdfReader::GetPageCount() const { return m_doc ? m_doc->PageCount() : 0; }

CSize CPdfReader::GetPageSize(int page) const { return PageSize(m_doc.get(), page); }

bool CPdfReader::RenderPage(CDC* dc, int page, int dpi) const
{
    QPainter* painter = dc ? dc->GetPainter() : nullptr;
    if (!painter)
        return DrawImage(dc, RenderImage(m_doc.get(), page, dpi));
    if (!HasPage(m_doc.get(), page) || dpi <= 0)
        return false;
    // Drawn as the page's own text and lines, not as a picture: a printer at
    // 1200 dpi would otherwise get a picture of half a gigabyte per page.
    return m_doc->RenderToPainter(page - 1, *painter, dpi);
}

QImage CPdfReader::RenderPageImage(int page, double dpi) const { return RenderImage(m_doc.get(), page, dpi); }

// Writes one line per run: left edge, base line, width, height and 0.8 of the height, then the
// quoted text. The engine measures from the top of the page; the base line is given from the
// bottom.
bool CPdfReader::GetPageText(int page, CString& text) const
{
    if (!HasPage(m_doc.get(), page))
        return false;
    const double height = m_doc->PageSize(page - 1).height();
    const std::vector<PdfWord> words = m_doc->Words(page - 1);
    std::string out;
    // Words that the engine links as neighbours on one line, close together,
    // form one run; a wide gap (a table column) starts a new run.
    for (size_t i = 0; i < words.size();) {
        QRectF box = words[i].box;
        QString runText = words[i].text;
        size_t j = i + 1;
        for (; j < words.size(); ++j) {
            const PdfWord& prev = words[j - 1];
            const QRectF nb = words[j].box;
            const double gap = nb.left() - prev.box.right();
            // For words 10 points high, a gap over 15 starts a new run and one over 1.5 puts in a
            // space. The minimum of 4 keeps tiny print from being split at gaps of up to 6 points.
            if (!prev.nextOnLine || gap > 1.5 * std::max(4.0, nb.height()))
                break;
            runText += prev.spaceAfter || gap > 0.15 * nb.height() ? QStringLiteral(" ") : QString();
            runText += words[j].text;
            box = box.united(nb);
        }
        i = j;
        // The base line lies about a fifth of the box height above its bottom.
        const double baseline = height - (box.bottom() - box.height() * 0.2);
        // Five numbers of at most 11 characters and five commas need 60 characters, so the buffer
        // is large enough.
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

// Stops at the first page that fails; the pages added before it remain in text, but the result is
// false and the list of embedded files is empty.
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
    const std::vector<PdfEmbeddedFile> files = m_doc->EmbeddedFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        const CString name(Utf8ToCp1252(files[i].name.toStdString()).c_str());
        const int size = files[i].size;
        // The number is the place in the engine's list, from 1, and also counts entries skipped
        // here: if the first has no name, the second still gets 2.
        if (!name.IsEmpty() && size != 0)
            text.m_embeddedFiles.push_back({int(i) + 1, GetFileNamePart(name), size});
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
    // Without a usable range from the dialog the whole file is printed; the loop also stops at the
    // last page.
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

// The old file is closed first, so a failed load leaves the object empty. The name is set only on
// success, and PdfPageRender compares it to decide whether the file can be reused.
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
    // Without this, RenderPdfPage would use a pointer to a closed or destroyed document. It does
    // not go back to one loaded earlier.
    if (g_lastLoaded == this)
        g_lastLoaded = nullptr;
}

int CPdfDocument::GetPageCount() const { return m_doc ? m_doc->PageCount() : 0; }

CSize CPdfDocument::GetFirstPageSize() const { return PageSize(m_doc.get(), 1); }

QImage CPdfDocument::RenderPageImage(int page, double dpi) const { return RenderImage(m_doc.get(), page, dpi); }

QSizeF CPdfDocument::GetPageSizeF(int page) const
{
    if (!HasPage(m_doc.get(), page))
        return {};
    return m_doc->PageSize(page - 1);
}

QImage CPdfDocument::RenderPageToSize(int page, int width, int height) const
{
    return RenderToSize(m_doc.get(), page, width, height);
}

// Names and ids run in parallel, the id being the target page. An entry without a valid page gets
// page 1.
int CPdfDocument::ReadOutlines(CIdNameList& list) const
{
    list.m_ids.RemoveAll();
    list.m_names.RemoveAll();
    if (!m_doc)
        return 0;
    for (const PdfOutlineEntry& entry : m_doc->Outline()) {
        list.m_names.Add(CString(Utf8ToCp1252(entry.title.toStdString()).c_str()));
        list.m_ids.Add(DWORD(std::max(1, entry.page)));
    }
    return list.m_names.GetSize();
}

// Returns false when no document is loaded or the page cannot be rendered.
bool RenderPdfPage(CDC* dc, int page, int dpi)
{
    return g_lastLoaded && DrawImage(dc, RenderImage(g_lastLoaded->m_doc.get(), page, dpi));
}
