/*
 * Splits a booking text into one export line and a VAT id, and quotes single cells for text and
 * CSV formats.
 */
#include "evaluations/ExportText.h"

#include "foundation/MyArrays.h"

CExportText SplitExportText(const CString& text, bool quotesKept)
{
    CExportText out;
    CString s(text);
    s.Remove('\r');
    if (!quotesKept)
        s.Replace('"', '\'');
    CStringArray lines;
    SplitToArray(lines, s, "\n");
    for (int i = 0; i < lines.GetSize(); ++i) {
        CString line = lines[i];
        line.Trim();
        if (line.GetLength() >= 3 && (line[0] == 'I' || line[0] == 'i') && (line[1] == 'D' || line[1] == 'd') &&
            (line[2] == '=' || line[2] == ':')) {
            CString id = line.Mid(3);
            id.Remove(' ');
            id.MakeUpper();
            // A later ID line replaces an earlier one; "ID=de 123 456 789" gives "DE123456789".
            out.m_ustId = id.Left(15);
            continue;
        }
        if (line.IsEmpty())
            continue;
        // The blank goes only between lines, so "Miete", "" and "Mai" give "Miete Mai".
        if (!out.m_text.IsEmpty())
            out.m_text += ' ';
        out.m_text += line;
    }
    return out;
}

CString QuoteExportCell(const CString& cell, const CString& separator)
{
    const bool quoted = (!separator.IsEmpty() && cell.Find(separator) >= 0) || cell.Find('"') >= 0 ||
                        cell.Find('\r') >= 0 || cell.Find('\n') >= 0;
    if (!quoted)
        return cell;
    // The cell 5" leaves as "5""" with its one quote doubled.
    CString inner(cell);
    inner.Replace("\"", "\"\"");
    return "\"" + inner + "\"";
}
