#pragma once
// The one clock of the program. Today's date, the time of day and the
// date-time all come from here, so a test can pin "now" in one place.
#include <ctime>

#include "foundation/Datum.h"

/// A source of the current time in seconds since 1970 (UTC).
using ClockSource = std::time_t (*)();

/// Replaces the clock (tests pin "now"); nullptr restores the computer's.
void SetClockSource(ClockSource source);
/// The current time of the clock in seconds since 1970; -1 when unreadable.
std::time_t GetClockTime();
/// The clock as local time of the computer's time-zone rules; false when it
/// cannot be read or converted.
bool GetLocalClock(std::tm& out);

/// Today in local time; no date when the clock cannot be converted.
void GetToday(CDatum& out);
CDatum GetToday();
