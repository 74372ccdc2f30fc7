/*
 * Keeps report rows as raw tab-separated texts and works out cells, row kinds and plain text from
 * them on request. Nothing parsed is stored, so a changed row text takes effect at the next query.
 * Text, value and colour of a row sit at the same index in three arrays; code that inserts or
 * removes rows directly must change them together, as AddRow and Clear do.
 */
#include "evaluations/ReportModel.h"

#include "foundation/TokenList.h"

namespace {
bool TakeTag(CString& text, const char* tag)
{
    if (text.Find(tag) < 0)
        return false;
    text.Replace(tag, "");
    return true;
}
} // namespace

CReportCell ParseReportCell(const CString& cell)
{
    CReportCell c;
    c.m_text = cell;
    // A separator wins over other mark-up: the text is emptied and the function returns before the
    // remaining tags are read, so "<line><b>x" yields neither text nor bold.
    c.m_line = cell.Find("<line>") >= 0;
    c.m_dotted = !c.m_line && cell.Find("<dotted>") >= 0;
    if (c.m_line || c.m_dotted) {
        c.m_text.Empty();
        return c;
    }
    c.m_heading = TakeTag(c.m_text, "<h1>");
    // Next to "<h1>" a "<small>" is not taken out and stays in the text.
    if (!c.m_heading)
        c.m_small = TakeTag(c.m_text, "<small>");
    c.m_bold = TakeTag(c.m_text, "<b>");
    c.m_span = TakeTag(c.m_text, "<2>");
    c.m_fill = TakeTag(c.m_text, "<fill>");
    static const struct { const char* tag; COLORREF color; } kColors[] = {
        {"<red>", RGB(192, 0, 0)},
        {"<blue>", RGB(0, 51, 153)},
        {"<green>", RGB(0, 130, 20)},
        {"<gray>", RGB(70, 70, 70)},
    };
    // Table order decides, not text order: "<blue><red>x" becomes red and keeps "<blue>" in its
    // text.
    for (const auto& k : kColors) {
        if (TakeTag(c.m_text, k.tag)) {
            c.m_hasColor = true;
            c.m_color = k.color;
            break;
        }
    }
    return c;
}

int CReportModel::AddRow(const CString& text, int32_t value)
{
    m_rows.Add(text);
    m_values.Add(value);
    m_rowColors.Add(1);
    return m_rows.GetSize() - 1;
}

void CReportModel::Clear()
{
    m_rows.RemoveAll();
    m_values.RemoveAll();
    m_rowColors.RemoveAll();
    m_selected = -1;
}

CString CReportModel::GetRow(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows.GetAt(row) : CString();
}

int32_t CReportModel::GetValue(int row) const
{
    return row >= 0 && row < m_values.GetSize() ? m_values.GetAt(row) : 0;
}

CStringArray CReportModel::GetCells(int row) const
{
    const CTokenList cells(GetRow(row), "\t");
    return cells.m_tokens;
}

CReportModel::RowKind CReportModel::GetRowKind(int row) const
{
    const CString text = GetRow(row);
    if (text.IsEmpty())
        return kEmpty;
    const CStringArray cells = GetCells(row);
    bool anyText = false, heading = false;
    for (int i = 0; i < cells.GetSize(); ++i) {
        const CString& c = cells.GetAt(i);
        // Blank and separator cells do not count as text, so "<line>\t<fill>" is a rule while
        // "Sum\t<line>" is a text row.
        if (c.IsEmpty() || c == "<line>" || c == "<dotted>" || c == "<fill>")
            continue;
        anyText = true;
        heading = heading || c.Find("<h1>") >= 0;
    }
    if (!anyText)
        return kRule;
    return heading ? kHeading : kText;
}

CString CReportModel::GetPlainCell(int row, int col) const
{
    const CStringArray cells = GetCells(row);
    if (col < 0 || col >= cells.GetSize())
        return CString();
    return ParseReportCell(cells.GetAt(col)).m_text;
}

int CReportModel::FindRow(const char* text, int start) const
{
    // Compares parsed text: "Sum" finds "<b>Sum", and "" also matches a row that begins with a
    // separator.
    for (int i = start < 0 ? 0 : start; i < GetRowCount(); ++i)
        if (GetPlainCell(i, 0) == text)
            return i;
    return -1;
}

int CReportModel::FindValue(int32_t value, int start) const
{
    for (int i = start < 0 ? 0 : start; i < GetRowCount(); ++i)
        if (GetValue(i) == value)
            return i;
    return -1;
}
