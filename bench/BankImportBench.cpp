// The statement import of a bank account and the banking page on large
// accounts. BM_Import: a CSV statement of n lines into an account that
// already holds n transactions (all still marked new, as the previous
// import left them), half of the lines duplicates of stored ones and half
// new, at n = 10 000 / 100 000 / 200 000; goal under 1 s at 100 000 and a
// time that grows linearly or n log n. "syncs" counts the disk syncs of the
// import (goal 1), "peakMB" the peak resident memory during it.
// BM_ImportLarge: statement files up to far larger than any bank writes,
// into an empty account: art 0 a CSV file of n short lines, 1 an MT940 file
// of n turnovers, 2 and 3 the same at the limits with lines so wide that
// the file reaches the byte limit too, 4 a PayPal export of n lines (a
// heading and n - 1 transactions as PayPal writes them: UTF-8, every cell
// quoted) into a PayPal account fed from files that books PayPal's fees,
// 5 the same into one that ignores them. "peakMB" is the peak
// resident memory of the import (goal: under 1 GB whatever the file),
// "refused" 1 when the import turned the file down, "neue" the
// transactions it stored.
// BM_ImportFrueher: a CSV statement into an account that holds its lines
// as an earlier version of the program stored them, n = 100 000 and a
// file's limit: every line must be known again.
// BM_ImportLesart: a CSV statement into an account whose reading of it
// changed since it stored the lines (a purpose assigned later, the purpose
// dropped), n = 100 000 and a file's limit, a year of lines or n card
// payments of one day, once beside a million stored lines: every line must
// be known again, in a time that grows with n, not with its square.
// BM_ImportEinTag: a statement of n card payments of 2,50 on one day, each
// with a time of its own, imported again into the account that holds them
// (art 0 CSV, 1 MT940); n = 10 000 / 30 000 / 100 000. The duplicate check
// must grow with n, not with its square; "neue" must stay 0.
// BM_FetchEinTag: the same as a FinTS fetch from a bank on this computer
// into the account that fetched it before (format 0 MT940, 1 camt.052);
// "faults" counts the page faults of the fetch: memory the system hands
// the program anew (with glibc a buffer beyond 32 MB each time it is made);
// "cpuMs" is the processor time of the thread that fetches (the bank
// answers in a thread of its own), "peakMB" the peak resident memory of
// the process during the fetch, the bank's building of its reply included;
// "readPeakMB" the same from the moment the statement's reader begins (the
// reply came whole) to the fetch's end.
// BM_FetchFrueher: camt pages whose entries the program read otherwise
// before it read XML as XML, of 1 MB and at the reply cap, fetched into an
// account with and without lines of that earlier version; time and peak
// memory. BM_FetchFrueherAbbruch: "Abbrechen" some time into such a
// fetch; how long the run goes on.
// BM_FetchSeiten: four camt pages of 25 000 entries declared without an
// encoding or as UTF-8, into an account with and without lines of an
// earlier version: time and peak memory. BM_FetchGrossAbbruch: "Abbrechen"
// in the fetch of one camt entry of 40 MB; how long the run goes on.
// BM_FetchGrossCpu: the same for an entry of 40 MB in each place an entry
// may hold it, "Abbrechen" at 21 points of the processor time its fetch
// takes: the processor time the run goes on from there.
// BM_FetchFruehereZeilen: n camt entries into an account that holds a line
// of an earlier version of each one's day and amount: time and peak memory.
// BM_FetchFruehereEinSchluessel: the same with all entries of one day,
// amount and other party's account: a time that grows with n, not with
// its square.
// BM_FetchWieder: n turnovers of 61 days fetched, then fetched again:
// form 0 the same MT940 statement (only the exact comparison has work),
// 1 the MT940 statement in capitals (every stored one goes through the
// second comparison), 2 camt.052 reports first and the MT940 statement
// second, 3 the MT940 statement without booking dates, then in capitals
// (every turnover dated by its value date, known by its statement's day). The time of the second fetch; "peakMB" the peak resident memory
// of the process during it (the bank's building of its reply included),
// "neue" what it stored (must be 0).
// BM_FetchWiederAbbruch: "Abbrechen" during that second fetch, after its
// statement was read: a quarter, a half and three quarters of the way from
// the reader's end to the fetch's end as timed before (the run of form and
// n): "cancelMs" the time from the cancel until the run ended, "neue" what
// it stored (must be 0), "verschoben" 1 when the fetch point moved.
// BM_OpenBanking: page 9 on an account of 100 000 open transactions, from
// the navigation command until the list is painted; goal under 100 ms.
// "firstMs" is the first showing after the import, when the page still
// reads the SEPA fields of the transactions that carry them.
// BM_SortBanking: a click on a column header of that page (amount, name
// and purpose) until the list is painted in the new order.
// BM_PaintBanking: one paint of the list in view.
//
// Everything lies in a throw-away folder; no user file is touched.
//
//   BankImportBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

#include "BenchData.h"
#include "CamtPages.h"
#include "BenchWorld.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingRun.h"
#include "banking/UmsatzImport.h"
#include "fints/CamtParser.h"
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "platform/TestDriver.h"
#include "shell/BankingDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"
#include "tests/banking/ZweiUmsaetze.h"
#include "tests/fints/FakeFinBank.h"

namespace {

const char* const kNamen[] = {"M\xFCller GmbH", "Stadtwerke", "Tankstelle Nord", "Weber KG", "Finanzamt",
                              "B\xFCrobedarf Schmidt", "Telekom", "Hofmann"};

/// Transaction \p i of the generated account: one of 366 days of 2024, an
/// amount, a name and a purpose that is unique per \p i; every fourth one
/// carries SEPA fields.
CBankingItem Umsatz(DWORD kontoId, int i)
{
    CBankingItem t;
    t.Init();
    t.m_kontoId = static_cast<int32_t>(kontoId);
    t.m_quelle = CBankingItem::QUELLE_CSV;
    t.m_datum = CDatum(1, 1, BenchData::kJahr);
    t.m_datum.AddDays(i % 366);
    t.m_betrag = (i % 3 == 0 ? 1 : -1) * (100 + (i * 7919) % 500000);
    t.m_waehrung = "EUR";
    t.m_name = kNamen[i % 8];
    if (i % 4 == 0)
        t.m_verwendung.Format("EREF+%d SVWZ+Rechnung %d vom Monat", i, i);
    else
        t.m_verwendung.Format("Rechnung %d vom Monat", i);
    return t;
}

/// The CSV line of \p t in the account's import format.
std::string CsvZeile(const CBankingItem& t)
{
    const int32_t b = t.m_betrag < 0 ? -t.m_betrag : t.m_betrag;
    char line[256];
    std::snprintf(line, sizeof line, "%02d.%02d.%04d;%s%d,%02d;%s;%s\r\n", t.m_datum.GetDay(), t.m_datum.GetMonth(),
                  t.m_datum.GetYear(), t.m_betrag < 0 ? "-" : "", b / 100, b % 100, t.m_name.GetString(),
                  t.m_verwendung.GetString());
    return line;
}

/// A new data file \p path, made the open one, with an empty bank account
/// of kind \p art (CSV, MT940, or PayPal fed from export files, booking its
/// fees unless \p gebuehrenIgnorieren); the account.
bool WriteEmptyBankFile(const CString& path, int art, CBankingKonto& konto, bool gebuehrenIgnorieren = false)
{
    if (!BenchData::WriteBookkeeping(path, 1000))
        return false;
    konto.Init();
    konto.m_art = art;
    konto.SetBezeichnung(art == CBankingKonto::ART_MT940 ? "MT940" : art == CBankingKonto::ART_PAYPAL ? "PayPal"
                                                                                                     : "Girokonto");
    if (art == CBankingKonto::ART_PAYPAL) {
        konto.m_paypalDatei = 1;
        konto.m_gebuehrenIgnorieren = gebuehrenIgnorieren ? 1 : 0;
    }
    konto.m_buchungskonto = 1200;
    CsvImportDef& def = konto.m_csvImport;
    def.m_feldtrenner = ";";
    def.m_kopfzeilen = 1;
    CsvFormat& f = def.m_format;
    f.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    f.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
    f.m_spalten[CsvFormat::SLOT_NAME] = 2;
    f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
    if (!GetMainStore().InsertRecord(konto, true))
        return false;
    SetDataFileChanged(false);
    return true;
}

/// \p anzahl transactions stored in the open data file in batches, the
/// i-th made by \p machen into an item made by Init; false when the store
/// refused.
bool SpeichereUmsaetze(int anzahl, const std::function<void(int, CBankingItem&)>& machen)
{
    std::vector<CBankingItem> batch;
    std::vector<CVarData*> pointers;
    for (int done = 0; done < anzahl;) {
        batch.clear();
        pointers.clear();
        for (; done < anzahl && batch.size() < 10000; ++done) {
            batch.emplace_back().Init();
            machen(done, batch.back());
        }
        for (CBankingItem& t : batch)
            pointers.push_back(&t);
        if (!GetMainStore().AppendRecords(pointers))
            return false;
    }
    return true;
}

/// A new data file \p path, made the open one, with a CSV bank account of
/// \p bestand transactions, all marked new; the account.
bool WriteBankFile(const CString& path, int bestand, CBankingKonto& konto)
{
    if (!WriteEmptyBankFile(path, CBankingKonto::ART_CSV, konto))
        return false;
    const bool ok = SpeichereUmsaetze(bestand, [&](int i, CBankingItem& t) {
        t = Umsatz(konto.GetId(), i);
        t.SetNeu(true);
    });
    SetDataFileChanged(false);
    return ok;
}

/// The statement of \p n lines: the even ones repeat stored transactions,
/// the odd ones are new.
bool WriteCsv(const CString& path, DWORD kontoId, int n)
{
    std::ofstream out(path.GetString(), std::ios::binary);
    out << "Datum;Betrag;Name;Zweck\r\n";
    for (int i = 0; i < n; ++i)
        out << CsvZeile(Umsatz(kontoId, i % 2 == 0 ? i : n + i));
    return bool(out.flush());
}

void BM_Import(benchmark::State& state)
{
    const int n = int(state.range(0));
    const CString path = BenchWorld::TempPath("import.tvl");
    const CString csv = BenchWorld::TempPath("auszug.csv");
    uint64_t syncs = 0;
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!WriteBankFile(path, n, konto) || !WriteCsv(csv, konto.GetId(), n)) {
            state.SkipWithError("cannot write the account or the statement");
            break;
        }
        CUmsatzImport import(konto);
        import.SetPath(csv);
        const uint64_t syncsBefore = CStoreFile::GetSyncCount();
        before = BenchWorld::ResidentMb();
        BenchWorld::ResetPeak();
        state.ResumeTiming();
        const bool ok = import.Import();
        state.PauseTiming();
        syncs = CStoreFile::GetSyncCount() - syncsBefore;
        peak = BenchWorld::PeakMb();
        if (!ok || import.GetNeue() != n / 2) {
            state.SkipWithError("the import did not store the new half");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["syncs"] = double(syncs);
    state.counters["peakMB"] = peak;
    state.counters["growthMB"] = peak - before;
    state.SetComplexityN(n);
}
BENCHMARK(BM_Import)->ArgName("n")->Arg(10000)->Arg(100000)->Arg(200000)->Iterations(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond)->Complexity();

// The limits of a statement file (banking/CsvLayout.h), written out so
// that the benchmark also runs on a program without them.
constexpr int kAuszugGrenze = 250000;
constexpr size_t kAuszugBytes = size_t(128) << 20;

/// A CSV statement of a heading and \p n lines, written once per size and
/// kept for the runs after: short lines (some 34 bytes), or with \p breit
/// purposes that make the file just smaller than kAuszugBytes.
CString LargeCsv(int n, bool breit)
{
    const CString path =
        BenchWorld::TempPath(("gross_" + std::to_string(n) + (breit ? "_breit" : "") + ".csv").c_str());
    if (FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return path;
    }
    std::ofstream out(path.GetString(), std::ios::binary);
    out << "Datum;Betrag;Name;Zweck\r\n";
    const size_t fuellung = breit ? (kAuszugBytes - 64) / size_t(n) - 40 : 0;
    const std::string zweck(fuellung, 'v');
    char line[128];
    for (int i = 0; i < n; ++i) {
        const int len = std::snprintf(line, sizeof line, "%02d.%02d.2024;-%d,%02d;Markt;Kauf %d", 1 + i % 28,
                                      1 + i / 28 % 12, 1 + i % 997, i % 100, i);
        out.write(line, len);
        out << zweck << "\r\n";
    }
    return out.flush() ? path : CString();
}

/// An MT940 file of \p n turnovers in statements of 1 000, written once per
/// size and kept for the runs after: short ones, or with \p breit purposes
/// that make the file just smaller than kAuszugBytes.
CString LargeMt940(int n, bool breit)
{
    const CString path =
        BenchWorld::TempPath(("gross_" + std::to_string(n) + (breit ? "_breit" : "") + ".sta").c_str());
    if (FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return path;
    }
    std::ofstream out(path.GetString(), std::ios::binary);
    const size_t fuellung = breit ? (kAuszugBytes - size_t(n) / 1000 * 120 - 200) / size_t(n) - 60 : 0;
    const std::string zweck(fuellung, 'v');
    char line[160];
    for (int i = 0, auszug = 1; i < n; ++auszug) {
        out << ":20:STARTUMSE\r\n:25:10020030/1234567\r\n:28C:" << auszug << "\r\n:60F:C240101EUR0,00\r\n";
        int summe = 0;
        for (int k = 0; k < 1000 && i < n; ++k, ++i) {
            const int len = std::snprintf(line, sizeof line, ":61:24%02d%02dC%d,00NMSC\r\n:86:166?20Zweck %d?32Name",
                                          1 + i / 28 % 12, 1 + i % 28, 1 + k % 9, i);
            out.write(line, len);
            out << zweck << "\r\n";
            summe += 1 + k % 9;
        }
        out << ":62F:C241231EUR" << summe << ",00\r\n-\r\n";
    }
    return out.flush() ? path : CString();
}

/// \p cents as PayPal's German export writes them: "-1.234,56".
std::string PaypalBetrag(int64_t cents)
{
    const uint64_t a = uint64_t(cents < 0 ? -cents : cents);
    std::string whole = std::to_string(a / 100);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(size_t(at), 1, '.');
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%02d", int(a % 100));
    return (cents < 0 ? "-" : "") + whole + "," + fraction;
}

/// A PayPal export of a heading and \p n - 1 transactions in UTF-8, written
/// once per size and kept for the runs after.
CString PaypalExport(int n)
{
    const CString path = BenchWorld::TempPath(("paypal_" + std::to_string(n) + ".csv").c_str());
    if (FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return path;
    }
    std::ofstream out(path.GetString(), std::ios::binary);
    out << "\"Datum\",\"Uhrzeit\",\"Zeitzone\",\"Name\",\"Typ\",\"Status\",\"W\xC3\xA4hrung\",\"Brutto\","
           "\"Geb\xC3\xBChr\",\"Netto\",\"Absender E-Mail-Adresse\",\"Transaktionscode\",\"Artikelbezeichnung\","
           "\"Guthaben\",\"Auswirkung auf Guthaben\"\r\n";
    char line[512];
    for (int i = 1; i < n; ++i) {
        const bool soll = i % 3 != 0;
        const int64_t brutto = (soll ? -1 : 1) * (100 + (i * 7919) % 500000);
        const int64_t gebuehr = soll ? 0 : -(35 + brutto / 50);
        const int len = std::snprintf(
            line, sizeof line,
            "\"%02d.%02d.2024\",\"%02d:%02d:%02d\",\"Europe/Berlin\",\"K\xC3\xA4ufer %d\",\"%s\",\"Abgeschlossen\","
            "\"EUR\",\"%s\",\"%s\",\"%s\",\"kunde%d@example.com\",\"%08dT%07d\",\"Artikel %d\",\"%s\",\"%s\"\r\n",
            1 + i % 28, 1 + i / 28 % 12, i % 24, i % 60, i * 7 % 60, i, soll ? "Handykauf" : "Zahlung erhalten",
            PaypalBetrag(brutto).c_str(), PaypalBetrag(gebuehr).c_str(), PaypalBetrag(brutto + gebuehr).c_str(), i, i,
            i, i, PaypalBetrag(int64_t(i) * 131 % 10000000).c_str(), soll ? "Soll" : "Haben");
        out.write(line, len);
    }
    return out.flush() ? path : CString();
}

/// What an import measured: whether it ran, its new transactions, the
/// peak and the resident memory before it, in MB.
struct ImportGemessen
{
    bool ok = false;
    int neue = 0;
    double peak = 0, before = 0;
};

/// The import of \p datei into \p konto, timed alone within a paused
/// iteration of \p state; resumed when it returns.
ImportGemessen ImportMessen(benchmark::State& state, CBankingKonto& konto, const CString& datei)
{
    CUmsatzImport import(konto);
    import.SetPath(datei);
    ImportGemessen m;
    m.before = BenchWorld::ResidentMb();
    BenchWorld::ResetPeak();
    state.ResumeTiming();
    m.ok = import.Import();
    state.PauseTiming();
    m.peak = BenchWorld::PeakMb();
    m.neue = import.GetNeue();
    state.ResumeTiming();
    return m;
}

/// The counters of an import measured by ImportMessen.
void ImportZaehler(benchmark::State& state, const ImportGemessen& m)
{
    state.counters["refused"] = m.ok ? 0 : 1;
    state.counters["neue"] = m.neue;
    state.counters["peakMB"] = m.peak;
    state.counters["growthMB"] = m.peak - m.before;
}

/// A statement file of \p n lines or turnovers into an empty account; art
/// 0 CSV, 1 MT940, 2 and 3 the same with wide lines, 4 a PayPal export
/// into an account that takes its fees over, 5 the same one that ignores them.
void BM_ImportLarge(benchmark::State& state)
{
    const bool paypal = state.range(0) >= 4;
    const bool mt940 = !paypal && state.range(0) % 2 == 1;
    const bool breit = !paypal && state.range(0) >= 2;
    const int n = int(state.range(1));
    const CString path = BenchWorld::TempPath("gross.tvl");
    const CString datei = paypal ? PaypalExport(n) : mt940 ? LargeMt940(n, breit) : LargeCsv(n, breit);
    const int art = paypal ? CBankingKonto::ART_PAYPAL : mt940 ? CBankingKonto::ART_MT940 : CBankingKonto::ART_CSV;
    if (datei.IsEmpty()) {
        state.SkipWithError("cannot write the statement");
        return;
    }
    ImportGemessen m;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!WriteEmptyBankFile(path, art, konto, state.range(0) == 5)) {
            state.SkipWithError("cannot write the account");
            break;
        }
        m = ImportMessen(state, konto, datei);
    }
    ImportZaehler(state, m);
}
// CSV and PayPal: a heading and kAuszugGrenze - 1 lines are as many lines
// as a file may have; MT940: kAuszugGrenze turnovers as many as it may hold.
BENCHMARK(BM_ImportLarge)->ArgNames({"art", "n"})
    ->Args({0, kAuszugGrenze - 1})->Args({0, 1000000})->Args({0, 3000000})->Args({0, 10000000})
    ->Args({1, kAuszugGrenze})->Args({1, 1000000})->Args({1, 3000000})->Args({1, 10000000})
    ->Args({2, kAuszugGrenze - 1})->Args({3, kAuszugGrenze})->Args({4, kAuszugGrenze})->Args({5, kAuszugGrenze})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Card payment \p i of 2,50 on 1 December 2025, its time of its own.
ZweiUmsaetzeText Kartenzahlung(int i)
{
    char text[96];
    std::snprintf(text, sizeof text, "Kiosk 2025-12-01T%02d:%02d:%02d Folgenr. %06d", i / 3600 % 24, i / 60 % 60,
                  i % 60, i);
    ZweiUmsaetzeText u(ZweiUmsaetze::Verwendung, text);
    u.name = "Kiosk am Bahnhof";
    return u;
}

/// The statement of \p n such payments as a CSV file (art 0), MT940 (1) or
/// a camt.052 document (2).
std::string EinTag(int art, int n)
{
    std::vector<ZweiUmsaetzeText> umsaetze;
    umsaetze.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        umsaetze.push_back(Kartenzahlung(i));
    if (art == 0) {
        std::string csv = "Datum;Betrag;Name;Zweck\r\n";
        for (const ZweiUmsaetzeText& u : umsaetze)
            csv += "01.12.2025;-2,50;" + u.name + ";" + u.verwendung + "\r\n";
        return csv;
    }
    return art == 1 ? ZweiUmsaetzeMt940(umsaetze, 250)
                    : ZweiUmsaetzeCamt(umsaetze, [](const std::string& t) { return t; }, 250);
}

void BM_ImportEinTag(benchmark::State& state)
{
    const int art = int(state.range(0));
    const int n = int(state.range(1));
    const CString path = BenchWorld::TempPath("eintag.tvl");
    const CString datei = BenchWorld::TempPath(art == 0 ? "eintag.csv" : "eintag.sta");
    int neue = -1;
    bool ok = false;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        std::ofstream(datei.GetString(), std::ios::binary) << EinTag(art, n);
        ok = WriteEmptyBankFile(path, art == 0 ? CBankingKonto::ART_CSV : CBankingKonto::ART_MT940, konto);
        CUmsatzImport erste(konto);
        erste.SetPath(datei);
        ok = ok && erste.Import() && erste.GetNeue() == n;
        if (!ok) {
            state.SkipWithError("cannot write the account or import the statement");
            break;
        }
        CUmsatzImport import(konto);
        import.SetPath(datei);
        state.ResumeTiming();
        ok = import.Import();
        neue = import.GetNeue();
    }
    state.counters["neue"] = neue;
    state.counters["refused"] = ok ? 0 : 1;
}
BENCHMARK(BM_ImportEinTag)->ArgNames({"art", "n"})->ArgsProduct({{0, 1}, {10000, 30000, 100000}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The page faults of the calling thread so far.
long ThreadFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/// The processor time of the calling thread so far, in milliseconds.
double ThreadCpuMs()
{
    timespec at{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

/// The program's statement readers, the peak resident memory reset when
/// the first of them begins.
class LeserBeginn : public FinStatementParsers {
public:
    FinStatementParsers* own = GetDefaultFinStatementParsers();
    bool begonnen = false;
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                           CString& fehler, const std::atomic<bool>* stop) override
    {
        Beginn();
        return own->ParseCamtDocument(xml, record, konten, fehler, stop);
    }
    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                    CString& refusal, const std::atomic<bool>* stop) override
    {
        Beginn();
        return own->ParseMt940(statement, konto, records, refusal, stop);
    }

private:
    void Beginn()
    {
        if (!std::exchange(begonnen, true))
            BenchWorld::ResetPeak();
    }
};

void BM_FetchEinTag(benchmark::State& state)
{
    const bool camt = state.range(0) == 1;
    const int n = int(state.range(1));
    FinApiConfig config;
    config.produktId = "0123456789ABCDEF012345678";
    config.pinSecret = "00112233445566778899AABBCCDDEEFF";
    SetFinApiConfig(config);
    SetFinLogPath(BenchWorld::TempPath("protokoll.txt"));
    FakeFinBank bank;
    bank.allowed = {999};
    bank.oneStepAllowed = true;
    bank.tanJobs = {};
    bank.statementFormat = camt ? "camt" : "940";
    bank.pages = {EinTag(camt ? 2 : 1, n)};
    int neue = -1;
    long faults = 0;
    double cpuMs = 0, peak = 0, readPeak = 0;
    bool ok = false;
    const CString path = BenchWorld::TempPath("abruf.tvl");
    for (auto _ : state) {
        state.PauseTiming();
        ok = BenchData::WriteBookkeeping(path, 1000);
        FinKontoDaten s = TestKonto(bank.Url().c_str());
        s.m_tanVerfahren = 999;
        s.m_umsatzFormat = camt ? "camt" : "940";
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_FINTS;
        konto.m_bezeichnung = "Girokonto";
        konto.m_abrufDatum = CDatum(1, 11, 2025);
        ok = ok && s.SaveToList(konto.m_finTsDaten) && GetMainStore().InsertRecord(konto, true);
        const auto abruf = [&konto](FinStatementParsers* leser = nullptr) {
            konto.SetSessionPin("pin+9:x");
            CBankingRun run;
            run.Konto = &konto;
            CFinApi api;
            api.SetPlainHttpForLoopback(true);
            if (leser)
                api.SetStatementParsers(leser);
            FinTsWorker(run, api);
            return !run.Fehler;
        };
        const auto gespeichert = [&konto] {
            int anzahl = 0;
            CBankingItem t;
            while (t.ReadNext())
                anzahl += DWORD(t.m_kontoId) == konto.GetId();
            return anzahl;
        };
        ok = ok && abruf() && gespeichert() == n;
        if (!ok) {
            state.SkipWithError("cannot write the account or fetch the statement");
            break;
        }
        // The peak of the whole fetch, then of its reading.
        const long faultsBefore = ThreadFaults();
        BenchWorld::ResetPeak();
        const double cpuBefore = ThreadCpuMs();
        state.ResumeTiming();
        ok = abruf();
        state.PauseTiming();
        cpuMs = ThreadCpuMs() - cpuBefore;
        peak = BenchWorld::PeakMb();
        faults = ThreadFaults() - faultsBefore;
        LeserBeginn leser;
        ok = ok && abruf(&leser) && leser.begonnen;
        readPeak = BenchWorld::PeakMb();
        neue = gespeichert() - n;
        state.ResumeTiming();
    }
    SetFinLogPath(nullptr);
    state.counters["neue"] = neue;
    state.counters["failed"] = ok ? 0 : 1;
    state.counters["faults"] = double(faults);
    state.counters["cpuMs"] = cpuMs;
    state.counters["peakMB"] = peak;
    state.counters["readPeakMB"] = readPeak;
}
BENCHMARK(BM_FetchEinTag)->ArgNames({"camt", "n"})->ArgsProduct({{0, 1}, {10000, 100000}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The FinTS bank of the fetch benchmarks, its statements in \p format.
void SetUpBank(FakeFinBank& bank, const char* format)
{
    FinApiConfig config;
    config.produktId = "0123456789ABCDEF012345678";
    config.pinSecret = "00112233445566778899AABBCCDDEEFF";
    SetFinApiConfig(config);
    SetFinLogPath(BenchWorld::TempPath("protokoll.txt"));
    bank.allowed = {999};
    bank.oneStepAllowed = true;
    bank.tanJobs = {};
    bank.statementFormat = format;
}

/// A new data file \p path, made the open one, with a FinTS account of the
/// bank \p bank that fetches in \p format from \p ab; false when it cannot
/// be written.
bool WriteFinTsFile(const CString& path, const FakeFinBank& bank, CBankingKonto& konto, const char* format = "camt",
                    const CDatum& ab = CDatum(1, 11, 2024))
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
    konto.m_abrufDatum = ab;
    return s.SaveToList(konto.m_finTsDaten) && GetMainStore().InsertRecord(konto, true);
}

/// One FinTS run on \p konto as \p run, its statements read by \p leser
/// where given.
void Abrufen(CBankingKonto& konto, CBankingRun& run, FinStatementParsers* leser = nullptr)
{
    konto.SetSessionPin("pin+9:x");
    run.Konto = &konto;
    CFinApi api;
    api.SetPlainHttpForLoopback(true);
    if (leser)
        api.SetStatementParsers(leser);
    FinTsWorker(run, api);
}

/// The days and amounts of the entries of the camt page \p page.
std::vector<std::pair<CString, int32_t>> TageUndBetraege(const std::string& page)
{
    std::vector<std::pair<CString, int32_t>> eintraege;
    CamtParser parser;
    if (!parser.ParseCamt052(std::string_view(page), [&](XJsonValue& r) {
            if (r["type"].ToString() == "umsatz")
                eintraege.emplace_back(r["datum"].ToString(), r["betrag"].GetInt());
            return true;
        }))
        eintraege.clear();
    return eintraege;
}

/// A line of an earlier version (reading mark 0) in \p konto for each of
/// \p eintraege, with other texts than the entry's, of the other party's
/// account \p gegenkonto; false when they cannot be written.
bool WriteFruehereZeilen(const CBankingKonto& konto, const std::vector<std::pair<CString, int32_t>>& eintraege,
                         const char* gegenkonto = "")
{
    std::vector<CBankingItem> alte(eintraege.size());
    std::vector<CVarData*> pointers;
    for (size_t i = 0; i < eintraege.size(); ++i) {
        CBankingItem& t = alte[i];
        t.m_kontoId = int32_t(konto.GetId());
        t.m_quelle = CBankingItem::QUELLE_FINTS;
        t.m_datum.ParseIso(eintraege[i].first);
        t.m_betrag = eintraege[i].second;
        t.m_waehrung = "EUR";
        t.m_name = "Ein Anderer";
        t.m_verwendung = "SVWZ+Etwas anderes";
        t.m_kontonummer = gegenkonto;
        t.m_lesart = 0;
        pointers.push_back(&t);
    }
    return pointers.empty() || GetMainStore().AppendRecords(pointers);
}

/// Turnovers of \p konto that this version's readers stored.
int NeueZeilen(const CBankingKonto& konto)
{
    int neue = 0;
    CBankingItem t;
    while (t.ReadNext())
        neue += DWORD(t.m_kontoId) == konto.GetId() && t.m_lesart != 0;
    return neue;
}

/// Writes the account of \p bank anew at \p path, with a line of an earlier
/// version for each of \p eintraege; false, with the state skipping with
/// its error, where it cannot.
bool KontoMitFruehernZeilen(benchmark::State& state, const CString& path, const FakeFinBank& bank,
                            const std::vector<std::pair<CString, int32_t>>& eintraege, CBankingKonto& konto,
                            const char* gegenkonto = "")
{
    if (!WriteFinTsFile(path, bank, konto)) {
        state.SkipWithError("cannot write the account");
        return false;
    }
    if (!WriteFruehereZeilen(konto, eintraege, gegenkonto)) {
        state.SkipWithError("cannot write the lines of an earlier version");
        return false;
    }
    return true;
}

/// The whole fetch of \p bank's pages into an account that holds lines of an
/// earlier version for \p eintraege, timed, with the counters
/// "peakMB", "neue" and "refused" as BM_FetchFrueher describes them.
void FetchTimed(benchmark::State& state, const CString& path, const FakeFinBank& bank,
                const std::vector<std::pair<CString, int32_t>>& eintraege, const char* gegenkonto = "")
{
    double peak = 0;
    int neue = -1;
    bool ok = false;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!KontoMitFruehernZeilen(state, path, bank, eintraege, konto, gegenkonto))
            break;
        BenchWorld::ResetPeak();
        state.ResumeTiming();
        CBankingRun run;
        Abrufen(konto, run);
        ok = !run.Fehler;
        state.PauseTiming();
        peak = BenchWorld::PeakMb();
        neue = NeueZeilen(konto);
        state.ResumeTiming();
    }
    SetFinLogPath(nullptr);
    state.counters["peakMB"] = peak;
    state.counters["neue"] = neue;
    state.counters["refused"] = ok ? 0 : 1;
}

/// The page's shapes in BM_FetchFrueher.
const char* const kFormen[] = {"ohneUtf8", "ue", "cdata", "leereKinder", "kleineKinder"};

/// BM_FetchFrueher: a camt page whose entries the program read otherwise
/// before it read XML as XML (CamtPages::Frueher: form 0 to 4) of 1 MB or
/// at the reply cap (the page a FinTS reply of ReplyLimit::kFinTs carries,
/// CamtPages::kCap), fetched into an account that holds no lines of an
/// earlier version (buch 0) or a line of an earlier version (reading mark
/// 0) for each entry's day and amount, with other texts, so that every
/// entry is read again as that version read it (buch 1). The time of the
/// whole fetch from the bank on this computer; "peakMB" its peak resident
/// memory, "neue" the turnovers stored, "refused" 1 when the page was
/// refused (by today's reader: an entry beyond the bound of one).
void BM_FetchFrueher(benchmark::State& state)
{
    const int form = int(state.range(0));
    const size_t bytes = state.range(1) == 0 ? CamtPages::kMiB : CamtPages::kCap;
    const bool frueher = state.range(2) == 1;
    state.SetLabel(kFormen[form]);
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    bank.pages = {CamtPages::Frueher(form, bytes)};
    const std::vector<std::pair<CString, int32_t>> eintraege = TageUndBetraege(bank.pages[0]);
    const CString path = BenchWorld::TempPath("frueher.tvl");
    FetchTimed(state, path, bank, frueher ? eintraege : std::vector<std::pair<CString, int32_t>>());
}
BENCHMARK(BM_FetchFrueher)->ArgNames({"form", "cap", "buch"})->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {0, 1}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// BM_FetchFrueherAbbruch: "Abbrechen" \p ms milliseconds into the fetch of
/// BM_FetchFrueher (form, at the cap or at \p mb MB, buch 1): "cancelMs"
/// the time from the cancel until the run ended, "neue" what it stored
/// (must be 0), "endedFirst" 1 when the fetch had ended before the cancel.
void BM_FetchFrueherAbbruch(benchmark::State& state)
{
    const int form = int(state.range(0));
    const size_t bytes = state.range(1) == 0 ? CamtPages::kCap : size_t(state.range(1)) * CamtPages::kMiB;
    state.SetLabel(kFormen[form]);
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    bank.pages = {CamtPages::Frueher(form, bytes)};
    const std::vector<std::pair<CString, int32_t>> eintraege = TageUndBetraege(bank.pages[0]);
    const CString path = BenchWorld::TempPath("abbruch.tvl");
    double cancelMs = -1;
    int neue = -1;
    bool endedFirst = false;
    for (auto _ : state) {
        CBankingKonto konto;
        if (!KontoMitFruehernZeilen(state, path, bank, eintraege, konto))
            break;
        CBankingRun run;
        std::atomic<bool> ended{false};
        std::chrono::steady_clock::time_point end;
        std::thread worker([&] {
            Abrufen(konto, run);
            end = std::chrono::steady_clock::now();
            ended = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(2)));
        endedFirst = ended;
        const auto cancel = std::chrono::steady_clock::now();
        run.Abbruch = true;
        worker.join();
        cancelMs = std::chrono::duration<double, std::milli>(end - cancel).count();
        neue = NeueZeilen(konto);
    }
    SetFinLogPath(nullptr);
    state.counters["cancelMs"] = cancelMs;
    state.counters["neue"] = neue;
    state.counters["endedFirst"] = endedFirst ? 1 : 0;
}
BENCHMARK(BM_FetchFrueherAbbruch)->ArgNames({"form", "mb", "ms"})->ArgsProduct({{0}, {0}, {1000, 2500, 3500}})
    ->ArgsProduct({{3, 4}, {0}, {1000}})->ArgsProduct({{3, 4}, {8}, {300, 600, 1000}})->Args({3, 2, 1000})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// BM_FetchSeiten: four camt pages of 25 000 entries as German banks
/// write them (CamtPages::RealEntry, with their umlauts), their declaration
/// naming UTF-8 or no encoding at all (decl 1 and 0), as banks write it,
/// fetched into an account that holds no lines of an earlier version
/// (buch 0), 100 000 such lines of other days (buch 1), or such a line of
/// each entry's day and amount (buch 2). The time of the whole fetch from
/// the bank on this computer; "peakMB" its peak resident memory, "neue"
/// the turnovers stored.
void BM_FetchSeiten(benchmark::State& state)
{
    constexpr size_t kSeiten = 4, kEintraege = 25000;
    const bool utf8 = state.range(0) == 1;
    const int buch = int(state.range(1));
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    for (size_t seite = 0; seite < kSeiten; ++seite) {
        std::string page = CamtPages::OfEntries(CamtPages::RealEntry, 0, kEintraege, 1 + seite * kEintraege);
        if (!utf8)
            page.replace(page.find(" encoding=\"UTF-8\""), 17, "");
        bank.pages.push_back(std::move(page));
    }
    std::vector<std::pair<CString, int32_t>> eintraege;
    if (buch == 1)
        for (int i = 0; i < 100000; ++i)
            eintraege.emplace_back("2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10), -100 - i);
    for (size_t seite = 0; buch == 2 && seite < kSeiten; ++seite)
        for (auto& e : TageUndBetraege(bank.pages[seite]))
            eintraege.push_back(std::move(e));
    const CString path = BenchWorld::TempPath("seiten.tvl");
    FetchTimed(state, path, bank, eintraege);
}
BENCHMARK(BM_FetchSeiten)->ArgNames({"decl", "buch"})->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// BM_FetchFruehereZeilen: n entries as German banks write them
/// (CamtPages::RealEntry, with their umlauts) in camt pages of 25 000
/// declared as UTF-8, fetched into an account that holds a line of an
/// earlier version (reading mark 0) of each entry's day and amount with
/// other texts, so that every entry is one such a line may be, read as
/// that version had it in another encoding; n = 50 000 / 100 000 /
/// 200 000. The lines name no account of the other party (konto 0), or the
/// entries' own (konto 1), so that each of those readings waits to be
/// compared. The time of the whole fetch; "peakMB" its peak resident
/// memory, the bank's pages and its building of its reply included (goal:
/// under 1 GB at 200 000, and per entry within 1.2 times what the version
/// before the readings in another encoding needed), "neue" the turnovers
/// stored (must be n).
void BM_FetchFruehereZeilen(benchmark::State& state)
{
    constexpr size_t kEintraege = 25000;
    const size_t n = size_t(state.range(0));
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    std::vector<std::pair<CString, int32_t>> eintraege;
    for (size_t von = 0; von < n; von += kEintraege) {
        bank.pages.push_back(CamtPages::OfEntries(CamtPages::RealEntry, 0, std::min(kEintraege, n - von), 1 + von));
        for (auto& e : TageUndBetraege(bank.pages.back()))
            eintraege.push_back(std::move(e));
    }
    const CString path = BenchWorld::TempPath("fruehere.tvl");
    FetchTimed(state, path, bank, eintraege, state.range(1) == 1 ? "DE44500105175407324931" : "");
}
BENCHMARK(BM_FetchFruehereZeilen)->ArgNames({"n", "konto"})->ArgsProduct({{50000, 100000, 200000}, {0, 1}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// BM_FetchFruehereEinSchluessel: n entries as German banks write them
/// (CamtPages::RealEntry, with their umlauts), all of one day, one amount
/// (2,50) and one other party's account, in one camt page, fetched into an
/// account that holds a line of an earlier version (reading mark 0) of
/// that day, amount and account for each, with other texts: every reading
/// of an entry as that version had it in another encoding waits to be
/// compared with every line, and none is equal to one; n = 2 500 /
/// 20 000. The time of the whole fetch (goal: growing with n, not with its
/// square); "peakMB" and "neue" (must be n) as in BM_FetchFruehereZeilen.
void BM_FetchFruehereEinSchluessel(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    const auto eintrag = [](size_t k) {
        std::string e = CamtPages::RealEntry(k);
        const std::string amt = "<Amt Ccy=\"EUR\">";
        for (size_t at = e.find(amt); at != std::string::npos; at = e.find(amt, at + 1))
            e.replace(at + amt.size(), e.find('<', at + amt.size()) - at - amt.size(), "2.50");
        return e;
    };
    bank.pages = {CamtPages::OfEntries(eintrag, 0, n)};
    const std::vector<std::pair<CString, int32_t>> eintraege = TageUndBetraege(bank.pages[0]);
    const CString path = BenchWorld::TempPath("einschluessel.tvl");
    FetchTimed(state, path, bank, eintraege, "DE44500105175407324931");
}
BENCHMARK(BM_FetchFruehereEinSchluessel)->ArgName("n")->Arg(2500)->Arg(20000)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The processor time of thread \p thread so far, in milliseconds.
double ThreadCpuMsOf(pthread_t thread)
{
    clockid_t clock{};
    timespec at{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &at) != 0)
        return -1;
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

/// The program's camt reader, which sets \p abbruch as it hands on the
/// record of an entry whose purpose is longer than a megabyte, noting the
/// processor time of its thread then: "Abbrechen" as that record goes on
/// into the statement.
class AbbruchBeimGrossenSatz : public FinStatementParsers {
public:
    explicit AbbruchBeimGrossenSatz(std::atomic<bool>& abbruch) : m_abbruch(abbruch) {}
    FinStatementParsers* own = GetDefaultFinStatementParsers();
    double cpuBeimAbbruch = -1;
    std::chrono::steady_clock::time_point beimAbbruch;
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                           CString& fehler, const std::atomic<bool>* stop) override
    {
        return own->ParseCamtDocument(
            xml,
            [&](const XJsonValue& r) {
                if (r["verwendung"].ToString().GetLength() > (1 << 20) && cpuBeimAbbruch < 0) {
                    cpuBeimAbbruch = ThreadCpuMs();
                    beimAbbruch = std::chrono::steady_clock::now();
                    m_abbruch = true;
                }
                return record(r);
            },
            konten, fehler, stop);
    }
    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                    CString& refusal, const std::atomic<bool>* stop) override
    {
        return own->ParseMt940(statement, konto, records, refusal, stop);
    }

private:
    std::atomic<bool>& m_abbruch;
};

/// The purpose pieces of BM_FetchGrossAbbruch's entry.
const char* const kGrossFormen[] = {"ascii", "umlaute", "euro"};

/// BM_FetchGrossAbbruch: a camt page of one entry whose purpose is 40 MB
/// that today's reader takes (form 0 ASCII words, 1 words of umlauts, 2
/// words of euro signs, which the records' JSON text writes as escapes),
/// "Abbrechen" as the entry's record goes on into the statement (ms 0), or
/// ms milliseconds into the fetch. "cancelMs" the time from the cancel
/// until the run ended, "cancelCpuMs" the processor time of the fetching
/// thread in that time, "neue" what it stored (must be 0), "verschoben" 1
/// when the fetch point moved, "endedFirst" 1 when the fetch had ended
/// before the cancel.
void BM_FetchGrossAbbruch(benchmark::State& state)
{
    const int form = int(state.range(0));
    const int ms = int(state.range(1));
    state.SetLabel(kGrossFormen[form]);
    const std::string wort = form == 0 ? "Rechnung " : form == 1 ? "M\xC3\xBCller \xC3\xA4" : "10 \xE2\x82\xAC ";
    std::string zweck;
    zweck.reserve(40 * CamtPages::kMiB + wort.size());
    while (zweck.size() < 40 * CamtPages::kMiB)
        zweck += wort;
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    bank.pages = {CamtPages::Head() + "\n<Ntry><Amt Ccy=\"EUR\">12.34</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                  "<BookgDt><Dt>2025-03-12</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>" + zweck +
                  "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>" + CamtPages::Tail()};
    zweck = std::string();
    const CString path = BenchWorld::TempPath("gross.tvl");
    double cancelMs = -1, cancelCpuMs = -1;
    int neue = -1;
    bool verschoben = false, endedFirst = false;
    for (auto _ : state) {
        CBankingKonto konto;
        if (!WriteFinTsFile(path, bank, konto)) {
            state.SkipWithError("cannot write the account");
            break;
        }
        const CDatum ab = konto.m_abrufDatum;
        CBankingRun run;
        AbbruchBeimGrossenSatz leser(run.Abbruch);
        std::atomic<bool> ended{false};
        std::chrono::steady_clock::time_point end;
        double cpuEnd = 0;
        std::thread worker([&] {
            Abrufen(konto, run, ms == 0 ? &leser : nullptr);
            cpuEnd = ThreadCpuMs();
            end = std::chrono::steady_clock::now();
            ended = true;
        });
        if (ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            endedFirst = ended;
            const auto cancel = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMsOf(worker.native_handle());
            run.Abbruch = true;
            worker.join();
            cancelMs = std::chrono::duration<double, std::milli>(end - cancel).count();
            cancelCpuMs = cpuEnd - cpu;
        } else {
            worker.join();
            endedFirst = leser.cpuBeimAbbruch < 0;
            cancelMs = std::chrono::duration<double, std::milli>(end - leser.beimAbbruch).count();
            cancelCpuMs = cpuEnd - leser.cpuBeimAbbruch;
        }
        neue = 0;
        CBankingItem t;
        while (t.ReadNext())
            neue += DWORD(t.m_kontoId) == konto.GetId();
        verschoben = konto.m_abrufDatum != ab;
    }
    SetFinLogPath(nullptr);
    state.counters["cancelMs"] = cancelMs;
    state.counters["cancelCpuMs"] = cancelCpuMs;
    state.counters["neue"] = neue;
    state.counters["verschoben"] = verschoben ? 1 : 0;
    state.counters["endedFirst"] = endedFirst ? 1 : 0;
}
BENCHMARK(BM_FetchGrossAbbruch)->ArgNames({"form", "ms"})->ArgsProduct({{0, 1, 2}, {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500}})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The entries of BM_FetchGrossCpu: where an entry holds its 40 MB.
const char* const kGrossOrte[] = {"ustrd",  "ustrdUmlaute", "ustrdEuro", "ustrdKinder", "zusatzKinder", "zusatz",
                                  "strd",   "sammel",       "zeilen",    "name",        "kinderStrd"};

/// The camt entry of 40 MB of BM_FetchGrossCpu's \p ort (see kGrossOrte).
std::string GrossEintrag(int ort)
{
    constexpr size_t kGross = 40 * CamtPages::kMiB;
    const auto fuellen = [](const std::string& wort, size_t bytes) {
        std::string s;
        s.reserve(bytes + wort.size());
        while (s.size() < bytes)
            s += wort;
        return s;
    };
    const std::string kinder = "Miete Januar 2025 Wohnung 3 OG links Rechnung 4711<Br/>";
    const auto eintrag = [](const std::string& details, const std::string& zusatz = "Lastschrift") {
        return "<Ntry><Amt Ccy=\"EUR\">12.34</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-12</Dt></BookgDt>"
               "<NtryDtls>" + details + "</NtryDtls><AddtlNtryInf>" + zusatz + "</AddtlNtryInf></Ntry>";
    };
    const auto ustrd = [](const std::string& text) {
        return "<TxDtls><RmtInf><Ustrd>" + text + "</Ustrd></RmtInf></TxDtls>";
    };
    switch (ort) {
    case 0: return eintrag(ustrd(fuellen("Rechnung ", kGross)));
    case 1: return eintrag(ustrd(fuellen("M\xC3\xBCller \xC3\xA4 ", kGross)));
    case 2: return eintrag(ustrd(fuellen("10 \xE2\x82\xAC ", kGross)));
    case 3: return eintrag(ustrd(fuellen(kinder, kGross)));
    case 4: return eintrag(ustrd("Miete"), fuellen(kinder, kGross));
    case 5: return eintrag(ustrd("Miete"), fuellen("FOLGELASTSCHRIFT ", kGross));
    case 6:
        return eintrag("<TxDtls><RmtInf><Ustrd>Miete</Ustrd><Strd><AddtlRmtInf>" + fuellen("Rechnung ", kGross) +
                       "</AddtlRmtInf></Strd></RmtInf></TxDtls>");
    case 7: return eintrag(ustrd(fuellen("Rechnung ", kGross / 2)) + ustrd(fuellen("Gutschrift ", kGross / 2)));
    case 8:
        return eintrag("<TxDtls><RmtInf>" +
                       fuellen("<Ustrd>Rechnung 4711 vom 12.03.2025 Kundennummer 0815 Vertrag 42 Zeile</Ustrd>", kGross) +
                       "</RmtInf></TxDtls>");
    case 9:
        return eintrag("<TxDtls><RltdPties><Cdtr><Pty><Nm>" + fuellen("Stadtwerke ", kGross) +
                       "</Nm></Pty></Cdtr></RltdPties><RmtInf><Ustrd>Miete</Ustrd></RmtInf></TxDtls>");
    default:
        return eintrag("<TxDtls><RmtInf><Ustrd>" + fuellen(kinder, kGross / 2) + "</Ustrd><Strd><AddtlRmtInf>" +
                       fuellen("Rechnung ", kGross / 2) + "</AddtlRmtInf></Strd></RmtInf></TxDtls>");
    }
}

/// The processor time BM_FetchGrossCpu's fetch of each entry took whole
/// (its punkt 0), by ort.
std::map<int, double>& GrossCpuGanz()
{
    static std::map<int, double> ganz;
    return ganz;
}

/// BM_FetchGrossCpu: a camt page of one entry of 40 MB (ort: see
/// kGrossOrte: a purpose line of ASCII words, of umlauts, of euro signs, one
/// holding elements; the entry's additional information holding elements or
/// as text; a structured remittance's text; a batch of two transactions of
/// 20 MB; lines of 70 bytes; the counterparty's name; elements in a purpose
/// line beside a structured text). punkt 0 fetches it whole: "totalCpuMs"
/// the processor time of the fetching thread. punkt k of n presses
/// "Abbrechen" (the flag set from this thread) once the fetching thread has
/// used k / (n + 1) of that: "atCpuMs" the processor time it had used then,
/// "cancelCpuMs" the processor time it used from then until the run ended,
/// "cancelMs" the time that took, "neue" what it stored (must be 0),
/// "verschoben" 1 when the fetch point moved, "fehler" 1 when the run ended
/// failed, "endedFirst" 1 when the fetch had ended before the cancel.
void BM_FetchGrossCpu(benchmark::State& state)
{
    const int ort = int(state.range(0));
    const int punkt = int(state.range(1)), punkte = int(state.range(2));
    state.SetLabel(kGrossOrte[ort]);
    FakeFinBank bank;
    SetUpBank(bank, "camt");
    bank.pages = {CamtPages::Head() + "\n" + GrossEintrag(ort) + CamtPages::Tail()};
    const CString path = BenchWorld::TempPath("grosscpu.tvl");
    double totalCpuMs = -1, atCpuMs = -1, cancelCpuMs = -1, cancelMs = -1;
    int neue = -1;
    bool verschoben = false, fehler = false, endedFirst = false;
    for (auto _ : state) {
        CBankingKonto konto;
        if (!WriteFinTsFile(path, bank, konto)) {
            state.SkipWithError("cannot write the account");
            break;
        }
        const CDatum ab = konto.m_abrufDatum;
        CBankingRun run;
        std::atomic<bool> ended{false};
        std::chrono::steady_clock::time_point end;
        double cpuStart = 0, cpuEnd = 0;
        std::atomic<bool> started{false};
        std::thread worker([&] {
            cpuStart = ThreadCpuMs();
            started = true;
            Abrufen(konto, run);
            cpuEnd = ThreadCpuMs();
            end = std::chrono::steady_clock::now();
            ended = true;
        });
        while (!started)
            std::this_thread::yield();
        if (punkt > 0) {
            if (GrossCpuGanz().count(ort) == 0) {
                worker.join();
                state.SkipWithError("punkt 0 of this ort first");
                break;
            }
            const double ziel = cpuStart + GrossCpuGanz()[ort] * punkt / (punkte + 1);
            double cpu = ThreadCpuMsOf(worker.native_handle());
            while (!ended && cpu < ziel) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                cpu = ThreadCpuMsOf(worker.native_handle());
            }
            endedFirst = ended;
            const auto cancel = std::chrono::steady_clock::now();
            run.Abbruch = true;
            worker.join();
            atCpuMs = cpu - cpuStart;
            cancelCpuMs = cpuEnd - cpu;
            cancelMs = std::chrono::duration<double, std::milli>(end - cancel).count();
        } else {
            worker.join();
            totalCpuMs = cpuEnd - cpuStart;
            GrossCpuGanz()[ort] = totalCpuMs;
        }
        neue = 0;
        CBankingItem t;
        while (t.ReadNext())
            neue += DWORD(t.m_kontoId) == konto.GetId();
        verschoben = konto.m_abrufDatum != ab;
        fehler = run.Fehler;
        if (fehler)
            state.SetLabel(std::string(kGrossOrte[ort]) + ": " + run.FehlerText.str());
    }
    SetFinLogPath(nullptr);
    state.counters["totalCpuMs"] = totalCpuMs;
    state.counters["atCpuMs"] = atCpuMs;
    state.counters["cancelCpuMs"] = cancelCpuMs;
    state.counters["cancelMs"] = cancelMs;
    state.counters["neue"] = neue;
    state.counters["verschoben"] = verschoben ? 1 : 0;
    state.counters["fehler"] = fehler ? 1 : 0;
    state.counters["endedFirst"] = endedFirst ? 1 : 0;
}

/// Each ort whole, then cancelled at 21 points of its processor time.
void GrossCpuPunkte(benchmark::internal::Benchmark* b)
{
    constexpr int kPunkte = 21;
    for (int ort = 0; ort < int(std::size(kGrossOrte)); ++ort)
        for (int punkt = 0; punkt <= kPunkte; ++punkt)
            b->Args({ort, punkt, kPunkte});
}
BENCHMARK(BM_FetchGrossCpu)->ArgNames({"ort", "punkt", "n"})->Apply(GrossCpuPunkte)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const char* const kWiederNamen[] = {"Stadtwerke Musterstadt", "Tankstelle Nord", "Weber KG", "Finanzamt Musterstadt",
                              "Buerobedarf Schmidt", "Telekom Deutschland", "Hofmann", "Kiosk am Bahnhof"};

struct WiederUmsatz {
    int monat, tag;   // of 2025
    long long cents;  // below 0 a debit
    std::string name, konto, eref, zweck;
};

/// Turnover \p i of the statements: one of 61 days from 1 October 2025,
/// an amount (credits and debits in turn), a name and a purpose with an end-to-end reference.
WiederUmsatz Wieder(int i)
{
    WiederUmsatz u;
    const int tag = i % 61;
    u.monat = tag < 31 ? 10 : 11;
    u.tag = tag < 31 ? tag + 1 : tag - 30;
    // A credit and a debit of one amount in turn: the balance stays small.
    u.cents = (i % 2 == 0 ? 1 : -1) * (100 + (i / 2 * 7919LL) % 500000);
    u.name = kWiederNamen[i % 8];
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
/// where \p gross, without their booking dates where \p valuta.
std::string WiederMt940(int n, bool gross, bool valuta = false)
{
    std::string s = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C250930EUR1000,00\r\n";
    s.reserve(size_t(n) * 200);
    long long saldo = 100000;
    for (int i = 0; i < n; ++i) {
        const WiederUmsatz u = Wieder(i);
        saldo += u.cents;
        std::string details = "?20EREF+" + u.eref + "?21SVWZ+" + u.zweck.substr(0, 22) + "?22" + u.zweck.substr(22) +
                              "?30INGDDEFFXXX?31" + u.konto + "?32" + u.name.substr(0, 27);
        if (gross)
            std::transform(details.begin(), details.end(), details.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
        s += ":61:25" + Zwei(u.monat) + Zwei(u.tag) + (valuta ? "" : Zwei(u.monat) + Zwei(u.tag)) +
             (u.cents < 0 ? "DR" : "CR") +
             Betrag(u.cents, ',') + "NTRFNONREF\r\n:86:166?00UEBERWEISUNG" + details + "\r\n";
    }
    return s + ":62F:" + (saldo < 0 ? "D" : "C") + "251130EUR" + Betrag(saldo, ',') + "\r\n-\r\n";
}

/// The camt.052 reports of the same turnovers, 40 000 to a page (a
/// reply holds at most 64 MB).
std::vector<std::string> WiederCamt(int n)
{
    std::vector<std::string> seiten;
    for (int von = 0; von < n; von += 40000) {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                        "<GrpHdr><MsgId>052-" + std::to_string(von) + "</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>"
                        "DE02100999010001234567</IBAN></Id></Acct>\n";
        s.reserve(size_t(40000) * 700);
        for (int i = von; i < n && i < von + 40000; ++i) {
            const WiederUmsatz u = Wieder(i);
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

int WiederGespeichert(DWORD kontoId)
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
    bank.pages = form == 2 ? WiederCamt(n) : std::vector<std::string>{WiederMt940(n, false, form == 3)};
    if (!WriteFinTsFile(BenchWorld::TempPath("wieder.tvl"), bank, konto, format, CDatum(1, 10, 2025)))
        return false;
    CBankingRun run;
    Abrufen(konto, run);
    if (run.Fehler || WiederGespeichert(konto.GetId()) != n) {
        std::fprintf(stderr, "first fetch: %s\n", run.FehlerText.GetString());
        return false;
    }
    // The next fetch asks from the first day again, in MT940.
    bank.statementFormat = "940";
    bank.pages = {WiederMt940(n, form != 0, form == 3)};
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
    SetUpBank(bank, "940");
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
        CBankingRun run;
        BenchWorld::ResetPeak();
        state.ResumeTiming();
        Abrufen(konto, run);
        state.PauseTiming();
        ok = !run.Fehler;
        peak = BenchWorld::PeakMb();
        neue = WiederGespeichert(konto.GetId()) - n;
        state.ResumeTiming();
    }
    SetFinLogPath(nullptr);
    state.counters["peakMB"] = peak;
    state.counters["neue"] = neue;
    state.counters["failed"] = ok ? 0 : 1;
}
BENCHMARK(BM_FetchWieder)->ArgNames({"form", "n"})->Args({0, 250000})->Args({1, 250000})->Args({2, 200000})
    ->Args({3, 250000})
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FetchWiederAbbruch(benchmark::State& state)
{
    const int form = int(state.range(0));
    const int n = int(state.range(1));
    const int viertel = int(state.range(2));
    FakeFinBank bank;
    SetUpBank(bank, "940");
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
            CBankingRun run;
            LeserEnde ende;
            const auto start = std::chrono::steady_clock::now();
            Abrufen(konto, run, &ende);
            ganz = std::chrono::steady_clock::now() - start;
            leser = ende.ende - start;
        }
        CBankingKonto konto;
        if (!ErsterAbruf(bank, form, n, konto)) {
            state.SkipWithError("cannot write the account or fetch the first statement");
            break;
        }
        const CDatum abrufDatum = konto.m_abrufDatum;
        CBankingRun run;
        std::chrono::steady_clock::time_point end;
        std::thread worker([&] {
            Abrufen(konto, run);
            end = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for(leser + (ganz - leser) * viertel / 4);
        const auto cancel = std::chrono::steady_clock::now();
        run.Abbruch = true;
        worker.join();
        cancelMs = std::chrono::duration<double, std::milli>(end - cancel).count();
        neue = WiederGespeichert(konto.GetId()) - n;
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

/// Line \p i of a statement for BM_ImportFrueher, with its transaction as
/// an earlier version stored it into \p t: art 0 a purpose in quotes that
/// holds doubled ones ("Kauf ""7""", stored as Kauf ""7), art 1 a name
/// with an odd quote that took the cells after it (Markt "Nord;Kauf 7).
std::string FrueherZeile(DWORD kontoId, int art, int i, CBankingItem& t)
{
    t.Init();
    t.m_kontoId = static_cast<int32_t>(kontoId);
    t.m_quelle = CBankingItem::QUELLE_CSV;
    t.m_datum = CDatum(1, 1, BenchData::kJahr);
    t.m_datum.AddDays(i % 366);
    t.m_betrag = -(100 + i);
    t.m_waehrung = "EUR";
    char line[160];
    const int cents = 100 + i;
    const int len = std::snprintf(line, sizeof line, art == 0 ? "%02d.%02d.%04d;-%d,%02d;Markt;\"Kauf \"\"%d\"\"\"\r\n"
                                                              : "%02d.%02d.%04d;-%d,%02d;Markt \"Nord;Kauf %d\r\n",
                                  t.m_datum.GetDay(), t.m_datum.GetMonth(), t.m_datum.GetYear(), cents / 100,
                                  cents % 100, i);
    if (art == 0) {
        t.m_name = "Markt";
        t.m_verwendung.Format("Kauf \"\"%d", i);
    } else {
        t.m_name.Format("Markt \"Nord;Kauf %d", i);
    }
    return std::string(line, size_t(len));
}

/// BM_ImportFrueher: a CSV statement of n lines into an account that holds
/// each of them as an earlier version of the program stored it from the
/// same line (FrueherZeile), each known by reading its line again as that
/// version read its cells. "neue" must stay 0.
void BM_ImportFrueher(benchmark::State& state)
{
    const int art = int(state.range(0));
    const int n = int(state.range(1));
    const CString path = BenchWorld::TempPath("frueher.tvl");
    const CString csv = BenchWorld::TempPath(("frueher_" + std::to_string(art) + ".csv").c_str());
    ImportGemessen m;
    m.neue = -1;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!WriteEmptyBankFile(path, CBankingKonto::ART_CSV, konto)) {
            state.SkipWithError("cannot write the account");
            break;
        }
        std::ofstream out(csv.GetString(), std::ios::binary);
        out << "Datum;Betrag;Name;Zweck\r\n";
        const bool ok = SpeichereUmsaetze(n, [&](int i, CBankingItem& t) {
            out << FrueherZeile(konto.GetId(), art, i, t);
        });
        if (!ok || !out.flush()) {
            state.SkipWithError("cannot write the transactions or the statement");
            break;
        }
        out.close();
        SetDataFileChanged(false);
        m = ImportMessen(state, konto, csv);
    }
    ImportZaehler(state, m);
}
BENCHMARK(BM_ImportFrueher)->ArgNames({"art", "n"})->Args({0, 100000})->Args({0, kAuszugGrenze - 1})
    ->Args({1, 100000})->Args({1, kAuszugGrenze - 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// BM_ImportLesart: a CSV statement into an account whose reading of it
/// changed since it stored its lines; every line must be known again by
/// the comparison of what both readings read ("neue" must stay 0). Art 0:
/// n lines of a year, stored while the account read no purpose, read with
/// it now; art 1 the same where the account holds a million such lines and
/// the file n of them; art 2 n card payments of 2,50 on one day stored
/// without their purposes, read with them; art 3 the same payments stored
/// with their purposes and read without (the account set up again from a
/// file without them), which the file's lines then cannot tell apart.
void BM_ImportLesart(benchmark::State& state)
{
    const int art = int(state.range(0));
    const int n = int(state.range(1));
    const int bestand = art == 1 ? 1000000 : n;
    const CString path = BenchWorld::TempPath("lesart.tvl");
    const CString csv = BenchWorld::TempPath(("lesart_" + std::to_string(art) + ".csv").c_str());
    ImportGemessen m;
    m.neue = -1;
    for (auto _ : state) {
        state.PauseTiming();
        CBankingKonto konto;
        if (!WriteEmptyBankFile(path, CBankingKonto::ART_CSV, konto)) {
            state.SkipWithError("cannot write the account");
            break;
        }
        std::ofstream out(csv.GetString(), std::ios::binary);
        out << "Datum;Betrag;Name;Zweck\r\n";
        const bool ok = SpeichereUmsaetze(bestand, [&](int i, CBankingItem& t) {
            if (art < 2) {
                t = Umsatz(konto.GetId(), i);
            } else {
                const ZweiUmsaetzeText u = Kartenzahlung(i);
                t.m_kontoId = static_cast<int32_t>(konto.GetId());
                t.m_quelle = CBankingItem::QUELLE_CSV;
                t.m_datum = CDatum(1, 12, 2025);
                t.m_betrag = -250;
                t.m_waehrung = "EUR";
                t.m_name = u.name.c_str();
                t.m_verwendung = u.verwendung.c_str();
            }
            if (i < n)
                out << CsvZeile(t);
            if (art != 3)
                t.m_verwendung.Empty();   // the reading then had no purpose
        });
        if (!ok || !out.flush()) {
            state.SkipWithError("cannot write the transactions or the statement");
            break;
        }
        out.close();
        if (art == 3)
            konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = -1;
        SetDataFileChanged(false);
        m = ImportMessen(state, konto, csv);
    }
    ImportZaehler(state, m);
}
BENCHMARK(BM_ImportLesart)->ArgNames({"art", "n"})->Args({0, 100000})->Args({0, kAuszugGrenze - 1})
    ->Args({1, kAuszugGrenze - 1})->Args({2, 100000})->Args({3, 100000})->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// The program on an account of 100 000 open transactions, started by the
/// first banking benchmark that runs and kept for the others; null when it
/// could not be made.
std::unique_ptr<BenchWorld::Program> g_banking;
DWORD g_bankingKonto = 0;

BenchWorld::Program* BankingProgram()
{
    static bool tried = false;
    if (tried)
        return g_banking.get();
    tried = true;
    const CString path = BenchWorld::TempPath("banking.tvl");
    CBankingKonto konto;
    if (!WriteBankFile(path, BenchData::kBookings, konto))
        return nullptr;
    auto program = std::make_unique<BenchWorld::Program>();
    if (!program->Start(path))
        return nullptr;
    g_bankingKonto = konto.GetId();
    g_banking = std::move(program);
    return g_banking.get();
}

/// Page 9 shown on the large account's open transactions; null when it is not.
CBankingDlg* ShowBanking(BenchWorld::Program& program)
{
    CBankingDlg::s_KontoId = static_cast<int32_t>(g_bankingKonto);
    CBankingDlg::s_Tab = 0;
    if (!program.Show(kPageBanking))
        return nullptr;
    return dynamic_cast<CBankingDlg*>(program.Page());
}

void BM_OpenBanking(benchmark::State& state)
{
    BenchWorld::Program* program = BankingProgram();
    if (!program) {
        state.SkipWithError("cannot write the account or start the program");
        return;
    }
    double first = -1;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program->Show(kPageOptions);
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        CBankingDlg* page = ShowBanking(*program);
        state.PauseTiming();
        if (first < 0)
            first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!page) {
            state.SkipWithError("the banking page is not shown");
            break;
        }
        rows = page->GetList().GetItemCount();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["firstMs"] = first;
}
BENCHMARK(BM_OpenBanking)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Clicks the header of column \p column of the page's list and lets it paint.
void ClickHeader(CBankingDlg& page, int column)
{
    CHeaderCtrl* header = page.GetList().GetHeaderCtrl();
    CRect rect;
    if (!header || !header->GetItemRect(column, &rect))
        return;
    TestDriver::ClickAt(header, rect.CenterPoint());
    BenchWorld::Flush();
}

/// A click on the header of column \p column (1 text, 2 name and purpose,
/// 4 amount) of the freshly shown page, sorted by date, until the list is
/// painted in the new order; the first sort by that column.
void BM_SortBanking(benchmark::State& state)
{
    const int column = int(state.range(0));
    BenchWorld::Program* program = BankingProgram();
    if (!program) {
        state.SkipWithError("cannot write the account or start the program");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        program->Show(kPageOptions);
        CBankingDlg* page = ShowBanking(*program);
        if (!page) {
            state.SkipWithError("the banking page is not shown");
            break;
        }
        state.ResumeTiming();
        ClickHeader(*page, column);
        state.PauseTiming();
        if (page->GetList().GetSortColumn() != column)
            state.SkipWithError("the header click did not sort");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortBanking)->ArgName("column")->Arg(4)->Arg(2)->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// One paint of the whole list of the shown page (the rows in view).
void BM_PaintBanking(benchmark::State& state)
{
    BenchWorld::Program* program = BankingProgram();
    CBankingDlg* page = program ? ShowBanking(*program) : nullptr;
    if (!page) {
        state.SkipWithError("the banking page is not shown");
        return;
    }
    for (auto _ : state) {
        page->GetList().Invalidate();
        page->GetList().UpdateWindow();
    }
}
BENCHMARK(BM_PaintBanking)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!BenchWorld::Prepare())
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SetDatumFormat(0);
    GetWaehrung("EUR");
    // The import's result message is counted away, never shown.
    SetHtmlMessageHandler([](const CString&, const CString&, UINT, int) { return 1; });
    benchmark::RunSpecifiedBenchmarks();
    g_banking.reset();
    benchmark::Shutdown();
    return 0;
}
