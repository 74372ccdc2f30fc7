#pragma once
// Pages from a scanner through SANE. One acquisition opens the first
// scanner SANE knows (or the named one), scans one page - or every page of
// a document feeder - and hands each page back as the file image of a BMP
// (the bitmap with its 14-byte file header), with the scan resolution.
// Runs on the calling thread and blocks it while the scanner works.
#include <string>
#include <vector>

#include "platform/CString.h"

struct ScanPage {
    std::string bmp;       ///< BMP file image; empty when the page failed
    CString error;         ///< why it failed (the scanner's message)
};

struct ScanResult {
    enum Status { kOk = 0, kNoDevice = 1, kFailed = 2 };
    Status status = kOk;
    std::vector<ScanPage> pages;
    int xres = 100, yres = 100;   ///< dots per inch
    CString error;                ///< kFailed: the scanner's message
};

/// Acquires the pages; \p device "" means the first scanner found.
ScanResult AcquireScanPages(const CString& device = CString());
