#pragma once
// Money texts. Every amount is a signed 32-bit count of hundredths
// (1234,56 EUR is 123456); percentages use the same unit (19 % is 1900).
// The decimal mark and the currency text are process-wide: the open data
// file's options set them, texts made earlier are not updated.
#include <cstdint>
#include <string_view>

#include "platform/CString.h"

/// The current decimal mark ("," until something sets it). A non-empty
/// \p newMark replaces it first; an empty or null one only reads.
CString GetDecimalMark(const char* newMark = nullptr);

/// The current currency text ("EUR" until something sets it).
CString GetWaehrung();
/// Replaces the currency text with \p newWaehrung (an empty text included;
/// null only reads) and returns it.
CString GetWaehrung(const char* newWaehrung);

/// 1234,56 or -0,05 without grouping; a blank and \p unit follow when the
/// unit is not empty.
CString FormatBetragPlain(int32_t betrag, const char* unit = "");
/// The plain text, a blank and the currency; the blank stands even when the
/// currency text is empty.
CString FormatBetragWaehrung(int32_t betrag);
/// The plain text with "." as decimal mark whatever the setting (1234.56).
CString FormatBetragPunkt(int32_t betrag);
/// "12 EUR", or "12" when \p unit is empty.
CString FormatZahlEinheit(int32_t zahl, const char* unit = "");
/// "+5", "-3" or "0", then a blank and \p unit when the unit is not empty.
CString FormatSigned(int32_t zahl, const char* unit = "");
/// Whole units without a fraction when the hundredths are 0 (12 EUR), else
/// the plain text (12,50 EUR).
CString FormatBetragKurz(int32_t betrag, const char* unit = "");
/// The plain text without unit; a negative amount wrapped as "<red>...".
CString FormatBetragRot(int32_t betrag);
/// With thousands grouping (1.234.567,89; with the mark "." 1,234,567.89).
CString FormatBetragGrouped(int32_t betrag, const char* unit = "");
/// The grouped text with the current currency as unit.
CString FormatBetragGroupedWaehrung(int32_t betrag);
/// The grouped text with \p unit, wrapped as "<red>..." when negative: the
/// form of amounts in list rows, totals and report cells.
CString FormatBetrag(int32_t betrag, const char* unit = "");

/// Reads typed or imported money text into hundredths: 1.234,56 and 1,234.56
/// alike, "-12,5 EUR", "12.-". Everything but digits, ",", "." and "-" is
/// dropped; a lone "." or "," is the decimal mark; digits after the second
/// fraction digit are ignored (1,239 gives 123). The decimal-mark setting is
/// not consulted. A text without digits gives 0.
/// An amount that does not fit the 32-bit range of hundredths (more than
/// 21.474.836,47 either way, e.g. a long run of digits) is refused and gives
/// 0 as well, never a wrapped or clipped value; \p tooLarge (when given)
/// then says so.
int32_t ParseBetrag(const char* text, bool* tooLarge = nullptr);

/// Where an amount text comes from; it decides how ReadBetragText reads
/// its marks.
enum class BetragHerkunft {
    /// Typed into a field: where "." and "," both stand, the program's
    /// decimal mark is the decimal mark and the other one groups; one mark
    /// alone is the decimal mark ("1.234" has three fraction digits).
    Getippt,
    /// Written by a bank or PayPal: where both stand, the later one is the
    /// decimal mark; a mark alone groups only where the file's own amounts
    /// never use it as their decimal mark (DateiDezimalzeichen); the sign
    /// may stand behind the amount ("12,50-", "12,50+").
    Datei,
};

/// Which decimal mark the amounts of one file show (ShownDecimalMark), as
/// bits: a file's amounts are looked at before they are read, and a mark
/// alone before a group of three digits is read by what the file shows.
/// A "." groups ("1.234" is 1 234,00) unless the file shows "." as its
/// decimal mark; a "," groups ("1,000" is 1 000,00) only where the file
/// shows "." and never ",". Elsewhere such a mark is a decimal mark with
/// a third fraction digit, and the amount is none.
enum class DateiDezimalzeichen {
    Keines = 0,   ///< no amount shows one (whole units, "1.234")
    Komma = 1,    ///< "12,50": German
    Punkt = 2,    ///< "12.50", "1,234.56": English
    Beide = 3,    ///< both: no consistent file; no mark alone groups
};

/// The decimal mark that an amount written in a file shows: its last "."
/// or "," when exactly one or two digits follow it ("12,50", "1,234.5",
/// "12,50-"); 0 when none does ("1.234", "1234", "12,-", "abc").
char ShownDecimalMark(std::string_view text);

/// \p file with the mark \p shown (ShownDecimalMark of one more amount;
/// 0 adds nothing).
DateiDezimalzeichen AddShownMark(DateiDezimalzeichen file, char shown);

/// What ReadBetragText made of a text.
enum class BetragLesung {
    Gelesen,      ///< the amount as written
    KeinBetrag,   ///< no amount: other characters, no digit, marks that are none
    ZuGross,      ///< an amount beyond 21.474.836,47 either way
};

/// Reads an amount as it is written, or refuses it: blanks around it, an
/// optional "-" or "+", the whole units, perhaps grouped, then perhaps the
/// decimal mark with its fraction, or a mark closed by "-" or "--" for
/// whole units ("12,-"). A grouping mark ("." or "," as \p herkunft and,
/// for a file, \p datei say, or a single blank) stands only before groups
/// of exactly three digits, after a first group of one to three:
/// "1.234.567,89", "1 234,56"; "1.23,45" and "12 50" are no amounts. At
/// most two fraction digits: one counts as tens ("12,5" is 1250), a third
/// makes the text no amount, a 0 as well ("1,000" in a German file).
/// Nothing is dropped or guessed: any other character makes the text no
/// amount. \p betrag is set only for BetragLesung::Gelesen. \p nachDatei,
/// when given, is set when a file's amount was read by \p datei (a mark
/// alone that may group: "1.234", "1,000", "1.234.567"), else left: a
/// reader that does not know the file's marks yet reads it again later.
BetragLesung ReadBetragText(std::string_view text, BetragHerkunft herkunft, int32_t& betrag,
                            DateiDezimalzeichen datei = DateiDezimalzeichen::Keines, bool* nachDatei = nullptr);
