/*
 * Turns the stored bookings of a period into the rows of a report model, grouped by account, with
 * sums and totals. Build sets up the columns and calls Collect, which reads and filters the
 * bookings; AddBuchungInfo decides whether a booking belongs to this kind of report. Both leave
 * their result in m_konten and m_buchungen, so they must finish before Build walks the accounts
 * and writes rows through AddBuchungRow. A row is one string with tabs between its cells and tags
 * such as <b> inside them, so the tabs must match the column alignments that Build sets.
 */
#include "evaluations/BuchungsReport.h"

#include "cashbook/Buchung.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"

// A chosen account may stand on either side of a booking, and 0 lets all accounts pass. Bookings
// marked m_umbuchung count only when one account is chosen; otherwise they are left out.
void CBuchungsReport::Collect(int art, const CReportParameter& p)
{
    m_konten.RemoveAll();
    m_buchungen.RemoveAll();
    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        if (p.m_finanzkonto != 0 && p.m_finanzkonto != b.m_finanzkonto && p.m_finanzkonto != b.m_gegenkonto)
            continue;
        if (!p.m_zeitraum.Contains(b.m_datum))
            continue;
        info.Reset();
        b.GetInfo(p.m_finanzkonto, info);
        if (!info.m_umbuchung || p.m_finanzkonto > 0)
            AddBuchungInfo(art, info);
    }
    // Build shows the accounts in this order, and within an account the bookings in the order of
    // m_buchungen.
    m_konten.Sort();
    m_buchungen.SortByDatum();
}

void CBuchungsReport::AddBuchungInfo(int art, const CBuchungInfo& info)
{
    const DWORD konto = static_cast<DWORD>(info.m_gegenkonto);
    // In a one-sided report a booking of the wanted side goes in as it is and the method ends. The
    // complete report goes on: a purchase with m_ust 1900 and m_ustAufschlag set gets a second row
    // of -1900, and the two cancel in the VAT sum. In the income report the purchase itself is
    // skipped here, and its counter entry below is still added.
    if ((info.m_art == 1 && art != kReportAusgaben) || (info.m_art == 2 && art != kReportEinnahmen)) {
        if (m_konten.Find(konto) < 0)
            m_konten.Add(konto);
        m_buchungen.AddCopy(info);
        if (art != kReportKomplett)
            return;
    }
    // The VAT of an EU purchase is owed as well as deducted: the other side
    // gets a row of its VAT alone.
    if (info.m_ustAufschlag && info.m_ustSatz != 0) {
        CBuchungInfo gegen(info);
        gegen.m_brutto = 0;
        gegen.m_netto = 0;
        gegen.m_ust = -info.m_ust;
        if (m_konten.Find(konto) < 0)
            m_konten.Add(konto);
        m_buchungen.AddCopy(gegen);
    }
}

void CBuchungsReport::AddBuchungRow(const CBuchungInfo& b, bool ust, CReportModel& model) const
{
    CString text(b.m_volltext);
    text.Remove('\r');  // a line break of the text is "\r\n"; the rows break at "\n"
    CStringArray lines;
    WrapText(text, 35, lines, false);
    CString beleg;
    if (b.m_belegnummer > 0)
        beleg.Format("%d", b.m_belegnummer);
    CString row;
    // Zero amounts stay blank, so a counter entry with gross and net 0 shows its VAT alone.
    row.Format("%s\t%s\t%s\t%s", FormatDatum(b.m_datum).GetString(), beleg.GetString(), lines.GetAt(0).GetString(),
               b.m_brutto != 0 ? FormatBetrag(b.m_brutto).GetString() : "");
    if (ust) {
        row.AppendFormat("\t%s\t%s\t%s", b.m_ustSatz > 0 ? FormatBetragKurz(b.m_ustSatz, "%").GetString() : "",
                         b.m_ust != 0 ? FormatBetrag(b.m_ust).GetString() : "",
                         b.m_netto != 0 ? FormatBetrag(b.m_netto).GetString() : "");
    }
    model.AddRow(row);
    // Two leading tabs put the further lines in the third column, under the first line of the
    // text.
    for (int i = 1; i < lines.GetSize(); ++i)
        model.AddRow("\t\t" + lines.GetAt(i));
}

void CBuchungsReport::Build(int art, const CReportParameter& p, CReportModel& model)
{
    model.Clear();
    model.m_stretchColumn = 2;
    model.m_columnColors.RemoveAll();
    for (COLORREF c : {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(235, 255, 235)})
        model.m_columnColors.Add(c);
    model.m_alignments.RemoveAll();
    for (int a : {0, 1, 0, 2})
        model.m_alignments.Add(a);
    // One alignment per cell: four basic ones, and three for the rate, VAT and net that
    // AddBuchungRow appends.
    if (p.m_ust)
        for (int a : {1, 2, 2})
            model.m_alignments.Add(a);

    Collect(art, p);
    // These members keep the result of the last call, so a second Build must start them from zero.
    m_gruppen.clear();
    m_betrag = m_ust = m_netto = 0;

    // The kind is added to the string id, so art must stay within 0 to 2 (ids 173 to 175).
    m_printTitle.Format("<fill><h1><blue>%s %s  (%s)", LoadStringId(173 + art).GetString(),
                        p.m_zeitraum.GetCaption().GetString(), GetCurrentDataFileBase().GetString());
    if (p.m_finanzkonto > 0) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        m_printTitle.AppendFormat("\n<fill>%s %s %s", LoadStringId(177).GetString(),
                                  FormatKontonummer(p.m_finanzkonto).GetString(),
                                  dir.GetAt(dir.FindIndex(p.m_finanzkonto)).m_bezeichnung.GetString());
    }
    m_printTitle += "\n<fill>\n<fill>";

    model.AddRow(" ");
    CString heading = LoadStringId(169);
    if (p.m_ust)
        heading += "\t" + LoadStringId(170);
    heading.Replace("<b>", "<h1>");
    model.AddRow(heading);
    model.AddRow("<line>");
    model.AddRow("");

    const CString summe = LoadStringId(168);
    bool first = true;
    for (int k = 0; k < m_konten.GetSize(); ++k) {
        const int32_t konto = static_cast<int32_t>(m_konten.GetAt(k));
        // An excluded account was still collected; skipping it here keeps it out of the rows, of
        // m_gruppen and of the totals.
        if (p.m_ohneKonten.Find(static_cast<DWORD>(konto)) >= 0)
            continue;
        if (!first)
            model.AddRow("");
        first = false;
        model.AddRow("<h1><blue>" + FormatReportKonto(konto));
        Gruppe g;
        g.m_konto = konto;
        // Scans the whole list once per account, which keeps the date order inside each group.
        for (const CBuchungInfo& b : m_buchungen) {
            if (b.m_gegenkonto != konto)
                continue;
            AddBuchungRow(b, p.m_ust, model);
            g.m_betrag += b.m_brutto;
            g.m_ust += b.m_ust;
            g.m_netto += b.m_netto;
            ++g.m_buchungen;
        }
        CString row;
        if (p.m_ust) {
            model.AddRow("\t\t<dotted>\t<dotted>\t\t<dotted>\t<dotted>");
            // The double tab after the amount leaves the rate cell empty, since rates are not
            // summed.
            row.Format("\t\t%s\t%s\t\t%s\t%s", summe.GetString(), FormatBetrag(g.m_betrag).GetString(),
                       FormatBetrag(g.m_ust).GetString(), FormatBetrag(g.m_netto).GetString());
        } else {
            model.AddRow("\t\t<dotted>\t<dotted>");
            row.Format("\t\t%s\t%s\t ", summe.GetString(), FormatBetrag(g.m_betrag).GetString());
        }
        model.AddRow(row);
        m_betrag += g.m_betrag;
        m_ust += g.m_ust;
        m_netto += g.m_netto;
        m_gruppen.push_back(g);
    }
    if (m_konten.GetSize() == 0) {
        model.AddRow("");
        model.AddRow("\t\t" + LoadStringId(172));
    }
    model.AddRow("");
    model.AddRow("");
    model.AddRow("<line>");
    CString total;
    if (p.m_ust)
        total.Format("<b>%s\t\t\t<b>%s\t\t<b>%s\t<b>%s", LoadStringId(149).GetString(), FormatBetrag(m_betrag).GetString(),
                     FormatBetrag(m_ust).GetString(), FormatBetrag(m_netto).GetString());
    else
        total.Format("<b>%s\t\t\t<b>%s", LoadStringId(149).GetString(), FormatBetrag(m_betrag).GetString());
    model.AddRow(total);
    model.AddRow("");
    for (int i = 0; i < 3; ++i)
        model.AddRow("<fill>");
    model.AddRow("<fill><small><gray>" + FormatWaehrungHinweis(151));
    model.AddRow("<fill>");
    model.AddRow("<fill>");
}
