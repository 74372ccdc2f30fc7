/*
 * Fetches balance, charges, refunds and balance transactions from Stripe and adds the payer's data
 * to the transactions. Each call opens the connection, sends one or more GET requests through
 * Request and has ParseReply check the shape of the answer before anything is used. ListPaged
 * follows the cursor through a list and bounds it by items, pages and bytes, so that no answer can
 * make it run on or grow without end. Failures leave a code and a translated text in m_errorCode
 * and m_errorText; GetBalanceTransactions asks RunEnds whether one of them ends the whole run or
 * merely leaves a payer unnamed.
 */
#include "banking/StripeApi.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "banking/BankingLog.h"
#include "banking/CsvLayout.h"
#include "banking/OnlineEndpoints.h"
#include "banking/PaypalApi.h"
#include "foundation/InternModus.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

namespace {

constexpr UINT kMsgStripeKeineAntwort = 29391;
constexpr UINT kMsgStripeKeinFortschritt = 29393;   // has_more, but nothing new on the page
constexpr UINT kMsgStripeZuViele = 29394;           // more than kMaxAuszugUmsaetze items
constexpr UINT kMsgStripeSeiten = 29338;            // "%s" (the service): more than kMaxPages pages
constexpr UINT kMsgStripeGross = 29339;             // "%s": items beyond m_maxBytes
constexpr UINT kMsgStripeWerte = 29399;             // "%s": a reply beyond kMaxReplyValues

// Ignores case, as Stripe sends its currency codes in lower case.
bool IsOneOf(const CString& currency, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (currency.CompareNoCase(c) == 0)
            return true;
    return false;
}

// Accepts the flag as a JSON value or as text: "1" and "true" in any case mean that more follows.
bool HasMoreFlag(const XJsonValue& value)
{
    if (value.GetType() == JSON_STRING)
        return atoi(value.GetText().GetString()) == 1 || value.GetText().CompareNoCase("true") == 0;
    return value.GetBool();
}

/// What \p value holds, counted against the bytes a client may keep: its
/// names and texts, and 32 bytes for each value. A value takes about 100
/// bytes in memory beside its texts, so that items of many tiny values
/// ("[0,0,...]") hold at most about four times the bytes counted, however
/// few bytes their JSON text has.
uint64_t StripeItemBytes(const XJsonValue& value)
{
    // The fixed 32 bytes also apply to containers: an array of three numbers counts at least 4 *
    // 32 = 128 bytes.
    uint64_t bytes = uint64_t(value.GetName().GetLength()) + uint64_t(value.GetText().GetLength()) + 32;
    for (int i = 0; i < value.GetCount(); ++i)
        bytes += StripeItemBytes(value[i]);
    return bytes;
}

}  // namespace

// Gives -1 for a date that is unset, invalid or not convertible; ListPaged then sends no lower
// limit.
int64_t LocalMidnightUnixTime(const CDatum& datum)
{
    if (!datum.IsSet() || !datum.IsValid())
        return -1;
    std::tm t{};
    t.tm_year = datum.GetYear() - 1900;
    t.tm_mon = datum.GetMonth() - 1;
    t.tm_mday = datum.GetDay();
    // Leaves it to mktime whether summer time applies on that day; a fixed value would put
    // midnight an hour off for part of the year.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    return when == std::time_t(-1) ? -1 : int64_t(when);
}

// Brings Stripe's smallest unit to hundredths: JPY 500 becomes 50000, KWD 1235 becomes 124, EUR
// 1234 stays. On false, out is left untouched.
bool StripeAmountToHundredths(int64_t minor, const CString& currency, int32_t& out)
{
    // Checked before any arithmetic: no number from the server can overflow.
    constexpr int64_t kMax = INT32_MAX;
    int64_t hundredths = minor;
    if (IsOneOf(currency, {"BIF", "CLP", "DJF", "GNF", "JPY", "KMF", "KRW", "MGA", "PYG", "RWF", "UGX", "VND", "VUV",
                           "XAF", "XOF", "XPF"})) {
        if (minor > kMax / 100 || minor < -kMax / 100)
            return false;
        hundredths = minor * 100;
    } else if (IsOneOf(currency, {"BHD", "JOD", "KWD", "OMR", "TND"})) {
        // The bound is the largest number that still rounds to kMax: kMax * 10 + 4 plus 5, divided
        // by 10, is kMax again.
        if (minor > kMax * 10 + 4 || minor < -(kMax * 10 + 4))
            return false;
        // Division cuts towards zero, so 5 is added away from zero first: 1235 gives 124 and -1235
        // gives -124.
        hundredths = (minor >= 0 ? minor + 5 : minor - 5) / 10;
    }
    // Catches the currencies with two decimals, which passed no check above. INT32_MIN is refused
    // too, so a result can always be negated.
    if (hundredths > kMax || hundredths < -kMax)
        return false;
    out = static_cast<int32_t>(hundredths);
    return true;
}

bool StripeInt(const XJsonValue& value, int64_t& out)
{
    return value.GetInt64(out);
}

void CStripeApi::Log(const char* line)
{
    if (m_log)
        m_log->WriteLine(line);
}

// The certificate file, the reply limit and the stop flag are set before opening, so they hold for
// every request that follows.
bool CStripeApi::OpenHttp()
{
    m_http.SetCaFile(GetOnlineCaFile().GetString());
    m_http.SetReplyLimit(ReplyLimit::kPaymentService);
    m_http.SetStopFlag(m_stop);
    if (m_http.Open(true))
        return true;
    m_errorCode = kNoReply;
    LoadStringTranslated(m_errorText, kMsgStripeKeineAntwort);
    return false;
}

// Sends one GET and sorts the outcome. The order matters: an oversized or cancelled reply is dealt
// with before the body is logged or parsed, and a missing status before an error text is sought.
bool CStripeApi::Request(const CString& path)
{
    m_errorCode = 0;
    m_errorText.Empty();
    const CString endpoint = GetStripeEndpoint();
    const CString url = endpoint + "/" + path;
    Log("");
    Log(">> " + url);
    // The key travels in this header, which is not written to the log; only the address is.
    CString header;
    header.Format("Authorization: Bearer %s\r\n", m_key.GetString());
    // The address is tested first, so the key is never sent to an endpoint without https.
    const bool ok = IsHttpsAddress(endpoint) &&
                    m_http.Request(url.GetString(), "", "GET", "application/json", header.GetString());
    if (m_http.IsReplyTooLarge()) {
        // Nothing of a cut answer is read.
        m_errorCode = int(m_http.GetStatus());
        m_errorText = m_http.GetReplyTooLargeText("Stripe");
        Log("<< " + m_errorText);
        return false;
    }
    if (m_http.IsStopped()) {
        // Cancelled: nothing of the request is read.
        m_errorCode = kNoReply;
        LoadStringTranslated(m_errorText, kMsgStripeKeineAntwort);
        Log("<< stopped: the run was cancelled");
        return false;
    }
    CString line;
    line.Format("<< (%d) %s", int(m_http.GetStatus()), m_http.GetReply().GetString());
    Log(line);
    if (ok && m_http.GetStatus() < 400)
        return true;
    if (m_http.GetStatus() == 0) {
        // No answer, or one cut off on the way: nothing of it is read.
        m_errorCode = kNoReply;
        LoadStringTranslated(m_errorText, kMsgStripeKeineAntwort);
        Log("<< " + m_http.GetErrorText());
        return false;
    }
    m_errorCode = int(m_http.GetStatus());
    XJsonValue reply;
    // An error answer is held to the bound of a page as well.
    XJsonLimit limit{kMaxReplyValues};
    // Prefers Stripe's own message. A body that is no such JSON is shown as decoded text, and an
    // empty one gives way to the error text of the connection.
    if (m_http.GetStatus() > 0 && reply.Parse(m_http.GetReply().GetString(), limit) && reply.HasMember("error"))
        m_errorText = reply["error"]["message"].GetText();
    else if (limit.reached)
        return RefuseList(kMsgStripeWerte, "<< refused: the error answer holds more values than a page of a list needs");
    else if (!m_http.GetReply().IsEmpty())
        m_errorText = DecodeReplyText(std::string(m_http.GetReply().GetString(), size_t(m_http.GetReply().GetLength())));
    else
        m_errorText = m_http.GetErrorText();
    return false;
}

// Each caller names the member its answer must have: "data" as an array for lists, "id" as text
// for single objects. On failure out is empty, so no partial answer can be mistaken for a result.
bool CStripeApi::ParseReply(XJsonValue& out, const char* member, XJsonType type)
{
    out.Clear();
    const CString& reply = m_http.GetReply();
    // A reply that is not UTF-8 keeps its bytes as they are.
    XJsonLimit limit{kMaxReplyValues};
    const bool parsed = IsValidUtf8(std::string_view(reply.GetString(), size_t(reply.GetLength())))
                            ? out.Parse(reply.GetString(), limit)
                            : out.ParseAnsi(reply.GetString(), limit);
    if (parsed && out.GetType() == JSON_OBJECT && out[member].GetType() == type)
        return true;
    out.Clear();
    // Told apart from a missing answer: too many values count as a refusal, with its own code and
    // text.
    if (limit.reached)
        return RefuseList(kMsgStripeWerte, "<< refused: the reply holds more values than a page of a list needs");
    // The status line alone, an empty body or the page of a proxy: something
    // answered, but not Stripe. Nothing of it is read.
    m_errorCode = kNoReply;
    LoadStringTranslated(m_errorText, kMsgStripeKeineAntwort);
    Log("<< no whole answer of Stripe");
    return false;
}

bool CStripeApi::GetBalance(XJsonValue& out)
{
    out.Clear();
    return OpenHttp() && Request("v1/balance") && ParseReply(out, "available", JSON_ARRAY);
}

std::unordered_set<std::string> CStripeApi::KnownIdsLower() const
{
    std::unordered_set<std::string> known;
    for (int i = 0; i < m_knownIds.GetSize(); ++i) {
        // A copy, because MakeLower changes the string in place. ListPaged lowers the ids it looks
        // up in the same way.
        CString id = m_knownIds.GetAt(i);
        known.insert(id.MakeLower().str());
    }
    return known;
}

// Always returns false, so that a caller can refuse and leave in one statement.
bool CStripeApi::RefuseList(unsigned int messageId, const char* logLine)
{
    m_errorCode = kListRefused;
    FormatStringId(m_errorText, messageId, "Stripe");
    Log(logLine);
    return false;
}

// The total runs on from call to call: transactions, listed charges and charges fetched singly
// share the one limit m_maxBytes.
bool CStripeApi::Keep(const XJsonValue& item)
{
    m_keptBytes += StripeItemBytes(item);
    return m_keptBytes <= m_maxBytes;
}

// Collects the items in out under their ids, leaving out known ones. firstPath must already hold a
// query with a %d for the page size, as the further parameters are appended with "&".
bool CStripeApi::ListPaged(const char* firstPath, int64_t createdLimit, XJsonValue& out)
{
    out.Clear();
    out.MakeContainer(JSON_OBJECT);
    if (!OpenHttp())
        return false;
    const std::unordered_set<std::string> known = KnownIdsLower();
    // Every id this list brought, known ones too: an item of the list comes
    // once, and the cursor only ever moves on to one not listed before.
    std::unordered_set<std::string> listed;
    int64_t items = 0;
    int pages = 0;
    CString cursor;
    for (;;) {
        CString path;
        path.Format(firstPath, kPageSize);
        if (createdLimit >= 0)
            path.AppendFormat("&created[gte]=%llu", static_cast<unsigned long long>(createdLimit));
        if (!cursor.IsEmpty())
            path += "&starting_after=" + cursor;
        XJsonValue page;
        if (!Request(path) || !ParseReply(page, "data", JSON_ARRAY))
            return false;
        ++pages;
        const XJsonValue& data = page["data"];
        // Counted before they are kept: the memory stays bounded.
        items += data.GetCount();
        if (items > kMaxAuszugUmsaetze)
            return RefuseList(kMsgStripeZuViele, "<< refused: the list is longer than a statement may be");
        bool moved = false;
        for (int i = 0; i < data.GetCount(); ++i) {
            const XJsonValue& item = data[i];
            const CString id = item["id"].GetText();
            // Entered before the test for known ids, so that a page of nothing but known items
            // still counts as progress.
            const bool first = listed.insert(id.str()).second;
            CString lower = id;
            if (first && !id.IsEmpty() && !known.count(lower.MakeLower().str())) {
                if (!Keep(item))
                    return RefuseList(kMsgStripeGross, "<< refused: the items are larger than a statement may be");
                // Stored under the id as Stripe wrote it; the lowered copy serves the comparison
                // alone.
                out.SetMember(id.GetString(), item);
            }
            // After the loop both describe the last item, which is the one the next page starts
            // after. If its id is empty or was listed before, asking on would repeat a page.
            cursor = id;
            moved = first && !id.IsEmpty();
        }
        // Comes before the other tests: a last page may be empty or bring nothing new and still
        // ends the list well.
        if (!HasMoreFlag(page["has_more"]))
            return true;
        if (!moved)
            return RefuseList(kMsgStripeKeinFortschritt,
                              "<< refused: more announced, but the page brought nothing new");
        if (pages >= kMaxPages)
            return RefuseList(kMsgStripeSeiten, "<< refused: more pages than the items of a statement need");
    }
}

bool CStripeApi::ListBalanceTransactions(XJsonValue& out, const CDatum& fromDate)
{
    return ListPaged("v1/balance_transactions?limit=%d", LocalMidnightUnixTime(fromDate), out);
}

// Starts two days before the transactions, so for the 10th it asks from the 8th. Charges made
// shortly before their balance transaction are then in the list and need no request of their own.
bool CStripeApi::ListCharges(XJsonValue& out, const CDatum& fromDate)
{
    int64_t limit = -1;
    // Without a usable date no days are subtracted, and the list stays unlimited.
    if (LocalMidnightUnixTime(fromDate) >= 0) {
        CDatum earlier = fromDate;
        earlier.SubDays(2);
        limit = LocalMidnightUnixTime(earlier);
    }
    return ListPaged("v1/charges?limit=%d", limit, out);
}

bool CStripeApi::GetCharge(const CString& id, XJsonValue& out)
{
    return OpenHttp() && Request("v1/charges/" + id) && ParseReply(out, "id", JSON_STRING);
}

bool CStripeApi::GetRefund(const CString& id, XJsonValue& out)
{
    return OpenHttp() && Request("v1/refunds/" + id) && ParseReply(out, "id", JSON_STRING);
}

bool CStripeApi::GetCheckoutSessions(const CString& paymentIntent, XJsonValue& out)
{
    // Without a payment intent there is nothing to ask: the call succeeds with an empty result.
    out.Clear();
    if (paymentIntent.IsEmpty())
        return true;
    return OpenHttp() && Request("v1/checkout/sessions?payment_intent=" + paymentIntent) &&
           ParseReply(out, "data", JSON_ARRAY);
}

// Loads both lists, then joins them through the "source" of each transaction. On false, out may
// already hold transactions, some of them without payer data, and must not be used.
bool CStripeApi::GetBalanceTransactions(XJsonValue& out, const CDatum& fromDate)
{
    if (!ListBalanceTransactions(out, fromDate))
        return false;
    XJsonValue charges;
    if (!ListCharges(charges, fromDate))
        return false;
    // The charges by id: a list may hold many thousands.
    std::unordered_map<std::string, int> chargeAt;
    // Positions are kept rather than pointers, since adding charges below may move the values.
    for (int i = 0; i < charges.GetCount(); ++i)
        chargeAt[charges.GetAt(i).GetName().str()] = i;
    for (int i = 0; i < out.GetCount(); ++i) {
        XJsonValue& t = out[i];
        CString type = t["type"].GetText();
        CString source = t["source"].GetText();
        // A payer Stripe does not name is left out; a request without a
        // whole answer, or one refused, fails the run instead of storing
        // less than there is.
        if (!source.IsEmpty() && type == "refund") {
            XJsonValue refund;
            // A refund points to its charge, so it gets the payer of the original payment. Only
            // the local type changes; the transaction remains a "refund".
            if (GetRefund(source, refund)) {
                source = refund["charge"].GetText();
                type = "charge";
            } else if (RunEnds()) {
                return false;
            }
        }
        if (source.IsEmpty() || type != "charge")
            continue;
        auto at = chargeAt.find(source.str());
        if (at == chargeAt.end()) {
            XJsonValue charge;
            // If the charge cannot be had but the run may go on, the transaction stays in the list
            // without payer data.
            if (!GetCharge(source, charge)) {
                if (RunEnds())
                    return false;
                continue;
            }
            if (!Keep(charge))
                return RefuseList(kMsgStripeGross, "<< refused: the items are larger than a statement may be");
            charges.SetMember(source.GetString(), charge);
            // The new charge is the last member, hence count - 1. Further transactions with the
            // same source find it without another request.
            at = chargeAt.emplace(source.str(), charges.GetCount() - 1).first;
        }
        const XJsonValue& c = charges.GetAt(at->second);
        t.SetMemberString("email", c["billing_details"]["email"].GetText().GetString());
        t.SetMemberString("name", c["billing_details"]["name"].GetText().GetString());
        CString card;
        const XJsonValue& details = c["payment_method_details"];
        // Brand "visa" and last digits "4242" give "visa  **** 4242". Other payment methods leave
        // the account text empty.
        if (details["type"].GetText() == "card") {
            card = details["card"]["brand"].GetText();
            const CString last4 = details["card"]["last4"].GetText();
            if (!card.IsEmpty() && !last4.IsEmpty())
                card += "  **** " + last4;
        }
        t.SetMemberString("account", card.GetString());
        // Costs one more request for each such transaction, so it is made only in the internal
        // mode and for charges with a payment intent.
        if (IsInternModus() && !c["payment_intent"].GetText().IsEmpty()) {
            XJsonValue sessions;
            if (GetCheckoutSessions(c["payment_intent"].GetText(), sessions)) {
                // Takes the reference of the first session; with no session the member is not set.
                if (sessions["data"].GetCount() > 0)
                    t.SetMemberString("clientId", sessions["data"][0]["client_reference_id"].GetText().GetString());
            } else if (RunEnds()) {
                return false;
            }
        }
    }
    return true;
}
