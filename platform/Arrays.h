/*
 * Each array wraps one std::vector and sends element access by index through a range check. Out of
 * range, const access yields a shared default element and mutable access a per-thread scratch one,
 * while SetAtGrow and InsertAt enlarge the array instead. References, data pointers and iterators
 * handed out point into the vector, so a call that changes its size may invalidate them.
 */
#pragma once
// The class library's value arrays, as thin forms over std::vector with the
// members the program calls. Indexes are int; an index out of range reads a
// default value and writes nowhere instead of corrupting memory.
#include <algorithm>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

template <typename T>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_v.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_v.empty(); }
    void SetSize(int size) { m_v.resize(size > 0 ? size : 0); }
    void RemoveAll() { m_v.clear(); }

    const T& GetAt(int i) const { return InRange(i) ? m_v[i] : Fallback(); }
    T& ElementAt(int i) { return InRange(i) ? m_v[i] : Scratch(); }
    void SetAt(int i, const T& v) { if (InRange(i)) m_v[i] = v; }
    void SetAtGrow(int i, const T& v)
    {
        if (i < 0)
            return;
        // Index 5 on an array of 2 makes the size 6; slots 2 to 4 hold default values.
        if (i >= GetSize())
            m_v.resize(i + 1);
        m_v[i] = v;
    }
    const T& operator[](int i) const { return GetAt(i); }
    T& operator[](int i) { return ElementAt(i); }
    T* GetData() { return m_v.data(); }
    const T* GetData() const { return m_v.data(); }

    int Add(const T& v) { m_v.push_back(v); return GetSize() - 1; }
    int Append(const CArray& other)
    {
        const int first = GetSize();
        m_v.insert(m_v.end(), other.m_v.begin(), other.m_v.end());
        return first;
    }
    void Copy(const CArray& other) { m_v = other.m_v; }
    void InsertAt(int i, const T& v, int count = 1)
    {
        if (i < 0 || count <= 0)
            return;
        // An insert past the end pads with default values first, as the vector accepts only
        // positions up to its size.
        if (i > GetSize())
            m_v.resize(i);
        m_v.insert(m_v.begin() + i, count, v);
    }
    void RemoveAt(int i, int count = 1)
    {
        if (!InRange(i) || count <= 0)
            return;
        // The end is capped at the size: RemoveAt(3, 10) on 5 elements erases 3 and 4.
        m_v.erase(m_v.begin() + i, m_v.begin() + std::min(i + count, GetSize()));
    }

    std::vector<T>& vec() { return m_v; }
    const std::vector<T>& vec() const { return m_v; }
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

    friend bool operator==(const CArray& a, const CArray& b) { return a.m_v == b.m_v; }

private:
    bool InRange(int i) const { return i >= 0 && i < GetSize(); }
    static const T& Fallback() { static const T empty{}; return empty; }
    // Cleared on every call, so a value written through a bad index is never read back through a
    // later one.
    static T& Scratch() { static thread_local T scratch; scratch = T{}; return scratch; }

    std::vector<T> m_v;
};

using CStringArray = CArray<CString>;
using CDWordArray = CArray<DWORD>;
using CUIntArray = CArray<UINT>;
using CWordArray = CArray<WORD>;
using CByteArray = CArray<BYTE>;
using CPtrArray = CArray<void*>;
