#pragma once
// Starting a separate program and noticing its end: RunProgramWatched starts
// it and hands its process to a watch thread, which waits for the end and
// then posts a command to a window.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <sys/types.h>

#include "platform/CString.h"
#include "platform/WinTypes.h"

/// Exit code read while the program still runs (the watch was stopped).
constexpr DWORD STILL_ACTIVE = 259;

/// The watch record: owned by the caller, alive as long as the watch runs.
struct CProgramWatch {
    QPointer<QObject> window;           ///< receives the command; may be null
    std::atomic<pid_t> process{0};      ///< the started program; 0 = none
    std::atomic<DWORD> exitCode{0};     ///< written by the watch when it stops
    UINT commandId = 0;                 ///< posted when the program ends; 0 = none
    std::atomic<bool> stop{false};      ///< set by the owner: end without posting
    std::atomic<bool> running{false};   ///< true while a watch thread exists

    /// Back to idle before a new start (only while not running).
    void Reset();
};

/// Starts \p program with \p parameters (split like a command line, quotes
/// group) in \p folder (empty: the current one) and starts the watch thread.
/// A file that is not executable is opened with the desktop's default
/// program; no process comes back then and the watch ends without a post.
/// False when the program could not be started, or while the record still
/// watches another program; the record is then untouched.
bool RunProgramWatched(const CString& program, const CString& folder,
                       const CString& parameters, CProgramWatch& watch);

/// The watch thread's procedure: waits in steps of \p stepMs until the
/// program ends or stop is set, then posts the command when it ended.
/// Returns 0.
int ProcessWatchThread(CProgramWatch* watch, int stepMs = 1000);
