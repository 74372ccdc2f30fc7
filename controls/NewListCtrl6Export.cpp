// CNewListCtrl6: the list written as a text or CSV file and laid out as a
// table into a print document. Both take the columns and the rows exactly
// as the list shows them, without the cells' mark-up.
#include "controls/NewListCtrl6.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "controls/ListColumnBar.h"
#include "evaluations/DruckDokument.h"
#include "documents/PdfWriter.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/UniStdioFile.h"
#include "foundation/Workstation.h"
#include "store/DataFile.h"

namespace {

// ---- files ------------------------------------------------------------------------

/// A field of the text export: the separator and line breaks become blanks,
/// so that every row stays one line with its columns.
CString TextField(CString text, const CString& separator)
{
    if (!separator.IsEmpty())
        text.Replace(separator, " ");
    text.Replace("\r\n", " ");
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    return text;
}

/// A field of the CSV export: in quotes, an inner quote doubled; a line
/// break stays inside the quotes (written as CR LF).
CString CsvField(CString text)
{
    text.Replace("\r\n", "\n");
    text.Replace('\r', '\n');
    text.Replace("\"", "\"\"");
    return "\"" + text + "\"";
}

/// Writes the title line and one line per row, each field made by \p field.
template <typename Field>
bool WriteLines(const CNewListCtrl6& list, const CString& path, const CString& separator, Field field)
{
    CUniStdioFile file;
    file.m_writeMode = CUniStdioFile::writeAnsi;
    if (!file.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | CUniStdioFile::typeText))
        return false;
    const int columns = list.GetColumnCount();
    CString line;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            line += separator;
        line += field(list.GetColumnTitle(c));
    }
    file.WriteString(line + "\n");
    for (int r = 0; r < list.m_store.GetRowCount() && !file.HasError(); ++r) {
        line.Empty();
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += separator;
            line += field(list.GetPlainText(r, c));
        }
        file.WriteString(line + "\n");
    }
    const bool written = !file.HasError();
    return file.Close() && written;
}

// ---- printing ----------------------------------------------------------------------

constexpr COLORREF kBandColor = 0xE6E6E6;
constexpr int kTitleSize = 14;
constexpr int kHeaderSize = 10;

/// A cell as it is printed.
struct PrintCell {
    CString text;
    COLORREF color = 0;
    BOOL bold = FALSE;
};

/// The text without "<b>", "<red>", "<gray>" and "<green>", line breaks
/// and tabs as blanks; with colour prefixes the first of the colours found
/// chooses the text colour and a "<b>" anywhere the bold weight.
PrintCell MakePrintCell(CString text, bool prefixes)
{
    static const struct {
        const char* tag;
        COLORREF color;
    } kColors[] = {{"<red>", 0x0000A4}, {"<gray>", 0x6E6E6E}, {"<green>", 0x209000}};
    PrintCell cell;
    if (prefixes) {
        for (const auto& k : kColors) {
            if (text.Find(k.tag) >= 0) {
                cell.color = k.color;
                break;
            }
        }
        cell.bold = text.Find("<b>") >= 0;
    }
    for (const char* tag : {"<b>", "<red>", "<gray>", "<green>"})
        text.Replace(tag, "");
    // A cell prints on one line.
    text.Replace("\r\n", " ");
    for (char ch : {'\r', '\n', '\t'})
        text.Replace(ch, ' ');
    cell.text = text;
    return cell;
}

UINT AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

/// Text widths in 0.1 mm at one size of the print face. A list may have
/// tens of thousands of cells: each column is first judged by a table of
/// character widths, and only its widest candidates are measured exactly.
class CPrintWidths {
public:
    explicit CPrintWidths(int size) : m_size(size) { m_chars.fill(-1.0); }

    int Exact(const CString& text, BOOL bold)
    {
        if (text.IsEmpty())
            return 0;
        auto& cache = m_exact[bold ? 1 : 0];
        const auto found = cache.find(text.str());
        if (found != cache.end())
            return found->second;
        const int width = MeasureText("Arial", m_size, bold, text).cx;
        cache.emplace(text.str(), width);
        return width;
    }

    /// The widest of \p texts measured bold. The estimates are close to
    /// the measured widths (kerning aside): the widest text is among the
    /// first few by estimate, or all of those are as good as equal.
    int Widest(const std::vector<CString>& texts)
    {
        std::vector<std::pair<double, size_t>> order;
        order.reserve(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            order.emplace_back(Estimate(texts[i]), i);
        const size_t candidates = std::min<size_t>(order.size(), 16);
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(candidates), order.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        int widest = 0;
        for (size_t i = 0; i < candidates; ++i)
            widest = std::max(widest, Exact(texts[order[i].second], TRUE));
        return widest;
    }

private:
    /// Bold width from single character widths (kerning ignored).
    double Estimate(const CString& text)
    {
        double width = 0;
        for (char ch : text.view()) {
            const auto byte = static_cast<unsigned char>(ch);
            if (m_chars[byte] < 0)
                m_chars[byte] = MeasureText("Arial", m_size, TRUE, CString(ch, 10)).cx / 10.0;
            width += m_chars[byte];
        }
        return width;
    }

    int m_size;
    std::array<double, 256> m_chars;
    std::unordered_map<std::string, int> m_exact[2];
};

void AddRule(CDruckDokument& doc, int left, int y, int right, COLORREF color)
{
    CDruckItem* item = doc.NewItem();
    item->kind = CDruckItem::kLine;
    item->rect = CRect(left, y, right, y);
    item->color = color;
    item->penWidth = doc.m_penWidth;
    item->penStyle = doc.m_penStyle;
    item->layer = doc.m_layer;
}

/// Adds \p text in black; the new item, null for an empty text.
CDruckItem* AddBlackText(CDruckDokument& doc, const CString& text, const CRect& box, UINT format, int size, BOOL bold)
{
    doc.m_textColor = 0;
    const size_t before = doc.m_items.size();
    doc.AddText(text, &box, format, size, bold);
    return doc.m_items.size() > before ? doc.m_items.back().get() : nullptr;
}

/// The block height of \p text at \p size (its lines times the line height).
int BlockHeight(const CString& text, int size)
{
    RECT r{0, 0, 0, 0};
    return FitRectToText(text, r, size);
}

CString PageText(int page, int pages)
{
    CString text;
    FormatStringId(text, 29000, page, pages);
    return text;
}

}  // namespace

// ---- text and CSV files -----------------------------------------------------------------

bool CNewListCtrl6::ExportText(const CString& path, const CString& separator) const
{
    return WriteLines(*this, path, separator, [&](const CString& text) { return TextField(text, separator); });
}

bool CNewListCtrl6::ExportCsv(const CString& path, const CString& separator) const
{
    return WriteLines(*this, path, separator, [](const CString& text) { return CsvField(text); });
}

CString CNewListCtrl6::ExportToChosenFile(const CString& proposedName, const CString& startFolder,
                                          bool textByName) const
{
    const CString path = ChooseCsvSaveFile(proposedName, startFolder);
    if (path.IsEmpty())
        return CString();
    const CString separator = GetCsvSeparator();
    const bool asText = textByName && path.GetLength() >= 4 && path.Right(4).CompareNoCase(".txt") == 0;
    if (!(asText ? ExportText(path, separator) : ExportCsv(path, separator))) {
        ShowFileErrorBox(path);
        return CString();
    }
    return path;
}

// ---- printing ----------------------------------------------------------------------------

bool CNewListCtrl6::PrintList(CDruckDokument& doc, const CString& title, int giveWayColumn, bool landscape,
                              int left, int top, int right, int bottom) const
{
    const int rows = m_store.GetRowCount();
    const int columns = m_columnCount;
    if (rows <= 0 || columns <= 0)
        return false;

    // Page and layout rectangle. Margins that leave less than 2 cm are not
    // used: the table then fills the page.
    doc.m_pageBox = landscape ? CRect(0, 0, 2970, 2100) : CRect(0, 0, 2100, 2970);
    doc.m_textFit = 1;
    doc.m_fontFace = "Arial";
    CRect layout = doc.m_pageBox;
    if (left || top || right || bottom) {
        layout = CRect(layout.left + left * 10, layout.top + top * 10, layout.right - right * 10,
                       layout.bottom - bottom * 10);
        if (layout.Width() < 200 || layout.Height() < 200)
            layout = doc.m_pageBox;
    }

    // The printed texts: titles, cells by column, the totals bar.
    std::vector<CString> titles(static_cast<size_t>(columns));
    std::vector<UINT> aligns(static_cast<size_t>(columns));
    std::vector<std::vector<CString>> cells(static_cast<size_t>(columns));
    std::vector<PrintCell> totals;
    for (int c = 0; c < columns; ++c) {
        titles[size_t(c)] = GetColumnTitle(c);
        LVCOLUMN col;
        col.mask = LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        CListCtrl::GetColumn(c, &col);
        aligns[size_t(c)] = AlignmentOf(col.fmt);
        cells[size_t(c)].reserve(size_t(rows));
        for (int r = 0; r < rows; ++r)
            cells[size_t(c)].push_back(MakePrintCell(m_store.GetText(r, c), m_colorPrefixes).text);
        if (m_pColumnWnd)
            totals.push_back(MakePrintCell(ColumnBarGetText(m_pColumnWnd, c), m_colorPrefixes));
    }

    // Font size and column widths: from 12 pt (or the larger minimum) down
    // to the minimum while the table is wider than the page.
    const int minimum = std::clamp(GetDruckSchriftgroesse(), 4, 72);
    int size = std::max(12, minimum);
    int c = 0;
    std::vector<int> widths(static_cast<size_t>(columns));
    int64_t sum = 0;
    int available = 0;
    for (;;) {
        CPrintWidths measure(size);
        c = MeasureText("Arial", size, FALSE, "0").cx;
        available = layout.Width() - c;
        sum = 0;
        for (int col = 0; col < columns; ++col) {
            int w = std::max(measure.Exact(titles[size_t(col)], TRUE), measure.Widest(cells[size_t(col)]));
            if (!totals.empty())
                w = std::max(w, measure.Exact(totals[size_t(col)].text, totals[size_t(col)].bold));
            widths[size_t(col)] = w + 2 * c;
            sum += widths[size_t(col)];
        }
        if (sum <= available || size <= minimum)
            break;
        --size;
    }
    if (sum > available && giveWayColumn >= 0 && giveWayColumn < columns) {
        const int excess = int(sum - available);
        int& w = widths[size_t(giveWayColumn)];
        w = w > excess ? w - excess : MeasureText("Arial", size, FALSE, titles[size_t(giveWayColumn)]).cx;
        sum = 0;
        for (int w2 : widths)
            sum += w2;
    }
    if (sum > available && sum > 0) {
        for (int& w : widths)
            w = int(int64_t(w) * std::max(available, 0) / sum);
    }

    // Vertical measures.
    const int lineHeight = BlockHeight("0", size);
    const int gap = lineHeight / 8;
    int rowHeight = lineHeight * 3 / 2;
    const int compactHeight = lineHeight * 5 / 4;
    const CString header = GetPrintHeaderText();
    const int headerHeight = header.IsEmpty() ? 0 : BlockHeight(header, 12);
    const int titleHeight = BlockHeight(title, kTitleSize);
    const int titleBlock = titleHeight + headerHeight * 3 / 2;

    // Page count at the normal and at the compact row height; when the
    // compact rows need fewer pages, the rows share out those pages' room.
    const bool withTotals = m_pColumnWnd != nullptr;
    const int lines = rows + (withTotals ? 2 : 0);
    const int fixed = titleBlock + 3 * rowHeight + gap;
    const int roomNormal = layout.bottom - fixed - layout.top;
    const int roomCompact = layout.bottom - 3 * compactHeight - fixed - titleBlock - layout.top;
    const int64_t needNormal = int64_t(rowHeight) * rows + (withTotals ? gap + 2 * rowHeight : 0);
    const int64_t needCompact = int64_t(compactHeight) * rows + (withTotals ? gap + 2 * compactHeight : 0);
    int pages = roomNormal < 1 ? 1 : int(needNormal / roomNormal + 1);
    const int compactPages = roomCompact < 1 ? 1 : int(needCompact / roomCompact + 1);
    if (compactPages < pages) {
        pages = compactPages;
        rowHeight = std::min(int(compactHeight + (int64_t(compactPages) * roomCompact - needCompact) / (lines + 3)),
                             lineHeight * 3 / 2);
    }

    doc.m_drawColor = GetDruckLinienfarbe();
    doc.m_penWidth = 4;

    int y = layout.top;
    int page = 1;
    std::vector<std::pair<CDruckItem*, int>> pageNumbers;
    auto drawHeader = [&] {
        y = layout.top;
        AddBlackText(doc, header, layout, DT_NOPREFIX, kHeaderSize, FALSE);
        AddRule(doc, layout.left, layout.top + headerHeight, layout.right, doc.m_drawColor);
        const int titleTop = layout.top + headerHeight + headerHeight / 2;
        AddBlackText(doc, title, CRect(layout.left, titleTop, layout.right, titleTop + titleHeight), DT_NOPREFIX,
                     kTitleSize, TRUE);
        y = titleTop + titleHeight;
        // The page number stands beside the title's last line.
        const CRect numberBox(layout.left, std::max<int>(layout.top, y - 2 - lineHeight), layout.right, y - 2);
        if (CDruckItem* number = AddBlackText(doc, PageText(page, pages), numberBox,
                                              DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX, size, FALSE))
            pageNumbers.emplace_back(number, page);
        CDruckItem* band = doc.NewItem();
        band->kind = CDruckItem::kFilledRect;
        band->rect = CRect(layout.left, y + rowHeight, layout.right, y + 2 * rowHeight + 2);
        band->color = kBandColor;
        band->layer = doc.m_layer;
        int x = layout.left;
        for (int col = 0; col < columns; ++col) {
            const int w = widths[size_t(col)];
            AddBlackText(doc, titles[size_t(col)], CRect(x + c, band->rect.top, x + w - c, band->rect.bottom),
                         aligns[size_t(col)] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, size, TRUE);
            x += w;
        }
        y += 3 * rowHeight;
    };
    auto startLine = [&](bool first, int height) {
        if (first) {
            drawHeader();
        } else if (y + height >= layout.bottom) {
            ++page;
            doc.NewItem()->kind = CDruckItem::kPageBreak;
            drawHeader();
        }
    };

    for (int line = 0; line < lines; ++line) {
        startLine(line == 0, rowHeight);
        const bool blank = line == rows;
        if (line < rows - 1)
            AddRule(doc, layout.left, y + rowHeight, layout.right, doc.m_drawColor);
        else if (blank)
            AddRule(doc, layout.left, y + rowHeight, layout.right, AddToColor(doc.m_drawColor, -0x50));
        if (!blank) {
            int x = layout.left;
            for (int col = 0; col < columns; ++col) {
                const int w = widths[size_t(col)];
                const PrintCell cell = line < rows ? MakePrintCell(m_store.GetText(line, col), m_colorPrefixes)
                                                   : totals[size_t(col)];
                const UINT align = aligns[size_t(col)];
                CRect box(x, y, x + w, y + rowHeight);
                if (align == DT_LEFT)
                    box.left += c;
                else if (align == DT_RIGHT)
                    box.right -= c;
                if (!cell.text.IsEmpty()) {
                    doc.m_textColor = cell.color;
                    doc.AddText(cell.text, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, size, cell.bold);
                }
                x += w;
            }
        }
        y += rowHeight;
    }

    // The note under the table, wrapped to the layout width; on a new page
    // when it does not fit below the table.
    if (!m_printNote.IsEmpty()) {
        CPrintWidths measure(size);
        int noteLines = 1;
        int start = 0;
        const CString note = m_printNote;
        for (;;) {
            const int end = note.Find('\n', start);
            const CString part = note.Mid(start, end < 0 ? note.GetLength() - start : end - start);
            noteLines += std::max(1, measure.Exact(part, FALSE) / std::max<int>(layout.Width(), 1) + 1);
            if (end < 0)
                break;
            start = end + 1;
        }
        const int noteHeight = noteLines * lineHeight;
        startLine(false, rowHeight / 2 + noteHeight);
        const int noteTop = y + rowHeight / 2;
        AddBlackText(doc, note, CRect(layout.left, noteTop, layout.right, noteTop + noteHeight),
                     DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, size, FALSE);
    }

    // The count above was an estimate; every page names the real count.
    for (const auto& [item, number] : pageNumbers)
        item->text = PageText(number, page);
    return true;
}
