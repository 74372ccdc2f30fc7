/*
 * Builds the table of months in one pass over the bookings. Amounts are gathered in one map per
 * month, keyed by account. The twelve maps are then given the same keys and order, so they can be
 * read side by side by position into rows and totals. The cell getters only format what Build
 * stored, so it has to run first.
 */
#include "evaluations/MonateReport.h"

#include "cashbook/Buchung.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"

void CMonateReport::Build(const CReportParameter& p)
{
    m_zeilen.clear();
    for (int32_t& s : m_summen)
        s = 0;
    CDWordMap monate[12];
    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        if (!b.m_datum.IsSet() || b.m_datum.GetYear() != p.m_monateJahr)
            continue;
        // An account filter matches either side of the booking; 0 means no filter.
        if (p.m_finanzkonto != 0 && p.m_finanzkonto != b.m_finanzkonto && p.m_finanzkonto != b.m_gegenkonto)
            continue;
        if (p.m_ohneKonten.Find(static_cast<DWORD>(b.m_gegenkonto)) >= 0)
            continue;
        info.Reset();
        b.GetInfo(0, info);
        // Transfers drop out only while no single account is selected. With one selected they
        // count like other bookings of the wanted direction.
        if (info.m_umbuchung && p.m_finanzkonto == 0)
            continue;
        if (info.m_art != p.m_monateRichtung)
            continue;
        int32_t value = p.m_netto ? info.m_netto : info.m_brutto;
        // Direction 2 is shown with its sign reversed: -500 adds 500 to the month, and +500 lowers
        // it.
        if (p.m_monateRichtung == 2)
            value = -value;
        const int month = b.m_datum.GetMonth();
        if (month >= 1 && month <= 12)
            monate[month - 1].Add(b.m_gegenkonto, value);
    }

    CMyDWordArray konten;
    for (const CDWordMap& m : monate)
        for (int i = 0; i < m.GetCount(); ++i)
            if (konten.Find(static_cast<DWORD>(m.GetKeyAt(i))) < 0)
                konten.Add(static_cast<DWORD>(m.GetKeyAt(i)));
    // The rows below read all twelve maps with one index, so each map needs the same accounts in
    // the same order. Adding 0 creates a missing account and leaves an existing sum as it is.
    for (CDWordMap& m : monate) {
        for (int i = 0; i < konten.GetSize(); ++i)
            m.Add(static_cast<int32_t>(konten.GetAt(i)), 0);
        m.SortByKey(true);
        if (p.m_kontengruppen)
            MergeKontoGruppen(m);
    }

    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < monate[0].GetCount(); ++i) {
        Zeile z;
        z.m_konto = monate[0].GetKeyAt(i);
        const CKontoInfo& konto = dir.GetAt(dir.FindIndex(z.m_konto));
        if (p.m_kontengruppen && !konto.m_gruppe.IsEmpty())
            z.m_text = konto.m_gruppe;
        else
            z.m_text.Format("%s %s", FormatKontonummer(z.m_konto).GetString(), konto.m_bezeichnung.GetString());
        for (int m = 0; m < 12; ++m) {
            z.m_monate[m] = monate[m].GetValueAt(i);
            z.m_summe += z.m_monate[m];
            m_summen[m] += z.m_monate[m];
        }
        // The last total adds up the row sums, so it equals the twelve month totals together.
        m_summen[12] += z.m_summe;
        m_zeilen.push_back(z);
    }
}

CString CMonateReport::GetHeading(int column)
{
    if (column == 0)
        return LoadStringId(205);
    if (column >= 1 && column <= 12)
        return GetMonthNameByIndex(column - 1);
    return column == 13 ? LoadStringId(513) : CString();
}

CString CMonateReport::GetCell(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_zeilen.size()))
        return CString();
    const Zeile& z = m_zeilen[row];
    if (column == 0)
        return z.m_text;
    if (column >= 1 && column <= 12)
        return z.m_monate[column - 1] != 0 ? FormatBetragGrouped(z.m_monate[column - 1]) : CString();
    return column == 13 ? FormatBetragGrouped(z.m_summe) : CString();
}

CString CMonateReport::GetTotalCell(int column) const
{
    return column >= 1 && column <= 13 ? FormatBetragGrouped(m_summen[column - 1]) : CString();
}
