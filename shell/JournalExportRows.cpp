/*
 * Turns the rows of the journal list into the bookings an export writes, in list order. The list
 * supplies only record ids; the bookings themselves are read from the store and filtered by
 * period. Rows whose other account ReadJournalExportKonten found marked for merging are combined
 * into one collective booking, which stands at the place of the group's first row.
 */
#include "shell/JournalExportRows.h"

#include <algorithm>
#include <unordered_map>

#include "controls/NewListCtrl6.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "store/Konto.h"
#include "store/KontenVerzeichnis.h"

namespace {

constexpr UINT kSammelbuchung = 265;

bool Enthaelt(const std::vector<int32_t>& list, int32_t nummer)
{
    return std::find(list.begin(), list.end(), nummer) != list.end();
}

bool GleicheGruppe(const CBuchung& a, const CBuchung& b, bool euLandTrennt)
{
    return a.m_finanzkonto == b.m_finanzkonto && a.m_gegenkonto == b.m_gegenkonto && a.m_ustSatz == b.m_ustSatz &&
           (!euLandTrennt || a.m_euLand == b.m_euLand);
}

}  // namespace

bool JournalExportKonten::IsAutomatik(int32_t nummer) const { return Enthaelt(automatik, nummer); }

bool JournalExportKonten::IsZusammen(int32_t nummer) const { return Enthaelt(zusammen, nummer); }

JournalExportKonten ReadJournalExportKonten()
{
    JournalExportKonten t;
    CKontenVerzeichnis& verzeichnis = GetKontenVerzeichnis();
    // Besides filling the result, this rebuilds the shared account directory: emptied first so
    // that a second run does not add the accounts again, sorted once all are in.
    verzeichnis.RemoveAll();
    CKonto konto;
    while (konto.ReadNext()) {
        verzeichnis.Add(konto);
        if (konto.m_ersetzen && konto.m_ersatzNummer > 0)
            t.ersatz.Add(konto.m_nummer, konto.m_ersatzNummer);
        if (konto.m_datevAutomatik)
            t.automatik.push_back(konto.m_nummer);
        if (konto.m_zusammenfassen)
            t.zusammen.push_back(konto.m_nummer);
    }
    verzeichnis.Sort();
    return t;
}

std::vector<DWORD> GetJournalRowIds(const CNewListCtrl6& list)
{
    std::vector<DWORD> ids;
    const int rows = list.m_store.GetRowCount();
    ids.reserve(size_t(std::max(rows, 0)));
    for (int i = 0; i < rows; ++i)
        ids.push_back(DWORD(list.m_store.GetItemData(i)));
    return ids;
}

std::vector<CBuchung> CollectJournalExportRows(const CNewListCtrl6& list, const CZeitraum& zeitraum,
                                               const JournalExportKonten& konten, JournalExportArt art)
{
    return CollectJournalExportRows(GetJournalRowIds(list), zeitraum, konten, art);
}

std::vector<CBuchung> CollectJournalExportRows(const std::vector<DWORD>& ids, const CZeitraum& zeitraum,
                                               const JournalExportKonten& konten, JournalExportArt art)
{
    // The stored bookings of the period by record id; a row without one is left out.
    std::unordered_map<DWORD, CBuchung> gespeichert;
    CBuchung b;
    while (b.ReadNext())
        if (zeitraum.Contains(b.m_datum))
            gespeichert.emplace(b.GetId(), b);
    // These point into gespeichert, which must not lose entries from here on. A row without a
    // booking keeps its place as null, so zeilen and erledigt share one index.
    std::vector<const CBuchung*> zeilen;
    zeilen.reserve(ids.size());
    for (DWORD id : ids) {
        const auto it = gespeichert.find(id);
        zeilen.push_back(it == gespeichert.end() ? nullptr : &it->second);
    }

    std::vector<CBuchung> out;
    out.reserve(zeilen.size());
    std::vector<char> erledigt(zeilen.size(), 0);
    for (size_t i = 0; i < zeilen.size(); ++i) {
        if (erledigt[i] || !zeilen[i] || (!art.nullBetraege && zeilen[i]->m_betrag == 0))
            continue;
        CBuchung buchung = *zeilen[i];
        erledigt[i] = 1;
        if (konten.IsZusammen(buchung.m_gegenkonto)) {
            std::vector<size_t> gruppe;
            int64_t summe = buchung.m_betrag;
            // Only later rows are searched, since the earlier ones have had their turn. The sum is
            // formed before anything is changed because it decides whether to merge at all.
            for (size_t j = i + 1; j < zeilen.size(); ++j) {
                if (erledigt[j] || !zeilen[j] || !GleicheGruppe(buchung, *zeilen[j], art.euLandTrennt))
                    continue;
                summe += zeilen[j]->m_betrag;
                gruppe.push_back(j);
            }
            // A group that adds up to 0 is not merged: its first row goes out alone and the others
            // get their own turn. Amounts of 50, 30 and -80 come out as 50 and a collective -50.
            if (summe != 0 && !gruppe.empty()) {
                CDatum letztes = buchung.m_datum;
                for (size_t j : gruppe) {
                    buchung.m_betrag += zeilen[j]->m_betrag;
                    erledigt[j] = 1;
                    // The collective booking takes the latest date of the group; if the first row
                    // has no stored day, its own date stays.
                    if (buchung.m_datum.GetStoredDay() > 0 && letztes < zeilen[j]->m_datum)
                        letztes = zeilen[j]->m_datum;
                }
                // Keeps the day within the month: a stored day of 31 in April becomes 30.
                const int tag =
                    std::min(letztes.GetStoredDay(), CDatum::MonthLength(letztes.GetMonth(), letztes.GetYear()));
                buchung.m_datum = CDatum(tag, letztes.GetMonth(), letztes.GetYear());
                // gruppe holds only the rows after the first, hence the 1 added to the count.
                FormatStringId(buchung.m_text, kSammelbuchung, int(gruppe.size()) + 1);
            }
        }
        out.push_back(std::move(buchung));
    }
    return out;
}
