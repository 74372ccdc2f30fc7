/*
 * Runs small jobs on a CWorkerThread and checks its running state, stop flag and result before,
 * during and after a stop. One job polls the flag and ends when it is set; another ignores it and
 * ends only when the test lets it.
 */
#include "foundation/WorkerThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
int32_t PollingJob(void* data, const std::atomic<bool>* stop)
{
    auto* rounds = static_cast<std::atomic<int>*>(data);
    while (!*stop) {
        ++*rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 42;
}
} // namespace

TEST(WorkerThread, IdleStopReturnsAtOnce)
{
    CWorkerThread worker;
    worker.StopAndWait();
    EXPECT_FALSE(worker.IsStopRequested());
    EXPECT_FALSE(worker.IsRunning());
}

TEST(WorkerThread, StartStopAndWaitStoresTheResult)
{
    CWorkerThread worker;
    std::atomic<int> rounds{0};
    ASSERT_TRUE(worker.Start(PollingJob, &rounds));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start(PollingJob, &rounds));  // one job at a time
    // Two rounds show that the job is inside its loop, so the stop meets a job at work.
    while (rounds < 2)
        std::this_thread::yield();
    worker.StopAndWait();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.IsStopRequested());
    EXPECT_EQ(worker.GetResult(), 42);

    // The record can run the next job.
    ASSERT_TRUE(worker.Start([](void*, const std::atomic<bool>*) { return 7; }, nullptr));
    // This job never looks at the flag and returns 7 whether or not the stop comes first.
    worker.StopIfRunning();
    while (worker.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(worker.GetResult(), 7);
}

TEST(WorkerThread, JobThatIgnoresStopIsLeftRunning)
{
    std::atomic<bool> release{false};
    // Declared after release and so destroyed before it, because the job reads release by
    // reference until it returns.
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start([&release](void*, const std::atomic<bool>*) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }, nullptr));
    worker.StopAndWait(200, 50);  // a short bound instead of the usual 5 s
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(worker.IsStopRequested());
    release = true;  // the destructor then waits for the job
}
