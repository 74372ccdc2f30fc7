#pragma once
// The engine that puts PDF files together: the second pass of CPdfWriter
// (appended files, links, the outline, the e-invoice of a PDF/A file), the
// stamps burnt into a copy of a receipt, and cutting embedded fonts down.
// It is libqpdf, which brings gnutls and its chain, and HarfBuzz's
// subsetter; so it lives in the module "tarvelio-pdfedit.so" beside the
// program and is loaded when the first such file is written, not at the
// program's start. This interface is all the program and the module share:
// plain structs of standard strings and numbers, no library's types.
#include <cstddef>
#include <string>
#include <vector>

/// A PDF file whose pages go between the writer's own pages.
struct PdfEditAppend {
    std::string name;      ///< its path, for the engine's messages
    std::string bytes;     ///< the whole file
    int before = 0;        ///< the writer's own pages that come before it
    int pages = 0;         ///< its pages when it was appended: so many get the caption
    bool caption = false;  ///< its pages get a caption box (IPdfEditProgram::CaptionContent)
};

/// A link to a web address over a rectangle of one of the writer's own
/// pages (from 0), in PDF space.
struct PdfEditLink {
    int page = 0;
    std::string address;
    int left = 0, bottom = 0, right = 0, top = 0;
};

/// An entry of the outline: its title (UTF-8) and the page of the finished
/// file it opens (from 1; pages outside the file make no entry).
struct PdfEditOutline {
    std::string title;
    int page = 1;
};

/// What the writer collected while drawing, applied to its plain file.
struct PdfEditJob {
    std::string file;    ///< the writer's own PDF 1.4 file
    std::vector<PdfEditAppend> appends;   ///< in the order of `before`
    std::vector<PdfEditLink> links;
    std::vector<PdfEditOutline> outlines;
    /// An e-invoice makes the file a PDF/A-3B: its XML, the name it is
    /// embedded under and its kind (0 ZUGFeRD, 1 Factur-X, 2 XRechnung).
    std::string invoiceXml;
    std::string invoiceName;
    int invoiceKind = 0;
    std::string srgbProfile;   ///< the ICC profile of the output intent; "" when there is none
    std::string createDate;    ///< the creation date of the metadata, ISO 8601
};

/// The finished file, and what kept it from being a PDF/A-3B (German texts,
/// ASCII; empty when it passed the check or has no e-invoice).
struct PdfEditResult {
    std::string file;
    std::vector<std::string> pdfAProblems;
};

/// The embedded TrueType font that draws a standard font of a PDF/A file:
/// its file and metrics (1/1000 em), and the widths of the 256 codes.
struct PdfEditFont {
    std::string key;    ///< the same font file cut the same way: fonts of one key share it
    std::string name;   ///< the font name (with the subset tag of a cut-down file)
    std::string data;   ///< the font file
    std::vector<int> widths;
    int flags = 32;
    int bbox[4] = {};
    double italicAngle = 0;
    int ascent = 0, descent = 0, capHeight = 0, stemV = 80;
};

/// What the engine asks the program for while finishing a file.
class IPdfEditProgram {
public:
    /// The content stream of the caption box of append \p append on one of
    /// its pages, whose media box ends at \p right and \p top; it draws with
    /// Helvetica as /TvCaption.
    virtual std::string CaptionContent(size_t append, double right, double top) = 0;
    /// The font that draws the standard font \p baseName (Helvetica,
    /// Times-Bold ...) with an encoding on code page \p codePage (1252, or
    /// 10000 for Mac Roman) whose codes name the glyphs \p names where
    /// those are not empty; \p whole keeps the font file whole. 1 with
    /// \p font set; 0 when there is none; -1 when its file cannot be read.
    virtual int StandardFontSubstitute(const std::string& baseName, int codePage, bool whole,
                                       const std::vector<std::string>& names, PdfEditFont& font) = 0;

protected:
    ~IPdfEditProgram() = default;
};

/// A stamp image on a page (from 0) of a receipt, placed and sized in
/// points from the page's top left.
struct PdfEditStamp {
    int page = 0;
    std::string rgb;   ///< the pixels, three bytes each, rows top down; empty: left out
    int pixelsWide = 0, pixelsHigh = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

/// Puts PDF files together.
class IPdfEditEngine {
public:
    /// The module and the program must be of one build: the module's entry
    /// takes this number and answers null for another.
    static constexpr int kInterfaceVersion = 1;

    /// \p job applied to its file into \p result; false when it fails.
    virtual bool Finish(const PdfEditJob& job, IPdfEditProgram& program, PdfEditResult& result) const = 0;
    /// The pages of the PDF file \p bytes (named \p name in messages); 0
    /// when it cannot be read as a PDF.
    virtual int CountPages(const std::string& bytes, const std::string& name) const = 0;
    /// The file \p input with \p stamps written to \p output (file system
    /// paths). False when a stamp's page is missing or a file cannot be
    /// read or written.
    virtual bool Stamp(const std::string& input, const std::vector<PdfEditStamp>& stamps,
                       const std::string& output) const = 0;
    /// The TrueType or OpenType file \p font cut down to the glyphs of
    /// \p codePoints, keeping the glyph names; "" when it cannot be.
    virtual std::string SubsetFont(const std::string& font, const std::vector<char32_t>& codePoints) const = 0;

protected:
    ~IPdfEditEngine() = default;
};

/// The module's entry, const IPdfEditEngine* (int interfaceVersion): its
/// engine for kInterfaceVersion, else null.
inline constexpr char kPdfEditModuleEntry[] = "TarvelioPdfEditEngine";
inline constexpr char kPdfEditModuleName[] = "tarvelio-pdfedit.so";

/// Loads the module at the absolute \p path and answers its engine; null
/// with \p error set when it cannot be loaded or is of another build.
const IPdfEditEngine* LoadPdfEditModule(const std::string& path, std::string& error);

/// The engine, the module loaded at the first call. Null when the module is
/// missing or of another build: writing the file then fails, and the first
/// failure is written to standard error and shown to the user once, naming
/// the module's path.
const IPdfEditEngine* GetPdfEditEngine();
/// As GetPdfEditEngine for work that goes on without the engine (a font is
/// embedded whole when it cannot be cut down): the failure is only written
/// to standard error.
const IPdfEditEngine* FindPdfEditEngine();
/// Tests of a missing module only: the engine is loaded from \p name
/// beside the program at the next use, without the build's copy.
void SetPdfEditModuleName(const char* name);
