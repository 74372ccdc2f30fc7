/*
 * Runs one document on a printer the user picks: StartDoc opens it, each NewPage closes the page
 * before and opens the next, and EndDoc closes the last page and the document. m_started keeps the
 * order, so NewPage and EndDoc return false unless StartDoc succeeded before.
 */
#include "evaluations/PrintJob.h"

#include "foundation/PrintFailure.h"

#include <algorithm>

bool CPrintJob::StartDoc(CWnd* parent, const CString& title)
{
    m_title = title;
    int from = 0, to = 0;
    if (!m_dc.ChoosePrinter(parent, true, 0, from, to) || m_dc.StartDoc(title.GetString()) <= 0) {
        ReportPrintFailure(m_dc);
        return false;
    }
    m_started = true;
    m_pageIndex = -1;
    m_page = CRect(0, 0, m_dc.GetDeviceCaps(HORZRES), m_dc.GetDeviceCaps(VERTRES));
    return true;
}

bool CPrintJob::NewPage()
{
    if (!m_started)
        return false;
    if (m_pageIndex >= 0)
        m_dc.EndPage();
    if (m_dc.StartPage() <= 0) {
        // The job is over here; with m_started cleared a later EndDoc leaves the aborted document
        // alone.
        m_dc.AbortDoc();
        m_started = false;
        ReportPrintFailure(m_dc);
        return false;
    }
    ++m_pageIndex;
    const CSize abq = m_dc.GetTextExtent("Abq");
    m_charWidth = std::max(1, int(abq.cx) / 3);
    m_lineHeight = std::max(1, int(abq.cy));
    m_columns = m_page.Width() / m_charWidth;
    m_rows = m_page.Height() / m_lineHeight;
    return true;
}

bool CPrintJob::EndDoc()
{
    if (!m_started)
        return false;
    if (m_pageIndex >= 0)
        m_dc.EndPage();
    m_started = false;
    return m_dc.EndDoc() > 0;
}

CRect CPrintJob::GetPageMetrics(int left, int top, int right, int bottom) const
{
    const int rx = m_dc.GetDeviceCaps(LOGPIXELSX), ry = m_dc.GetDeviceCaps(LOGPIXELSY);
    const int ox = m_dc.GetDeviceCaps(PHYSICALOFFSETX), oy = m_dc.GetDeviceCaps(PHYSICALOFFSETY);
    const int w = m_dc.GetDeviceCaps(HORZRES), h = m_dc.GetDeviceCaps(VERTRES);
    const int pw = m_dc.GetDeviceCaps(PHYSICALWIDTH), ph = m_dc.GetDeviceCaps(PHYSICALHEIGHT);
    // Margins count from the paper's edge: 10 at 600 dpi gives 10 * 600 / 25 = 240 dots, and an
    // unprintable strip of 100 leaves 140.
    return CRect(std::max(0, left * rx / 25 - ox), std::max(0, top * ry / 25 - oy),
                 w - std::max(0, right * rx / 25 + ox + w - pw), h - std::max(0, bottom * ry / 25 + oy + h - ph));
}

bool CPrintJob::CreatePointFont(CFont& font, int tenths, const char* face, int weight) const
{
    // Negative asks for the character height: 100 tenths at 600 dpi give 83, so -83.
    const int height = -MulDiv(tenths, m_dc.GetDeviceCaps(LOGPIXELSY), 720);
    return font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, face) != FALSE;
}
