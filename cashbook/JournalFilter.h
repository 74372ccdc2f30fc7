#pragma once
// CJournalFilter: the filter of the journal that reports open on the
// bookings behind a figure (accounts, kind, EU country, VAT rate, period,
// marks, documents, amount, or an explicit list of bookings). One
// process-wide instance.
#include <cstdint>

#include "foundation/MyArrays.h"
#include "foundation/Zeitraum.h"
#include "platform/CString.h"

class CBuchung;

class CJournalFilter {
public:
    CJournalFilter() { Reset(); }

    /// Clears the filter: every criterion "any", the period empty.
    void Reset();
    /// True when booking \p b passes the filter.
    bool Matches(const CBuchung& b) const;
    /// True when the period is tested (an open end or a start date).
    bool IsZeitraumAktiv() const { return m_zeitraum.IsOpenEnd() || m_zeitraum.GetFrom().IsSet(); }

    CString m_titel;
    CMyDWordArray m_konten;        // a booking must touch one of them (when not empty)
    CMyDWordArray m_ohneKonten;    // a booking touching one of them is left out
    int32_t m_art = 0;             // 0 any, 1 income, 2 expense
    int32_t m_euLand = -2;         // -2 any, -1 none, else that country
    int32_t m_ustSatz = -1;        // -1 any
    CZeitraum m_zeitraum;
    int32_t m_umbuchung = -1;      // -1 any, else the transfer flag must equal it
    int32_t m_privat = -1;         // -1 any, else the private flag must equal it
    CMyDWordArray m_buchungen;     // record ids; when not empty only these
    int32_t m_markierung = -1;     // -1 all, 0 unmarked, 5 any colour, 1..4 that colour
    BOOL m_ausserhalb = 0;         // the bookings outside the period instead
    BOOL m_mitDokument = 0;
    BOOL m_ohneDokument = 0;
    int32_t m_betrag = 0;          // 0 any, else the absolute amounts are equal
};

/// The process-wide journal filter.
CJournalFilter& GetJournalFilter();
