/*
 * Sums the period's income taxed in other EU countries by country and rate, then writes it out
 * three ways: as rows of the report model, as lines of the MOSS file and as plain records in
 * m_zeilen. Build runs Compute itself, sorts the countries by code and works out the tax again
 * from the summed net amounts. Sums without a known country appear in red and count in the totals,
 * but get no line in the file.
 */
#include "evaluations/MossReport.h"

#include <algorithm>
#include <cstdlib>

#include "cashbook/Buchung.h"
#include "cashbook/Rounding.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/FilePath.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"

void CMossReport::Compute(const CReportParameter& p)
{
    // A new array for each run keeps the sums of an earlier period out of this one.
    m_summen = std::make_unique<EuSummeArray>();
    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        if (!p.m_zeitraum.Contains(b.m_datum))
            continue;
        info.Reset();
        b.GetInfo(0, info);
        if (info.m_umbuchung || info.m_privat || info.m_art != 1 || !info.m_euAnderesLand)
            continue;
        // Negative country indexes share the one slot kOhneLand, so these bookings still reach the
        // report.
        m_summen->Add(b.m_euLand < 0 ? kOhneLand : b.m_euLand, info.m_ustSatz, info.m_netto, info.m_ust);
    }
}

void CMossReport::Build(const CReportParameter& p, CReportModel& model)
{
    model.Clear();
    model.m_columnColors.RemoveAll();
    for (int i = 0; i < 4; ++i)
        model.m_columnColors.Add(RGB(255, 255, 255));
    Compute(p);
    model.m_alignments.RemoveAll();
    for (int a : {0, 1, 2, 2, 2, 0})
        model.m_alignments.Add(a);
    model.m_stretchColumn = 5;
    m_zeilen.clear();
    m_netto = m_ust = 0;

    m_printTitle.Format("<h1>%s - %s    (%s)\n\n\n\n", LoadStringId(440).GetString(),
                        p.m_zeitraum.GetCaption().GetString(), GetCurrentDataFileBase().GetString());

    model.AddRow(" ");
    CString row;
    row.Format("<h1><blue>%s\t\t<h1><blue>%s (%s)\t<h1><blue>%s%%\t<h1><blue>%s\t ", LoadStringId(439).GetString(),
               LoadStringId(173).GetString(), LoadStringId(374).GetString(), LoadStringId(375).GetString(),
               LoadStringId(375).GetString());
    model.AddRow(row);
    model.AddRow("<line>");
    model.AddRow("");

    m_mossLines.RemoveAll();
    m_mossLines.Add("#v1.0");
    m_mossLines.Add("\"Land des Verbrauchs\",\"Umsatzsteuertyp\",\"Umsatzsteuersatz\","
                    "\"Steuerbemessungsgrundlage,Nettobetrag\",\"Umsatzsteuerbetrag\"");

    // Countries by their code; those without a country come first.
    EuLandArray& laender = GetEuLandArray();
    // The country table is loaded on first need, because the codes are looked up right below.
    if (laender.GetSize() == 0)
        laender.Load();
    CNameValueList order;
    for (int i = 0; i < m_summen->GetSize(); ++i) {
        const int32_t index = m_summen->GetAt(i).m_index;
        // The value stored with each code is the position in m_summen, which leads back to the
        // sums after sorting. Bookings without a country get an empty code and so sort to the
        // front.
        order.Add(index == kOhneLand ? "" : laender.FindById(index).m_code.GetString(), i);
    }
    order.SortByName();

    for (int o = 0; o < order.GetCount(); ++o) {
        const EuSumme& summe = m_summen->GetAt(order.GetValueAt(o));
        const bool known = summe.m_index >= 0 && summe.m_index < EuLandArray::kCountries;
        CString name, code, prefix;
        int32_t standard = 0, reduced = 0;
        if (known) {
            const EuItem& land = laender.FindById(summe.m_index);
            name = land.m_name;
            code = land.m_code;
            standard = land.m_standard;
            reduced = land.m_ermaessigt;
        } else {
            name = LoadStringId(167);
            code = "-";
            prefix = "<red>";
        }
        // The row's number packs country and rate together as rate + c * 16384, which stays
        // separable while the rate is below 16384. Having no country gives c = 1 and index 5 gives
        // 7, so rate 1900 there becomes 1900 + 114688 = 116588. c is never 0 for a country row;
        // the grand total below uses 11111 without a country part.
        const int32_t c = summe.m_index == kOhneLand ? 1 : summe.m_index + 2;
        int32_t netto = 0, ust = 0;
        // Rates from the highest down.
        CDWordMap raten = summe.m_netto;
        // raten is a copy, so sorting it leaves the order inside m_summen alone.
        raten.SortByKey(false);
        for (int k = 0; k < raten.GetCount(); ++k) {
            const int32_t r = raten.GetKeyAt(k), n = raten.GetValueAt(k);
            // The tax is rounded once per rate on the summed net, not per booking, so it can
            // differ slightly from the tax added up in Compute.
            const int32_t v = r == 0 ? 0 : ApplyRate(n, r);
            row.Format("%s%s\t%s\t%s\t%s\t%s\t ", prefix.GetString(), name.GetString(), code.GetString(),
                       FormatBetrag(n).GetString(), FormatBetragKurz(r, "%").GetString(), FormatBetrag(v).GetString());
            model.AddRow(row, r + c * 16384);
            if (known) {
                // A rate counts as reduced when it lies nearer to the country's reduced rate than
                // to its standard rate. With 2100 and 1000, a rate of 1200 is REDUCED (200 against
                // 900) and 1600 is STANDARD (600 against 500). A tie, or a country with no reduced
                // rate, gives STANDARD.
                const bool reducedRate = reduced > 0 && std::abs(r - reduced) < std::abs(r - standard);
                CString line;
                line.Format("%s,%s,%s,%s,%s", code.GetString(), reducedRate ? "REDUCED" : "STANDARD",
                            FormatBetragPunkt(r).GetString(), FormatBetragPunkt(n).GetString(),
                            FormatBetragPunkt(v).GetString());
                m_mossLines.Add(line);
            }
            m_zeilen.push_back({summe.m_index, r, n, v});
            netto += n;
            ust += v;
        }
        // A subtotal is added only from two rates up; with a single rate it would repeat the row
        // above.
        if (raten.GetCount() >= 2) {
            model.AddRow("\t\t<dotted>\t\t<dotted>\t");
            CString label;
            label.Format("%s %s", name.GetString(), LoadStringId(214).GetString());
            row.Format("%s%s\t%s\t%s\t \t%s\t ", prefix.GetString(), label.GetString(), "",
                       FormatBetrag(netto).GetString(), FormatBetrag(ust).GetString());
            model.AddRow(row, 11111 + c * 16384);
            model.AddRow(" ");
        } else {
            model.AddRow("");
        }
        // The grand totals add the rounded amounts already shown, so they match the sum of the
        // rows.
        m_netto += netto;
        m_ust += ust;
    }
    if (order.GetCount() == 0) {
        model.AddRow(LoadStringId(172));
        model.AddRow("");
    }
    model.AddRow("<line>");
    model.AddRow("");
    row.Format("<h1>%s\t \t<h1>%s\t \t<h1>%s", LoadStringId(349).GetString(), FormatBetrag(m_netto).GetString(),
               FormatBetrag(m_ust).GetString());
    model.AddRow(row, 11111);
    for (int i = 0; i < 3; ++i)
        model.AddRow("");
    model.AddRow("<small><gray>" + FormatWaehrungHinweis(441));
    row.Format("<small><gray>%s - %s", FormatDatum(p.m_zeitraum.GetFrom()).GetString(),
               FormatDatum(p.m_zeitraum.GetTo()).GetString());
    model.AddRow(row);
    model.AddRow("");
}

CString GetMossFileName(const CString& dataFile, const CString& caption)
{
    // Only the part before the first dot is kept: "Kasse.2020.dat" yields a name starting with
    // "Kasse-moss-".
    const CTokenList parts(GetFileNamePart(dataFile), ".");
    return parts.GetAt(0) + "-moss-" + MakeSafeName(caption) + ".csv";
}
