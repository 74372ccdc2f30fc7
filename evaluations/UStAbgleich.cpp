/*
 * Collects headings and rows and lays them out into a print document as text, lines and page
 * breaks. Columns and rows are added first; PrintReport then sets the column widths, counts the
 * pages in a dry run and goes through the rows again to emit them. Both passes must treat breaks
 * and the ending empty row alike, or the printed page total would not match the pages. Rows are
 * reached through m_rowOrder, so the display order can change without moving the stored rows.
 */
#include "evaluations/UStAbgleich.h"

#include <algorithm>

#include "evaluations/DruckDokument.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

namespace {

constexpr UINT kStrSeiteVon = 29000;   // "Seite %d von %d"
constexpr COLORREF kKopfLinie = RGB(127, 127, 127);
constexpr COLORREF kUntertitel = RGB(60, 60, 60);

void AddLine(CDruckDokument& doc, int x1, int y, int x2, COLORREF color, int pen)
{
    CDruckItem* item = doc.NewItem();
    item->kind = CDruckItem::kLine;
    item->rect = CRect(x1, y, x2, y);
    item->color = color;
    item->penWidth = pen;
    item->layer = doc.m_layer;
}

}  // namespace

CUStAbgleich::CUStAbgleich() = default;

CUStAbgleich::~CUStAbgleich() = default;

void CUStAbgleich::AddColumn(const char* heading, int align, int chars)
{
    // The heading goes into the base string array, whose size is the column count; PrintReport
    // reads alignment and width at the same index, so the three must grow together.
    Add(heading);
    m_align.Add(DWORD(align));
    m_width.Add(DWORD(chars));
}

void CUStAbgleich::AddRow(const CStringArray& cells)
{
    // Rows are held by pointer, so a reference from GetRow stays valid when m_rows grows.
    auto row = std::make_unique<CStringArray>();
    for (int i = 0; i < cells.GetSize(); ++i)
        row->Add(cells.GetAt(i));
    m_rows.push_back(std::move(row));
    m_rowColor.Add(0);
    m_rowValue.Add(0);
    m_rowOrder.Add(DWORD(m_rows.size() - 1));
}

const CStringArray& CUStAbgleich::GetRow(int index) const
{
    // Static because a reference is returned. PrintReport takes an empty row as the end, so an
    // invalid index in m_rowOrder also ends the printout.
    static const CStringArray kEmpty;
    return index >= 0 && index < int(m_rows.size()) ? *m_rows[size_t(index)] : kEmpty;
}

int CUStAbgleich::PrintReport(CDruckDokument& doc, const CString& title, const CString& subtitle, bool landscape,
                              int left, int top, int right, int bottom) const
{
    doc.Clear();
    doc.NameAfter(title);
    doc.m_textFit = 1;   // PDF text boxes keep to their lines
    // A4 in tenths of a millimetre, which is why the millimetre margins are multiplied by 10
    // below.
    const int w = landscape ? 2970 : 2100;
    const int h = landscape ? 2100 : 2970;
    doc.m_pageBox = CRect(0, 0, w, h);
    doc.m_textColor = 0;
    // Character width and line height; plain variables, as lambdas use them.
    const std::pair<int, int> charSize = doc.GetAvgCharWidth(10);
    const int c = charSize.first;
    const int l = charSize.second;
    const CRect content(left * 10, top * 10, w - right * 10, h - bottom * 10);
    const int available = content.Width();

    const int columns = GetSize();
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    int sum = 0;
    // The two extra characters are the gaps that the cell lambda cuts off, one on each inner side;
    // an inner column of width 10 takes 12 and keeps 10 for its text.
    for (int i = 0; i < columns; ++i)
        sum += widths[size_t(i)] = c * (int(m_width.GetAt(i)) + 2);
    // Without a valid stretch column the free width is shared evenly and the remainder stays
    // unused: 100 units over 3 columns add 33 to each.
    if (sum < available && columns > 0) {
        const int free = available - sum;
        if (m_stretchColumn >= 0 && m_stretchColumn < columns)
            widths[size_t(m_stretchColumn)] += free;
        else
            for (int& width : widths)
                width += free / columns;
    }
    // The cell rectangle of column i on the line from y1 to y2, inset by a character.
    const auto cell = [&](int i, int y1, int y2) {
        int x = content.left;
        for (int k = 0; k < i; ++k)
            x += widths[size_t(k)];
        CRect r(x, y1, x + widths[size_t(i)], y2);
        // The outer edges get no inset, so the table lines up with the title and the content
        // margins.
        if (i > 0)
            r.left += c;
        if (i < columns - 1)
            r.right -= c;
        return r;
    };
    const auto format = [&](int column) { return UINT(m_align.GetAt(column)) | DT_SINGLELINE | DT_NOPREFIX; };

    // Four lines are kept for title, subtitle, headings and rule. With 10 mm margins in portrait
    // and a line height of 40, 2770 / 40 gives 69 lines and so 65 rows. The inner max prevents a
    // division by zero, the outer one leaves room for at least one row.
    const int perPage = std::max(1, (h - (top + bottom) * 10) / std::max(1, l) - 4);
    const int positions = m_rowOrder.GetSize();
    // The pages the rows take, forced breaks included, for "Seite n von m".
    int pages = 0;
    for (int p = 0, v = perPage; p < positions; ++p) {
        const CStringArray& row = GetRow(int(m_rowOrder.GetAt(p)));
        if (row.GetSize() == 0)
            break;
        if (row.GetAt(0) == "<newpage>") {
            // A break only marks the page as full; the next real row opens the new one. Repeated,
            // leading or trailing breaks therefore produce no blank pages.
            if (v > 0 && v < perPage)
                v = perPage;
            continue;
        }
        if (v >= perPage) {
            v = 0;
            ++pages;
        }
        ++v;
    }
    pages = std::max(1, pages);
    const int nl = title.Find('\n');
    const CString line1 = nl < 0 ? title : title.Left(nl);
    // The subtitle counts only when the title has no line break; a title ending in "\n" prints no
    // second line at all.
    const CString line2 = nl < 0 ? subtitle : title.Mid(nl + 1);

    int v = perPage;   // "full": the first row starts a page
    int page = 0;
    for (int p = 0; p < positions; ++p) {
        const CStringArray& row = GetRow(int(m_rowOrder.GetAt(p)));
        if (row.GetSize() == 0)
            break;
        if (row.GetAt(0) == "<newpage>") {
            if (v > 0 && v < perPage)
                v = perPage;
            continue;
        }
        if (v >= perPage) {
            // The break comes before the second and later pages only, so the document does not
            // begin with an empty page.
            if (page > 0)
                doc.NewItem()->kind = CDruckItem::kPageBreak;
            v = 0;
            ++page;
            // The colour still belongs to the last row of the page before, so it is reset ahead of
            // the title.
            doc.m_textColor = 0;
            const CRect t1(content.left, content.top, content.right, content.top + l * 12 / 10);
            doc.AddText(line1, &t1, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, 12, FALSE);
            if (!line2.IsEmpty()) {
                doc.m_textColor = kUntertitel;
                const CRect t2(content.left, content.top + 4 * l / 3, content.right, content.top + 4 * l / 3 + l);
                doc.AddText(line2, &t2, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, 10, FALSE);
                doc.m_textColor = 0;
            }
            if (pages > 1) {
                CString text;
                FormatStringId(text, kStrSeiteVon, page, pages);
                doc.AddText(text, &t1, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX, 12, FALSE);
            }
            bool headings = false;
            for (int i = 0; i < columns; ++i) {
                const CRect r = cell(i, content.top + 2 * l, content.top + 3 * l);
                doc.AddText(GetAt(i), &r, format(i), 10, FALSE);
                headings = headings || !GetAt(i).IsEmpty();
            }
            // A table whose headings are all empty gets no rule; its space stays reserved, so rows
            // start at the same height.
            if (headings) {
                doc.m_drawColor = kKopfLinie;
                AddLine(doc, content.left, content.top + 3 * l + l / 2, content.right, kKopfLinie, 1);
            }
        }
        // Looked up by display position, not row index: code that reorders m_rowOrder must move
        // the colours along.
        doc.m_textColor = COLORREF(m_rowColor.GetAt(p));
        const int y1 = content.top + (v + 4) * l;
        const int y2 = y1 + l;
        // A single cell spans the full width even in a table of several columns. It uses the
        // alignment of column 0, so at least one column must have been added.
        if (row.GetSize() == 1) {
            if (row.GetAt(0) == "<line>") {
                AddLine(doc, content.left, (y1 + y2) / 2, content.right, m_lineColor, 3);
            } else {
                const CRect r(content.left, y1, content.right, y2);
                doc.AddText(row.GetAt(0), &r, format(0), 10, FALSE);
            }
        } else {
            // Cells beyond the last column are dropped, and columns without a cell stay blank.
            for (int i = 0; i < columns && i < row.GetSize(); ++i) {
                CString text = row.GetAt(i);
                const CRect r = cell(i, y1, y2);
                if (text == "<line>") {
                    AddLine(doc, r.left, (y1 + y2) / 2, r.right, m_lineColor, 2);
                    continue;
                }
                const bool strike = text.Find("<strike>") >= 0;
                if (strike)
                    text.Replace("<strike>", "");
                doc.AddText(text, &r, format(i), 10, FALSE, strike ? 3 : 0);
            }
        }
        ++v;
    }
    doc.m_textColor = 0;
    return 1;
}
