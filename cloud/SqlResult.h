#pragma once
// CSqlResult: what one exchange with the older cloud server brought: the
// list of ids, the server's time ("now"), the rows of named text fields
// (indexed by "id" when made so) and a current row that stands in for the
// first row while there is none.
#include <cstdint>
#include <vector>

#include "foundation/DatumZeit.h"
#include "foundation/SqlItem.h"

class CSqlResult {
public:
    explicit CSqlResult(bool indexed = false) : m_rows(indexed) {}
    CSqlResult(const CSqlResult&) = delete;
    CSqlResult& operator=(const CSqlResult&) = delete;

    /// Empties the id list, clears the server time and deletes the rows.
    void Clear();

    int GetSize() const { return m_rows.GetSize(); }
    /// The row at \p i; null when out of range.
    CSqlItem* GetAt(int i) const { return m_rows.GetAt(i); }
    /// The first row, or the current row when there is none.
    CSqlItem& GetFirstOrCurrent();

    CSqlItemArray& Rows() { return m_rows; }
    const CSqlItemArray& Rows() const { return m_rows; }
    std::vector<uint32_t>& Ids() { return m_ids; }
    const std::vector<uint32_t>& Ids() const { return m_ids; }
    CDatumZeit& Now() { return m_now; }
    const CDatumZeit& Now() const { return m_now; }
    CSqlItem& Current() { return m_current; }

private:
    std::vector<uint32_t> m_ids;
    CDatumZeit m_now;
    CSqlItemArray m_rows;
    CSqlItem m_current;
};
