#pragma once
// The password of a data file: option 1 of the file itself, stored
// scrambled and read back in lower case. It is a secret: it is compared
// here and never handed to a dialog, a message or a log.
#include "platform/CString.h"

/// The password stored in the data file at \p path, read through the second
/// store so that the open file is not disturbed; "" when the file does not
/// exist or has none. Of several password records the last one counts.
CString ReadDataFilePassword(const CString& path);

/// True when the file has no password or the user typed it (compared
/// ignoring case, as often as the user tries); false when the user cancels.
/// Asks through the installed data-file prompts; a wrong entry shows
/// message 140. \p asked tells whether the file has a password (and so
/// the user was asked).
bool AskDataFilePassword(const CString& path, bool* asked = nullptr);

/// The check of the dialog that sets a new password: true when both entries
/// agree ignoring case (two empty entries remove the password); otherwise
/// message 287 is shown and the result is false.
bool CheckNewPasswordEntries(const CString& password, const CString& repetition);

/// Overwrites the text's bytes before emptying it.
void WipeSecret(CString& secret);
