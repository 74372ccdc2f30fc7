#pragma once
// CWorkerThread: the record through which an owner runs one background job
// and stops it again. The job polls the stop flag; the owner asks it to stop
// and waits a bounded time for it to return.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class CWorkerThread {
public:
    /// The job: gets the user data and the stop flag to poll; its return
    /// value becomes the result.
    using Callback = std::function<int32_t(void* userData, const std::atomic<bool>* stop)>;

    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    /// Asks a running job to stop and waits for it to return: the thread
    /// must not outlive the record whose flags it writes.
    ~CWorkerThread();

    /// Starts \p callback with \p userData on a new thread. Does nothing and
    /// returns false while a job is running or when no thread can be made.
    bool Start(Callback callback, void* userData);

    /// Sets the stop flag and waits up to \p maxWaitMs in \p stepMs steps for
    /// the job to return. A job that returned in time leaves stop cleared; one
    /// that did not keeps both stop and running set and goes on alone.
    void StopAndWait(int maxWaitMs = 5000, int stepMs = 50);
    /// StopAndWait when a job is running.
    void StopIfRunning(int maxWaitMs = 5000, int stepMs = 50);

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return m_stop.load(std::memory_order_acquire); }
    /// The last job's return value (0 before one returned).
    int32_t GetResult() const { return m_result.load(std::memory_order_acquire); }

    /// The thread function: runs the job, then stores the result and clears
    /// stop and running. Returns the result.
    static int32_t ThreadEntry(CWorkerThread* record);

private:
    Callback m_callback;
    void* m_userData = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<int32_t> m_result{0};
    std::jthread m_thread;
};
