#pragma once
// The bank transaction behind a booking, read for the booking pages.
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// Name and purpose of bank transaction \p umsatzId; false when it does not load.
bool ReadBankumsatz(DWORD umsatzId, CString& name, CString& zweck);
