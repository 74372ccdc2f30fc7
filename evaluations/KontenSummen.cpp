/*
 * Sums the bookings per account and lays the sums out as report rows and CSV lines. Compute has to
 * run first, as it fills the tables and both periods; BuildColumns then fixes the column list, and
 * BuildReport walks that list for the headings, the account lines and the total. The tables keep
 * their contents between these calls, so the page can be rebuilt in another kind, or net instead
 * of gross, without reading the bookings again. Within a row the columns are evaluated from left
 * to right, and the change columns use the values read before them.
 */
#include "evaluations/KontenSummen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cashbook/Buchung.h"
#include "cashbook/Rounding.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"

// One pass sorts each booking by date: before the period it moves only the balance, inside the
// period it feeds the turnover and money-flow tables, and in the previous-year period it also
// feeds the comparison tables. The two account filters act on turnover and comparison, not on
// balances or money flows.
void CKontenSummen::Compute(const CZeitraum& zeitraum, int32_t finanzkonto, const CMyDWordArray& ohneKonten)
{
    // The sums below are built by adding, so figures left over from an earlier call would be
    // counted again.
    for (CDWordMap* m : {&m_einnahmen, &m_ausgaben, &m_ust, &m_vst, &m_einnahmenNetto, &m_ausgabenNetto, &m_saldo,
                         &m_vorjahrEinnahmen, &m_vorjahrAusgaben, &m_vorjahrEinnahmenNetto, &m_vorjahrAusgabenNetto,
                         &m_zugang, &m_abgang})
        m->RemoveAll();
    m_zeitraum = zeitraum;
    m_vorjahr = GetVorjahresZeitraum(zeitraum, true);

    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    dir.Reload();
    // The balance starts from the opening balance of each account in the directory, which was
    // reloaded just above; bookings are added on top of it.
    for (int i = 0; i < dir.GetCount(); ++i)
        m_saldo.Add(dir.GetAt(i).m_nummer, dir.GetAt(i).m_anfangsbestand);

    const CDatum start = zeitraum.GetFrom();
    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        info.Reset();
        b.GetInfo(finanzkonto, info);
        const int32_t own = info.m_konto, other = info.m_gegenkonto;
        // With one finance account chosen, a booking is taken when that account stands on either
        // side of it, so a transfer into the account is found as well as one out of it.
        const bool taken = finanzkonto == 0 || finanzkonto == b.m_finanzkonto || finanzkonto == b.m_gegenkonto;
        // Transfers between own accounts are neither income nor expense when all accounts are
        // viewed together, so they count only if a single finance account is selected. The
        // exclusion list is checked against the contra account stored in the booking, not against
        // the one GetInfo reports.
        const bool counted = ohneKonten.Find(static_cast<DWORD>(b.m_gegenkonto)) < 0 &&
                             (!info.m_umbuchung || finanzkonto > 0);
        const bool inPeriod = zeitraum.Contains(b.m_datum);
        // Without a start date nothing lies before the period, and no balance is brought forward
        // from bookings. A transfer changes two balances: 5000 arriving on own is taken off other,
        // which leaves their total unchanged.
        if (start.IsSet() && b.m_datum.IsBefore(start)) {
            m_saldo.Add(own, info.m_brutto);
            if (info.m_umbuchung)
                m_saldo.Add(other, -info.m_brutto);
        } else if (inPeriod) {
            if (taken && counted) {
                // Kind 1 is added as it stands and kind 2 with its sign turned, which makes
                // expenses positive: a gross of -11900 with -1900 VAT and -10000 net is stored as
                // 11900, 1900 and 10000.
                if (info.m_art == 1) {
                    m_einnahmen.Add(other, info.m_brutto);
                    m_ust.Add(other, info.m_ust);
                    m_einnahmenNetto.Add(other, info.m_netto);
                    // For the surcharge case the same VAT is entered on both sides and cancels out
                    // when the two are set against each other. The gross sum of the opposite side
                    // gets 0, so it does not grow.
                    if (info.m_ustAufschlag) {
                        m_ausgaben.Add(other, 0);
                        m_vst.Add(other, info.m_ust);
                    }
                } else if (info.m_art == 2) {
                    m_ausgaben.Add(other, -info.m_brutto);
                    m_vst.Add(other, -info.m_ust);
                    m_ausgabenNetto.Add(other, -info.m_netto);
                    // The mirror of the case above: a VAT of -1900 gives 1900 in m_vst and 1900 in
                    // m_ust.
                    if (info.m_ustAufschlag) {
                        m_einnahmen.Add(other, 0);
                        m_ust.Add(other, -info.m_ust);
                    }
                }
            }
            // The money that moved, whatever the filters.
            if (info.m_art == 1) {
                // A transfer is entered twice, as money in on one account and as money out on the
                // other, so both accounts show the movement.
                m_zugang.Add(own, info.m_brutto);
                if (info.m_umbuchung)
                    m_abgang.Add(other, info.m_brutto);
            } else if (info.m_art == 2) {
                m_abgang.Add(own, -info.m_brutto);
                if (info.m_umbuchung)
                    m_zugang.Add(other, -info.m_brutto);
            }
        }
        // The previous year lies before the period: its bookings count for
        // the balance brought forward and for the comparison.
        if (!inPeriod && m_vorjahr.Contains(b.m_datum) && taken && counted) {
            // A booking that also lies in the current period is left out of the comparison by the
            // condition above, should the two periods overlap. The signs follow the same rule as
            // in the current period.
            if (info.m_art == 1) {
                m_vorjahrEinnahmen.Add(other, info.m_brutto);
                m_vorjahrEinnahmenNetto.Add(other, info.m_netto);
            } else if (info.m_art == 2) {
                m_vorjahrAusgaben.Add(other, -info.m_brutto);
                m_vorjahrAusgabenNetto.Add(other, -info.m_netto);
            }
        }
    }
    // Closing balance = balance brought forward + money in - money out. With 10000 brought
    // forward, 5000 in and 1200 out the result is 13800. This must wait until all bookings are
    // read, because the flows are complete only then.
    for (int i = 0; i < m_saldo.GetCount(); ++i) {
        const int32_t n = m_saldo.GetKeyAt(i);
        m_saldo.Add(n, m_zugang.Get(n) - m_abgang.Get(n));
    }
}

// The order of the ids is the order on the page and in the CSV lines. A value column has to stand
// before the change and percent columns that are worked out from it.
void CKontenSummen::BuildColumns(int art, bool ust, bool vorjahr, CReportModel& model)
{
    m_art = art;
    m_mitUst = ust;
    m_mitVorjahr = vorjahr;
    m_spalten.RemoveAll();
    auto add = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            m_spalten.Add(static_cast<DWORD>(id));
    };
    add({kSpalteKonto});
    switch (art) {
    case kSummenEinnahmen:
        // When VAT is off, an empty column takes its place, so the previous-year figure stays at
        // index 4, where the title row of BuildReport puts the previous year's caption.
        add({kSpalteEinnahmen, ust ? kSpalteUst : kSpalteLeer});
        if (vorjahr)
            add({kSpalteLeer, kSpalteVorjahrEinnahmen, kSpalteAenderung, kSpalteProzent});
        break;
    case kSummenAusgaben:
        add({kSpalteAusgaben, ust ? kSpalteVst : kSpalteLeer});
        if (vorjahr)
            add({kSpalteLeer, kSpalteVorjahrAusgaben, kSpalteAenderung, kSpalteProzent});
        break;
    case kSummenKomplett:
        add({kSpalteEinnahmen, kSpalteAusgaben});
        if (ust)
            add({kSpalteLeer, kSpalteUst, kSpalteVst});
        add({kSpalteLeer});
        break;
    default:
        add({kSpalteEinnahmen, kSpalteAusgaben, kSpalteLeer, kSpalteSaldo, kSpalteLeer});
        break;
    }
    model.m_alignments.RemoveAll();
    // The account column has alignment 0, all number columns 2.
    for (int i = 0; i < m_spalten.GetSize(); ++i)
        model.m_alignments.Add(i == 0 ? 0 : 2);
    // Indexed by the kind, in the order of SummenArt; an unknown kind falls back to the first
    // entry.
    static const struct { COLORREF column, frame, fill; } kColors[] = {
        {RGB(235, 255, 235), RGB(180, 235, 180), RGB(245, 255, 245)},
        {RGB(255, 235, 235), RGB(235, 180, 180), RGB(255, 245, 245)},
        {RGB(255, 255, 220), RGB(235, 235, 150), RGB(255, 255, 240)},
        {RGB(225, 240, 255), RGB(160, 190, 235), RGB(235, 245, 255)},
    };
    const auto& c = kColors[art >= 0 && art <= 3 ? art : 0];
    model.m_columnColors.RemoveAll();
    model.m_columnColors.Add(RGB(255, 255, 255));
    model.m_columnColors.Add(c.column);
    model.m_columnColors.Add(c.column);
    model.m_selectionFrame = c.frame;
    model.m_selectionFill = c.fill;
}

// Besides returning the value, this hands the income or expense figure back in current and its
// previous-year counterpart in previous, for the change columns further right. The other columns
// leave both untouched. For balances, the income and expense columns show money in and money out,
// and netto has no effect.
int32_t CKontenSummen::ValueOf(int spalte, int32_t konto, bool netto, int32_t& current, int32_t& previous)
{
    const bool salden = m_art == kSummenSalden;
    switch (spalte) {
    case kSpalteEinnahmen:
        return current = salden ? m_zugang.Get(konto) : (netto ? m_einnahmenNetto : m_einnahmen).Get(konto);
    case kSpalteAusgaben:
        return current = salden ? m_abgang.Get(konto) : (netto ? m_ausgabenNetto : m_ausgaben).Get(konto);
    case kSpalteUst:
        return m_ust.Get(konto);
    case kSpalteVst:
        return m_vst.Get(konto);
    case kSpalteVorjahrEinnahmen:
        return previous = (netto ? m_vorjahrEinnahmenNetto : m_vorjahrEinnahmen).Get(konto);
    case kSpalteVorjahrAusgaben:
        return previous = (netto ? m_vorjahrAusgabenNetto : m_vorjahrAusgaben).Get(konto);
    case kSpalteSaldo:
        return m_saldo.Get(konto);
    default:
        return 0;
    }
}

namespace {
/// \p text as one CSV field: quoted when it holds the separator, a quote
/// or a line break, so that a name like "Miete; Nebenkosten" keeps the
/// columns; inner quotes are doubled.
CString CsvField(const CString& text, const CString& trenner)
{
    const std::string s = text.GetString();
    // An empty separator has to be ruled out first: searching for an empty string succeeds at
    // position 0, and every field would be quoted.
    const bool quote = (!trenner.IsEmpty() && s.find(trenner.GetString()) != std::string::npos) ||
                       s.find_first_of("\"\r\n") != std::string::npos;
    if (!quote)
        return text;
    std::string out = "\"";
    // With a semicolon as separator, the text A;"B" becomes "A;""B""".
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return CString(out.c_str());
}

CString ChangeCell(int32_t d)
{
    return d > 0 ? "<green>+" + FormatBetragGrouped(d) : FormatBetrag(d);
}

// A change of 0 gives an empty cell; the CSV line still gets the number.
CString PercentCell(int32_t h)
{
    if (h > 0)
        return "<gray>+" + FormatBetragGrouped(h, "%");
    return h < 0 ? "<gray>" + FormatBetragGrouped(h, "%") : CString();
}
} // namespace

// Builds the display row and the CSV line side by side. They differ on purpose: the display leaves
// zeros blank and carries markup, while the CSV has plain figures.
void CKontenSummen::AddKontoRow(int32_t konto, bool netto, const CString& trenner, CReportModel& model)
{
    CString display, csv;
    int32_t current = 0, previous = 0;
    for (int i = 0; i < m_spalten.GetSize(); ++i) {
        const int spalte = static_cast<int>(m_spalten.GetAt(i));
        CString cell, field;
        if (spalte == kSpalteKonto) {
            const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
            // Numbers below 1 have no directory entry to look up and get a fixed text as their
            // name.
            const CString name = konto < 1 ? LoadStringId(167) : dir.GetAt(dir.FindIndex(konto)).m_bezeichnung;
            cell.Format("%s %s", FormatKontonummer(konto).GetString(), name.GetString());
            field = CsvField(FormatKontonummer(konto), trenner) + trenner + CsvField(name, trenner);
        } else if (spalte == kSpalteAenderung) {
            const int32_t d = current - previous;
            cell = ChangeCell(d);
            field = FormatBetragPlain(d);
        } else if (spalte == kSpalteProzent) {
            // Where PercentAgainst gives no result, both the cell and the CSV field stay empty.
            if (const std::optional<int32_t> h = PercentAgainst(current, previous)) {
                cell = PercentCell(*h);
                field = FormatBetragPlain(*h, "%");
            }
        } else if (spalte != kSpalteLeer) {
            const int32_t v = ValueOf(spalte, konto, netto, current, previous);
            // A balance of 0 is information and is printed; a 0 in the other value columns is left
            // blank.
            cell = spalte == kSpalteSaldo || v != 0 ? FormatBetrag(v) : CString();
            field = FormatBetragPlain(v);
        }
        if (i > 0) {
            display += "\t";
            csv += trenner;
        }
        display += cell;
        // The account field already consists of two quoted fields, number and name, joined by the
        // separator. Quoting it again would merge them into one and shift the columns against the
        // header.
        csv += spalte == kSpalteKonto ? field : CsvField(field, trenner);
    }
    model.AddRow(display, konto);
    m_csvLines.Add(csv);
}

// Change and percentage are worked out from the totals, not added up from the lines: totals of
// 15000 and 12000 give a change of 3000. The row goes to the page only, not into the CSV lines.
void CKontenSummen::AddSummeRow(const std::vector<int32_t>& konten, bool netto, CReportModel& model)
{
    CString display;
    int32_t current = 0, previous = 0;
    for (int i = 0; i < m_spalten.GetSize(); ++i) {
        const int spalte = static_cast<int>(m_spalten.GetAt(i));
        CString cell;
        if (spalte == kSpalteKonto) {
            cell = LoadStringId(168);
        } else if (spalte == kSpalteAenderung) {
            cell = ChangeCell(current - previous);
        } else if (spalte == kSpalteProzent) {
            if (const std::optional<int32_t> h = PercentAgainst(current, previous))
                cell = PercentCell(*h);
        } else if (spalte != kSpalteLeer) {
            // The sum of the lines shown: the balance kind lists the finance
            // accounts only, so the flows of other accounts stay out.
            int32_t sum = 0, c = 0, p = 0;
            // ValueOf overwrites c and p for each account, so they are thrown away and the
            // finished sum is kept as current or previous below.
            for (int32_t konto : konten)
                sum += ValueOf(spalte, konto, netto, c, p);
            if (spalte == kSpalteEinnahmen || spalte == kSpalteAusgaben)
                current = sum;
            else if (spalte == kSpalteVorjahrEinnahmen || spalte == kSpalteVorjahrAusgaben)
                previous = sum;
            cell = spalte == kSpalteSaldo || sum != 0 ? FormatBetrag(sum) : CString();
        }
        if (i > 0)
            display += "\t";
        display += "<b>" + cell;
    }
    model.AddRow(display);
}

void CKontenSummen::BuildReport(int art, bool netto, const CString& trenner, CReportModel& model)
{
    // ValueOf reads m_art to choose between turnover and money flows, so it must be set before the
    // first account row.
    m_art = art;
    model.Clear();
    m_csvLines.RemoveAll();

    const CString caption = m_zeitraum.GetCaption();
    CString row;
    // Tabs place the captions over their columns: the period over column 1 and, with a comparison,
    // the previous year over column 4. The first two-column form serves the kinds that have no
    // previous-year columns.
    if (art == kSummenKomplett || art == kSummenSalden)
        row.Format("<h1><blue>%s\t<h1><blue><2>%s\t", LoadStringId(art == kSummenKomplett ? 181 : 182).GetString(),
                   caption.GetString());
    else if (m_mitVorjahr)
        row.Format("<h1><blue>%s\t<h1><blue><2>%s\t\t\t<h1><blue><2>%s\t", LoadStringId(179 + art).GetString(),
                   caption.GetString(), m_vorjahr.GetCaption().GetString());
    else
        row.Format("<h1><blue>%s\t<h1><blue><2>%s\t", LoadStringId(179 + art).GetString(), caption.GetString());
    model.AddRow(row);
    model.AddRow("<dotted>");

    CString heading, header;
    for (int i = 0; i < m_spalten.GetSize(); ++i) {
        const int spalte = static_cast<int>(m_spalten.GetAt(i));
        const CString title = LoadStringId(4240 + spalte);
        if (i > 0) {
            heading += "\t";
            header += trenner;
        }
        heading += "<b>" + title;
        // The account column takes two header fields, number and name, to match what AddKontoRow
        // writes.
        header += spalte == kSpalteKonto ? CsvField(title, trenner) + trenner + CsvField(LoadStringId(184), trenner)
                                         : CsvField(title, trenner);
    }
    model.AddRow(heading);
    m_csvLines.Add(header);
    model.AddRow("<dotted>");
    model.AddRow("");

    // Which accounts get a line.
    CMyDWordArray konten;
    auto take = [&konten](const CDWordMap& m) {
        for (int i = 0; i < m.GetCount(); ++i)
            if (konten.Find(static_cast<DWORD>(m.GetKeyAt(i))) < 0)
                konten.Add(static_cast<DWORD>(m.GetKeyAt(i)));
    };
    // An account booked only in the previous year gets a line too, as its change to 0 belongs in
    // the comparison.
    if (art == kSummenEinnahmen || art == kSummenKomplett) {
        take(m_einnahmen);
        take(m_vorjahrEinnahmen);
    }
    if (art == kSummenAusgaben || art == kSummenKomplett) {
        take(m_ausgaben);
        take(m_vorjahrAusgaben);
    }
    // Balances are listed from the directory instead of the tables, so an account without movement
    // in the period appears as well.
    if (art == kSummenSalden) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        for (int i = 0; i < dir.GetCount(); ++i)
            if (dir.GetAt(i).m_art == 0 && konten.Find(static_cast<DWORD>(dir.GetAt(i).m_nummer)) < 0)
                konten.Add(static_cast<DWORD>(dir.GetAt(i).m_nummer));
    }
    // Signed order: account numbers are compared as numbers.
    std::vector<int32_t> sorted;
    // The array holds unsigned values: -5 is stored as 4294967291 and would sort last, but after
    // the cast it comes first.
    for (int i = 0; i < konten.GetSize(); ++i)
        sorted.push_back(static_cast<int32_t>(konten.GetAt(i)));
    std::sort(sorted.begin(), sorted.end());
    for (int32_t konto : sorted)
        AddKontoRow(konto, netto, trenner, model);
    if (sorted.empty())
        model.AddRow(LoadStringId(172));

    model.AddRow("");
    model.AddRow("<dotted>");
    // The total covers exactly the accounts listed above it; with none, it adds up to 0.
    AddSummeRow(sorted, netto, model);
    model.AddRow("");
    for (int i = 0; i < 4; ++i)
        model.AddRow("<fill>");
    // The net or gross note appears only together with the VAT columns; the balances have a note
    // of their own.
    if (art == kSummenSalden)
        model.AddRow("<fill><small><gray>" + LoadStringId(183));
    else if (m_mitUst)
        model.AddRow("<fill><small><gray>" + LoadStringId(netto ? 340 : 341));
    model.AddRow("<fill><small><gray>" + FormatWaehrungHinweis(151));
}
