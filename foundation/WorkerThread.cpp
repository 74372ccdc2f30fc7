/*
 * Runs one job at a time on its own thread, with owner and job meeting only in atomics. Start
 * raises m_running before the thread exists and ThreadEntry lowers it last, so an owner that reads
 * it as false also sees the final result. Stopping is cooperative: the job must poll the flag.
 */
#include "foundation/WorkerThread.h"

#include <chrono>
#include <system_error>

CWorkerThread::~CWorkerThread()
{
    if (m_thread.joinable()) {
        m_stop.store(true, std::memory_order_release);
        m_thread.join();
    }
}

bool CWorkerThread::Start(Callback callback, void* userData)
{
    if (IsRunning() || !callback)
        return false;
    if (m_thread.joinable())
        m_thread.join();  // the previous job has returned; reap its thread
    m_result.store(0, std::memory_order_relaxed);
    m_callback = std::move(callback);
    m_userData = userData;
    m_stop.store(false, std::memory_order_relaxed);
    m_running.store(true, std::memory_order_release);
    try {
        m_thread = std::jthread([this] { ThreadEntry(this); });
    } catch (const std::system_error&) {
        // Without a thread, nothing else would lower the flag, and later calls of Start would be
        // refused.
        m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

int32_t CWorkerThread::ThreadEntry(CWorkerThread* record)
{
    const int32_t result = record->m_callback(record->m_userData, &record->m_stop);
    record->m_stop.store(false, std::memory_order_relaxed);
    record->m_result.store(result, std::memory_order_relaxed);
    record->m_running.store(false, std::memory_order_release);
    return result;
}

void CWorkerThread::StopAndWait(int maxWaitMs, int stepMs)
{
    if (!IsRunning())
        return;
    m_stop.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    // The deadline is checked between sleeps: 120 ms in steps of 50 ends after about 150.
    while (IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs > 0 ? stepMs : 1));
    // Joining only now keeps the wait bounded, as the job has already returned.
    if (!IsRunning()) {
        m_stop.store(false, std::memory_order_release);
        if (m_thread.joinable())
            m_thread.join();
    }
}

void CWorkerThread::StopIfRunning(int maxWaitMs, int stepMs)
{
    if (IsRunning())
        StopAndWait(maxWaitMs, stepMs);
}
