#pragma once
// The internal export and import of the options page: receipt numbers of
// bookings carried from one bookkeeping to another through a text file the
// user chooses. A line is the booking's key (date text, other account,
// text without CR, LF, "," and blanks), ",", the receipt number and "l",
// all lower case; the date format must be the same on both sides.
#include <string>

#include "platform/CString.h"

class CBuchung;

/// The key of \p b as the export writes it (lower case).
CString InternExportKey(const CBuchung& b);
/// The export's text: one line per stored booking whose receipt number
/// lies between 220001 and 400000, each ending in CR LF.
std::string BuildInternExport();

/// What an import did.
struct InternImportErgebnis {
    int geaendert = 0;
    int gesperrt = 0;   ///< would have changed, but lie in a closed period
};
/// Gives every stored booking of 2008 or 2009 without a receipt number the
/// number of the first line with its key (case ignored). Bookings of a
/// closed period or under the daily cash lock stay as they are.
InternImportErgebnis ApplyInternImport(const std::string& content);

/// Command 32949: asks for the file and writes the export; "Fertig" after.
/// Nothing outside the internal mode.
void RunInternExport();
/// Command 32951: asks for the file and imports it; "Fertig" after.
/// Nothing outside the internal mode.
void RunInternImport();
