#pragma once
// What the chart-of-accounts page does to the records, without a window:
// moving bookings from accounts to others in one step, deleting accounts,
// removing accounts whose number repeats, and the texts of the list rows.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "cashbook/Buchung.h"
#include "platform/CString.h"

class CKonto;

/// Outcome of a move of bookings.
struct KontoUmbuchung {
    enum Ergebnis { kOk, kGesperrt, kFehler };
    Ergebnis ergebnis = kOk;
    int geaendert = 0;   ///< bookings rewritten (kOk)
    CBuchung gesperrt;   ///< the first booking in a closed period (kGesperrt)
};

/// Moves every booking from the account numbers of \p ersatz (key) to the
/// mapped number. The booking's account follows always, its counter account
/// only for a key above 0 (0 there means "none"). All bookings are checked
/// first: when one lies in a closed period, before or after the move,
/// nothing is written and the result names it (kGesperrt). A failed write
/// takes back what was already written (kFehler).
KontoUmbuchung UmbuchenKonten(const std::map<int32_t, int32_t>& ersatz);

/// The account numbers that some booking uses as account or counter account.
std::set<int32_t> GetVerwendeteKonten();

/// The message of a move that changed nothing (message 507 naming the
/// locked booking, or 508 for a failed write); "" for kOk.
CString UmbuchungFehlerText(const KontoUmbuchung& u);

/// "14.03.2025  119,00 EUR  Text": the booking for a message.
CString DescribeBuchung(const CBuchung& b);

/// Deletes the account records of \p ids (status 0). False when one could
/// not be loaded or written; the others are deleted all the same.
bool LoescheKonten(const std::vector<DWORD>& ids);

/// Deletes every account whose number (above 0) an earlier account in store
/// order already has; the count deleted.
int LoescheDoppelteKonten();

/// The cell texts of an account's list row: number, name, VAT (only with
/// \p mitUst), kind, opening balance.
std::vector<CString> KontoZeile(const CKonto& konto, bool mitUst);
