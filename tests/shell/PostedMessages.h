#pragma once
// Waiting for what a click or a command posted, without counting rounds.
#include <memory>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/TestDriver.h"

/// Runs events until every message posted before this call has been
/// handled: posted messages are handled in the order they were posted, so a
/// marker posted now arrives after them. A test that asserts that something
/// did not happen (no command, no dialog) waits for this first; a handler
/// that posts again needs one more call for the message it posted.
[[nodiscard]] inline bool WaitForPostedMessages()
{
    auto arrived = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [arrived] { *arrived = true; }, Qt::QueuedConnection);
    return TestDriver::WaitUntil([arrived] { return *arrived; });
}
