#pragma once
// Account texts: what the user types or picks where an account is asked
// for, the number, a blank and the name ("1000 Kasse"). The number is the
// first word, or, when that is no number, the last word.
#include <cstdint>

#include "platform/CString.h"

class CBuchungFragen;

/// Splits an account text into its number (the first word as a decimal
/// number with optional sign; when that is 0 and there are more words, the
/// last word) and the name (the other words joined by single blanks; all
/// of them when no word is a number).
void SplitKontoText(const CString& text, int32_t& nummer, CString& name);

/// "0100 Kasse": the padded number, a blank and the directory's name.
CString FormatKontoText(int32_t nummer);

/// Looks the account of \p text up. True when it exists: \p text becomes
/// its normalised text, \p ustSatz its VAT rate (for an account taxed at
/// another EU country's rate, that of country \p euLand) and
/// \p standardtext its standard text. False otherwise: \p text unchanged,
/// \p nummer the number read (0 when none).
bool ParseKontoText(CString& text, int32_t& nummer, int32_t& ustSatz, CString& standardtext, int32_t euLand);

/// Like ParseKontoText, but an account that does not exist is offered for
/// creation (message 153, then the account dialog with kind \p art). True
/// for an empty text (\p nummer 0) and for an existing or created account.
bool ResolveKontoText(CString& text, int32_t& nummer, int32_t art, CBuchungFragen& fragen);

/// Creates the account \p nummer / \p name of kind \p art after asking
/// (message 153 and the account dialog): inserted into the store and the
/// directory. The number the account got, or -1 when cancelled.
int32_t CreateKontoAfterAsking(int32_t nummer, const CString& name, int32_t art, CBuchungFragen& fragen);
