// The record store with 100 000 bookings: insert, load by id, save and
// iterate, next to a plain sequential read of the same file's bytes.
// Reports records per second and the process's peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "cashbook/Buchung.h"
#include "store/VarBase.h"

namespace {

constexpr int kRecords = 100000;

std::string BenchFile()
{
    return "/tmp/tv_varbase_bench_" + std::to_string(::getpid()) + ".tvl";
}

double PeakMemoryMb()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void FillBooking(CBuchung& b, int i)
{
    b.Init();
    b.m_text.Format("Wareneinkauf Lieferant %d, Rechnung %d", i % 97, i);
    b.m_datum = CDatum(1 + i % 28, 1 + i % 12, 2024 + i % 2);
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 3400 + i % 50;
    b.m_belegnummer = i + 1;
    b.m_betrag = -((i * 37) % 100000) - 1;
    b.m_ustSatz = i % 3 == 0 ? 700 : 1900;
    b.m_dokument.Format("beleg-%06d.pdf", i);
}

std::vector<DWORD>& Ids()
{
    static std::vector<DWORD> ids;
    return ids;
}

void Report(benchmark::State& state, int64_t records)
{
    state.SetItemsProcessed(records);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = PeakMemoryMb();
}

// Writes the bench file; the store is held open for the whole batch.
void BM_Insert(benchmark::State& state)
{
    CVarBase& store = GetMainStore();
    for (auto _ : state) {
        state.PauseTiming();
        store.SetFileName(BenchFile().c_str());
        store.DeleteFile();
        Ids().clear();
        state.ResumeTiming();
        store.Open();
        CBuchung b;
        for (int i = 0; i < kRecords; ++i) {
            FillBooking(b, i);
            if (!store.InsertRecord(b, true))
                state.SkipWithError("insert failed");
            Ids().push_back(b.GetId());
        }
        store.Close();
    }
    Report(state, state.iterations() * kRecords);
}

void BM_LoadById(benchmark::State& state)
{
    CVarBase& store = GetMainStore();
    std::vector<DWORD> order = Ids();
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    store.Open();
    CBuchung b;
    for (auto _ : state) {
        for (DWORD id : order)
            if (!store.LoadRecord(b, id))
                state.SkipWithError("load failed");
    }
    store.Close();
    Report(state, state.iterations() * static_cast<int64_t>(order.size()));
}

void BM_LoadAndSave(benchmark::State& state)
{
    CVarBase& store = GetMainStore();
    store.Open();
    CBuchung b;
    for (auto _ : state) {
        // Load, change and save each booking in place (loading alone is
        // measured above).
        for (DWORD id : Ids()) {
            if (!store.LoadRecord(b, id))
                state.SkipWithError("load failed");
            b.m_markierung = (b.m_markierung + 1) % 5;
            if (!store.SaveRecord(b))
                state.SkipWithError("save failed");
        }
    }
    store.Close();
    Report(state, state.iterations() * static_cast<int64_t>(Ids().size()));
}

void BM_Iterate(benchmark::State& state)
{
    int64_t n = 0;
    for (auto _ : state) {
        CBuchung b;
        while (b.ReadNext())
            ++n;
    }
    if (n != state.iterations() * kRecords)
        state.SkipWithError("wrong count");
    Report(state, n);
}

// The yardstick: the same file's bytes read front to back in 256 KB pieces.
void BM_ReadFileBytes(benchmark::State& state)
{
    std::vector<char> buffer(1024 * 256);
    int64_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(BenchFile().c_str(), O_RDONLY);
        ssize_t got;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            bytes += got;
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
    // Records per second at the rate the bytes come in.
    Report(state, state.iterations() * kRecords);
}

// Single inserts without an outer open level, as a dialog makes them: each
// one opens the file and hands it to the disk when it closes it again.
void BM_InsertOneByOne(benchmark::State& state)
{
    constexpr int kSingle = 1000;
    const std::string path = BenchFile() + "-single";
    CVarBase store(path.c_str());
    CBuchung b;
    for (auto _ : state) {
        for (int i = 0; i < kSingle; ++i) {
            FillBooking(b, i);
            if (!store.InsertRecord(b, true))
                state.SkipWithError("insert failed");
        }
    }
    store.DeleteFile();
    Report(state, state.iterations() * kSingle);
}

void BM_Cleanup(benchmark::State& state)
{
    for (auto _ : state) {
    }
    GetMainStore().DeleteFile();
    ::unlink((BenchFile() + "-log.txt").c_str());
}

} // namespace

BENCHMARK(BM_Insert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadById)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSave)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iterate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cleanup)->Iterations(1);

BENCHMARK_MAIN();
