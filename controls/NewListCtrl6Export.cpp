// CNewListCtrl6: the list written as a text or CSV file and laid out as a
// table into a print document. Both take the columns and the rows exactly
// as the list shows them, without the cells' mark-up.
#include "controls/NewListCtrl6.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/ListColumnBar.h"
#include "controls/ListFile.h"
#include "controls/ListPrinter.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/MeasureText.h"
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

}  // namespace

CString CsvListField(const CString& text, const CString& separator, bool always)
{
    CString field = text;
    field.Replace("\r\n", "\n");
    field.Replace('\r', '\n');
    const bool needed = always || (!separator.IsEmpty() && field.Find(separator) >= 0) || field.Find('"') >= 0 ||
                        field.Find('\n') >= 0;
    if (!needed)
        return text;
    field.Replace("\"", "\"\"");
    return "\"" + field + "\"";
}

bool WriteListFile(const CString& path, const CString& separator, int columns, int rows,
                   const std::function<CString(int row, int column)>& cell,
                   const std::function<CString(const CString& text)>& field)
{
    CUniStdioFile file;
    file.m_writeMode = CUniStdioFile::writeAnsi;
    if (!file.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | CUniStdioFile::typeText))
        return false;
    CString line;
    for (int r = -1; r < rows && !file.HasError(); ++r) {
        line.Empty();
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += separator;
            line += field(cell(r, c));
        }
        file.WriteString(line + "\n");
    }
    const bool written = !file.HasError();
    return file.Close() && written;
}

namespace {

/// The list's title (row -1) or plain cell text.
CString RecordListCell(const CNewListCtrl6& list, int row, int column)
{
    return row < 0 ? list.GetColumnTitle(column) : list.GetPlainText(row, column);
}

// ---- printing ----------------------------------------------------------------------

constexpr COLORREF kBandColor = 0xE6E6E6;
constexpr int kTitleSize = 14;
constexpr int kHeaderSize = 10;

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
    // Most cells carry no mark-up and no line break: taken as they are.
    if (text.view().find_first_of("<\r\n\t") == std::string_view::npos) {
        cell.text = std::move(text);
        return cell;
    }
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

/// Text widths in 0.1 mm at one size of the print face. A list may have
/// tens of thousands of cells: each column is first judged by a table of
/// character widths, and only its widest candidates are measured exactly.
class CPrintWidths {
public:
    explicit CPrintWidths(int size) : m_size(size) { m_chars.fill(-1); }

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

    /// The widest of the texts measured bold. The estimates are close to
    /// the measured widths (kerning aside): the widest text is among the
    /// first few by estimate, or all of those are as good as equal.
    /// The texts stand in \p packed one after the other, each ended by a
    /// zero at \p ends; \p longestFirst orders them by length, longest
    /// first, and \p present tells the characters found in them. A text
    /// no longer than length times the widest character present cannot
    /// beat the candidates found so far, nor can any shorter one after it.
    int Widest(const std::string& packed, const std::vector<uint32_t>& ends,
               const std::vector<uint32_t>& longestFirst, const std::array<bool, 256>& present)
    {
        const auto text = [&](size_t i) {
            const size_t begin = i > 0 ? ends[i - 1] + 1 : 0;
            return std::string_view(packed).substr(begin, ends[i] - begin);
        };
        int64_t widestChar = 0;
        for (size_t byte = 1; byte < present.size(); ++byte)
            if (present[byte])
                widestChar = std::max<int64_t>(widestChar, CharWidth(static_cast<unsigned char>(byte)));
        const size_t candidates = std::min<size_t>(ends.size(), 16);
        // The best estimates so far, the least of them in front.
        std::vector<std::pair<int64_t, size_t>> best;
        best.reserve(candidates + 1);
        const auto greater = [](const auto& a, const auto& b) { return a.first > b.first; };
        for (const uint32_t i : longestFirst) {
            const std::string_view t = text(i);
            if (best.size() == candidates && int64_t(t.size()) * widestChar < best.front().first)
                break;
            const int64_t estimate = Estimate(t);
            if (best.size() < candidates) {
                best.emplace_back(estimate, i);
                std::push_heap(best.begin(), best.end(), greater);
            } else if (estimate > best.front().first) {
                std::pop_heap(best.begin(), best.end(), greater);
                best.back() = {estimate, i};
                std::push_heap(best.begin(), best.end(), greater);
            }
        }
        int widest = 0;
        for (const auto& candidate : best)
            widest = std::max(widest, Exact(CString(text(candidate.second)), TRUE));
        return widest;
    }

private:
    /// Ten times the bold width from single character widths (kerning
    /// ignored). Whole numbers: the sums are exact and add up quickly.
    int64_t Estimate(std::string_view text)
    {
        int64_t width = 0;
        for (char ch : text)
            width += CharWidth(static_cast<unsigned char>(ch));
        return width;
    }

    /// Ten times the bold width of \p byte.
    int32_t CharWidth(unsigned char byte)
    {
        if (m_chars[byte] < 0)
            m_chars[byte] = MeasureText("Arial", m_size, TRUE, CString(char(byte), 10)).cx;
        return m_chars[byte];
    }

    int m_size;
    std::array<int32_t, 256> m_chars;   ///< width of ten of the character, -1 not yet measured
    std::unordered_map<std::string, int> m_exact[2];
};

void AddRule(CDruckDokumentBasis& doc, int left, int y, int right, COLORREF color)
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
CDruckItem* AddBlackText(CDruckDokumentBasis& doc, const CString& text, const CRect& box, UINT format, int size,
                         BOOL bold)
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

/// What a list prints, taken from it at once: the layouts are made later,
/// when the list may be gone, and the two orientations share it.
struct CListTexts {
    /// Everything printed, taken from the list: titles, row kinds, cells by
    /// column (the other cells kept whole), the totals bar, the note.
    void Collect(const CListPrintSource& source)
    {
        m_columns = source.GetColumnCount();
        const int rows = source.GetRowCount();
        m_rows = rows;
        m_withTotals = source.HasTotals();
        m_lines = rows + (m_withTotals ? 2 : 0);
        m_kinds.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_kinds[size_t(r)] = uint8_t(source.GetRowKind(r));
        m_groupBack = source.GetGroupBack();
        m_groupText = source.GetGroupText();
        m_special.assign(size_t(rows) * size_t(m_columns), 0);
        m_specialCells.clear();
        m_packed.resize(size_t(m_columns));
        m_ends.resize(size_t(m_columns));
        for (int c = 0; c < m_columns; ++c) {
            m_titles.push_back(source.GetColumnTitle(c));
            m_aligns.push_back(source.GetAlignment(c));
            std::string& packed = m_packed[size_t(c)];
            std::vector<uint32_t>& ends = m_ends[size_t(c)];
            ends.reserve(size_t(rows));
            // One block per column instead of a string per cell: measured
            // and drawn from there.
            const auto pack = [&](std::string_view text) {
                packed += text;
                ends.push_back(uint32_t(packed.size()));
                packed += '\0';
            };
            for (int r = 0; r < rows; ++r) {
                // Group titles run across the row and never widen a column; a bar takes ten letters.
                const int kind = m_kinds[size_t(r)];
                if (kind != CListPrintSource::kRowNormal) {
                    if (c == 0 && (kind == CListPrintSource::kRowGroup || kind == CListPrintSource::kRowSubGroup))
                        KeepSpecial(r, c, source.GetCell(r, c));
                    pack({});
                    continue;
                }
                if (std::string_view plain; source.GetPlainCell(r, c, plain)) {
                    pack(plain);
                    continue;
                }
                PrintCell cell = source.GetCell(r, c);
                if (IsPlain(cell)) {
                    // Drawn from this text.
                    pack(cell.text.view());
                    continue;
                }
                CString measured = cell.isBar ? CString("XXXXXXXXXX") : cell.text;
                for (int step = 0; step < cell.indent; ++step)
                    measured = "000" + measured;   // the indent is three widths of "0"
                pack(measured.view());
                KeepSpecial(r, c, std::move(cell));
            }
            if (m_withTotals)
                m_totals.push_back(source.GetTotal(c));
        }
        m_header = GetPrintHeaderText();
        m_note = source.GetNote();
    }

    /// A cell in black, regular, without indent, bar or strike: its printed
    /// text is the measured one.
    static bool IsPlain(const PrintCell& cell)
    {
        return cell.color == 0 && !cell.bold && !cell.strike && cell.indent == 0 && !cell.isBar;
    }

    void KeepSpecial(int row, int column, PrintCell cell)
    {
        m_specialCells.push_back(std::move(cell));
        m_special[size_t(row) * size_t(m_columns) + size_t(column)] = uint32_t(m_specialCells.size());
    }

    /// The widest text of \p column at \p size (bold, CPrintWidths::Widest);
    /// kept, so the other orientation measures at no cost.
    int Widest(CPrintWidths& measure, int size, int column) const
    {
        const auto key = std::make_pair(size, column);
        const auto found = m_widest.find(key);
        if (found != m_widest.end())
            return found->second;
        const size_t c = size_t(column);
        if (m_longestFirst.empty())
            OrderByLength();
        const int widest = measure.Widest(m_packed[c], m_ends[c], m_longestFirst[c], m_present[c]);
        m_widest.emplace(key, widest);
        return widest;
    }

    /// The printed text of a plain cell, zero-ended.
    const char* Text(int row, int column) const
    {
        const std::vector<uint32_t>& ends = m_ends[size_t(column)];
        return m_packed[size_t(column)].data() + (row > 0 ? ends[size_t(row) - 1] + 1 : 0);
    }
    size_t TextLength(int row, int column) const
    {
        const std::vector<uint32_t>& ends = m_ends[size_t(column)];
        return ends[size_t(row)] - (row > 0 ? ends[size_t(row) - 1] + 1 : 0);
    }

    int m_columns = 0;
    CString m_header;
    std::vector<CString> m_titles;
    std::vector<UINT> m_aligns;
    std::vector<uint8_t> m_kinds;                 ///< by row: CListPrintSource::RowKind
    std::vector<uint32_t> m_special;              ///< by row and column: 0 plain, else 1 + index in m_specialCells
    std::vector<PrintCell> m_specialCells;        ///< cells not plain, group titles
    std::vector<PrintCell> m_totals;             ///< the bar's cells; empty without a bar
    COLORREF m_groupBack = 0;
    COLORREF m_groupText = 0;
    CString m_note;
    bool m_withTotals = false;
    int m_rows = 0;
    int m_lines = 0;            ///< rows, with a bar the blank line and the totals
    /// By column the printed texts (the measured ones of cells not plain),
    /// one after the other, each ended by a zero at m_ends.
    std::vector<std::string> m_packed;
    std::vector<std::vector<uint32_t>> m_ends;
    mutable std::map<std::pair<int, int>, int> m_widest;  ///< (size, column) -> Widest
    mutable std::vector<std::vector<uint32_t>> m_longestFirst;  ///< by column the rows, longest text first
    mutable std::vector<std::array<bool, 256>> m_present;       ///< by column the characters in its texts

    /// m_longestFirst and m_present of every column, once for all sizes.
    void OrderByLength() const
    {
        m_longestFirst.resize(m_packed.size());
        m_present.resize(m_packed.size());
        for (size_t c = 0; c < m_packed.size(); ++c) {
            std::array<bool, 256>& present = m_present[c];
            present.fill(false);
            for (char ch : m_packed[c])
                present[static_cast<unsigned char>(ch)] = true;
            // Counted by length, then placed longest first (rows of one length in order).
            const std::vector<uint32_t>& ends = m_ends[c];
            const auto length = [&](size_t i) { return ends[i] - (i > 0 ? ends[i - 1] + 1 : 0); };
            std::vector<uint32_t> start;
            for (size_t i = 0; i < ends.size(); ++i) {
                const size_t n = length(i);
                if (start.size() <= n + 1)
                    start.resize(n + 2, 0);
                ++start[n];
            }
            // start[n]: where the texts of length n begin, longest first.
            uint32_t at = 0;
            for (size_t n = start.size(); n-- > 0;) {
                const uint32_t count = start[n];
                start[n] = at;
                at += count;
            }
            std::vector<uint32_t>& order = m_longestFirst[c];
            order.assign(ends.size(), 0);
            for (size_t i = 0; i < ends.size(); ++i)
                order[start[length(i)]++] = uint32_t(i);
        }
    }
};

/// One layout of a list on a print document: the list's texts are taken
/// at once; the measures and the page count follow when the document is
/// first asked (a preview shows one orientation, the other is often never
/// looked at), and each page is laid out when it is shown or the document
/// is read as a whole. Coordinates in 0.1 mm.
class CListPrinter {
public:
    CListPrinter(std::shared_ptr<const CListTexts> texts, CDruckDokumentBasis& doc, const CString& title)
        : m_texts(std::move(texts)), m_doc(doc), m_title(title)
    {
    }

    /// Hands the layout to the document; afterwards the document's page box
    /// is set, its text colour black, its line colour the print line colour
    /// and its pen 4 wide.
    static void Print(std::shared_ptr<CListPrinter> printer, int giveWayColumn, bool landscape, int left, int top,
                      int right, int bottom)
    {
        CListPrinter& p = *printer;
        p.SetPage(landscape, left, top, right, bottom);
        p.m_giveWayColumn = giveWayColumn;
        p.m_minimumSize = std::clamp(GetDruckSchriftgroesse(), 4, 72);
        p.m_doc.m_drawColor = GetDruckLinienfarbe();
        p.m_doc.m_penWidth = 4;
        p.m_doc.m_textColor = 0;
        p.m_doc.DeferPagedLayout([printer](CDruckDokumentBasis&) { return printer->CountPages(); },
                                 [printer](CDruckDokumentBasis&, int page) { printer->LayPage(page); });
    }

private:
    /// The measures and the lines of every page, without laying anything
    /// out: the rows share one height, so the pages follow from it. Once.
    int CountPages()
    {
        if (!m_firstLines.empty())
            return int(m_firstLines.size());
        ChooseSizeAndWidths(m_giveWayColumn);
        ChooseRowHeight();
        m_firstLines.push_back(0);
        int y = BodyTop();
        for (int line = 0; line < m_t.m_lines; ++line) {
            if (IsSkipped(line))
                continue;
            if (line > 0 && !Fits(y, m_rowHeight)) {
                m_firstLines.push_back(line);
                y = BodyTop();
            }
            y += m_rowHeight;
        }
        // A note that does not fit under the table takes a page of its own.
        m_noteHeight = NoteHeight();
        if (m_noteHeight > 0 && !Fits(y, m_rowHeight / 2 + m_noteHeight))
            m_firstLines.push_back(m_t.m_lines);
        return int(m_firstLines.size());
    }

    /// Page \p page (from 0): the header, its lines, on the last page the note.
    void LayPage(int page)
    {
        const int pages = CountPages();
        if (page < 0 || page >= pages)
            return;
        m_page = page + 1;
        m_pages = pages;
        DrawHeader();
        const int end = page + 1 < pages ? m_firstLines[size_t(page) + 1] : m_t.m_lines;
        for (int line = m_firstLines[size_t(page)]; line < end; ++line) {
            if (IsSkipped(line))
                continue;
            DrawLine(line);
            m_y += m_rowHeight;
        }
        if (page + 1 == pages)
            DrawNote();
        m_doc.m_textColor = 0;
    }

    /// A separator row only repeats the rule under the row before it.
    bool IsSkipped(int line) const
    {
        return line > 0 && line < m_t.m_rows && RowKind(line) == CListPrintSource::kRowLine;
    }

    /// Something of \p height fits at \p y on the page.
    bool Fits(int y, int height) const { return y + height < m_layout.bottom; }

    int RowKind(int row) const
    {
        return row >= 0 && row < m_t.m_rows ? int(m_t.m_kinds[size_t(row)]) : int(CListPrintSource::kRowNormal);
    }

    /// The page box and the layout rectangle. Margins that leave less than
    /// 2 cm are not used: the table then fills the page.
    void SetPage(bool landscape, int left, int top, int right, int bottom)
    {
        m_doc.m_pageBox = landscape ? CRect(0, 0, 2970, 2100) : CRect(0, 0, 2100, 2970);
        m_doc.m_textFit = 1;
        m_doc.m_fontFace = "Arial";
        m_layout = m_doc.m_pageBox;
        if (!left && !top && !right && !bottom)
            return;
        m_layout = CRect(m_layout.left + left * 10, m_layout.top + top * 10, m_layout.right - right * 10,
                         m_layout.bottom - bottom * 10);
        if (m_layout.Width() < 200 || m_layout.Height() < 200)
            m_layout = m_doc.m_pageBox;
    }

    /// The cell as the list gave it (rows only).
    PrintCell Cell(int row, int column) const
    {
        if (const PrintCell* special = Special(row, column))
            return *special;
        PrintCell cell;
        if (row >= 0 && row < m_t.m_rows && column >= 0 && column < m_t.m_columns)
            cell.text = CString(m_t.Text(row, column), int(m_t.TextLength(row, column)));
        return cell;
    }
    const PrintCell* Special(int row, int column) const
    {
        const size_t i = size_t(row) * size_t(m_t.m_columns) + size_t(column);
        if (row < 0 || row >= m_t.m_rows || i >= m_t.m_special.size() || m_t.m_special[i] == 0)
            return nullptr;
        return &m_t.m_specialCells[m_t.m_special[i] - 1];
    }

    bool IsPlainAt(int row, int column) const
    {
        return row >= 0 && row < m_t.m_rows && RowKind(row) == CListPrintSource::kRowNormal && !Special(row, column);
    }

    /// From 12 pt (or the larger minimum) down to the minimum while the
    /// table is wider than the page; then the give-way column narrows, then
    /// every column.
    void ChooseSizeAndWidths(int giveWayColumn)
    {
        const int minimum = m_minimumSize;
        m_size = std::max(12, minimum);
        while (!MeasureColumns() && m_size > minimum)
            --m_size;
        const int available = m_layout.Width() - m_padding;
        if (Sum() > available && giveWayColumn >= 0 && giveWayColumn < m_t.m_columns) {
            const int excess = int(Sum() - available);
            int& w = m_widths[size_t(giveWayColumn)];
            w = w > excess ? w - excess : MeasureText("Arial", m_size, FALSE, m_t.m_titles[size_t(giveWayColumn)]).cx;
        }
        const int64_t sum = Sum();
        if (sum > available && sum > 0)
            for (int& w : m_widths)
                w = int(int64_t(w) * std::max(available, 0) / sum);
    }

    /// Widths at the current size; false when the table is too wide.
    bool MeasureColumns()
    {
        CPrintWidths measure(m_size);
        m_padding = MeasureText("Arial", m_size, FALSE, "0").cx;
        m_widths.assign(size_t(m_t.m_columns), 0);
        for (size_t c = 0; c < size_t(m_t.m_columns); ++c) {
            int w = std::max(measure.Exact(m_t.m_titles[c], TRUE), m_t.Widest(measure, m_size, int(c)));
            if (m_t.m_withTotals)
                w = std::max(w, measure.Exact(m_t.m_totals[c].text, m_t.m_totals[c].bold));
            m_widths[c] = w + 2 * m_padding;
        }
        return Sum() <= m_layout.Width() - m_padding;
    }

    int64_t Sum() const
    {
        int64_t sum = 0;
        for (int w : m_widths)
            sum += w;
        return sum;
    }

    /// Row height: when compact rows need fewer pages than normal ones,
    /// the rows share out the room of those pages.
    void ChooseRowHeight()
    {
        m_lineHeight = BlockHeight("0", m_size);
        const int gap = m_lineHeight / 8;
        m_rowHeight = m_lineHeight * 3 / 2;
        const int compact = m_lineHeight * 5 / 4;
        m_headerHeight = m_t.m_header.IsEmpty() ? 0 : BlockHeight(m_t.m_header, 12);
        m_titleHeight = BlockHeight(m_title, kTitleSize);
        const int titleBlock = m_titleHeight + m_headerHeight * 3 / 2;

        const int fixed = titleBlock + 3 * m_rowHeight + gap;
        const int room = m_layout.bottom - fixed - m_layout.top;
        const int roomCompact = m_layout.bottom - 3 * compact - fixed - titleBlock - m_layout.top;
        const int64_t need = int64_t(m_rowHeight) * m_t.m_rows + (m_t.m_withTotals ? gap + 2 * m_rowHeight : 0);
        const int64_t needCompact = int64_t(compact) * m_t.m_rows + (m_t.m_withTotals ? gap + 2 * compact : 0);
        const int pages = room < 1 ? 1 : int(need / room + 1);
        const int compactPages = roomCompact < 1 ? 1 : int(needCompact / roomCompact + 1);
        if (compactPages >= pages)
            return;
        const int64_t spare = int64_t(compactPages) * roomCompact - needCompact;
        m_rowHeight = std::min(int(compact + spare / (m_t.m_lines + 3)), m_lineHeight * 3 / 2);
    }

    /// Where the lines start under the header of a page.
    int BodyTop() const
    {
        return m_layout.top + m_headerHeight + m_headerHeight / 2 + m_titleHeight + 3 * m_rowHeight;
    }

    /// Print header, rule, title, page number and the band of column titles.
    void DrawHeader()
    {
        const CRect& l = m_layout;
        AddBlackText(m_doc, m_t.m_header, l, DT_NOPREFIX, kHeaderSize, FALSE);
        AddRule(m_doc, l.left, l.top + m_headerHeight, l.right, m_doc.m_drawColor);
        const int titleTop = l.top + m_headerHeight + m_headerHeight / 2;
        AddBlackText(m_doc, m_title, CRect(l.left, titleTop, l.right, titleTop + m_titleHeight), DT_NOPREFIX,
                     kTitleSize, TRUE);
        m_y = titleTop + m_titleHeight;
        // The page number stands beside the title's last line.
        const CRect numberBox(l.left, std::max<int>(l.top, m_y - 2 - m_lineHeight), l.right, m_y - 2);
        AddBlackText(m_doc, PageText(m_page, m_pages), numberBox, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX,
                     m_size, FALSE);
        CDruckItem* band = m_doc.NewItem();
        band->kind = CDruckItem::kFilledRect;
        band->rect = CRect(l.left, m_y + m_rowHeight, l.right, m_y + 2 * m_rowHeight + 2);
        band->color = kBandColor;
        band->layer = m_doc.m_layer;
        int x = l.left;
        for (size_t c = 0; c < size_t(m_t.m_columns); ++c) {
            const int w = m_widths[c];
            const CRect box(x + m_padding, band->rect.top, x + w - m_padding, band->rect.bottom);
            AddBlackText(m_doc, m_t.m_titles[c], box, m_t.m_aligns[c] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, m_size,
                         TRUE);
            x += w;
        }
        m_y = BodyTop();
    }

    /// Line \p line: a row, the blank line before the totals or the totals.
    void DrawLine(int line)
    {
        const bool blank = line == m_t.m_rows;
        const int kind = RowKind(line);
        // A group band first: the rule under it stays whole.
        if (kind == CListPrintSource::kRowGroup || kind == CListPrintSource::kRowSubGroup)
            DrawGroupLine(line, kind == CListPrintSource::kRowGroup);
        if (line < m_t.m_rows - 1)
            AddRule(m_doc, m_layout.left, m_y + m_rowHeight, m_layout.right, m_doc.m_drawColor);
        else if (blank)
            AddRule(m_doc, m_layout.left, m_y + m_rowHeight, m_layout.right, AddToColor(m_doc.m_drawColor, -0x50));
        if (blank || kind != CListPrintSource::kRowNormal)
            return;
        int x = m_layout.left;
        for (int c = 0; c < m_t.m_columns; ++c) {
            const int w = m_widths[size_t(c)];
            const UINT align = m_t.m_aligns[size_t(c)];
            if (IsPlainAt(line, c)) {
                if (m_t.TextLength(line, c) > 0)
                    DrawPlainText(m_t.Text(line, c), align, CRect(x, m_y, x + w, m_y + m_rowHeight));
                x += w;
                continue;
            }
            const PrintCell cell = line < m_t.m_rows ? Cell(line, c) : m_t.m_totals[size_t(c)];
            CRect box(x + cell.indent * 3 * m_padding, m_y, x + w, m_y + m_rowHeight);
            if (cell.isBar)
                DrawBar(CRect(box.left + m_padding, box.top, box.right - m_padding, box.bottom), cell.percent);
            else if (!cell.text.IsEmpty())
                DrawText(cell, align, box);
            x += w;
        }
    }

    /// DrawText of a plain cell with the text \p text.
    void DrawPlainText(const char* text, UINT align, CRect box)
    {
        if (align == DT_LEFT)
            box.left += m_padding;
        else if (align == DT_RIGHT)
            box.right -= m_padding;
        m_doc.m_textColor = 0;
        m_doc.AddText(text, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, m_size, FALSE);
    }

    void DrawText(const PrintCell& cell, UINT align, CRect box)
    {
        if (align == DT_LEFT)
            box.left += m_padding;
        else if (align == DT_RIGHT)
            box.right -= m_padding;
        m_doc.m_textColor = cell.color;
        m_doc.AddText(cell.text, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, m_size, cell.bold);
        if (!cell.strike)
            return;
        const int width = std::min<int>(MeasureText("Arial", m_size, cell.bold, cell.text).cx, box.Width());
        const int left = align == DT_RIGHT ? box.right - width
                         : align == DT_CENTER ? box.left + (box.Width() - width) / 2
                                              : box.left;
        AddRule(m_doc, left, box.CenterPoint().y, left + width, cell.color);
    }

    /// A bar of \p percent of the cell's text width, a sixth of the row free above and below.
    void DrawBar(const CRect& box, double percent)
    {
        const int full = box.Width();
        const int width = std::clamp(int(std::abs(percent) * full / 100), 5, std::max(5, full - 2));
        const int free = box.Height() / 6;
        AddFilledRect(CRect(box.left, box.top + free, box.left + width, box.bottom - free),
                      percent < 0 ? 0x5050E0 : 0x64E032);
    }

    /// A group row: the title on a band in the group colours; a sub-group on white.
    void DrawGroupLine(int line, bool group)
    {
        CRect band(m_layout.left, m_y, m_layout.right, m_y + m_rowHeight);
        band.DeflateRect(1, 1, group ? 1 : 2, 1);
        AddFilledRect(band, group ? m_t.m_groupBack : 0xFFFFFF);
        PrintCell title = Cell(line, 0);
        title.color = group ? m_t.m_groupText : 0;
        title.bold = group;
        title.strike = FALSE;
        if (!title.text.IsEmpty())
            DrawText(title, DT_LEFT, CRect(m_layout.left, m_y, m_layout.right, m_y + m_rowHeight));
    }

    void AddFilledRect(const CRect& rect, COLORREF color)
    {
        CDruckItem* item = m_doc.NewItem();
        item->kind = CDruckItem::kFilledRect;
        item->rect = rect;
        item->color = color;
        item->layer = m_doc.m_layer;
    }

    /// The list's note under the table, wrapped to the layout width (on a
    /// page of its own when it does not fit below the table: CountPages).
    void DrawNote()
    {
        if (m_noteHeight <= 0)
            return;
        const int top = m_y + m_rowHeight / 2;
        AddBlackText(m_doc, m_t.m_note, CRect(m_layout.left, top, m_layout.right, top + m_noteHeight),
                     DT_LEFT | DT_WORDBREAK | DT_NOPREFIX, m_size, FALSE);
    }

    /// The height of the note: a line for each line of it and each wrap,
    /// one to spare; 0 without a note.
    int NoteHeight() const
    {
        const CString& note = m_t.m_note;
        if (note.IsEmpty())
            return 0;
        CPrintWidths measure(m_size);
        int lines = 1;   // one to spare for word wrapping
        for (int start = 0;;) {
            const int end = note.Find('\n', start);
            const CString part = note.Mid(start, end < 0 ? note.GetLength() - start : end - start);
            lines += measure.Exact(part, FALSE) / std::max<int>(m_layout.Width(), 1) + 1;
            if (end < 0)
                break;
            start = end + 1;
        }
        return lines * m_lineHeight;
    }

    std::shared_ptr<const CListTexts> m_texts;
    const CListTexts& m_t = *m_texts;
    CDruckDokumentBasis& m_doc;
    const CString m_title;
    CRect m_layout;
    int m_giveWayColumn = -1;
    int m_minimumSize = 4;
    int m_size = 12;            ///< points
    int m_padding = 0;          ///< c: the width of "0", kept free on both sides of a column
    std::vector<int> m_widths;
    int m_lineHeight = 0;       ///< P
    int m_rowHeight = 0;        ///< R
    int m_headerHeight = 0;     ///< H
    int m_titleHeight = 0;
    int m_noteHeight = 0;       ///< 0 without a note
    std::vector<int> m_firstLines;   ///< by page its first line; empty until counted
    int m_pages = 1;
    int m_page = 1;             ///< the page being laid out, from 1
    int m_y = 0;
};

/// The record list as the printer reads it: the store's texts without mark-up.
class CRecordListSource : public CListPrintSource
{
public:
    explicit CRecordListSource(const CNewListCtrl6& list) : m_list(list) {}
    int GetColumnCount() const override { return m_list.GetColumnCount(); }
    CString GetColumnTitle(int column) const override { return m_list.GetColumnTitle(column); }
    UINT GetAlignment(int column) const override
    {
        LVCOLUMN col;
        col.mask = LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        m_list.GetColumn(column, &col);
        return PrintAlignmentOf(col.fmt);
    }
    int GetRowCount() const override { return m_list.m_store.GetRowCount(); }
    PrintCell GetCell(int row, int column) const override
    {
        return MakePrintCell(m_list.m_store.GetText(row, column), m_list.m_colorPrefixes);
    }
    /// A text without mark-up, line breaks and tabs prints as it is.
    bool GetPlainCell(int row, int column, std::string_view& text) const override
    {
        text = m_list.m_store.TextRef(row, column).view();
        // One pass over the text (find_first_of searches the four characters for each of its letters).
        return std::none_of(text.begin(), text.end(),
                            [](char ch) { return ch == '<' || ch == '\r' || ch == '\n' || ch == '\t'; });
    }
    bool HasTotals() const override { return m_list.m_pColumnWnd != nullptr; }
    PrintCell GetTotal(int column) const override
    {
        return MakePrintCell(ColumnBarGetText(m_list.m_pColumnWnd, column), m_list.m_colorPrefixes);
    }
    CString GetNote() const override { return m_list.m_printNote; }

private:
    const CNewListCtrl6& m_list;
};

}  // namespace

UINT PrintAlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

bool PrintListTable(const CListPrintSource& source, CDruckDokumentBasis& doc, const CString& title, int giveWayColumn,
                    bool landscape, int left, int top, int right, int bottom)
{
    if (source.GetRowCount() <= 0 || source.GetColumnCount() <= 0)
        return false;
    auto texts = std::make_shared<CListTexts>();
    texts->Collect(source);
    auto printer = std::make_shared<CListPrinter>(std::move(texts), doc, title);
    CListPrinter::Print(std::move(printer), giveWayColumn, landscape, left, top, right, bottom);
    return true;
}

bool PrintListTables(const CListPrintSource& source, CDruckDokumentBasis& portrait, int portraitGiveWay,
                     CDruckDokumentBasis& landscape, int landscapeGiveWay, const CString& title, int left, int top,
                     int right, int bottom)
{
    if (source.GetRowCount() <= 0 || source.GetColumnCount() <= 0)
        return false;
    auto texts = std::make_shared<CListTexts>();
    texts->Collect(source);
    auto hoch = std::make_shared<CListPrinter>(texts, portrait, title);
    auto quer = std::make_shared<CListPrinter>(std::move(texts), landscape, title);
    CListPrinter::Print(std::move(hoch), portraitGiveWay, false, left, top, right, bottom);
    CListPrinter::Print(std::move(quer), landscapeGiveWay, true, left, top, right, bottom);
    return true;
}

// ---- text and CSV files -----------------------------------------------------------------

bool CNewListCtrl6::ExportText(const CString& path, const CString& separator) const
{
    return WriteListFile(
        path, separator, GetColumnCount(), m_store.GetRowCount(),
        [this](int row, int column) { return RecordListCell(*this, row, column); },
        [&](const CString& text) { return TextField(text, separator); });
}

bool CNewListCtrl6::ExportCsv(const CString& path, const CString& separator) const
{
    return WriteListFile(
        path, separator, GetColumnCount(), m_store.GetRowCount(),
        [this](int row, int column) { return RecordListCell(*this, row, column); },
        [&](const CString& text) { return CsvListField(text, separator, true); });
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

bool CNewListCtrl6::PrintList(CDruckDokumentBasis& doc, const CString& title, int giveWayColumn, bool landscape,
                              int left, int top, int right, int bottom) const
{
    return PrintListTable(CRecordListSource(*this), doc, title, giveWayColumn, landscape, left, top, right, bottom);
}

bool CNewListCtrl6::PrintLists(CDruckDokumentBasis& portrait, CDruckDokumentBasis& landscape, const CString& title,
                               int giveWayColumn, int left, int top, int right, int bottom) const
{
    return PrintListTables(CRecordListSource(*this), portrait, giveWayColumn, landscape, giveWayColumn, title, left,
                           top, right, bottom);
}
