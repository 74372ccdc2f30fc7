#pragma once
// Owning object lists of the container library: ClassVector (by index and
// id), KeyVector (by a key of the element), PtrArray, and ValueVector, a
// value list whose index access out of range returns a fallback element.
#include "platform/UniArrays.h"

/// The key of an element for KeyVector: GetKey(), else m_key.
/// Specialise for element types that name their key otherwise.
template <typename K, typename T>
struct KeyOf {
    static K Get(const T& t)
    {
        if constexpr (requires { t.GetKey(); })
            return static_cast<K>(t.GetKey());
        else
            return static_cast<K>(t.m_key);
    }
};

/// Owning vector of objects with one fallback element (see BasicClassArrayT).
template <typename T>
class ClassVector : public Uni::BasicClassArrayT<T> {
public:
    /// Index of the first element whose id (Uni::IdOf) is \p id; -1 when none.
    int FindIndexById(int64_t id) const
    {
        for (int i = 0; i < this->GetSize(); ++i)
            if (Uni::IdOf<T>::Get(*this->m_items[i]) == id)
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

/// ClassVector whose elements are found by a key (KeyOf).
template <typename K, typename T>
class KeyVector : public ClassVector<T> {
public:
    /// Index of the first element with \p key; -1 when none.
    int FindIndex(const K& key) const
    {
        for (int i = 0; i < this->GetSize(); ++i)
            if (KeyOf<K, T>::Get(*this->m_items[i]) == key)
                return i;
        return -1;
    }
    /// Index of the last element with \p key; -1 when none.
    int FindLastIndex(const K& key) const
    {
        for (int i = this->GetSize() - 1; i >= 0; --i)
            if (KeyOf<K, T>::Get(*this->m_items[i]) == key)
                return i;
        return -1;
    }
    /// The first element with \p key; the fallback element when none.
    T& Find(const K& key)
    {
        const int i = FindIndex(key);
        return i >= 0 ? *this->m_items[i] : this->GetFallback();
    }
    /// The last element with \p key; the fallback element when none.
    T& FindLast(const K& key)
    {
        const int i = FindLastIndex(key);
        return i >= 0 ? *this->m_items[i] : this->GetFallback();
    }
    bool Contains(const K& key) const { return FindIndex(key) >= 0; }
};

/// Owning array of object pointers: the elements die with the array.
template <typename T>
class PtrArray : public ClassVector<T> {};

/// Value list whose index access out of range gives a fallback element.
template <typename T>
class ValueVector : public Uni::ArrayT<T> {
public:
    using Uni::ArrayT<T>::ArrayT;
    /// Element \p i; a default element out of range.
    const T& GetAt(int i) const { return this->InRange(i) ? this->m_data[i] : this->Fallback(); }
};
