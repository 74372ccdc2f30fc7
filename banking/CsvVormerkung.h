#pragma once
// Lines of a bank's CSV export that the bank has not booked yet: a pending
// card payment, marked so in a column of the line's state ("Status"
// "Vorgemerkt", "Info" "Umsatz vorgemerkt", "State" "Pending"), or written
// with "offen" where its booking date will stand. Such a line is not stored:
// once booked it comes again, perhaps of another day or amount, and would be
// stored twice. A state column is told by its heading alone and only where
// the account reads nothing from it; a cell says pending only in a word of
// that table, so that no other value ("Gebucht", "Umsatz gebucht",
// "Completed") and no word in a text ever holds a line back.
#include <vector>

#include "platform/CString.h"

class CsvFormat;
class CTokenList;

/// The columns of heading \p kopf that name a line's state ("Status",
/// "Info", "State", "Buchungsstatus" ...), of those \p format reads
/// nothing from (a reset format reads none).
std::vector<int> FindCsvStatusSpalten(const CTokenList& kopf, const CsvFormat& format);

/// Whether a state cell says that its line is pending: "Vorgemerkt",
/// "Umsatz vorgemerkt", "Pending", "Ausstehend" and the like, in any letter
/// case, blanks around it aside.
bool IsVorgemerktZelle(const CString& zelle);
/// Whether a date cell holds, in place of the date, the word of a line not
/// booked yet ("offen").
bool IsOffenesDatum(const CString& zelle);

/// Whether the line \p fields is pending: a cell of the state columns
/// \p status says so, or the cell where \p format reads the date does.
bool IsVorgemerkt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format);
