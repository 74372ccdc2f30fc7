#pragma once
// CPdfViewCtrl: one page of a PDF file over an owner-drawn button of a
// dialog. The page is rendered to fit the control (scrolling when it is
// taller), the text run under a right click can be copied, and stamps
// (images placed on pages) are drawn over the page, picked up and dropped
// with the mouse, and burnt into a copy of the file for printing.
//
// The owner sets the public settings, calls OpenDocument, changes
// m_currentPage and sets m_renderNeeded, and calls PrintDocument.
#include <QImage>

#include <vector>

#include "documents/PdfText.h"
#include "platform/CString.h"
#include "platform/Controls.h"

class CDC;

/// One stamp: image file, place and size in points from the page's top
/// left, page from 0, and where it was drawn last (page-bitmap pixels).
struct PdfSignItem {
    CString file;
    int x = 0, y = 0, width = 0, height = 0;
    int page = 0;
    CRect box;
    void Set(const CString& f, int p, int px, int py, int w, int h)
    {
        *this = PdfSignItem();
        file = f;
        page = p;
        x = px;
        y = py;
        width = w;
        height = h;
    }
};
using PdfSignArray = std::vector<PdfSignItem>;

class CPdfViewCtrl : public CButton {
public:
    CPdfViewCtrl();
    ~CPdfViewCtrl() override;

    /// Shows \p file from its current page on; false when it cannot be opened
    /// (a blank page of A4 proportions is shown then).
    bool OpenDocument(const CString& file);
    /// Prints the shown file, with its stamps burnt into a temporary copy.
    bool PrintDocument(CWnd* parent);
    /// Writes the shown file with the stamps drawn onto their pages to
    /// \p output; the text of the pages stays, and the shown file is not
    /// changed. False when nothing was written (also for \p output = the
    /// shown file).
    bool SaveWithStamps(const CString& output);
    /// Picks up the image \p file as a new stamp to be dropped with a click;
    /// false when it cannot be loaded. An empty name ends placement.
    bool StartPlacement(const CString& file);
    /// Adds a stamp (points from the top left of page \p page).
    int AddStamp(const CString& file, int page, int x, int y, int width, int height);
    /// Renders the page bitmap now when it waits for it.
    void RenderIfNeeded();
    /// Shows \p file from its first page; "" empties the view. False when
    /// the file cannot be opened (a blank page is shown then).
    bool ShowFile(const CString& file);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    CString m_fileName;
    CString m_password;
    QImage m_page;                  ///< the current page at control size
    int m_pageWidth = 0, m_pageHeight = 0;   ///< points
    bool m_blankPage = true;        ///< no file or no page size: a blank A4 page is shown
    double m_scale = 1.0;           ///< points per bitmap pixel
    int m_renderNeeded = 1;
    int m_scrollPos = 0;
    int m_scrollMax = 0;
    int m_maxWidth = 0;
    CPdfText m_text;
    CString m_selectedText;
    int m_align = 5;                ///< 1 centre, 2 right, 4 middle, 8 bottom
    int m_pageLeft = 0, m_pageTop = 0;
    PdfSignArray m_stamps;
    QImage m_placeImage;
    CString m_placeFile;
    int m_placeWidth = 0, m_placeHeight = 0;   ///< points
    int m_mouseX = 0, m_mouseY = 0;
    int m_stampScale = 100;
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_fitWidth = 0;
    int m_textMode = 0;
    UINT m_contextMenu = 0;
    COLORREF m_background;
    COLORREF m_frameColor;

protected:
    bool m_scrollable = false;      ///< the owner gave the window WS_VSCROLL
    void Render();
    void UpdateScrollBar();
    void SetScroll(int pos);
    void DropStamp();
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    /// Tells the owner as a button does: BN_DOUBLECLICKED with the control's id.
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnTextKopieren();
    void OnUpdateTextKopieren(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()
};

/// Writes \p input with \p stamps drawn onto their pages to \p output
/// (points from each page's top left; white is transparent). False when
/// the input cannot be read, a page is missing, the file cannot be written
/// or \p output is \p input itself (a receipt is never changed in place).
bool WritePdfWithStamps(const CString& input, const PdfSignArray& stamps, const CString& output);
