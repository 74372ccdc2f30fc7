#pragma once
// The program's log: one line per event worth keeping for support, with the
// local date and time in front, appended to "tarvelio.log" in the user
// folder. Writing never fails loudly: a log that cannot be written is skipped.
#include "platform/CString.h"

/// The log file's path.
CString GetProgramLogFile();
/// Appends "yyyy-mm-dd hh:mm:ss <text>" as one line.
void AppendProgramLog(const CString& text);
