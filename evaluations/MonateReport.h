#pragma once
// The months report: for one year and one direction (income or expenses)
// one row per ledger account with its twelve monthly sums and their total,
// and the column totals under the table. It fills the page's record list,
// so it is kept here as a table of cells.
#include <cstdint>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

struct CReportParameter;

class CMonateReport {
public:
    static constexpr int kSpalten = 14;  // account, twelve months, sum

    struct Zeile {
        int32_t m_konto = 0;      // the row's item data
        CString m_text;           // first cell: group text, or number and name
        int32_t m_monate[12] = {};
        int32_t m_summe = 0;
    };

    /// Reads the bookings of year p.m_monateJahr in direction
    /// p.m_monateRichtung (net amounts with p.m_netto) into the rows.
    void Build(const CReportParameter& p);

    /// Column headings: "Konto", the month names, "Summe".
    static CString GetHeading(int column);
    /// Cell \p column of row \p row as the list shows it: a month's sum with
    /// grouping, empty for 0; the row sum always.
    CString GetCell(int row, int column) const;
    /// The totals bar: column 1..13 summed over all rows, with grouping.
    CString GetTotalCell(int column) const;

    std::vector<Zeile> m_zeilen;
    int32_t m_summen[13] = {};  // column totals: the twelve months and the sum
};
