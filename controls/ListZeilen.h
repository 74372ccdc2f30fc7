#pragma once
// CListZeilen: what a page keeps of each row of its record list, so that a
// long list holds a few values per row instead of a formatted text per
// cell. The list's store asks the page for a cell when it first reads it
// (painting, print, export, search) and sorts by keys made from the values;
// totals and balances add up the values. A row's tag in the store is the
// index of its values + 1; the values stand in blocks that never move, so
// filling a list of a hundred thousand rows copies none of them.
//
//   m_zeilen.Attach(list.m_store, [this](const Zeile& z, int column) { return Zelle(z, column); });
//   m_zeilen.SetNumberKey(0, [](const Zeile& z) { return SortKeyOfDate(z.datum); });
//   m_zeilen.SetCellKey(1, [](const Zeile& z) { return uint64_t(uint32_t(z.betrag)); });
//   m_zeilen.Clear();
//   m_zeilen.Add(Zeile{...}, image, recordId);     // for every row
//   m_zeilen.Detach();                             // OnDestroy: the list asks the page no more
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "controls/ListRowStore.h"
#include "foundation/Datum.h"

/// The sort key of a date column's cell (FormatDatum) made from the date:
/// yyyymmdd, 0 for a date not set.
inline int64_t SortKeyOfDate(const CDatum& d)
{
    return d.GetStoredDay() > 0 ? int64_t(d.GetYear()) * 10000 + d.GetMonth() * 100 + d.GetStoredDay() : 0;
}

template <typename Zeile>
class CListZeilen {
public:
    /// The text of column \p column of a row with the values \p zeile.
    using Zelle = std::function<CString(const Zeile& zeile, int column)>;

    CListZeilen() = default;
    ~CListZeilen() { Detach(); }
    CListZeilen(const CListZeilen&) = delete;
    CListZeilen& operator=(const CListZeilen&) = delete;

    /// The cells of \p store's rows are made by \p zelle from here on.
    void Attach(CListRowStore& store, Zelle zelle)
    {
        m_store = &store;
        m_store->SetCellSource([this, zelle = std::move(zelle)](int s, int column) {
            const Zeile* z = Of(s);
            return z ? zelle(*z, column) : CString();
        });
    }
    /// The store asks for cells and keys no more.
    void Detach()
    {
        if (!m_store)
            return;
        m_store->SetCellSource(nullptr);
        for (int c = 0; c < m_store->GetColumnCount(); ++c) {
            m_store->SetNumberKey(c, nullptr);
            m_store->SetTextKey(c, nullptr);
            m_store->SetCellKeys(c, nullptr);
        }
        m_store = nullptr;
    }
    /// Column \p column sorts by \p key of the values (its sort kind decides
    /// what the key reads as: CListRowStore::NumberKey).
    void SetNumberKey(int column, std::function<int64_t(const Zeile&)> key)
    {
        if (m_store)
            m_store->SetNumberKey(column, [this, key = std::move(key)](int s) {
                const Zeile* z = Of(s);
                return z ? key(*z) : int64_t(0);
            });
    }
    /// Column \p column sorts by \p key, its text without marks.
    void SetTextKey(int column, std::function<CString(const Zeile&)> key)
    {
        if (m_store)
            m_store->SetTextKey(column, [this, key = std::move(key)](int s) {
                const Zeile* z = Of(s);
                return z ? key(*z) : CString();
            });
    }

    /// The cells of column \p column are told apart by \p key of the values,
    /// a callable (const Zeile&) -> std::optional<uint64_t>: rows of equal
    /// keys must get the same text from the page (none: the row's cell has
    /// no key; CListRowStore::CellKeys).
    template <typename Key>
    void SetCellKey(int column, Key key)
    {
        if (!m_store)
            return;
        m_store->SetCellKeys(column, [this, key = std::move(key)](int first, std::span<std::optional<uint64_t>> keys) {
            for (size_t i = 0; i < keys.size(); ++i) {
                const Zeile* z = Of(first + int(i));
                keys[i] = z ? std::optional<uint64_t>(key(*z)) : std::nullopt;
            }
        });
    }
    /// Column \p column has no cell keys.
    void SetCellKey(int column, std::nullptr_t)
    {
        if (m_store)
            m_store->SetCellKeys(column, nullptr);
    }

    /// Every row goes, from the store too (the columns stay).
    void Clear()
    {
        if (m_store)
            m_store->ClearRows();
        m_bloecke.clear();
        m_anzahl = 0;
    }
    /// A new row holding \p zeile, with row image \p image (-1 none) and
    /// item data \p itemData, at display position \p position (else at the
    /// end); its cells are left to the page. Its display index; -1 without
    /// a store or columns.
    int Add(Zeile zeile, int image, DWORD itemData, int position = -1)
    {
        CListRowStore::RowValues values;
        values.image = image;
        values.itemData = itemData;
        return Add(std::move(zeile), values, position);
    }
    /// The same with the row's other values \p values (its tag is the
    /// list's), all written in one step.
    int Add(Zeile zeile, CListRowStore::RowValues values, int position = -1)
    {
        if (!m_store || m_store->GetColumnCount() == 0)
            return -1;
        values.tag = DWORD(m_anzahl + 1);
        const int row = m_store->AddRow(values, position);
        if (row >= 0)
            Neu(std::move(zeile));
        return row;
    }
    /// Room for \p rows rows in the store (CListRowStore::Reserve); the
    /// values need none, their blocks never move.
    void Reserve(int rows)
    {
        if (m_store)
            m_store->Reserve(rows);
    }
    /// Display row \p row holds \p zeile from now on; its kept cells are made
    /// anew when next read. False outside the rows.
    bool Set(int row, Zeile zeile)
    {
        if (!m_store || m_store->GetStorageIndex(row) < 0)
            return false;
        if (Zeile* z = At(row)) {
            *z = std::move(zeile);
        } else {
            Neu(std::move(zeile));
            m_store->SetRowTag(row, DWORD(m_anzahl));
        }
        m_store->ForgetRow(row);
        return true;
    }
    /// The values of display row \p row; null when it has none.
    Zeile* At(int row) { return m_store ? Of(m_store->GetStorageIndex(row)) : nullptr; }
    const Zeile* At(int row) const { return m_store ? Of(m_store->GetStorageIndex(row)) : nullptr; }
    /// The values of storage row \p storage; null when it has none.
    const Zeile* Of(int storage) const { return const_cast<CListZeilen*>(this)->Of(storage); }
    Zeile* Of(int storage)
    {
        if (!m_store || storage < 0)
            return nullptr;
        const size_t tag = m_store->RowTagAt(storage);
        return tag > 0 && tag <= m_anzahl ? &m_bloecke[(tag - 1) / kBlock][(tag - 1) % kBlock] : nullptr;
    }
    /// Number of rows shown.
    int GetRowCount() const { return m_store ? m_store->GetRowCount() : 0; }

private:
    /// Appends \p zeile; a full block gets a successor, so no value moves.
    void Neu(Zeile&& zeile)
    {
        if (m_anzahl == m_bloecke.size() * kBlock) {
            m_bloecke.emplace_back();
            m_bloecke.back().reserve(kBlock);
        }
        m_bloecke.back().push_back(std::move(zeile));
        ++m_anzahl;
    }

    static constexpr size_t kBlock = 4096;
    std::vector<std::vector<Zeile>> m_bloecke;   ///< each holds at most kBlock values
    size_t m_anzahl = 0;
    CListRowStore* m_store = nullptr;
};
