#pragma once
// Text forms of the program's values in dialog edits and combo boxes: what
// an edit shows for a member (the "...EditText" functions) and what a typed
// text gives back (the "Read..." functions). Reading never fails: a text
// that cannot be read gives the fallback each function names; only a date
// that is none and a receipt number that is none are refused, and an amount
// field refuses a text that IsBetragEditText finds is no amount. Amounts and
// percentages are hundredths.
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// The date in the user's format; empty for no date.
CString DatumEditText(const CDatum& datum);
/// An empty text gives no date, a typed date that date (CDatum::ParseTyped);
/// true. A text that is no date (letters, 32.12.2026) is refused: false,
/// \p datum unchanged - it is never turned into another date.
bool ReadDatumEdit(const char* text, CDatum& datum);

/// "12 Tage" (number, blank, unit; the blank stands also without a unit).
CString IntWithUnitEditText(int32_t value, const char* unit);
/// The leading integer of the text (0 when there is none; saturated at the
/// 32-bit limits).
int32_t ReadIntWithUnitEdit(const char* text);

/// "19,00 %" with the current decimal mark.
CString PercentEditText(int32_t percent);
/// ParseBetrag of the text ("%" and blanks are dropped).
int32_t ReadPercentEdit(const char* text);

/// "1234,56 EUR" without grouping; without a unit the blank still ends it.
CString BetragWithUnitEditText(int32_t betrag, const char* unit = nullptr);
/// ParseBetrag of the text.
int32_t ReadBetragWithUnitEdit(const char* text);

/// "1234,56 EUR" with \p waehrung, or \p defaultWaehrung when that is empty.
CString BetragWaehrungEditText(int32_t betrag, const char* waehrung, const char* defaultWaehrung);
/// "1.234,56 EUR": the first word is the amount (read as ReadBetragEdit),
/// the second the currency; without a second word the currency becomes
/// \p defaultWaehrung.
void ReadBetragWaehrungEdit(const char* text, int32_t& betrag, CString& waehrung, const char* defaultWaehrung);

/// "%d" for a value above 0; empty for 0 and negative values.
CString IntOrEmptyEditText(int32_t value);
/// The leading integer of the text; 0 for an empty text.
int32_t ReadIntOrEmptyEdit(const char* text);

/// A receipt number as typed: an empty text is none (0), digits alone
/// (blanks around them allowed) are that number; true. Any other text
/// (letters, a sign, a number beyond the 32-bit range) is refused: false,
/// \p beleg unchanged - it is never turned into another number. It is
/// shown as IntOrEmptyEditText shows it.
bool ReadBelegEdit(const char* text, int32_t& beleg);

/// Empty for a negative value (none), else "19,00 %".
CString PercentOptionalEditText(int32_t percent);
/// -1 for an empty text, else the percentage in hundredths.
int32_t ReadPercentOptionalEdit(const char* text);

/// The grouped amount with \p unit: "1.234,56 EUR".
CString BetragEditText(int32_t betrag, const char* unit);
/// Reads a typed amount: when both "." and "," occur, the one that is not
/// the decimal mark groups thousands and goes; "+" is allowed; a "." is the
/// separator when present. 1.234,56 gives 123456, 12.5 gives 1250, -0,5
/// gives -50, +12 gives 1200. An amount beyond the 32-bit range of
/// hundredths gives 0; \p tooLarge (when given) then says so.
int32_t ReadBetragEdit(const char* text, bool* tooLarge = nullptr);

/// Whether \p text typed into an amount or rate field whose unit is \p unit
/// (may be null) is an amount the readers above can take as typed: blanks
/// around it and the unit at its end may stand (for the euro its code or
/// its sign); the rest is an amount as ReadBetragText reads a typed one
/// (where both "." and "," stand, the decimal mark is the program's). An
/// empty text is one. Letters, a second word, a sign inside or at the end,
/// a text without digits, grouping before other than three digits
/// ("1.23,45", "12 50"), "1.234" and "12,345" are none: the field refuses
/// them instead of reading another amount from them. "1 234,56" and
/// "12,--" are amounts.
bool IsBetragEditText(const char* text, const char* unit);

/// The account number carried by an account combo item: its data / 256 (the
/// low byte belongs to the dialog that fills the box).
int32_t KontoFromItemData(DWORD_PTR data);
/// Index of the first item data that carries account \p konto; -1 for none.
int FindItemDataIndex(const std::vector<DWORD_PTR>& itemData, int32_t konto);
/// Index of the first item text that reads as \p number; -1 for none.
int FindNumberIndex(const std::vector<CString>& itemTexts, int32_t number);
