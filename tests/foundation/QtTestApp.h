#pragma once
// One application object for the tests that need an event loop, and a way
// to run that loop until a condition holds.
#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

inline QCoreApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "test_foundation";
    static char* argv[] = {name, nullptr};
    // Asked each time: a test with an application of its own (AppInfoTest)
    // leaves none behind when it ends.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

/// Processes events until \p done is true or \p limitMs have passed.
inline bool RunEventsUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    TestApp();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
