#pragma once
// Receipt numbers. The bookings of one finance account share a sequence of
// receipt numbers within a scope that option 7 chooses: 0 all dates, 1 the
// calendar year (the default), 2 the month.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBuchung;

/// True when \p c belongs to the receipt-number scope of a booking of
/// finance account \p finanzkonto dated \p datum with record id \p id: c
/// has a number, touches the finance account, is another record and lies
/// in the scope of \p modus. An unknown mode takes nothing.
bool IsInBelegScope(const CBuchung& c, int32_t finanzkonto, const CDatum& datum, DWORD id, int32_t modus);

/// The receipt numbers used in the scope of a booking (option 7 decides);
/// nothing for a booking without date.
void CollectBelege(int32_t finanzkonto, const CDatum& datum, DWORD id, CDWordArray& belege);

/// The number the entry dialog proposes: the highest of the scope + 1, or 1.
int32_t GetNextBelegnummer(int32_t finanzkonto, const CDatum& datum, DWORD id);

/// After "Nachfolgende erhöhen": every booking of the scope of booking
/// \p id whose number is not below its number gets one more. The count of
/// bookings renumbered; 0 when the booking is missing or has no number.
int RenumberFollowingBelege(DWORD id);

/// The receipt number a bank purpose text carries: six digits after the
/// marker "pmr", or else the first run of six digits that starts with 2
/// to 5 (blanks and line breaks ignored). 0 unless it lies in 220000 to
/// 799999.
int32_t ExtractBelegNummer(const CString& text);
