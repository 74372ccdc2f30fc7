#pragma once
// The journal's DATEV export run: the bookings of the journal list as one
// DATEV booking batch for the tax adviser.
class CJournalDlg;

/// Asks the export dialog, asks about closing the books when the file uses
/// period closing, chooses the file, merges the bookings of merge accounts
/// into collective bookings and writes the batch. The closing date is
/// stored only after the batch was written and closed without error, and
/// only when a safety copy of the data file could be made first; otherwise
/// the books stay open and a message says so.
void RunJournalDatevExport(CJournalDlg& page);
