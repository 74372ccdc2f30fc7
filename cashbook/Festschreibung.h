#pragma once
// Locks of closed periods. A bookkeeping is closed up to a date as a whole
// (month closing, or the closing a DATEV export asks for: options 26 and
// 27), and the cash account can be locked day by day (options 46 and 47).
// Every operation that changes or deletes bookings asks here first; a
// saved booking moves the locks forward.
#include "foundation/Datum.h"
#include "platform/Arrays.h"

class CBuchung;

/// True, after message 355, when one of the bookings \p ids is locked. A
/// single id is tested as CBuchung::IsFestgeschrieben; of several, the
/// earliest date against the closing date and the earliest cash booking
/// against the last locked cash day. Bookings that cannot be loaded count
/// as not locked.
bool AnyBuchungFestgeschrieben(const CDWordArray& ids);

/// The lock that holds \p b, without telling the user: the last locked
/// cash day or the closing date; no date when \p b may be changed. Runs
/// over many bookings report their locked ones in one message.
CDatum GetSperrDatum(const CBuchung& b);

/// Moves the locks after \p b was saved through the entry dialog: the first
/// booking after month closing was switched on closes the month before its
/// own; a saved cash booking, while the daily cash lock is on, locks every
/// cash day before its date.
void AdvanceFestschreibung(const CBuchung& b);

/// Shows message 355 for the lock date \p datum.
void ShowFestgeschriebenMessage(const CDatum& datum);

/// The last day of the month before \p datum's month (December of the year
/// before for January): the closing date that month closing proposes.
CDatum GetVormonatsende(const CDatum& datum);
