#pragma once
// Reading a statement file line by line and guessing its layout (field
// separator, header lines, column count) from a sample, for the CSV import
// definition.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateiLeser.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CTokenList;

/// The bytes of a line that are read; the rest of a longer line is dropped.
/// No record holds more than 60000 bytes, and a character of UTF-8 takes up
/// to four: a line cut here still fills every field that can be stored.
constexpr size_t kMaxCsvLineBytes = 256 * 1024;

/// The most records a statement file (CSV or PayPal export) may have - its
/// lines, a record whose cells hold line breaks counted once, the heading
/// and empty lines included - and the most turnovers of an MT940 file. A
/// year of a busy account is some 10 000 transactions; each is held, with
/// its texts, until the import has stored them all, so a file with more is
/// refused as it is counted, before its cells are read. The messages 29319
/// and 29330 name them.
constexpr int kMaxAuszugZeilen = 250000;
constexpr int kMaxAuszugUmsaetze = 250000;
/// The most bytes a statement file may have: 250 000 transactions of some
/// 500 bytes. The texts are held too; a larger file is refused unread. The
/// message 29318 names it.
constexpr uint64_t kMaxAuszugBytes = uint64_t(128) << 20;

/// Reads a text file line by line as program text (Windows-1252), CRs
/// removed, empty lines kept, each line cut to kMaxCsvLineBytes, so that a
/// reader holds only what it keeps. A byte-order mark decides the encoding;
/// \p zeichensatz 1 reads UTF-8 whatever the mark says. Without a mark,
/// \p zeichensatz 0 reads a UTF-8 text file (IsUtf8TextFile) as UTF-8, any
/// other as Windows-1252.
///
/// The file is opened once and every pass over it (the count, the look at
/// its encoding, the lines) reads that one: IsUnveraendert tells after the
/// last line whether it changed meanwhile.
class CTextZeilenLeser {
public:
    /// False when the file cannot be opened, and at once for one that is
    /// no regular file (IsKeineDatei): a named pipe, a device.
    bool Open(const char* path, int zeichensatz);
    bool IsKeineDatei() const { return m_datei.IsKeineDatei(); }
    /// The file's size in bytes when it was opened.
    uint64_t GetGroesse() const { return m_datei.GetGroesse(); }
    /// Once CountZeilen or ReadLine has looked at the file's beginning: the
    /// bytes of a UTF-8 byte-order mark cut short that it begins with
    /// (GekuerzteUtf8Marke); 0 for none. A file that lost them in a
    /// transfer would read as Windows-1252, each letter as two.
    size_t GetGekuerzteMarke() const { return m_gekuerzt; }
    /// The file's lines, counted in one pass over its bytes without holding
    /// them (which also tells the encoding, so that ReadLine need not); the
    /// count stops once it is beyond \p grenze. The first count is kept.
    /// Only before the first ReadLine: its pass is that of the lines.
    int64_t CountZeilen(int64_t grenze = INT64_MAX);
    /// Whether the bytes CountZeilen looked at hold a double quote. Without
    /// one, each of the lines it counted is a record of its own: no quoted
    /// cell joins two of them.
    bool HasQuotes() const { return m_quotes; }
    /// The next line; false at the end of the file.
    bool ReadLine(CString& line);
    /// Starts the lines again at the file's first: the next ReadLine reads
    /// it anew, in a pass of its own, and the lines and bytes count from 0.
    void Rewind();
    /// Until the next Rewind, hands the lines out as their bytes stand,
    /// without a look at the encoding: enough to count records, whose
    /// quotes, separators and line ends read the same in Windows-1252 and
    /// UTF-8 (UTF-16 is read as ever). Only before the first ReadLine of a
    /// pass.
    void SetRoh() { m_roh = true; }
    /// The lines read so far, and the bytes of their text (line ends and the
    /// dropped rest of a cut line not counted): no more than the file held
    /// when it was opened, unless it grew since.
    int GetZeilen() const { return m_zeilen; }
    uint64_t GetBytes() const { return m_bytes; }
    /// Once ReadLine has said the end: whether the lines are those of the
    /// file as it was opened, which no other program cut, rewrote or
    /// extended while it was counted and read (CDateiLeser). False also
    /// when it could not be read to its end (HasError).
    bool IsUnveraendert() const { return m_datei.IsUnveraendert(); }
    bool HasError() const { return m_datei.HasError(); }

private:
    /// The next piece of the pass; false at its end.
    bool Fill();
    /// The byte-order mark at the beginning of a pass's first piece.
    void TakeMark();
    /// Starts the pass of ReadLine, after a look at the encoding when the
    /// count has not told it.
    void BeginLines();
    /// The next line's bytes, or its UTF-16 units, cut to kMaxCsvLineBytes.
    bool ReadBytes(std::string& line);
    bool ReadUnits(std::u16string& line);

    CDateiLeser m_datei;
    std::vector<char> m_puffer;
    std::string m_zeile;       // the line being read, kept for its room
    std::u16string m_units;
    size_t m_pos = 0;          // in m_puffer
    size_t m_ende = 0;
    int m_zeichensatz = 0;
    bool m_markiert = false;   // the mark was looked at
    size_t m_mark = 0;         // bytes of the byte-order mark
    size_t m_gekuerzt = 0;     // bytes of a UTF-8 mark cut short
    bool m_utf16 = false;
    bool m_utf8Mark = false;   // read as UTF-8 for its mark or the account
    bool m_erkennen = false;   // no mark and no forced UTF-8: the file tells
    bool m_utf8 = false;
    bool m_lesend = false;     // the pass of ReadLine has begun
    bool m_roh = false;        // SetRoh
    int m_zeilen = 0;
    int64_t m_zeilenGesamt = -1;   // CountZeilen's, -1 before
    bool m_quotes = false;         // CountZeilen saw a double quote
    uint64_t m_bytes = 0;
};

/// The most lines one record of a statement file may span. A cell of a
/// few lines (an address, a buyer's note, a purpose) fits twice; a quote
/// that no cell closes takes no more lines than these before its line is
/// refused, and the lines after it are read on their own.
constexpr int kMaxSatzZeilen = 10;

/// Splits record \p satz of a statement file into its cells at \p trenner
/// as a CSV file writes them. A cell whose first character other than a
/// blank is a double quote is quoted: it runs to its closing quote, "" in
/// it is one quote, and a separator or line break in it is its text; what
/// stands between the closing quote and the separator is kept as written.
/// Any other cell is its text as written, quotes inside included (Kiosk
/// "Zur Ecke", Monitor 24"), except that a cell wrapped in apostrophes
/// ('x') loses the two. A quoted cell that the record does not close runs
/// to its end. A NUL byte stays in its cell and ends nothing. Returns the
/// count: one more than the separators outside quoted cells.
int SplitCsvZellen(const CString& satz, char trenner, CTokenList& zellen);
/// Whether every cell of a record is blank: a blank line, bare
/// separators (";;;;"), empty quotes ("\"\";\"\"").
bool IsLeererSatz(const CTokenList& zellen);
/// The same at the first character of a definition's field separator
/// \p feldtrenner, a tab when it is empty.
int SplitCsvZellen(const CString& satz, const char* feldtrenner, CTokenList& zellen);
/// The separator a definition's \p feldtrenner names: its first character,
/// a tab when it is empty.
char CsvTrenner(const char* feldtrenner);
/// The cells of the heading of a sample's \p lines with \p kopfzeilen
/// header lines, the line before its first data line, split at the
/// definition's \p feldtrenner; false, \p zellen untouched, where there is
/// none.
bool SplitCsvKopf(const CStringArray& lines, int kopfzeilen, const char* feldtrenner, CTokenList& zellen);

/// Where a record stands at the end of \p text, read as SplitCsvZellen
/// reads it: whole; open, its last cell quoted and not closed (a line break
/// that follows belongs to it); or wrong, a quoted cell that holds a line
/// break followed by more than blanks before its separator - which no file
/// writes, so that its lines are no record.
enum class CsvSatzStand { Ganz, Offen, Falsch };
CsvSatzStand GetCsvSatzStand(std::string_view text, char trenner);

/// Reads the records of a CSV statement or PayPal export from its lines, as
/// SplitCsvZellen reads their cells: a line break inside a quoted cell
/// belongs to the cell, so that a name or note of two lines stays in its
/// transaction. A line whose last cell is quoted and not closed is joined
/// with the lines after it, with CR LF between them, until they close that
/// cell (GetCsvSatzStand). A quote inside an unquoted cell ("24\" Monitor")
/// joins nothing.
///
/// A cell that is not closed so - within kMaxSatzZeilen lines, before the
/// end of the file, or by a quote followed by more than blanks - makes its
/// first line a record of its own, handed out as open (IsOffen) to be
/// refused and counted; the lines after it are read again as records of
/// their own. A stray quote never swallows the rest of the file.
class CCsvSatzLeser {
public:
    /// Reads the lines of \p zeilen, which must outlive the reader, split at
    /// \p trenner.
    CCsvSatzLeser(CTextZeilenLeser& zeilen, char trenner) : m_datei(&zeilen), m_trenner(trenner) {}
    /// Reads the lines of \p zeilen (a sample read before), from
    /// \p ab on, which must outlive the reader.
    CCsvSatzLeser(const CStringArray& zeilen, char trenner, int ab = 0)
        : m_liste(&zeilen), m_listePos(ab), m_trenner(trenner), m_naechste(1 + ab) {}

    /// The next line as it stands, for the lines before the first record (a
    /// heading, a bank's preamble). False at the end of the file.
    bool ReadZeile(CString& line);
    /// The next record; false at the end of the file.
    bool ReadSatz(CString& satz);
    /// The line (from 1) where the last record or line begins: what a
    /// message names.
    int GetZeile() const { return m_erste; }
    /// The lines the last record spans.
    int GetZeilenImSatz() const { return m_anzahl; }
    /// The records and lines handed out so far, a record of several lines
    /// counted once.
    int GetSaetze() const { return m_saetze; }
    /// The last record is a line whose quoted cell nothing closed.
    bool IsOffen() const { return m_offen; }
    /// Takes the last record of several lines back for a caller whose
    /// record has not the cells the file's records have: its first line is
    /// handed out in \p satz as open, and the lines after it are read again.
    void Verwerfen(CString& satz);
    /// Keeps the lines read from now on (before the first line is read), for
    /// a caller that reads ahead to learn where its records begin: a bank's
    /// preamble is as long as it is.
    void Merken();
    /// Reads the lines kept since Merken again from line \p zeile (from 1)
    /// on, as though none of them had been read: the records that began
    /// there are no longer counted. Keeps no more lines.
    void Zurueck(int zeile);

private:
    /// The next physical line: one read again first, then the file's.
    bool NextLine(CString& line);

    CTextZeilenLeser* m_datei = nullptr;
    const CStringArray* m_liste = nullptr;
    int m_listePos = 0;
    char m_trenner;
    std::deque<CString> m_nochmal;   // lines read ahead, to be read again
    std::vector<CString> m_teile;    // the lines of the last record, when several
    int m_naechste = 1;              // the number of the line NextLine gives next
    int m_erste = 0;
    int m_anzahl = 0;
    int m_saetze = 0;
    bool m_offen = false;
    bool m_merken = false;
    int m_gemerktAb = 1;              // the number of the first kept line
    std::vector<CString> m_gemerkt;   // the lines read since Merken
    std::vector<int> m_anfaenge;      // where the records since Merken began
};

/// The sample's lines that the set-up of a CSV account reads (the editor,
/// the column grid) and the import looks at again: at most so many, and
/// none more once they hold so many bytes. Enough to guess the layout and
/// choose the columns, however large the file is.
constexpr int kCsvMusterZeilen = 1000;
constexpr uint64_t kCsvMusterBytes = 4 << 20;

/// The file's first lines as CTextZeilenLeser reads them: at most
/// \p maxZeilen, and none more once they hold \p maxBytes (a preview needs
/// only the first lines of however large a file). False, \p lines empty,
/// when the file cannot be opened.
bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz, int maxZeilen = kMaxAuszugZeilen,
                   uint64_t maxBytes = kMaxAuszugBytes);

/// How many bytes of a UTF-8 byte-order mark cut short the first bytes of
/// a file \p anfang begin with: EF BB without its BF (2), EF without its BB
/// (1), followed by a byte that goes on no character begun so (none of
/// 80 to BF) or by nothing; 0 for none, a whole mark, or a character of
/// UTF-8 ("\xEF\xBF\xBD").
size_t GekuerzteUtf8Marke(std::string_view anfang);
/// The same of the file \p path; 0 also when it cannot be read.
size_t ReadGekuerzteUtf8Marke(const char* path);

/// True when the file is UTF-8 text: it begins with UTF-8's byte-order
/// mark, or all its bytes are well-formed UTF-8 and some of them stand for
/// characters outside ASCII. False for a file of plain ASCII, for one in a
/// single-byte code page (whose letters are no UTF-8) and for a file that
/// cannot be read.
bool IsUtf8TextFile(const char* path);

/// Occurrences of \p text in \p line, overlapping ones included.
int CountSeparators(const char* line, const char* text);
/// The largest cell count of any record of \p lines (CCsvSatzLeser,
/// SplitCsvZellen) at the separator's first character (tab for an empty
/// separator); 0 without lines.
int CountCsvColumns(const CStringArray& lines, const char* separator);
/// Guesses the separator (tab, ";" or quoted ","), the header lines (the
/// line that decided counts as the heading) and the column count from the
/// first 15 lines. False when no separator could be chosen.
bool GuessCsvLayout(const CStringArray& lines, CString& separator, int& kopfzeilen, int& spaltenzahl);
