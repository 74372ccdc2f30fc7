#pragma once
// The bank directory "fints_institute.csv": a bank code gives the bank's
// name, the address of its PIN/TAN server and its FinTS version. Single-byte
// text, ";" between fields, column names in the first line (any order).
// Nothing is cached; every lookup reads the file.
#include <cstdint>

#include "platform/CString.h"

class FinInstitut {
public:
    CString bankleitzahl;   ///< column "BLZ"
    CString name;           ///< column "Institut"
    CString serverUrl;      ///< column "PIN/TAN-Zugang URL"
    int32_t version = 220;  ///< 300 when column "VERSION" contains "3.0"
};

/// The directory beside the program (a user's copy before the shipped one).
CString GetFinInstitutePath();
/// Looks \p bankleitzahl up in the directory at \p path (the default one
/// when null). False, with \p entry unchanged, for a missing file, a header
/// without the needed columns or an unknown bank code.
bool FindInstitut(const char* bankleitzahl, FinInstitut& entry, const char* path = nullptr);
