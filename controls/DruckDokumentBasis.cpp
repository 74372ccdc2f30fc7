/*
 * Builds a printout as one item list and postpones the layout work until somebody reads it.
 * Builder calls append through NewItem, which copies the current drawing state into items or
 * leaves it to the caller; any ordinary access to the list first runs a waiting layout in the
 * state saved when it was deferred. A paged layout can instead be counted and laid out page by
 * page, with appended items redirected into a page's own vector. Page lookups otherwise go through
 * an index of page breaks that follows the list's growth and removals. FitToRect must run before
 * points or rectangles are mapped.
 */
#include "controls/DruckDokumentBasis.h"

#include <algorithm>
#include <cmath>

#include "controls/MeasureText.h"
#include "foundation/FileSystem.h"
#include "foundation/MyArrays.h"
#include "foundation/TokenList.h"

namespace {

// Image ids of the whole process: never reset, so an id never names two
// different pictures.
int g_nextImageId = 1;

/// Pages of a paged layout kept: paging back and forth lays none out again.
constexpr size_t kKeptPages = 16;

/// The drawing state a deferred layout runs with.
struct DrawState {
    CRect pageBox;
    COLORREF textColor, drawColor;
    int textFit, penWidth, penStyle, layer;
    CString fontFace;

    static DrawState Of(const CDruckDokumentBasis& doc)
    {
        // The values fill the members in declaration order. Four of them are plain ints in a row,
        // so swapping two here or in the struct still compiles and mixes up the state.
        return DrawState{doc.m_pageBox, doc.m_textColor, doc.m_drawColor, doc.m_textFit,
                         doc.m_penWidth, doc.m_penStyle, doc.m_layer, doc.m_fontFace};
    }
    void PutInto(CDruckDokumentBasis& doc) const
    {
        doc.m_pageBox = pageBox;
        doc.m_textColor = textColor;
        doc.m_drawColor = drawColor;
        doc.m_textFit = textFit;
        doc.m_penWidth = penWidth;
        doc.m_penStyle = penStyle;
        doc.m_layer = layer;
        doc.m_fontFace = fontFace;
    }
};

/// Runs \p work on \p doc in the drawing state \p then and puts the
/// state of now back afterwards.
template <typename Work>
void RunInState(CDruckDokumentBasis& doc, const DrawState& then, Work&& work)
{
    // Must be copied before the saved state goes in, otherwise the caller's own state would be
    // lost.
    const DrawState now = DrawState::Of(doc);
    then.PutInto(doc);
    work();
    now.PutInto(doc);
}

}  // namespace

void CDruckItemList::Defer(std::function<void()> layout)
{
    // Runs a layout that is already waiting, so its items come before the new ones; the assignment
    // below would otherwise discard it.
    Made();
    m_deferred = std::move(layout);
}

void CDruckItemList::DeferPaged(std::function<void()> layout, std::function<int()> count,
                                std::function<void(int)> page)
{
    // Defer comes first because it may run an earlier layout, and that drops the page functions;
    // set before it, the new ones would be lost too.
    Defer(std::move(layout));
    m_countPages = std::move(count);
    m_layPage = std::move(page);
}

void CDruckItemList::DropPages() const
{
    m_countPages = nullptr;
    m_layPage = nullptr;
    // -1 and not 0, since 0 is a valid count and would stop GetPagedCount from asking again.
    m_pageCount = -1;
    m_pages.clear();
}

CDruckItemList::Items& CDruckItemList::Made() const
{
    // While a single page is laid out, NewItem and AddText land in that page's vector. Without
    // this test the first item added would set off the whole waiting layout.
    if (m_filling)
        return *m_filling;
    if (m_deferred) {
        // Taken out first: the layout adds its items through this list.
        const std::function<void()> layout = std::move(m_deferred);
        // A moved-from std::function need not be empty. The explicit null keeps the nested calls
        // made by the layout from running it a second time.
        m_deferred = nullptr;
        DropPages();
        layout();
    }
    return m_items;
}

int CDruckItemList::GetPagedCount() const
{
    // During the layout of a page the count reads 0, so a nested GetPaged returns the empty list
    // and starts no second page.
    if (!IsPaged() || m_filling)
        return 0;
    // A negative result becomes 0, which keeps -1 free to mean "not counted yet".
    if (m_pageCount < 0)
        m_pageCount = std::max(m_countPages(), 0);
    return m_pageCount;
}

const CDruckItemList::Items& CDruckItemList::GetPaged(int page) const
{
    static const Items kNone;
    // Also covers a list without a paged layout, whose count is 0.
    if (page < 0 || page >= GetPagedCount())
        return kNone;
    if (const auto kept = m_pages.find(page); kept != m_pages.end())
        return kept->second;
    // Room for the new page: the one farthest from it goes.
    if (m_pages.size() >= kKeptPages) {
        // The map is sorted by page number, so one of its two ends is the farthest. With pages 0
        // to 15 kept, asking for 16 compares 16 with -1 and drops page 0; with 5 to 20 kept,
        // asking for 4 compares -1 with 16 and drops page 20. A tie drops the lowest.
        const auto lowest = m_pages.begin(), highest = std::prev(m_pages.end());
        m_pages.erase(page - lowest->first >= highest->first - page ? lowest : highest);
    }
    // Filled outside the map and moved in only when complete, so a layout that throws leaves no
    // half-made page behind.
    Items items;
    {
        // The list is itself again however the layout ends.
        struct Filling {
            Items*& target;
            ~Filling() { target = nullptr; }
        } filling{m_filling};
        m_filling = &items;
        m_layPage(page);
    }
    return m_pages.emplace(page, std::move(items)).first->second;
}

CDruckDokumentBasis::~CDruckDokumentBasis() = default;

void CDruckDokumentBasis::Clear()
{
    // Also raises the removal count, which makes IndexPages start over; the index itself needs no
    // reset here.
    m_items.clear();
    m_images.clear();
    m_pageBox = CRect(0, 0, 2100, 2970);
    m_fitScale = 1.0;
    m_fitRect = CRect();
    m_textColor = 0;
    m_drawColor = 0;
    m_penWidth = 1;
    m_penStyle = 0;
    m_frameColor = 0;
    m_background = RGB(255, 255, 255);
    m_textFit = 0;
    m_multiPage = 0;
    m_printing = 0;
    m_fontFace = "Arial";
    m_bookmarks.RemoveAll();
    m_bookmarkPages.RemoveAll();
    m_layer = 0;
    m_eInvoicePath.Empty();
    m_eInvoiceKind = 0;
    m_titel.Empty();
}

CDruckItem* CDruckDokumentBasis::NewItem()
{
    // The list owns the item through a pointer, so the returned address survives later growth. A
    // waiting layout runs first, and the new item lands behind its items.
    m_items.push_back(std::make_unique<CDruckItem>());
    return m_items.back().get();
}

CDruckBild* CDruckDokumentBasis::NewImage()
{
    auto image = std::make_unique<CDruckBild>();
    // Ids start at 1, which leaves 0 free as AddImage's answer for no image.
    image->m_id = g_nextImageId++;
    m_images.push_back(std::move(image));
    return m_images.back().get();
}

void CDruckDokumentBasis::AddText(const char* text, const RECT* rect, UINT format, int size, BOOL bold, int style)
{
    if (!text || !*text)
        return;
    CDruckItem* item = NewItem();
    item->kind = CDruckItem::kText;
    item->text = text;
    if (item->text.Find('\r') >= 0)
        item->text.Replace("\r", "");
    if (rect)
        item->rect = *rect;
    item->format = format;
    item->size = size;
    item->bold = bold;
    item->style = style;
    // Face, colour and layer are copied into the item, so changing the document's state later does
    // not touch texts already added.
    item->face = m_fontFace;
    item->color = m_textColor;
    item->layer = m_layer;
    item->fit = -1;
}

int CDruckDokumentBasis::AddImage(const CString& fileName)
{
    // Checked before the search below: a picture loaded earlier gives 0 once its file is gone.
    if (fileName.IsEmpty() || !FileExists(fileName))
        return 0;
    for (const auto& image : m_images)
        if (image->m_fileName == fileName)
            return image->m_id;
    CDruckBild* image = NewImage();
    image->m_fileName = fileName;
    image->m_bitmap = std::make_unique<CImage>();
    image->m_bitmap->Load(fileName);
    return image->m_id;
}

CDruckBild& CDruckDokumentBasis::FindImage(int id)
{
    for (const auto& image : m_images)
        if (image->m_id == id)
            return *image;
    return m_defaultImage;
}

void CDruckDokumentBasis::AddBitmap(int imageId, const RECT& rect)
{
    CDruckItem* item = NewItem();
    item->kind = CDruckItem::kBitmap;
    item->imageId = imageId;
    item->rect = rect;
    item->rasterOp = 0x00CC0020;
    item->webLink.Empty();
    item->layer = m_layer;
}

bool CDruckDokumentBasis::AddPdfPages(const CString&, const CString&, int) { return false; }

std::pair<int, int> CDruckDokumentBasis::GetAvgCharWidth(int size) const
{
    // The sample has 26 letters and 10 digits, hence the division by 36, which rounds down: an
    // extent of 700 gives 19.
    const CSize extent = MeasureText(m_fontFace, size, FALSE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    return {extent.cx / 36, extent.cy};
}

void CDruckDokumentBasis::DeferLayout(std::function<void(CDruckDokumentBasis&)> layout)
{
    // The plain this pointer holds because the list is a member of the document and the document
    // cannot be copied.
    m_items.Defer([this, layout = std::move(layout), then = DrawState::Of(*this)] {
        RunInState(*this, then, [&] { layout(*this); });
    });
}

void CDruckDokumentBasis::DeferPagedLayout(std::function<int(CDruckDokumentBasis&)> count,
                                           std::function<void(CDruckDokumentBasis&, int)> page)
{
    // Copies both functions, because the originals are still needed for counting and for single
    // pages further down.
    auto whole = [count, page](CDruckDokumentBasis& doc) {
        const int pages = count(doc);
        for (int p = 0; p < pages; ++p) {
            // The break goes before each page but the first: three pages get two breaks. One after
            // the last page would count as a further, empty page.
            if (p > 0)
                doc.NewItem()->kind = CDruckItem::kPageBreak;
            page(doc, p);
        }
    };
    // Its first page would continue the last page there.
    if (!IsEmpty()) {
        DeferLayout(std::move(whole));
        return;
    }
    const DrawState then = DrawState::Of(*this);
    m_items.DeferPaged([this, whole = std::move(whole), then] { RunInState(*this, then, [&] { whole(*this); }); },
                       [this, count = std::move(count), then] {
                           int pages = 0;
                           RunInState(*this, then, [&] { pages = count(*this); });
                           return pages;
                       },
                       [this, page = std::move(page), then](int p) {
                           RunInState(*this, then, [&] { page(*this, p); });
                       });
}

void CDruckDokumentBasis::IndexPages() const
{
    // Asking for the size makes a waiting layout first, so the removal count read next already
    // includes what that layout took away.
    const size_t count = m_items.size();
    // Items taken away: counted again from the start.
    if (count < m_indexed || m_items.GetRemovals() != m_indexedRemovals) {
        m_pageStarts.clear();
        m_indexed = 0;
        m_indexedRemovals = m_items.GetRemovals();
    }
    // The last item may still be being filled in (NewItem, then its kind):
    // it is looked at on every question.
    const size_t settled = count > 0 ? count - 1 : 0;
    // With five items and a break at index 2, indices 0 to 3 are looked at and 3 is stored as the
    // start of the second page.
    for (size_t i = m_indexed; i < settled; ++i)
        if (m_items[i]->kind == CDruckItem::kPageBreak)
            m_pageStarts.push_back(int(i + 1));
    m_indexed = std::max(m_indexed, settled);
}

int CDruckDokumentBasis::GetPageCount() const
{
    // At least 1, as for an empty list, and the whole layout stays unmade.
    if (m_items.IsPaged())
        return std::max(m_items.GetPagedCount(), 1);
    IndexPages();
    // The index leaves out the last item, so a break there is counted separately. Text, break,
    // text, break gives one stored start and 1 + 1 + 1 = 3 pages, the last one empty.
    const bool lastBreaks = !m_items.empty() && m_items.back()->kind == CDruckItem::kPageBreak;
    return 1 + int(m_pageStarts.size()) + (lastBreaks ? 1 : 0);
}

int CDruckDokumentBasis::FindPageStart(int n) const
{
    if (n <= 0)
        return 0;
    IndexPages();
    // Page 0 has no entry, so page n is found at n - 1.
    if (size_t(n) <= m_pageStarts.size())
        return m_pageStarts[size_t(n) - 1];
    // Only a page break as the last item starts a page beyond the index.
    return int(m_items.size());
}

std::span<const std::unique_ptr<CDruckItem>> CDruckDokumentBasis::GetPageItems(int page) const
{
    if (m_items.IsPaged()) {
        const CDruckItemList::Items& items = m_items.GetPaged(page);
        return {items.data(), items.size()};
    }
    if (page < 0 || page >= GetPageCount())
        return {};
    const int first = FindPageStart(page);
    // For text, break, text, break, page 0 runs from 0 to 2 and loses its break, leaving one item.
    // Page 2 runs from 4 to 4; without the end > first test, the break at index 3 would make its
    // length negative.
    int end = FindPageStart(page + 1);
    if (end > first && m_items[size_t(end) - 1]->kind == CDruckItem::kPageBreak)
        --end;
    return {m_items.begin() + first, size_t(end - first)};
}

// ---- fitting ---------------------------------------------------------------------------

void CDruckDokumentBasis::FitToRect(int flags, const RECT& device)
{
    // At least 1 each, so that an empty page box does not divide by zero.
    const int wb = std::max(m_pageBox.Width(), 1), hb = std::max(m_pageBox.Height(), 1);
    const double sy = double(device.bottom - device.top) / hb;
    const double sx = double(device.right - device.left) / wb;
    m_fitScale = std::min(sx, sy);
    // The width decides. A 2100 x 2970 box on a 1050 x 2000 device has the scale 0.5 and the
    // height 1485; flag 4 puts its top 257 below the device's. Flag 8 wins over 4, and with
    // neither the page stays at the top.
    if (sx < sy) {
        const int h = int(hb * m_fitScale);
        int top = device.top;
        if (flags & 8)
            top = device.bottom - h;
        else if (flags & 4)
            top = device.top + (device.bottom - device.top - h) / 2;
        m_fitRect = CRect(device.left, top, device.right, top + h);
    } else if (sx > sy) {
        // The height decides, with 2 winning over 1. On a 2100 x 1485 device the same box becomes
        // 1050 wide, and flag 1 moves it 525 to the right.
        const int w = int(wb * m_fitScale);
        int left = device.left;
        if (flags & 2)
            left = device.right - w;
        else if (flags & 1)
            left = device.left + (device.right - w - device.left) / 2;
        m_fitRect = CRect(left, device.top, left + w, device.bottom);
    } else {
        m_fitRect = device;
    }
}

CPoint CDruckDokumentBasis::MapPoint(int x, int y) const
{
    return CPoint(m_fitRect.left + int(x * m_fitScale), m_fitRect.top + int(y * m_fitScale));
}

CRect CDruckDokumentBasis::MapRect(const RECT& r) const
{
    // Maps both corners instead of scaling width and height, so rectangles that share an edge on
    // the page share it on the device despite the rounding.
    const CPoint a = MapPoint(r.left, r.top), b = MapPoint(r.right, r.bottom);
    return CRect(a.x, a.y, b.x, b.y);
}

// ---- mark-up texts ------------------------------------------------------------------------

void AddMarkupText(CDruckDokumentBasis& doc, const char* markup, int left, int top, int right, int bottom)
{
    doc.Clear();
    doc.m_pageBox = CRect(0, 0, 2100, 2970);
    CRect content = doc.m_pageBox;
    // Margins turn from millimetres into 0.1 mm: left 20 and right 15 give a content area from 200
    // to 1950.
    if (left || top || right || bottom)
        content = CRect(left * 10, top * 10, 2100 - right * 10, 2970 - bottom * 10);
    int size = 10;
    BOOL bold = FALSE;
    doc.m_textColor = 0;
    int normalHeight = doc.GetAvgCharWidth(10).second;
    int lineHeight = normalHeight;
    int x = content.left, y = content.top;

    auto newLine = [&] {
        x = content.left;
        y += lineHeight;
        lineHeight = normalHeight;
        // Tests for 12 units of room, not for a full line: with the bottom at 2970, y = 2958 stays
        // on the page and 2959 starts the next.
        if (y + 12 > content.bottom) {
            doc.NewItem()->kind = CDruckItem::kPageBreak;
            x = content.left;
            y = content.top;
        }
    };

    CTokenList tokens;
    tokens.SplitWords(markup);
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const CString token = tokens.GetAt(i);
        if (token == "<h1>" || token == "<big>") {
            size = 12;
            normalHeight = lineHeight = doc.GetAvgCharWidth(12).second;
        } else if (token == "</h1>" || token == "</big>") {
            size = 10;
            // Only the height of the following lines shrinks. The current line keeps the larger
            // one until newLine, so the next line does not run into the heading.
            normalHeight = doc.GetAvgCharWidth(10).second;
        } else if (token == "<red>") {
            doc.m_textColor = RGB(192, 0, 0);
        } else if (token == "<gray>") {
            doc.m_textColor = RGB(127, 127, 127);
        } else if (token == "<green>") {
            doc.m_textColor = RGB(0, 120, 0);
        } else if (token == "<blue>") {
            doc.m_textColor = RGB(0, 51, 153);
        } else if (token == "</red>" || token == "</gray>" || token == "</green>" || token == "</blue>") {
            // Colours do not nest: each closing tag goes back to black, whatever colour was set
            // before the opening one.
            doc.m_textColor = 0;
        } else if (token == "<b>") {
            bold = TRUE;
        } else if (token == "</b>") {
            bold = FALSE;
        } else if (token == "<br>") {
            newLine();
        } else {
            // Anything that is not exactly one of the tags above is printed as text, unknown tags
            // included. It is measured in the size and weight it will be drawn with.
            const int width = MeasureText(doc.m_fontFace, size, bold, token).cx;
            if (x + width > content.right)
                newLine();
            // Spans the rest of the content area, not just the word; only its left and top corner
            // places the text.
            const CRect rect(x, y, content.right, content.bottom);
            doc.AddText(token, &rect, 0, size, bold);
            x += width;
        }
    }
    // Line breaks after the last word start no empty pages.
    while (!doc.m_items.empty() && doc.m_items.back()->kind == CDruckItem::kPageBreak)
        doc.m_items.pop_back();
}

int FitRectToText(const char* text, RECT& rect, int size)
{
    CString s(text);
    // Removed before measuring, so that carriage returns add no width.
    s.Remove('\r');
    CStringArray lines;
    SplitToArray(lines, s, "\n");
    int widest = 0;
    for (int i = 0; i < lines.GetSize(); ++i)
        widest = std::max(widest, PdfTextWidthUnits(lines[i]));
    // Widths are in thousandths of the font size, and a point is 3.5278 tenths of a millimetre:
    // 5000 units at size 10 give 176.
    rect.right = rect.left + int(widest / 1000.0 * size * 3.5278);
    return lines.GetSize() * int((size + size * 200 / 1000) * 3.5278);
}
