#pragma once
// Where the data of a bank's CSV statement begin: after its heading,
// wherever the bank's preamble puts it this time and however the bank names
// its cells. A bank writes a line more or less before its heading from one
// export to the next (a balance, the chosen period), so the lines before the
// data are found by what they hold, not counted; the heading the set-up of
// the account saw in the sample helps to tell it among the lines before.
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
/// order: the record before the data, the transactions that read in the
/// columns the format reads. Banks rename their headings now and then
/// ("Betrag (EUR)", "Buchungsdatum"): a heading is taken whatever its cells
/// are named, when the first transaction below it holds what the format's
/// columns feed (CsvFormat::MatchesLayout). Candidates are the records
/// before the first transaction that name the date and amount columns in
/// words (no digits), or, when the set-up's heading is not known, that hold
/// no digit in the date column. Among them the one most like the set-up's
/// heading is the heading, the last of equals. A record that reads as a
/// transaction is never the heading, nor is any after it.
///
/// No heading is found (GetDatenZeile 0) for a file whose first transaction
/// has no candidate before it, or does not hold what the columns feed
/// (another bank's layout), for one whose heading names over a column the
/// format reads what the set-up's heading named another column, or a
/// balance over an amount (a moved column, another bank's layout), and for
/// one in which no transaction is met and no record holds the set-up's
/// heading's names over the columns the format reads. Without the set-up's
/// heading, a file in which no transaction is met keeps the heading where
/// the set-up saw it.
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
    /// The cells of the file's records: those of its first transaction when
    /// that is a record of one line, else those of the heading; -1 when not
    /// known.
    int GetSatzZellen() const;
    /// The line of the first transaction met (from 1), 0 when none was.
    int GetErsterUmsatz() const { return m_ersterUmsatz; }
    /// Whether the first transaction met does not hold what the columns
    /// the format reads feed: a file of another layout.
    bool IsAndereSpalten() const { return m_ersterUmsatz > 0 && !m_umsatzPasst; }

private:
    /// Whether a record may be the heading: it names the date and amount
    /// columns, or without the set-up's heading holds no digit in the date
    /// column.
    bool IsKandidat(const CTokenList& zellen) const;
    /// How like the set-up's heading the record's cells are over the
    /// columns the format reads (0 without it); \p verschoben tells whether
    /// one of them names what the set-up's heading named another column.
    int GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich) const;
    /// Whether the heading stays where the set-up saw it.
    bool IsWieEingerichtet() const;

    const CsvFormat& m_format;
    int m_kopfzeilen;
    const CTokenList* m_kopf;
    CBankingItem m_item;        // a record read as a transaction
    int m_saetze = 0;           // records taken
    int m_daten = 0;            // the line after the heading chosen so far
    int m_kopfZellen = -1;
    int m_aehnlichkeit = -1;    // of the heading chosen so far
    bool m_verschoben = false;  // the heading chosen names a column moved
    bool m_gleich = false;      // the heading chosen is the set-up's
    int m_gesehenZellen = -1;   // the cells of the record where the set-up saw the heading
    int m_ersterUmsatz = 0;
    int m_umsatzZellen = -1;    // the cells of the first transaction, when of one line
    bool m_umsatzPasst = false;
    bool m_fertig = false;
};
