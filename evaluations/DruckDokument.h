#pragma once
// CDruckDokument: a printout before it is printed, previewed or written as
// PDF (the items, the drawing and the printing in CDruckDokumentBasis of
// controls/). It adds the pages of PDF files, drawn by poppler, and the PDF
// output: ExportPdf and SavePdfAs write a PDF file with the own PDF writer
// (pages of PDF files appended as real pages, an e-invoice embedded as
// associated file of a PDF/A-3). Items in the guide colour RGB(1, 1, 1)
// never reach the PDF.
//
// The process has two documents, g_DruckHoch (portrait) and g_DruckQuer
// (landscape): a page that prints clears both, fills them and shows the
// print preview page.
#include <functional>

#include "controls/DruckDokumentBasis.h"

class CPdfWriter;

class CDruckDokument : public CDruckDokumentBasis
{
public:
    /// The pages of the PDF file \p path (see CDruckDokumentBasis), read
    /// with poppler.
    bool AddPdfPages(const CString& path, const CString& caption, int captionSize) override;

    /// Writes the document as PDF to \p path (asking with a save dialog
    /// when \p ask is set or the path is empty). A document made only of
    /// the pages of one PDF file is copied unchanged. False on cancel, when
    /// the document cannot be rendered or the file cannot be written.
    bool ExportPdf(bool landscape, const CString& path, bool ask);
    /// Always renders (portrait); asks for a path when \p path is empty.
    bool SavePdfAs(const CString& path);
    /// Renders every page into \p writer (points, top-left origin).
    bool WritePdfOwn(CPdfWriter& writer, bool landscape, int secondFlag);
    void WriteItemOwn(CPdfWriter& writer, const CDruckItem& item);
    /// A PDF-page item on a device: the page rendered into \p r, then its
    /// caption box.
    void DrawPdfPage(CDC& dc, const CDruckItem& item, const CRect& r) override;

protected:
    void ClosePdfPages() override;
};

/// The two process-wide print documents.
extern CDruckDokument g_DruckHoch;   ///< portrait
extern CDruckDokument g_DruckQuer;   ///< landscape

/// The save dialog of the PDF export: (filter, default extension, proposed
/// path) -> the chosen path, "" when cancelled. The user interface installs
/// it at start-up; without one every question counts as cancelled.
using PdfSaveChooser = std::function<CString(const CString& filter, const CString& defaultExt, const CString& path)>;
void SetPdfSaveChooser(PdfSaveChooser chooser);
