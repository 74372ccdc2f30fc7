#pragma once
// The program's container library (namespace Uni): value arrays, maps and
// owning arrays of objects, as thin forms over the standard library. Index
// access never goes out of bounds: a value array reads a default value, an
// owning array hands out its fallback element, which is reset to a default
// object each time it is handed out.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/CString.h"

namespace Uni {

/// The id of an element for the lookups by id: GetId(), else m_id, else id.
/// Specialise for element types that name their id otherwise.
template <typename T>
struct IdOf {
    static int64_t Get(const T& t)
    {
        if constexpr (requires { t.GetId(); })
            return static_cast<int64_t>(t.GetId());
        else if constexpr (requires { t.m_id; })
            return static_cast<int64_t>(t.m_id);
        else
            return static_cast<int64_t>(t.id);
    }
};

/// Value array. GetAt reads a default value (0, "") out of range.
template <typename T>
class ArrayT {
public:
    using value_type = T;

    ArrayT() = default;
    ArrayT(std::initializer_list<T> values) : m_data(values) {}
    virtual ~ArrayT() = default;
    ArrayT(const ArrayT&) = default;
    ArrayT& operator=(const ArrayT&) = default;
    ArrayT(ArrayT&&) noexcept = default;
    ArrayT& operator=(ArrayT&&) noexcept = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    bool InRange(int i) const { return i >= 0 && i < GetSize(); }

    /// Element \p i; a default value out of range.
    T GetAt(int i) const { return InRange(i) ? m_data[i] : T{}; }
    const T& operator[](int i) const { return InRange(i) ? m_data[i] : Fallback(); }
    /// Element \p i to change; out of range a scratch value that is thrown away.
    T& ElementAt(int i) { return InRange(i) ? m_data[i] : Scratch(); }
    T& operator[](int i) { return ElementAt(i); }
    void SetAt(int i, const T& v) { if (InRange(i)) m_data[i] = v; }
    void SetAtGrow(int i, const T& v)
    {
        if (i < 0)
            return;
        if (i >= GetSize())
            m_data.resize(i + 1);
        m_data[i] = v;
    }
    void SetSize(int n) { m_data.resize(n > 0 ? n : 0); }

    /// Appends \p v; its index.
    int Add(const T& v) { m_data.push_back(v); return GetSize() - 1; }
    int Add(T&& v) { m_data.push_back(std::move(v)); return GetSize() - 1; }
    int Append(const ArrayT& other)
    {
        const int first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }
    void Copy(const ArrayT& other) { m_data = other.m_data; }
    void InsertAt(int i, const T& v)
    {
        if (i < 0)
            return;
        if (i > GetSize())
            m_data.resize(i);
        m_data.insert(m_data.begin() + i, v);
    }
    void RemoveAt(int i, int count = 1)
    {
        if (!InRange(i) || count <= 0)
            return;
        m_data.erase(m_data.begin() + i, m_data.begin() + std::min(i + count, GetSize()));
    }
    void RemoveAll() { m_data.clear(); }

    /// Index of the first element equal to \p v; -1 when absent.
    int Find(const T& v) const
    {
        const auto it = std::find(m_data.begin(), m_data.end(), v);
        return it == m_data.end() ? -1 : static_cast<int>(it - m_data.begin());
    }
    bool Contains(const T& v) const { return Find(v) >= 0; }
    /// Ascending by operator< (stable).
    void Sort() { std::stable_sort(m_data.begin(), m_data.end()); }
    template <typename Less>
    void Sort(Less less) { std::stable_sort(m_data.begin(), m_data.end(), less); }

    T* GetData() { return m_data.data(); }
    const T* GetData() const { return m_data.data(); }
    std::vector<T>& vec() { return m_data; }
    const std::vector<T>& vec() const { return m_data; }
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

    friend bool operator==(const ArrayT& a, const ArrayT& b) { return a.m_data == b.m_data; }

protected:
    static const T& Fallback() { static const T empty{}; return empty; }
    static T& Scratch() { static thread_local T scratch; scratch = T{}; return scratch; }

    std::vector<T> m_data;
};

/// Array of texts.
class StringArray : public ArrayT<CString> {
public:
    using ArrayT<CString>::ArrayT;
    /// Index of the first text equal to \p s ignoring case; -1 when absent.
    int FindNoCase(const char* s) const
    {
        for (int i = 0; i < GetSize(); ++i)
            if (m_data[i].CompareNoCase(s) == 0)
                return i;
        return -1;
    }
};

/// Key-to-value map; a missing key reads a default value.
template <typename K, typename V>
class MapT {
public:
    virtual ~MapT() = default;

    int GetCount() const { return static_cast<int>(m_map.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_map.empty(); }

    /// True and the value in \p out when \p key is present; \p out unchanged otherwise.
    bool Lookup(const K& key, V& out) const
    {
        const auto it = m_map.find(key);
        if (it == m_map.end())
            return false;
        out = it->second;
        return true;
    }
    V Get(const K& key) const
    {
        const auto it = m_map.find(key);
        return it == m_map.end() ? V{} : it->second;
    }
    bool Contains(const K& key) const { return m_map.count(key) != 0; }
    void SetAt(const K& key, const V& value) { m_map[key] = value; }
    V& operator[](const K& key) { return m_map[key]; }
    /// False when the key was not there.
    bool RemoveKey(const K& key) { return m_map.erase(key) != 0; }
    void RemoveAll() { m_map.clear(); }

    auto begin() { return m_map.begin(); }
    auto end() { return m_map.end(); }
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

protected:
    std::map<K, V> m_map;
};

/// Owning array of objects with one fallback element, which index access
/// out of range and failed lookups return (reset to a default object each
/// time; derived classes may reset it their own way).
template <typename T>
class BasicClassArrayT {
public:
    BasicClassArrayT() = default;
    virtual ~BasicClassArrayT() = default;
    BasicClassArrayT(const BasicClassArrayT&) = delete;
    BasicClassArrayT& operator=(const BasicClassArrayT&) = delete;
    BasicClassArrayT(BasicClassArrayT&&) noexcept = default;
    BasicClassArrayT& operator=(BasicClassArrayT&&) noexcept = default;

    /// The fallback element, reset.
    virtual T& GetFallback()
    {
        if constexpr (std::is_move_assignable_v<T>)
            m_fallback = T{};
        return m_fallback;
    }

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    bool InRange(int i) const { return i >= 0 && i < GetSize(); }

    /// Element \p i; the fallback element out of range.
    T& GetAt(int i) { return InRange(i) ? *m_items[i] : GetFallback(); }
    const T& GetAt(int i) const
    {
        return InRange(i) ? *m_items[i] : const_cast<BasicClassArrayT*>(this)->GetFallback();
    }
    T& operator[](int i) { return GetAt(i); }
    const T& operator[](int i) const { return GetAt(i); }
    /// Element \p i, or null out of range.
    T* GetPtr(int i) const { return InRange(i) ? m_items[i].get() : nullptr; }

    /// Takes ownership of \p item and appends it; its index, -1 for null.
    int Add(T* item) { return Add(std::unique_ptr<T>(item)); }
    int Add(std::unique_ptr<T> item)
    {
        if (!item)
            return -1;
        m_items.push_back(std::move(item));
        return GetSize() - 1;
    }
    /// Appends a copy of \p item; its index.
    int AddCopy(const T& item) { return Add(std::make_unique<T>(item)); }
    /// Appends a default element and returns it.
    T& AddNew()
    {
        m_items.push_back(std::make_unique<T>());
        return *m_items.back();
    }
    /// Takes ownership of \p item and puts it at \p i (clamped to the end).
    void InsertAt(int i, T* item)
    {
        if (!item)
            return;
        i = std::clamp(i, 0, GetSize());
        m_items.insert(m_items.begin() + i, std::unique_ptr<T>(item));
    }
    /// Deletes element \p i.
    void RemoveAt(int i) { if (InRange(i)) m_items.erase(m_items.begin() + i); }
    /// Deletes every element.
    void RemoveAll() { m_items.clear(); }
    /// Removes element \p i without deleting it; null out of range.
    std::unique_ptr<T> Detach(int i)
    {
        if (!InRange(i))
            return nullptr;
        std::unique_ptr<T> p = std::move(m_items[i]);
        m_items.erase(m_items.begin() + i);
        return p;
    }
    /// Index of \p item (by address); -1 when not held.
    int IndexOf(const T* item) const
    {
        for (int i = 0; i < GetSize(); ++i)
            if (m_items[i].get() == item)
                return i;
        return -1;
    }
    /// Stable sort by \p less on the elements.
    template <typename Less>
    void Sort(Less less)
    {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) { return less(*a, *b); });
    }

    // Iteration yields the elements themselves.
    template <typename It, typename Ref>
    class Iter {
    public:
        explicit Iter(It it) : m_it(it) {}
        Ref operator*() const { return **m_it; }
        auto* operator->() const { return m_it->get(); }
        Iter& operator++() { ++m_it; return *this; }
        bool operator==(const Iter& o) const { return m_it == o.m_it; }
    private:
        It m_it;
    };
    using iterator = Iter<typename std::vector<std::unique_ptr<T>>::iterator, T&>;
    using const_iterator = Iter<typename std::vector<std::unique_ptr<T>>::const_iterator, const T&>;
    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

protected:
    std::vector<std::unique_ptr<T>> m_items;
    T m_fallback{};
};

/// Owning array of objects by index.
template <typename T>
class ClassArrayT : public BasicClassArrayT<T> {};

/// Owning array of objects that are also found by their id (IdOf).
template <typename T>
class ClassArrayIdT : public ClassArrayT<T> {
public:
    /// Index of the first element with id \p id; -1 when none.
    int FindIndexById(int64_t id) const
    {
        for (int i = 0; i < this->GetSize(); ++i)
            if (IdOf<T>::Get(*this->m_items[i]) == id)
                return i;
        return -1;
    }
    /// The first element with id \p id; the fallback element when none.
    T& FindById(int64_t id)
    {
        const int i = FindIndexById(id);
        return i >= 0 ? *this->m_items[i] : this->GetFallback();
    }
};

} // namespace Uni
