/*
 * Builds a profit and loss report: income, expenses and private amounts per account for one
 * period, on request beside the matching period a year earlier. Build calls Compute first, which
 * reads through the stored bookings once and fills maps keyed by account number, with index 0 for
 * the current and 1 for the earlier period. Build then turns the maps into rows of the
 * CReportModel, section by section, and stores the sums in members as it goes. Later sections read
 * those sums, so the order of the steps matters.
 */
#include "evaluations/GuvReport.h"

#include "cashbook/Buchung.h"
#include "cashbook/Rounding.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"

void CGuvReport::Compute(const CReportParameter& p)
{
    for (int y = 0; y < 2; ++y) {
        m_einnahmen[y].RemoveAll();
        m_ausgaben[y].RemoveAll();
        m_privatEinnahmen[y].RemoveAll();
        m_privatAusgaben[y].RemoveAll();
        m_ustEinnahmen[y] = m_vorsteuer[y] = 0;
    }
    m_vorjahr = GetVorjahresZeitraum(p.m_zeitraum, false);

    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        int y;
        // The current period is tested first, so a date that lies in both periods counts once, for
        // the current one.
        if (p.m_zeitraum.Contains(b.m_datum))
            y = kAktuell;
        else if (p.m_vorjahr && m_vorjahr.Contains(b.m_datum))
            y = kVorjahr;
        else
            continue;
        info.Reset();
        b.GetInfo(0, info);
        if (info.m_umbuchung || p.m_ohneKonten.Find(static_cast<DWORD>(info.m_gegenkonto)) >= 0)
            continue;
        const int32_t konto = info.m_gegenkonto;
        // Tax that comes on top of the amount is owed and deductible at once, so it enters both
        // VAT totals. An expense with m_netto -100000 and m_ust -19000 adds 190,00 to each, and
        // the two cancel out in the operating result.
        const bool euErwerb = info.m_ustAufschlag && info.m_ustSatz != 0;
        // Private bookings count net only; their VAT enters neither total.
        if (info.m_privat) {
            if (info.m_art == 1)
                m_privatEinnahmen[y].Add(konto, info.m_netto);
            else if (info.m_art == 2)
                m_privatAusgaben[y].Add(konto, -info.m_netto);
        } else if (info.m_art == 1) {
            m_einnahmen[y].Add(konto, info.m_netto);
            m_ustEinnahmen[y] += info.m_ust;
            if (euErwerb)
                m_vorsteuer[y] += info.m_ust;
        } else if (info.m_art == 2) {
            // Expenses arrive negative and are kept positive: -5000 adds 50,00, and a refund with
            // a positive net lowers the account's figure.
            m_ausgaben[y].Add(konto, -info.m_netto);
            m_vorsteuer[y] -= info.m_ust;
            if (euErwerb)
                m_ustEinnahmen[y] -= info.m_ust;
        }
        if (y == kVorjahr) {
            // Every account of either year gets a row.
            CDWordMap* current = info.m_privat ? (info.m_art == 1 ? &m_privatEinnahmen[0] : &m_privatAusgaben[0])
                                               : (info.m_art == 1 ? &m_einnahmen[0] : &m_ausgaben[0]);
            // AddFigureRows walks the current map only. An account booked just in the earlier
            // period therefore gets a zero entry there; adding 0 to an existing entry changes
            // nothing.
            if (info.m_art == 1 || info.m_art == 2)
                current->Add(konto, 0);
        }
    }
    for (int y = 0; y < 2; ++y) {
        m_einnahmen[y].SortByKey(true);
        m_ausgaben[y].SortByKey(true);
        m_privatEinnahmen[y].SortByKey(true);
        m_privatAusgaben[y].SortByKey(true);
    }
}

void CGuvReport::AddGuvRow(CReportModel& model, const CReportParameter& p, int32_t konto, const CString& label,
                           int32_t current, int32_t previous, bool group, bool bold) const
{
    CString text = label;
    if (text.IsEmpty())
        text = FormatReportKonto(konto);
    const CString c = FormatBetrag(current);
    CString row;
    if (p.m_vorjahr) {
        // A missing percentage counts as 0, and 0 leaves the cell empty.
        const int32_t h = PercentAgainst(current, previous).value_or(0);
        CString change;
        if (h > 0)
            change = "<gray>+" + FormatBetragGrouped(h, "%");
        else if (h < 0)
            change = "<gray>" + FormatBetragGrouped(h, "%");
        // A bold total shows an earlier figure of 0 as a number, an ordinary row leaves it blank.
        if (bold)
            row.Format("<b>%s\t<b>%s\t \t<b>%s\t<b>%s", text.GetString(), c.GetString(),
                       FormatBetrag(previous).GetString(), change.GetString());
        else
            row.Format("%s\t%s\t \t%s\t%s", text.GetString(), c.GetString(),
                       previous != 0 ? FormatBetrag(previous).GetString() : "", change.GetString());
    } else {
        row.Format(bold ? "<b>%s\t<b>%s\t \t \t " : "%s\t%s\t \t \t ", text.GetString(), c.GetString());
    }
    // The row's number carries the account in the upper bits and the group mark in the lowest:
    // account 4200 gives 8400, a group led by it 8401. Rows that pass konto 0, such as totals, get
    // 0.
    model.AddRow(row, konto * 2 + (group ? 1 : 0));
}

void CGuvReport::AddSeparator(CReportModel& model, const CReportParameter& p) const
{
    model.AddRow(p.m_vorjahr ? "\t<dotted>\t\t<dotted>" : "\t<dotted>\t\t ");
}

void CGuvReport::AddSection(CReportModel& model, const CReportParameter& p, int index, UINT defaultHeading) const
{
    const CString own = p.m_guvUeberschrift[index];
    CString row;
    // \p index counts from 0, the printed number from 1. The string from LoadStringId lives until
    // the end of the statement, so its pointer is still valid inside Format.
    row.Format("<h1><blue>%d. %s", index + 1, own.IsEmpty() ? LoadStringId(defaultHeading).GetString() : own.GetString());
    model.AddRow(row);
}

// With groups, \p current is already merged under each group's first account while \p previous
// still holds single accounts. If a group has accounts 4910 and 4930 with 20,00 and 30,00 in the
// earlier period, its one row shows 50,00 as the earlier figure.
void CGuvReport::AddFigureRows(CReportModel& model, const CReportParameter& p, const CDWordMap& current,
                               const CDWordMap& previous, bool groups) const
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < current.GetCount(); ++i) {
        const int32_t konto = current.GetKeyAt(i);
        CString label;
        if (groups)
            label = dir.GetAt(dir.FindIndex(konto)).m_gruppe;
        int32_t before = 0;
        // No label means no grouping or an account with an empty group name; the earlier figure is
        // then looked up by account number.
        if (label.IsEmpty()) {
            for (int j = 0; j < previous.GetCount(); ++j)
                if (previous.GetKeyAt(j) == konto)
                    before = previous.GetValueAt(j);
        } else {
            // The group's first account may differ between the years: the
            // previous figure is that of every account of the group.
            for (int j = 0; j < previous.GetCount(); ++j)
                if (dir.GetAt(dir.FindIndex(previous.GetKeyAt(j))).m_gruppe.CompareNoCase(label) == 0)
                    before += previous.GetValueAt(j);
        }
        AddGuvRow(model, p, konto, label, current.GetValueAt(i), before, !label.IsEmpty(), false);
    }
}

void CGuvReport::Build(const CReportParameter& p, CReportModel& model)
{
    Compute(p);
    model.Clear();
    model.m_stretchColumn = 0;
    model.m_alignments.RemoveAll();
    for (int a : {0, 2, 2, 2, 2})
        model.m_alignments.Add(a);
    model.m_columnColors.RemoveAll();
    for (COLORREF c : {RGB(255, 255, 255), RGB(225, 240, 255), RGB(255, 255, 255), RGB(255, 255, 255)})
        model.m_columnColors.Add(c);

    const CString caption = p.m_zeitraum.GetCaption();
    m_printTitle.Format("<fill><h1><blue>%s %s  (%s)\n<fill>\n<fill>", LoadStringId(396).GetString(),
                        caption.GetString(), GetCurrentDataFileBase().GetString());
    model.AddRow("<fill>");
    CString row;
    if (!p.m_vorjahr) {
        row.Format("\t<fill>%s\t\t ", caption.GetString());
        model.AddRow(row);
    } else {
        const CString before = m_vorjahr.GetCaption();
        if (caption.Find('-') < 0 && before.Find('-') < 0) {
            row.Format("\t<fill>%s\t\t%s", caption.GetString(), before.GetString());
            model.AddRow(row);
        } else {
            // If either caption is a range, both are set over two lines: "Januar - Juni" becomes
            // "Januar" above "-Juni". A caption without a dash has no second piece, and the test
            // for an empty piece keeps a lone "-" out of its column.
            const CTokenList a(caption, "-"), b(before, "-");
            for (int piece = 0; piece < 2; ++piece) {
                CString x = a.GetAt(piece), y = b.GetAt(piece);
                x.Trim(' ');
                y.Trim(' ');
                if (piece == 1) {
                    if (!x.IsEmpty())
                        x = "-" + x;
                    if (!y.IsEmpty())
                        y = "-" + y;
                }
                row.Format("\t<fill>%s\t\t%s", x.GetString(), y.GetString());
                model.AddRow(row);
            }
        }
    }
    model.AddRow("<fill>");

    // Rows per account, or per account group under the group's first account.
    CDWordMap ein = m_einnahmen[kAktuell], aus = m_ausgaben[kAktuell];
    CDWordMap pein = m_privatEinnahmen[kAktuell], paus = m_privatAusgaben[kAktuell];
    // Merging works on copies; the members keep single accounts, which the sums below are formed
    // from.
    if (p.m_kontengruppen)
        for (CDWordMap* m : {&ein, &aus, &pein, &paus})
            MergeKontoGruppen(*m);
    // Unless both switches are on, VAT is neither shown nor added, and the sums stay net.
    const bool ustZeilen = p.m_ust && p.m_guvUst;
    const CString summe = LoadStringId(214);

    // 1. Income
    AddSection(model, p, 0, 387);
    AddFigureRows(model, p, ein, m_einnahmen[kVorjahr], p.m_kontengruppen);
    for (int y = 0; y < 2; ++y)
        m_summeEinnahmen[y] = m_einnahmen[y].Sum();
    // The VAT shown as a row is also added to the sum, so the column adds up: 1.000,00 net and
    // 190,00 VAT give 1.190,00.
    if (ustZeilen) {
        AddGuvRow(model, p, 0, LoadStringId(388), m_ustEinnahmen[0], m_ustEinnahmen[1], false, false);
        for (int y = 0; y < 2; ++y)
            m_summeEinnahmen[y] += m_ustEinnahmen[y];
    }
    model.AddRow("");
    AddSeparator(model, p);
    AddGuvRow(model, p, 0, summe, m_summeEinnahmen[0], m_summeEinnahmen[1], false, true);
    for (int i = 0; i < 3; ++i)
        model.AddRow("");

    // 2. Expenses
    AddSection(model, p, 1, 390);
    AddFigureRows(model, p, aus, m_ausgaben[kVorjahr], p.m_kontengruppen);
    for (int y = 0; y < 2; ++y)
        m_summeAusgaben[y] = m_ausgaben[y].Sum();
    if (ustZeilen) {
        AddGuvRow(model, p, 0, LoadStringId(389), m_vorsteuer[0], m_vorsteuer[1], false, false);
        for (int y = 0; y < 2; ++y)
            m_summeAusgaben[y] += m_vorsteuer[y];
    }
    model.AddRow("");
    AddSeparator(model, p);
    AddGuvRow(model, p, 0, summe, m_summeAusgaben[0], m_summeAusgaben[1], false, true);
    for (int i = 0; i < 3; ++i)
        model.AddRow("");

    // 3. Operating result
    for (int y = 0; y < 2; ++y)
        m_ergebnis[y] = m_summeEinnahmen[y] - m_summeAusgaben[y];
    AddSection(model, p, 2, 391);
    AddGuvRow(model, p, 0, LoadStringId(173), m_summeEinnahmen[0], m_summeEinnahmen[1], false, false);
    // Shown with its sign turned, so that the rows add up to the result: 1.190,00 and -595,00 give
    // 595,00.
    AddGuvRow(model, p, 0, LoadStringId(174), -m_summeAusgaben[0], -m_summeAusgaben[1], false, false);
    AddSeparator(model, p);
    AddGuvRow(model, p, 0, LoadStringId(392), m_ergebnis[0], m_ergebnis[1], false, true);
    for (int i = 0; i < 3; ++i)
        model.AddRow("");

    // Filled even when the private sections are not printed, so m_gesamtergebnis is set after each
    // Build.
    for (int y = 0; y < 2; ++y) {
        m_summePrivatEinnahmen[y] = m_privatEinnahmen[y].Sum();
        m_summePrivatAusgaben[y] = m_privatAusgaben[y].Sum();
        m_gesamtergebnis[y] = m_ergebnis[y] + m_summePrivatEinnahmen[y] - m_summePrivatAusgaben[y];
    }
    if (p.m_guvPrivat) {
        // 4. and 5. Private income and expenses
        const struct { int index; UINT heading; const CDWordMap* current; const CDWordMap* previous; int32_t* sums; }
            kPrivat[] = {
                {3, 393, &pein, &m_privatEinnahmen[kVorjahr], m_summePrivatEinnahmen},
                {4, 394, &paus, &m_privatAusgaben[kVorjahr], m_summePrivatAusgaben},
            };
        // The entries point to the local copies for the current period, merged if groups are on,
        // and to the unmerged members for the earlier one, as AddFigureRows expects.
        for (const auto& s : kPrivat) {
            AddSection(model, p, s.index, s.heading);
            AddFigureRows(model, p, *s.current, *s.previous, p.m_kontengruppen);
            // An empty section drops the blank line and the separator but still prints its sum
            // row.
            if (s.current->GetCount() > 0) {
                model.AddRow("");
                AddSeparator(model, p);
            }
            AddGuvRow(model, p, 0, summe, s.sums[0], s.sums[1], false, true);
            for (int i = 0; i < 3; ++i)
                model.AddRow("");
        }
        // 6. Overall result
        AddSection(model, p, 5, 395);
        AddGuvRow(model, p, 0, LoadStringId(391), m_ergebnis[0], m_ergebnis[1], false, false);
        AddGuvRow(model, p, 0, LoadStringId(393), m_summePrivatEinnahmen[0], m_summePrivatEinnahmen[1], false, false);
        AddGuvRow(model, p, 0, LoadStringId(394), -m_summePrivatAusgaben[0], -m_summePrivatAusgaben[1], false, false);
        model.AddRow("");
        AddSeparator(model, p);
        AddGuvRow(model, p, 0, LoadStringId(395), m_gesamtergebnis[0], m_gesamtergebnis[1], false, true);
        for (int i = 0; i < 3; ++i)
            model.AddRow("");
    }
    model.AddRow("");
    model.AddRow("");
    for (int i = 0; i < 3; ++i)
        model.AddRow("<fill>");
    model.AddRow("<fill><small><gray>" + FormatWaehrungHinweis(151));
    model.AddRow("<fill>");
    model.AddRow("<fill>");
}
