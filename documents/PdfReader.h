#pragma once
// Reading existing PDF files: page count and sizes, drawing a page onto a
// device context, printing a whole file, the text of every page and the
// files embedded in it. The reading itself is the PDF engine's
// (documents/PdfEngine.h), loaded with the first file.
//
// CPdfReader opens a file for one job (a view re-opens it for every
// rendering); CPdfDocument keeps a loaded file for a viewer, with its
// outline. Pages are numbered from 1. Failures are false, 0 or an empty
// size; nothing is shown to the user here. File names are Windows-1252.
#include <memory>

#include "foundation/MyArrays.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CDC;
class CPdfText;
class CWnd;
class QImage;
class QSizeF;
class IPdfFile;

/// The outline of a document: titles and their target pages (from 1).
struct CIdNameList {
    CMyDWordArray m_ids;
    CMyStringArray m_names;
};

class CPdfReader {
public:
    CPdfReader();
    ~CPdfReader();
    CPdfReader(const CPdfReader&) = delete;
    CPdfReader& operator=(const CPdfReader&) = delete;

    /// Opens \p file with \p password (empty = none). True at once when a
    /// file is already open (the first one stays).
    bool Open(const CString& file, const CString& password = CString());
    void Close();
    bool IsOpen() const { return m_doc != nullptr; }
    /// 0 when not open.
    int GetPageCount() const;
    /// Width and height of \p page in points, truncated; {0, 0} when not open.
    CSize GetPageSize(int page) const;
    /// Draws \p page at the device origin at \p dpi (a page of w points is
    /// w * dpi / 72 pixels wide). Without a DC the page is only rendered.
    bool RenderPage(CDC* dc, int page, int dpi) const;
    /// The page as an image at \p dpi; a null image on failure.
    QImage RenderPageImage(int page, double dpi) const;
    /// The text runs of \p page, one line each (UTF-8): x, y (base line,
    /// from the page's bottom), width, height, font size, "text".
    bool GetPageText(int page, CString& text) const;
    /// Adds the runs of every page and lists the embedded files. False when
    /// a page fails; the runs of the pages before stay.
    bool ExtractText(CPdfText& text) const;
    /// The print dialog, then every page (or the chosen range) scaled to the
    /// printable width. False on cancel or a failed job.
    bool Print(CWnd* parent) const;

    CString m_name;

private:
    std::unique_ptr<IPdfFile> m_doc;
};

/// Opens \p file, extracts its text into \p text and closes it.
bool ExtractPdfText(const CString& file, CPdfText& text);

class CPdfDocument {
public:
    CPdfDocument();
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    /// Removes a loaded document, then loads \p file. False when it cannot
    /// be loaded (nothing is loaded then).
    bool Load(const CString& file);
    void Close();
    bool IsLoaded() const { return m_doc != nullptr; }
    int GetPageCount() const;
    /// Size of page 1 in points, truncated; {0, 0} when nothing is loaded.
    CSize GetFirstPageSize() const;
    /// The outline, depth first; the number of entries.
    int ReadOutlines(CIdNameList& list) const;
    /// The page as an image at \p dpi; a null image on failure.
    QImage RenderPageImage(int page, double dpi) const;
    /// Size of \p page in points as the file gives it; empty when there is none.
    QSizeF GetPageSizeF(int page) const;
    /// The page stretched to \p width x \p height pixels on white paper; a
    /// null image on failure.
    QImage RenderPageToSize(int page, int width, int height) const;

    CString m_fileName;

private:
    std::unique_ptr<IPdfFile> m_doc;
    friend bool RenderPdfPage(CDC* dc, int page, int dpi);
};

/// Draws \p page of the document loaded last at \p dpi at the DC's origin.
bool RenderPdfPage(CDC* dc, int page, int dpi);
