#pragma once
// The cloud file queue: the names of files waiting for the cloud module's
// background file worker, the worker's "running" and "stop" flags, and the
// folder that files taken from the cloud drive are placed in. At exit the
// application stops the worker (waiting at most 10 s) before it writes the
// cloud table caches.
#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/MyArrays.h"
#include "platform/CString.h"

class CloudFileWorker {
public:
    /// Set by the worker while it runs, cleared by it when it ends.
    std::atomic<bool> running{false};
    /// Set to ask the worker to end; the worker polls it.
    std::atomic<bool> stop{false};
    /// Guards names; every wait is at most 1000 ms.
    std::timed_mutex mutex;
    /// File names waiting for the worker.
    CMyStringArray names;

    /// Asks a running worker to end and waits for it in steps of 200 ms, at
    /// most \p timeoutMs (10 s). A worker still running then is left alone
    /// and stop stays set; otherwise stop is cleared. Returns at once when
    /// no worker runs.
    void StopAndWait(int timeoutMs = 10000);
};

namespace CloudFileQueue {
/// Stops the worker, then empties the names (when the mutex is had within
/// 1000 ms) and clears both flags.
void Clear();
}

/// The process-wide record, made by InitCloudFileQueue; null before.
CloudFileWorker* GetCloudFileQueue();
/// Makes the record on first use (both flags clear, no names) and returns it.
CloudFileWorker& InitCloudFileQueue();
/// Stops the worker and frees the record (exit and tests).
void FreeCloudFileQueue();

/// The program folder, "files", the path separator and \p name (a
/// backslash is an ordinary name character on this system, so the separator
/// is "/"); for an empty name the program folder followed by "files" alone.
CString GetCloudFilesPath(const char* name);
