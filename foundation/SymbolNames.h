#pragma once
// The names of the command symbols. A name's position is the symbol's index
// in the symbol strips; icon buttons choose their symbol by name.
#include "foundation/MyArrays.h"

/// Fills the process-wide list from \p names (\p count entries) and returns it.
CMyStringArray& SetSymbolNames(const char* const* names, int count);
/// Fills the process-wide list with the program's 135 symbol names.
void InitSymbolNames();
/// The process-wide list; filled with the program's names on first use.
const CMyStringArray& GetSymbolNames();
/// Position of \p name in the list, ignoring case; -1 when absent.
int FindSymbolName(const char* name);
