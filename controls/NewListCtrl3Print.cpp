// CNewListCtrl3 on paper: the shared table layout of ListPrinter.h reads
// the list's rows through a source that turns the cell prefixes into the
// printed weight and colour.
#include "controls/NewListCtrl3.h"

#include "controls/DesignTable.h"
#include "controls/ListColumnBar.h"
#include "controls/ListPrinter.h"

#include <cstdlib>

namespace {

/// A cell text with its prefixes taken off in the list's order: "<b>",
/// "<strike>", "<tab>", then one colour.
PrintCell MakeCell(CString text)
{
    PrintCell cell;
    cell.bold = TakeListPrefix(text, "<b>");
    cell.strike = TakeListPrefix(text, "<strike>");
    cell.indent = TakeListPrefix(text, "<tab>") ? 1 : 0;
    if (TakeListPrefix(text, "<green>"))
        cell.color = 0x008100;
    else if (TakeListPrefix(text, "<red>"))
        cell.color = 0x000078;
    else if (TakeListPrefix(text, "<gray>"))
        cell.color = 0x505050;
    else if (TakeListPrefix(text, "<blue>"))
        cell.color = GetDesignColor(67);
    if (TakeListPrefix(text, "<proz>")) {
        text.Replace(',', '.');
        cell.isBar = true;
        cell.percent = std::atof(text.GetString());
        text.Empty();
    }
    cell.text = text;
    return cell;
}

class CRowListSource : public CListPrintSource
{
public:
    explicit CRowListSource(const CNewListCtrl3& list) : m_list(list) {}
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
    int GetRowCount() const override { return m_list.GetItemCount(); }
    int GetRowKind(int row) const override
    {
        const CString first = m_list.GetCellText(row, 0);
        if (first.Left(7).CompareNoCase("<group>") == 0)
            return kRowGroup;
        if (first.Left(6).CompareNoCase("<line>") == 0)
            return kRowLine;
        return first.Left(10).CompareNoCase("<subgroup>") == 0 ? kRowSubGroup : kRowNormal;
    }
    COLORREF GetGroupBack() const override { return m_list.m_groupBack; }
    COLORREF GetGroupText() const override { return m_list.m_groupText; }
    PrintCell GetCell(int row, int column) const override
    {
        CString first = m_list.GetCellText(row, 0);
        // A group row's title is its first cell after the mark; a separator row stays empty.
        if (TakeListPrefix(first, "<group>") || TakeListPrefix(first, "<subgroup>")) {
            PrintCell cell;
            if (column == 0)
                cell.text = first;
            return cell;
        }
        if (TakeListPrefix(first, "<line>"))
            return PrintCell();
        return MakeCell(m_list.GetCellText(row, column));
    }
    bool HasTotals() const override { return m_list.m_pColumnWnd != nullptr; }
    PrintCell GetTotal(int column) const override { return MakeCell(ColumnBarGetText(m_list.m_pColumnWnd, column)); }

private:
    const CNewListCtrl3& m_list;
};

}  // namespace

bool CNewListCtrl3::PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top,
                              int right, int bottom) const
{
    // The second column (the name in most lists) gives way first.
    return PrintListTable(CRowListSource(*this), doc, title, 1, landscape, left, top, right, bottom);
}
