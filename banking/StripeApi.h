#pragma once
// CStripeApi: the client of Stripe's REST interface, version 1. Requests
// are HTTPS GETs with the account's secret key as bearer token; replies are
// JSON. It fetches the balance and the balance transactions from a date on,
// pages with Stripe's cursor, leaves out the transactions already stored
// and adds to charges and refunds the payer's e-mail, name and card (and,
// in the internal mode, the client reference of the checkout session).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "banking/CsvLayout.h"
#include "foundation/Datum.h"
#include "foundation/JsonValue.h"
#include "foundation/MyHttp.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CBankingLog;

class CStripeApi {
public:
    static constexpr int kPageSize = 100;
    /// The most pages one list is asked for: as many as kMaxAuszugUmsaetze
    /// items need at full pages, and one more, where a list of just so
    /// many may only tell that it has ended. A page of fewer items counts
    /// as much as a full one.
    static constexpr int kMaxPages = kMaxAuszugUmsaetze / kPageSize + 1;
    /// The most values one reply may hold (JSON array elements and object
    /// members): a page of a hundred items holds some ten thousand. A reply
    /// beyond is refused whole (kListRefused) before it takes the memory of
    /// millions of tiny values.
    static constexpr size_t kMaxReplyValues = 1000000;
    /// The error code of a request without a whole answer, as PayPal's.
    static constexpr int kNoReply = 20001;
    /// The error code of a list refused whole: one that announces more but
    /// brings nothing new, or one longer than a statement file may be.
    static constexpr int kListRefused = 20002;

    /// One GET of \p path below the endpoint; the reply stays in the HTTP
    /// client. False on a status of 400 or more or no whole answer (error
    /// code and text set: the status, or kNoReply).
    bool Request(const CString& path);
    bool GetBalance(XJsonValue& out);
    /// All balance transactions from \p fromDate on, enriched: \p out
    /// becomes an object whose members are named by the transaction ids,
    /// newest first. A charge or refund Stripe refuses is left out of the
    /// enrichment; one without a whole answer fails the whole (kNoReply).
    bool GetBalanceTransactions(XJsonValue& out, const CDatum& fromDate);
    /// The paged lists, from \p fromDate on, the known ids left out. A page
    /// that announces more (has_more) must move the cursor on to an item not
    /// listed before, the list may hold at most kMaxAuszugUmsaetze items
    /// (repeated ones counted too) and come in at most kMaxPages pages, and
    /// the items a client keeps, over all its lists and the charges it
    /// fetches, may hold at most about m_maxBytes as JSON text:
    /// otherwise it is refused whole (kListRefused), so that a server that
    /// pages without end is not asked for ever, nor held until memory ends.
    bool ListBalanceTransactions(XJsonValue& out, const CDatum& fromDate);
    bool ListCharges(XJsonValue& out, const CDatum& fromDate);
    bool GetCharge(const CString& id, XJsonValue& out);
    bool GetRefund(const CString& id, XJsonValue& out);
    bool GetCheckoutSessions(const CString& paymentIntent, XJsonValue& out);
    /// Appends \p line and LF to the log when there is one.
    void Log(const char* line);

    int GetErrorCode() const { return m_errorCode; }
    const CString& GetErrorText() const { return m_errorText; }

    CBankingLog* m_log = nullptr;   // borrowed
    CString m_key;                  // the secret key
    CStringArray m_knownIds;        // left out of the lists (ignoring case)
    /// Set when the user cancels (borrowed; null: none): the request on the
    /// way ends within about a second and no other goes out (kNoReply).
    const std::atomic<bool>* m_stop = nullptr;
    /// The most bytes the items kept may hold (about, as JSON text).
    uint64_t m_maxBytes = kMaxAuszugBytes;

private:
    bool OpenHttp();
    /// The reply into \p out when it is Stripe's answer: a JSON object whose
    /// \p member is of \p type. Anything else is no whole answer: false,
    /// error code kNoReply and its text; a reply of more than
    /// kMaxReplyValues values is refused (kListRefused).
    bool ParseReply(XJsonValue& out, const char* member, XJsonType type);
    bool ListPaged(const char* firstPath, int64_t createdLimit, XJsonValue& out);
    /// The last request failed in a way that ends the run: no whole answer,
    /// or a reply refused (kNoReply, kListRefused).
    bool RunEnds() const { return m_errorCode == kNoReply || m_errorCode == kListRefused; }
    /// Fails the list with \p messageId as its text ("%s": "Stripe").
    bool RefuseList(unsigned int messageId, const char* logLine);
    /// Counts \p item among the ones kept; false when they would hold
    /// more than m_maxBytes.
    bool Keep(const XJsonValue& item);
    /// The known ids, lower-cased, for the lists' look-up.
    std::unordered_set<std::string> KnownIdsLower() const;

    int m_errorCode = 0;
    CString m_errorText;
    MyHttp m_http;
    uint64_t m_keptBytes = 0;   // about the JSON text of the items kept so far
};

/// Unix time of local midnight of \p datum; -1 when it is not a valid date.
int64_t LocalMidnightUnixTime(const CDatum& datum);
/// A Stripe amount in the currency's smallest unit as hundredths of the
/// currency into \p out: whole units for zero-decimal currencies (JPY 1500
/// is 1500,00), thousandths rounded for three-decimal ones, cents as they
/// are. False, \p out unchanged, for an amount beyond what a booking holds
/// (21.474.836,47 either way): it is refused, never cut.
bool StripeAmountToHundredths(int64_t minorUnits, const CString& currency, int32_t& out);
/// The integer a JSON member holds, exactly: a number, or the number at
/// the start of a text; 0 for a member that is missing. False when it does
/// not fit 64 bits.
bool StripeInt(const XJsonValue& value, int64_t& out);
