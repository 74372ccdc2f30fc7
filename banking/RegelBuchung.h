#pragma once
// Booking bank transactions by their recognition rules, and the upkeep of
// the rules: ApplyRegeln tags every open transaction of a bank account with
// the first rule that recognises it and forgets rules that have long been
// unused; CreateBuchungFromRegel books one tagged transaction. Bookings go
// through the same checks as the booking entry (locked periods, accounts,
// VAT rate, date range ...), so a rule can never book where the user could
// not.
#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBankingItem;
class CBankingKonto;
class CBuchung;
class CBuchungFragen;
class CDWordMap;
class CNameValueList;
class CRegel;

/// Tags the open transactions of bank account \p kontoId with the id of
/// the first matching rule (0 when none matches) and saves those whose tag
/// changed. \p regeln receives every rule's name and id in storage order,
/// \p symbole the rule id and the symbol of its main account for every rule
/// whose main account exists. Rules last used before "ForgetMonth" months
/// ago that recognise no open transaction of the account are deleted.
/// Returns 1 when a tag changed, else 0.
int ApplyRegeln(DWORD kontoId, CNameValueList& regeln, CDWordMap& symbole);

/// Fills VAT rate, text (by \p textArt from the payer name, the purpose and
/// \p festText), other account, date and transaction id of \p b from
/// \p t. Finance account, amount and receipt number are the caller's.
/// Returns 1.
int FillBuchungFromUmsatz(const CBankingItem& t, CBuchung& b, int32_t gegenkonto, const CString& festText,
                          int32_t textArt, int32_t ustSatz);

/// Runs the checks of the booking entry on \p b as if it had been typed:
/// questions go to \p fragen. True when every check passed; the booking
/// then holds the resolved account, VAT rate, text and EU country, and
/// \p nachfolgendeErhoehen (when given) whether the following receipt
/// numbers are to be raised after saving.
bool PruefeBankBuchung(CBuchung& b, CBuchungFragen& fragen, bool* nachfolgendeErhoehen = nullptr);

/// Books \p t by \p regel into the ledger account of \p konto: the main
/// booking and, for amount methods 1 and 2, a fee or remainder booking when
/// its amount is not 0. Both are checked first (questions to \p fragen);
/// when one is refused or cannot be stored nothing is booked and the
/// result is false. The transaction itself is left to the caller. In the
/// internal mode (IsInternModus) an income takes its receipt number from
/// the transaction's purpose.
bool CreateBuchungFromRegel(const CRegel& regel, const CBankingKonto& konto, const CBankingItem& t,
                            CBuchungFragen& fragen);
