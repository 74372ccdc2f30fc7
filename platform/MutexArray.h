#pragma once
// MutexArrayT: a value list shared between threads, guarded by a recursive
// mutex. Single operations lock by themselves; a caller that needs several
// steps at once holds the lock with Guard and a time-out.
#include <chrono>
#include <mutex>
#include <vector>

template <typename T>
class MutexArrayT {
public:
    /// Holds the list's lock for a scope; IsLocked is false when the
    /// time-out passed first.
    class Guard {
    public:
        Guard(MutexArrayT& array, int timeoutMs) : m_array(array), m_locked(array.Lock(timeoutMs)) {}
        ~Guard() { if (m_locked) m_array.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        bool IsLocked() const { return m_locked; }
    private:
        MutexArrayT& m_array;
        bool m_locked;
    };

    /// Waits up to \p timeoutMs for the lock; false when it did not come.
    bool Lock(int timeoutMs) { return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)); }
    void Unlock() { m_mutex.unlock(); }

    int Add(const T& v)
    {
        std::lock_guard g(m_mutex);
        m_items.push_back(v);
        return static_cast<int>(m_items.size()) - 1;
    }
    /// Element \p i; a default value out of range.
    T GetAt(int i) const
    {
        std::lock_guard g(m_mutex);
        return i >= 0 && i < static_cast<int>(m_items.size()) ? m_items[i] : T{};
    }
    int GetSize() const
    {
        std::lock_guard g(m_mutex);
        return static_cast<int>(m_items.size());
    }
    bool IsEmpty() const { return GetSize() == 0; }
    bool RemoveAt(int i)
    {
        std::lock_guard g(m_mutex);
        if (i < 0 || i >= static_cast<int>(m_items.size()))
            return false;
        m_items.erase(m_items.begin() + i);
        return true;
    }
    void RemoveAll()
    {
        std::lock_guard g(m_mutex);
        m_items.clear();
    }
    /// Index of the first element equal to \p v; -1 when absent.
    int Find(const T& v) const
    {
        std::lock_guard g(m_mutex);
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == v)
                return static_cast<int>(i);
        return -1;
    }
    bool Contains(const T& v) const { return Find(v) >= 0; }
    /// Takes the first element (first in, first out); false when empty.
    bool PopFront(T& out)
    {
        std::lock_guard g(m_mutex);
        if (m_items.empty())
            return false;
        out = std::move(m_items.front());
        m_items.erase(m_items.begin());
        return true;
    }
    /// A copy of all elements.
    std::vector<T> Snapshot() const
    {
        std::lock_guard g(m_mutex);
        return m_items;
    }
    /// The list itself, for a caller that holds the lock.
    std::vector<T>& vec() { return m_items; }

private:
    mutable std::recursive_timed_mutex m_mutex;
    std::vector<T> m_items;
};
