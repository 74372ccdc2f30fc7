#pragma once
// The bank transaction behind a booking, read for the internal-mode
// commands of the booking pages. The bank records live above this library,
// so the pages get the reader from their registration.
#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBuchung;

/// Reads the payer's or payee's name and the purpose text of bank
/// transaction \p umsatzId; false when it does not load.
using BankumsatzLeser = std::function<bool(DWORD umsatzId, CString& name, CString& zweck)>;

/// The name and purpose of \p b's bank transaction: only for a booking with
/// link kind 0 and a bank transaction that loads through \p leser.
bool LoadBankzweck(const BankumsatzLeser& leser, const CBuchung& b, CString& name, CString& zweck);
