#pragma once
// CSqlItem: one row of named text fields, as the older cloud server protocol
// delivers them and as the tax-audit export assembles its tables. Each field
// caches one number (int, long or packed date) so repeated numeric reads do
// not parse the text again. CSqlItemArray owns rows, optionally indexed by
// their "id" field.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/Datum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CSqlItem {
public:
    CSqlItem() = default;
    CSqlItem(const CSqlItem&) = default;
    CSqlItem& operator=(const CSqlItem&) = default;
    virtual ~CSqlItem() = default;

    virtual void Clear() { m_fields.clear(); }
    void Assign(const CSqlItem& other) { if (this != &other) m_fields = other.m_fields; }

    /// Fields "name:=value" separated by tabs; values C-escaped with "="
    /// written as "&#61;". True when the row holds a field afterwards.
    bool ParsePairs(const char* line);
    /// Tab-separated values for \p names in order; surplus values are ignored.
    bool ParseRow(const CStringArray& names, const char* line);

    /// The text of \p name; "" when there is no such field.
    const CString& GetText(const char* name) const;
    void SetText(const char* name, const CString& text);
    void SetInt(const char* name, int32_t value);
    /// "yyyy-mm-dd", or "0000-00-00" for no date.
    void SetDatum(const char* name, const CDatum& date);
    int32_t GetId() const { return GetLong("id"); }
    int32_t GetSperren() const { return GetLong("sperren"); }
    /// The field as a number (0 when missing), cached after the first read.
    int32_t GetLong(const char* name) const;
    /// The field as a date (yyyymmdd, yyyy-mm-dd, with or without a time);
    /// no date when missing.
    CDatum GetDatum(const char* name) const;
    bool HasField(const char* name) const { return m_fields.count(CString(name)) != 0; }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    /// Every field name in ascending byte order.
    void GetNames(CStringArray& names) const;

    /// Reads or writes the values of the fields \p names through an archive
    /// (IsStoring, ExchangeString). Values go in the order of \p names in both
    /// directions, so what was written reads back into the same fields.
    /// Loading clears the row first; storing writes "" for a missing field.
    template <typename Archive>
    void SerializeValues(const CStringArray& names, Archive& ar)
    {
        if (!ar.IsStoring()) {
            Clear();
            for (const CString& name : names) {
                CString value;
                ar.ExchangeString(value);
                SetText(name, value);
            }
            return;
        }
        for (const CString& name : names) {
            CString value = GetText(name);
            ar.ExchangeString(value);
        }
    }

private:
    static constexpr int32_t kNoCache = -3;
    struct Field {
        CString text;
        mutable int32_t cache = kNoCache;
    };
    std::map<CString, Field> m_fields;
};

class CSqlItemArray {
public:
    explicit CSqlItemArray(bool indexed = false) : m_indexed(indexed) {}

    bool IsIndexed() const { return m_indexed; }
    int GetSize() const { return static_cast<int>(m_rows.size()); }
    /// The row at \p i; null when out of range.
    CSqlItem* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_rows[i].get() : nullptr; }
    /// Position of the row with id \p id (indexed arrays only); -1 when none.
    int FindId(int32_t id) const;
    void RemoveAll();

    /// Adds \p row (taken over), or replaces the row with the same id when
    /// indexed. Returns the position; -1 for a null row.
    int Put(std::unique_ptr<CSqlItem> row);
    int AddCopy(const CSqlItem& row);
    int AddPairs(const char* line);
    int AddRow(const CStringArray& names, const char* line);
    /// The row at \p position is deleted and \p row takes its place.
    void ReplaceAt(int position, std::unique_ptr<CSqlItem> row);

private:
    bool m_indexed;
    std::vector<std::unique_ptr<CSqlItem>> m_rows;
    std::vector<int32_t> m_ids;                  // the id of the row at each position
    std::unordered_map<int32_t, int> m_position;  // id -> first position
};
