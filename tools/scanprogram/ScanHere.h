#pragma once
// What only the scanning program does: SANE in its own process (see
// documents/SaneScan.h). The program itself never loads SANE.
#include <functional>

#include "documents/SaneScan.h"

/// The scanners SANE finds, asked in this process.
std::vector<ScanDevice> ListScanDevicesHere();
/// The acquisition of AcquireScanPages, in this process. \p done gets the
/// result before the scanner is let go: a driver that then hangs in its
/// cancel keeps no caller waiting for the result.
ScanResult AcquireScanPagesHere(const CString& device = CString(), const ScanProgress& progress = ScanProgress(),
                                const std::atomic<bool>* stop = nullptr,
                                const std::function<void(const ScanResult&)>& done = {});
/// For the scanning program, which ends right after its scan: the device is
/// not closed nor the drivers unloaded, the end of the process does both
/// (a driver whose reading thread was stopped the hard way can leave locks
/// held that closing and unloading wait for).
void KeepScanDriversLoaded();
