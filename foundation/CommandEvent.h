#pragma once
// A command posted to a window from any thread: the event the window layer
// turns into its command handler (the counterpart of posting WM_COMMAND).
#include <QEvent>
#include <QPointer>

#include "platform/WinTypes.h"

class QObject;

class CCommandEvent : public QEvent {
public:
    CCommandEvent(UINT commandId, LPARAM lParam)
        : QEvent(EventType()), m_commandId(commandId), m_lParam(lParam) {}

    UINT GetCommandId() const { return m_commandId; }
    LPARAM GetLParam() const { return m_lParam; }

    /// The event type, registered once per process.
    static QEvent::Type EventType();

private:
    UINT m_commandId;
    LPARAM m_lParam;
};

/// Queues a CCommandEvent for \p target on the thread that owns it. Safe to
/// call from any thread; the check that the target still exists happens on
/// that thread, so a window closed meanwhile receives nothing. False when
/// \p target is already null or there is no application object.
bool PostCommandEvent(const QPointer<QObject>& target, UINT commandId, LPARAM lParam = 0);
