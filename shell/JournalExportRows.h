#pragma once
// What the journal's exports for the tax adviser share: the export options
// of the ledger accounts and the bookings of the journal list in its order,
// with the bookings of a merge account gathered into collective bookings.
#include <cstdint>
#include <vector>

#include "cashbook/Buchung.h"
#include "evaluations/DatevExport.h"

class CNewListCtrl6;
class CZeitraum;

/// The accounts' export options.
struct JournalExportKonten {
    CDatevKontoMap ersatz;             ///< exported under another number
    std::vector<int32_t> automatik;    ///< DATEV automatic accounts
    std::vector<int32_t> zusammen;     ///< merged into collective bookings

    bool IsAutomatik(int32_t nummer) const;
    bool IsZusammen(int32_t nummer) const;
};

/// Rebuilds the account directory from the stored accounts (sorted) and
/// collects their export options.
JournalExportKonten ReadJournalExportKonten();

/// How the rows become export rows.
struct JournalExportArt {
    bool nullBetraege = false;   ///< bookings of amount 0 are exported too
    bool euLandTrennt = true;    ///< a collective booking holds one EU country only
};

/// The bookings of \p list's rows in display order whose record id belongs
/// to a stored booking dated in \p zeitraum. A booking whose other account
/// is a merge account takes in the later rows of the same finance account,
/// other account and VAT rate (and EU country when \p art says so) unless
/// their sum is 0: it then carries their sum, the latest date and the text
/// "Sammelbuchung (%d Buchungen)".
std::vector<CBuchung> CollectJournalExportRows(const CNewListCtrl6& list, const CZeitraum& zeitraum,
                                               const JournalExportKonten& konten, JournalExportArt art);
/// The same over record ids in display order (the list's core).
std::vector<CBuchung> CollectJournalExportRows(const std::vector<DWORD>& ids, const CZeitraum& zeitraum,
                                               const JournalExportKonten& konten, JournalExportArt art);
/// The record ids of \p list's rows in display order.
std::vector<DWORD> GetJournalRowIds(const CNewListCtrl6& list);
