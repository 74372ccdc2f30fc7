#pragma once
// Where the data of a bank's CSV statement begin: after its heading,
// wherever the bank's preamble puts it this time and however the bank names
// its cells. A bank writes a line more or less before its heading from one
// export to the next (a balance, the chosen period), so the lines before the
// data are found by what they hold, not counted; the heading the set-up of
// the account saw in the sample helps to tell it among the lines before.
#include <vector>

#include "banking/BankingItem.h"
#include "foundation/TokenList.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CsvFormat;
class CsvImportDef;

/// The heading the set-up of \p def saw: the cells of the line before the
/// first data line of its sample's copy \p musterPfad. False when
/// there is none to go by: no header lines, the copy gone, the copy no
/// longer the sample of this definition (its lines have another count of
/// columns than the set-up found, or the first record after its heading
/// with a digit in its date cell - a pending line has none yet, or a word
/// there ("offen") - gives no transaction), or the line is no heading: it
/// does not name the date and amount columns in words (the period before
/// data without a heading).
bool ReadMusterKopf(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf);

/// The column where \p def reads the amount (the first of its amount,
/// debit, credit and marked amount columns) when its sample's records,
/// \p lines after the header lines, show no amount there: some hold a date
/// where the format reads it, and none of those a digit in a column the
/// format reads an amount from (an empty "Lastschrift Ursprungsbetrag" taken
/// for the amount). -1 when one does, or none holds a date there.
int GetLeereBetragSpalte(const CsvImportDef& def, const CStringArray& lines);
/// The same for the copy \p musterPfad of the sample the set-up of \p def
/// saw, whose heading names the date and the amounts in words (its cells
/// into \p kopf); -1 also when there is no such copy (ReadMusterKopf).
int ReadMusterOhneBetrag(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf);

/// Finds the heading among the first records of a statement file, given in
/// order: the record before the data, the transactions that read in the
/// columns the format reads. Banks rename their headings now and then
/// ("Betrag (EUR)", "Buchungsdatum"): a heading is taken whatever its cells
/// are named, when the first transaction below it holds what the format's
/// columns feed (CsvFormat::MatchesLayout). Candidates are the records
/// before the first transaction that name the date and amount columns in
/// words (no digits), or, when the set-up's heading is not known, that hold
/// no digit in the date column and no amount in an amount column (a line
/// the bank has not booked yet, "offen" or nothing in place of its date, is
/// none). Among them the one most like the set-up's
/// heading is the heading, the last of equals. A record that reads as a
/// transaction is never the heading, nor is any after it.
///
/// No heading is found (GetDatenZeile 0) for a file whose first transaction
/// has no candidate before it, or does not hold what the columns feed
/// (another bank's layout), for one whose heading names over a column the
/// format reads another column of the set-up's heading (GetVerschoben), or
/// a balance over an amount (a moved column, another bank's layout), or
/// that renames two columns of one kind at once (GetUmbenannt), and
/// for one in which no transaction is met and no record holds the set-up's
/// heading's names over the columns the format reads. Without the set-up's
/// heading, a file in which no transaction is met keeps the heading where
/// the set-up saw it, or has it before its first record that holds a date
/// and an amount where the format reads them, when that comes first (its
/// lines cannot be read); unless its records are transactions of another
/// layout: they hold a date and an amount, and none of them holds them
/// where the format reads them (IsAndereSpalten).
///
/// Each cell of a heading is read for what it names (KopfArten): a cell
/// over a column the format reads names another column when it is not the
/// set-up's name of its own column and is the set-up's name of another, or
/// names what another column holds and not what its own does ("Haben" over
/// the debit, "Verwendung" over the name, "Wertstellung" over the booking
/// date); the columns the format reads are looked at first (GetVerschoben).
/// A column the format reads has moved, too, where the set-up's name of it
/// stands over another column ("Betrag (EUR)" over what the set-up saw as
/// "Betrag (Fremdw\xE4hrung)", the read one now headed "Umsatz"), and a
/// heading that names what the format reads from a column in more columns
/// than the set-up's heading did cannot tell which of them holds it. A
/// layout that names a field twice in its own sample (two "W\xE4hrung")
/// reads as it did.
/// Cells compare as KopfName leaves them, letter case, blanks, the
/// currency ("Betrag (EUR)", "Umsatz in EUR", "Saldo (\x80)") and the gender
/// marks ("Empf\xE4nger*in") aside. A cell that names its own field is
/// taken. So is one renamed into a word that names nothing of the heading,
/// or its own field and another column's alike ("Text" over the purpose
/// beside "Buchungstext", which names the booking text at some banks and
/// the purpose at others) - unless two columns of one kind (dates, amounts,
/// texts, the currency), one of them read, are both renamed so at once:
/// whether they were renamed or exchanged cannot be told then
/// (GetUmbenannt).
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
    /// heading: the column the format reads, the other one and the cell
    /// over the read one; how the heading tells it, and the cell over the
    /// other one.
    struct Verschoben {
        /// Benannt: the cell over the read column names the other column.
        /// Gewandert: the set-up's name of the read column stands over the
        /// other one. Doppelt: the cell over the other column names what the
        /// read one holds, which the set-up's heading named in fewer columns.
        enum Art { Benannt, Gewandert, Doppelt };
        int spalte = -1;
        int andere = -1;
        CString zelle;
        Art art = Benannt;
        CString andereZelle;
    };
    /// The column of the heading taken that names another one; spalte -1
    /// when none does (also for a balance over an amount that names no
    /// column of the set-up's heading).
    const Verschoben& GetVerschoben() const { return m_verschobenSpalte; }
    /// Two columns of one kind, one of them read, both renamed in the
    /// heading taken into names unlike their own: the columns (\p erste
    /// before \p zweite) and their cells. erste -1 when there are none,
    /// when a column names another (GetVerschoben), and when no transaction
    /// that reads in the account's columns follows (nothing tells then that
    /// the record taken is the heading).
    struct Umbenannt {
        int erste = -1;
        int zweite = -1;
        CString ersteZelle;
        CString zweiteZelle;
    };
    /// Looks for the set-up's heading \p kopf, too, whose sample shows no
    /// amount where the account reads it (ReadMusterOhneBetrag); \p kopf
    /// must outlive the search.
    void SetKopfOhneBetrag(const CTokenList* kopf) { m_kopfOhneBetrag = kopf; }
    /// Whether the file holds that heading, and below it records with a
    /// date and no amount where the account reads them, and none with one:
    /// a file of the account's own layout whose amount column is empty.
    bool IsOhneBetrag() const { return m_ohneBetragKopf && m_ohneBetrag > 0 && !m_mitBetrag; }
    const Umbenannt& GetUmbenannt() const
    {
        static const Umbenannt keine;
        return m_ersterUmsatz > 0 && m_umsatzPasst ? m_umbenannt : keine;
    }
    /// The cells of the heading before the data (GetDatenZeile): the record
    /// taken for it, or the one where the set-up saw it when the heading
    /// stays there; none (count 0) when not known.
    const CTokenList& GetKopf() const;

private:
    /// Whether a record may be the heading: it names the date and amount
    /// columns, or without the set-up's heading holds no digit in the date
    /// column.
    bool IsKandidat(const CTokenList& zellen) const;
    /// How like the set-up's heading the record's cells are over the
    /// columns the format reads (0 without it); \p verschoben tells whether
    /// one of them names what the set-up's heading named another column.
    int GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich, Verschoben& spalte,
                        Umbenannt& umbenannt) const;
    /// What the cell \p zelle over column \p spalte of the set-up's heading
    /// names: its own field (-1), another column of the set-up's heading
    /// (its index), or, renamed, nothing of the heading (-2).
    int GetAndereSpalte(const CString& zelle, int spalte) const;
    /// The first two columns of one kind, one of them read, that \p zellen
    /// rename into names unlike their own.
    Umbenannt GetZweiUmbenannt(const CTokenList& zellen) const;
    /// A column the format reads whose set-up's name \p zellen (\p namen as
    /// KopfName leaves them) put over another column, or whose field they
    /// name in more columns than the set-up's heading did; spalte -1 when
    /// none.
    Verschoben GetWoanders(const CTokenList& zellen, const std::vector<CString>& namen) const;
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
    CTokenList m_gesehenKopf;   // that record, when of one line
    CTokenList m_gewaehlt;      // the heading chosen so far
    int m_ersterUmsatz = 0;
    int m_umsatzZellen = -1;    // the cells of the first transaction, when of one line
    bool m_umsatzPasst = false;
    bool m_fertig = false;
    Verschoben m_verschobenSpalte;     // of the heading chosen so far
    Umbenannt m_umbenannt;             // of the heading chosen so far
    // The set-up's heading, each column as headings compare (KopfName),
    // what it holds (KopfArten: the field the format reads from it, else
    // what its name says), what else a cell over it may name (the amount
    // over the debit), and whether the format reads it.
    std::vector<CString> m_namen;
    std::vector<unsigned> m_arten;
    std::vector<unsigned> m_auch;
    std::vector<bool> m_gelesen;
    std::vector<unsigned> m_genannt;   // what each cell's name alone says (KopfArten)
    const CTokenList* m_kopfOhneBetrag = nullptr;
    bool m_ohneBetragKopf = false;   // a record was that heading
    int m_ohneBetrag = 0;            // dated records below it without an amount
    bool m_mitBetrag = false;        // and with one
    int m_fremdeZeile = 0;   // the first record of another layout's transaction
    int m_eigeneZeile = 0;   // the first record of a date and an amount where the format reads them
};

/// What banks head their columns with: the fields of a transaction a cell
/// names (KopfArten). A word may name several ("Buchungstext" is the purpose
/// at some banks and the kind of booking at others).
enum KopfArt : unsigned {
    KOPF_BUCHUNGSTAG = 1u << 0,
    KOPF_VALUTA = 1u << 1,
    KOPF_BETRAG = 1u << 2,        // the amount, whichever way it goes
    KOPF_SOLL = 1u << 3,
    KOPF_HABEN = 1u << 4,
    KOPF_FREMDBETRAG = 1u << 5,   // the amount in another currency, the original one
    KOPF_NETTO = 1u << 6,
    KOPF_GEBUEHR = 1u << 7,
    KOPF_SALDO = 1u << 8,
    KOPF_KENNZEICHEN = 1u << 9,   // debit or credit in words or marks
    KOPF_NAME = 1u << 10,
    KOPF_VERWENDUNG = 1u << 11,
    KOPF_BUCHUNGSTEXT = 1u << 12,
    KOPF_KONTO = 1u << 13,        // the other party's account number or IBAN
    KOPF_BANK = 1u << 14,         // its bank code or BIC
    KOPF_WAEHRUNG = 1u << 15,
    KOPF_ANDERES = 1u << 16,      // a field the import does not read: a reference, a category, the time
};
/// The kinds of columns, by what their cells hold: two columns of one
/// kind can change places and still read.
constexpr unsigned KOPF_DATEN = KOPF_BUCHUNGSTAG | KOPF_VALUTA;
constexpr unsigned KOPF_BETRAEGE =
    KOPF_BETRAG | KOPF_SOLL | KOPF_HABEN | KOPF_FREMDBETRAG | KOPF_NETTO | KOPF_GEBUEHR | KOPF_SALDO;
constexpr unsigned KOPF_TEXTE = KOPF_NAME | KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT | KOPF_KONTO | KOPF_BANK;

/// What a heading's cell names (KopfArt), as German banks and their
/// English exports head their columns; 0 for a word of none of these.
/// Words of a field the import does not read make the cell name that only
/// ("Mandatsreferenz", "Absender E-Mail-Adresse"); a date's word makes it a
/// date ("Buchungsdatum", "Valutadatum"); an account's or bank's word makes
/// it the party's account or bank ("IBAN Empf\xE4nger", "BIC / BLZ"); a more
/// special amount wins over "Betrag" ("Soll-Betrag", "Betrag
/// (Fremdw\xE4hrung)", "Ursprungsbetrag").
unsigned KopfArten(const CString& zelle);
/// Whether a heading's cell is one word of that table as it stands
/// ("Betrag", "Betrag (EUR)"; not "Lastschrift Ursprungsbetrag").
bool IsKopfWort(const CString& zelle);

/// Whom a heading's cell of the other party's name names (KopfRollen): the
/// one who pays ("Zahlungspflichtige*r", "Auftraggeber", "Zahler",
/// "Absender", "Payer", "Sender", "From"), the one who is paid
/// ("Empf\xE4nger", "Beg\xFCnstigter", "Payee", "Recipient", "Beneficiary",
/// "To"), both
/// ("Beguenstigter/Zahlungspflichtiger": the other party either way), or
/// neither ("Name", "Gegenseite").
enum KopfRolle : unsigned {
    ROLLE_ZAHLER = 1u << 0,
    ROLLE_EMPFAENGER = 1u << 1,
    ROLLE_ABWEICHEND = 1u << 2,   // an ultimate party ("Abweichender Empf\xE4nger"), of neither role in the line
};
/// The roles (KopfRolle) a cell names; 0 for a cell that names no name
/// (KopfArten) or no role.
unsigned KopfRollen(const CString& zelle);
/// Whether heading \p kopf names the payer of a line in one column and its
/// payee in another, one of them \p nameSpalte, where the account reads the
/// name: then the name of a line is its other party, the payee of a debit
/// and the payer of a credit (Paar), and \p zahler and \p empfaenger are
/// set to the two columns (else -1). The pair is the one the set-up's
/// heading \p muster names alone, where it is known (nullptr: not known),
/// else the one of \p kopf: the name's column of one role, exactly one
/// column of the other, and none more of its own (Keine where they cannot
/// be told so: "Beguenstigter/Zahlungspflichtiger" is the other party
/// either way). The set-up's partner stays at its place while a name is
/// written over it; elsewhere it is the one column of \p kopf named for its
/// role alone, and without one (Unklar) which column holds it cannot be
/// told. Which of the pair pays is what the cells of \p kopf over them
/// say, where one of them names a role alone (a bank that exchanged the
/// two columns heads each by what it holds now), else what \p muster says.
enum class Gegenpartei { Keine, Paar, Unklar };
Gegenpartei FindGegenpartei(const CTokenList& kopf, const CTokenList* muster, int nameSpalte, int& zahler,
                            int& empfaenger);

/// A cell of a heading as headings compare: in small letters, the umlauts
/// spelt out ("ae"), without blanks, marks and the currency ("Betrag
/// (EUR)", "Umsatz in EUR", "Saldo (\x80)", "Empf\xE4nger*in", "Beg\xFCnstigte*r"
/// give "betrag", "umsatz", "saldo", "empfaenger", "beguenstigte").
CString KopfName(const CString& zelle);
