#include "foundation/ProgramWatch.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/CommandEvent.h"
#include "platform/Cp1252.h"

extern char** environ;

void CProgramWatch::Reset()
{
    window = nullptr;
    process = 0;
    exitCode = 0;
    commandId = 0;
    stop = false;
    running = false;
}

namespace {

QString ToQString(const CString& s)
{
    return QString::fromStdString(Cp1252ToUtf8(s.view()));
}

/// Spawns argv in \p folder; 0 on failure.
pid_t Spawn(const QStringList& args, const CString& folder)
{
    std::vector<std::string> storage;
    for (const QString& a : args)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = Cp1252ToUtf8(folder.view());
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

DWORD ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return static_cast<DWORD>(128 + WTERMSIG(status));
    return STILL_ACTIVE;
}

/// Waits up to \p ms for \p pid to end; true when it ended (then reaped into
/// \p status).
bool WaitForEnd(pid_t pid, int pidfd, int ms, int& status)
{
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        const int r = poll(&p, 1, ms);
        if (r == 0 || (r < 0 && errno == EINTR))
            return false;
    } else {
        // No process descriptor: look every 50 ms.
        for (int waited = 0; waited < ms; waited += 50) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid || r < 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    return waitpid(pid, &status, 0) == pid || errno == ECHILD;
}

} // namespace

bool RunProgramWatched(const CString& program, const CString& folder,
                       const CString& parameters, CProgramWatch& watch)
{
    if (program.IsEmpty() || watch.running)
        return false;  // one watch per record at a time
    QStringList args = QProcess::splitCommand(ToQString(parameters));
    const std::string path = Cp1252ToUtf8(program.view());
    if (access(path.c_str(), F_OK) != 0 && path.find('/') != std::string::npos)
        return false;
    // A bare name is looked up in PATH like a command.
    const bool executable = path.find('/') == std::string::npos || access(path.c_str(), X_OK) == 0;
    if (executable) {
        args.prepend(QString::fromStdString(path));
    } else {
        // A document: its default program, which may hand it on and return.
        args = {QStringLiteral("xdg-open"), QString::fromStdString(path)};
    }
    const pid_t pid = Spawn(args, folder);
    if (pid <= 0)
        return false;
    if (!executable) {
        // The opener is not the program that shows the file: reap it and
        // end the watch at once without a post.
        std::thread([pid] { int st = 0; waitpid(pid, &st, 0); }).detach();
        watch.running = true;
        watch.process = 0;
    } else {
        watch.running = true;
        watch.process = pid;
    }
    try {
        std::thread(ProcessWatchThread, &watch, 1000).detach();
    } catch (const std::system_error&) {
        watch.running = false;  // the program runs on unwatched
    }
    return true;
}

int ProcessWatchThread(CProgramWatch* watch, int stepMs)
{
    const pid_t pid = watch->process;
    bool ended = false;
    int status = 0;
    if (pid > 0) {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        while (!watch->stop && !ended)
            ended = WaitForEnd(pid, pidfd, stepMs, status);
        if (pidfd >= 0)
            close(pidfd);
        if (!ended) {
            // Stopped while the program runs: someone must still reap it.
            std::thread([pid] { int st = 0; waitpid(pid, &st, 0); }).detach();
        }
        watch->exitCode = ended ? ExitCodeOf(status) : STILL_ACTIVE;
        watch->process = 0;
    }
    if (ended && !watch->stop && watch->commandId != 0 && !watch->window.isNull())
        PostCommandEvent(watch->window, watch->commandId, 0);
    watch->running = false;
    return 0;
}
