#pragma once
// The tables of the older cloud protocol. CSqlTable holds one table's
// definition (columns with type, length and default), its rows and its time
// stamps, and writes its rows to a cache file in the data folder.
// CSqlTableRegistry is the process-wide list of tables by name; it always
// holds the built-in table "files" (the files kept on the cloud drive).
//
// Cache file (name + "v2.cache"), little-endian 32-bit numbers: the packed
// date and time of cacheTime, the length n of the names block, the names
// block (a count, then NUL-terminated names), then per row its length m and
// its NUL-terminated values in the order of the names.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "cloud/SqlResult.h"
#include "foundation/DatumZeit.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

/// Column type codes.
enum SqlColumnType : uint32_t {
    SQLCOL_INT = 0,       ///< whole number, stored as text
    SQLCOL_TEXT = 1,      ///< text with a maximum length
    SQLCOL_DATETIME = 4,  ///< "yyyy-mm-dd hh:mm:ss"
};

struct SqlFilterItem {
    SqlFilterItem() = default;
    CString name;
    int32_t value1 = 0;
    int32_t value2 = 0;
    CString text;
    int32_t value3 = 0;
};

struct SqlFilterList {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    std::vector<std::unique_ptr<SqlFilterItem>> items;
};

class CSqlTable {
public:
    CSqlTable();
    CSqlTable(const CSqlTable&) = delete;
    CSqlTable& operator=(const CSqlTable&) = delete;
    ~CSqlTable() = default;

    /// Empties the definition (columns, extra names, filters, id list) and
    /// resets the settings; name, cacheTime and rows stay.
    void Clear();
    /// Clear, then the definition of \p other (name, columns, settings, time
    /// stamps); rows, cacheTime and filters are not copied.
    void Assign(const CSqlTable& other);
    /// Appends a column unless one of that name (ignoring case) exists.
    void AddColumn(const char* name, uint32_t type, uint32_t length, const char* defaultValue);

    /// Writes the rows to the cache file and deletes the first-generation
    /// cache (name + ".cache"). No rows: an existing cache is deleted.
    /// Rows of unequal field counts: nothing is written, an old cache stays.
    /// A row too large for one block is left out. False only when the file
    /// cannot be created or written.
    [[nodiscard]] bool WriteCache();
    /// The cache file's path: the data folder's name + "v2.cache".
    CString GetCachePath() const;

    CString name;
    CStringArray columnNames;
    CUIntArray columnTypes;
    CUIntArray columnLengths;
    CStringArray columnDefaults;
    CStringArray extraNames;
    CDatumZeit cacheTime;  ///< server time of the rows; also the file's time
    CDatumZeit time1;
    CSqlResult rows{true};
    CDatumZeit time2;
    int32_t value1 = -1;
    int32_t value2 = 0;
    int32_t value3 = 0;
    CUIntArray idList;
    int32_t value4 = 0;
    int32_t value5 = 0;
    int32_t value6 = 0;
    int32_t value7 = 0;
    int32_t value8 = 1;
    SqlFilterList filters;
};

class CSqlTableRegistry {
public:
    /// The registry with the built-in table "files".
    CSqlTableRegistry();
    ~CSqlTableRegistry();
    CSqlTableRegistry(const CSqlTableRegistry&) = delete;
    CSqlTableRegistry& operator=(const CSqlTableRegistry&) = delete;

    /// Registers a copy of \p definition's definition under its name; an
    /// empty or already registered name changes nothing.
    void Register(const CSqlTable& definition);
    /// Exact, case-sensitive lookup.
    bool IsRegistered(const char* name) const;
    /// The table of that exact name; the empty fallback table when none.
    CSqlTable& Get(const char* name);
    /// Empties \p list and appends every registered table in name order
    /// (byte order); returns their number. The registry keeps owning them.
    int GetAll(std::vector<CSqlTable*>& list) const;
    /// Deletes every table.
    void Clear();

private:
    CSqlTable m_fallback;
    std::map<CString, std::unique_ptr<CSqlTable>> m_tables;
};

/// The process-wide registry, made on first use.
CSqlTableRegistry& GetSqlTableRegistry();
