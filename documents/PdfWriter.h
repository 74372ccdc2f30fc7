#pragma once
// CPdfWriter: the PDF output of the print code. The print document starts a
// document with a page size, registers its images and fonts, draws its items
// page by page and then serialises and saves the file.
//
// Coordinates are whole PDF points with the origin at the top left of the
// page and y growing downward; the writer turns them into PDF's bottom-up
// space. Colours are COLORREF values. Texts are Windows-1252 bytes, which is
// what the standard Type 1 fonts read with /WinAnsiEncoding.
//
// This writer has its own back end only: every drawing operation appends
// content-stream operators to the current page, and WritePdf14 builds a
// PDF 1.4 file in memory from the pages, the standard fonts (Helvetica and
// Helvetica-Bold always, Times and Courier when a text uses them), the
// system's TrueType fonts of other faces a text uses (embedded) and the
// registered images. QR codes, dashed lines and
// rounded boxes are drawn into the page content.
//
// What the plain serialiser does not write - pages of other PDF files,
// links, the outline, an embedded e-invoice with its PDF/A-3 metadata and
// output intent - is collected while drawing and applied to the finished
// file by a second pass through the engine of the module
// "tarvelio-pdfedit.so" (PdfEditEngine.h, PdfFinish.cpp), libqpdf.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/MeasureText.h"   // the measures the writer places its texts with
#include "documents/PdfTrueType.h"
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class CPdfWriter
{
public:
    CPdfWriter() = default;
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    /// Starts over with a page of \p width x \p height points: no pages,
    /// no images, font 0 at 10 points, black text. Returns 1.
    int BeginDocument(int width, int height);

    /// Registers an image file; its id (1-based) for DrawImage.
    int AddImage(const char* file);
    /// The standard fonts (kFontNames), in the file's font order /F0../F5.
    static constexpr int kFontCount = 6;
    static constexpr const char* kFontNames[kFontCount] = {"Helvetica",   "Helvetica-Bold", "Times-Roman",
                                                           "Times-Bold", "Courier",        "Courier-Bold"};
    /// Looks up a face that is none of the standard fonts among the
    /// system's fonts (see SelectFontByName); true.
    bool AddFont(const char* face, BOOL bold);
    /// Font \p index of kFontNames (kept within them) at \p size points. Returns 1.
    int SetFont(int index, int size);
    /// The face's font at \p size: "Times New Roman" is Times, "Courier New"
    /// and "Courier" are Courier, Arial and Helvetica are Helvetica. Any
    /// other face is the system's TrueType font of that family (embedded
    /// when a text uses it, measured with its own widths); a face the
    /// system does not have is Helvetica. \p bold picks the bold one.
    /// "Arial", "Times New Roman" or "Courier New" followed by " greek",
    /// " tur", " cyr", " baltic" or " ce" is that face in the code page of
    /// the ending (1253, 1254, 1251, 1257, 1250): the text's bytes are read
    /// in it and drawn with the embedded Liberation font of the face.
    /// Returns 1.
    int SelectFontByName(const char* face, BOOL bold, int size);
    void SetTextColor(COLORREF color);
    void SetLineColor(COLORREF color);

    /// Width of \p text in the current font size, whole points.
    int TextWidth(const char* text) const;
    /// Breaks \p text into \p lines that fit \p maxWidth (words are never
    /// split; with \p wrap off only line feeds break). The line count.
    int BreakLines(const char* text, int maxWidth, CStringArray& lines, bool wrap) const;
    /// One line at the baseline \p rect.top (PDF coordinates) between left
    /// and right, aligned by DT_CENTER / DT_RIGHT. Returns the font size.
    int WriteText(const char* text, RECT& rect, UINT flags, int linkPage = -1);
    /// A text in a box given top-down; \p rect is turned into PDF
    /// coordinates in place. Returns the height used in points.
    int DrawTextBox(const char* text, RECT& rect, UINT flags, int linkPage = -1);

    /// A line of the default width; \p dashed draws round dots 2.5 line
    /// widths apart.
    void DrawLine(BOOL dashed, int x1, int y1, int x2, int y2);
    void DrawBox(int left, int top, int right, int bottom);
    /// As DrawBox with corners rounded to a radius of 5 points.
    void DrawRoundedBox(int left, int top, int right, int bottom);
    void FillBox(COLORREF color, int left, int top, int right, int bottom);
    void DrawImage(int id, int left, int top, int width, int height);
    /// The QR code of \p text (UTF-8 of the Windows-1252 bytes, error
    /// correction level M) as black modules in a square of \p size points
    /// at \p left, \p top. Nothing for an empty text or one too long.
    void DrawQrCode(int size, const char* text, int left, int top);

    /// Ends the current page when it has content (so two breaks in a row
    /// make no empty page).
    void NewPage();
    /// Ends the last page the same way.
    void ClosePage();

    /// Ends the current page and puts all pages of the PDF \p file here.
    /// False (nothing added) when the file cannot be read as a PDF, or
    /// when the module that puts PDF files together is missing (the user
    /// is told; WritePdf14 then fails).
    bool AppendPdfFile(const char* file);
    /// Writes a caption box (white, framed in \p frame, the text in dark
    /// grey) into the top right corner of every page of the last appended
    /// file. False when no file was appended.
    bool SetAppendCaption(const char* caption, int size, COLORREF frame, int penWidth);
    /// A link to \p address over the rectangle on the current page.
    bool AddWebLink(const char* address, int left, int top, int width, int height);
    /// Nothing to resolve: page links are not written. False.
    bool AddPageLinks();
    /// An outline entry \p title that opens page \p page (from 1, counted
    /// in the finished file); pages outside the file make no entry.
    void AddOutline(const char* title, int page);
    /// Embeds an e-invoice: \p source is an XML file when it ends in ".xml",
    /// else the XML text itself. \p kind 0 ZUGFeRD ("zugferd-invoice.xml"),
    /// 2 XRechnung ("xrechnung.xml"), else Factur-X ("factur-x.xml"). The file
    /// carries the invoice as associated file and becomes a PDF/A-3B (see
    /// IsPdfA). False when the file cannot be read or holds no text.
    bool AttachEInvoice(const char* source, int kind);
    /// After WritePdf14 of a file with an e-invoice: true when it passed the
    /// PDF/A-3B check and says so in its metadata. A file that failed it
    /// carries the invoice without calling itself PDF/A; GetPdfAProblems
    /// names why (German texts).
    bool IsPdfA() const { return !m_invoiceXml.empty() && !m_file.empty() && m_pdfAProblems.GetSize() == 0; }
    const CStringArray& GetPdfAProblems() const { return m_pdfAProblems; }
    /// Pages of the finished file: own pages and appended ones.
    int GetTotalPageCount() const;

    /// Builds the PDF file in memory. False when an image file could not be
    /// loaded (the user is told which), when the second pass fails or its
    /// module is missing (the user is told once); the file image is then
    /// incomplete.
    bool WritePdf14();
    /// Writes the file image to \p file (replaced). False when the file
    /// cannot be created or written.
    bool SaveToFile(const char* file) const;

    /// The serialised file of the last WritePdf14.
    const std::string& GetFileImage() const { return m_file; }
    /// The finished pages' content streams.
    int GetPageCount() const { return m_pages.GetSize(); }
    const CString& GetPageContent(int page) const;
    const CString& GetCurrentContent() const { return m_content; }

    /// "%.2lf" of a colour component: c/256 rounded half up to hundredths
    /// after cutting to thousandths (0 -> 0.00, 128 -> 0.50, 255 -> 1.00).
    static CString FormatColorComponent(int c);

    /// The code page value of the last SelectFontByName as the older print
    /// code numbered it: 3 Greek, 4 Turkish, 12 Cyrillic, 11 Baltic, 9
    /// Central European, 2 any other.
    int GetCodePageValue() const { return m_codePageValue; }

    int m_fitText = 0;       ///< texts shortened / lines limited to their box
    int m_encodeStreams = 1; ///< page streams written ASCII85-encoded

private:
    CString ColorOperands(COLORREF color) const;
    void AppendContent(const CString& text) { m_content += text; }
    /// Width of \p c in the current font, 1/1000 of the size.
    int CharWidth(unsigned char c) const;
    /// Index of the loaded TrueType font of \p face in m_trueType, loading
    /// it first; -1 when the system has none.
    int FindTrueTypeFont(const char* face, bool bold, int codePage = 1252);

    struct Append { CString file; int before = 0; int pages = 0; CString caption; int size = 10;
                    COLORREF frame = 0; int penWidth = 1; };
    struct Link { int page = 0; CString address; int left = 0, top = 0, width = 0, height = 0; };
    struct Outline { CString title; int page = 0; };
    bool NeedsSecondPass() const;
    class EditProgram;
    /// Applies the collected appends, links, outline entries and e-invoice
    /// to the file image through the module's engine. False (the image
    /// unchanged) on a failure or when the module is missing.
    bool FinishFile();

    int m_useLibrary = 0;    ///< always 0: no outside library back end
    std::vector<Append> m_appends;   ///< before = own pages finished before it
    bool m_appendRefused = false;    ///< a file could not be appended for want of the module
    std::vector<Link> m_links;
    std::vector<Outline> m_outlines;
    std::string m_invoiceXml;
    CString m_invoiceName;
    int m_invoiceKind = 0;
    CStringArray m_pdfAProblems;
    CString m_content;
    CStringArray m_pages;
    CString m_emptyPage;
    CStringArray m_imageFiles;
    COLORREF m_textColor = 0;
    int m_fontIndex = 0;        ///< from kFontCount on: m_trueType[m_fontIndex - kFontCount]
    std::vector<PdfTrueTypeFont> m_trueType;   ///< faces found, kept across documents
    std::vector<std::string> m_missingFaces;   ///< "face|bold" the system does not have
    unsigned m_usedFonts = 0;   ///< bit i: font i drew text (Times and Courier are declared only then)
    int m_fontSize = 10;
    int m_codePageValue = 2;
    int m_pageWidth = 595;
    int m_pageHeight = 842;
    std::string m_file;
};

/// The ASCII85 form of \p count bytes, ending in "~>", without line breaks
/// and without a leading "<~".
std::string Ascii85Encode(const void* data, size_t count);

/// \p v with up to three decimals, locale-free ("12.5", "-3", "0.333").
CString PdfNumber(double v);

/// The kind of the e-invoice XML file \p file for AttachEInvoice: 2 for an
/// XRechnung, 1 for a Factur-X, else 0 (ZUGFeRD).
int GuessEInvoiceKind(const char* file);
/// The pages of a PDF file: 0 when it cannot be read as a PDF, -1 when the
/// module that reads it for the writer is missing (the user is told once).
int CountPdfFilePages(const char* file);
