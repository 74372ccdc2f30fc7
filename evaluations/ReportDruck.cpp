/*
 * Measures a report's columns and rows and turns them into the items of a print document.
 * LayoutReport serves screen and print alike and works in whatever unit its metrics have;
 * GetReportPrintMetrics supplies them for paper. PrintReport adds header and title to the model,
 * lays everything out, places row after row through PrintReportRow with page breaks between, and
 * then restores the model. Text colour, font face and pen are passed on as current settings of the
 * document, so they have to be set before the item that uses them is made.
 */
#include "evaluations/ReportDruck.h"

#include <algorithm>
#include <vector>

#include "evaluations/DruckDokument.h"
#include "evaluations/ReportModel.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

namespace {

// Only a cell that is nothing but the marker counts; "<fill>" followed by text is measured as
// text.
bool IsMarkerCell(const CString& cell)
{
    return cell == "<line>" || cell == "<dotted>" || cell == "<fill>";
}

CString WithoutTags(const CString& cell)
{
    // Leaves the characters that take up room: "<b><red>Sum" counts as 3.
    CString s(cell);
    for (const char* tag : {"<h1>", "<b>", "<red>", "<blue>", "<green>", "<gray>", "<2>", "<small>", "<fill>"})
        s.Replace(tag, "");
    return s;
}

// Removes up to \p excess from the columns \p which may shrink, none going
// below \p minimum(i); returns what is left of the excess.
template <typename Which, typename Minimum>
int Shrink(CArray<int>& widths, int excess, Which which, Minimum minimum)
{
    // The columns give way from left to right, each as far as it can. With widths 50 and 40, a
    // minimum of 30 and an excess of 25, the first gives 20 and the second 5.
    for (int i = 0; i < widths.GetSize() && excess > 0; ++i) {
        if (!which(i))
            continue;
        const int room = widths[i] - minimum(i);
        // A column already below its minimum is passed over; a negative room would widen it.
        if (room <= 0)
            continue;
        const int take = std::min(room, excess);
        widths[i] -= take;
        excess -= take;
    }
    return excess;
}

}  // namespace

CReportMetrics GetReportPrintMetrics(const CDruckDokument& doc, int fontSize)
{
    CReportMetrics m;
    // Tenths of a point become whole points: 100 gives a heading of 12 and normal text of 10.
    const int headingSize = (fontSize + 20) / 10;
    // Measured in the document's current font face, which the caller must have set before.
    const auto heading = doc.GetAvgCharWidth(headingSize);
    const auto normal = doc.GetAvgCharWidth(fontSize / 10);
    // The row heights follow the same formula as on screen, with a third of the heading's height
    // as the gap.
    m.extra = heading.second / 3;
    m.rowHeight = normal.second + m.extra;
    m.headingHeight = heading.second + m.extra / 2 + m.extra;
    m.charWidth = normal.first;
    m.padding = 2;
    return m;
}

int LayoutReport(const CReportModel& model, const CReportMetrics& m, int available, bool widenStretch,
                 CArray<int>& widths, CArray<int>& heights)
{
    widths.RemoveAll();
    heights.RemoveAll();
    const int rows = model.GetRowCount();
    if (rows == 0)
        return 0;

    int total = 0;
    std::vector<int> counts;
    int singleMax = 10;
    for (int r = 0; r < rows; ++r) {
        const CString text = model.GetRow(r);
        // An empty row, or one with only markers, stays at this height: it is a gap or a line, not
        // a line of text.
        int height = m.extra;
        const CStringArray cells = model.GetCells(r);
        if (!text.IsEmpty()) {
            for (int i = 0; i < cells.GetSize(); ++i) {
                const CString& cell = cells[i];
                if (cell.IsEmpty() || IsMarkerCell(cell))
                    continue;
                height = std::max(height, m.rowHeight);
                if (cell.Find("<h1>") >= 0)
                    height = std::max(height, m.headingHeight);
            }
        }
        heights.Add(height);
        total += height;

        // The number of columns follows the row with the most cells; a column without measured
        // text counts one character.
        if (counts.size() < size_t(std::max<int>(cells.GetSize(), 1)))
            counts.resize(size_t(std::max<int>(cells.GetSize(), 1)), 1);
        // Rows with a single cell do not widen the first column, since they are drawn across the
        // whole table. They count only when no row has more than one cell.
        if (cells.GetSize() >= 2) {
            for (int i = 0; i < cells.GetSize(); ++i) {
                const CString& cell = cells[i];
                if (cell.IsEmpty() || IsMarkerCell(cell))
                    continue;
                const bool last = i == cells.GetSize() - 1;
                if (!last && cells[i + 1].IsEmpty())
                    continue;   // the text may run into the empty neighbour
                counts[size_t(i)] = std::max(counts[size_t(i)], WithoutTags(cell).GetLength());
            }
        } else if (cells.GetSize() == 1) {
            singleMax = std::max(singleMax, cells[0].GetLength());
        }
    }

    // Room for the gap that right-aligned text keeps at its right edge.
    for (size_t i = 0; i < counts.size(); ++i)
        if (int(i) < model.m_alignments.GetSize() && model.m_alignments[int(i)] == 2)
            counts[i] += 2;
    if (counts.size() == 1)
        counts[0] = singleMax;

    int sum = 0;
    for (int count : counts) {
        // With characters 8 wide, a padding of 6 and a longest text of 10 the column becomes 8 *
        // 16 = 128.
        widths.Add(m.charWidth * (m.padding + count));
        sum += widths[widths.GetSize() - 1];
    }

    const int w = m.charWidth;
    if (sum > available) {
        // Four passes, from the least harmful on: columns of up to 3 characters shrink to one
        // character width, all lose their padding except for one character, the stretch column
        // goes down to 10 characters, then all others do. With characters 8 wide, widths 64, 208
        // and 288 for 2, 20 and 30 characters and 480 available, the excess is 80: the first
        // column gives 56, the second 24. An excess left after the last pass remains, and the
        // table is then wider than asked.
        int excess = sum - available;
        auto all = [](int) { return true; };
        excess = Shrink(widths, excess, [&](int i) { return counts[size_t(i)] <= 3; }, [&](int) { return w; });
        excess = Shrink(widths, excess, all, [&](int i) { return (counts[size_t(i)] + 1) * w; });
        const int stretch = model.m_stretchColumn;
        excess = Shrink(widths, excess, [&](int i) { return i == stretch; }, [&](int) { return 10 * w; });
        Shrink(widths, excess, all, [&](int) { return 10 * w; });
    } else if (widenStretch && model.m_stretchColumn >= 0 && model.m_stretchColumn < widths.GetSize() &&
               sum < available * model.m_fillPercent / 100) {
        // The stretch column takes up what is missing: 800 available at 75 percent make 600, so a
        // sum of 450 adds 150.
        widths[model.m_stretchColumn] += available * model.m_fillPercent / 100 - sum;
    }
    return total;
}

void PrintReportRow(const CReportModel& model, int row, CDruckDokument& doc, const CArray<int>& widths,
                    const RECT& rect, const CReportDruckStil& stil)
{
    const CString text = model.GetRow(row);
    if (row < 0 || row >= model.GetRowCount() || text.IsEmpty())
        return;
    const COLORREF rowColor = row < model.m_rowColors.GetSize() ? model.m_rowColors[row] : 1;
    // The fill is added ahead of the row's lines and texts.
    if (rowColor != 1) {
        CDruckItem* fill = doc.NewItem();
        fill->kind = CDruckItem::kFilledRect;
        fill->rect = rect;
        fill->color = rowColor;
        fill->penWidth = doc.m_penWidth;
        fill->layer = doc.m_layer;
    }

    const CStringArray cells = model.GetCells(row);
    const int count = cells.GetSize();
    int left = rect.left;
    for (int i = 0; i < count; ++i) {
        const int width = i < widths.GetSize() ? widths[i] : 0;
        const CReportCell cell = ParseReportCell(cells[i]);
        int align = i < model.m_alignments.GetSize() ? model.m_alignments[i] : 0;
        int size = stil.fontSize;
        if (cell.m_heading)
            size += 20;
        else if (cell.m_small)
            size -= 20;
        // AddText receives neither colour nor face; both are set on the document beforehand.
        doc.m_textColor = cell.m_hasColor ? cell.m_color : stil.textColor;

        CRect box(left, rect.top, left + width, rect.bottom);
        if (count == 1) {
            box.right = rect.right;
        } else if (cell.m_span && i < count - 1) {
            // The width of the next column is added only if that column was measured.
            box.right = left + width + (i + 1 < widths.GetSize() ? widths[i + 1] : 0);
            align = 1;
        }
        const int c = doc.GetAvgCharWidth(size / 10).first;

        if (cell.m_line || cell.m_dotted) {
            doc.m_drawColor = RGB(70, 70, 70);
            // Positions are in tenths of a millimetre on paper, so the line is 0.3 mm thick.
            doc.m_penWidth = 3;
            CDruckItem* line = doc.NewItem();
            line->kind = CDruckItem::kLine;
            const int middle = (box.top + box.bottom) / 2;
            line->rect = CRect(box.left + c / 2, middle, box.right - c / 2, middle);
            line->color = doc.m_drawColor;
            line->penWidth = doc.m_penWidth;
            line->penStyle = doc.m_penStyle;
            line->layer = doc.m_layer;
        } else if (!cell.m_text.IsEmpty()) {
            if (align == 2) {
                box.right -= c;
                // A right-aligned text that is too long for its column runs to the left into an
                // empty neighbour.
                if (i > 0 && cells[i - 1].IsEmpty())
                    box.left -= i - 1 < widths.GetSize() ? widths[i - 1] : 0;
            }
            doc.m_fontFace = stil.face;
            doc.AddText(cell.m_text, &box, UINT(align) | DT_SINGLELINE | DT_VCENTER, size / 10, cell.m_bold);
        }
        left += width;
    }
}

int PrintReport(CReportModel& model, CDruckDokument& doc, bool landscape, const CString& title, int left, int top,
                int right, int bottom, const CReportDruckStil& stil)
{
    // A4 in tenths of a millimetre; the margins arrive in millimetres and are multiplied by 10
    // below.
    const int pageWidth = landscape ? 2970 : 2100;
    const int pageHeight = landscape ? 2100 : 2970;
    doc.m_pageBox = CRect(0, 0, pageWidth, pageHeight);
    doc.NameAfter(title);
    const CRect content(left * 10, top * 10, pageWidth - right * 10, pageHeight - bottom * 10);

    // Header and title go above the rows for the print only.
    const CString header = GetPrintHeaderText();
    const bool rebuilt = !title.IsEmpty() || !header.IsEmpty();
    CStringArray savedRows;
    CArray<COLORREF> savedColors;
    if (rebuilt) {
        // The model itself is changed, so rows and colours are saved first. Values and selection
        // keep their old row numbers meanwhile; printing does not use them.
        savedRows.Copy(model.m_rows);
        savedColors.Copy(model.m_rowColors);
        model.m_rows.RemoveAll();
        model.m_rowColors.RemoveAll();
        // Adds to both lists at once, so that each row keeps its colour at the same index.
        auto add = [&](const CString& row) {
            model.m_rows.Add(row);
            model.m_rowColors.Add(1);
        };
        if (!header.IsEmpty()) {
            add(header);
            add("<line>");
            add("");
        }
        if (!title.IsEmpty()) {
            CString lines(title);
            // Each line of the title becomes a row of its own: "A\nB" gives "A" in the loop and
            // "B" after it.
            int start = 0;
            for (int pos; (pos = lines.Find('\n', start)) >= 0; start = pos + 1)
                add(lines.Mid(start, pos - start));
            add(lines.Mid(start));
            add("");
        }
        for (int i = 0; i < savedRows.GetSize(); ++i) {
            model.m_rows.Add(savedRows[i]);
            // The colour list may be shorter than the rows; 1, no colour, fills it up.
            model.m_rowColors.Add(i < savedColors.GetSize() ? savedColors[i] : 1);
        }
    }

    doc.m_fontFace = stil.face;
    CArray<int> widths, heights;
    // Comes after the rows were added, so that the heights match them by index, and after the face
    // was set, on which the metrics depend.
    LayoutReport(model, GetReportPrintMetrics(doc, stil.fontSize), content.Width(), false, widths, heights);
    int tableWidth = 0;
    for (int i = 0; i < widths.GetSize(); ++i)
        tableWidth += widths[i];

    int y = content.top;
    for (int row = 0; row < model.GetRowCount(); ++row) {
        const int height = row < heights.GetSize() ? heights[row] : 0;
        // A row that ends exactly at the lower margin still fits. With the margin at 2820, y at
        // 2800 and a height of 40, 2840 is too far and the row moves to the top of a new page.
        const bool breaks = y + height > content.bottom;
        const size_t before = doc.m_items.size();
        const int top = breaks ? content.top : y;
        if (breaks)
            doc.NewItem()->kind = CDruckItem::kPageBreak;
        PrintReportRow(model, row, doc, widths, CRect(content.left, top, content.left + tableWidth, top + height),
                       stil);
        // One new item is the page break alone.
        if (breaks && doc.m_items.size() == before + 1) {
            // The row prints nothing: it starts no page (a report would
            // else end with an empty one).
            doc.m_items.pop_back();
            // y stays where it was, so the next row is tested at the same place and makes the
            // break itself if it prints something.
            continue;
        }
        y = top + height;
    }

    // The model still belongs to the view on screen, which must not show the print header; a
    // return added above would have to restore it too.
    if (rebuilt) {
        model.m_rows.Copy(savedRows);
        model.m_rowColors.Copy(savedColors);
    }
    return 1;
}
