// tarvelio-scan: runs a scanner's driver for the program in a process of
// its own (see documents/SaneScan.h and the frames it writes in
// documents/ScanProgram.cpp): acquires from the device named by the first
// argument ("" the first one), or lists the scanners (kScanListArgument),
// and writes the progress and the result to its standard output; the end
// of its standard input stops it.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "tools/scanprogram/ScanHere.h"

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteFrame(int fd, const std::string& head, const char* data = nullptr, size_t size = 0)
{
    return WriteAll(fd, head.data(), head.size()) && (size == 0 || WriteAll(fd, data, size));
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    KeepScanDriversLoaded();
    const CString device = argc > 1 ? CString(argv[1]) : CString();
    if (device == kScanListArgument) {
        for (const ScanDevice& d : ListScanDevicesHere()) {
            const std::string entry = std::string(d.name.GetString()) + "\t" + d.label.GetString();
            WriteFrame(1, "D " + std::to_string(entry.size()) + "\n", entry.data(), entry.size());
        }
        WriteFrame(1, "S 0 0\n");
        _exit(0);
    }
    std::atomic<bool> stop{false};
    // The caller's end of the pipe closing (or a "c") stops the scan.
    std::thread([&stop] {
        char c = 0;
        for (;;) {
            const ssize_t n = read(0, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == 'c')
                break;
        }
        stop = true;
    }).detach();
    // The result is written as soon as it is known, before the driver lets
    // go of the scanner: a driver that hangs on the way out holds up nobody.
    const auto deliver = [](const ScanResult& result) {
        WriteFrame(1, "R " + std::to_string(result.xres) + " " + std::to_string(result.yres) + "\n");
        for (const ScanPage& page : result.pages) {
            if (!page.bmp.empty())
                WriteFrame(1, "G " + std::to_string(page.bmp.size()) + "\n", page.bmp.data(), page.bmp.size());
            else
                WriteFrame(1, "E " + std::to_string(page.error.GetLength()) + "\n", page.error.GetString(),
                           size_t(page.error.GetLength()));
        }
        WriteFrame(1, "S " + std::to_string(int(result.status)) + " " + std::to_string(result.error.GetLength()) + "\n",
                   result.error.GetString(), size_t(result.error.GetLength()));
    };
    bool delivered = false;
    const ScanResult result = AcquireScanPagesHere(
        device,
        [&stop](int status, int percent) {
            WriteFrame(1, "P " + std::to_string(status) + " " + std::to_string(percent) + "\n");
            return !stop;
        },
        &stop,
        [&](const ScanResult& r) {
            deliver(r);
            delivered = true;
        });
    if (!delivered)
        deliver(result);   // ended before the scanner was opened
    // A driver's thread stopped the hard way may hold a lock that the exit
    // handlers wait for: leave without them, the result is written.
    _exit(0);
}
