#pragma once
// The user's date format, one process-wide index read by every date text and
// date parser:
//   0 dd.mm.yyyy   1 dd-mm-yyyy   2 dd/mm/yyyy
//   3 mm/dd/yyyy   4 mm-dd-yyyy   5 yyyy-mm-dd
// It is 0 until start-up sets it from the user's profile; any other value
// formats as 0.

/// The current date format index.
int GetDatumFormat();
/// Sets the date format index (stored as given, without a range test).
void SetDatumFormat(int format);
