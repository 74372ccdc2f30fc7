// The scanning program and the acquisition through it. The program speaks
// to its caller over its standard output in frames:
//   "P <status> <percent>\n"       progress of the page under way
//   "R <xres> <yres>\n"            the scan resolution
//   "G <n>\n" and n bytes          a finished page (BMP file image)
//   "E <n>\n" and n bytes          a failed page (the scanner's message)
//   "D <n>\n" and n bytes          a scanner ("name<TAB>label"), when asked
//                                  for the list (argument kScanListArgument)
//   "S <status> <n>\n" and n bytes the end: the result's status and message
// Its standard input stays open while the caller wants the scan; its end
// (or a "c") stops the acquisition.
#include "documents/SaneScan.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/ProgramModule.h"

extern char** environ;

namespace {

/// Reads the frames of the scanning program as they come.
class FrameReader {
public:
    /// Adds the next \p size bytes of the output.
    void Add(const char* data, size_t size) { m_buffer.append(data, size); }

    /// The next whole frame: its kind, the numbers of its head and its
    /// bytes. False while it is incomplete, and with \p bad set when the
    /// output is no frame at all.
    bool Next(char& kind, long (&numbers)[2], std::string& bytes, bool& bad)
    {
        bad = false;
        const size_t end = m_buffer.find('\n');
        if (end == std::string::npos)
            return false;
        const std::string head = m_buffer.substr(0, end);
        numbers[0] = numbers[1] = 0;
        kind = head.empty() ? '?' : head[0];
        long length = 0;
        int fields = 0;
        if (kind == 'P' || kind == 'R')
            fields = std::sscanf(head.c_str() + 1, "%ld %ld", &numbers[0], &numbers[1]) == 2 ? 2 : -1;
        else if (kind == 'G' || kind == 'E' || kind == 'D')
            fields = std::sscanf(head.c_str() + 1, "%ld", &length) == 1 ? 1 : -1;
        else if (kind == 'S')
            fields = std::sscanf(head.c_str() + 1, "%ld %ld", &numbers[0], &length) == 2 ? 2 : -1;
        if (fields < 0 || length < 0 || length > (1L << 30)) {
            bad = true;
            return false;
        }
        if (m_buffer.size() < end + 1 + size_t(length))
            return false;
        bytes = m_buffer.substr(end + 1, size_t(length));
        m_buffer.erase(0, end + 1 + size_t(length));
        return true;
    }

private:
    std::string m_buffer;
};

}  // namespace

std::string ScanProgramPath()
{
#ifdef TV_BUILD_SCAN_PROGRAM
    const std::string path = ProgramModulePath("tarvelio-scan", TV_BUILD_SCAN_PROGRAM);
#else
    const std::string path = ProgramModulePath("tarvelio-scan", nullptr);
#endif
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

ScanResult AcquireScanPages(const CString& device, const ScanProgress& progress, const std::atomic<bool>* stop)
{
    ScanResult result;
    const std::string program = ScanProgramPath();
    int toChild[2], fromChild[2];
    if (program.empty() || pipe2(toChild, O_CLOEXEC) != 0) {
        result.status = ScanResult::kFailed;
        result.error = "tarvelio-scan: ";
        result.error += std::strerror(program.empty() ? ENOENT : errno);
        return result;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        result.status = ScanResult::kFailed;
        result.error = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::string name(device.GetString());
    char* args[] = {const_cast<char*>(program.c_str()), name.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    int toProgram = toChild[1];
    if (spawned != 0) {
        close(toProgram);
        close(fromChild[0]);
        result.status = ScanResult::kFailed;
        result.error = "tarvelio-scan: ";
        result.error += std::strerror(spawned);
        return result;
    }

    FrameReader reader;
    bool ended = false, bad = false, stopping = false, silent = false, killed = false;
    auto stoppedAt = std::chrono::steady_clock::now();
    auto heardAt = stoppedAt;
    char buffer[65536];
    for (;;) {
        if (!stopping && stop && *stop) {
            stopping = true;
            stoppedAt = std::chrono::steady_clock::now();
            close(toProgram);
            toProgram = -1;
        }
        // A driver that does not answer the stop, or that says nothing for
        // longer than any scanner warms up, is ended with its program. Its
        // output is not waited for: a process the driver started may hold
        // it open.
        const auto now = std::chrono::steady_clock::now();
        silent = !stopping && now - heardAt > kScanSilenceLimit;
        if (silent || (stopping && now - stoppedAt > std::chrono::seconds(10))) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd fd{fromChild[0], POLLIN, 0};
        const int ready = poll(&fd, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        heardAt = std::chrono::steady_clock::now();
        reader.Add(buffer, size_t(n));
        char kind = 0;
        long numbers[2];
        std::string bytes;
        while (reader.Next(kind, numbers, bytes, bad)) {
            if (kind == 'P') {
                if (progress && !stopping && !progress(int(numbers[0]), int(numbers[1]))) {
                    stopping = true;
                    stoppedAt = std::chrono::steady_clock::now();
                    close(toProgram);
                    toProgram = -1;
                }
            } else if (kind == 'R') {
                result.xres = int(numbers[0]);
                result.yres = int(numbers[1]);
            } else if (kind == 'D') {
                const size_t tab = bytes.find('\t');
                if (tab != std::string::npos)
                    result.devices.push_back(ScanDevice{CString(bytes.substr(0, tab).c_str()), CString(bytes.substr(tab + 1).c_str())});
            } else if (kind == 'G') {
                result.pages.push_back(ScanPage{bytes, CString()});
            } else if (kind == 'E') {
                result.pages.push_back(ScanPage{std::string(), CString(bytes.c_str())});
            } else if (kind == 'S') {
                const long status = numbers[0];
                result.status = status >= ScanResult::kOk && status <= ScanResult::kCancelled
                                    ? ScanResult::Status(status)
                                    : ScanResult::kFailed;
                result.error = CString(bytes.c_str());
                ended = true;
            }
        }
        if (bad || ended)
            break;
    }
    if (toProgram >= 0)
        close(toProgram);
    close(fromChild[0]);
    // The result is read: a program that does not end soon is ended.
    int wstatus = 0;
    const auto waitFrom = std::chrono::steady_clock::now();
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() - waitFrom > std::chrono::seconds(5)) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        // The program ended without its result: its driver failed.
        result.pages.clear();
        result.status = stopping ? ScanResult::kCancelled : ScanResult::kFailed;
        if (silent) {
            result.error = "tarvelio-scan: no answer from the scanner";
        } else if (killed) {
            result.error = "tarvelio-scan: the stop was not answered";   // cancelled all the same
        } else if (!stopping) {
            if (WIFSIGNALED(wstatus))
                result.error.Format("tarvelio-scan: %s", strsignal(WTERMSIG(wstatus)));
            else
                result.error = "tarvelio-scan: no result";
        }
    }
    return result;
}

std::vector<ScanDevice> ListScanDevices()
{
    // SANE, with its drivers, is loaded by the scanning program only.
    return AcquireScanPages(CString(kScanListArgument)).devices;
}
