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
#include <numeric>
#include <optional>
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

/// True when \p text has a "<", a line break or a tab (one pass over it).
bool HasMarkOrBreak(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char ch) { return ch == '<' || ch == '\r' || ch == '\n' || ch == '\t'; });
}

/// The text without "<b>", "<red>", "<gray>" and "<green>", line breaks
/// and tabs as blanks; with colour prefixes the first of the colours found
/// chooses the text colour and a "<b>" anywhere the bold weight.
PrintCell MakePrintCell(CString text, bool prefixes)
{
    // The colour tags, then the bold one.
    static const struct {
        std::string_view tag;
        COLORREF color;
        BOOL bold;
    } kTags[] = {
        {"<red>", 0x0000A4, FALSE}, {"<gray>", 0x6E6E6E, FALSE}, {"<green>", 0x209000, FALSE}, {"<b>", 0, TRUE}};
    PrintCell cell;
    // Most cells carry no mark-up and no line break: taken as they are.
    if (!HasMarkOrBreak(text.view())) {
        cell.text = std::move(text);
        return cell;
    }
    // Many carry one tag in front and no other (a negative amount): the
    // tag alone goes.
    for (const auto& front : kTags) {
        if (!text.view().starts_with(front.tag) || HasMarkOrBreak(text.view().substr(front.tag.size())))
            continue;
        if (prefixes) {
            cell.color = front.color;
            cell.bold = front.bold;
        }
        cell.text = CString(text.view().substr(front.tag.size()));
        return cell;
    }
    if (prefixes) {
        for (const auto& k : kTags) {
            if (!k.bold && text.view().find(k.tag) != std::string_view::npos) {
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

/// The printed texts of one column: every different cell once (an entry),
/// and for each row its entry. Measured and drawn from here.
struct CColumnTexts {
    /// The entries' texts one after the other, each ended by a zero at
    /// ends: one block instead of a string per cell. A cell not plain
    /// stands here as it is measured.
    std::string packed;
    std::vector<uint32_t> ends;      ///< by entry
    std::vector<uint32_t> entries;   ///< by row: its entry
    /// By entry: 0 plain; kStyled with the index of its colour and weight
    /// in CListTexts::m_styles, its text the entry's; else 1 + the index of
    /// its cell in CListTexts::m_specialCells. Empty while every entry is plain.
    std::vector<uint32_t> special;
    static constexpr uint32_t kStyled = 0x80000000u;

    /// A new entry with \p text; its index.
    uint32_t Add(std::string_view text)
    {
        packed += text;
        ends.push_back(uint32_t(packed.size()));
        packed += '\0';
        return uint32_t(ends.size() - 1);
    }
    /// The text of entry \p entry, zero-ended.
    const char* Text(uint32_t entry) const { return packed.data() + Begin(entry); }
    size_t Length(uint32_t entry) const { return ends[entry] - Begin(entry); }
    std::string_view View(uint32_t entry) const { return {Text(entry), Length(entry)}; }
    size_t Begin(uint32_t entry) const { return entry > 0 ? ends[entry - 1] + 1 : 0; }
};

/// A column's rows in the order its widest text is looked for, made once
/// for all sizes: by length, longest first, rows of one length in order.
struct CColumnOrder {
    /// The rows of one text length.
    struct LengthGroup {
        size_t length;
        size_t begin, end;   ///< positions in rows
    };
    std::vector<uint32_t> rows;         ///< by position
    std::vector<LengthGroup> groups;    ///< longest first
    std::array<bool, 256> present{};    ///< the characters in the column's texts
    /// Where the entries stand, when a column has far fewer entries than
    /// rows: the positions of entry e, ascending, are positions[starts[e]]
    /// up to positions[starts[e + 1]]. Empty otherwise.
    std::vector<uint32_t> starts, positions;
    /// The estimates of the entries at the first size measured (-1 for
    /// those not made there), with the character widths of that size: they
    /// bound the estimates at every other size. Empty until that size.
    std::array<int32_t, 256> referenceWidths{};
    std::vector<int64_t> reference;

    void Make(const CColumnTexts& cells)
    {
        // Four bytes a step: a long column has megabytes of text.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(cells.packed.data());
        const size_t size = cells.packed.size();
        size_t at = 0;
        for (; at + 4 <= size; at += 4) {
            present[bytes[at]] = true;
            present[bytes[at + 1]] = true;
            present[bytes[at + 2]] = true;
            present[bytes[at + 3]] = true;
        }
        for (; at < size; ++at)
            present[bytes[at]] = true;
        // Counted by length, then placed longest first.
        const size_t entries = cells.ends.size();
        std::vector<uint32_t> lengths(entries);
        size_t longest = 0;
        for (uint32_t e = 0; e < entries; ++e) {
            lengths[e] = uint32_t(cells.Length(e));
            longest = std::max<size_t>(longest, lengths[e]);
        }
        const size_t count = cells.entries.size();
        std::vector<uint32_t> start(longest + 1, 0);
        for (const uint32_t entry : cells.entries)
            ++start[lengths[entry]];
        // start[n]: where the texts of length n begin.
        uint32_t first = 0;
        for (size_t n = start.size(); n-- > 0;) {
            const uint32_t texts = start[n];
            if (texts > 0)
                groups.push_back({n, first, first + texts});
            start[n] = first;
            first += texts;
        }
        rows.assign(count, 0);
        for (size_t i = 0; i < count; ++i)
            rows[start[lengths[cells.entries[i]]]++] = uint32_t(i);
        if (entries * 4 > count * 3)
            return;
        starts.assign(entries + 1, 0);
        for (const uint32_t entry : cells.entries)
            ++starts[entry + 1];
        for (size_t e = 0; e < entries; ++e)
            starts[e + 1] += starts[e];
        positions.resize(count);
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        for (size_t k = 0; k < count; ++k)
            positions[next[cells.entries[rows[k]]]++] = uint32_t(k);
    }
};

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

    /// The widest of the rows' texts of \p column measured bold. The
    /// estimates are close to the measured widths (kerning aside): the
    /// widest text is among the first few by estimate, or all of those are
    /// as good as equal. The rows are estimated in the order of \p order,
    /// and the first few stay the candidates, each replaced by a row of a
    /// greater estimate. A text found in many rows is estimated once, but
    /// each of its rows is a candidate of its own. Rows that cannot beat
    /// the candidates found so far are passed over unestimated.
    int Widest(const CColumnTexts& column, CColumnOrder& order)
    {
        Prepare(column, order);
        const size_t count = order.rows.size();
        m_best.clear();
        m_candidates = std::min<size_t>(count, 16);
        m_best.reserve(m_candidates + 1);
        // The first rows are the candidates whatever their estimates.
        for (size_t k = 0; k < m_candidates; ++k)
            Offer(column, order.rows[k]);
        if (!order.positions.empty())
            OfferEntries(column, order);
        else
            OfferRows(column, order);
        int widest = 0;
        for (const auto& candidate : m_best)
            widest = std::max(widest, Exact(CString(column.View(column.entries[candidate.second])), TRUE));
        return widest;
    }

private:
    /// The widths of the characters present, the estimates to be made and
    /// the bound from the reference (made now when it is the first size).
    void Prepare(const CColumnTexts& column, CColumnOrder& order)
    {
        m_widestChar = 0;
        m_widths.fill(0);
        for (size_t byte = 1; byte < order.present.size(); ++byte)
            if (order.present[byte]) {
                m_widths[byte] = CharWidth(static_cast<unsigned char>(byte));
                m_widestChar = std::max<int64_t>(m_widestChar, m_widths[byte]);
            }
        // The first size measured is the reference: its estimates are kept.
        if (order.reference.empty()) {
            order.referenceWidths = m_widths;
            order.reference.assign(column.ends.size(), -1);
            m_estimates = &order.reference;
        } else {
            m_own.assign(column.ends.size(), -1);
            m_estimates = &m_own;
        }
        // Every character widens from the reference by at most m_grow / m_from,
        // so does every estimate. Not bounded when one had no width there.
        m_grow = 0;
        m_from = 1;
        m_bounded = true;
        for (size_t byte = 1; byte < order.present.size(); ++byte) {
            if (!order.present[byte])
                continue;
            const int64_t was = order.referenceWidths[byte], is = m_widths[byte];
            if (was <= 0) {
                m_bounded = m_bounded && is <= 0;
            } else if (is * m_from > m_grow * was) {
                m_grow = is;
                m_from = was;
            }
        }
    }

    /// The rows after the first in order, passing over those whose
    /// reference bound is no greater than the least candidate; from a length
    /// whose every text is no wider than that on, none gets in.
    void OfferRows(const CColumnTexts& column, const CColumnOrder& order)
    {
        for (const CColumnOrder::LengthGroup& group : order.groups) {
            if (int64_t(group.length) * m_widestChar < Least())
                break;
            for (size_t k = std::max(group.begin, m_candidates); k < group.end; ++k) {
                const uint32_t row = order.rows[k];
                const int64_t reference = order.reference[column.entries[row]];
                if (m_bounded && reference >= 0 && reference * m_grow <= Least() * m_from)
                    continue;
                Offer(column, row);
            }
        }
    }

    /// The same for a column of few entries: only the rows of the entries
    /// whose estimates beat the least candidate now are offered, in order.
    /// The least candidate only grows, so the others would not get in.
    void OfferEntries(const CColumnTexts& column, const CColumnOrder& order)
    {
        const int64_t least = Least();
        std::vector<uint32_t> positions;
        for (uint32_t entry = 0; entry + 1 < order.starts.size(); ++entry) {
            if (EstimateOf(column, entry) <= least)
                continue;
            for (uint32_t p = order.starts[entry]; p < order.starts[entry + 1]; ++p)
                if (order.positions[p] >= m_candidates)
                    positions.push_back(order.positions[p]);
        }
        std::sort(positions.begin(), positions.end());
        for (const uint32_t k : positions)
            Offer(column, order.rows[k]);
    }

    /// Row \p row becomes a candidate while there are fewer than wanted, or
    /// in place of the least when its estimate is greater.
    void Offer(const CColumnTexts& column, uint32_t row)
    {
        const int64_t estimate = EstimateOf(column, column.entries[row]);
        const auto greater = [](const auto& a, const auto& b) { return a.first > b.first; };
        if (m_best.size() < m_candidates) {
            m_best.emplace_back(estimate, row);
            std::push_heap(m_best.begin(), m_best.end(), greater);
        } else if (estimate > m_best.front().first) {
            std::pop_heap(m_best.begin(), m_best.end(), greater);
            m_best.back() = {estimate, row};
            std::push_heap(m_best.begin(), m_best.end(), greater);
        }
    }

    /// The least estimate among the candidates once there are as many as
    /// wanted; below every estimate before.
    int64_t Least() const { return m_best.size() < m_candidates ? -1 : m_best.front().first; }

    int64_t EstimateOf(const CColumnTexts& column, uint32_t entry)
    {
        int64_t& estimate = (*m_estimates)[entry];
        if (estimate < 0)
            estimate = Estimate(column.View(entry));
        return estimate;
    }

    /// Ten times the bold width from single character widths (kerning
    /// ignored). Whole numbers: the sums are exact and add up quickly.
    int64_t Estimate(std::string_view text) const
    {
        // Four sums side by side: a long column estimates megabytes of text.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        const size_t n = text.size();
        int64_t a = 0, b = 0, c = 0, d = 0;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            a += m_widths[p[i]];
            b += m_widths[p[i + 1]];
            c += m_widths[p[i + 2]];
            d += m_widths[p[i + 3]];
        }
        for (; i < n; ++i)
            a += m_widths[p[i]];
        return a + b + c + d;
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
    // Widest's state for one column.
    std::array<int32_t, 256> m_widths{};   ///< of the characters present
    int64_t m_widestChar = 0;
    std::vector<int64_t>* m_estimates = nullptr;   ///< by entry, -1 not yet made: the reference's or m_own
    std::vector<int64_t> m_own;
    int64_t m_grow = 0, m_from = 1;
    bool m_bounded = false;
    size_t m_candidates = 0;
    std::vector<std::pair<int64_t, size_t>> m_best;   ///< (estimate, row), the least in front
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
    /// column (the other cells kept whole), the totals bar, the note. Cells
    /// of one column with the same key are asked for once.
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
        m_specialCells.clear();
        m_cells.assign(size_t(m_columns), CColumnTexts());
        // Keys come in the reading order: without one, there are none.
        std::vector<int> reading = source.GetReadingOrder();
        const bool keyed = reading.size() == size_t(rows);
        if (!keyed) {
            reading.resize(size_t(rows));
            std::iota(reading.begin(), reading.end(), 0);
        }
        std::vector<std::optional<uint64_t>> keys;
        std::unordered_map<uint64_t, uint32_t> byKey;
        for (int c = 0; c < m_columns; ++c) {
            m_titles.push_back(source.GetColumnTitle(c));
            m_aligns.push_back(source.GetAlignment(c));
            CColumnTexts& column = m_cells[size_t(c)];
            column.entries.assign(size_t(rows), 0);
            keys.clear();
            if (keyed)
                source.GetCellKeys(c, keys);
            if (keys.size() != size_t(rows))
                keys.clear();
            byKey.clear();
            // The entries are numbered as they are read; the order does not matter.
            for (size_t k = 0; k < reading.size(); ++k) {
                const int r = reading[k];
                uint32_t& entry = column.entries[size_t(r)];
                // Group titles run across the row and never widen a column.
                const int kind = m_kinds[size_t(r)];
                if (kind != CListPrintSource::kRowNormal) {
                    entry = column.Add({});
                    if (c == 0 && (kind == CListPrintSource::kRowGroup || kind == CListPrintSource::kRowSubGroup))
                        KeepSpecial(column, entry, source.GetCell(r, c));
                    continue;
                }
                if (!keys.empty() && keys[k]) {
                    const auto [at, fresh] = byKey.try_emplace(*keys[k], 0);
                    if (fresh)
                        at->second = AddCell(column, source, r, c);
                    entry = at->second;
                    continue;
                }
                entry = AddCell(column, source, r, c);
            }
            if (m_withTotals)
                m_totals.push_back(source.GetTotal(c));
        }
        m_header = GetPrintHeaderText();
        m_note = source.GetNote();
    }

    /// A new entry of \p column with the cell of row \p row; its index.
    uint32_t AddCell(CColumnTexts& column, const CListPrintSource& source, int row, int c)
    {
        if (std::string_view plain; source.GetPlainCell(row, c, plain))
            return column.Add(plain);
        PrintCell cell = source.GetCell(row, c);
        if (IsPlain(cell))
            return column.Add(cell.text.view());   // drawn from this text
        if (!cell.strike && cell.indent == 0 && !cell.isBar) {
            // Only its colour or weight differs: kept as a style, drawn from the text.
            const uint32_t entry = column.Add(cell.text.view());
            SetSpecial(column, entry, CColumnTexts::kStyled | Style(cell.color, cell.bold));
            return entry;
        }
        // Measured as printed: a bar takes ten letters, the indent is three widths of "0".
        CString measured = cell.isBar ? CString("XXXXXXXXXX") : cell.text;
        for (int step = 0; step < cell.indent; ++step)
            measured = "000" + measured;
        const uint32_t entry = column.Add(measured.view());
        KeepSpecial(column, entry, std::move(cell));
        return entry;
    }

    /// The index of \p color and \p bold in m_styles (a few).
    uint32_t Style(COLORREF color, BOOL bold)
    {
        const auto style = std::make_pair(color, bold != FALSE);
        const auto found = std::find(m_styles.begin(), m_styles.end(), style);
        if (found != m_styles.end())
            return uint32_t(found - m_styles.begin());
        m_styles.push_back(style);
        return uint32_t(m_styles.size() - 1);
    }

    /// A cell in black, regular, without indent, bar or strike: its printed
    /// text is the measured one.
    static bool IsPlain(const PrintCell& cell)
    {
        return cell.color == 0 && !cell.bold && !cell.strike && cell.indent == 0 && !cell.isBar;
    }

    void KeepSpecial(CColumnTexts& column, uint32_t entry, PrintCell cell)
    {
        m_specialCells.push_back(std::move(cell));
        SetSpecial(column, entry, uint32_t(m_specialCells.size()));
    }
    static void SetSpecial(CColumnTexts& column, uint32_t entry, uint32_t special)
    {
        if (column.special.size() <= entry)
            column.special.resize(size_t(entry) + 1, 0);
        column.special[entry] = special;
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
        if (m_orders.empty())
            m_orders.resize(m_cells.size());
        CColumnOrder& order = m_orders[c];
        if (order.rows.empty())
            order.Make(m_cells[c]);
        const int widest = measure.Widest(m_cells[c], order);
        m_widest.emplace(key, widest);
        return widest;
    }

    /// The printed text of a plain cell, zero-ended.
    const char* Text(int row, int column) const
    {
        const CColumnTexts& cells = m_cells[size_t(column)];
        return cells.Text(cells.entries[size_t(row)]);
    }
    size_t TextLength(int row, int column) const
    {
        const CColumnTexts& cells = m_cells[size_t(column)];
        return cells.Length(cells.entries[size_t(row)]);
    }
    /// True when the cell of a row prints its text in black, regular, as it is.
    bool IsPlain(int row, int column) const { return SpecialOf(row, column) == 0; }
    /// The cell of a row as the list gave it: a group title, a cell not
    /// plain or a plain one.
    PrintCell Cell(int row, int column) const
    {
        PrintCell cell;
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            return cell;
        const uint32_t special = SpecialOf(row, column);
        if (special != 0 && !(special & CColumnTexts::kStyled))
            return m_specialCells[special - 1];
        cell.text = CString(Text(row, column), int(TextLength(row, column)));
        if (special & CColumnTexts::kStyled) {
            cell.color = m_styles[special & ~CColumnTexts::kStyled].first;
            cell.bold = m_styles[special & ~CColumnTexts::kStyled].second ? TRUE : FALSE;
        }
        return cell;
    }
    uint32_t SpecialOf(int row, int column) const
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            return 0;
        const CColumnTexts& cells = m_cells[size_t(column)];
        const uint32_t entry = cells.entries[size_t(row)];
        return entry < cells.special.size() ? cells.special[entry] : 0;
    }

    int m_columns = 0;
    CString m_header;
    std::vector<CString> m_titles;
    std::vector<UINT> m_aligns;
    std::vector<uint8_t> m_kinds;                 ///< by row: CListPrintSource::RowKind
    std::vector<CColumnTexts> m_cells;            ///< by column
    std::vector<PrintCell> m_specialCells;        ///< cells with a bar, an indent or a strike, group titles
    std::vector<std::pair<COLORREF, bool>> m_styles;   ///< the colours and weights of the other cells not plain
    std::vector<PrintCell> m_totals;             ///< the bar's cells; empty without a bar
    COLORREF m_groupBack = 0;
    COLORREF m_groupText = 0;
    CString m_note;
    bool m_withTotals = false;
    int m_rows = 0;
    int m_lines = 0;            ///< rows, with a bar the blank line and the totals
    mutable std::map<std::pair<int, int>, int> m_widest;  ///< (size, column) -> Widest
    mutable std::vector<CColumnOrder> m_orders;   ///< by column, made at its first measure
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
        m_doc.NameAfter(title);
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
    PrintCell Cell(int row, int column) const { return m_t.Cell(row, column); }

    bool IsPlainAt(int row, int column) const
    {
        return row >= 0 && row < m_t.m_rows && RowKind(row) == CListPrintSource::kRowNormal && m_t.IsPlain(row, column);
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
    // The cells are read once and not kept in the list: a cell that
    // GetPlainCell made and found not plain is taken from there.
    PrintCell GetCell(int row, int column) const override
    {
        if (m_madeRow == row && m_madeColumn == column) {
            m_madeRow = -1;
            return MakePrintCell(std::move(m_made), m_list.m_colorPrefixes);
        }
        CString made;
        const CString& text = m_list.m_store.PeekText(row, column, made);
        if (&text == &made)
            return MakePrintCell(std::move(made), m_list.m_colorPrefixes);
        return MakePrintCell(text, m_list.m_colorPrefixes);
    }
    /// A text without mark-up, line breaks and tabs prints as it is.
    bool GetPlainCell(int row, int column, std::string_view& text) const override
    {
        const CString& cell = m_list.m_store.PeekText(row, column, m_made);
        m_madeRow = &cell == &m_made ? row : -1;
        m_madeColumn = column;
        text = cell.view();
        return !HasMarkOrBreak(text);
    }
    /// By storage index: a page that makes its cells from its values reads
    /// them one after the other then. Empty when the rows are not one per
    /// storage index.
    std::vector<int> GetReadingOrder() const override
    {
        const CListRowStore& store = m_list.m_store;
        std::vector<int> rows(size_t(store.GetRowCount()), -1);
        for (int row = 0; row < store.GetRowCount(); ++row) {
            const int s = store.GetStorageIndex(row);
            if (s < 0 || size_t(s) >= rows.size() || rows[size_t(s)] >= 0)
                return {};
            rows[size_t(s)] = row;
        }
        return rows;
    }
    /// In storage order, the reading order.
    void GetCellKeys(int column, std::vector<std::optional<uint64_t>>& keys) const override
    {
        m_list.m_store.GetCellKeys(column, keys);
    }
    bool HasTotals() const override { return m_list.m_pColumnWnd != nullptr; }
    PrintCell GetTotal(int column) const override
    {
        return MakePrintCell(ColumnBarGetText(m_list.m_pColumnWnd, column), m_list.m_colorPrefixes);
    }
    CString GetNote() const override { return m_list.m_printNote; }

private:
    const CNewListCtrl6& m_list;
    mutable CString m_made;   ///< the last text GetPlainCell made, of the cell below
    mutable int m_madeRow = -1, m_madeColumn = -1;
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
