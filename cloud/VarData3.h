#pragma once
// VarData3: the base of a record type whose records live either in the
// program's local record store or in a synchronised table of the cloud
// drive. Its cloud form is a JSON object with at least "id", "stamp" and
// "_uuid"; a derived type appends its own members. Every data operation
// first asks the cloud context (installed by the cloud drive service)
// whether the drive is enabled: then it works on the record type's table
// (XTable, found by name), otherwise on the record's store like any other
// stored record. Without an installed context every record is local.
#include <cstdint>
#include <vector>

#include "cloud/XTable.h"
#include "foundation/DatumZeit.h"
#include "foundation/JsonValue.h"
#include "store/VarData.h"

class XProgress;

/// What the records need of the cloud drive service.
class VarData3Context {
public:
    virtual ~VarData3Context() = default;
    /// True while the cloud drive is enabled.
    virtual bool IsCloudEnabled() const = 0;
    /// The service's table list.
    virtual XTableArray& GetTables() = 0;
    /// True while the live-sync channel is connected and not paused: the
    /// table's copy is then current and a load reads it first.
    virtual bool IsLiveSyncCurrent() const = 0;
};

/// Installs the service's context (borrowed; null removes it).
void SetVarData3Context(VarData3Context* context);
VarData3Context* GetVarData3Context();

class VarData3 : public CVarData {
public:
    explicit VarData3(int typeCode = VT_SYNC);
    VarData3(const VarData3& other) = default;
    VarData3& operator=(const VarData3& other) = default;
    ~VarData3() override = default;

    void Init() override;
    /// The base's fields only; reading clears stamp and uuid.
    void Serialize(CVarArchiv& ar) override;

    /// 24 lower-case hex digits: time (4 bytes), 3 characters of the
    /// computer's hash, the process id (2 bytes) and a counter (3 bytes).
    virtual CString NewUuid();
    /// "id", "int", "text" or "timestamp" by the member's kind and name.
    virtual CString GetFieldType(const XJsonValue& member) const;
    virtual CString GetTableName() const { return tableName; }
    /// Reads "id" (status 1 when not 0), "stamp" and "_uuid"; missing
    /// members give 0 and empty texts. True.
    virtual bool FromJson(const XJsonValue& object);
    /// Appends "id", "stamp" and "_uuid" to \p object. True.
    virtual bool ToJson(XJsonValue& object) const;
    virtual int Reserved1() { return 0; }
    virtual bool BeforeInsert() { return true; }
    virtual bool BeforeSave() { return true; }
    virtual bool BeforeDelete() { return true; }
    virtual bool Load(uint32_t id);
    virtual bool LoadFresh(uint32_t id);
    virtual bool ReadNext();
    virtual bool ReadNextLocal();
    virtual int Reserved2() { return 0; }
    /// The next record whose id is in \p ids (sorted at the start).
    virtual bool ReadNextOf(std::vector<uint32_t>& ids);
    /// The next item for which MatchesFilter holds (locally: the next record).
    virtual bool ReadNextMatching(const XJsonValue& filter);
    virtual void EndRead();
    virtual void EndReadLocal();
    virtual bool Save();
    virtual bool InsertNew();
    virtual bool Insert();
    virtual bool QueueInsert();
    virtual bool Delete();
    virtual bool QueueDelete();
    virtual bool QueueSave();
    /// Sends the queues (deletes, updates, inserts); work behind a failed
    /// step is dropped. False when a step failed.
    virtual bool Flush();
    virtual void ClearPending();
    virtual bool DeleteAll();
    virtual bool DeleteAllCloud();
    virtual bool ClearLocal();
    virtual bool DeleteIds(const std::vector<uint32_t>& ids);
    /// Copies the store into the table (cloud mode only).
    virtual bool UploadLocal(XProgress* progress);
    /// Copies the table into the store, keeping the cloud ids (cloud mode only).
    virtual bool DownloadToLocal(XProgress* progress);

    /// A new table for this record type, owned by the caller: name, page
    /// size, interval, and a definition with one type name per member of
    /// the cloud form.
    XTable* CreateTable() const;
    /// Statistics of the local store whatever the mode.
    bool GetLocalStats(CloudTableInfo& info);

    /// True when \p item meets every condition of \p filter: members named
    /// after the item's members, each {"op": 0..5, "value": v} (equal, less,
    /// greater, not greater, not less, not equal). An unknown op or a
    /// missing member fails.
    static bool MatchesFilter(const XJsonValue& filter, const XJsonValue& item);

    bool IsCloudMode() const;
    /// The record type's table (the empty fallback when it has none).
    XTable& GetTable() const;

    bool changedOnly = false;
    XJsonValue pendingUpdates;
    XJsonValue pendingInserts;
    std::vector<uint32_t> insertedIds;
    std::vector<uint32_t> pendingDeletes;
    CString uuid;
    CDatumZeit stamp;
    CString tableName;
    int32_t refreshInterval = 60000;
    int32_t pageSize = 1000;
    int32_t batchSize = 250;
    bool notRegistered = false;
    int32_t cursor = -1;

private:
    bool m_localEnded = false;   // the store iteration was ended by the caller

    /// The next record of the store; false once after EndRead or
    /// EndReadLocal, as the read position then stands at the end.
    bool LocalNext();
    void PrepareWrite();
    bool ReadItemAtCursor(const XTable& table);
};
