// The peak memory of every reader of a server's reply, at its service's
// reply limit (foundation/ReplyLimit.h) and in the shapes that cost the most
// per byte: tiny values, empty containers or elements, deep-ish nesting and
// long names, beside the largest real answer. Each client runs in a process
// of its own, started for the one reply, so that "peakMB" is its peak
// resident memory alone (the server lives in the benchmark's process);
// "taken" is 1 when the client took the reply, 0 when it refused it, -1
// when it ended without an answer (out of the memory it may take).
//
//   ReplyMemoryBench [--benchmark_filter=cloud] [--limit-mb=N]
//
// "cloud/query" reads a table of the drive page by page, every page 20 MB:
// the figure is the query's, all its pages together. "camt/fetch" and
// "mt940/fetch" fetch 250 000 turnovers in ten pages; cancelled,
// "cancelMs" is the time from the cancel to the fetch's end (MT940: a
// cancel while the statement is read, which begins after its last page;
// "camt/46MB/.../cancel:read" 50 ms after the camt reader began).
//
// --limit-mb caps each client's address space (for a program that would
// take more than the machine has); such a client then ends early and its
// figure is the cap.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchWorld.h"
#include "CamtPages.h"
#include "banking/OnlineEndpoints.h"
#include "banking/PaypalApi.h"
#include "banking/StripeApi.h"
#include "cloud/CloudDataHooks.h"
#include "cloud/CloudService.h"
#include "cloud/DriveClient.h"
#include "cloud/SqlClient.h"
#include "cloud/XLiveSocket.h"
#include "cloud/XTable.h"
#include "evaluations/VarWebApi.h"
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinUmsatz.h"
#include "foundation/Datum.h"
#include "foundation/ProgramFolders.h"
#include "foundation/JsonValue.h"
#include "foundation/ReplyLimit.h"
#include "platform/Cp1252.h"
#include "tests/fints/FakeFinBank.h"
#include "tests/shell/LocalHttpsServer.h"

extern char** environ;

namespace {

constexpr size_t kMiB = 1024 * 1024;

/// \p head, then \p one again and again, comma-separated, then \p tail:
/// as many as keep the whole within \p total bytes.
std::string Filled(const std::string& head, const std::string& one, const std::string& tail, size_t total)
{
    std::string text;
    text.reserve(total);
    text = head;
    for (bool first = true; text.size() + one.size() + 1 + tail.size() <= total; first = false) {
        if (!first)
            text += ',';
        text += one;
    }
    return text + tail;
}

/// A page of a drive table's items: \p one again and again in 20 MB,
/// announcing \p found items (< 0: as many as the page holds).
std::string ItemsPage(const std::string& one, int64_t found)
{
    // The count the page holds goes where ten places are kept for it.
    const std::string digits = found < 0 ? std::string(10, ' ') : std::to_string(found);
    const std::string head =
        "{\"found\":" + digits + ",\"rows\":\"" + digits + "\",\"now\":\"2026-12-01 10:00:00\",\"items\":[";
    std::string page = Filled(head, one, "]}", 20 * kMiB);
    if (found >= 0)
        return page;
    std::string count = std::to_string((page.size() - head.size() - 2 + 1) / (one.size() + 1));
    count.resize(digits.size(), ' ');
    page.replace(head.find(digits), digits.size(), count);
    page.replace(head.rfind(digits), digits.size(), count);
    return page;
}

/// The element of each JSON shape, and the container it stands in.
struct JsonShape {
    const char* name;
    std::string one;
    bool inObject;
};

std::vector<JsonShape> JsonShapes()
{
    return {{"tiny", "0", false},
            {"empty", "[]", false},
            {"nested", std::string(100, '[') + std::string(100, ']'), false},
            {"keys", "\"" + std::string(200, 'k') + "\":0", true},
            {"umlauts", [] {
                 std::string s = "\"";
                 for (int i = 0; i < 100; ++i)
                     s += "\xC3\xA9";   // each written anew as \u00E9
                 return s + "\"";
             }(),
             false}};
}

/// A JSON object of \p members (without braces) and a member "pad" of
/// \p shape filling it to \p total bytes.
std::string PaddedJson(const std::string& members, const JsonShape& shape, size_t total)
{
    const std::string head = "{" + members + (members.empty() ? "" : ",") + "\"pad\":" + (shape.inObject ? "{" : "[");
    return Filled(head, shape.one, shape.inObject ? "}}" : "]}", total);
}

/// The elements of each XML shape.
struct XmlShape {
    const char* name;
    std::string one;
};

std::vector<XmlShape> XmlShapes()
{
    return {{"empty", "<a/>"},
            {"nested", [] {
                 std::string s;
                 for (int i = 0; i < 150; ++i)
                     s += "<a>";
                 for (int i = 0; i < 150; ++i)
                     s += "</a>";
                 return s;
             }()},
            {"deep", ""},   // one nesting through the whole document
            {"names", "<a" + std::string(100, 'x') + "/>"},
            {"texts", "<a>" + std::string(100, 'x') + "</a>"}};
}

/// A camt.052 report of one entry with \p shape's elements before it,
/// \p total bytes in all.
std::string PaddedCamt(const XmlShape& shape, size_t total)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt><Rpt>"
                             "<Acct><Id><IBAN>DE02100999010001234567</IBAN></Id></Acct>";
    const std::string tail = "<Ntry><Amt Ccy=\"EUR\">12.34</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-12</Dt>"
                             "</BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>Strom</Ustrd></RmtInf></TxDtls></NtryDtls>"
                             "</Ntry></Rpt></BkToCstmrAcctRpt></Document>";
    std::string text;
    text.reserve(total);
    text = head;
    const size_t room = total - head.size() - tail.size();
    if (shape.one.empty()) {
        const size_t n = room / 7;
        for (size_t i = 0; i < n; ++i)
            text += "<a>";
        for (size_t i = 0; i < n; ++i)
            text += "</a>";
    } else {
        while (text.size() + shape.one.size() + tail.size() <= total)
            text += shape.one;
    }
    return text + tail;
}

// ---- the clients, each in a process of its own ----------------------------------------

enum Outcome { kTaken = 0, kRefused = 2 };

/// A client's time from a cancel to its end; below 0 when it was not cancelled.
double g_cancelMs = -1;

class BenchFinApi : public CFinApi {
public:
    BenchFinApi()
    {
        SetPlainHttpForLoopback(true);
        ProduktText = "Tarvelio10 10.00";
    }
};

class BenchLiveSocket : public XLiveSocket {
public:
    /// What the socket's worker does with a received text.
    void Receive(const CString& text)
    {
        Log(">> " + MaskForLog(text));
        OnMessage(text);
    }
};

/// The program's statement readers, telling when the MT940 reader begins.
class MeldendeLeser : public FinStatementParsers {
public:
    FinStatementParsers* own = GetDefaultFinStatementParsers();
    std::atomic<bool> camt{false};
    std::atomic<bool> mt940{false};
    double mt940Ms = 0;   // the MT940 reader's time
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                           CString& fehler, const std::atomic<bool>* stop) override
    {
        camt = true;
        return own->ParseCamtDocument(xml, record, konten, fehler, stop);
    }
    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                    CString& refusal, const std::atomic<bool>* stop) override
    {
        mt940 = true;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = own->ParseMt940(statement, konto, records, refusal, stop);
        mt940Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return ok;
    }
};

int RunClient(const std::string& what, const std::string& url, const std::string& ca, const std::string& shape)
{
    if (what == "cloud-login" || what == "cloud-file") {
        SetCloudEndpoints({url.c_str(), "", ca.c_str(), ""});
        CDriveClient client;
        client.m_quiet = true;
        if (!client.LoginWith("anna", "geheim"))
            return kRefused;
        if (what == "cloud-login")
            return kTaken;
        return client.DownloadFile("tarvelio", "beleg.pdf", BenchWorld::TempPath("beleg.pdf")) ? kTaken : kRefused;
    }
    if (what == "cloud-query") {
        // A table read page by page, as the table module reads it.
        SetCloudEndpoints({url.c_str(), "", ca.c_str(), ""});
        CDriveClient client;
        client.m_quiet = true;
        if (!client.LoginWith("anna", "geheim"))
            return kRefused;
        XJsonValue query;
        const bool ok = client.QueryItems("buchungen", query, 1000, "");
        std::fprintf(stderr, "    cloud-query: %s\n", ok ? "read" : "refused");
        return ok ? kTaken : kRefused;
    }
    if (what == "cloud-refresh") {
        // An empty table brought up to date as the table module does it,
        // through the service's client; its status on the drive gives more
        // than 100 000 000 bytes, so it is read in pages.
        SetCloudEndpoints({url.c_str(), "", ca.c_str(), ""});
        InstallCloudDataHooks();
        CDriveClient& client = GetCloudService().GetClient();
        if (!client.LoginWith("anna", "geheim"))
            return kRefused;
        client.m_quiet = true;
        XTable table;
        table.name = "buchungen";
        table.pageSize = 1000;
        table.LoadCache();
        table.status.size = 200000000;
        const bool ok = table.Refresh(true);
        std::fprintf(stderr, "    cloud-refresh: %s, %d items\n", ok ? "read" : "refused", table.GetItemCount());
        return ok ? kTaken : kRefused;
    }
    if (what == "oldcloud") {
        CSqlClient client;
        client.GetConnection().SetCaFile(ca.c_str());
        CSqlResult result;
        client.Request((url + "/sqlphp/sql.php").c_str(), "select==1", result);
        std::fprintf(stderr, "    oldcloud: status %d\n", client.status);
        return client.status == SQLST_OK ? kTaken : kRefused;
    }
    if (what == "livesync") {
        const JsonShape s = JsonShapes()[std::stoul(shape)];
        const std::string utf8 = PaddedJson("\"channelName\":\"7\",\"data\":{\"from\":\"BUERO.1\",\"class\":\"kasse\"}", s,
                                            size_t(ReplyLimit::kLiveSyncMessage));
        const QString received = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const CString text(Utf8ToCp1252(received.toStdString()).c_str());
        BenchLiveSocket socket;
        socket.Receive(text);
        // A message not read says so in the socket's log.
        std::string log(1024, '\0');
        if (FILE* f = std::fopen(GetProgramFile("ws-log.txt"), "rb")) {
            std::fseek(f, -long(log.size()), SEEK_END);
            log.resize(std::fread(log.data(), 1, log.size(), f));
            std::fclose(f);
        }
        return log.find("not read") == std::string::npos ? kTaken : kRefused;
    }
    if (what == "stripe-error" || what == "stripe-list") {
        SetStripeEndpoint(url.c_str());
        SetOnlineCaFile(ca.c_str());
        CStripeApi api;
        api.m_key = "sk_test";
        XJsonValue out;
        const bool ok = what == "stripe-list" ? api.GetBalanceTransactions(out, CDatum()) : api.GetBalance(out);
        std::fprintf(stderr, "    stripe: %d %.200s\n", api.GetErrorCode(), api.GetErrorText().GetString());
        return ok ? kTaken : kRefused;
    }
    if (what == "paypal") {
        SetPaypalEndpoints(url.c_str(), url.c_str());
        SetOnlineCaFile(ca.c_str());
        CPaypalApi api;
        PaypalUmsatzListe list;
        const bool ok = api.TransactionSearch(CDatum(1, 3, 2025), CUhrzeit(), CDatum(), CUhrzeit(), list);
        std::fprintf(stderr, "    paypal: %d entries\n", list.GetCount());
        return ok ? kTaken : kRefused;
    }
    if (what == "web") {
        SetWebApiCredentials("shop", "geheim");
        CVarWebApi api;
        api.m_server = (url + "/api/").c_str();
        api.m_caFile = ca.c_str();
        // As the reconciliation reads its answer.
        const CString reply = api.Get("ordereu?from=20240501&to=20240531");
        XJsonValue json;
        return !reply.IsEmpty() && json.Parse(std::string(reply.GetString())) ? kTaken : kRefused;
    }
    if (what == "camt" || what == "mt940") {
        FinApiConfig config;
        config.produktId = "0123456789ABCDEF012345678";
        config.pinSecret = "00112233445566778899AABBCCDDEEFF";
        SetFinApiConfig(config);
        SetFinLogPath(BenchWorld::TempPath("protokoll.txt"));
        FinKontoDaten s = TestKonto(url.c_str());
        s.m_kundensystemId = "SYS-4711";
        s.m_tanVerfahren = 942;
        s.m_tanVerfahrenVersion = 7;
        s.m_tanVerfahrenId = "HHD1.4";
        s.m_tanVerfahrenName = "chipTAN optisch";
        s.m_tanVerfahrenZka = "HHD";
        s.m_sepaStatus = 1;
        s.m_umsatzVon = CDatum(1, 3, 2025);
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        s.m_ohneSaldo = 1;
        BenchFinApi api;
        MeldendeLeser leser;
        api.SetStatementParsers(&leser);
        FinUmsatzArray u;
        if (shape == "0") {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = api.FetchUmsaetze(s, u);
            std::fprintf(stderr, "    %s: %s, %d records, %.0f ms, %.0f ms of them reading MT940\n", what.c_str(),
                         ok ? "ok" : "failed", u.count,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                         leser.mt940Ms);
            return ok && u.count > 0 ? kTaken : kRefused;
        }
        // Cancelled \p shape milliseconds into the fetch, as the run's
        // dialog does it, or ("read:N") N milliseconds after the statement's
        // reader began: the time from the cancel to the fetch's end.
        const bool lesend = shape.compare(0, 5, "read:") == 0;
        const std::chrono::milliseconds nach(std::stol(lesend ? shape.substr(5) : shape));
        std::atomic<bool> stop{false};
        api.SetStopFlag(&stop);
        std::atomic<bool> ended{false};
        bool ok = false;
        std::thread fetch([&] {
            ok = api.FetchUmsaetze(s, u);
            ended = true;
        });
        while (lesend && !ended && !(what == "camt" ? leser.camt : leser.mt940))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto start = std::chrono::steady_clock::now();
        while (!ended && std::chrono::steady_clock::now() - start < nach)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto cancel = std::chrono::steady_clock::now();
        const bool vorher = ended;
        stop = true;
        fetch.join();
        g_cancelMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cancel).count();
        std::fprintf(stderr, "    %s: %s, %d records, %.0f ms after the cancel%s\n", what.c_str(), ok ? "ok" : "failed",
                     u.count, g_cancelMs, vorher ? " (ended before it)" : "");
        return ok ? kTaken : kRefused;
    }
    return 1;
}

// ---- the servers, in the benchmark's process ------------------------------------------

/// Runs \p what as a client of its own against \p url; its peak resident
/// memory in MB and its outcome.
void RunMeasured(benchmark::State& state, const std::string& what, const std::string& url, const std::string& ca,
                 const std::string& shape, long limitMb)
{
    double peak = 0;
    int taken = -1;
    for (auto _ : state) {
        // The client writes its peak into descriptor 3 as it ends: the
        // spawned process's own figure, not the one it took over from this one.
        const BenchWorld::SelfRun run = BenchWorld::RunSelf({"--client", what, url, ca, shape, std::to_string(limitMb)});
        if (!run.started) {
            state.SkipWithError("cannot start the client");
            return;
        }
        // Without its own figure (it ended early) the peak is at most the cap.
        peak = !run.report.empty() ? std::atof(run.report.c_str()) : double(limitMb);
        if (const size_t blank = run.report.find(' '); blank != std::string::npos)
            state.counters["cancelMs"] = std::atof(run.report.c_str() + blank + 1);
        const int status = run.status;
        taken = !WIFEXITED(status) ? -1 : WEXITSTATUS(status) == kTaken ? 1 : WEXITSTATUS(status) == kRefused ? 0 : -1;
    }
    state.counters["peakMB"] = peak;
    state.counters["taken"] = taken;
}

long g_limitMb = 0;
std::string g_ca;

/// A server that answers \p reply (given its port) to every path that
/// contains \p at and \p other to the rest.
void Serve(benchmark::State& state, const std::string& what, const std::string& shape, const char* at,
           const std::function<HttpsTestReply(int port)>& reply, const std::function<HttpsTestReply(int port)>& other)
{
    int port = 0;
    HttpsTestReply answer, rest;
    LocalHttpsServer server([&](const std::string& path) {
        return path.find(at) != std::string::npos ? answer : rest;
    });
    port = server.Port();
    answer = reply(port);
    rest = other(port);
    server.WriteCa(g_ca);
    RunMeasured(state, what, server.Url(""), g_ca, shape, g_limitMb);
}

HttpsTestReply Reply(int status, std::string body)
{
    HttpsTestReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::string LoginMembers(int port)
{
    return "\"token\":\"tok-1\",\"drive\":{\"id\":7,\"url\":\"https://127.0.0.1:" + std::to_string(port) + "/drive/\"}";
}

/// MT940 statements of ten direct debits each as banks write them (details
/// in lines of 65 bytes), turnovers \p first to \p first + \p count - 1.
std::string Mt940Seite(int first, int count)
{
    std::string page;
    page.reserve(size_t(count) * 330);
    for (int i = first; i < first + count;) {
        page += ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:" + std::to_string(1 + i / 10) +
                "/001\r\n:60F:C250312EUR0,00\r\n";
        int64_t summe = 0;
        for (int k = 0; k < 10 && i < first + count; ++k, ++i) {
            const std::string nr = std::to_string(100000 + i);
            const int cents = (i % 9000 + 10) * 100 + 10 + i % 90;
            summe += cents;
            const std::string betrag = std::to_string(cents / 100) + "," + std::to_string(100 + cents % 100).substr(1);
            page += ":61:2503120312DR" + betrag + "NDDTRE-2025-" + nr + "\r\n";
            const std::string details = ":86:105?00FOLGELASTSCHRIFT?20EREF+RE-2025-" + nr + "?21MREF+MNDT-" + nr +
                                        "?22CRED+DE98ZZZ09999999999?23SVWZ+Abschlag Strom Maerz 20?2425 Vertrag " +
                                        nr + " Kundennummer?25 4711?30INGDDEFFXXX?31DE44500105175407324931"
                                        "?32Stadtwerke Muenster " + nr;
            for (size_t at = 0; at < details.size(); at += 65)
                page += details.substr(at, 65) + "\r\n";
        }
        page += ":62F:D250312EUR" + std::to_string(summe / 100) + "," + std::to_string(100 + summe % 100).substr(1) +
                "\r\n-\r\n";
    }
    return page;
}

/// One run of \p fn: each is a whole reply.
void Add(const std::string& name, std::function<void(benchmark::State&)> fn)
{
    benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& st) { fn(st); })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void Register()
{
    const size_t cloud = size_t(ReplyLimit::kCloud) - 64;
    const size_t payment = size_t(ReplyLimit::kPaymentService) - 64;
    const size_t web = size_t(ReplyLimit::kWebInterface) - 64;
    const std::vector<JsonShape> shapes = JsonShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const JsonShape s = shapes[i];
        const std::string n = std::to_string(i);
        Add("cloud/login/128MB/" + std::string(s.name), [s, n, cloud](benchmark::State& st) {
            Serve(st, "cloud-login", n, "/drive/login",
                  [&](int port) { return Reply(200, PaddedJson(LoginMembers(port), s, cloud)); },
                  [](int) { return Reply(404, "{}"); });
        });
        Add("livesync/16MB/" + std::string(s.name), [n](benchmark::State& st) {
            RunMeasured(st, "livesync", "", "", n, g_limitMb);
        });
        Add("stripe/error/16MB/" + std::string(s.name), [s, n, payment](benchmark::State& st) {
            Serve(st, "stripe-error", n, "/v1/",
                  [&](int) { return Reply(402, PaddedJson("\"error\":{\"message\":\"declined\"}", s, payment)); },
                  [](int) { return Reply(404, "{}"); });
        });
        Add("stripe/list/16MB/" + std::string(s.name), [s, n, payment](benchmark::State& st) {
            Serve(st, "stripe-list", n, "/v1/",
                  [&](int) { return Reply(200, PaddedJson("\"object\":\"list\",\"data\":[],\"has_more\":false", s, payment)); },
                  [](int) { return Reply(404, "{}"); });
        });
        Add("web/32MB/" + std::string(s.name), [s, n, web](benchmark::State& st) {
            Serve(st, "web", n, "/api/ordereu", [&](int) { return Reply(200, PaddedJson("", s, web)); },
                  [](int) { return Reply(200, "{\"token\":\"tok-1\"}"); });
        });
    }
    // The largest real answer of the drive: a file of 90 MB, Base64.
    Add("cloud/file/128MB/data64", [cloud](benchmark::State& st) {
        Serve(st, "cloud-file", "0", "/drive/files/",
              [&](int) {
                  const std::string data64((90 * kMiB + 2) / 3 * 4, 'A');
                  return Reply(200, "{\"data64\":\"" + data64 + "\",\"stamp\":\"2026-01-05 10:00:00\"}");
              },
              [](int port) { return Reply(200, "{" + LoginMembers(port) + "}"); });
    });
    // A table query whose every page is 20 MB of items: the server announces
    // two billion items and sends the same page whatever is asked, or
    // announces as many as a query may hold, or (the refresh only) as many
    // as the page holds. The query is the drive client's alone; the refresh
    // is an empty table's whose status gives more than 100 000 000 bytes.
    const std::pair<const char*, std::string> items[] = {
        {"bookings", "{\"id\":123456,\"stamp\":\"2026-12-01 10:00:00\",\"_uuid\":\"65a1f3c2e4b0a1b2c3d4e5f6\","
                     "\"datum\":\"2024-03-12\",\"betrag\":\"-45,00\",\"konto\":8400,"
                     "\"text\":\"M\xC3\xBCller GmbH Ware 1234\",\"beleg\":\"R-2024-0815\"}"},
        {"ids", "{\"id\":123456}"}};
    for (const auto& [shape, one] : items) {
        for (const int64_t found : {int64_t(2000000000), ReplyLimit::kCloudQueryItems, int64_t(-1)}) {
            const std::string page = ItemsPage(one, found);
            const std::string suffix =
                "/20MB/" + std::string(shape) + "/found:" + (found < 0 ? std::string("page") : std::to_string(found));
            const auto serve = [page](const char* what) {
                return [page, what](benchmark::State& st) {
                    Serve(st, what, "0", "/drive/items/", [&](int) { return Reply(200, page); },
                          [](int port) { return Reply(200, "{" + LoginMembers(port) + "}"); });
                };
            };
            if (found >= 0)
                Add("cloud/query" + suffix, serve("cloud-query"));
            Add("cloud/refresh" + suffix, serve("cloud-refresh"));
        }
    }
    // The older cloud's text lines: empty lines, or rows of ids.
    for (const char* shape : {"lines", "ids", "items"}) {
        const std::string one = std::string(shape) == "lines" ? "" : std::string(shape) == "ids" ? "ids==1" : "item==a=1";
        Add("oldcloud/128MB/" + std::string(shape), [one, cloud](benchmark::State& st) {
            Serve(st, "oldcloud", "0", "/sqlphp/",
                  [&](int) {
                      std::string body = "result==1\n";
                      body.reserve(cloud);
                      while (body.size() + one.size() + 1 < cloud)
                          body += one + "\n";
                      return Reply(200, body);
                  },
                  [](int) { return Reply(404, ""); });
        });
    }
    // PayPal's NVP answer: pieces without end, or transaction ids numbered on.
    Add("paypal/16MB/pieces", [payment](benchmark::State& st) {
        Serve(st, "paypal", "0", "/nvp", [&](int) { return Reply(200, Filled("ACK=Success&", "A=", "", payment)); },
              [](int) { return Reply(404, ""); });
    });
    Add("paypal/16MB/ids", [payment](benchmark::State& st) {
        Serve(st, "paypal", "0", "/nvp",
              [&](int) {
                  std::string body = "ACK=Success";
                  for (int i = 0; body.size() + 32 < payment; ++i)
                      body += "&L_TRANSACTIONID" + std::to_string(i) + "=";
                  return Reply(200, body);
              },
              [](int) { return Reply(404, ""); });
    });
    // A FinTS statement page of one camt.052 document, as large as a bank
    // message may carry it (a third more as Base64 on the wire).
    for (const XmlShape& s : XmlShapes()) {
        Add("camt/46MB/" + std::string(s.name), [s](benchmark::State& st) {
            FakeFinBank bank;
            bank.statementFormat = "camt";
            bank.tanJobs = {};
            bank.keepParsed = false;
            bank.pages = {PaddedCamt(s, 46 * kMiB)};
            RunMeasured(st, "camt", bank.Url(), "", "0", g_limitMb);
        });
    }
    // The pages that cost a reader fed in pieces the most, and pages of
    // entries as banks write them and of the smallest entries that still
    // are turnovers (more than a statement holds); each also cancelled
    // 50 ms after the camt reader began ("cancelMs": from the cancel to
    // the fetch's end).
    for (const auto& [name, make] : CamtPages::Shapes()) {
        for (const char* cancel : {"0", "read:50"}) {
            const std::string suffix = cancel[0] == '0' ? "" : "/cancel:read";
            Add("camt/46MB/" + name + suffix, [make = make, cancel](benchmark::State& st) {
                FakeFinBank bank;
                bank.statementFormat = "camt";
                bank.tanJobs = {};
                bank.keepParsed = false;
                bank.pages = {make()};
                RunMeasured(st, "camt", bank.Url(), "", cancel, g_limitMb);
            });
        }
    }
    // A fetch of 250 000 entries as banks write them in ten pages; and the
    // same fetch cancelled ten seconds into it ("cancelMs": from the cancel
    // to the fetch's end).
    for (const char* cancel : {"0", "10000"}) {
        Add(std::string("camt/fetch/250000") + (cancel[0] == '0' ? "" : "/cancel:10s"), [cancel](benchmark::State& st) {
            FakeFinBank bank;
            bank.statementFormat = "camt";
            bank.tanJobs = {};
            bank.keepParsed = false;
            for (size_t page = 0; page < 10; ++page)
                bank.pages.push_back(CamtPages::OfEntries(CamtPages::RealEntry, 0, 25000, 1 + page * 25000));
            RunMeasured(st, "camt", bank.Url(), "", cancel, g_limitMb);
        });
    }
    // The same as MT940, the statement in ten pages of 2 500 statements
    // of ten turnovers each; cancelled a second into the fetch, while the
    // pages come, and while the statement is read (50 ms after its reader
    // began).
    for (const char* cancel : {"0", "1000", "read:50"}) {
        const std::string name = cancel[0] == '0' ? "" : cancel[0] == 'r' ? "/cancel:read" : "/cancel:1s";
        Add("mt940/fetch/250000" + name, [cancel](benchmark::State& st) {
            FakeFinBank bank;
            bank.tanJobs = {};
            bank.keepParsed = false;
            for (int page = 0; page < 10; ++page)
                bank.pages.push_back(Mt940Seite(page * 25000, 25000));
            RunMeasured(st, "mt940", bank.Url(), "", cancel, g_limitMb);
        });
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "--client") == 0) {
        if (const long limit = std::atol(argv[6]); limit > 0) {
            const rlimit cap{rlim_t(limit) << 20, rlim_t(limit) << 20};
            setrlimit(RLIMIT_AS, &cap);
        }
        if (!BenchWorld::Prepare())
            return 1;
        int qargc = 1;
        QCoreApplication app(qargc, argv);
        const int outcome = RunClient(argv[2], argv[3], argv[4], argv[5]);
        if (FILE* out = fdopen(3, "w")) {
            std::fprintf(out, "%.1f", BenchWorld::PeakMb());
            if (g_cancelMs >= 0)
                std::fprintf(out, " %.1f", g_cancelMs);
            std::fclose(out);
        }
        return outcome;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--limit-mb=", 11) == 0)
            g_limitMb = std::atol(argv[i] + 11);
    if (!BenchWorld::Prepare())
        return 1;
    g_ca = BenchWorld::TempPath("ca.pem").GetString();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
