#pragma once
// XTable: the in-memory copy of one table of the cloud drive: its
// definition, its items as JSON objects (one member per item, named by the
// item's id), the server time of the last answer and the table's status on
// the server. It reads the table incrementally (by the items' "stamp"),
// writes items through the drive's REST client, applies the changes the
// live-sync channel pushes, and starts from its cache file, which it also
// writes. XTableArray is the list of all tables of the cloud drive service.
//
// Cache file (data folder, table name + ".bson"): one object in the
// program's binary JSON form with "time" (the server time of the copy as
// "yyyy-mm-dd hh:mm:ss") and "items".
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/DatumZeit.h"
#include "foundation/JsonValue.h"
#include "platform/CString.h"

/// The requests of the drive's REST client that the tables use. The cloud
/// drive service installs its client with SetDriveRequests; without one
/// every table behaves as offline.
class XDriveRequests {
public:
    virtual ~XDriveRequests() = default;
    /// True while the user chose to work without the drive.
    virtual bool IsOffline() const = 0;
    /// Turns \p query into the result {"now", "rows", "items"}, read in
    /// pages of \p pageSize items (0 = no limit); \p fields a comma list or
    /// null for all members. False, with nothing in \p query, when a page
    /// failed or the query went past the bounds of one query (the user is
    /// told then).
    virtual bool QueryItems(const char* table, XJsonValue& query, int pageSize, const char* fields) = 0;
    virtual bool GetItem(const char* table, uint32_t id, XJsonValue& result) = 0;
    /// Writes the server's "id" and "stamp" back into \p items.
    virtual bool InsertItems(const char* table, XJsonValue& items) = 0;
    virtual bool UpdateItems(const char* table, XJsonValue& items) = 0;
    /// Leaves the server's answer (the ids it deleted) in \p ids.
    virtual bool DeleteItems(const char* table, XJsonValue& ids) = 0;
    /// Deletes \p path (a whole table by its name).
    virtual bool DeleteItem(const char* path) = 0;
    /// Sends the definitions; the answer (with each table's "status")
    /// replaces them.
    virtual bool CreateTables(XJsonValue& definitions) = 0;
    virtual void WriteLog(const CString& text) = 0;
};

/// Installs the drive client (borrowed; null to remove it).
void SetDriveRequests(XDriveRequests* client);
XDriveRequests* GetDriveRequests();

/// A table's statistics: valid (1 once filled), rows, time, size in bytes,
/// next record id.
struct CloudTableInfo {
    int32_t valid = 0;
    int32_t rows = 0;
    CDatumZeit time;
    int32_t size = 0;
    int32_t next = 0;

    void Clear() { *this = CloudTableInfo(); }
    /// Reads "rows", "size", "next" (ints or decimal texts) and "time"; valid = 1.
    void Parse(const XJsonValue& status);
};

class XTable {
public:
    XTable();
    XTable(const XTable&) = delete;
    XTable& operator=(const XTable&) = delete;

    /// Back to the constructed state (no items, not loaded, 60 s interval).
    void Reset();

    // --- item store (each locked, at most 2000 ms; nothing without the lock)
    /// Puts one item under its id text, replacing an item of that id.
    void UpdateItem(const XJsonValue& item);
    /// Puts an array of items: merged by id unless \p appendOnly or the
    /// table is empty (then appended as they come). A list handed over
    /// (moved) gives its items to the table without a copy of them.
    void PutItems(XJsonValue list, bool appendOnly);
    /// Removes the items whose ids are in the JSON array \p ids.
    void RemoveItems(const XJsonValue& ids);
    /// Removes every item whose id is not in \p ids (which gets sorted).
    void KeepOnly(std::vector<uint32_t>& ids);
    void ClearItems();

    // --- reading from the server
    /// Brings new and changed items; not forced, at most once per interval.
    /// False when not loaded or the request failed; true offline.
    bool Refresh(bool force);
    /// Refresh of a table larger than 100 000 000 bytes on the drive: read
    /// in pages of pageSize items as one query, within its bounds; the copy
    /// changes only when the last page has come.
    bool RefreshPaged();
    /// Removes items deleted on the server.
    bool SyncIds();
    bool ReloadAll();
    /// The item \p id from the copy (local first or offline) or the server.
    bool FindById(uint32_t id, XJsonValue& result, bool localFirst);
    /// Starts from the cache file; a missing or empty file gives an empty,
    /// loaded table (true); a damaged one is deleted and logged (false).
    bool LoadCache();
    /// Writes the cache file (the form LoadCache reads) and clears dirty.
    bool WriteCache();
    CString GetCachePath() const;

    // --- writing to the server (false offline or when refused)
    bool InsertOne(XJsonValue& item);
    bool InsertMany(XJsonValue& list);
    bool UpdateOne(XJsonValue& item);
    bool UpdateOneChanged(XJsonValue& item);
    bool UpdateMany(XJsonValue& list);
    bool UpdateManyChanged(XJsonValue& list);
    bool DeleteId(uint32_t id);
    bool DeleteIds(std::vector<uint32_t> ids);
    bool DeleteAll();

    /// Applies a live change {"op", "items", "ids"}: "delete" (without ids
    /// it empties the table), "update" or "insert" (merged); op in any case.
    /// False for any other op.
    bool ApplyChange(const XJsonValue& change);

    int GetItemCount() const { return items.GetCount(); }
    /// The item at \p index; the invalid value when out of range.
    const XJsonValue& GetItemAt(int index) const { return items.GetAt(index); }

    bool dirty = false;
    bool loaded = false;
    uint32_t nextRefresh = 0;
    std::timed_mutex mutex;
    CloudTableInfo status;
    CString name;
    int32_t pageSize = 0;
    bool notRegistered = false;
    int32_t refreshInterval = 60000;
    XJsonValue definition;
    CDatumZeit serverTime;
    XJsonValue items;

private:
    bool Lock() { return mutex.try_lock_for(std::chrono::milliseconds(2000)); }
    XJsonValue ChangedSinceQuery() const;
    bool WriteItems(XJsonValue& item, bool insert);
    bool WriteMany(XJsonValue& list, bool insert);
};

class XTableArray {
public:
    XTableArray() = default;
    XTableArray(const XTableArray&) = delete;
    XTableArray& operator=(const XTableArray&) = delete;

    /// Takes over \p table; returns its index.
    int Add(std::unique_ptr<XTable> table);
    int GetSize() const { return static_cast<int>(m_tables.size()); }
    XTable& GetAt(int index);
    void RemoveAll() { m_tables.clear(); }
    /// The index of the table named exactly \p name, searched from the
    /// last; -1 when none.
    int IndexOf(const char* name) const;
    /// That table, or the empty fallback table.
    XTable& Find(const char* name);

    /// Loads every table's cache, sends the definitions of the registered
    /// ones and reads each table's status; a table whose cache matches the
    /// status waits one interval before its first refresh.
    bool LoadAll();
    /// Hands a live-sync message to the table its "class" names; false for
    /// an unknown table or op.
    bool ApplyChange(const XJsonValue& message);
    /// Writes the cache of every loaded table; false when one failed.
    bool WriteCaches();

private:
    std::vector<std::unique_ptr<XTable>> m_tables;
    XTable m_fallback;
};

/// The tick count in milliseconds (a steady clock, 32 bits).
uint32_t CloudTickCount();
