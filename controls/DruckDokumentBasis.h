#pragma once
// CDruckDokumentBasis: a printout before it is printed or previewed: an
// ordered list of draw items in 0.1 mm on a page box (A4 portrait after
// Clear), with the drawing state the items take over (text colour, font
// face, pen, layer) and the images they show. Pages are separated by
// page-break items. The lists and the text views lay their printouts out
// here; CDruckDokument (evaluations/) adds the pages of PDF files and the
// PDF output.
//
// Output: DrawPage draws one page into a device context (the preview),
// Print sends the pages to a printer. Which items reach which output is
// decided by their layer; items in the guide colour RGB(1, 1, 1) are shown
// by the preview only (in light grey).
//
// A list table is laid out only when its document is first read
// (DeferLayout), so the orientation not looked at costs little, and the
// preview lays out only the pages it shows: their count comes from the row
// heights (DeferPagedLayout, GetPageItems).
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/WinTypes.h"

class CDC;
class CWnd;

/// One draw item. Kinds: 0 none, 1 line (rectangle = start and end point),
/// 2 frame, 3 filled rectangle, 4 framed filled rectangle, 5 text, 6 bitmap,
/// 7 page break, 8 PDF page, 9 ellipse, 10 filled ellipse, 11 QR code,
/// 12 pie segment, 13 rounded rectangle.
struct CDruckItem {
    enum : int { kNone = 0, kLine = 1, kFrame = 2, kFilledRect = 3, kFramedRect = 4, kText = 5, kBitmap = 6,
                 kPageBreak = 7, kPdfPage = 8, kEllipse = 9, kFilledEllipse = 10, kQrCode = 11, kPie = 12,
                 kRoundRect = 13 };
    /// Layers: where an item is shown.
    enum : int { kLayerAll = 0, kLayerPrinter = 1, kLayerPreviewPdf = 2, kLayerPreviewPrinter = 3 };

    int kind = kNone;
    CRect rect;                 ///< 0.1 mm
    CPoint radial1, radial2;    ///< pie segments
    COLORREF color = 0;
    CString text;
    CString face = "Arial";
    int size = 10;              ///< points
    BOOL bold = FALSE;
    int style = 0;              ///< 1 underline, 3 strike-out
    int rotation = 0;           ///< degrees
    UINT format = 0;            ///< DrawText flags
    int imageId = 0;
    int penWidth = 1;
    int penStyle = 0;           ///< PS_SOLID
    DWORD rasterOp = 0x00CC0020;   ///< SRCCOPY
    CString pdfPath;
    int page = 0;
    int fit = -1;
    CString webLink;
    int layer = 0;              ///< 0 everywhere, 1 printer only, 2 preview and PDF, 3 preview and printer
    std::vector<int> modules;   ///< QR code: modules per side, then the dark modules

    /// Back to the values above.
    void Reset() { *this = CDruckItem(); }
};

/// An image of the document: id, the PDF writer's handle while a PDF is
/// written, the file it was loaded from and the picture.
struct CDruckBild {
    int m_id = 0;
    int m_handle = 0;
    CString m_fileName;
    std::unique_ptr<CImage> m_bitmap;
};

/// The item list of a print document: a vector of items that can hold a
/// layout not made yet. A layout handed to Defer runs the first time the
/// list is read or extended, so every reader sees the items as if they had
/// been laid out at once; clear() drops it unmade. A layout handed to
/// DeferPaged can also lay out single pages: while the list itself is not
/// read, its pages are counted and laid out one by one as they are asked
/// for, the whole layout is made only when the list is read.
class CDruckItemList
{
public:
    using Items = std::vector<std::unique_ptr<CDruckItem>>;
    using iterator = Items::iterator;
    using const_iterator = Items::const_iterator;
    using reverse_iterator = Items::reverse_iterator;
    using const_reverse_iterator = Items::const_reverse_iterator;
    using value_type = Items::value_type;
    using size_type = Items::size_type;

    iterator begin() { return Made().begin(); }
    iterator end() { return Made().end(); }
    const_iterator begin() const { return Made().begin(); }
    const_iterator end() const { return Made().end(); }
    reverse_iterator rbegin() { return Made().rbegin(); }
    reverse_iterator rend() { return Made().rend(); }
    const_reverse_iterator rbegin() const { return Made().rbegin(); }
    const_reverse_iterator rend() const { return Made().rend(); }
    size_t size() const { return Made().size(); }
    bool empty() const { return Made().empty(); }
    value_type& operator[](size_t i) { return Made()[i]; }
    const value_type& operator[](size_t i) const { return Made()[i]; }
    value_type& front() { return Made().front(); }
    const value_type& front() const { return Made().front(); }
    value_type& back() { return Made().back(); }
    const value_type& back() const { return Made().back(); }
    void push_back(value_type item) { Made().push_back(std::move(item)); }
    void pop_back()
    {
        Made().pop_back();
        ++m_removals;
    }
    iterator erase(const_iterator at)
    {
        ++m_removals;
        return Made().erase(at);
    }
    iterator erase(const_iterator from, const_iterator to)
    {
        ++m_removals;
        return Made().erase(from, to);
    }
    void reserve(size_t n) { Made().reserve(n); }
    /// Deletes the items and drops a deferred layout.
    void clear()
    {
        m_deferred = nullptr;
        DropPages();
        m_items.clear();
        ++m_removals;
    }
    /// Counts the removals: an index of the items holds while it stays.
    unsigned GetRemovals() const { return m_removals; }

    /// Runs \p layout when the items are first needed (after a layout
    /// deferred before).
    void Defer(std::function<void()> layout);
    /// A layout waits: the list will not be empty.
    bool IsDeferred() const { return bool(m_deferred); }
    /// Makes a deferred layout now.
    void MakeDeferred() const { Made(); }

    /// Defers \p layout, the whole layout, for a layout that can also be
    /// laid out page by page: \p count tells the number of its pages
    /// without laying anything out, \p page adds the items of one page
    /// (from 0, without page breaks) through this list. \p layout must make
    /// exactly the pages of \p page with a page break between each two.
    void DeferPaged(std::function<void()> layout, std::function<int()> count, std::function<void(int)> page);
    /// A layout deferred by DeferPaged waits: its pages can be had one by one.
    bool IsPaged() const { return m_deferred && m_layPage; }
    /// The page count of the waiting paged layout (counted once); 0 without one.
    int GetPagedCount() const;
    /// The items of page \p page of the waiting paged layout, laid out when
    /// first asked for and kept with the last few pages asked for; none for
    /// no such page. Valid until another page is laid out or the list changes.
    const Items& GetPaged(int page) const;

private:
    Items& Made() const;
    void DropPages() const;

    mutable Items m_items;
    mutable std::function<void()> m_deferred;
    unsigned m_removals = 0;
    // The paged layout waiting with m_deferred.
    mutable std::function<int()> m_countPages;
    mutable std::function<void(int)> m_layPage;
    mutable int m_pageCount = -1;               ///< -1 not counted yet
    mutable std::map<int, Items> m_pages;       ///< pages laid out, by number
    mutable Items* m_filling = nullptr;         ///< the page being laid out: every access goes there
};

/// The colour of guide items: shown by the preview only.
inline constexpr COLORREF kDruckHilfsfarbe = RGB(1, 1, 1);

class CDruckDokumentBasis
{
public:
    CDruckDokumentBasis() { Clear(); }
    CDruckDokumentBasis(const CDruckDokumentBasis&) = delete;
    CDruckDokumentBasis& operator=(const CDruckDokumentBasis&) = delete;
    virtual ~CDruckDokumentBasis();

    // --- building ---------------------------------------------------------

    /// Deletes the items, images and bookmarks; A4 portrait page box, black
    /// text and lines, pen 1 solid, face "Arial", layer 0, no e-invoice. The
    /// printer name and the last PDF folder stay.
    void Clear();
    /// A new reset item at the end of the list.
    CDruckItem* NewItem();
    /// A new image with the next id of the process.
    CDruckBild* NewImage();
    /// A text item with the document's face, text colour and layer; "\r" is
    /// removed. Nothing for an empty text.
    void AddText(const char* text, const RECT* rect, UINT format, int size, BOOL bold, int style = 0);
    /// The id of the image loaded from \p fileName (the one already loaded
    /// from exactly this name, else a new one); 0 when the file is missing
    /// or no picture.
    int AddImage(const CString& fileName);
    /// The image with \p id, else the default image (no picture).
    CDruckBild& FindImage(int id);
    /// A bitmap item of image \p imageId in \p rect.
    void AddBitmap(int imageId, const RECT& rect);
    /// A page of its own for every page of the PDF file \p path, fitted
    /// into the page box with page 1's proportions; \p caption (at
    /// \p captionSize points) is boxed in each page's top right corner.
    /// False (nothing added) when the file is missing or no readable PDF.
    /// The basis reads no PDF files: false; CDruckDokument adds the pages.
    virtual bool AddPdfPages(const CString& path, const CString& caption, int captionSize);
    /// Average character width and line height in 0.1 mm of the document's
    /// face at \p size points (not bold).
    std::pair<int, int> GetAvgCharWidth(int size) const;
    /// Width and height of the page box (0.1 mm).
    CSize GetPageSize() const { return CSize(m_pageBox.Width(), m_pageBox.Height()); }
    /// 1 + the number of page breaks.
    int GetPageCount() const;
    /// Index of the first item of page \p n (0 for n <= 0; the item count
    /// when there is no such page); a layout made of pages is made whole
    /// first. Both keep an index of the page breaks that grows with the
    /// items, so a page is found at once.
    int FindPageStart(int n) const;
    /// No items, without making a deferred layout.
    bool IsEmpty() const { return !m_items.IsDeferred() && m_items.empty(); }
    /// Lays the document out later, when its items are first read or
    /// extended: \p layout runs then with the drawing state (page box,
    /// colours, pen, face, text fit, layer) as it is now, and that state
    /// is put back afterwards, so the document reads as if \p layout had
    /// run now. \p layout must leave the drawing state as it is now.
    void DeferLayout(std::function<void(CDruckDokumentBasis&)> layout);
    /// The same for a layout made of pages: \p count tells the number of
    /// pages without laying anything out, \p page lays out page n (from
    /// 0) without page breaks, whatever pages were laid out before; the
    /// whole layout is the pages with a page break between each two. The
    /// preview then counts and lays out only the pages it shows
    /// (GetPageCount, GetPageItems) until the items are read as a whole.
    /// On a document with items of its own the whole layout is deferred.
    void DeferPagedLayout(std::function<int(CDruckDokumentBasis&)> count,
                          std::function<void(CDruckDokumentBasis&, int)> page);
    /// The items of page \p page (from 0) without the page break; none
    /// for no such page. A paged layout not made yet lays out this page
    /// alone (kept for the next questions). Valid until another page is
    /// asked for or the items change.
    std::span<const std::unique_ptr<CDruckItem>> GetPageItems(int page) const;

    // --- output -----------------------------------------------------------

    /// Fits the page box into \p device (flags: 1 centre and 2 right when
    /// the height decides, 4 centre and 8 bottom when the width decides);
    /// sets the fit scale and the fit rectangle.
    void FitToRect(int flags, const RECT& device);
    /// A point of the page box on the device after FitToRect.
    CPoint MapPoint(int x, int y) const;
    CRect MapRect(const RECT& r) const;
    /// Draws one item with the fit of the last FitToRect.
    void DrawItem(CDC& dc, const CDruckItem& item);
    /// Draws page \p page (from 0) fitted into \p device with \p flags (the
    /// preview passes 5): background, frame and the items of every layer
    /// but the printer's. Returns 1.
    int DrawPage(CDC& dc, int page, int flags, const RECT& device);
    /// Prints on the printer named in m_printerName, else on one chosen in
    /// the print dialog (a page range is offered with the multi-page flag).
    /// \p paperWidth and \p paperHeight in millimetres; 0 and 0: the
    /// printer's paper. False on cancel or when the job fails.
    bool Print(bool landscape, CWnd* parent, int paperWidth = 0, int paperHeight = 0);

    /// A PDF-page item on a device: the page rendered into \p r, then its
    /// caption box. Only CDruckDokument adds such items and draws them.
    virtual void DrawPdfPage(CDC& dc, const CDruckItem& item, const CRect& r);

    COLORREF m_frameColor = 0;
    COLORREF m_background = RGB(255, 255, 255);
    CString m_printerName;
    CDruckItemList m_items;
    std::vector<std::unique_ptr<CDruckBild>> m_images;
    CDruckBild m_defaultImage;
    CRect m_pageBox;
    double m_fitScale = 1.0;
    CRect m_fitRect;
    COLORREF m_textColor = 0;
    COLORREF m_drawColor = 0;
    int m_textFit = 0;
    int m_multiPage = 0;
    int m_penWidth = 1;
    int m_penStyle = 0;
    int m_printing = 0;
    CString m_fontFace = "Arial";
    int m_layer = 0;
    // What CDruckDokument's PDF output takes along; kept here so that Clear
    // resets it with the rest.
    CString m_eInvoicePath;     ///< an e-invoice XML embedded into the PDF output
    int m_eInvoiceKind = 0;
    CStringArray m_bookmarks;   ///< outline texts
    CDWordArray m_bookmarkPages;
    CString m_lastPdfFolder;
    /// What the document is, as the page that printed it titled it: the
    /// name its PDF file is proposed under. Set by the first table or
    /// report laid out into it (NameAfter).
    CString m_titel;
    /// \p title becomes the document's title unless it has one.
    void NameAfter(const CString& title)
    {
        if (m_titel.IsEmpty())
            m_titel = title;
    }

protected:
    /// Lets go of the PDF files the page just drawn was read from.
    virtual void ClosePdfPages() {}

private:
    /// Brings the page index up to the items.
    void IndexPages() const;

    mutable std::vector<int> m_pageStarts;      ///< after each page break but the last item
    mutable size_t m_indexed = 0;               ///< items looked at (all but the last)
    mutable unsigned m_indexedRemovals = 0;     ///< the list's removals then
};

/// Clears \p doc and lays the mark-up text \p markup out as text items on
/// A4 portrait pages; margins in millimetres (all 0: the whole page).
void AddMarkupText(CDruckDokumentBasis& doc, const char* markup, int left, int top, int right, int bottom);

/// Sets \p rect's right edge to left + the width of the widest line of
/// \p text at \p size points (Helvetica-Bold metrics); returns the height of
/// the text block, all in 0.1 mm.
int FitRectToText(const char* text, RECT& rect, int size);
