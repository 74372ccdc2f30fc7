#pragma once
// How a bank's CSV or text statement file is read: CsvImportDef names the
// file, the field separator, the header lines and the code page, and its
// CsvFormat assigns file columns to the fields of a bank transaction. The
// definition lives inside a bank account record; an MT940 account uses
// only its code page.
#include <cstdint>
#include <string_view>

#include "foundation/Datum.h"
#include "foundation/Money.h"
#include "platform/CString.h"

class CBankingItem;
class CTokenList;
class CVarArchiv;

/// A cell of a line that cannot be read: its text, and whether it was an
/// amount beyond what the program holds (else no amount, or a cell of a
/// value that a NUL byte damaged).
struct CsvFehler {
    CString zelle;
    bool ausserhalb = false;
};

/// What the amount cells of a file tell of its decimal mark as its lines
/// are read: the marks they show (ShownDecimalMark), and whether a cell was
/// read by the file's mark given to the reader (a mark alone that may
/// group, "1.234", "1,000"). Such a line is read again once all the file's
/// lines have shown their marks.
struct CsvDezimalBlick {
    DateiDezimalzeichen gezeigt = DateiDezimalzeichen::Keines;
    bool nachDatei = false;
};

/// The column assignment of a CSV import.
class CsvFormat {
public:
    /// The fields a file column can feed (index into m_spalten).
    enum Slot {
        SLOT_DATUM = 0,
        SLOT_BETRAG = 1,          // signed amount
        SLOT_SOLL = 2,            // amount always going out
        SLOT_HABEN = 3,           // amount always coming in
        SLOT_BETRAG_KZ = 4,       // amount with the debit or credit marker in its cell
        SLOT_GEBUEHR = 5,
        SLOT_WAEHRUNG = 6,
        SLOT_KENNZEICHEN = 7,     // debit or credit marker only
        SLOT_VERWENDUNG = 8,
        SLOT_NAME = 9,
        SLOT_KONTONUMMER = 10,
        SLOT_BANK = 11,
        SLOT_BUCHUNGSTEXT = 12,
        SLOT_SALDO = 13,          // the account balance, read from one line
        SLOT_COUNT = 14,
    };
    /// How the date column is written.
    enum DatumsFormat { DATUM_BENUTZER = 0, DATUM_ISO = 1, DATUM_MONAT_ZUERST = 2 };
    /// Which line carries the balance.
    enum SaldoPosition { SALDO_ERSTE_ZEILE = 0, SALDO_LETZTE_ZEILE = 1 };

    CsvFormat() { Reset(); }
    /// Every slot unassigned, user date format, no fixed currency, balance
    /// in the first data line, markers "S" and "H".
    void Reset();
    void CopyFrom(const CsvFormat& other) { *this = other; }
    /// The slot count (always written as 14), the slots and the settings.
    /// Surplus slots of a stored longer list are read and dropped.
    void Serialize(CVarArchiv& ar);

    /// The file column of \p slot; -1 when unassigned or out of range.
    int GetSpalte(int slot) const { return slot >= 0 && slot < SLOT_COUNT ? m_spalten[slot] : -1; }
    bool IsAssigned(int slot) const { return GetSpalte(slot) >= 0; }

    /// A cell's date by m_datumsFormat. False when it holds none.
    bool ParseDatum(const char* text, CDatum& out) const;
    /// One data line into \p item (reset first), its amounts read as a file
    /// that shows \p datei writes them; \p blick, when given, gathers what
    /// its amount, fee and balance cells tell of the file's mark. False when
    /// the line has no date or its amount is 0; \p item then holds what the
    /// slots set. A dated line with an amount or fee cell that is no amount,
    /// or one too large, is false too and fills \p fehler, and so is a line
    /// whose date, amount, fee, currency or marker cell holds a NUL byte (a
    /// damaged file): the line must not be taken, and an amount too large
    /// refuses the file. A NUL byte in a text reads as a blank.
    ///
    /// The debit and credit markers count in their own column and beside the
    /// amount of the column "with marker" only, as words of their own
    /// ("12,50 S", "12,50S", not the "S" of "USD" or "Gutschrift"); in the
    /// marker column a word may go on after its marker ("Soll", "Haben" for
    /// "S" and "H"). A marker cell that holds neither marker, where both are
    /// given, fills \p fehler: the direction is unknown. Beside any other
    /// amount a word that is no currency makes the cell no amount.
    ///
    /// The line's currency is its currency column's, else the fixed one,
    /// else the one written beside its amounts. An amount or fee written in
    /// another currency ("12,50 USD" in a line of EUR) fills \p fehler: it
    /// would be stored as the line's.
    ///
    /// With the payer's and the payee's columns given (m_zahlerSpalte,
    /// m_empfaengerSpalte), the line's name is its other party: the payee
    /// of a debit, the payer of a credit.
    bool ParseLine(const CTokenList& fields, CBankingItem& item, CsvFehler* fehler = nullptr,
                   DateiDezimalzeichen datei = DateiDezimalzeichen::Keines, CsvDezimalBlick* blick = nullptr) const;
    /// Whether a line holds a date or an amount where this format reads
    /// them: its date cell reads as a date, or one of its amount cells
    /// holds a digit. A heading, a bank's note or its closing line holds
    /// neither.
    bool HasDatumOderBetrag(const CTokenList& fields) const;
    /// Whether a line that gives a transaction holds, in the columns this
    /// format reads beside the date and the amounts, what they feed: a
    /// currency in the currency column (or nothing written there) and, when
    /// the balance is read from the first data line, no words other than a
    /// currency in the balance column. A line of another bank's layout that
    /// happens to hold a date and an amount where this one reads them does
    /// not (a bank code where the currency stood, an account number where
    /// the balance). A balance written wrong is no other layout: the import
    /// refuses it naming it.
    bool MatchesLayout(const CTokenList& fields) const;
    /// The balance of one line and its currency (the fixed currency, the
    /// line's currency column, the one written with it or the file's
    /// currency). False, nothing set, when the balance column is unassigned
    /// or holds no digit (empty, "-"); false with \p fehler filled, nothing
    /// set, when the cell is no amount or one too large, is written in
    /// another currency than the fixed one or the line's column names, or it
    /// or the currency cell holds a NUL byte.
    bool ParseSaldoLine(const CTokenList& fields, int32_t& saldo, CString& waehrung, CsvFehler* fehler = nullptr,
                        DateiDezimalzeichen datei = DateiDezimalzeichen::Keines) const;

    int32_t m_spalten[SLOT_COUNT];
    int32_t m_datumsFormat = DATUM_BENUTZER;
    int32_t m_waehrungFest = 0;     // 1: every transaction gets m_festeWaehrung
    int32_t m_saldoPosition = SALDO_ERSTE_ZEILE;
    CString m_sollKennzeichen;
    CString m_habenKennzeichen;
    CString m_festeWaehrung;
    // Where the file's heading names the payer and the payee of a line in
    // two columns, one of them the name's: those columns, -1 when not. The
    // import finds them in the heading of each file; they are not stored.
    int32_t m_zahlerSpalte = -1;
    int32_t m_empfaengerSpalte = -1;
};

/// The whole import definition of a CSV bank account.
class CsvImportDef {
public:
    /// Code pages of the bank's file.
    enum Zeichensatz { ZEICHENSATZ_ANSI = 0, ZEICHENSATZ_UTF8 = 1 };

    CsvImportDef() { Reset(); }
    void Reset();
    void Serialize(CVarArchiv& ar);

    CString m_importDatei;          // the file last imported
    CString m_musterDatei;          // the account's copy of its sample in the data folder (CsvMuster.h)
    CString m_feldtrenner;          // only the first character counts: tab, ";" or ","
    int32_t m_kopfzeilen = 0;       // lines before the first data line
    int32_t m_spaltenzahl = 0;      // columns found in the sample file
    int32_t m_zeichensatz = ZEICHENSATZ_ANSI;
    CsvFormat m_format;
};

/// A cell's amount in hundredths as it is written, and the currency
/// written beside it: a code of three letters as written ("EUR 12,50",
/// "12,50 usd"), "EUR" for the euro sign and for "Euro" in any case ("12,50
/// Euro", "\x80 12,50"); an empty currency when none. German and English
/// marks are read ("1.234,56", "1,234.56", "1 234,56"; ReadBetragText for a
/// file's amounts, in a file that shows \p datei: a point alone before a
/// group of three digits is a thousands mark in a German file, "1.234" is
/// 1 234,00, a comma so only in an English one). Quotes, other currency
/// signs and blanks around the amount change nothing; a cell without digits
/// gives 0. False, \p betrag 0, when
/// the cell is no amount (a third fraction digit, marks that are no
/// grouping, a letter or other character inside, a word beside it that is
/// no currency or two currencies, "12,50 S", a NUL byte of a damaged file
/// anywhere) or one beyond 21.474.836,47 (then \p outOfRange is set).
/// \p blick, when given, gathers the mark the cell shows and whether it was
/// read by \p datei.
bool ParseCsvBetrag(const CString& text, int32_t& betrag, CString& waehrung, bool* outOfRange = nullptr,
                    DateiDezimalzeichen datei = DateiDezimalzeichen::Keines, CsvDezimalBlick* blick = nullptr);

/// A currency as currencies compare: "EUR" for the euro sign and for
/// "Euro", any other text trimmed and in capitals ("eur" is "EUR").
CString WaehrungsCode(const CString& text);
/// Whether WaehrungsCode gives \p text as it is ("EUR"; not "eur", "Euro"
/// or the euro sign), so that it need not be asked.
bool IstWaehrungsCode(std::string_view text);

/// The currency a currency cell names, read as a word beside an amount is
/// (ParseCsvBetrag): "EUR" for the euro sign and for "Euro" in any case, a
/// code of three letters in capitals ("eur" is "EUR"); any other text as
/// written, trimmed of blanks.
CString WaehrungDerZelle(const CString& zelle);

/// A cell as words compare: trimmed, each run of blanks one blank, in
/// small letters ("  Umsatz  Vorgemerkt " gives "umsatz vorgemerkt").
CString ZellenWort(const CString& zelle);

/// The decimal mark that the amount of a cell shows (ShownDecimalMark of
/// its number: "12,50 EUR" shows ","); 0 when none does or the cell holds
/// no number.
char ShownCsvDecimalMark(const CString& text);

/// Guesses the date kind of a cell for the automatic column detection:
/// kind 1 for yyyymmdd (years 1900 to 2099) and year-first texts, kind 0
/// for the user's order and 2 for month first (day and month exchanged
/// when only that order is valid). False when the cell is no date.
bool ParseCsvDatum(const char* text, CDatum& datum, int& kind);
