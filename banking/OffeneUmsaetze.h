#pragma once
// Whether unbooked bank transactions are left up to a date: the month
// closing and the booking entry ask before they close a period.
#include "foundation/Datum.h"

/// True when no unbooked transaction of a still existing bank account is
/// dated on or before \p datum (true for no date).
bool HasNoOpenUmsaetzeUntil(const CDatum& datum);
