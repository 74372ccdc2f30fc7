#pragma once
// The banking run's workers: they fetch the new transactions of one online
// bank account (FinTS, PayPal or Stripe) on a thread of their own, store
// balance, currencies and fetch point in the account object, clear the
// "new" marks of its stored transactions, drop what is already stored and
// insert the rest as new CBankingItem records. CUniBankingRunDlg owns the
// state below and shows the run; the workers know no window.
//
// A run that is cancelled or fails leaves the account's fetch point where it
// was, so that nothing between the old fetch point and the stop is skipped
// next time; what was stored stays stored and is recognised again. The new
// transactions and the marks go to the file in the steps of CNeuMarken: a
// run killed at any write leaves every transaction the user has not seen
// to be shown as new by the next run, none stored twice.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "fints/CamtFrueher.h"
#include "foundation/Zeitraum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBankingItem;
class CBankingKonto;
class CFinApi;
class CNeuMarken;
class FinKontoDaten;
class FinUmsatzArray;
struct FinUmsatz;

/// The state a worker shares with its dialog. Flags are written by one
/// thread and polled by the other.
class CBankingRun {
public:
    std::atomic<bool> Abbruch{false};   ///< the user asked to cancel
    std::atomic<bool> Laeuft{false};    ///< a worker is running
    std::atomic<bool> Fehler{false};    ///< the run failed
    CBankingKonto* Konto = nullptr;     ///< the account; the worker changes it
    int FehlerCode = 0;
    CString FehlerText;                 ///< mark-up, lines joined by "<br>"
    /// Mark-up the user is told after a run that stored what it could, e.g.
    /// transactions it refused; empty when there is nothing to tell.
    CString Hinweis;
    bool NurSynchronisieren = false;    ///< FinTS: stop after the synchronisation

    /// Shows the worker's current step; called on the worker's thread.
    std::function<void(const CString& heading)> SetHeading;

    /// Where the FinTS worker looks at Abbruch once the statement is
    /// fetched: after the exchange, while the turnovers become records,
    /// while the stored ones are visited, after the earlier readings and
    /// after the second pass.
    enum class Halt { Abruf, Umsaetze, Gespeicherte, Frueher, Aehnlich };
    /// Tests only: called on the worker's thread at each of those looks,
    /// just before it, so that a test can cancel exactly there.
    std::function<void(Halt halt)> VorHalt;

    /// The most PayPal transactions a run collects that are not stored yet.
    static int s_paypalLimit;
    /// The most pages a PayPal run asks for: as many as kMaxAuszugUmsaetze
    /// transactions need at full pages, and one more, where PayPal tells
    /// that nothing follows. Beyond, the run is refused (tests lower it).
    static int s_paypalSeiten;
    /// The most bytes of transactions a PayPal or Stripe run keeps: as many
    /// as a statement file may hold (kMaxAuszugBytes). Beyond, the run is
    /// refused (tests lower it).
    static uint64_t s_maxBytes;

    /// Fehler set, code and text kept.
    void Fail(int code, const CString& text);
    /// The translated string \p stringId as the step shown.
    void Heading(unsigned int stringId);
};

/// The three workers. Each returns when the run is over; the caller then
/// clears Laeuft and reports the end.
void PaypalWorker(CBankingRun& run);
void StripeWorker(CBankingRun& run);
/// \p api is the FinTS client whose callbacks reach the user.
void FinTsWorker(CBankingRun& run, CFinApi& api);
/// What the FinTS worker tells its fetch of the lines earlier versions
/// stored in the account \p kontoId (CamtFrueher::Zeile): whether one is of
/// a day and amount, stored by a version before the reading marks
/// (CamtFrueher::Art::VorMarken) or before this one's mark (Vorige). The
/// book is read once, at the first question; \p abbruch ends the reading.
CamtFrueher::Zeile GetFruehereZeilen(DWORD kontoId, const std::atomic<bool>& abbruch);

/// String \p id of the string table as it stands, not translated: the
/// FinTS failures reach support in the program's own words.
CString LoadStringAsItStands(unsigned int id);
/// Stores \p neue as the run's new transactions through \p marken (which
/// took the marks of the account's stored ones) and adds their currencies
/// to \p konto. False when the store refused them: none is stored.
bool StoreRunUmsaetze(CNeuMarken& marken, std::vector<CBankingItem>& neue, CBankingKonto& konto);
/// Each line of the settings' messages followed by "<br>" (from the
/// client's own failure on, when there is one); the code of the first
/// refusal among them (9000 and above), else the number at the start of
/// the first line. No messages, or no code above 0: 10002 (with string
/// 29095 when there are no messages).
int GetFinFehlerText(const FinKontoDaten& daten, CString& text);
/// The earliest to the latest date of the turnovers (kind 2, date text set);
/// false, \p zeitraum unchanged, when there is none.
bool GetUmsatzZeitraum(const FinUmsatzArray& umsaetze, CZeitraum& zeitraum);
/// The data of a fetched turnover into \p item (other members kept).
void FinUmsatzToBankingItem(const FinUmsatz& umsatz, CBankingItem& item);
/// The same, looking at \p stop (null: none) before each step over a
/// text: false, \p item holding a part, when it was set.
bool FinUmsatzToBankingItem(const FinUmsatz& umsatz, CBankingItem& item, const std::atomic<bool>* stop);
/// Only the characters 0x21..0x7F: blanks, control characters and
/// everything above 0x7F dropped.
CString StripBlanks(const CString& text);
