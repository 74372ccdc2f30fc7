#pragma once
// Turning bank transactions into bookings, apart from any window: the
// amounts a transaction shows and proposes, the note of what it was booked
// to, a rule made from a transaction, and the collective and automatic
// bookings of the banking page. The manual booking loop runs the entry
// dialog itself and calls NoteManuelleBuchung after each confirmed booking.
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBankingItem;
class CBuchung;
class CBuchungFragen;
class CRegel;

/// The amount and fee a transaction shows: Betrag and Gebuehr, but a debit
/// carrying the bank's charge (Coam) shows the payment (-|Oamt|) and the
/// charge (-|Coam|) apart.
struct UmsatzTeile {
    int32_t betrag = 0;
    int32_t gebuehr = 0;
};
UmsatzTeile GetUmsatzTeile(const CBankingItem& t);

/// The purpose: the SEPA purpose when there is one, else Verwendung.
CString GetUmsatzZweck(const CBankingItem& t);
/// The list cell of payer and purpose: the name and the purpose's first
/// line on two lines; without a name the purpose's first two lines joined.
CString GetUmsatzZweckZelle(const CBankingItem& t);
/// The same cell of a payer's \p name and the purpose \p zweck.
CString GetUmsatzZweckZelle(const CString& name, const CString& zweck);

/// The amount the next manual booking of \p t proposes: what is left, the
/// payment without the charge first, the fee once the amount is booked.
/// Nothing (0) for a transaction in another currency than the book's: its
/// figure is no amount of the book, the user converts it.
int32_t GetManuellerVorschlag(const CBankingItem& t);
/// For a transaction in another currency than the book's, what the entry
/// dialog says of it: its currency and figure (the fee apart) and that the
/// amount is entered in the book's currency; "" for one in the book's.
CString GetFremdwaehrungsHinweis(const CBankingItem& t);
/// The booking text of a manual booking: name, CR LF, purpose.
CString GetManuellerText(const CBankingItem& t);
/// Appends the formatted account \p konto (> 0) to GebuchtAuf.
void AppendGebuchtAuf(CBankingItem& t, int32_t konto);
/// Books \p betrag on account \p gegenkonto against \p t: the booked amount
/// grows, the note gets the account, and \p t counts as booked once the
/// booked amount reaches Betrag + Gebuehr; a transaction in another
/// currency than the book's with its one booking, whose converted amount
/// is no figure of the bank's to compare. The caller saves \p t.
void NoteManuelleBuchung(CBankingItem& t, int32_t betrag, int32_t gegenkonto);
/// True when \p betrag on top of what is booked exceeds the transaction;
/// never for one in another currency than the book's.
bool IstZuHoch(const CBankingItem& t, int32_t betrag);

/// A new rule prefilled from \p t (payer, amount, purpose, creditor and
/// reference texts, the bank account); criteria and accounts stay off.
void FillRegelAusUmsatz(const CBankingItem& t, CRegel& r);

/// The lock date of the bookkeeping (option 26); an empty date when none.
CDatum GetSperrDatum();
/// True when \p datum lies on or before the set lock date \p sperre.
bool IstGesperrt(const CDatum& datum, const CDatum& sperre);

/// What the collective booking dialog chose.
struct SammelEinstellungen {
    int32_t finanzkonto = 0;
    int32_t hauptKonto = 0;
    int32_t hauptUstSatz = 0;
    int32_t euLand = -1;
    int32_t gebuehrKonto = 0;
    int32_t gebuehrUstSatz = 0;
    bool auftraggeber = true;
    bool verwendung = false;
};
struct BuchungsErgebnis {
    int gebucht = 0;
    int gesperrt = 0;
    int fehler = 0;   // transactions left open because the store refused a write
};
/// Books the open transactions \p ids of bank account \p kontoId in one
/// pass, each with a main booking and a fee booking when it has a fee;
/// those dated on or before the lock date are skipped and counted. A
/// transaction is marked booked only with all its bookings stored: when the
/// store refuses one, what was stored of it is taken back, it stays open as
/// it was, and it is counted in fehler. In the internal mode an income takes
/// its receipt number from the purpose.
BuchungsErgebnis Sammelbuchen(DWORD kontoId, const std::vector<DWORD>& ids, const SammelEinstellungen& e);
/// Books every open transaction of bank account \p kontoId that a rule
/// recognised, with its rule; the rules used get today as last-used date.
/// A booking the entry checks refuse leaves its transaction open.
BuchungsErgebnis AutoBuchen(DWORD kontoId, CBuchungFragen& fragen);
