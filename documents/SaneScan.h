#pragma once
// Pages from a scanner through SANE. One acquisition opens the chosen
// scanner (or the first one SANE knows), scans one page - or every page of
// a document feeder - and hands each page back as the file image of a BMP
// (the bitmap with its 14-byte file header), with the scan resolution.
// Blocks the calling thread while the scanner works; the progress function
// is called from that thread and may cancel.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"

struct ScanDevice {
    CString name;    ///< SANE's device name, e.g. "genesys:libusb:001:004"
    CString label;   ///< "vendor model" as the user knows it
};

struct ScanPage {
    std::string bmp;       ///< BMP file image; empty when the page failed
    CString error;         ///< why it failed (the scanner's message)
};

struct ScanResult {
    enum Status { kOk = 0, kNoDevice = 1, kFailed = 2, kCancelled = 3 };
    Status status = kOk;
    std::vector<ScanPage> pages;   ///< the pages finished; a cancelled page is not among them
    int xres = 100, yres = 100;    ///< dots per inch
    CString error;                 ///< kFailed: the scanner's message; kCancelled: why the
                                   ///< scanning program was ended, when it did not answer the stop
    std::vector<ScanDevice> devices;   ///< the scanners, when they were asked for
};

/// What a transfer reports while it runs: \p status 1 while the data comes
/// from the scanner, 2 while a page is made into a bitmap; \p percent of the
/// page. Returning false cancels the acquisition.
using ScanProgress = std::function<bool(int status, int percent)>;

/// How long the scanning program may say nothing (no progress, no result)
/// before it is taken for stuck and ended: longer than a scanner warms up.
inline constexpr std::chrono::seconds kScanSilenceLimit{120};

/// The scanners SANE finds; empty when there is none or SANE cannot start.
/// Asked in the scanning program too, whose argument kScanListArgument
/// lists them.
std::vector<ScanDevice> ListScanDevices();
inline constexpr char kScanListArgument[] = "--list";

/// Acquires the pages; \p device "" means the first scanner found. Setting
/// \p stop (from any thread) cancels like the progress function does, and
/// also ends a read that waits for a scanner that stopped sending.
///
/// The scanner's driver runs in a program of its own ("tarvelio-scan" beside
/// the program): a driver that stops its reading thread the hard way can
/// leave the process it runs in stuck, and a stop that the driver does not
/// answer ends that program, never this one; so does a driver that says
/// nothing for kScanSilenceLimit (kFailed).
ScanResult AcquireScanPages(const CString& device = CString(), const ScanProgress& progress = ScanProgress(),
                            const std::atomic<bool>* stop = nullptr);

/// The scanning program "tarvelio-scan" beside this program; from the build
/// tree (RunsFromBuildTree) the build's copy when there is none beside it;
/// "" when there is none.
std::string ScanProgramPath();
