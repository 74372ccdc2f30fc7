// A FinTS fetch that brings again what the account holds, from a bank on
// this computer.
// BM_FetchWieder: n turnovers of 61 days fetched, then fetched again:
// form 0 the same MT940 statement (only the exact comparison has work),
// 1 the MT940 statement in capitals (every stored one goes through the
// second comparison), 2 a camt.052 report first and the MT940 statement
// second. The time of the second fetch; "peakMB" the peak resident memory
// of the process during it (the bank's building of its reply included),
// "neue" what it stored (must be 0).
// BM_FetchWiederAbbruch: "Abbrechen" during that second fetch, after its
// statement was read: a quarter, a half and three quarters of the way from
// the reader's end to the fetch's end as timed before (the run of form and
// n): "cancelMs" the time from the cancel until the run ended, "neue" what
// it stored (must be 0), "verschoben" 1 when the fetch point moved.
//
// Everything lies in a throw-away folder; no user file is touched.
//
//   FetchAgainBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchData.h"
#include "BenchWorld.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingRun.h"
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/VarBase.h"
#include "tests/fints/FakeFinBank.h"

namespace {

const char* const kNamen[] = {"Stadtwerke Musterstadt", "Tankstelle Nord", "Weber KG", "Finanzamt Musterstadt",
                              "Buerobedarf Schmidt", "Telekom Deutschland", "Hofmann", "Kiosk am Bahnhof"};

struct Umsatz {
    int monat, tag;   // of 2025
    long long cents;  // below 0 a debit
    std::string name, konto, eref, zweck;
};

/// Turnover \p i of the statements: one of 61 days from 1 October 2025,
/// an amount (credits and debits in turn), a name and a purpose with an end-to-end reference.
Umsatz Erzeugen(int i)
{
    Umsatz u;
    const int tag = i % 61;
    u.monat = tag < 31 ? 10 : 11;
    u.tag = tag < 31 ? tag + 1 : tag - 30;
    // A credit and a debit of one amount in turn: the balance stays small.
    u.cents = (i % 2 == 0 ? 1 : -1) * (100 + (i / 2 * 7919LL) % 500000);
    u.name = kNamen[i % 8];
    char text[64];
    std::snprintf(text, sizeof text, "DE%020d", 1000 + i % 5000);
    u.konto = text;
    std::snprintf(text, sizeof text, "E2E-%08d", i);
    u.eref = i % 4 == 0 ? std::string(text) : std::string("NOTPROVIDED");
    std::snprintf(text, sizeof text, "Rechnung %d vom Monat Kundennummer %d", i, i % 997);
    u.zweck = text;
    return u;
}

std::string Zwei(int n)
{
    return std::string(n < 10 ? "0" : "") + std::to_string(n);
}

std::string Betrag(long long cents, char komma)
{
    const long long c = cents < 0 ? -cents : cents;
    return std::to_string(c / 100) + komma + Zwei(int(c % 100));
}

/// The MT940 statement of the first \p n turnovers, its texts in capitals
/// where \p gross.
std::string Mt940(int n, bool gross)
{
    std::string s = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C250930EUR1000,00\r\n";
    s.reserve(size_t(n) * 200);
    long long saldo = 100000;
    for (int i = 0; i < n; ++i) {
        const Umsatz u = Erzeugen(i);
        saldo += u.cents;
        std::string details = "?20EREF+" + u.eref + "?21SVWZ+" + u.zweck.substr(0, 22) + "?22" + u.zweck.substr(22) +
                              "?30INGDDEFFXXX?31" + u.konto + "?32" + u.name.substr(0, 27);
        if (gross)
            std::transform(details.begin(), details.end(), details.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
        s += ":61:25" + Zwei(u.monat) + Zwei(u.tag) + Zwei(u.monat) + Zwei(u.tag) + (u.cents < 0 ? "DR" : "CR") +
             Betrag(u.cents, ',') + "NTRFNONREF\r\n:86:166?00UEBERWEISUNG" + details + "\r\n";
    }
    return s + ":62F:" + (saldo < 0 ? "D" : "C") + "251130EUR" + Betrag(saldo, ',') + "\r\n-\r\n";
}

/// The camt.052 reports of the same turnovers, 40 000 to a page (a
/// reply holds at most 64 MB).
std::vector<std::string> Camt(int n)
{
    std::vector<std::string> seiten;
    for (int von = 0; von < n; von += 40000) {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                        "<GrpHdr><MsgId>052-" + std::to_string(von) + "</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>"
                        "DE02100999010001234567</IBAN></Id></Acct>\n";
        s.reserve(size_t(40000) * 700);
        for (int i = von; i < n && i < von + 40000; ++i) {
            const Umsatz u = Erzeugen(i);
            const bool haben = u.cents > 0;
            const std::string datum = "2025-" + Zwei(u.monat) + "-" + Zwei(u.tag);
            s += "<Ntry><Amt Ccy=\"EUR\">" + Betrag(u.cents, '.') + "</Amt><CdtDbtInd>" + (haben ? "CRDT" : "DBIT") +
                 "</CdtDbtInd><BookgDt><Dt>" + datum + "</Dt></BookgDt><ValDt><Dt>" + datum +
                 "</Dt></ValDt><AddtlNtryInf>UEBERWEISUNG</AddtlNtryInf><NtryDtls><TxDtls><Refs><EndToEndId>" +
                 u.eref + "</EndToEndId></Refs><RltdPties>" + (haben ? "<Dbtr><Pty><Nm>" : "<Cdtr><Pty><Nm>") +
                 u.name + (haben ? "</Nm></Pty></Dbtr><DbtrAcct>" : "</Nm></Pty></Cdtr><CdtrAcct>") + "<Id><IBAN>" +
                 u.konto + "</IBAN></Id>" + (haben ? "</DbtrAcct>" : "</CdtrAcct>") + "</RltdPties><RltdAgts><" +
                 (haben ? "DbtrAgt" : "CdtrAgt") + "><FinInstnId><BICFI>INGDDEFFXXX</BICFI></FinInstnId></" +
                 (haben ? "DbtrAgt" : "CdtrAgt") + "></RltdAgts><RmtInf><Ustrd>" + u.zweck +
                 "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
        }
        seiten.push_back(s + "</Rpt></BkToCstmrAcctRpt></Document>\n");
    }
    return seiten;
}

void SetUpBank(FakeFinBank& bank)
{
    FinApiConfig config;
    config.produktId = "0123456789ABCDEF012345678";
    config.pinSecret = "00112233445566778899AABBCCDDEEFF";
    SetFinApiConfig(config);
    SetFinLogPath(BenchWorld::TempPath("protokoll.txt"));
    bank.allowed = {999};
    bank.oneStepAllowed = true;
    bank.tanJobs = {};
}

/// A new data file with a FinTS account of \p bank that fetches in
/// \p format from 1 October 2025.
bool WriteFinTsFile(const CString& path, const FakeFinBank& bank, const char* format, CBankingKonto& konto)
{
    if (!BenchData::WriteBookkeeping(path, 1000))
        return false;
    FinKontoDaten s = TestKonto(bank.Url().c_str());
    s.m_tanVerfahren = 999;
    s.m_umsatzFormat = format;
    s.m_bpdVersion = 7;
    s.m_updVersion = 3;
    konto.Init();
    konto.m_art = CBankingKonto::ART_FINTS;
    konto.m_bezeichnung = "Girokonto";
    konto.m_abrufDatum = CDatum(1, 10, 2025);
    return s.SaveToList(konto.m_finTsDaten) && GetMainStore().InsertRecord(konto, true);
}

int Gespeichert(DWORD kontoId)
{
    int anzahl = 0;
    CBankingItem t;
    while (t.ReadNext())
        anzahl += DWORD(t.m_kontoId) == kontoId;
    return anzahl;
}

/// The program's statement readers, noting when the last of them ended.
class LeserEnde : public FinStatementParsers {
public:
    FinStatementParsers* own = GetDefaultFinStatementParsers();
    std::chrono::steady_clock::time_point ende;
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                           CString& fehler, const std::atomic<bool>* stop) override
    {
        const bool ok = own->ParseCamtDocument(xml, record, konten, fehler, stop);
        ende = std::chrono::steady_clock::now();
        return ok;
    }
    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                    CString& refusal, const std::atomic<bool>* stop) override
    {
        const bool ok = own->ParseMt940(statement, konto, records, refusal, stop);
        ende = std::chrono::steady_clock::now();
        return ok;
    }
};

/// The first fetch of form \p form into a new account: false when it
/// failed or did not store the \p n turnovers.
bool ErsterAbruf(FakeFinBank& bank, int form, int n, CBankingKonto& konto)
{
    const char* format = form == 2 ? "camt" : "940";
    bank.statementFormat = format;
    bank.pages = form == 2 ? Camt(n) : std::vector<std::string>{Mt940(n, false)};
    if (!WriteFinTsFile(BenchWorld::TempPath("wieder.tvl"), bank, format, konto))
        return false;
    konto.SetSessionPin("pin+9:x");
    CBankingRun run;
    run.Konto = &konto;
    CFinApi api;
    api.SetPlainHttpForLoopback(true);
    FinTsWorker(run, api);
    if (run.Fehler || Gespeichert(konto.GetId()) != n) {
        std::fprintf(stderr, "first fetch: %s, %d stored\n", run.FehlerText.GetString(), Gespeichert(konto.GetId()));
        return false;
    }
    // The next fetch asks from the first day again, in MT940.
    bank.statementFormat = "940";
    bank.pages = {Mt940(n, form != 0)};
    if (form == 2) {
        FinKontoDaten s;
        if (!konto.LoadFinKontoDaten(s))
            return false;
        s.m_umsatzFormat = "940";
        s.SaveToList(konto.m_finTsDaten);
    }
    konto.m_abrufDatum = CDatum(1, 10, 2025);
    return GetMainStore().SaveRecord(konto);
}

void BM_FetchWieder(benchmark::State& state)
{
    const int form = int(state.range(0));
    const int n = int(state.range(1));
    FakeFinBank bank;
    SetUpBank(bank);
    double peak = 0;
    int neue = -1;
    bool ok = false;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!ErsterAbruf(bank, form, n, konto)) {
            state.SkipWithError("cannot write the account or fetch the first statement");
            break;
        }
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        BenchWorld::ResetPeak();
        state.ResumeTiming();
        {
            CFinApi api;
            api.SetPlainHttpForLoopback(true);
            FinTsWorker(run, api);
        }
        state.PauseTiming();
        ok = !run.Fehler;
        peak = BenchWorld::PeakMb();
        neue = Gespeichert(konto.GetId()) - n;
        state.ResumeTiming();
    }
    SetFinLogPath(nullptr);
    state.counters["peakMB"] = peak;
    state.counters["neue"] = neue;
    state.counters["failed"] = ok ? 0 : 1;
}
BENCHMARK(BM_FetchWieder)->ArgNames({"form", "n"})->Args({0, 250000})->Args({1, 250000})->Args({2, 200000})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FetchWiederAbbruch(benchmark::State& state)
{
    const int form = int(state.range(0));
    const int n = int(state.range(1));
    const int viertel = int(state.range(2));
    FakeFinBank bank;
    SetUpBank(bank);
    double cancelMs = -1;
    int neue = -1;
    bool verschoben = false;
    for (auto _ : state) {
        // Timed whole first: where its statement's reading ends, and the fetch.
        std::chrono::steady_clock::duration leser{}, ganz{};
        {
            CBankingKonto konto;
            if (!ErsterAbruf(bank, form, n, konto)) {
                state.SkipWithError("cannot write the account or fetch the first statement");
                break;
            }
            konto.SetSessionPin("pin+9:x");
            CBankingRun run;
            run.Konto = &konto;
            LeserEnde ende;
            CFinApi api;
            api.SetPlainHttpForLoopback(true);
            api.SetStatementParsers(&ende);
            const auto start = std::chrono::steady_clock::now();
            FinTsWorker(run, api);
            ganz = std::chrono::steady_clock::now() - start;
            leser = ende.ende - start;
        }
        CBankingKonto konto;
        if (!ErsterAbruf(bank, form, n, konto)) {
            state.SkipWithError("cannot write the account or fetch the first statement");
            break;
        }
        const CDatum abrufDatum = konto.m_abrufDatum;
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        std::atomic<bool> ended{false};
        std::chrono::steady_clock::time_point end;
        std::thread worker([&] {
            CFinApi api;
            api.SetPlainHttpForLoopback(true);
            FinTsWorker(run, api);
            end = std::chrono::steady_clock::now();
            ended = true;
        });
        std::this_thread::sleep_for(leser + (ganz - leser) * viertel / 4);
        const auto cancel = std::chrono::steady_clock::now();
        run.Abbruch = true;
        worker.join();
        cancelMs = std::chrono::duration<double, std::milli>(end - cancel).count();
        neue = Gespeichert(konto.GetId()) - n;
        verschoben = !(konto.m_abrufDatum == abrufDatum);
        state.counters["wholeMs"] = std::chrono::duration<double, std::milli>(ganz).count();
        state.counters["readerMs"] = std::chrono::duration<double, std::milli>(leser).count();
    }
    SetFinLogPath(nullptr);
    state.counters["cancelMs"] = cancelMs;
    state.counters["neue"] = neue;
    state.counters["verschoben"] = verschoben ? 1 : 0;
}
BENCHMARK(BM_FetchWiederAbbruch)->ArgNames({"form", "n", "viertel"})->ArgsProduct({{1}, {250000}, {1, 2, 3}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!BenchWorld::Prepare())
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SetDatumFormat(0);
    GetWaehrung("EUR");
    SetHtmlMessageHandler([](const CString&, const CString&, UINT, int) { return 1; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
