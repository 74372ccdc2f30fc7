#pragma once
// The computer's name, which names its own section of data.ini.
#include "platform/CString.h"

/// The host name without its domain, in Windows-1252, at most 15
/// characters: a longer name keeps its first 10 characters, then "-" and
/// four hex digits of a hash of the whole name, so the same computer always
/// gets the same section and two long names with a common start stay apart.
/// Read once per process (asked again while it is empty).
CString GetComputerNameCached();

/// The rule above applied to \p hostName (for tests and for callers that
/// know a name already).
CString ShortenComputerName(const CString& hostName);

/// Replaces the name for the rest of the process (tests); an empty text
/// returns to the system's name.
void SetComputerNameOverride(const char* name);
