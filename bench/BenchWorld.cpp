/*
 * Runs the real program headless inside a benchmark process and measures that process's memory.
 * Prepare must come first, since the environment it sets is read when the QApplication is created;
 * the two Run functions keep that order. Program then owns the application object, and its page
 * calls go through Frame, which is null until Start has created one. Actions end with Flush, so
 * their painting is done when they return.
 */
#include "BenchWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include "../tests/platform/TestEnvironment.h"
#include "BenchData.h"
#include "foundation/AppInfo.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "platform/ListView.h"
#include "platform/TestDriver.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/Tarvel2App.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

namespace BenchWorld {

bool Prepare()
{
    if (!TestEnvironment::Prepare())
        return false;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    // Settings of the desktop session would otherwise change the style and with it the measured
    // painting.
    unsetenv("QT_QPA_PLATFORMTHEME");
    unsetenv("QT_STYLE_OVERRIDE");
    return true;
}

CString TempPath(const char* name) { return CString((TestEnvironment::Root() + "/" + name).c_str()); }

SelfRun RunSelf(const std::vector<std::string>& args)
{
    SelfRun run;
    std::string self(4096, '\0');
    // readlink adds no terminating zero, so the string is cut to the returned length; a failure
    // (-1) becomes an empty path.
    self.resize(size_t(std::max<ssize_t>(0, readlink("/proc/self/exe", self.data(), self.size()))));
    std::vector<std::string> all = {self};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into the strings of all, which must not grow or change from here on.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // The parent's write end is closed by now; left open, it would keep the read below waiting
    // forever on a child that ends without a report.
    if (spawned != 0) {
        ::close(pipe[0]);
        return run;
    }
    run.started = true;
    char text[128] = {};
    // Blocks until the child writes or ends. There is only one read, so the child should send its
    // report in a single write.
    const ssize_t n = ::read(pipe[0], text, sizeof text - 1);
    ::close(pipe[0]);
    if (n > 0)
        run.report.assign(text, size_t(n));
    waitpid(pid, &run.status, 0);
    return run;
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // statm counts pages: 25600 pages of 4096 bytes are 100 MB. A failed read gives 0.
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        // Writing 5 makes Linux reset VmHWM, the value PeakMb reads; fclose flushes it to the
        // kernel.
        std::fputs("5", f);
        std::fclose(f);
    }
}

double PeakMb()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

void Flush() { TestDriver::ProcessEvents(0); }

void ClickHeader(CListCtrl& list, int column)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    CRect rect;
    if (!header || !header->GetItemRect(column, &rect))
        return;
    TestDriver::ClickAt(header, rect.CenterPoint());
    Flush();
}

// Defined here because the header only forward-declares Ctarvel2App, and unique_ptr needs the
// complete type to delete it.
Program::Program() = default;

Program::~Program()
{
    if (!m_app)
        return;
    // The window goes first, then the application. The store is global and outlives both, so its
    // file name is changed last. This also runs after a Start that failed halfway.
    if (CWnd* main = m_app->m_pMainWnd; main && main->GetSafeHwnd())
        main->DestroyWindow();
    m_app->ExitInstance();
    m_app.reset();
    GetMainStore().SetFileName("");
}

bool Program::Start(const CString& dataFile)
{
    // German interface and dates, a window instead of the full screen,
    // started on the options page.
    const CString key = GetUserRegistryPath("Tarvelio10");
    WriteRegistryString(key, "Language", "0");
    WriteRegistryString(key, "DateFormat", "0");
    CStammdaten settings;
    settings.WriteGlobalInt("Fullscreen", 0);
    settings.WriteLocalInt("LastChild", int(kPageOptions));

    m_app = std::make_unique<Ctarvel2App>();
    m_app->m_commandLine = "/open:\"" + dataFile + "\"";
    m_app->m_versionFile = TempPath("version.htm");
    if (!m_app->InitInstance() || !Frame())
        return false;
    Frame()->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
    Frame()->ShowWindow(SW_SHOW);
    Flush();
    // A running window is not enough: the start counts only if the requested file is the open one.
    return GetCurrentDataFile() == dataFile;
}

CMainFrame* Program::Frame() const { return m_app ? m_app->GetMainFrame() : nullptr; }

CMainChildDlg* Program::Page() const { return Frame() ? Frame()->GetShownPage() : nullptr; }

UINT Program::PageId() const { return Frame() ? Frame()->GetCurrentPageId() : UINT(-1); }

bool Program::Show(UINT page)
{
    if (!Frame())
        return false;
    Frame()->SendMessage(WM_COMMAND, GetPageCommand(page), 0);
    Flush();
    // Success is judged by the page actually shown, not by the result of the message.
    return PageId() == page && Page();
}

int RunBenchmarks(int argc, char** argv, const std::function<void()>& atEnd)
{
    if (!Prepare())
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs while app still exists; a program held in a global would otherwise be destroyed only
    // after the QApplication.
    if (atEnd)
        atEnd();
    benchmark::Shutdown();
    return 0;
}

int RunOnBookkeeping(int argc, char** argv, Program*& program)
{
    if (!Prepare())
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const CString path = TempPath("bench.tvl");
    if (!BenchData::WriteBookkeeping(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.GetString());
        return 1;
    }
    // Declared after app, so it is destroyed before the QApplication on every return.
    Program started;
    if (!started.Start(path)) {
        std::fprintf(stderr, "the program did not start on %s\n", path.GetString());
        return 1;
    }
    program = &started;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before started is destroyed, so the caller keeps no dangling pointer.
    program = nullptr;
    return 0;
}

}  // namespace BenchWorld
