// A settings write (one key of data.ini changed, as the program writes its
// settings) where data.ini's folder holds many other files, 100 000 by
// default, as a folder a user keeps everything in does: a write of a
// running program, and the first write of a program (each run a process of
// its own), which also looks beside data.ini for what a killed writer left.
//
//   IniWriteBench [--files=N]
//
// Reports milliseconds per write ("ms/write"). The folder is made in /tmp
// and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/IniFile.h"

namespace {

int g_files = 100000;
std::string g_folder;

std::string IniPath() { return g_folder + "/data.ini"; }

/// The folder with data.ini (a computer section of some forty keys) and
/// \p files other files.
bool MakeFolder(int files)
{
    char pattern[] = "/tmp/tv_iniwrite_bench_XXXXXX";
    if (!::mkdtemp(pattern))
        return false;
    g_folder = pattern;
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/Beleg %06d.pdf", i);
        std::FILE* file = std::fopen((g_folder + name).c_str(), "wb");
        if (!file)
            return false;
        std::fclose(file);
    }
    for (int i = 0; i < 40; ++i) {
        const std::string key = "Einstellung" + std::to_string(i);
        if (!WriteIniString("ARBEITSPLATZ", key.c_str(), "ein Wert von einiger Laenge", IniPath().c_str()))
            return false;
    }
    return true;
}

/// One settings write; false when it failed.
bool WriteOnce(int64_t value)
{
    const std::string text = std::to_string(value);
    return WriteIniString("ARBEITSPLATZ", "LastChild", text.c_str(), IniPath().c_str());
}

// A write of a program that has written data.ini before.
void BM_SettingsWrite(benchmark::State& state)
{
    int64_t value = 0;
    WriteOnce(--value);   // the program's first write
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!WriteOnce(++value))
            state.SkipWithError("write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms/write"] = seconds * 1e3 / double(state.iterations());
    state.counters["files"] = g_files;
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first write of a program: each in a process of its own, which
// reports the time of its write alone.
void BM_FirstWriteOfAProgram(benchmark::State& state)
{
    int64_t value = 1000000;
    double total = 0;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = WriteOnce(++value);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (void)!::write(pipe[1], &seconds, sizeof seconds);
            ::_exit(ok ? 0 : 1);
        }
        ::close(pipe[1]);
        double seconds = 0;
        const bool read = ::read(pipe[0], &seconds, sizeof seconds) == sizeof seconds;
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        ++value;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ms/write"] = total * 1e3 / double(state.iterations());
    state.counters["files"] = g_files;
}
BENCHMARK(BM_FirstWriteOfAProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--files=", 8) == 0)
            g_files = std::atoi(argv[i] + 8);
    benchmark::Initialize(&argc, argv);
    if (!MakeFolder(g_files)) {
        std::fprintf(stderr, "the folder could not be made\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
