#pragma once
// Where the data of a bank's CSV statement begin: after the heading that the
// set-up of its account saw in the sample, wherever the bank's preamble puts
// it this time. A bank writes a line more or less before its heading from one
// export to the next (a balance, the chosen period), so the lines before the
// data are found by what they hold, not counted.
#include "banking/BankingItem.h"
#include "platform/CString.h"

class CsvFormat;
class CsvImportDef;
class CTokenList;

/// The heading the set-up of \p def saw: the cells of the line before the
/// first data line of its sample's copy \p musterPfad. False when
/// there is none to go by: no header lines, the copy gone, the copy no
/// longer the sample of this definition (its lines have another count of
/// columns than the set-up found, or the record after its heading gives no
/// transaction), or the line is no heading: it does not name the date and
/// amount columns in words (the period before data without a heading).
bool ReadMusterKopf(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf);

/// Finds the heading among the first records of a statement file, given in
/// order. The heading is the last record before the first transaction that
/// holds the set-up's heading's texts in the columns the format reads
/// (blanks and letter case aside), or, when the set-up's heading is not
/// known, no digit in the date column. Without the set-up's heading, a file
/// in which no transaction is met keeps the heading where the set-up saw
/// it. A record that reads as a transaction is never the heading, nor is
/// any after it.
class CCsvKopfSuche {
public:
    /// Looks for the heading of a file read by \p format, which the set-up
    /// saw as line \p kopfzeilen (from 1) with the cells \p kopf (nullptr:
    /// not known); both must outlive the search.
    CCsvKopfSuche(const CsvFormat& format, int kopfzeilen, const CTokenList* kopf);

    /// Takes the file's next record: its cells \p zellen, the line where it
    /// begins (from 1), the lines it spans, and whether a quoted cell of it
    /// is not closed (such a record, like a blank one, is neither heading
    /// nor transaction). False once the heading is decided: a transaction
    /// is met, or the record begins beyond the lines where a heading is
    /// looked for.
    bool Add(const CTokenList& zellen, int zeile, int anzahl, bool offen);

    /// The line (from 1) where the data begin, after the heading; 0 when the
    /// file has no heading before its transactions.
    int GetDatenZeile() const;
    /// The cells of the heading; -1 when not known.
    int GetKopfZellen() const;
    /// The line of the first transaction met (from 1), 0 when none was.
    int GetErsterUmsatz() const { return m_ersterUmsatz; }

private:
    bool IsKopf(const CTokenList& zellen) const;
    /// Whether the heading stays where the set-up saw it.
    bool IsWieEingerichtet() const;

    const CsvFormat& m_format;
    int m_kopfzeilen;
    const CTokenList* m_kopf;
    CBankingItem m_item;        // a record read as a transaction
    int m_saetze = 0;           // records taken
    int m_daten = 0;            // the line after the last heading found
    int m_kopfZellen = -1;
    int m_gesehenZellen = -1;   // the cells of the record where the set-up saw the heading
    int m_ersterUmsatz = 0;
    bool m_fertig = false;
};
