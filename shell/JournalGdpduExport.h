#pragma once
// The journal's export for a tax audit (GDPdU): asks for the folder through
// a save dialog proposing "index.xml", writes the index, "Konten.csv",
// "Buchungen.csv" and the DTD there (WriteGdpduJournal) and names the files
// written. A file that cannot be written is reported by the writer, and no
// success message follows.
class CJournalDlg;

void RunJournalGdpduExport(CJournalDlg& page);
