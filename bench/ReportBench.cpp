// Reports on a large bookkeeping: writes 100 000 bookings of one year into
// the data file named on the command line (same seed, same file every run;
// the file is kept), then times opening it, building the account
// directory, the VAT report of the year and the account totals, and counts
// the heap allocations of the report passes.
//
//   ReportBench /tmp/bench.tvl [bookings]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "cashbook/Buchung.h"
#include "evaluations/KontenSummen.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "evaluations/UstReport.h"
#include "foundation/Money.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

// Every allocation of the program is counted.
namespace {
// Initialised at compile time, so allocations made by static constructors before main are counted
// too. Atomic because operator new may be called from more than one thread.
std::atomic<long> g_allocations{0};
}
// Replaces the global operator for the whole program. The default new[] calls this one, so arrays
// are counted as well; memory taken directly with malloc is not.
void* operator new(size_t n)
{
    ++g_allocations;
    // malloc(0) may return null, which would look like a failure here, while new must return a
    // valid pointer even for size 0. So at least one byte is asked for.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Has to be replaced together with operator new: the memory came from malloc and must go back
// through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since the given time, with fractions. The clock is steady, so a change of the
// system time cannot distort a figure.
double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double PeakMemoryMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.0 MB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One account to create. satz is in hundredths of a percent, so 1900 is 19 %.
struct KontoDef {
    int32_t nummer, art, satz;
    const char* name;
    BOOL euSteuerfrei, privat, euAnderesLand;
};

// Generate picks rows by their index: 3 to 7 are income, 8 and 9 the private accounts, 10 to 21
// expenses. A row inserted or moved here shifts those indices; add new ones at the end.
const KontoDef kKonten[] = {
    {1000, 0, 0, "Kasse", 0, 0, 0},
    {1200, 0, 0, "Bank", 0, 0, 0},
    {1210, 0, 0, "Sparkonto", 0, 0, 0},
    {8400, 1, 1900, "Erloese 19 %", 0, 0, 0},
    {8300, 1, 700, "Erloese 7 %", 0, 0, 0},
    {8100, 1, 0, "Steuerfreie Umsaetze", 0, 0, 0},
    {8125, 1, 0, "Steuerfreie EU-Lieferungen", 1, 0, 0},
    {8320, 1, 0, "Erloese EU-Laender", 0, 0, 1},
    {1890, 1, 0, "Privateinlagen", 0, 1, 0},
    {1800, 2, 0, "Privatentnahmen", 0, 1, 0},
    {3400, 2, 1900, "Wareneingang 19 %", 0, 0, 0},
    {3300, 2, 700, "Wareneingang 7 %", 0, 0, 0},
    {3425, 2, 1900, "Innergemeinschaftlicher Erwerb", 1, 0, 0},
    {4210, 2, 0, "Miete", 0, 0, 0},
    {4360, 2, 0, "Versicherungen", 0, 0, 0},
    {4530, 2, 1900, "Kfz-Kosten", 0, 0, 0},
    {4650, 2, 1900, "Bewirtung", 0, 0, 0},
    {4670, 2, 700, "Reisekosten", 0, 0, 0},
    {4910, 2, 1900, "Porto", 0, 0, 0},
    {4920, 2, 1900, "Telefon", 0, 0, 0},
    {4930, 2, 1900, "Buerobedarf", 0, 0, 0},
    {4970, 2, 0, "Nebenkosten Geldverkehr", 0, 0, 0},
};

/// The data file of \p count bookings in 2024, always the same for one count.
bool Generate(const CString& path, int count)
{
    ::unlink(path);
    CVarBase& store = GetMainStore();
    store.SetFileName(path);
    GetOptionTable().Load();
    GetOptionTable().SetInt(4, 1000);
    for (const KontoDef& d : kKonten) {
        CKonto k;
        k.m_nummer = d.nummer;
        k.m_art = d.art;
        k.m_ustSatz = d.satz;
        k.m_bezeichnung = d.name;
        k.m_euSteuerfrei = d.euSteuerfrei;
        k.m_privat = d.privat;
        k.m_euUstAnderesLand = d.euAnderesLand;
        // Only accounts of art 0 start with a balance. Amounts are in cents, so this is 10 000,00.
        k.m_anfangsbestand = d.art == 0 ? 1000000 : 0;
        if (!store.InsertRecord(k, true))
            return false;
    }

    // The seed is fixed, and each pick takes the next number of this one sequence. A pick added,
    // dropped or moved changes the bookings after it, and figures can no longer be compared with
    // earlier runs.
    std::mt19937 random(20240101);
    // Gives 0 to n - 1; n must be above 0.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Indices into kKonten; a repeated one is a weight. Row 3 stands three times among eight, so
    // it gets three eighths of the picks. The lengths, 8 and 13, are repeated in the pick calls
    // below.
    const int incomes[] = {3, 3, 3, 4, 4, 5, 6, 7};
    const int expenses[] = {10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    std::vector<CBuchung> batch(10000);
    std::vector<CVarData*> pointers;
    for (int done = 0; done < count;) {
        pointers.clear();
        // The last batch may be shorter: 25000 bookings go out as 10000, 10000 and 5000.
        const int n = std::min(count - done, static_cast<int>(batch.size()));
        for (int i = 0; i < n; ++i, ++done) {
            CBuchung& b = batch[i];
            // The records are reused from batch to batch and the branches below set different
            // fields, so values of an earlier booking would otherwise carry over.
            b.Init();
            // Days stop at 28, so that each one exists in every month.
            b.m_datum = CDatum(1 + pick(28), 1 + pick(12), 2024);
            const int kind = pick(100);
            const KontoDef* other;
            if (kind < 40) {  // the cash book
                b.m_finanzkonto = 1000;
            } else if (kind < 95) {  // the bank book
                b.m_finanzkonto = 1200;
            } else if (kind < 98) {  // transfers
                b.m_finanzkonto = 1200;
                b.m_gegenkonto = pick(2) ? 1000 : 1210;
                // 10,00 to 509,99 in either direction.
                b.m_betrag = (pick(2) ? 1 : -1) * (1000 + pick(50000));
                b.m_text.Format("Umbuchung %d", done);
                continue;
            } else {  // between two ledger accounts
                b.m_finanzkonto = 4930;
                b.m_gegenkonto = 4650;
                b.m_betrag = -(100 + pick(10000));
                b.m_ustSatz = 1900;
                b.m_text.Format("Umbuchung Bewirtung %d", done);
                continue;
            }
            const bool income = pick(100) < 55;
            // One expense in twenty goes to row 9, the private withdrawals.
            other = &kKonten[income ? incomes[pick(8)] : (pick(20) == 0 ? 9 : expenses[pick(13)])];
            if (income && pick(50) == 0)
                other = &kKonten[8];  // private deposit
            b.m_gegenkonto = other->nummer;
            b.m_betrag = (income ? 1 : -1) * (1 + pick(20000));  // up to 200,00
            if (pick(30) == 0)
                b.m_betrag = -b.m_betrag;  // refunds and credit notes
            b.m_ustSatz = other->satz;
            // Numbered by position among all bookings, so the transfers, which skip this line,
            // leave gaps.
            b.m_belegnummer = done + 1;
            // Must follow the assignment of other->satz, whose 0 it replaces. Both tables are read
            // at the same index: l = 2 gives country 9 with 2200, that is 22 %.
            if (other->euAnderesLand) {
                static const int32_t kLaender[] = {16, 6, 9, 15, -1};
                static const int32_t kSaetze[] = {2000, 2000, 2200, 2100, 2000};
                const int l = pick(5);
                b.m_euLand = kLaender[l];
                b.m_ustSatz = kSaetze[l];
            }
            if (other->euSteuerfrei)
                b.m_text.Format("Rechnung %d Kunde %d\r\nID:ATU%08d", done, pick(900), pick(99999999));
            else
                b.m_text.Format("Rechnung %d Kunde %d Position %d", done, pick(900), pick(40));
        }
        // Only the first n records, as a short last batch leaves older bookings behind them. The
        // pointers stay valid because batch is never resized.
        for (int i = 0; i < n; ++i)
            pointers.push_back(&batch[i]);
        if (!store.AppendRecords(pointers))
            return false;
    }
    // Turns the store away from the new file, so that main times the opening as a step of its own.
    store.SetFileName("daten.vdt");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s data-file [bookings]\n", argv[0]);
        return 2;
    }
    const CString path = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;

    auto t = Clock::now();
    if (!Generate(path, count)) {
        std::fprintf(stderr, "cannot write %s\n", path.GetString());
        return 1;
    }
    std::printf("generated %d bookings of 2024 into %s: %.0f ms\n", count, path.GetString(), Ms(t));

    t = Clock::now();
    ActivateDataFile(path);
    const double open = Ms(t);
    std::printf("open (options, EU countries, account directory): %.1f ms\n", open);

    t = Clock::now();
    GetKontenVerzeichnis().Reload();
    std::printf("account directory (%d accounts): %.2f ms\n", GetKontenVerzeichnis().GetCount(), Ms(t));

    CReportParameter p;
    p.m_zeitraum.InitDMY(1, 1, 2024, 31, 12, 2024);
    CUstReport ust;
    CReportModel model;
    double best = 1e9;
    long allocations = 0;
    // The fastest run counts, as the one least disturbed by other load. The allocations are those
    // of the last run, when ust and model have already been used by the earlier ones.
    for (int run = 0; run < 5; ++run) {
        const long before = g_allocations;
        t = Clock::now();
        ust.Build(p, model);
        best = std::min(best, Ms(t));
        allocations = g_allocations - before;
    }
    std::printf("VAT report of the year: %.1f ms (best of 5), %ld allocations per build\n", best, allocations);
    std::printf("  income net %s, expenses net %s, USt. %s, VSt. %s, to pay %s\n",
                FormatBetragGrouped(ust.m_summeEinnahmen).GetString(), FormatBetragGrouped(ust.m_summeAusgaben).GetString(),
                FormatBetragGrouped(ust.m_summeUst).GetString(), FormatBetragGrouped(ust.m_summeVst).GetString(),
                FormatBetragGrouped(ust.m_zahllast).GetString());
    std::printf("open + VAT report: %.1f ms\n", open + best);

    CKontenSummen summen;
    // Reset, or a faster VAT report would stand as the best time here.
    best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const long before = g_allocations;
        t = Clock::now();
        summen.Compute(p.m_zeitraum, 0, CMyDWordArray());
        summen.BuildColumns(kSummenKomplett, true, true, model);
        summen.BuildReport(kSummenKomplett, false, ";", model);
        best = std::min(best, Ms(t));
        allocations = g_allocations - before;
    }
    std::printf("account totals of the year: %.1f ms (best of 5), %ld allocations per build\n", best, allocations);
    std::printf("  income %s, expenses %s, balance of the bank %s\n", FormatBetragGrouped(summen.m_einnahmen.Sum()).GetString(),
                FormatBetragGrouped(summen.m_ausgaben.Sum()).GetString(),
                FormatBetragGrouped(summen.m_saldo.Get(1200)).GetString());
    // The peak of the whole process, generating the bookings included, not of the reports alone.
    std::printf("peak memory: %.1f MB\n", PeakMemoryMb());
    return 0;
}
