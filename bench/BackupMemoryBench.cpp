// The peak memory of the automatic backup of a large data file, beside what
// the program takes to work on it. The program is started on a data file of
// bench/BenchData.h (2 439 024 bookings by default, some 600 MB, with a
// document every 2 000th booking, so that the backup is a package), shows
// the cash book, and is ended after a change, as the user ends it: the
// backup is written then. Each run is a process of its own.
//
//   BackupMemoryBench [--bookings=N] [--file=PATH]
//
// "workMB" is the program's peak until the cash book is shown, "backupMB"
// its peak from the end on (the program's own memory still held while the
// backup is written), "backupS" the seconds the end took, "fileMB" the data
// file's size and "packageMB" the backup's. --file keeps the data file
// (written there when missing) for the next run; without it the data file
// is written into the throw-away folder.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchWorld.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Stammdaten.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"

extern char** environ;

namespace {

constexpr int kBookings = 2439024;

std::string g_file;

double Megabytes(const CString& path) { return double(CStoreFile::GetFileLength(path)) / (1024.0 * 1024.0); }

/// In the process of its own: the program on \p file until the cash book
/// is shown, then ended after a change; its figures into descriptor 3.
int RunProgram(const char* file)
{
    int argc = 1;
    char name[] = "BackupMemoryBench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto program = std::make_unique<BenchWorld::Program>();
    if (!program->Start(file) || !program->Show(kPageCash))
        return 1;
    const double work = BenchWorld::PeakMb();
    const CString backup = CStammdaten().GetBackupFolder() + GetFileNamePart(file);
    SetDataFileChanged(true);
    BenchWorld::ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    program.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = BenchWorld::PeakMb();
    const double package = std::max(Megabytes(backup), Megabytes(ChangeExtToTvlx(backup)));
    if (FILE* out = fdopen(3, "w")) {
        std::fprintf(out, "%.1f %.1f %.2f %.1f", work, peak, seconds, package);
        std::fclose(out);
    }
    return 0;
}

void BM_Backup(benchmark::State& state)
{
    double work = 0, backup = 0, seconds = 0, package = 0;
    for (auto _ : state) {
        const BenchWorld::SelfRun run = BenchWorld::RunSelf({"--program", g_file});
        if (!run.started) {
            state.SkipWithError("cannot start the program");
            return;
        }
        if (std::sscanf(run.report.c_str(), "%lf %lf %lf %lf", &work, &backup, &seconds, &package) != 4) {
            state.SkipWithError("the program ended without its figures");
            return;
        }
    }
    state.counters["workMB"] = work;
    state.counters["backupMB"] = backup;
    state.counters["backupS"] = seconds;
    state.counters["fileMB"] = Megabytes(g_file.c_str());
    state.counters["packageMB"] = package;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--program") == 0)
        return BenchWorld::Prepare() ? RunProgram(argv[2]) : 1;
    int bookings = kBookings;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bookings=", 11) == 0)
            bookings = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--file=", 7) == 0)
            g_file = argv[i] + 7;
    }
    if (!BenchWorld::Prepare())
        return 1;
    if (g_file.empty())
        g_file = BenchWorld::TempPath("backup.tvl").GetString();
    {
        QApplication app(argc, argv);
        if (!FileExists(g_file.c_str())) {
            std::fprintf(stderr, "writing %d bookings into %s\n", bookings, g_file.c_str());
            if (!BenchData::WriteBookkeeping(g_file.c_str(), bookings)) {
                std::fprintf(stderr, "cannot write %s\n", g_file.c_str());
                return 1;
            }
            GetMainStore().SetFileName("");
        }
    }
    benchmark::RegisterBenchmark("BM_Backup", BM_Backup)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
