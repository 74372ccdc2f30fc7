#pragma once
// Sorting of list columns and plain arrays. A list keeps its cells as texts;
// a column sort computes one key per cell (by the column's kind) and gives
// the display order as row indexes; the texts never move.
//
// Every sort here orders the same way whatever the number of entries, and
// ties are settled deterministically: the index sorts put equal keys in the
// reverse of their given order, the column sorts with tie-break keys put
// rows equal in both keys in row order. A descending order is the ascending
// one read from its end.
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/Arrays.h"

using CTieKeys = CArray<uint64_t>;  ///< one tie-break key per row; missing rows count 0
using CRowOrder = CArray<int>;      ///< row indexes in display order

// --- keys of one cell ------------------------------------------------------
/// Lower-cased with umlauts transliterated (Ä sorts as ae, é as e).
CString SortKeyText(const char* text);
/// SortKeyText in place.
void MakeSortKeyText(CString& text);
/// Only digits and '-' kept, then the leading number: "1.234,56 EUR" gives 123456.
int32_t SortKeyNumber(const char* text);
/// yyyymmdd of the date in the text; 0 for none. With \p clampDay a day
/// above the month's length counts as its last day.
uint32_t SortKeyDate(const char* text, bool clampDay);
/// hh*100+mm with 0 for no time (\p minutes false), or hh*60+mm with -1
/// for no time (\p minutes true).
int32_t SortKeyTime(const char* text, bool minutes);
/// Month, then day, then year: month*100000 + day*1000 + (year-1800 in 0..999).
int32_t SortKeyDayOfYear(const char* text);

// --- index sorts: a permutation in ascending key order ------------------------
// Empty for fewer than two keys (the caller keeps the given order).
std::vector<int> SortIndexInts(const int32_t* keys, int count);
std::vector<int> SortIndexUInts(const uint32_t* keys, int count);
/// Byte order with case (capitals before small letters).
std::vector<int> SortIndexStrings(const CStringArray& texts);
/// By trailing number, equal numbers by their texts in byte order.
std::vector<int> SortIndexTrailingNumbers(const CStringArray& texts);

/// Date keys yyyymmdd (0 = no date).
class CDateArray : public CDWordArray {
public:
    /// Entry \p i as a date.
    CDatum GetDatum(int i) const;
    /// The ascending permutation; a single key gives {0}, none gives empty.
    std::vector<int> SortIndex() const;
};

// --- column sorts: fill \p order with every row index once; always true ------
bool SortColumnText(const CStringArray& texts, CRowOrder& order);
bool SortColumnTextKeyed(const CStringArray& texts, const CTieKeys& tie, CRowOrder& order);
bool SortColumnNumber(const CStringArray& texts, CRowOrder& order);
bool SortColumnNumberKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order);
bool SortColumnDate(const CStringArray& texts, bool ascending, CRowOrder& order);
bool SortColumnDateKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order);
bool SortColumnTime(const CStringArray& texts, bool ascending, CRowOrder& order);
bool SortColumnTimeKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order);
bool SortColumnDate2(const CStringArray& texts, CRowOrder& order);
bool SortColumnDate2Keyed(const CStringArray& texts, const CTieKeys& tie, CRowOrder& order);
bool SortColumnTrailingNumber(const CStringArray& texts, bool ascending, CRowOrder& order);
bool SortColumnTrailingNumberKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order);

/// The order SortColumnNumber, -Date, -Time and -Date2 (and their keyed
/// forms with \p tie) give for cells whose keys, as those sorts read them,
/// are \p keys: for a list that keeps its values and need not format its
/// cells to sort them. Ascending keys; without \p tie equal keys in the
/// reverse of their order, with it by tie key, then row.
bool SortColumnKeys(const std::vector<int64_t>& keys, bool ascending, const CTieKeys* tie, CRowOrder& order);
/// The same for SortColumnText and SortColumnTextKeyed: \p keys are the
/// cells' texts made into keys with MakeSortKeyText.
bool SortColumnTextKeys(const std::vector<CString>& keys, const CTieKeys* tie, CRowOrder& order);
