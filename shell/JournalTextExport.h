#pragma once
// The journal's text export: the bookings of the journal list as a
// semicolon- or tab-separated text file, with the collective bookings and
// account numbers of the DATEV export.
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

class CBuchung;
class CJournalDlg;
struct CDatevKontoMap;

/// The lines of the file: the upper-cased column titles, then one line per
/// booking (date, receipt, account, other account, signed amount, VAT rate,
/// text), the account numbers replaced through \p ersatz. A line break of a
/// booking text becomes a blank, so that every booking is one line; a cell
/// holding the separator or a quote is quoted (QuoteExportCell).
void BuildJournalTextLines(const std::vector<CBuchung>& rows, const CDatevKontoMap& ersatz,
                           const CString& separator, CStringArray& lines);

/// Asks for the separator (the export dialog in text mode) and for the file
/// (the save dialog asks before an existing file is replaced), writes the
/// bookings into the file chosen and says in which folder it is. A file that
/// cannot be written is reported with the file error box.
void RunJournalTextExport(CJournalDlg& page);
