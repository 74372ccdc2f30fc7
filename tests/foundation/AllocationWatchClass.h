#pragma once
// What a thread allocates with new while a watch is open on it: for tests
// that check that a step keeps no copy of what it reads, or builds nothing
// where it has nothing to read, and that a flag set while a library reads
// (at a block of a size only one step makes) is seen there. The watch
// counts what the replacement of operator new in AllocationWatch.h hands
// it: a test program includes that header in one of its files, and its
// other files that watch include this one.
#include <atomic>
#include <cstddef>

class AllocationWatch {
public:
    AllocationWatch() : m_before(t_watch) { t_watch = this; }
    ~AllocationWatch() { t_watch = m_before; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    /// The bytes of all blocks the thread took so far (another thread may
    /// look at them as they grow).
    size_t Bytes() const { return m_bytes.load(std::memory_order_relaxed); }
    /// A block of exactly \p bytes sets \p flag.
    void SetFlagAt(size_t bytes, std::atomic<bool>* flag)
    {
        m_flagAt = bytes;
        m_flag = flag;
    }
    /// The \p nth block of at least \p bytes sets \p flag (and each one
    /// after it): a flag set at the n-th large step of a read, whichever
    /// step that is.
    void SetFlagFrom(size_t bytes, std::atomic<bool>* flag, int nth = 1)
    {
        m_flagFrom = bytes;
        m_nth = nth;
        m_flag = flag;
    }
    /// The bytes of the blocks taken after the one that first set the flag
    /// (0 while none has).
    size_t BytesAfterFlag() const { return m_atFlag == kNone ? 0 : Bytes() - m_atFlag; }

    static void Take(size_t bytes)
    {
        AllocationWatch* w = t_watch;
        if (!w)
            return;
        w->m_bytes.fetch_add(bytes, std::memory_order_relaxed);
        if (!w->m_flag)
            return;
        if (bytes == w->m_flagAt || (bytes >= w->m_flagFrom && ++w->m_large >= w->m_nth)) {
            if (w->m_atFlag == kNone)
                w->m_atFlag = w->Bytes();
            *w->m_flag = true;
        }
    }

private:
    static constexpr size_t kNone = ~size_t(0);
    static inline thread_local AllocationWatch* t_watch = nullptr;
    AllocationWatch* m_before;
    std::atomic<size_t> m_bytes{0};
    size_t m_flagAt = kNone;
    size_t m_flagFrom = kNone;
    int m_nth = 1;
    int m_large = 0;
    size_t m_atFlag = kNone;
    std::atomic<bool>* m_flag = nullptr;
};
