#pragma once
// A new data file with a small chart of accounts and its basic options.
#include <cstdint>

#include "platform/CString.h"

/// Charts of accounts a new data file can start with.
enum KontenplanVorlage : int {
    KP_SPRACHE = -1,     // the default of the interface language
    KP_LEER = 0,         // cash and bank only
    KP_SKR03 = 1,
    KP_SKR04 = 2,
    KP_NIEDERLANDE = 3,
    KP_GROSSBRITANNIEN = 4,
    KP_FRANKREICH = 5,
    KP_SPANIEN = 6,
    KP_UEBERNEHMEN = 7,  // the accounts of another data file
};

/// Makes the data file \p path from chart \p vorlage (accounts of
/// \p sourcePath for KP_UEBERNEHMEN; an empty source gives KP_LEER), with
/// option 5 = \p mitUst and the standard VAT rate \p standardSatz (hundredths;
/// negative: the regional default) on the accounts that take it. A file
/// already at \p path is replaced by the new, empty one after its safety
/// copy was written (SaveSafetyCopy, "vor Ersetzen"). The new file becomes
/// the open one and heads the recent list. 1 on success; 0 when no safety
/// copy could be written (message 30462) or an existing file cannot be
/// removed (a file error box was shown); the old file then stays.
int CreateDataFile(const CString& path, int vorlage, int mitUst, const CString& sourcePath, int32_t standardSatz);

/// The chart a language index stands for (1 Dutch, 2 English, 3 French,
/// 4 Spanish; others German SKR03).
int GetSprachVorlage(int sprachIndex);
/// Cash account number of a built-in chart (option 4).
int32_t GetVorlageKassenkonto(int vorlage);
