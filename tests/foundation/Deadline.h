#pragma once
// A deadline for a call that might never return (a read of a named pipe
// without a writer, of an endless device): the test program ends as failed
// instead of hanging the suite.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

/// Runs \p run, and ends the test program with a failure naming \p what
/// when it has not returned after \p seconds.
template <typename Run>
void WithDeadline(int seconds, const char* what, Run run)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "%s: no answer after %d seconds\n", what, seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    run();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watch.join();
}
