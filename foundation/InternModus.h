#pragma once
// The internal mode: the maker's own way of working with the program (the
// web-shop reconciliation of EU VAT, receipt numbers taken from the bank
// purpose, the internal export and import of bookings). It is off unless
// the user switches it on in the user's own settings (data.ini, shared
// section); nothing placed in the program folder turns it on.

/// The setting that switches the internal mode on ("1") or off.
inline constexpr const char* kInternModusKey = "InternModus";

/// True when the user's settings switch the internal mode on. Read from
/// the settings at every call, so a change is seen by the next command.
bool IsInternModus();

/// Writes the setting (true: on).
void SetInternModus(bool on);
