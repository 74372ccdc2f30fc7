#pragma once
// CMt940Parser: reads an MT940 account statement (the SWIFT customer
// statement as German banks deliver it, with the structured details of
// field 86) into flat records, one per balance and one per turnover. The
// FinTS statement fetch feeds it the statement of a bank reply, the MT940
// file import a whole file; a file may hold several statements separated
// by "-" lines.
//
// Parse never fails: what it cannot read ends the parse or is skipped, and
// GetFehler says why and in which line, so that an import can refuse a
// damaged or truncated file instead of taking half of it (a line or field
// beyond kMaxZeile and a running balance the program cannot hold are such
// problems too). Lines may end in CR LF, LF alone or "@@", wherever they
// stand; the last line needs no line end, and a CR that ends no line is
// dropped. A field's tag that a line end cuts (":6" and "1:..." below it)
// is the tag the two lines make.
//
// A line begins a field only where the statement may have one: a turnover
// (61), its details (86) or the statement's notes (86) may run over lines,
// and a line in them that looks like a field of the statement's head (20,
// 21, 25, 28, 13, 34) or like no field a statement holds (":26:37" of a
// time) is their text, unless a statement's head really begins there (its
// fields up to an opening balance, or a tag with its letter: ":28C:",
// ":34F:"). A balance, turnover or details field stays a field wherever it
// stands, so that a statement that lost a line is refused, not read into
// the text above. "-" (or a closing balance) directly followed by ":20:"
// ends one statement where the next begins. Some banks write "-" inside a
// statement, before a turnover, its details or the closing balance, on a
// line of its own or directly before the tag ("-:61:"): there it is passed
// over, while such a field behind a "-" outside a statement (after its
// closing balance, before its opening one) is refused. A statement without
// any balance is incomplete, unless it is an interim report (MT942: fields
// 34F, 13D, 90D/90C), which holds turnovers not yet booked: those are kept
// apart and counted, never read as statement records.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CMt940Zeilenpruefung;

/// One record of a statement.
struct Mt940Satz {
    enum Kind { KIND_NONE = 0, KIND_SALDO = 1, KIND_UMSATZ = 2 };

    Mt940Satz() { Clear(); }
    void Clear();

    int m_kind;                 // 1 balance (field 60 or 62), 2 turnover (61 with its 86)
    int m_credit;               // turnovers: 1 for C (RC), 0 for D (RD); balances keep 1
    CDatum m_date;              // balance date; turnover booking date, else value date
    bool m_valuta;              // a turnover dated by its value date: field 61 named no booking date
    CDatum m_buchungstag;       // of such a turnover, the day its statement says it was booked (see Parse)
    int32_t m_amount;           // turnover, signed by its effect on the balance
    int32_t m_balance;          // the balance; for a turnover the running balance after it
    int m_statementNumber;      // field 28
    int m_bookingCode;          // business transaction code at the head of field 86
    CString m_account;          // field 25, leading zeros removed
    CString m_bankCode;         // field 25
    CString m_payerAccount;     // ?31
    CString m_payerBankCode;    // ?30
    CString m_currency;         // balances only
    CString m_purpose;          // ?20 to ?29 and ?60 to ?63, joined by "\n"
    CString m_payerName;        // ?32 and ?33, joined by " "
    CString m_bookingText;      // ?00
    size_t m_at;                // where its field begins (a turnover's ":61:"), in GetMt940MitCrLf's form
};

class CMt940Parser {
public:
    /// Why a statement could not be read completely.
    enum Fehler {
        FEHLER_KEINER = 0,
        FEHLER_ZEILE = 1,        // a line that is no field, or a field where none may stand (GetFehlerText: the line)
        FEHLER_SALDO = 2,        // a balance field that cannot be read (the value)
        FEHLER_UMSATZ = 3,       // a turnover field that cannot be read (the value)
        FEHLER_UNVOLLSTAENDIG = 4,  // a statement ends before its closing balance, or without any (at its last field)
        FEHLER_BETRAG = 5,       // an amount or balance beyond 32-bit hundredths (the value)
        FEHLER_OHNE_SALDO = 6,   // a turnover before its statement's opening balance (the value)
        FEHLER_SALDO_BETRAG = 7, // the running balance after a turnover beyond 32-bit hundredths (its value)
        FEHLER_ZU_LANG = 8,      // a line or field longer than kMaxZeile (its beginning): the parse stops
        FEHLER_TAG_GETEILT = 9,  // a field's tag cut by a line end (the line where it begins): the parse stops
        FEHLER_ZU_VIELE_UMSAETZE = 10,  // a turnover beyond kMaxUmsaetze (its value): the parse stops
        FEHLER_ZU_VIELE_SALDEN = 11,    // a balance beyond kMaxUmsaetze (its value): the parse stops
        FEHLER_ANDERES_KONTO = 12,      // field 25 names another account (its value), see SetKontoPruefung
        FEHLER_GESTOPPT = 13,           // the stop flag was set (SetStopFlag): no records, no message
        FEHLER_MARKE = 14,              // a line begins with a UTF-8 byte-order mark cut short (the line)
    };

    /// The longest line or field read, in bytes: the CSV reader's line cap.
    /// A statement's fields are a few hundred bytes and no record holds more
    /// than 60000, so a longer one is a damaged or hostile stream: the parse
    /// stops there rather than spending time and memory on it.
    static constexpr size_t kMaxZeile = 256 * 1024;
    /// The most turnovers one Parse makes, and the most balances: as many
    /// as a statement file may hold. They are counted as they are made,
    /// interim reports' included, and the one beyond either ends the parse,
    /// so that no stream costs more records than that however its lines
    /// are broken.
    static constexpr int kMaxUmsaetze = 250000;

    /// Record separator CR LF.
    CMt940Parser();

    /// Reads the statement in \p data into \p records (emptied first) and
    /// returns their number. A line longer than kMaxZeile is found before
    /// anything is read: no record then. A turnover dated by its value date
    /// gets the day the bank booked it as its statement tells: the day of
    /// its closing balance, as a statement holds the bookings of its day
    /// (its opening balance carries the day of the statement before); where
    /// the booking dates of its other turnovers show it holds several days,
    /// the first of them it may hold, the day after its opening balance's
    /// (or its first booking date, where that is earlier).
    int Parse(const char* data, size_t size, std::vector<Mt940Satz>& records);
    /// As Parse, for a stream whose lines \p pruefung watched as it was read:
    /// all of it, or up to the end of the line that is too long.
    int Parse(const char* data, size_t size, const CMt940Zeilenpruefung& pruefung, std::vector<Mt940Satz>& records);
    int Parse(const std::string& data, std::vector<Mt940Satz>& records)
    {
        return Parse(data.data(), data.size(), records);
    }

    /// Each field 25 of the next Parse is given to \p anderesKonto: true
    /// makes it a problem (FEHLER_ANDERES_KONTO), so that a statement of
    /// another account than the one asked for is not read as its own. None
    /// by default: a file names whatever account it holds.
    void SetKontoPruefung(std::function<bool(const CString& feld25)> anderesKonto)
    {
        m_anderesKonto = std::move(anderesKonto);
    }

    /// The next Parse ends soon after \p stop is set (borrowed; null, the
    /// default: it reads to the end), with no records and FEHLER_GESTOPPT
    /// whatever it met before. The flag is looked at every kStopBytes while
    /// the lines are watched, before the stream is copied and every
    /// kStopFelder fields, so that a statement of kMaxUmsaetze turnovers
    /// stops within a small part of its read.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    static constexpr size_t kStopBytes = size_t(1) << 20;
    static constexpr unsigned kStopFelder = 4096;

    /// The first problem of the last Parse, or the one that ended it before
    /// the stream's end (a cut tag, a record beyond kMaxUmsaetze);
    /// FEHLER_KEINER when the stream was read to its end and every
    /// statement was complete.
    int GetFehler() const { return m_fehler; }
    /// The line or field value that caused it (empty for a truncated file;
    /// the first 60 bytes of a line or field that is too long).
    const CString& GetFehlerText() const { return m_fehlerText; }
    /// The first problem as the user reads it: "Zeile %d: " and the reason,
    /// the value quoted without mark-up. Empty without a problem, and
    /// after a stop.
    CString GetFehlerMeldung() const;
    /// The line (from 1) where the field that caused it begins; for a
    /// statement that ends without its closing balance where its last field
    /// begins, or the stream's last line when the stream ends there.
    int GetFehlerZeile() const { return m_fehlerZeile; }
    /// The interim reports (MT942) of the last Parse, left out of the records.
    int GetZwischenberichte() const { return m_zwischenberichte; }

    /// One field of the stream, continuation lines joined without the
    /// separator; an empty line, or one of blanks or tabs alone, ends it and
    /// is read as an empty field. A line that holds nothing but the
    /// beginning of a tag begins a field when the line below completes the
    /// tag (":6" and "1:...", see GetMt940TagSchnitt); the two are joined
    /// without the separator. In a turnover or details field, a line that
    /// begins a field only where one may stand ends it (see the top of this
    /// file); "-" there is text unless the statement may end below it or a
    /// turnover, its details or a balance follows. "-" directly before
    /// ":20:", ":61:", ":86:" or ":62F:" is a field of its own, and so is
    /// ":20:..." directly behind a balance. False when nothing was left to
    /// read. A field that grows beyond kMaxZeile ends the stream
    /// (FEHLER_ZU_LANG).
    bool ReadLine(CString& line);
    /// The next field: its number (":60F:" gives 60), its tag text and its
    /// value. Empty lines (a line of blanks or tabs alone is one) and "-"
    /// lines are skipped; the last "-" before the field is noted for Parse,
    /// which decides whether it ended a statement. False at the end of the
    /// stream or at a line that is no field, one with a tag that
    /// GetMt940Tag refuses too, and one that begins a tag the line below
    /// continues into none (":6" and "X1:...", FEHLER_TAG_GETEILT).
    bool ReadTag(int& tag, CString& tagText, CString& value);

    /// Field 25 "bank code/account"; false, outputs unchanged, without '/'.
    static bool ParseKonto(const CString& value, CString& account, CString& bankCode);
    /// Field 60 or 62: mark, YYMMDD, currency, amount. False when it cannot
    /// be read; \p outOfRange is then set when the amount was too large.
    static bool ParseSaldo(const CString& value, Mt940Satz& satz, bool* outOfRange = nullptr);
    /// Field 61: value date, optional booking date (four digits or four
    /// blanks), mark (C, D, RC, RD), amount, 'N' ... False as ParseSaldo.
    static bool ParseUmsatz(const CString& value, Mt940Satz& satz, bool* outOfRange = nullptr);
    /// Field 86: transaction code and the subfields "?NN" when it begins
    /// with three digits and '?'; any other text is the purpose as it stands.
    static bool ParseDetails(const CString& value, Mt940Satz& satz);

private:
    /// What the line from \p at, one that holds nothing but the beginning
    /// of a tag (":", ":6", ":61", ":60F"), is with the line below it.
    struct Schnitt {
        enum Art {
            KEINER,   // no such line, or the line below is a field, "-", empty, or none
            TAG,      // the two make the tag \p tag; the line below begins at \p below
            OFFEN,    // no colon below closes a tag (":12" and "?25..."): a text's end, if text may stand there
            KAPUTT,   // a colon below closes what is no tag (":6" and "X1:")
        };
        Art art = KEINER;
        int tag = -1;
        bool buchstabe = false;   // the tag has its letter (":28C:")
        size_t below = 0;
    };
    Schnitt TagSchnitt(size_t at) const;
    /// The field whose tag begins the line from \p at, whole or cut by a
    /// line end, as a field of a statement: its number, whether its tag has
    /// a letter, and where the line below its tag's lines begins. False
    /// for any other line.
    bool FeldAn(size_t at, int& tag, bool& buchstabe, size_t& next) const;
    /// True when a statement's head begins at the line from \p at: its
    /// fields up to its opening balance, or up to a head field whose tag
    /// has its letter (":28C:", ":34F:", ":13D:"), which no text makes.
    bool IsKopf(size_t at) const;
    /// True when the line from \p at, below a line of a turnover (\p feld
    /// 61) or details (86) field, goes on with its text.
    bool IsText(size_t at, int feld) const;
    /// The tag that begins the line from \p at, whole (":61:", ":60F:"), as
    /// GetMt940Tag gives it; \p buchstabe tells whether it has a letter. -1
    /// when the line begins no field, -2 when its tag is none (":061:").
    int TagAt(size_t at, bool* buchstabe = nullptr) const;
    /// Where the line from \p at ends: its line end, or the stream's end.
    size_t LineStop(size_t at) const;
    /// Where the line below the one from \p at begins.
    size_t LineEnd(size_t at) const;
    /// "-" alone on its line, or directly before ":20:", a turnover, its
    /// details or a balance (":61:", ":86:", ":62F:").
    bool IsStrich(size_t at) const;
    bool IsStrichVorKopf(size_t at) const;
    bool IsStrichVorFeld(size_t at) const;
    /// The first bytes of the line from \p at, at most five.
    std::string_view LineStart(size_t at) const;
    bool SeparatorAt(size_t at) const
    {
        return at + 1 < m_size && m_data[at] == '\r' && m_data[at + 1] == '\n';
    }
    int Get();
    /// Where the line from \p from ends, behind its separator, when it holds
    /// nothing but blanks and tabs (or nothing); npos for any other line
    /// and at the end of the stream.
    size_t BlankLineEnd(size_t from) const;
    void SetFehler(int fehler, const CString& text, size_t offset);
    /// True when the stop flag is set: the parse ends with no records.
    bool Gestoppt(std::vector<Mt940Satz>& records);
    /// Lines before \p offset of the stream (from 1).
    int LineAt(size_t offset) const;

    const char* m_data = nullptr;   // the stream with its line ends made CR LF
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_atEnd = false;       // ReadTag stopped at the end of the stream
    bool m_zuLang = false;      // ReadLine met a field beyond kMaxZeile
    bool m_schnittKaputt = false;   // ReadLine gave a tag's beginning that the line below continues into none
    size_t m_fieldStart = 0;    // where the field ReadTag gave last begins
    // Where the end mark that ReadTag passed over before that field begins,
    // npos for none.
    size_t m_strich = std::string::npos;
    // Of the field ReadLine gave last: where its text begins (after an empty
    // line it joined), and the length of that text's first line, -1 when
    // no further line was joined to it.
    size_t m_textStart = 0;
    int m_ersteZeile = -1;
    int m_fehler = FEHLER_KEINER;
    CString m_fehlerText;
    int m_fehlerZeile = 0;
    int m_zwischenberichte = 0;
    std::string m_buffer;
    std::function<bool(const CString&)> m_anderesKonto;
    const std::atomic<bool>* m_stop = nullptr;
};

/// Watches the lines of a statement given in pieces, so that a reader can
/// stop at the first line longer than CMt940Parser::kMaxZeile before it
/// holds the rest of it, and count its turnovers before they are read.
/// Lines end where the parser ends them: at LF and at "@@" (a CR is not
/// counted). A tag cut by a line end counts as the parser reads it
/// (GetMt940TagSchnitt). Its counts only refuse early: the parser counts
/// the records it makes itself.
class CMt940Zeilenpruefung {
public:
    /// Takes the next \p size bytes of the stream; false from the first
    /// line that is too long on.
    bool Add(const char* data, size_t size);
    bool IsZuLang() const { return m_zuLang; }
    /// The line (from 1) that is too long, else the line being read.
    int GetZeile() const { return m_zeile; }
    /// Where in the stream that line begins.
    size_t GetZeilenStart() const { return m_start; }
    /// The lines so far that begin a turnover field (":61:", GetMt940Tag,
    /// or "-:61:"), those of interim reports included: as many as the
    /// parser reads as turnovers from a stream it reads to its end.
    int GetUmsatzfelder() const { return m_umsatzfelder; }
    /// The same for the balance fields (":60F:", ":62M:" ...), which the
    /// parser reads as balance records.
    int GetSaldofelder() const { return m_saldofelder; }

private:
    /// Takes \p c into the current line; false when it makes it too long.
    bool AddByte(char c);
    /// The first bytes of a line that tell a tag with its letter (":60F:"),
    /// and a tag cut by a line end with the line above.
    static constexpr size_t kSchnittAnfang = 5;
    void EndLine();
    /// Counts the field that the line before and the current line's first
    /// \p laenge bytes make, once that can be told; \p ganz: the line ends.
    void Schnitt(size_t laenge, bool ganz);

    size_t m_pos = 0;       // bytes taken so far
    size_t m_start = 0;     // where the current line begins
    size_t m_laenge = 0;    // its bytes so far
    int m_zeile = 1;
    bool m_atZuvor = false; // the byte before was an '@' that ended no line
    bool m_nachAt = false;  // the line ended at "@@", and only CRs came since
    bool m_zuLang = false;
    char m_anfang[6] = {};  // the current line's first bytes, "-:62F:" at most
    // How many of them tell its field: kSchnittAnfang, one more once the
    // line begins "-:" ("-:62F:").
    size_t m_anfangLaenge = kSchnittAnfang;
    // The line before, while it holds nothing but a tag's beginning that
    // the current line may complete; its length, 0 for none.
    char m_vorher[4] = {};
    size_t m_vorherLaenge = 0;
    bool m_schnittZeile = false;   // the current line completed the tag of the line before
    int m_umsatzfelder = 0;
    int m_saldofelder = 0;
};

/// The number of a field's tag ("60F" gives 60, "86" 86): two digits and
/// an optional capital letter, which a turnover (61) and its details (86)
/// never have. -1 for any other tag (":061:", ":61A:", ":61 :", ":6l:"): a
/// line with such a tag is no field of a statement. The parser and
/// CMt940Zeilenpruefung both take the tags from here, so that the turnovers
/// counted are the turnovers read.
int GetMt940Tag(std::string_view tag);

/// The tag that a line end cuts: \p zeile is a line that holds nothing but
/// the beginning of a tag (":", ":6", ":61", ":60F"), \p darunter the first
/// bytes of the line below it (all of it when \p ganz). The number of the
/// tag the two make, as GetMt940Tag gives it (":6" and "1:..." make 61,
/// ":" and "86:..." 86, ":61" and ":..." 61, ":" and "45:00" of a time 45);
/// -1 when no colon below closes a tag of two or three characters, when
/// \p zeile is no such line, or when the line below begins a field of its
/// own (IsMt940Feldanfang); -3 when a colon closes one that GetMt940Tag
/// refuses (":6" and "X1:", ":61" and "A:"); -2 while more of the line
/// below is needed. \p buchstabe, when given, tells whether the tag made
/// has its letter (":62" and "F:...").
int GetMt940TagSchnitt(std::string_view zeile, std::string_view darunter, bool ganz, bool* buchstabe = nullptr);
/// The fields of a statement (MT940) and of an interim report (MT942) by
/// their numbers: 13, 20, 21, 25, 28, 34, 60, 61, 62, 64, 65, 86 and 90.
bool IsMt940AuszugTag(int tag);
/// A line that holds nothing but the beginning of a tag: ':', up to two
/// digits and, after two, a capital letter (":", ":6", ":61", ":60F").
bool IsMt940TagAnfang(std::string_view zeile);
/// \p data with every line ending in CR LF, as the parser reads it: a LF
/// alone gets its CR, "@@" becomes CR LF (with a LF behind it: "@@" CR LF
/// is one line end), and the last line gets its line end. A CR that ends no
/// line goes, so that the lines end at each LF and "@@" and nowhere else, as
/// CMt940Zeilenpruefung counts them. Control bytes (a NUL, a tab) become
/// blanks, so that no text is cut at them. \p stellen, when given, holds
/// places in \p data (ascending) and gets their places in the result.
std::string GetMt940MitCrLf(const char* data, size_t size, std::vector<size_t>* stellen = nullptr);
/// True when the line \p text begins a field as the parser takes it: ':',
/// two digits and a colon as the fourth or fifth byte (":20:", ":60F:"),
/// none of them \p zeilenende.
bool IsMt940Feldanfang(std::string_view text, char zeilenende = '\r');

/// Takes the subfield at the front of \p text ("?20Miete?21...") and
/// removes it. False for a text of 3 characters or fewer, and for one that
/// does not begin with '?' (then \p value is the text and \p text empty).
bool GetMt940Subfeld(CString& text, int& nummer, CString& value);
/// "1234,5" as hundredths (123450) into \p out; \p decimal is the decimal
/// mark. False, \p out unchanged, for a text that is no amount (empty, other
/// characters, a third fraction digit other than 0); false with
/// \p outOfRange set for an amount beyond 32-bit hundredths (21.474.836,47),
/// however many digits it has.
bool ParseMt940Betrag(const char* text, int32_t& out, char decimal = ',', bool* outOfRange = nullptr);
