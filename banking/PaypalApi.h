#pragma once
// CPaypalApi: the client of PayPal's NVP interface. A request is an HTTPS
// GET whose query carries the name-value pairs; the reply is an "&"-list of
// URL-encoded pairs. The client fetches the balances in every currency and
// the balance-affecting transactions of a period and turns the reply's
// L_... lists into PaypalUmsatz entries. Between calls it keeps only its
// credentials, flags, log and the last error.
//
// Reply texts are UTF-8; every value is decoded on its own (an "&" or "="
// inside a name stays in the name) and converted to the program's code
// page, so umlauts and tabs survive. Amounts are decimal texts ("12" is
// 12,00, "-0.50" is -0,50).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Datum.h"
#include "foundation/Uhrzeit.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CBankingLog;
class CZeitraum;

/// One entry of a PayPal reply list: a transaction, or a balance.
struct PaypalUmsatz {
    CDatum m_datum;          // no date until L_TIMESTAMP is read
    int m_stunde = -1;       // -1: no time
    int m_minute = 0;
    CString m_typ;
    CString m_name;
    CString m_email;
    CString m_transaktionsId;
    CString m_status;
    int32_t m_betrag = 0;    // hundredths
    int32_t m_gebuehr = 0;   // hundredths; 0 while fees are ignored
    CString m_waehrung;
    // An amount or fee as PayPal sent it when a booking cannot hold it: the
    // entry is refused, never cut. Empty when it fits.
    CString m_betragZuGross;
    CString m_gebuehrZuGross;

    /// "2024-03-05T14:07:33Z" into date, hour and minute. A text without
    /// "T" changes nothing; an impossible time leaves the time as it was.
    void ParseTimestamp(const CString& text);
    /// Hour and minute form a time (0..23, 0..59), or "no time" (-1, 0).
    bool HasValidTime() const;
};

/// The entries of a reply, owned.
class PaypalUmsatzListe {
public:
    int GetCount() const { return int(m_items.size()); }
    PaypalUmsatz& operator[](int i) { return *m_items[size_t(i)]; }
    const PaypalUmsatz& operator[](int i) const { return *m_items[size_t(i)]; }

    /// Appends \p n entries with their defaults; false when memory runs out.
    bool Allocate(int n);
    void RemoveAll() { m_items.clear(); }
    void RemoveAt(int i) { m_items.erase(m_items.begin() + i); }
    /// The latest entry's date and time into \p datum and \p zeit (an entry
    /// is taken when \p datum has no date, the entry has none, or it is
    /// later). False when the list is empty.
    bool GetLatest(CDatum& datum, CUhrzeit& zeit) const;
    /// The same for the earliest entry.
    bool GetEarliest(CDatum& datum, CUhrzeit& zeit) const;
    /// Drops from \p page every entry that repeats one of this list (same
    /// transaction id and amount), moves the rest to the end of this list,
    /// the page's last entry first, and empties the page. True when at
    /// least one entry was moved.
    bool MergeNew(PaypalUmsatzListe& page);
    /// The earliest to the latest entry date; both ends without a date
    /// when the list is empty.
    void GetZeitraum(CZeitraum& zeitraum) const;

private:
    std::vector<std::unique_ptr<PaypalUmsatz>> m_items;
};

class CPaypalApi {
public:
    static constexpr const char* kVersion = "51.0";
    static constexpr int kNoReply = 20001;
    /// The error code of a search run refused whole: one that needs more
    /// pages, or brings more bytes, than a statement file may hold.
    static constexpr int kListRefused = 20002;

    /// One NVP call: \p query after the credentials. \p reply gets the
    /// decoded pieces joined by "&" (for the log and the caller's eyes);
    /// \p pieces, when given, the decoded "KEY=value" pieces. False when no
    /// reply came, or one that is not PayPal's whole answer (only name-value
    /// pairs with an ACK of success or failure): error 20001.
    bool Request(const CString& query, CString& reply, CStringArray* pieces = nullptr);
    /// The balances, one entry per currency (amount and currency).
    bool GetBalance(PaypalUmsatzListe& list);
    /// The balance-affecting transactions from \p start to \p end (an end
    /// without a date: no end), newest first as PayPal sends them.
    bool TransactionSearch(CDatum startDatum, CUhrzeit startZeit, CDatum endDatum, CUhrzeit endZeit,
                           PaypalUmsatzListe& list);
    /// True when the reply reports a failure; error code and text are set.
    bool ParseErrors(const CStringArray& pieces);
    /// Fills the entries; true when the reply's ACK reports success.
    bool ParseList(const CStringArray& pieces, PaypalUmsatzListe& list);

    int GetErrorCode() const { return m_errorCode; }
    const CString& GetErrorText() const { return m_errorText; }

    CBankingLog* m_log = nullptr;   // borrowed; nothing is logged without it
    CString m_apiBenutzer;
    CString m_apiPasswort;
    CString m_apiSignatur;
    CString m_subject;              // the account's e-mail; for the log only
    bool m_sandbox = true;
    bool m_gebuehrenIgnorieren = true;
    /// Set when the user cancels (borrowed; null: none): the request on the
    /// way ends within about a second and no other goes out (kNoReply).
    const std::atomic<bool>* m_stop = nullptr;

private:
    void Log(const char* line);
    int m_errorCode = 0;
    CString m_errorText;
};

/// One "L_..." piece into its entry; false for an unknown field, a piece
/// without "=" or an index outside the list. An amount or fee beyond what a
/// booking holds is kept as text in the entry (m_betragZuGross,
/// m_gebuehrZuGross), its number left 0.
bool ParsePaypalField(PaypalUmsatzListe& list, const CString& piece, bool gebuehrenIgnorieren);
/// "%04d-%02d-%02dT%02d:%02d:00Z"; no date is today, no time 00:00, the
/// day clamped to the month.
CString FormatPaypalTimestamp(CDatum datum, CUhrzeit zeit);
/// A decimal amount text ("12.34", "12", "-0.5", "1500") in hundredths
/// into \p out, rounded half away from zero; 0 for a text without digits.
/// False, \p out unchanged, for an amount beyond what a booking holds
/// (21.474.836,47 either way): it is refused, never cut.
bool ParsePaypalAmount(const CString& text, int32_t& out);
/// Number of pieces that begin with \p prefix.
int CountPrefixedPieces(const CStringArray& pieces, const char* prefix);
/// The text of a reply value: UTF-8 converted to the program's code page
/// (a text that is not UTF-8 is kept byte for byte).
CString DecodeReplyText(const std::string& bytes);
