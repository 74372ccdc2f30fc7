/*
 * Turns raw cell texts, with line breaks and marks in them, into painted rows, printed pages and
 * CSV records. The shared look class fetches cells through a callback, so the plain list and the
 * one over a row store run through the same code and differ in the callback, the row count and the
 * symbol they hand in. Painting goes from DrawItem through DrawRow to LayOutCell, which reads
 * colour and font from the marks before it strips them. Printing first collects the texts of all
 * rows, because the column widths depend on them, and then places line after line at a running
 * height. CSV export is given texts that are already plain.
 */
#include "controls/MultiListCtrl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <string>

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/ListFile.h"
#include "controls/ListPrinter.h"
#include "controls/NewListCtrl6.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/UiFonts.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "platform/Dc.h"

namespace {

constexpr UINT kMsgCsvErstellt = 138;   // the CSV file was written
constexpr UINT kStrSeite = 137;         // "Seite %d"

// Stripping goes by this list, while LayOutCell searches for the same strings on its own. A new
// mark has to be added in both places, or it has no effect or shows up as text.
const char* const kMarks[] = {"<b>", "<green>", "<red>", "<blue>", "<gray>"};

CString WithoutMarks(CString text)
{
    for (const char* mark : kMarks)
        text.Replace(mark, "");
    return text;
}

/// The lines of a cell as they are drawn: split at "\n", a CR before it dropped.
std::vector<CString> CellLines(const CString& text)
{
    // The result has at least one line: an empty text gives one empty line, and a break at the end
    // gives an empty last line. "A\r\nB" is cut at index 2 into "A\r" and "B", and the CR is then
    // removed.
    std::vector<CString> lines;
    int start = 0;
    for (;;) {
        const int end = text.Find('\n', start);
        CString line = text.Mid(start, end < 0 ? text.GetLength() - start : end - start);
        line.Remove('\r');
        lines.push_back(line);
        if (end < 0)
            return lines;
        start = end + 1;
    }
}

UINT AlignmentOfColumn(const CListCtrl& list, int column)
{
    // Left is preset so that a column the list cannot describe, as in a list without columns,
    // still gets a usable alignment.
    LVCOLUMN col{};
    col.mask = LVCF_FMT;
    col.fmt = LVCFMT_LEFT;
    list.GetColumn(column, &col);
    return PrintAlignmentOf(col.fmt);
}

CString ColumnTitle(const CListCtrl& list, int column)
{
    // Room for 80 characters and the terminator; a longer title is cut. A missing column gives an
    // empty title.
    char buffer[81] = {};
    LVCOLUMN col{};
    col.mask = LVCF_TEXT;
    col.pszText = buffer;
    col.cchTextMax = int(sizeof buffer);
    return list.GetColumn(column, &col) ? CString(buffer) : CString();
}

/// A cell's text (or a line of it) as the user reads it: without marks
/// and, where the list's texts are escaped, with "&lt;", "&gt;" and "&amp;"
/// read back.
CString PlainLine(const CString& line, bool escaped)
{
    // Marks go first, escapes second. In the other order a name written as "&lt;b&gt;" would
    // become "<b>" and be stripped as a mark.
    const CString plain = WithoutMarks(line);
    return escaped ? ShownMarkupWord(plain) : plain;
}

}  // namespace

/// The fonts of the rows: the first line's, the smaller one of the lines
/// below, the bold one of "<b>".
struct CMultiListFonts {
    CFont normal, small, bold;
    int lineHeight = 0;

    CMultiListFonts()
    {
        // Sizes are in tenths of a point, so taking off 10 makes the second font one point
        // smaller.
        const int fontSize = CNewListCtrl6::GetListFontSize();
        CreateUiPointFont(normal, fontSize, GetUiFontName());
        CreateUiPointFont(small, fontSize - 10, GetUiFontName());
        CreateUiBoldPointFont(bold, fontSize, GetUiFontName());
        TEXTMETRIC tm;
        GetUiTextMetrics(&tm, fontSize);
        // The height of the normal font serves as the line distance for the small and bold fonts
        // too, so line k stands at k times this height whatever its font.
        lineHeight = int(tm.tmHeight + tm.tmExternalLeading);
    }
};

std::vector<CString> SplitMultiListText(const CString& text, bool escaped)
{
    std::vector<CString> pieces;
    for (CString line : CellLines(WithoutMarks(text))) {
        // Escapes are read back before the length is tested, so "&amp;" counts as one character
        // and not as five.
        if (escaped)
            line = ShownMarkupWord(line);
        // A stray short piece (a unit, a sign) belongs to the line before.
        if (!pieces.empty() && line.GetLength() <= 2) {
            // An empty line after the first is dropped, while an empty first line stays as a
            // piece. "12\nkg\nnet" gives "12 kg" and "net".
            if (!line.IsEmpty())
                pieces.back() += " " + line;
            continue;
        }
        pieces.push_back(line);
    }
    return pieces;
}

// The design colours are copied once here; a list that already exists keeps its copies until the
// fields are set again.
CMultiListLook::CMultiListLook()
    : m_evenBack(GetDesignColor(65)), m_oddBack(GetDesignColor(65)), m_selectedBack(GetDesignColor(51)),
      m_selectedText(GetDesignColor(52)), m_blue(GetDesignColor(67))
{
}

int CMultiListLook::GetListItemHeight()
{
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, CNewListCtrl6::GetListFontSize());
    // Must leave room for TextArea, which takes a margin of 4 and two lines plus one pixel. With a
    // line height of 15 at normal scaling the row is 40 pixels high and the text ends at 35.
    return 2 * int(tm.tmHeight + tm.tmExternalLeading) + DpiScale(10);
}

CString CMultiListLook::PlainText(const CString& text) const
{
    return PlainLine(text, m_escapedText);
}

CString CMultiListCtrl::GetItemText(int row, int column) const
{
    // For readers of plain text such as the CSV export. Drawing and printing take GetCellText
    // instead, since they evaluate or strip the marks themselves.
    return PlainText(CNewListCtrl3::GetItemText(row, column));
}

std::vector<CMultiListLine> CMultiListCtrl::ShownCellLines(int row, int column)
{
    return ShownLines(*this, row, column, GetCellText(row, column));
}

void CMultiListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemHeight = UINT(GetListItemHeight());
}

void CMultiListLook::PrepareSymbols()
{
    // The list is built once and kept, so a later change of font size or background does not alter
    // it. If building fails, the size stays 0 and the next draw tries again.
    if (!m_symbols || m_symbolImages.GetSafeHandle())
        return;
    const int fontSize = CNewListCtrl6::GetListFontSize();
    // The font size is in tenths of a point: 85 gives 16 pixels, 90 to 100 give 24, and 110 gives
    // 32, each before DPI scaling.
    const int size = fontSize < 90 ? 16 : fontSize <= 100 ? 24 : 32;
    // The symbol strip of the design, themed for the rows' background like
    // the record lists' symbols; without one the program's symbol strip.
    const UINT strip = UINT(GetDesignId(size == 16 ? 3 : 8));
    // The second strip is tried when the first cannot be loaded; the size is set only on success,
    // because TextArea indents the first column by it.
    if (CreateThemedImageList(m_symbolImages, strip, m_evenBack, DpiScale(size)) ||
        CreateThemedImageList(m_symbolImages, kSymbolsAuto, m_evenBack, DpiScale(size)))
        m_symbolSize = DpiScale(size);
}

void CMultiListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // itemID is unsigned, and the value for "no item" becomes -1 in the cast. The test keeps
    // GetItemImage from being asked for such a row; DrawRow then returns at once.
    DrawRow(*this, dis, m_columnCount, [this](int row, int column) { return GetCellText(row, column); },
            int(dis->itemID) >= 0 ? GetItemImage(int(dis->itemID)) : -1);
}

void CMultiListLook::DrawRow(CListCtrl& list, LPDRAWITEMSTRUCT dis, int columnCount, const CellText& cellText,
                             int image)
{
    const int row = int(dis->itemID);
    // A mere change of focus paints nothing, as no focus rectangle is drawn here.
    if (row < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    // Has to come before TextArea is used, which needs the symbol size to place the text of the
    // first column.
    PrepareSymbols();
    CDC* dc = CDC::FromHandle(dis->hDC);
    // The matching RestoreDC takes the fonts out of the device context before the local font
    // objects are destroyed, which must not happen while one is still selected.
    const int saved = dc->SaveDC();
    const bool selected = dis->itemState & ODS_SELECTED;
    const COLORREF back = selected ? m_selectedBack : row % 2 == 0 ? m_evenBack : m_oddBack;

    CRect rowRect;
    list.GetItemRect(row, &rowRect, LVIR_BOUNDS);
    CRect client;
    list.GetClientRect(&client);
    // Stretches the row to the window edge, so that the space right of the last column gets the
    // row colour too.
    rowRect.right = std::max(rowRect.right, client.right);
    dc->FillSolidRect(&rowRect, back);
    // Each row draws the rule above itself, so the first has none. The old pen is selected back
    // before the local one goes out of scope.
    if (row > 0) {
        CPen dots(PS_DOT, 1, m_ruleColor);
        CPen* old = dc->SelectObject(&dots);
        dc->MoveTo(rowRect.left, rowRect.top);
        dc->LineTo(rowRect.right, rowRect.top);
        dc->SelectObject(old);
    }
    if (m_symbols && image >= 0 && m_symbolImages.GetSafeHandle())
        m_symbolImages.Draw(dc, image, CPoint(rowRect.left + DpiScale(5), rowRect.top + DpiScale(5)),
                            ILD_TRANSPARENT);

    dc->SetBkMode(TRANSPARENT);
    CMultiListFonts fonts;
    // A list without columns is still drawn as a single one.
    const int columns = std::max(columnCount, 1);
    for (int c = 0; c < columns; ++c) {
        const CRect area = TextArea(list, row, c, fonts.lineHeight);
        // Without DT_NOPREFIX an "&" in a text would vanish and underline the next character.
        const UINT format = AlignmentOfColumn(list, c) | DT_SINGLELINE | DT_NOPREFIX;
        const std::vector<CMultiListLine> lines = LayOutCell(*dc, fonts, cellText(row, c), c, area.Width());
        for (size_t k = 0; k < lines.size(); ++k) {
            CRect lineRect(area.left, area.top + int(k) * fonts.lineHeight, area.right,
                           area.top + (int(k) + 1) * fonts.lineHeight);
            // The area is two line heights plus one pixel high. With a line height of 15 that is
            // 31: lines ending at 15 and 30 fit, a third ending at 45 does not.
            if (lineRect.bottom > area.bottom)
                break;   // the row shows two lines; the print shows them all
            // On a selected row the selection colour replaces the colours of the marks.
            dc->SetTextColor(selected ? m_selectedText : lines[k].color);
            dc->SelectObject(FontOf(fonts, lines[k]));
            dc->DrawText(lines[k].text, &lineRect, format);
        }
    }
    dc->RestoreDC(saved);
}

CRect CMultiListLook::TextArea(CListCtrl& list, int row, int column, int lineHeight) const
{
    CRect rowRect;
    list.GetItemRect(row, &rowRect, LVIR_BOUNDS);
    CRect cell;
    // For column 0, LVIR_BOUNDS would return the whole row instead of the first column, so the
    // label rectangle supplies the right edge there.
    list.GetSubItemRect(row, column, m_symbols || column == 0 ? LVIR_LABEL : LVIR_BOUNDS, cell);
    if (column == 0 && !m_symbols)
        cell.left = rowRect.left;   // no symbol column: the text starts at the row's left bound
    // Clears the symbol, which DrawRow puts 5 pixels from the row's left. With a 24 pixel symbol
    // at normal scaling the text begins 24 + 10 + 4 = 38 pixels right of the label edge.
    if (column == 0 && m_symbols)
        cell.left += m_symbolSize + DpiScale(10);
    return CRect(cell.left + DpiScale(4), cell.top + DpiScale(4), cell.right - DpiScale(4),
                 cell.top + DpiScale(4) + 2 * lineHeight + 1);
}

CFont* CMultiListLook::FontOf(CMultiListFonts& fonts, const CMultiListLine& line)
{
    // Bold wins over small: a second line marked "<b>" is drawn in the full-size bold font.
    return line.bold ? &fonts.bold : line.small ? &fonts.small : &fonts.normal;
}

std::vector<CMultiListLine> CMultiListLook::LayOutCell(CDC& dc, CMultiListFonts& fonts, const CString& text,
                                                       int column, int width) const
{
    std::vector<CMultiListLine> shown;
    const std::vector<CString> lines = CellLines(text);
    for (size_t k = 0; k < lines.size(); ++k) {
        CMultiListLine line;
        line.small = k > 0;
        // The marks are looked up in the raw line, so this and the colour search must come before
        // PlainLine removes them.
        line.bold = lines[k].Find("<b>") >= 0;
        // The colour mark standing last in the line wins.
        line.color = m_textColor;
        // One colour holds for the whole line. In "<red>-5 <green>+3" red is found at 0 and green
        // at 8, so all of it is green; without a mark the normal text colour stays.
        int last = -1;
        const struct {
            const char* mark;
            COLORREF color;
        } colorMarks[] = {{"<green>", m_green}, {"<red>", m_red}, {"<blue>", m_blue}, {"<gray>", m_gray}};
        for (const auto& m : colorMarks) {
            const size_t found = lines[k].str().rfind(m.mark);
            const int at = found == std::string::npos ? -1 : int(found);
            if (at > last) {
                last = at;
                line.color = m.color;
            }
        }
        // A line is cut where it leaves the cell, never where its words break.
        const UINT ellipsis = column == m_pathColumn && k > 0 ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
        // The shortening measures with the font selected in the device context, so it must be the
        // one DrawRow will use. Marks are stripped beforehand so that they take up no width.
        const int saved = dc.SaveDC();
        dc.SelectObject(FontOf(fonts, line));
        line.text = dc.GetEllipsisText(PlainLine(lines[k], m_escapedText), width, ellipsis);
        dc.RestoreDC(saved);
        shown.push_back(line);
    }
    return shown;
}

std::vector<CMultiListLine> CMultiListLook::ShownLines(CListCtrl& list, int row, int column, const CString& text) const
{
    // Laid out afresh on each call, nothing is kept from the last painting. Until the first draw
    // the symbol size is 0, so with symbols on the first column counts as wider than it will be.
    CMultiListFonts fonts;
    CClientDC dc(&list);
    return LayOutCell(dc, fonts, text, column, TextArea(list, row, column, fonts.lineHeight).Width());
}

// ---- printing ----------------------------------------------------------------------

namespace {

/// The list laid out on a print document page by page. Coordinates in 0.1 mm.
class CMultiListPrinter
{
public:
    CMultiListPrinter(const CListCtrl& list, int columns, int rows, const CMultiListLook::CellText& cell,
                      CDruckDokumentBasis& doc, const CString& title, bool escaped)
        : m_list(list), m_cell(cell), m_doc(doc), m_title(title), m_columns(columns), m_rowCount(rows),
          m_escaped(escaped)
    {
        m_doc.NameAfter(title);
    }

    void Print(bool landscape, int left, int top, int right, int bottom)
    {
        m_doc.m_pageBox = landscape ? CRect(0, 0, 2970, 2100) : CRect(0, 0, 2100, 2970);
        // The text area is narrowed by this inset, and bands and rules are widened by it again, so
        // they end exactly at the margins. On portrait paper with side margins of 20 mm and an
        // inset of 10, text runs from 210 to 1890 and bands from 200 to 1900.
        m_inset = 2 * m_doc.GetAvgCharWidth(8).first / 3;
        const int pageWidth = landscape ? 297 : 210, pageHeight = landscape ? 210 : 297;
        m_area = CRect(m_inset + 10 * left, 10 * top, 10 * (pageWidth - right) - m_inset, 10 * (pageHeight - bottom));
        // The order matters: ChooseWidths needs the character counts collected here, and PageHead
        // needs the widths and font size chosen there.
        CollectPieces();
        ChooseWidths();
        const int h = m_doc.GetAvgCharWidth(10).second;
        // The line distance is 6/5 of the height of 10-point type, and the gap between rows a
        // fifth of that. A height of 40 gives lines of 48 and a gap of 9. The title, a point
        // larger than the rows, is thus at most 10 points.
        m_line = std::max(1, 6 * h / 5);
        const int gap = 6 * h / 25;
        m_y = m_area.top;
        PageHead();
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const auto& cells = m_rows[size_t(r)];
            // The cell with the most pieces sets the row's height; a row counts at least one line
            // even when its cells are empty.
            size_t lines = 1;
            for (const auto& pieces : cells)
                lines = std::max(lines, pieces.size());
            if (r > 0)
                m_y += gap;
            for (size_t k = 0; k < lines; ++k) {
                // Checked for each line, not for each row, so a tall row may continue on the next
                // page below a repeated head. A line that ends exactly at the bottom still fits.
                if (m_y + m_line > m_area.bottom) {
                    m_doc.NewItem()->kind = CDruckItem::kPageBreak;
                    ++m_page;
                    m_y = m_area.top;
                    PageHead();
                }
                // Shaded line by line: a row split over two pages keeps its band on both, and the
                // gap between rows stays white.
                if (r % 2 == 1)
                    Shade(CRect(m_area.left - m_inset, m_y, m_area.right + m_inset, m_y + m_line));
                int x = m_area.left;
                for (int c = 0; c < m_columns; ++c) {
                    const auto& pieces = cells[size_t(c)];
                    const CRect box(x, m_y, x + m_widths[size_t(c)], m_y + m_line);
                    if (k < pieces.size() && !pieces[k].IsEmpty())
                        m_doc.AddText(pieces[k], &box, m_aligns[size_t(c)] | DT_SINGLELINE | DT_VCENTER, m_size,
                                      FALSE);
                    x += m_widths[size_t(c)];
                }
                m_y += m_line;
            }
        }
    }

private:
    void CollectPieces()
    {
        const int rows = m_rowCount;
        m_chars.assign(size_t(m_columns), 0);
        for (int c = 0; c < m_columns; ++c) {
            m_titles.push_back(ColumnTitle(m_list, c));
            m_aligns.push_back(AlignmentOfColumn(m_list, c));
            m_chars[size_t(c)] = m_titles.back().GetLength();
        }
        // A negative row count is treated as an empty list; the page head is still printed.
        m_rows.resize(size_t(std::max(rows, 0)));
        for (int r = 0; r < rows; ++r) {
            auto& cells = m_rows[size_t(r)];
            for (int c = 0; c < m_columns; ++c) {
                const CString text = m_cell(r, c);
                cells.push_back(SplitMultiListText(text, m_escaped));
                // Width is counted in plain characters, on the lines before short ones are joined,
                // with two added as spacing. A title of 6 characters over a longest line of 9
                // gives 11.
                for (const CString& piece : CellLines(text))
                    m_chars[size_t(c)] = std::max(m_chars[size_t(c)], PlainLine(piece, m_escaped).GetLength() + 2);
            }
        }
    }

    /// 9 points, or 8 when 9 is too wide; then the widest column gives way
    /// down to ten characters, and the others a character at a time.
    void ChooseWidths()
    {
        const int available = m_area.Width();
        const int total = std::accumulate(m_chars.begin(), m_chars.end(), 0);
        // Say 1700 is available for 60, 40 and 20 characters. At a width of 16 they need 1920, so
        // 8 points is taken; at 15 they need 1800, and the widest column gives the excess of 100,
        // going from 900 to 800.
        m_size = total * m_doc.GetAvgCharWidth(9).first > available ? 8 : 9;
        const int avg = std::max(1, m_doc.GetAvgCharWidth(m_size).first);
        m_widths.clear();
        for (int chars : m_chars)
            m_widths.push_back(chars * avg);
        int excess = std::accumulate(m_widths.begin(), m_widths.end(), 0) - available;
        // Columns that fit are not stretched to fill the page. The empty case must leave here,
        // since there would be no widest element to change below.
        if (excess <= 0 || m_widths.empty())
            return;
        const auto widest = std::max_element(m_widths.begin(), m_widths.end());
        const int give = std::min(excess, std::max(0, *widest - 10 * avg));
        *widest -= give;
        excess -= give;
        // Each pass takes one character from every column still wider than one, until the excess
        // is gone. The flag ends the loop when no column can give more; the table then stays wider
        // than the area.
        for (bool gave = true; excess > 0 && gave;) {
            gave = false;
            for (int& w : m_widths) {
                if (excess <= 0)
                    break;
                if (w <= avg)
                    continue;
                w -= avg;
                excess -= avg;
                gave = true;
            }
        }
    }

    void PageHead()
    {
        // The page number shares the title's box, aligned to the other side, so a list printed
        // without a title has no page numbers either.
        if (!m_title.IsEmpty()) {
            const CRect box(m_area.left, m_y, m_area.right, m_y + m_line);
            m_doc.AddText(m_title, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, m_size + 1, FALSE);
            CString page;
            FormatStringId(page, kStrSeite, m_page);
            m_doc.AddText(page, &box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, m_size + 1, FALSE);
            m_y += 2 * m_line;
        }
        int x = m_area.left;
        for (int c = 0; c < m_columns; ++c) {
            const CRect box(x, m_y, x + m_widths[size_t(c)], m_y + m_line);
            m_doc.AddText(m_titles[size_t(c)], &box, m_aligns[size_t(c)] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                          m_size, FALSE);
            x += m_widths[size_t(c)];
        }
        m_y += m_line;
        CDruckItem* rule = m_doc.NewItem();
        rule->kind = CDruckItem::kLine;
        // Top and bottom are equal, which makes the rectangle a horizontal line.
        rule->rect = CRect(m_area.left - m_inset, m_y, m_area.right + m_inset, m_y);
        rule->color = RGB(0xA0, 0xA0, 0xA0);
        rule->penWidth = m_doc.m_penWidth;
        rule->layer = m_doc.m_layer;
        m_y += m_line / 2;
    }

    void Shade(const CRect& rect)
    {
        CDruckItem* band = m_doc.NewItem();
        band->kind = CDruckItem::kFilledRect;
        band->rect = rect;
        band->color = RGB(0xF0, 0xF0, 0xF0);
        band->layer = m_doc.m_layer;
    }

    // The list, the callback and the document are held by reference, so the printer must not
    // outlive the call that made it; PrintRows uses it as a temporary.
    const CListCtrl& m_list;
    const CMultiListLook::CellText& m_cell;
    CDruckDokumentBasis& m_doc;
    const CString m_title;
    const int m_columns;
    const int m_rowCount;
    const bool m_escaped;
    CRect m_area;
    int m_inset = 0;
    int m_size = 9;
    int m_line = 1;
    int m_y = 0;
    int m_page = 1;
    std::vector<CString> m_titles;
    std::vector<UINT> m_aligns;
    std::vector<int> m_chars;
    std::vector<int> m_widths;
    std::vector<std::vector<std::vector<CString>>> m_rows;   ///< [row][column] -> print lines
};

}  // namespace

void CMultiListLook::PrintRows(const CListCtrl& list, int columns, int rows, const CellText& cell,
                               CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top,
                               int right, int bottom) const
{
    CMultiListPrinter(list, columns, rows, cell, doc, title, m_escapedText).Print(landscape, left, top, right, bottom);
}

bool CMultiListCtrl::PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top,
                               int right, int bottom) const
{
    // The raw texts are passed because the printer strips marks and reads escapes back itself.
    // Plain texts would be read back twice, turning a name that contains "&lt;" literally into one
    // with "<".
    PrintRows(*this, GetColumnCount(), GetItemCount(), [this](int r, int c) { return GetCellText(r, c); }, doc, title,
              landscape, left, top, right, bottom);
    return true;
}

// ---- CSV file ----------------------------------------------------------------------------

bool CMultiListLook::WriteRows(const CListCtrl& list, int columns, int rows, const CellText& cell, const CString& path,
                               const CString& separator)
{
    return WriteListFile(
        path, separator, columns, rows,
        [&](int row, int column) {
            // A negative row asks for the column titles.
            if (row < 0)
                return ColumnTitle(list, column);
            CString text = cell(row, column);
            // The pair has to be replaced before the single line feed; otherwise "A\r\nB" would
            // keep its CR and become "A\r B".
            text.Replace("\r\n", " ");
            text.Replace('\n', ' ');
            return text;
        },
        [&](const CString& text) { return CsvListField(text, separator, false); });
}

int CMultiListLook::ExportRows(const std::function<bool(const CString& path, const CString& separator)>& write)
{
    const CString path = ChooseCsvSaveFile("", "");
    // An empty path means that no file was chosen, so it ends without a message, whereas a failed
    // write is reported.
    if (path.IsEmpty())
        return 0;
    if (!write(path, GetCsvSeparator())) {
        ShowFileErrorBox(path);
        return 0;
    }
    ShowHtmlMessageId(kMsgCsvErstellt, MB_ICONINFORMATION);
    return 1;
}

bool CMultiListCtrl::WriteCsv(const CString& path, const CString& separator) const
{
    return WriteRows(*this, GetColumnCount(), GetItemCount(), [this](int r, int c) { return GetItemText(r, c); }, path,
                     separator);
}

int CMultiListCtrl::ExportCsv() const
{
    return ExportRows([this](const CString& path, const CString& separator) { return WriteCsv(path, separator); });
}

// ---- over a row store --------------------------------------------------------------------

BOOL CMultiListCtrl6::Attach(UINT id, CWnd* parent)
{
    if (!CNewListCtrl6::Attach(id, parent))
        return FALSE;
    // The first value is the mask and the second the new bits: grid lines are switched off and the
    // other extended styles stay as they are.
    SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0);
    // The average width of a "0" in the list's font, at least 1; 28 pixels for four digits give 7.
    // It needs the attached window to measure with.
    m_widthUnit = std::max(1, GetStringWidth("0000") / 4);   // as the lists whose rows live in the view
    return TRUE;
}

CString CMultiListCtrl6::GetItemText(int row, int column) const { return PlainText(m_store.GetText(row, column)); }

void CMultiListCtrl6::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = UINT(GetListItemHeight()); }

void CMultiListCtrl6::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    // The view may still ask for a row the store no longer has; it is left unpainted.
    if (row >= m_store.GetRowCount())
        return;
    // The store counts images from 1, with 0 for none. Taking off 1 gives the index DrawRow
    // expects, where -1 means no symbol.
    DrawRow(*this, dis, GetColumnCount(), [this](int r, int c) { return m_store.GetText(r, c); },
            int(m_store.GetRowImage(row)) - 1);
}

bool CMultiListCtrl6::PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top,
                                int right, int bottom) const
{
    // The row count comes from the store, and the rows are printed in its display order.
    PrintRows(*this, GetColumnCount(), m_store.GetRowCount(), [this](int r, int c) { return m_store.GetText(r, c); },
              doc, title, landscape, left, top, right, bottom);
    return true;
}

bool CMultiListCtrl6::WriteCsv(const CString& path, const CString& separator) const
{
    return WriteRows(*this, GetColumnCount(), m_store.GetRowCount(), [this](int r, int c) { return GetItemText(r, c); },
                     path, separator);
}

int CMultiListCtrl6::ExportCsv() const
{
    return ExportRows([this](const CString& path, const CString& separator) { return WriteCsv(path, separator); });
}
