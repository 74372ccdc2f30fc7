// Start-up: the real program ("tarvelio" of this build) as the user starts
// it on the year of 100 000 bookings, each start a new process, headless.
// Timed from the start of the process to the first painted frame of its
// main window (the program's "/firstframe" reports it and ends); beside it
// "/version", which ends before any window: the loader, the libraries'
// and the program's own initialisation and the Qt application.
//
//   StartupBench [--benchmark_filter=FirstFrame]
//
// Counters: libraries = shared objects loaded at the first frame, peak_mb =
// the started program's peak resident memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "../tests/platform/TestEnvironment.h"
#include "BenchData.h"
#include "BenchWorld.h"
#include "foundation/AppInfo.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

CString g_dataFile;

/// One start of the program.
struct StartResult {
    bool ok = false;
    double seconds = 0;
    std::string output;   // what it wrote to standard output
    double peakMb = 0;
};

/// Starts the program with \p argument after "/open:<data file>", in the
/// throw-away folder, and times it until a line of its output starts with
/// \p until (empty: until it ends). A program that is not done after a
/// minute is killed and the start fails.
StartResult StartProgram(const std::string& argument, const std::string& until)
{
    StartResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, TestEnvironment::Root().c_str());
    const std::string open = std::string("/open:\"") + g_dataFile.GetString() + "\"";
    std::vector<char*> argv{const_cast<char*>(TV_PROGRAM_PATH), const_cast<char*>(open.c_str()),
                            const_cast<char*>(argument.c_str()), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, TV_PROGRAM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }

    const Clock::time_point deadline = start + std::chrono::seconds(60);
    bool seen = until.empty();
    bool ended = false;
    std::string line;
    while (!ended && !(seen && !until.empty())) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (!until.empty() && line.rfind(until, 0) == 0)
                seen = true;
            result.output += line + "\n";
            line.clear();
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!seen || (!ended && until.empty()))
        ::kill(pid, SIGKILL);
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    result.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

void RunStarts(benchmark::State& state, const std::string& argument, const std::string& until)
{
    StartResult last;
    for (auto _ : state) {
        last = StartProgram(argument, until);
        if (!last.ok) {
            state.SkipWithError(("the program did not start right: " + last.output).c_str());
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    int libraries = 0;
    if (const size_t at = last.output.find("first frame, "); at != std::string::npos)
        libraries = std::atoi(last.output.c_str() + at + 13);
    if (libraries > 0)
        state.counters["libraries"] = libraries;
    state.counters["peak_mb"] = last.peakMb;
}

void BM_FirstFrame(benchmark::State& state) { RunStarts(state, "/firstframe", "first frame"); }
BENCHMARK(BM_FirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Version(benchmark::State& state) { RunStarts(state, "/version", ""); }
BENCHMARK(BM_Version)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!BenchWorld::Prepare())
        return 1;
    benchmark::Initialize(&argc, argv);   // before Qt takes its own arguments out
    QApplication app(argc, argv);
    g_dataFile = BenchWorld::TempPath("bench.tvl");
    if (!BenchData::WriteBookkeeping(g_dataFile)) {
        std::fprintf(stderr, "cannot write %s\n", g_dataFile.GetString());
        return 1;
    }
    // As the user left it: German, in a window, on the cash book.
    const CString key = GetUserRegistryPath("Tarvelio10");
    WriteRegistryString(key, "Language", "0");
    WriteRegistryString(key, "DateFormat", "0");
    CStammdaten settings;
    settings.WriteGlobalInt("Fullscreen", 0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
