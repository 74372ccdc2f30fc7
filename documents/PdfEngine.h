#pragma once
// The engine that reads existing PDF files for CPdfReader and CPdfDocument.
// It is poppler, which brings some twenty libraries of its own; so it lives
// in the module "tarvelio-pdf.so" beside the program and is loaded when the
// first PDF file is read, not at the program's start. This interface is all
// the program and the module share: Qt values and plain structs, no
// library's types.
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

/// One word of a page, in the engine's reading order; \p box in points from
/// the page's top left.
struct PdfWord {
    QRectF box;
    QString text;
    bool spaceAfter = false;   ///< a blank follows it in the text
    bool nextOnLine = false;   ///< the next word of the list continues its line
};

/// A file embedded in a PDF file.
struct PdfEmbeddedFile {
    QString name;
    int size = 0;   ///< in bytes; -1 when the file does not say
};

/// An entry of the outline, depth first: its title and target page (from 1).
struct PdfOutlineEntry {
    QString title;
    int page = 1;
};

/// One opened PDF file. Pages are numbered from 0 here.
class IPdfFile {
public:
    virtual ~IPdfFile() = default;
    virtual int PageCount() const = 0;
    /// The size in points; empty when there is no such page.
    virtual QSizeF PageSize(int page) const = 0;
    /// The page at \p xdpi x \p ydpi; with \p width and \p height above 0
    /// only that much from its top left. A null image on failure.
    virtual QImage Render(int page, double xdpi, double ydpi, int width = -1, int height = -1) const = 0;
    /// Draws the page with \p painter as its own text and lines at \p dpi;
    /// false on failure.
    virtual bool RenderToPainter(int page, QPainter& painter, double dpi) = 0;
    /// The words of the page; empty when it has none or fails.
    virtual std::vector<PdfWord> Words(int page) const = 0;
    virtual std::vector<PdfEmbeddedFile> EmbeddedFiles() const = 0;
    virtual std::vector<PdfOutlineEntry> Outline() const = 0;
};

/// Opens PDF files.
class IPdfEngine {
public:
    /// The module and the program must be of one build: the module's entry
    /// takes this number and answers null for another.
    static constexpr int kInterfaceVersion = 1;

    /// \p path opened with \p password (empty = none); null when it cannot
    /// be read or stays locked.
    virtual std::unique_ptr<IPdfFile> Open(const QString& path, const QByteArray& password) const = 0;

protected:
    ~IPdfEngine() = default;
};

/// The module's entry, const IPdfEngine* (int interfaceVersion): its engine
/// for kInterfaceVersion, else null.
inline constexpr char kPdfModuleEntry[] = "TarvelioPdfEngine";
inline constexpr char kPdfModuleName[] = "tarvelio-pdf.so";

/// Loads the module at the absolute \p path and answers its engine; null
/// with \p error set when it cannot be loaded or is of another build.
const IPdfEngine* LoadPdfModule(const std::string& path, std::string& error);

/// The engine, the module loaded at the first call. Null when the module is
/// missing or of another build; the first failure is written to standard
/// error and shown to the user once, naming the module's path.
const IPdfEngine* GetPdfEngine();
