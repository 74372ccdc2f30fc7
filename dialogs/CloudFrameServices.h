#pragma once
// What the main window needs of the optional cloud module: its status bar
// at the bottom of the window, the online state for the status indicator,
// the live-sync data that arrives through the main window, and its shut-down
// at exit. The module installs these when it is built in; without it the
// window has no cloud bar, is never online and drops live-sync data.
#include <functional>
#include <memory>

class CDialogBar;
class CWnd;
class XJsonValue;

struct CloudFrameServices {
    /// Creates the cloud status bar in \p frame (a bottom dialog bar with
    /// id 24716); null when it cannot be made. The frame owns it.
    std::function<std::unique_ptr<CDialogBar>(CWnd* frame)> createStatusBar;
    /// True while the cloud client is online.
    std::function<bool()> isOnline;
    /// True while live sync is switched on.
    std::function<bool()> liveSyncOn;
    /// Applies live-sync data to the synchronised tables (the value stays the caller's).
    std::function<void(const XJsonValue& data)> applyLiveSync;
    /// At exit: stops the cloud worker (waiting a bounded time) and writes
    /// the table caches when the cloud is in use.
    std::function<void()> shutdown;
};

/// Installs the services (members left empty do nothing).
void SetCloudFrameServices(CloudFrameServices services);
const CloudFrameServices& GetCloudFrameServices();
