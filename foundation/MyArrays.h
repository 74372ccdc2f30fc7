#pragma once
// The program's own arrays and the free functions on arrays: searching,
// sorting, joining, splitting, word wrapping, small key-to-value tables
// and lists of owned objects. Not found is -1, out of range reads 0 or "".
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/Arrays.h"
#include "platform/ClassVector.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

class CMyStringArray : public CStringArray {
public:
    CMyStringArray() = default;
    virtual ~CMyStringArray() = default;
    CMyStringArray(const CMyStringArray&) = default;
    CMyStringArray& operator=(const CMyStringArray&) = default;

    /// Ascending in byte order (SortIndexStrings: capitals before small
    /// letters, equal texts reversed).
    void Sort();
};

class CMyDWordArray : public CDWordArray {
public:
    virtual ~CMyDWordArray() = default;

    /// Index of the first element equal to \p value; -1 when absent.
    int Find(DWORD value) const;
    /// Order of the elements ascending (unsigned, SortIndexUInts: equal
    /// values reversed); empty for fewer than two.
    std::vector<int> GetSortIndex() const;
    /// Ascending (unsigned).
    void Sort();
    /// Index of \p value in an array sorted ascending; -1 when absent.
    int FindSorted(DWORD value) const;
    /// Removes every element equal to \p value.
    void RemoveValue(DWORD value);
};

class CMyUIntArray : public CUIntArray {
public:
    virtual ~CMyUIntArray() = default;
};

/// Key-to-value table of 32-bit numbers in insertion order, with a
/// one-entry lookup cache.
class CDWordMap {
public:
    /// The key's value; 0 when absent.
    int32_t Get(int32_t key);
    /// Replaces the key's value, or appends key and value.
    void Set(int32_t key, int32_t value);
    /// Adds \p value to the key's value, or appends key and value.
    void Add(int32_t key, int32_t value);
    /// Reorders by key (signed), ascending or descending.
    void SortByKey(bool ascending);
    /// Sum of all values (32-bit, wrapping).
    int32_t Sum() const;
    void RemoveAll();
    int GetCount() const { return m_keys.GetSize(); }
    int32_t GetKeyAt(int i) const { return static_cast<int32_t>(m_keys.GetAt(i)); }
    int32_t GetValueAt(int i) const { return static_cast<int32_t>(m_values.GetAt(i)); }

    CMyDWordArray m_keys;
    CDWordArray m_values;

private:
    friend void SortParallelArrays(CDWordMap& map);
    int IndexOf(int32_t key);

    int32_t m_lastKey = 0;
    int m_lastIndex = -1;
};

/// Reorders a CDWordMap by value (signed), largest first; equal values keep
/// their order (the ascending SortIndexInts read backwards).
void SortParallelArrays(CDWordMap& map);

/// Names with a 32-bit value each (counters by name, names with record ids).
class CNameValueList {
public:
    /// Index of the first name equal to \p name ignoring case; -1 when absent.
    int FindName(const char* name) const;
    CString GetNameAt(int i) const { return m_names.GetAt(i); }
    int32_t GetValueAt(int i) const { return static_cast<int32_t>(m_values.GetAt(i)); }
    /// The name whose value is \p value; "" when none.
    CString GetNameOfValue(int32_t value) const;
    void Set(const char* name, int32_t value);
    void Add(const char* name, int32_t value);
    /// By name with umlauts transliterated (Ü as UE), in byte order
    /// (SortIndexStrings: capitals before small letters).
    void SortByName();
    void RemoveAll() { m_names.RemoveAll(); m_values.RemoveAll(); }
    int GetCount() const { return m_names.GetSize(); }

    CStringArray m_names;
    CMyDWordArray m_values;
};

// --- string arrays ------------------------------------------------------

int FindStringExact(const CStringArray& a, const char* text);
int FindStringNoCase(const CStringArray& a, const char* text);
/// Removes the first entry equal ignoring case; true when one was removed.
bool RemoveStringNoCase(CStringArray& a, const char* text);
CString GetStringAt(const CStringArray& a, int i);
/// Appends the printf-formatted text; its index.
int AddFormatted(CStringArray& a, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Appends the translated string resource \p id; its index.
int AddStringId(CStringArray& a, UINT id);
/// Appends \p text \p n times; the index of the last copy, 0 when n <= 0.
int AddRepeated(CStringArray& a, const char* text, int n);
int AddRepeatedString(CStringArray& a, const CString& text, int n);
/// The entries joined by \p separator. Without \p keepEmpty empty entries
/// are left out with their separator.
CString JoinStrings(const CStringArray& a, const char* separator, bool keepEmpty);
/// Replaces the entries by the pieces of \p text between the separators
/// (empty pieces kept); an empty separator gives the text itself. The count.
int SplitToArray(CStringArray& a, const char* text, const char* separator);
/// Writes every entry and "\n" (CR LF) to \p path, as UTF-8 when \p utf8.
/// False when the file cannot be written.
bool WriteLinesToFile(const CStringArray& a, const char* path, bool utf8);
/// Word wrapping of \p text at \p width visible characters into \p lines;
/// with \p markup, tags ("<b>") take no width. The number of lines.
int WrapText(const char* text, int width, CStringArray& lines, bool markup);

// --- other lists --------------------------------------------------------

/// Appends an owned copy of \p item; its index, -1 when memory runs out
/// (the list is then unchanged).
template <typename T>
int AddOwnedCopy(ClassVector<T>& list, const T& item)
{
    try {
        return list.AddCopy(item);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

/// Rectangles (left and top inside, right and bottom outside) with a
/// default one for a missing entry; the link areas of mark-up texts.
/// \p R is any rectangle type with left, top, right and bottom.
template <typename R>
class CRectList : public ClassVector<R> {};

template <typename R>
int AddRect(CRectList<R>& list, const R& r) { return AddOwnedCopy<R>(list, r); }
template <typename R>
void AppendRects(CRectList<R>& list, const CRectList<R>& other)
{
    for (int i = 0; i < other.GetSize(); ++i)
        AddOwnedCopy<R>(list, other.GetAt(i));
}
/// Index of the first rectangle containing the point; -1 when none.
template <typename R>
int HitTestRects(const CRectList<R>& list, int x, int y)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        const R& r = list.GetAt(i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

/// Owned texts with a default "" for a missing entry.
using CStringPtrList = ClassVector<CString>;
int AddStringPtr(CStringPtrList& list, const char* text);
void DeleteStringPtrs(CStringPtrList& list);
/// DeleteStringPtrs, then the list itself.
void DestroyStringPtrArray(std::unique_ptr<CStringPtrList>& list);

struct CIntPair {
    int32_t a = 0;
    int32_t b = 0;
};
using CIntPairList = ClassVector<CIntPair>;
int AddIntPair(CIntPairList& list, int32_t a, int32_t b);
/// Deletes every element of an owning list.
template <typename T>
void DeletePtrArray(ClassVector<T>& list) { list.RemoveAll(); }
/// \p index gets the order of the pairs by second value, then first value,
/// both ascending (unsigned); a later pair goes before earlier equal ones.
void SortPairIndex(const CIntPairList& pairs, CMyDWordArray& index);

/// The value at the first position where \p keys holds \p key; 0 when absent.
int32_t LookupIntVector(const std::vector<int32_t>& keys, const std::vector<int32_t>& values, int32_t key);
/// Element \p i; 0 when \p i is negative or beyond the end.
int32_t GetIntAtOrZero(const std::vector<int32_t>& v, int i);
/// Command \p i of a key-to-command table of \p keyCount entries; 0 when
/// \p i is not below the count.
DWORD GetItemOrZero(const DWORD* commands, int keyCount, int i);

struct CStringPair {
    CString first;
    CString second;
};
bool CopyStringPair(CStringPair& record, const char* first, const char* second);

/// One choice offered in a popup list: bank accounts and the like.
struct CChoiceEntry {
    CString name;
    CString text;
    int32_t value = -1;     ///< symbol index; -1 none
    int32_t recordId = 0;
};

class CChoiceList : public ClassVector<CChoiceEntry> {
public:
    /// Appends an entry; its index.
    int Add(const char* name, int32_t recordId, int32_t value, const char* text);
    /// Index of the first entry with \p recordId; -1 when absent.
    int FindData(int32_t recordId) const;
    /// By name (SortIndexStrings: byte order, capitals first).
    void SortByName();
    /// Shows the entries as a popup menu at the screen point (x, y) over
    /// \p parent (null: the main window): a title from string \p titleId
    /// first when it is not 0, then every entry's name with its value as
    /// symbol of the design's symbol strip. The entry whose record id is
    /// \p chosenId is bold. True when an entry was chosen: \p chosenId then
    /// holds its record id. False for an empty list, on Cancel, or when the
    /// title or an entry with record id 0 was clicked; \p chosenId stays.
    /// The menu's commands are the record ids + 1 (as CPopupCmdList::ChooseItem
    /// numbers them); a test answers best by name (PushPopupMenuChoice).
    /// Built with the controls (controls/ChoiceListPopup.cpp): only programs
    /// that link them may call it.
    bool ShowPopup(CWnd* parent, int32_t& chosenId, UINT titleId, int x, int y) const;
};

/// Bytes with a length inside a larger capacity.
class CByteBuffer {
public:
    /// Zero-filled block of \p n bytes keeping the old bytes that fit.
    bool SetCapacity(int n);
    /// Decodes standard base64 into the buffer; false for a broken text.
    bool DecodeBase64(const char* text);
    void Free();

    const BYTE* GetData() const { return m_data.data(); }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return static_cast<int>(m_data.size()); }

private:
    std::vector<BYTE> m_data;
    int m_length = 0;
};
