/*
 * Shows the pages of a document as one strip scrolled by pixels. Opening a file or changing the
 * size only sets m_layoutNeeded; the next paint or page request runs Layout, which empties the
 * cache and works out the strip size and scroll range. Painting then fetches just the pages in
 * sight through GetPageImage, which renders a page once and keeps it. Scroll messages go through
 * SetScrollPosition, which relies on the range from the last layout.
 */
#include "documents/PdfViewer2.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CPdfViewer2, CButton)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPdfViewer2::CPdfViewer2() : m_frameColor(GetDesignColor(6)) {}

CPdfViewer2::~CPdfViewer2()
{
    m_document.Close();
    FreeCache();
}

// Old bitmaps stay until the next Layout clears them, so m_layoutNeeded must be set here or pages
// of the previous file would be shown.
bool CPdfViewer2::OpenFile(const CString& file)
{
    m_fileName = file;
    m_pageCount = 0;
    m_scrollPos = 0;
    m_scrollMax = 0;
    m_layoutNeeded = 1;
    m_renders = 0;
    return m_document.Load(file);
}

void CPdfViewer2::FreeCache()
{
    // Entry i of both arrays belongs to the same page, so they are emptied and filled together.
    m_bitmaps.clear();
    m_cachedPages.RemoveAll();
}

void CPdfViewer2::LayoutIfNeeded()
{
    if (m_layoutNeeded)
        Layout();
}

void CPdfViewer2::Layout()
{
    FreeCache();
    m_pageCount = 0;
    // Cleared before the work, so a size change arriving during SetScrollInfo sets it again and is
    // not lost.
    m_layoutNeeded = 0;
    const int oldMax = m_scrollMax;
    m_scrollMax = 0;
    CRect client;
    GetClientRect(&client);
    m_pageCount = m_document.GetPageCount();
    const CSize size = m_document.GetFirstPageSize();
    m_pageWidth = size.cx;
    m_pageHeight = size.cy;
    m_stripWidth = m_maxWidth > 0 && m_maxWidth < client.Width() ? m_maxWidth : int(client.Width());
    // A page without width shows nothing.
    if (m_pageWidth <= 0 || m_stripWidth <= 0) {
        m_pageCount = 0;
        m_stripHeight = 0;
    } else {
        // A page of 595 x 842 points in a strip 600 pixels wide becomes int(842 / 0.99167) = 849
        // pixels high.
        m_stripHeight = int(m_pageHeight / (double(m_pageWidth) / m_stripWidth));
    }
    m_scrollMax = std::max(0, m_stripHeight * m_pageCount - int(client.Height()));
    m_scrollPos = std::min(m_scrollPos, m_scrollMax);
    if (m_scrollMax != oldMax && GetSafeHwnd()) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = m_scrollMax;
        info.nPage = 1;
        info.nPos = m_scrollPos;
        SetScrollInfo(SB_VERT, &info, TRUE);
    }
}

QImage CPdfViewer2::RenderStripPage(int index)
{
    QImage image(std::max(1, m_stripWidth), std::max(1, m_stripHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (m_document.IsLoaded() && m_pageWidth > 0) {
        const QImage page = m_document.RenderPageImage(index + 1, double(m_stripWidth * 72 / m_pageWidth));
        ++m_renders;
        if (!page.isNull())
            painter.drawImage(QRect(0, 0, m_stripWidth, m_stripHeight), page);
    }
    painter.setPen(QColor(GetRValue(m_frameColor), GetGValue(m_frameColor), GetBValue(m_frameColor)));
    painter.setBrush(Qt::NoBrush);
    if (m_separatorStyle == 1)
        painter.drawLine(0, m_stripHeight - 1, m_stripWidth, m_stripHeight - 1);
    else
        painter.drawRect(0, 4, m_stripWidth - 1, m_stripHeight - 13);
    CString label;
    FormatStringId(label, IDS_PDFVIEWER_SEITE, index + 1);
    QFont font(QString::fromStdString(Cp1252ToUtf8(GetUiFontName().GetString())));
    font.setPointSize(9);
    painter.setFont(font);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.drawText(QRect(0, 10, m_stripWidth - 10, m_stripHeight - 10), Qt::AlignRight | Qt::AlignTop,
                     QString::fromStdString(Cp1252ToUtf8(label.GetString())));
    return image;
}

// The pointer goes into m_bitmaps, so use it at once: the next page rendered may move the vector's
// storage, and a new layout empties it.
const QImage* CPdfViewer2::GetPageImage(int index)
{
    LayoutIfNeeded();
    if (index < 0 || index >= m_pageCount)
        return nullptr;
    for (int i = 0; i < m_cachedPages.GetSize(); ++i)
        if (int(m_cachedPages.GetAt(i)) == index)
            return &m_bitmaps[size_t(i)];
    m_bitmaps.push_back(RenderStripPage(index));
    m_cachedPages.Add(UINT(index));
    return &m_bitmaps.back();
}

void CPdfViewer2::DrawItem(LPDRAWITEMSTRUCT dis)
{
    LayoutIfNeeded();
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    QPainter* painter = dc->GetPainter();
    if (!painter || m_pageCount == 0 || m_stripHeight <= 0)
        return;
    const int left = client.left + (int(client.Width()) - m_stripWidth) / 2;
    // With pages 849 high and a position of 1000, page 0 ends at -151 and is skipped, page 1
    // starts there and page 2 at 698.
    int y = -m_scrollPos;
    for (int i = 0; i < m_pageCount; ++i, y += m_stripHeight) {
        if (y >= client.Height())
            break;
        if (y + m_stripHeight <= 0)
            continue;
        if (const QImage* image = GetPageImage(i))
            painter->drawImage(QPoint(left, y), *image);
    }
}

// m_scrollMax is 0 between OpenFile and the layout, so call LayoutIfNeeded before jumping to a
// page, or the position is clamped to 0.
void CPdfViewer2::SetScrollPosition(int pos)
{
    pos = std::clamp(pos, 0, m_scrollMax);
    if (pos == m_scrollPos)
        return;
    m_scrollPos = pos;
    if (GetSafeHwnd()) {
        SetScrollPos(SB_VERT, m_scrollPos, TRUE);
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CPdfViewer2::OnSize(UINT, int, int)
{
    Default();   // the scroll bar follows the size
    m_layoutNeeded = 1;
    Invalidate(FALSE);
}

void CPdfViewer2::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    switch (code) {
    case SB_LINEUP: SetScrollPosition(m_scrollPos - 10); break;
    case SB_LINEDOWN: SetScrollPosition(m_scrollPos + 10); break;
    case SB_PAGEUP: SetScrollPosition(m_scrollPos - 30); break;
    case SB_PAGEDOWN: SetScrollPosition(m_scrollPos + 30); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: SetScrollPosition(int(pos)); break;
    default: break;
    }
}

BOOL CPdfViewer2::OnMouseWheel(UINT, short delta, CPoint)
{
    // One wheel notch of 120 moves the strip by 24 pixels; the negative divisor makes turning
    // forward scroll up.
    SetScrollPosition(m_scrollPos + delta / -5);
    return TRUE;
}

void CPdfViewer2::OnDestroy()
{
    m_document.Close();
    FreeCache();
    Default();
}

void CPdfViewer2::Print()
{
    // The file is opened again by name in a separate reader, so printing does not depend on
    // m_document being loaded.
    CPdfReader reader;
    if (reader.Open(m_fileName))
        reader.Print(this);
    reader.Close();
}
