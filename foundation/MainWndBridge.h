#pragma once
// The main-window bridge: the one way for a worker thread to get work done
// on the user-interface thread. A worker posts or sends a copy of a JSON
// value; the handler that the main window registered receives it on its own
// thread and owns it from then on.
#include <functional>
#include <memory>

#include "platform/WinTypes.h"

class QObject;
class XJsonValue;

/// Request codes of the bridge.
constexpr WPARAM UICMD_LIVESYNC = 53355;    ///< posted: live-sync data
constexpr WPARAM UICMD_MESSAGEBOX = 53357;  ///< sent: a message box, answers the button

/// The main window's side: gets the request code and the value (now its
/// own) and returns the answer for a sent request.
using MainWndHandler = std::function<LRESULT(WPARAM code, std::unique_ptr<XJsonValue> value)>;

/// Registers \p handler to run on \p mainWnd's thread. It stays until
/// ClearMainWndHandler or until \p mainWnd is destroyed. Call on that thread.
void SetMainWndHandler(QObject* mainWnd, MainWndHandler handler);
/// Unregisters the handler; requests still queued are dropped (a waiting
/// sender gets 0). Call on the main window's thread.
void ClearMainWndHandler();
/// True while a handler is registered.
bool HasMainWndHandler();

/// Queues a copy of \p value for the main window and returns at once. False
/// when there is no main window or memory ran out. A copy that never reaches
/// the handler (the window went away first) is freed.
bool PostJsonToMainWnd(const XJsonValue& value, WPARAM code = UICMD_LIVESYNC);
/// Hands a copy of \p value to the main window and waits for the handler's
/// answer; on the main window's own thread the handler runs directly. 0 when
/// there is no main window, memory ran out, or the window went away before
/// handling it (the sender never hangs on a window that is gone).
LRESULT SendJsonToMainWnd(const XJsonValue& value, WPARAM code = UICMD_MESSAGEBOX);
