#pragma once
// The program's own values in dialog data exchange (DoDataExchange): dates,
// amounts and percentages in hundredths, numbers with a unit, and combo
// boxes whose items carry account numbers (item data = number x 256) or
// numbers as their text. Saving fails for a date, a receipt number, an
// amount or a rate that is none (with a message, the focus on the field, the
// text kept as typed); any other text that cannot be read gives the fallback
// of foundation/DataExchange.h. Dialogs that need a stricter check do it in
// their OK handler (set m_errorCtrlId, focus the field).
//
// The forms without a control id are those of the fixed fields of the
// program's dialogs (amount 1042, account chooser 1028, ...).
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/DataExchange.h"

class CComboBox;

/// The control ids the fixed forms use.
inline constexpr int IDC_DDX_INT_WITH_UNIT = 1358;
inline constexpr int IDC_DDX_KONTO = 1028;
inline constexpr int IDC_DDX_BETRAG_WAEHRUNG = 1025;
inline constexpr int IDC_DDX_PERCENT_OPTIONAL = 1043;
inline constexpr int IDC_DDX_BETRAG = 1042;

/// The date in the user's format; an empty text is no date. A text that is
/// no date (letters, 32.12.2026) is refused with a message: the exchange
/// fails with the focus on the field and the member keeps its value.
void DDX_Datum(CDataExchange* pDX, int nIDC, CDatum& datum);
/// A receipt number: digits alone, an empty edit for none (0 and below).
/// Any other text (letters, a sign, too large a number) is refused as a
/// date is: a message, the exchange fails with the focus on the field, the
/// text stays as typed and the member keeps its value.
void DDX_Belegnummer(CDataExchange* pDX, int nIDC, int32_t& beleg);
/// "12 Tage"; saving reads the leading integer.
void DDX_IntWithUnit(CDataExchange* pDX, int nIDC, int32_t& value, const char* unit);
void DDX_IntWithUnit(CDataExchange* pDX, int32_t& value, const char* unit);
/// The same for the program's "long" members (32-bit as well).
void DDX_LongWithUnit(CDataExchange* pDX, int nIDC, int32_t& value, const char* unit);
/// "19,00 %"; saving gives hundredths. A text that is no rate (letters,
/// no digit, beyond the 32-bit range: IsBetragEditText) is refused as a date
/// is: "Kein gültiger Steuersatz", the member kept. So are the texts of the
/// amount forms below that are no amount ("Kein gültiger Betrag"), but for
/// DDX_BetragWaehrung, whose second word is the currency.
void DDX_Percent(CDataExchange* pDX, int nIDC, int32_t& percent);
/// "1234,56 EUR" without grouping; \p unit may be null.
void DDX_BetragWithUnit(CDataExchange* pDX, int nIDC, int32_t& betrag, const char* unit);
/// The grouped amount with \p unit ("1.234,56 EUR"); saving reads thousands
/// groups and a "+" (ReadBetragEdit).
void DDX_Betrag(CDataExchange* pDX, int nIDC, int32_t& betrag, const char* unit);
void DDX_Betrag(CDataExchange* pDX, int32_t& betrag, const char* unit);
/// Amount and currency in one edit; a missing currency word gives \p defaultWaehrung.
void DDX_BetragWaehrung(CDataExchange* pDX, int nIDC, int32_t& betrag, CString& waehrung, const char* defaultWaehrung);
void DDX_BetragWaehrung(CDataExchange* pDX, int32_t& betrag, CString& waehrung, const char* defaultWaehrung);
/// An empty edit for 0 and negative values.
void DDX_IntOrEmpty(CDataExchange* pDX, int nIDC, int32_t& value);
/// -1 (none) is an empty edit, otherwise "19,00 %".
void DDX_PercentOptional(CDataExchange* pDX, int nIDC, int32_t& percent);
void DDX_PercentOptional(CDataExchange* pDX, int32_t& percent);
/// A combo box whose item data is the account number x 256: saving gives the
/// selected item's number (0 without a selection), loading selects the first
/// item of the number (none when absent).
void DDX_KontoCombo(CDataExchange* pDX, int nIDC, int32_t& konto);
void DDX_KontoCombo(CDataExchange* pDX, int32_t& konto);
/// The same exchange for the account deletion dialog.
void DDX_KontoCombo2(CDataExchange* pDX, int32_t& konto);
/// A combo box of numbers as texts: saving reads the selected item's text
/// (the member stays without a selection), loading selects the first item
/// that reads as the number.
void DDX_ComboNumber(CDataExchange* pDX, int nIDC, int32_t& value);

/// Index of the first item whose data / 256 is \p konto; -1 when none.
int FindComboItemData(CComboBox* combo, int32_t konto);
/// Index of the first item whose text reads as \p number; -1 when none.
int FindComboNumber(CComboBox* combo, int32_t number);
