#pragma once
// Where the data of a bank's CSV statement begin: after its heading,
// wherever the bank's preamble puts it this time and however the bank names
// its cells. A bank writes a line more or less before its heading from one
// export to the next (a balance, the chosen period), so the lines before the
// data are found by what they hold, not counted; the heading the set-up of
// the account saw in the sample helps to tell it among the lines before.
#include <vector>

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
/// format reads another column of the set-up's heading (GetVerschoben), or
/// a balance over an amount (a moved column, another bank's layout), and
/// for one in which no transaction is met and no record holds the set-up's
/// heading's names over the columns the format reads. Without the set-up's
/// heading, a file in which no transaction is met keeps the heading where
/// the set-up saw it, or has it before its first record that holds a date
/// and an amount where the format reads them, when that comes first (its
/// lines cannot be read); unless its records are transactions of another
/// layout: they hold a date and an amount, and none of them holds them
/// where the format reads them (IsAndereSpalten).
///
/// A heading's cell over a column the format reads names another column
/// when it is not like the set-up's name of its own column and is equal to
/// the set-up's name of another, or like the name of another column the
/// format reads or of one named as an amount, a balance, a fee, a name or
/// a purpose, or names what such a column holds ("Haben" over the debit,
/// "Verwendung" over the name). Cells are alike when one holds the other,
/// letter case, blanks, the currency ("Betrag (EUR)", "Umsatz in EUR",
/// "Saldo (\x80)") and the gender marks ("Empf\xE4nger*in") aside (KopfName);
/// a longer cell is like another column's name only when it ends in it
/// ("Empf\xE4nger-IBAN" for "IBAN", not "Umsatzart" for "Umsatz" or
/// "Buchungsdetails" for "Buchung"). Renamed so that it is like no other
/// column, a cell is still taken.
class CCsvKopfSuche {
public:
    /// Looks for the heading of a file read by \p format at separator
    /// \p trenner, which the set-up saw as line \p kopfzeilen (from 1) with
    /// the cells \p kopf (nullptr: not known); both must outlive the search.
    CCsvKopfSuche(const CsvFormat& format, char trenner, int kopfzeilen, const CTokenList* kopf);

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
    /// The line of the first transaction met (from 1), or of another
    /// layout's first transaction (IsAndereSpalten); 0 when none was.
    int GetErsterUmsatz() const { return m_ersterUmsatz > 0 ? m_ersterUmsatz : IsFremd() ? m_fremdeZeile : 0; }
    /// Whether the first transaction met does not hold what the columns
    /// the format reads feed, or, without the set-up's heading, no
    /// transaction is met and the file's records are transactions of
    /// another layout: a file of another layout (its first transaction at
    /// GetErsterUmsatz).
    bool IsAndereSpalten() const
    {
        return (m_ersterUmsatz > 0 && !m_umsatzPasst) || (m_ersterUmsatz == 0 && IsFremd());
    }

    /// A column of the heading that names another column of the set-up's
    /// heading: the column the format reads, the other one and the cell.
    struct Verschoben {
        int spalte = -1;
        int andere = -1;
        CString zelle;
    };
    /// The column of the heading taken that names another one; spalte -1
    /// when none does (also for a balance over an amount that names no
    /// column of the set-up's heading).
    const Verschoben& GetVerschoben() const { return m_verschobenSpalte; }

private:
    /// Whether a record may be the heading: it names the date and amount
    /// columns, or without the set-up's heading holds no digit in the date
    /// column.
    bool IsKandidat(const CTokenList& zellen) const;
    /// How like the set-up's heading the record's cells are over the
    /// columns the format reads (0 without it); \p verschoben tells whether
    /// one of them names what the set-up's heading named another column.
    int GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich, Verschoben& spalte) const;
    /// The column of the set-up's heading that the cell \p zelle names
    /// over column \p spalte, which the format reads; -1 when it names none.
    int GetAndereSpalte(const CString& zelle, int spalte) const;
    /// Without the set-up's heading and a transaction: whether a record
    /// of another layout's transaction was met and none that holds a date
    /// and an amount where the format reads them.
    bool IsFremd() const { return !m_kopf && m_fremdeZeile > 0 && m_eigeneZeile == 0; }
    /// Whether the heading stays where the set-up saw it.
    bool IsWieEingerichtet() const;

    const CsvFormat& m_format;
    char m_trenner;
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
    Verschoben m_verschobenSpalte;     // of the heading chosen so far
    // The set-up's heading, each column as headings compare (KopfName),
    // what its name and the field the format reads from it say it holds,
    // whether a moved cell is looked for in it by likeness, and whether
    // the format reads it.
    std::vector<CString> m_namen;
    std::vector<unsigned> m_arten;
    std::vector<bool> m_beachtet;
    std::vector<bool> m_gelesen;
    int m_fremdeZeile = 0;   // the first record of another layout's transaction
    int m_eigeneZeile = 0;   // the first record of a date and an amount where the format reads them
};

/// A cell of a heading as headings compare: in small letters, the umlauts
/// spelt out ("ae"), without blanks, marks and the currency ("Betrag
/// (EUR)", "Umsatz in EUR", "Saldo (\x80)", "Empf\xE4nger*in", "Beg\xFCnstigte*r"
/// give "betrag", "umsatz", "saldo", "empfaenger", "beguenstigte").
CString KopfName(const CString& zelle);
