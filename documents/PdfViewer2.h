#pragma once
// CPdfViewer2: every page of a PDF file one below the other in a vertical
// strip, each page scaled to a common width and labelled with its number.
// Rendered pages stay in a cache, so scrolling back renders nothing again;
// a size change empties it. The owner sets the scroll position to jump to a
// page (page n starts at (n - 1) * m_stripHeight) and adds WS_VSCROLL.
#include <QImage>

#include <vector>

#include "documents/PdfReader.h"
#include "foundation/MyArrays.h"
#include "platform/CString.h"
#include "platform/Controls.h"

class CDC;

class CPdfViewer2 : public CButton {
public:
    CPdfViewer2();
    ~CPdfViewer2() override;

    /// Shows \p file from the top; false when it cannot be loaded.
    bool OpenFile(const CString& file);
    /// Prints the file through the print dialog.
    void Print();
    /// Lays the strip out now when it waits for it (painting does it too).
    void LayoutIfNeeded();
    /// Moves the scroll position to \p pos (kept within the range) and repaints.
    void SetScrollPosition(int pos);
    /// The cached picture of page \p index (from 0), rendered first when it
    /// is not cached; null when there is no document.
    const QImage* GetPageImage(int index);
    /// Renders of pages since the file was opened (the cache's misses).
    int GetRenderCount() const { return m_renders; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    int m_scrollPos = 0;
    std::vector<QImage> m_bitmaps;    ///< cache of rendered pages
    CMyUIntArray m_cachedPages;       ///< page index of each cached picture
    int m_maxWidth = 800;
    int m_pageWidth = 0, m_pageHeight = 0;     ///< points, of the first page
    int m_stripWidth = 0, m_stripHeight = 0;   ///< pixels
    int m_pageCount = 0;
    int m_scrollMax = 0;
    int m_layoutNeeded = 1;
    int m_separatorStyle = 0;         ///< 0 a frame around each page, 1 a line under it
    CString m_fileName;
    COLORREF m_frameColor;
    COLORREF m_background = RGB(255, 255, 255);   ///< around and between the pages
    CPdfDocument m_document;

protected:
    void Layout();
    void FreeCache();
    QImage RenderStripPage(int index);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    int m_renders = 0;
};
