#pragma once
// The banking log "protokoll.txt": every FinTS exchange and the client's
// notes, appended as plain text so that a failed run can be shown or sent
// to support. PIN and TAN never reach it: message copies are masked.
// Writing is best effort; a log that cannot be written is skipped.
#include "platform/CString.h"

class FinStream;

/// The log file; "protokoll.txt" in the program folder until set.
CString GetFinLogPath();
/// Points the log elsewhere (the program folder, a test folder); an empty
/// path restores the default.
void SetFinLogPath(const char* path);

/// Appends \p text and a line break.
void LogFinText(const char* text);
/// Appends a readable copy of a FinTS message: \p pin and \p tan masked (in
/// their escaped and plain forms), bytes outside 0x20..0x7F shown as ".",
/// one segment a line. Empty texts mask nothing. Rewinds \p message.
void LogFinMessage(FinStream& message, const char* pin, const char* tan);
/// The copy LogFinMessage writes, without the line break after it.
CString MaskFinMessage(const std::string& bytes, const char* pin, const char* tan);
