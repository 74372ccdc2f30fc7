#pragma once
// CBuchungKarte: what the booking card shows of one booking, worked out
// without a window: every control's mark-up text and the whole card as one
// mark-up text for printing.
#include <cstdint>

#include "platform/CString.h"

struct CBuchungInfo;

struct CBuchungKarte {
    CString m_datum;        ///< long date
    CString m_konto;        ///< "<h1>number name</h1>" of the seen-from account
    int32_t m_kontoSymbol = -1;
    CString m_art;          ///< "Einnahmen" or "Ausgaben"
    CString m_betrag;       ///< "<h1>...</h1>", red when negative as shown
    CString m_ustSatz;      ///< "USt. 19 %"
    CString m_ust;
    CString m_netto;
    CString m_gegenkonto;   ///< "<h1>number name</h1>" of the other account
    int32_t m_gegenSymbol = -1;
    CString m_text;         ///< the text's lines, then the VAT id or EU country
    CString m_druckText;    ///< all of the above, lines joined by "<br>"

    /// Fills every text from \p info. Accounts missing from the directory
    /// show their number and an empty name.
    void Build(const CBuchungInfo& info);
};
