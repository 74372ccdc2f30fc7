/*
 * Sums net and VAT amounts of a period's bookings by rate and lays them out as a report with a
 * closing balance. Compute reads the bookings once and files each under a pair of maps, net and
 * VAT, or under its country in m_euLaender. Build runs Compute first, then turns the tables into
 * tab-separated rows. The tables and totals are members and stay readable after Build; m_euLaender
 * is null until Compute has run.
 */
#include "evaluations/UstReport.h"

#include "cashbook/Buchung.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"

void CUstReport::Compute(const CReportParameter& p)
{
    // The object can be used for several reports; without emptying the maps, a second run would
    // add its bookings to the first run's sums.
    for (CDWordMap* m : {&m_einNetto, &m_einUst, &m_ausNetto, &m_ausUst, &m_euEinNetto, &m_euEinUst, &m_euAusNetto,
                         &m_euAusUst})
        m->RemoveAll();
    m_euLaender = std::make_unique<EuSummeArray>();

    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        if (!p.m_zeitraum.Contains(b.m_datum))
            continue;
        info.Reset();
        b.GetInfo(0, info);
        // Bookings with either flag enter no table, so they also stay out of the sums and the
        // balance.
        if (info.m_umbuchung || info.m_privat)
            continue;
        const int32_t r = info.m_ustSatz;
        // This test comes first, so income with both m_euAnderesLand and m_ustAufschlag goes to
        // the country table alone. An expense with m_euAnderesLand falls through to the branches
        // below.
        if (info.m_art == 1 && info.m_euAnderesLand) {
            m_euLaender->Add(b.m_euLand, r, info.m_netto, info.m_ust);
        } else if (info.m_ustAufschlag) {
            if (info.m_art == 1) {
                m_euEinNetto.Add(r, info.m_netto);
                m_euEinUst.Add(r, info.m_ust);
            } else if (info.m_art == 2) {
                // Expenses change sign: a net of -10000 is added as 10000, so the expense columns
                // show positive sums and the balance can subtract them. An expense booking with a
                // positive amount lowers the sum.
                m_euAusNetto.Add(r, -info.m_netto);
                m_euAusUst.Add(r, -info.m_ust);
            }
        } else if (info.m_art == 1) {
            m_einNetto.Add(r, info.m_netto);
            m_einUst.Add(r, info.m_ust);
        } else if (info.m_art == 2) {
            m_ausNetto.Add(r, -info.m_netto);
            m_ausUst.Add(r, -info.m_ust);
        }
    }
    // Only the net maps are walked by index for the rows. The VAT maps are read by rate through
    // Get, so their order does not matter.
    for (CDWordMap* m : {&m_einNetto, &m_ausNetto, &m_euEinNetto, &m_euAusNetto})
        m->SortByKey(false);
}

void CUstReport::Build(const CReportParameter& p, CReportModel& model)
{
    model.Clear();
    model.m_stretchColumn = 0;
    model.m_columnColors.RemoveAll();
    for (COLORREF c : {RGB(255, 255, 255), RGB(255, 235, 235), RGB(255, 255, 255), RGB(255, 255, 255)})
        model.m_columnColors.Add(c);
    // Has to run before any row is written, as all amounts below come from the maps it fills.
    Compute(p);
    model.Clear();
    model.m_alignments.RemoveAll();
    for (int a : {0, 1, 2, 2, 2, 2})
        model.m_alignments.Add(a);

    m_printTitle.Format("<fill><h1><blue>%s %s  (%s)\n<fill>\n<fill>", LoadStringId(373).GetString(),
                        p.m_zeitraum.GetCaption().GetString(), GetCurrentDataFileBase().GetString());

    auto rate = [](int32_t r) { return FormatBetragKurz(r, "%"); };
    auto money = [](int32_t v) { return FormatBetrag(v); };

    model.AddRow(" ");
    CString row;
    row.Format(" \t<b>%s\t<b>%s\t<b>%s\t<b>%s\t<b>%s", LoadStringId(382).GetString(), LoadStringId(173).GetString(),
               LoadStringId(174).GetString(), LoadStringId(375).GetString(), LoadStringId(376).GetString());
    row.Replace("<b>", "<h1>");
    model.AddRow(row);
    model.AddRow("<dotted>");
    model.AddRow("");

    const CString einnahmen = LoadStringId(173);
    for (int i = 0; i < m_einNetto.GetCount(); ++i) {
        const int32_t r = m_einNetto.GetKeyAt(i);
        row.Format("%s\t%s\t%s\t\t%s", einnahmen.GetString(), rate(r).GetString(),
                   money(m_einNetto.GetValueAt(i)).GetString(), money(m_einUst.Get(r)).GetString());
        // The row's number holds the rate in the upper 16 bits and the kind of row in the lower:
        // 0x301 and 0x302 for ordinary income and expenses, 0x101 and 0x102 for the EU tables. A
        // rate value of 19 gives 19 * 65536 + 0x301 = 0x130301.
        model.AddRow(row, r * 65536 + 0x301);
    }
    const int32_t steuerfrei = m_euEinNetto.Get(0);
    bool hasZero = false;
    // Looks for the key itself, so the row below rests on a sum really stored for rate 0.
    for (int i = 0; i < m_euEinNetto.GetCount(); ++i)
        hasZero = hasZero || m_euEinNetto.GetKeyAt(i) == 0;
    if (hasZero && steuerfrei != 0) {
        row.Format("%s\t\t%s", LoadStringId(379).GetString(), money(steuerfrei).GetString());
        model.AddRow(row, 0x101);
    }
    for (int i = 0; i < m_euEinNetto.GetCount(); ++i) {
        const int32_t r = m_euEinNetto.GetKeyAt(i);
        // Rate 0 was handled by the row above, which has no rate or VAT.
        if (r <= 0)
            continue;
        const CString vat = money(m_euEinUst.Get(r));
        row.Format("%s\t%s\t%s\t\t%s\t%s", LoadStringId(378).GetString(), rate(r).GetString(),
                   money(m_euEinNetto.GetValueAt(i)).GetString(), vat.GetString(), vat.GetString());
        model.AddRow(row, r * 65536 + 0x101);
    }
    for (int i = 0; i < 3; ++i)
        model.AddRow("");
    for (int i = 0; i < m_euAusNetto.GetCount(); ++i) {
        const int32_t r = m_euAusNetto.GetKeyAt(i);
        const CString vat = money(m_euAusUst.Get(r));
        // The same VAT fills both VAT columns, once as owed and once as deductible.
        row.Format("%s\t%s\t\t%s\t%s\t%s", LoadStringId(380).GetString(), rate(r).GetString(),
                   money(m_euAusNetto.GetValueAt(i)).GetString(), vat.GetString(), vat.GetString());
        model.AddRow(row, r * 65536 + 0x102);
    }
    const CString ausgaben = LoadStringId(174);
    for (int i = 0; i < m_ausNetto.GetCount(); ++i) {
        const int32_t r = m_ausNetto.GetKeyAt(i);
        row.Format("%s\t%s\t\t%s\t\t%s", ausgaben.GetString(), rate(r).GetString(),
                   money(m_ausNetto.GetValueAt(i)).GetString(), money(m_ausUst.Get(r)).GetString());
        model.AddRow(row, r * 65536 + 0x302);
    }
    // Counts rates, not amounts: a rate whose bookings cancel out to 0 still has its row and
    // suppresses this text. The country table has its own row further down.
    if (m_einNetto.GetCount() + m_ausNetto.GetCount() + m_euEinNetto.GetCount() + m_euAusNetto.GetCount() == 0) {
        model.AddRow(LoadStringId(172));
        model.AddRow("");
        model.AddRow("");
    }
    model.AddRow("");
    model.AddRow("<dotted>");
    model.AddRow("");

    m_summeEinnahmen = m_einNetto.Sum() + m_euEinNetto.Sum();
    m_summeAusgaben = m_ausNetto.Sum() + m_euAusNetto.Sum();
    m_summeUst = m_einUst.Sum() + m_euEinUst.Sum() + m_euAusUst.Sum();
    // The VAT of both EU tables is in this sum and in m_summeUst, so it cancels out in the
    // balance. With 1900 on ordinary income, 700 on ordinary expenses and 190 on EU expenses, 2090
    // - 890 leaves 1200, the same as 1900 - 700.
    m_summeVst = m_ausUst.Sum() + m_euEinUst.Sum() + m_euAusUst.Sum();
    row.Format("%s\t\t%s\t%s\t%s\t%s", LoadStringId(214).GetString(), money(m_summeEinnahmen).GetString(),
               money(m_summeAusgaben).GetString(), money(m_summeUst).GetString(), money(m_summeVst).GetString());
    model.AddRow(row);

    // Reset here because the loop below only adds, and is skipped when there are no countries.
    m_euLaenderNetto = m_euLaenderUst = 0;
    if (m_euLaender->GetSize() > 0) {
        for (const EuSumme& land : *m_euLaender) {
            m_euLaenderNetto += land.m_netto.Sum();
            m_euLaenderUst += land.m_steuer.Sum();
        }
        // One row for all countries and rates together. It comes after the sum row, and its
        // amounts enter neither that row nor the balance.
        row.Format("%s\t \t%s\t\t%s\t ", LoadStringId(440).GetString(), money(m_euLaenderNetto).GetString(),
                   money(m_euLaenderUst).GetString());
        model.AddRow(row, 11111 * 65536 + 0x201);
    }
    for (int i = 0; i < 4; ++i)
        model.AddRow("");

    m_zahllast = m_summeUst - m_summeVst;
    // A negative balance is shown in green without its sign, so -500 appears as 500. Zero takes
    // the red branch.
    if (m_zahllast < 0)
        row.Format("<h1><green>%s\t<h1><green>%s", LoadStringId(385).GetString(), money(-m_zahllast).GetString());
    else
        row.Format("<h1><red>%s\t<h1><red>%s", LoadStringId(384).GetString(), money(m_zahllast).GetString());
    model.AddRow(row);
    model.AddRow("");
    for (int i = 0; i < 3; ++i)
        model.AddRow("<fill>");
    model.AddRow("<fill><small><gray>" + FormatWaehrungHinweis(441));
    model.AddRow("<fill>");
    model.AddRow("<fill>");
}
