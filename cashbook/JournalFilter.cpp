/*
 * Decides which bookings the journal shows behind a figure, from criteria held in one instance
 * that the whole process shares. Reset puts each criterion at a value that Matches skips; Matches
 * then rejects a booking at the first active criterion it fails, so the criteria combine with
 * "and". Values set for one list stay in force for the next until they are overwritten or Reset
 * runs.
 */
#include "cashbook/JournalFilter.h"

#include <cstdlib>

#include "cashbook/Buchung.h"
#include "cashbook/BuchungSuche.h"

void CJournalFilter::Reset()
{
    // Each value must be one that Matches treats as "any". The country needs -2 for that, because
    // -1 already selects bookings without a country.
    m_titel.Empty();
    m_konten.RemoveAll();
    m_ohneKonten.RemoveAll();
    m_art = 0;
    m_euLand = -2;
    m_ustSatz = -1;
    m_zeitraum.InitDMY(0, 0, 0, 0, 0, 0);
    m_umbuchung = -1;
    m_privat = -1;
    m_buchungen.RemoveAll();
    m_markierung = -1;
    m_ausserhalb = 0;
    m_mitDokument = 0;
    m_ohneDokument = 0;
    m_betrag = 0;
}

bool CJournalFilter::Matches(const CBuchung& b) const
{
    if (m_euLand >= -1 && b.m_euLand != m_euLand)
        return false;
    if (m_ustSatz >= 0 && b.m_ustSatz != m_ustSatz)
        return false;
    const DWORD fin = static_cast<DWORD>(b.m_finanzkonto);
    const DWORD other = static_cast<DWORD>(b.m_gegenkonto);
    // One side of the booking is enough here, and also for the exclusion below, so an account in
    // both lists is left out.
    if (m_konten.GetSize() > 0 && m_konten.Find(other) < 0 && m_konten.Find(fin) < 0)
        return false;
    if (m_ohneKonten.GetSize() > 0 && (m_ohneKonten.Find(other) >= 0 || m_ohneKonten.Find(fin) >= 0))
        return false;
    if (IsZeitraumAktiv()) {
        const bool inside = m_zeitraum.Contains(b.m_datum);
        // A booking without a date counts as neither inside nor outside: the reversed test rejects
        // it too.
        if (m_ausserhalb ? (!b.m_datum.IsSet() || inside) : !inside)
            return false;
    }
    if (m_buchungen.GetSize() > 0 && m_buchungen.Find(b.GetId()) < 0)
        return false;
    if (m_art != 0 && GetSuchArt(b) != m_art)
        return false;
    if (m_umbuchung >= 0 || m_privat >= 0) {
        CBuchungInfo info;
        b.GetInfo(0, info);
        if (m_umbuchung >= 0 && (info.m_umbuchung != 0) != (m_umbuchung != 0))
            return false;
        if (m_privat >= 0 && (info.m_privat != 0) != (m_privat != 0))
            return false;
    }
    if (m_markierung == 0 && b.m_markierung != 0)
        return false;
    if (m_markierung == 5 && b.m_markierung == 0)
        return false;
    if (m_markierung >= 1 && m_markierung <= 4 && b.m_markierung != m_markierung)
        return false;
    if (m_mitDokument && b.m_dokument.IsEmpty())
        return false;
    if (m_ohneDokument && !b.m_dokument.IsEmpty())
        return false;
    // Signs are ignored, so a filter amount of -5000 also finds 5000.
    if (m_betrag != 0 && std::abs(b.m_betrag) != std::abs(m_betrag))
        return false;
    return true;
}

CJournalFilter& GetJournalFilter()
{
    static CJournalFilter filter;
    return filter;
}
