#pragma once
// PDF pages of receipts on screen and on the printer: the pages are read
// and rendered through poppler. The last opened file stays open, so that
// the pages of one file are drawn one after the other without reopening.
#include <QImage>

#include "platform/CString.h"

struct PdfFileInfo {
    int pages = 0;             ///< 0: not readable as a PDF
    double width = 0;          ///< page 1 in points
    double height = 0;
};

/// Page count and size of page 1 of \p path; pages 0 when it cannot be
/// opened.
PdfFileInfo ReadPdfFileInfo(const CString& path);
/// Page \p page (from 1) of \p path rendered to \p width x \p height pixels
/// on white; a null image when the file or the page cannot be read.
QImage RenderPdfFilePage(const CString& path, int page, int width, int height);
/// Closes the file kept open by the two functions above.
void ClosePdfRenderSource();
