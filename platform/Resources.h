#pragma once
// Lookup of the resources compiled into the program from its resource script.
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// Copies the string-table text \p id into \p out. Returns false when no
/// table holds the id; \p out is then empty.
bool LoadResourceString(UINT id, CString& out);
