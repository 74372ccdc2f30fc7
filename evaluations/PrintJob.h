#pragma once
// CPrintJob: a printout outside the print documents, for the statistics
// charts: the print dialog (landscape preset), one document of pages on the
// chosen printer, and the printable area within margins in millimetres.
#include "platform/Geometry.h"
#include "platform/Gdi.h"
#include "platform/Printer.h"

class CWnd;

class CPrintJob
{
public:
    /// Shows the print dialog over \p parent and starts the document
    /// \p title; false on cancel or when the printer refuses.
    bool StartDoc(CWnd* parent, const CString& title);
    /// Ends the open page and begins the next; false when the printer refuses.
    bool NewPage();
    /// Ends the open page and the document; true when it ended without error.
    bool EndDoc();
    /// The printable rectangle within the margins (millimetres at 25 per inch).
    CRect GetPageMetrics(int left, int top, int right, int bottom) const;
    CDC* GetDC() { return &m_dc; }
    /// The printer's resolution in dots per inch.
    int GetDpi() const { return m_dc.GetDeviceCaps(LOGPIXELSX); }
    /// A font of \p tenths of a point at the printer's resolution.
    bool CreatePointFont(CFont& font, int tenths, const char* face, int weight = FW_NORMAL) const;

    CRect m_page;                 ///< the printable size
    int m_pageIndex = -1;         ///< -1 before the first page
    CString m_title;
    int m_charWidth = 0;
    int m_lineHeight = 0;
    int m_columns = 0;
    int m_rows = 0;

private:
    CPrinterDC m_dc;
    bool m_started = false;
};
