#pragma once
// Stand-ins for PayPal's NVP interface and Stripe's REST interface on the
// loopback address (HTTPS with a certificate made for the test), and the
// transactions they serve: for the tests of the online bank accounts and
// their banking runs.
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpsServer.h"

/// The query value of \p name in \p path ("" when absent), still encoded.
inline std::string FakeQueryValue(const std::string& path, const std::string& name)
{
    const size_t q = path.find('?');
    if (q == std::string::npos)
        return "";
    std::string rest = "&" + path.substr(q + 1);
    const size_t at = rest.find("&" + name + "=");
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size() + 2;
    return rest.substr(start, rest.find('&', start) - start);
}

inline std::string FakeUnescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    return out;
}

inline std::string FakeEscape(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
            out += char(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    return out;
}

// ---- the fake PayPal -------------------------------------------------------------------------

struct FakePaypalTx {
    std::string timestamp;   // "2025-03-10T12:00:00Z"
    std::string id, name, email, amount, fee, currency;
};

/// PayPal's successful answer to a transaction search that found \p page.
inline std::string PaypalSearchReply(const std::vector<FakePaypalTx>& page)
{
    std::string body;
    int n = 0;
    for (const FakePaypalTx& t : page) {
        const std::string i = std::to_string(n++);
        body += "L_TIMESTAMP" + i + "=" + FakeEscape(t.timestamp) + "&L_TIMEZONE" + i + "=GMT&L_TYPE" + i +
                "=Payment&L_EMAIL" + i + "=" + FakeEscape(t.email) + "&L_NAME" + i + "=" + FakeEscape(t.name) +
                "&L_TRANSACTIONID" + i + "=" + t.id + "&L_STATUS" + i + "=Completed&L_AMT" + i + "=" + t.amount +
                "&L_FEEAMT" + i + "=" + t.fee + "&L_NETAMT" + i + "=0&L_CURRENCYCODE" + i + "=" + t.currency + "&";
    }
    return body + "TIMESTAMP=2025%2d03%2d10T10%3a00%3a00Z&ACK=Success&VERSION=51%2e0";
}

/// PayPal's NVP interface: balances, and transaction searches answered
/// newest first, at most 100 per reply, ENDDATE inclusive.
class FakePaypal {
public:
    FakePaypal()
        : m_server([this](const std::string& path) { return Answer(path); })
    {
    }
    std::vector<FakePaypalTx> txs;   // newest first
    std::string balance = "L_AMT0=1234.56&L_CURRENCYCODE0=EUR&L_AMT1=1500&L_CURRENCYCODE1=JPY&ACK=Success";
    bool fail = false;
    bool hang = false;
    long long claimed = -1;          // a Content-Length instead of the answer's own
    HttpsNonAnswer nonAnswer = HttpsNonAnswer::None;   // sent instead of the answer
    std::string nonAnswerMethod;     // to this METHOD only; empty: to every request
    std::vector<std::string> paths;
    /// When set, the body of every transaction search (given its number,
    /// from 1) instead of a page of txs.
    std::function<std::string(int search)> searchPage;
    /// Transaction searches that came so far.
    int Searches() const { return m_searches; }
    LocalHttpsServer& Server() { return m_server; }
    std::string Endpoint() const
    {
        const std::string base = m_server.Base();
        return base.substr(0, base.size() - std::string("/update/").size());
    }

private:
    HttpsTestReply Answer(const std::string& path)
    {
        {
            std::lock_guard lock(m_mutex);
            paths.push_back(path);
        }
        HttpsTestReply reply;
        reply.hang = hang;
        reply.claimedLength = claimed;
        const std::string method = FakeQueryValue(path, "METHOD");
        if (nonAnswerMethod.empty() || method == nonAnswerMethod)
            reply.nonAnswer = nonAnswer;
        if (fail) {
            reply.body = "TIMESTAMP=2025%2d03%2d10T10%3a00%3a00Z&ACK=Failure&L_ERRORCODE0=10002"
                         "&L_SHORTMESSAGE0=Security%20error&L_LONGMESSAGE0=Security%20header%20is%20not%20valid";
            return reply;
        }
        if (method == "GetBalance") {
            reply.body = balance;
            return reply;
        }
        const int search = ++m_searches;
        if (searchPage) {
            reply.body = searchPage(search);
            return reply;
        }
        const std::string start = FakeUnescape(FakeQueryValue(path, "STARTDATE"));
        const std::string end = FakeUnescape(FakeQueryValue(path, "ENDDATE"));
        std::vector<FakePaypalTx> page;
        for (const FakePaypalTx& t : txs)
            if (t.timestamp >= start && (end.empty() || t.timestamp <= end) && page.size() < 100)
                page.push_back(t);
        reply.body = PaypalSearchReply(page);
        return reply;
    }
    std::mutex m_mutex;
    std::atomic<int> m_searches{0};
    LocalHttpsServer m_server;
};

/// "2025-03-DDTHH:MM:00Z" of the \p i-th transaction, newest first, a
/// minute apart.
inline std::string PaypalStamp(int i)
{
    const int minutes = 20 * 24 * 60 - 1 - i;   // 21 March 23:59 back
    char text[32];
    std::snprintf(text, sizeof text, "2025-03-%02dT%02d:%02d:00Z", 2 + minutes / (24 * 60), minutes / 60 % 24,
                  minutes % 60);
    return text;
}

// ---- the fake Stripe -------------------------------------------------------------------------

/// Stripe's REST interface: balance, balance transactions and charges,
/// paged with starting_after and filtered by created[gte].
class FakeStripe {
public:
    struct Tx { std::string id, type, source, currency; long long amount, fee, created; };
    struct Charge { std::string id, name, email, brand, last4; long long created; };

    FakeStripe() : m_server([this](const std::string& path) { return Answer(path); }) {}
    ~FakeStripe() { Unstall(); }   // a stalled answer lets the server stop
    std::vector<Tx> txs;         // newest first
    std::vector<Charge> charges; // newest first
    int status = 200;
    /// The answer with a status other than 200.
    std::string errorBody = "{\"error\":{\"type\":\"invalid_request_error\",\"message\":\"Invalid API Key provided: "
                            "sk_test_****\"}}";
    long long claimed = -1;            // a Content-Length instead of the answer's own
    HttpsNonAnswer nonAnswer = HttpsNonAnswer::None;   // sent instead of the answer
    std::string nonAnswerPath;         // to paths that begin so only; empty: to every request
    std::string unlisted = "ch_120";   // fetched only by its own request
    std::string balance = "{\"object\":\"balance\",\"available\":[{\"amount\":98765,\"currency\":\"eur\"},"
                          "{\"amount\":3000,\"currency\":\"jpy\"}],\"pending\":[{\"amount\":1000,\"currency\":\"eur\"}]}";
    std::vector<std::string> paths;
    /// When set, the body of every balance transaction list request (given
    /// its path) instead of a page of txs.
    std::function<std::string(const std::string& path)> listPage;
    /// From now on a request whose path contains \p at waits until
    /// Unstall, as a server that accepts and never answers.
    void StallAt(const std::string& at)
    {
        m_stallAt = at;
        m_unstalled = false;
    }
    void Unstall() { m_unstalled = true; }
    /// Requests that came so far whose path contains \p part.
    int Count(const std::string& part)
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const std::string& p : paths)
            n += p.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    LocalHttpsServer& Server() { return m_server; }
    std::string Endpoint() const
    {
        const std::string base = m_server.Base();
        return base.substr(0, base.size() - std::string("/update/").size());
    }

private:
    template <class T, class F>
    std::string Page(const std::vector<T>& items, const std::string& path, F json)
    {
        const std::string gte = FakeUnescape(FakeQueryValue(path, "created[gte]").empty() ? FakeQueryValue(path, "created%5Bgte%5D")
                                                                                  : FakeQueryValue(path, "created[gte]"));
        const std::string after = FakeQueryValue(path, "starting_after");
        const long long from = gte.empty() ? 0 : std::stoll(gte);
        bool started = after.empty();
        std::string data;
        int n = 0;
        bool more = false;
        for (const T& item : items) {
            if (!started) {
                started = item.id == after;
                continue;
            }
            if (item.created < from)
                continue;
            if (n == 100) {
                more = true;
                break;
            }
            data += (n++ ? "," : "") + json(item);
        }
        return "{\"object\":\"list\",\"data\":[" + data + "],\"has_more\":" + (more ? "true" : "false") + "}";
    }
    HttpsTestReply Answer(const std::string& path)
    {
        {
            std::lock_guard lock(m_mutex);
            paths.push_back(path);
        }
        if (!m_stallAt.empty() && path.find(m_stallAt) != std::string::npos)
            while (!m_unstalled)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        HttpsTestReply reply;
        reply.claimedLength = claimed;
        if (path.rfind(nonAnswerPath, 0) == 0)
            reply.nonAnswer = nonAnswer;
        if (status != 200) {
            reply.status = status;
            reply.body = errorBody;
            return reply;
        }
        if (path.rfind("/v1/balance_transactions", 0) == 0 && listPage) {
            reply.body = listPage(path);
        } else if (path.rfind("/v1/balance_transactions", 0) == 0) {
            reply.body = Page(txs, path, [](const Tx& t) {
                return "{\"id\":\"" + t.id + "\",\"object\":\"balance_transaction\",\"amount\":" +
                       std::to_string(t.amount) + ",\"fee\":" + std::to_string(t.fee) + ",\"currency\":\"" +
                       t.currency + "\",\"created\":" + std::to_string(t.created) + ",\"type\":\"" + t.type +
                       "\",\"source\":\"" + t.source + "\",\"description\":\"Beschreibung " + t.id + "\"}";
            });
        } else if (path.rfind("/v1/balance", 0) == 0) {
            reply.body = balance;
        } else if (path.rfind("/v1/charges", 0) == 0) {
            auto json = [](const Charge& c) {
                return "{\"id\":\"" + c.id + "\",\"created\":" + std::to_string(c.created) +
                       ",\"billing_details\":{\"email\":\"" + c.email + "\",\"name\":\"" + c.name +
                       "\"},\"payment_intent\":\"pi_" + c.id + "\",\"payment_method_details\":{\"type\":\"card\","
                       "\"card\":{\"brand\":\"" + c.brand + "\",\"last4\":\"" + c.last4 + "\"}}}";
            };
            if (path.rfind("/v1/charges?", 0) == 0) {
                std::vector<Charge> listed;
                for (const Charge& c : charges)
                    if (c.id != unlisted)
                        listed.push_back(c);
                reply.body = Page(listed, path, json);
            } else {
                const std::string id = path.substr(std::string("/v1/charges/").size());
                reply.status = 404;
                reply.body = "{\"error\":{\"message\":\"No such charge\"}}";
                for (const Charge& c : charges)
                    if (c.id == id) {
                        reply.status = 200;
                        reply.body = json(c);
                    }
            }
        } else {
            reply.status = 404;
            reply.body = "{\"error\":{\"message\":\"Unrecognized request URL\"}}";
        }
        return reply;
    }
    std::mutex m_mutex;
    std::string m_stallAt;
    std::atomic<bool> m_unstalled{false};
    LocalHttpsServer m_server;
};

inline long long LocalUnix(int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t));
}

/// A balance transaction list page of payouts with the ids \p ids, made on
/// 20 March (\p bare: the ids alone); \p more announces further pages.
inline std::string StripePayoutPage(const std::vector<std::string>& ids, bool more, bool bare = false)
{
    const std::string rest = bare ? std::string()
                                  : ",\"type\":\"payout\",\"amount\":-100,\"currency\":\"eur\",\"created\":" +
                                        std::to_string(LocalUnix(20, 12, 0));
    std::string data;
    for (const std::string& id : ids)
        data += std::string(data.empty() ? "" : ",") + "{\"id\":\"" + id + "\"" + rest + "}";
    return "{\"object\":\"list\",\"data\":[" + data + "],\"has_more\":" + (more ? "true" : "false") + "}";
}

/// The page of \p count payouts numbered on from the item after \p path's
/// cursor ("txn_e<n>"), each new: a server that pages without end when
/// \p more.
inline std::string EndlessStripePage(const std::string& path, int count, bool more = true, bool bare = false)
{
    const std::string after = FakeQueryValue(path, "starting_after");
    const long long first = after.empty() ? 1 : std::stoll(after.substr(5)) + 1;
    std::vector<std::string> ids;
    for (long long n = first; n < first + count; ++n)
        ids.push_back("txn_e" + std::to_string(n));
    return StripePayoutPage(ids, more, bare);
}

inline std::vector<FakePaypalTx> PaypalTransactions(int n)
{
    std::vector<FakePaypalTx> txs;
    for (int i = 0; i < n; ++i)
        txs.push_back({PaypalStamp(i), "TX" + std::to_string(10000 + i), "Kunde " + std::to_string(i),
                       "kunde" + std::to_string(i) + "@example.com", std::to_string(10 + i % 50) + ".25", "-0.65",
                       "EUR"});
    // Umlauts, a tab, an "&" and "=" in names; whole and zero-decimal amounts.
    txs[0].name = "J\xC3\xBCrgen M\xC3\xBCller\tGmbH & Co=KG";
    txs[0].amount = "12";
    txs[1].name = "Zo\xC3\xAB B\xC3\xA4""cker";
    txs[1].amount = "1500";
    txs[1].currency = "JPY";
    txs[2].amount = "-0.50";
    return txs;
}
