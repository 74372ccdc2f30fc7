#pragma once
// What the benchmarks of whole pages share: a throw-away folder that takes
// the user's home, XDG and program folders (the tests' TestEnvironment, so
// no benchmark touches the real user's files), headless Qt with the tests'
// fixed screen, the real program started on a data file, and the process's
// memory.
//
//   int main(int argc, char** argv)
//   {
//       if (!BenchWorld::Prepare()) return 1;
//       QApplication app(argc, argv);
//       BenchData::WriteBookkeeping(BenchWorld::TempPath("bench.tvl"));
//       BenchWorld::Program program;
//       program.Start(BenchWorld::TempPath("bench.tvl"));
//       ...
//   }
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CListCtrl;
class CMainFrame;
class CMainChildDlg;
class Ctarvel2App;

namespace BenchWorld {

/// Makes the throw-away folder and points the environment into it, sets
/// headless Qt (offscreen, 96 DPI). Before the QApplication; false, with a
/// message, when the folder cannot be made.
bool Prepare();
/// \p name inside the throw-away folder.
CString TempPath(const char* name);
/// Resident memory of the process now, in MB.
double ResidentMb();
/// Resets the peak resident memory of the process to what it holds now.
void ResetPeak();
/// Peak resident memory since the start or the last ResetPeak, in MB.
double PeakMb();
/// Lets Qt handle every pending event (paints included).
void Flush();
/// Clicks the header of column \p column of \p list and lets it paint.
void ClickHeader(CListCtrl& list, int column);

/// A run of this benchmark's own executable as a process of its own, so
/// that its memory is its own: what it wrote into descriptor 3 as it ended
/// (up to 127 bytes) and its wait status.
struct SelfRun {
    bool started = false;   ///< false: the process could not be started
    std::string report;     ///< empty: it ended without writing one
    int status = 0;         ///< as waitpid gives it
};
/// Runs this executable with \p args (argv[0] aside) and waits for its end.
SelfRun RunSelf(const std::vector<std::string>& args);

/// The program as the user starts it on a data file: German, in a window
/// of 1280 x 800, on the options page.
class Program {
public:
    Program();
    ~Program();
    /// Starts on \p dataFile; false when the start-up failed.
    bool Start(const CString& dataFile);
    CMainFrame* Frame() const;
    /// The page shown now (null none).
    CMainChildDlg* Page() const;
    UINT PageId() const;
    /// Shows page \p page as the navigation does and lets it paint.
    bool Show(UINT page);

private:
    std::unique_ptr<Ctarvel2App> m_app;
};

/// The main of a benchmark that starts the program itself: prepares the
/// folder, runs the benchmarks given on the command line, then \p atEnd
/// (ends the program while Qt is still there); the exit status.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& atEnd);

/// The main of a benchmark on the running program: prepares the folder,
/// writes the year of 100 000 bookings, starts the program on it, points
/// \p program at it while Google Benchmark runs the benchmarks given on the
/// command line, and returns the exit status.
int RunOnBookkeeping(int argc, char** argv, Program*& program);

}  // namespace BenchWorld
