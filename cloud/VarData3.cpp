/*
 * Runs the same record calls against the local store or a cloud table, as the installed context
 * decides at the time of the call. FromJson and ToJson convert between the record's fields and the
 * table's objects, and derived types extend both. Reading moves a cursor over the table or the
 * store's own iteration; either way the end is reported once and the next call starts over. In
 * cloud mode, queued writes collect in three lists until a batch is full or Flush is called, so a
 * caller who queues must finish with Flush. The context pointer and the uuid counter are shared by
 * the whole process.
 */
#include "cloud/VarData3.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "dialogs/XProgress.h"
#include "foundation/ByteArray.h"
#include "foundation/ComputerName.h"
#include "foundation/CredentialCipher.h"
#include "platform/Wnd.h"
#include "resources/resource.h"
#include "store/VarArchiv.h"
#include "store/VarBase.h"

namespace {

VarData3Context* g_context = nullptr;

// The uuid's process-wide parts, made once (not locked: one thread at a time
// makes records).
CString g_hashText;
// Zero means not seeded yet. NewUuid wraps to 0x100000, so a seeded counter does not come back to
// zero.
uint32_t g_counter = 0;

/// The member "id" as a number (a text read as a decimal number).
uint32_t ItemId(const XJsonValue& item)
{
    // ToJson writes the id as a signed 32-bit number, so an id above 0x7FFFFFFF travels as a
    // negative one; the cast turns -1 back into 0xFFFFFFFF.
    return static_cast<uint32_t>(item.GetMember("id").GetInt());
}

// Binary search, so the list must be in ascending order; ReadNextOf sorts it when a pass begins.
bool ContainsSorted(const std::vector<uint32_t>& sorted, uint32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

void ShowPosition(XProgress* progress, int position)
{
    if (!progress)
        return;
    const HWND dialog = progress->GetSafeHwnd();
    if (!dialog)
        return;
    if (const HWND bar = ::GetDlgItem(dialog, IDC_XPROGRESS_BAR))
        ::SendMessage(bar, PBM_SETPOS, static_cast<WPARAM>(position));
}

}  // namespace

void SetVarData3Context(VarData3Context* context)
{
    g_context = context;
}

VarData3Context* GetVarData3Context()
{
    return g_context;
}

VarData3::VarData3(int typeCode) : CVarData(typeCode)
{
    pendingUpdates.MakeContainer(JSON_ARRAY);
    pendingInserts.MakeContainer(JSON_ARRAY);
}

// Resets the identity and the reading position but leaves the queues and insertedIds alone, so one
// object can be cleared and refilled between queued inserts without losing the earlier ones.
void VarData3::Init()
{
    CVarData::Init();
    m_localEnded = false;
    uuid.Empty();
    cursor = -1;
    stamp.Clear();
}

void VarData3::Serialize(CVarArchiv& ar)
{
    CVarData::Serialize(ar);
    if (!ar.IsStoring()) {
        // The base does not read these two, so an object reused for several records would
        // otherwise keep the values of the previous one.
        stamp.Clear();
        uuid.Empty();
    }
}

bool VarData3::IsCloudMode() const
{
    return g_context && g_context->IsCloudEnabled();
}

XTable& VarData3::GetTable() const
{
    static XTable none;
    if (!g_context) {
        // Callers get a writable reference to this one shared object, so it is emptied each time
        // before it is handed out.
        none.Reset();
        return none;
    }
    return g_context->GetTables().Find(GetTableName());
}

CString VarData3::NewUuid()
{
    if (g_hashText.IsEmpty())
        g_hashText = Md5Hex(GetComputerNameCached());
    if (g_counter == 0) {
        std::srand(static_cast<unsigned>(CloudTickCount()));
        // Spreads the random start over 0x100000 to 0xF00000: a remainder of 0 gives 0x100000, and
        // 0x7FFF gives 0xE00000 + 0x100000 = 0xF00000. The product reaches about 4.8e11, hence the
        // 64-bit arithmetic.
        g_counter = static_cast<uint32_t>(static_cast<int64_t>(std::rand() % 0x8000) * 0xE00000 / 0x7FFF + 0x100000);
    }
    CDatumZeit now;
    now.SetNowUtc();
    std::tm tm{};
    tm.tm_year = now.GetYear() - 1900;
    tm.tm_mon = now.GetMonth() - 1;
    tm.tm_mday = now.GetDay();
    tm.tm_hour = now.GetHour();
    tm.tm_min = now.GetMinute();
    tm.tm_sec = now.GetSecond();
    tm.tm_isdst = -1;
    const uint32_t time = static_cast<uint32_t>(std::mktime(&tm));
    const uint32_t pid = static_cast<uint32_t>(getpid()) & 0xFFFF;
    // The counter moves before it is used and stays within the three bytes written below. A
    // counter of 0x100000 becomes 0x100001, and the uuid then ends in "100001".
    g_counter = g_counter >= 0xFFFFFF ? 0x100000 : g_counter + 1;

    ByteArray bytes;
    // Highest byte first, so a time of 0x65A1B2C3 starts the uuid with "65a1b2c3".
    for (int shift : {24, 16, 8, 0})
        bytes.Add(static_cast<BYTE>(time >> shift));
    for (int i = 0; i < 3; ++i)
        bytes.Add(static_cast<BYTE>(g_hashText.GetAt(i)));
    bytes.Add(static_cast<BYTE>(pid >> 8));
    bytes.Add(static_cast<BYTE>(pid));
    for (int shift : {16, 8, 0})
        bytes.Add(static_cast<BYTE>(g_counter >> shift));
    CString hex = bytes.ToHex();
    hex.MakeLower();
    return hex;
}

CString VarData3::GetFieldType(const XJsonValue& member) const
{
    switch (member.GetType()) {
    case JSON_INT:
        return member.GetName().CompareNoCase("id") == 0 ? "id" : "int";
    case JSON_STRING:
        // Only the first five letters count, in any case, so a text member named "StampSent" also
        // becomes a timestamp.
        return member.GetName().Left(5).CompareNoCase("stamp") == 0 ? "timestamp" : "text";
    case JSON_BOOL:
    case JSON_AMOUNT:
        return "int";
    default:
        return "text";
    }
}

bool VarData3::FromJson(const XJsonValue& object)
{
    const uint32_t id = ItemId(object);
    SetId(id);
    // The status follows from the id alone; an object without an id yields a record with status 0.
    SetStatus(id != 0 ? 1 : 0);
    stamp.Clear();
    stamp.ParseFixed(object.GetMember("stamp").GetText());
    // A text that is no valid time leaves the stamp empty rather than half filled.
    if (!stamp.IsValid())
        stamp.Clear();
    uuid = object.GetMember("_uuid").GetText();
    return true;
}

bool VarData3::ToJson(XJsonValue& object) const
{
    object.SetMemberInt("id", static_cast<int32_t>(GetId()));
    object.SetMemberString("stamp", stamp.Format());
    object.SetMemberString("_uuid", uuid);
    return true;
}

XTable* VarData3::CreateTable() const
{
    auto* table = new XTable();
    table->name = tableName;
    table->pageSize = pageSize;
    table->notRegistered = notRegistered;
    table->refreshInterval = refreshInterval;
    // The record's own cloud form serves as the pattern: ToJson is run on this object and each
    // member's kind becomes a type name, for example id to "id", stamp to "timestamp" and _uuid to
    // "text". A derived ToJson must therefore write all its members, with their proper kinds, even
    // when the record is empty.
    XJsonValue form;
    form.MakeContainer(JSON_OBJECT);
    ToJson(form);
    table->definition.MakeContainer(JSON_OBJECT);
    for (int i = 0; i < form.GetCount(); ++i) {
        const XJsonValue& member = form.GetAt(i);
        table->definition.SetMemberString(member.GetName(), GetFieldType(member));
    }
    return table;
}

// --- reading ---------------------------------------------------------------

bool VarData3::Load(uint32_t id)
{
    if (!IsCloudMode())
        return GetStore()->LoadRecord(*this, id);
    XTable& table = GetTable();
    table.Refresh(false);
    XJsonValue result;
    // The item goes into a local object first, so a failed search leaves the record's fields as
    // they were.
    if (!table.FindById(id, result, g_context->IsLiveSyncCurrent()))
        return false;
    return FromJson(result);
}

bool VarData3::LoadFresh(uint32_t id)
{
    if (!IsCloudMode())
        return GetStore()->LoadRecord(*this, id);
    XJsonValue result;
    // Passes false whatever the live-sync state, so unlike Load it does not ask for the table's
    // copy to be read first.
    if (!GetTable().FindById(id, result, false))
        return false;
    return FromJson(result);
}

bool VarData3::ReadItemAtCursor(const XTable& table)
{
    return FromJson(table.GetItemAt(cursor));
}

bool VarData3::LocalNext()
{
    // Swallows exactly one call after EndReadLocal. A loop of the form "while ReadNext" thus ends
    // by itself, and the next loop starts from the first record.
    if (m_localEnded) {
        m_localEnded = false;
        return false;
    }
    return CVarData::ReadNext();
}

bool VarData3::ReadNext()
{
    if (!IsCloudMode())
        return LocalNext();
    XTable& table = GetTable();
    // A negative cursor means that no pass is running. The refresh happens only then, not between
    // the items of a pass.
    if (cursor < 0)
        table.Refresh(false);
    ++cursor;
    if (cursor < table.GetItemCount())
        return ReadItemAtCursor(table);
    cursor = -1;
    return false;
}

bool VarData3::ReadNextLocal()
{
    return LocalNext();
}

bool VarData3::ReadNextOf(std::vector<uint32_t>& ids)
{
    if (!IsCloudMode()) {
        // The caller's own list is sorted in place, once per pass. The same list must be passed
        // unchanged until false comes back, because later calls rely on its order.
        if (!IsIterating())
            std::sort(ids.begin(), ids.end());
        while (LocalNext())
            if (ContainsSorted(ids, GetId()))
                return true;
        return false;
    }
    XTable& table = GetTable();
    if (cursor < 0) {
        table.Refresh(false);
        std::sort(ids.begin(), ids.end());
    }
    // Only the id is looked at while skipping; the full conversion by FromJson is done for a hit
    // alone.
    while (++cursor < table.GetItemCount())
        if (ContainsSorted(ids, ItemId(table.GetItemAt(cursor))))
            return ReadItemAtCursor(table);
    cursor = -1;
    return false;
}

bool VarData3::ReadNextMatching(const XJsonValue& filter)
{
    if (!IsCloudMode())
        return ReadNext();
    XTable& table = GetTable();
    if (cursor < 0)
        table.Refresh(false);
    while (++cursor < table.GetItemCount())
        if (MatchesFilter(filter, table.GetItemAt(cursor)))
            return ReadItemAtCursor(table);
    cursor = -1;
    return false;
}

void VarData3::EndRead()
{
    if (!IsCloudMode()) {
        EndReadLocal();
        return;
    }
    // Puts the cursor behind the last item, so the next read fails and resets it. With 5 items the
    // cursor becomes 5, the next call raises it to 6, returns false and sets -1. When no pass is
    // running nothing is changed, or the next loop would end before its first item.
    if (cursor >= 0)
        cursor = GetTable().GetItemCount();
}

void VarData3::EndReadLocal()
{
    // Without this check the end mark would be set with no pass running, and the next loop would
    // stop before its first record.
    if (!IsIterating())
        return;
    EndIteration();
    m_localEnded = true;
}

// The conditions are joined by "and", and an empty filter matches every item. For example, id with
// op 4 and value 10 accepts an item with id 12, since 12 is not less than 10, and refuses one with
// id 9.
bool VarData3::MatchesFilter(const XJsonValue& filter, const XJsonValue& item)
{
    for (int i = 0; i < filter.GetCount(); ++i) {
        const XJsonValue& condition = filter.GetAt(i);
        const int at = item.FindMember(condition.GetName());
        if (at < 0)
            return false;
        const XJsonValue& x = item.GetAt(at);
        const XJsonValue& v = condition.GetMember("value");
        bool holds = false;
        switch (condition.GetMember("op").GetInt()) {
        case 0: holds = x.IsEqual(v); break;
        case 1: holds = x.IsLess(v); break;
        case 2: holds = x.IsGreater(v); break;
        case 3: holds = !x.IsGreater(v); break;
        case 4: holds = !x.IsLess(v); break;
        case 5: holds = !x.IsEqual(v); break;
        default: return false;
        }
        if (!holds)
            return false;
    }
    return true;
}

// --- writing ---------------------------------------------------------------

void VarData3::PrepareWrite()
{
    // The uuid is made once and then kept for the life of the record, while the stamp is renewed
    // at each write.
    if (uuid.IsEmpty())
        uuid = NewUuid();
    stamp.SetNowUtc();
}

bool VarData3::Save()
{
    PrepareWrite();
    if (!BeforeSave())
        return false;
    if (IsCloudMode()) {
        XJsonValue object;
        ToJson(object);
        XTable& table = GetTable();
        const bool ok = changedOnly ? table.UpdateOneChanged(object) : table.UpdateOne(object);
        // The record is read back from the object handed to the table, so anything the table
        // changed in it reaches the fields.
        if (ok)
            FromJson(object);
        return ok;
    }
    if (GetId() != 0)
        return GetStore()->SaveRecord(*this);
    return GetStore()->InsertRecord(*this, true);
}

bool VarData3::InsertNew()
{
    // Dropping id and uuid makes a copy of an existing record a record of its own; Insert then has
    // PrepareWrite create a new uuid.
    SetId(0);
    uuid.Empty();
    return Insert();
}

bool VarData3::Insert()
{
    PrepareWrite();
    if (!BeforeInsert())
        return false;
    if (IsCloudMode()) {
        XJsonValue object;
        ToJson(object);
        if (!GetTable().InsertOne(object))
            return false;
        FromJson(object);
    } else if (!GetStore()->InsertRecord(*this, GetId() == 0)) {
        return false;
    }
    // The id is taken only after the insert, when the record has been read back or stored.
    insertedIds.push_back(GetId());
    return true;
}

bool VarData3::QueueInsert()
{
    if (!IsCloudMode())
        return GetId() != 0 ? Insert() : InsertNew();
    if (!BeforeInsert())
        return false;
    PrepareWrite();
    XJsonValue object;
    ToJson(object);
    pendingInserts.Append(object);
    // With the default batch of 250, 600 queued records are sent at 250 and 500; the last 100 wait
    // for the caller's Flush.
    if (pendingInserts.GetCount() >= batchSize)
        Flush();
    return true;
}

bool VarData3::QueueSave()
{
    if (!IsCloudMode())
        return BeforeSave() && Save();
    if (!BeforeSave())
        return false;
    PrepareWrite();
    XJsonValue object;
    ToJson(object);
    pendingUpdates.Append(object);
    if (pendingUpdates.GetCount() >= batchSize)
        Flush();
    return true;
}

bool VarData3::Delete()
{
    if (!BeforeDelete())
        return false;
    if (GetId() == 0)
        return false;
    if (IsCloudMode())
        return GetTable().DeleteId(GetId());
    // Locally the record is not removed but saved with status 0. It goes straight to the store, so
    // the stamp is not renewed and BeforeSave does not run.
    SetStatus(0);
    return GetStore()->SaveRecord(*this);
}

bool VarData3::QueueDelete()
{
    if (!IsCloudMode())
        return Delete();
    if (!BeforeDelete())
        return false;
    if (GetId() == 0)
        return false;
    pendingDeletes.push_back(GetId());
    if (static_cast<int>(pendingDeletes.size()) > batchSize)
        Flush();
    return true;
}

bool VarData3::Flush()
{
    if (!IsCloudMode()) {
        ClearPending();
        return true;
    }
    XTable& table = GetTable();
    bool ok = true;
    // Deletes go first, then updates, then inserts. Each queue is emptied even when its step was
    // skipped after a failure, so a later Flush does not repeat it.
    if (!pendingDeletes.empty()) {
        ok = table.DeleteIds(pendingDeletes);
        pendingDeletes.clear();
    }
    if (pendingUpdates.GetCount() > 0) {
        if (ok)
            ok = changedOnly ? table.UpdateManyChanged(pendingUpdates) : table.UpdateMany(pendingUpdates);
        pendingUpdates.MakeContainer(JSON_ARRAY);
    }
    if (pendingInserts.GetCount() > 0) {
        if (ok) {
            if (table.InsertMany(pendingInserts)) {
                // The ids are read from the queued objects after the call and before the queue is
                // emptied. insertedIds keeps growing over several flushes.
                for (int i = 0; i < pendingInserts.GetCount(); ++i)
                    insertedIds.push_back(ItemId(pendingInserts.GetAt(i)));
            } else {
                ok = false;
            }
        }
        pendingInserts.MakeContainer(JSON_ARRAY);
    }
    return ok;
}

void VarData3::ClearPending()
{
    pendingInserts.MakeContainer(JSON_ARRAY);
    pendingUpdates.MakeContainer(JSON_ARRAY);
    pendingDeletes.clear();
}

bool VarData3::DeleteAll()
{
    if (IsCloudMode())
        return DeleteAllCloud();
    return GetStore()->DeleteFile();
}

bool VarData3::DeleteAllCloud()
{
    return IsCloudMode() && GetTable().DeleteAll();
}

bool VarData3::ClearLocal()
{
    // Acts on the store in either mode, so in cloud mode the table keeps its records.
    return GetStore()->DeleteFile();
}

bool VarData3::DeleteIds(const std::vector<uint32_t>& ids)
{
    if (IsCloudMode())
        return GetTable().DeleteIds(ids);
    // Each record is loaded into this object, which overwrites its fields, and then passes through
    // Delete with its hook. Ids that cannot be loaded are skipped. The cloud branch sends the
    // whole list at once without calling BeforeDelete.
    for (uint32_t id : ids)
        if (Load(id))
            Delete();
    return true;
}

bool VarData3::GetLocalStats(CloudTableInfo& info)
{
    info.Clear();
    info.valid = 1;
    info.next = static_cast<int32_t>(GetStore()->GetNextId());
    // Reads the store directly, bypassing the cloud mode, and leaves this object holding the data
    // of the records read.
    while (CVarData::ReadNext()) {
        ++info.rows;
        info.size += GetBlockCount() * 256;
        // Keeps the latest stamp. A candidate with a part out of range is cleared again, so the
        // next record's stamp is taken whatever its time.
        if (info.time.IsEmpty() || stamp.IsAfter(info.time)) {
            info.time = stamp;
            const CDatumZeit& t = info.time;
            if (!t.IsEmpty()
                && !(t.GetYear() > 1599 && t.GetYear() <= 3000 && t.GetMonth() >= 1 && t.GetMonth() <= 12
                     && t.GetDay() >= 1 && t.GetDay() <= 31 && t.GetHour() >= 0 && t.GetHour() <= 23
                     && t.GetMinute() >= 0 && t.GetMinute() <= 59 && t.GetSecond() >= 0 && t.GetSecond() <= 59))
                info.time.Clear();
        }
    }
    return true;
}

bool VarData3::UploadLocal(XProgress* progress)
{
    if (!IsCloudMode())
        return false;
    CloudTableInfo info;
    // Counts the records first, because the progress range must be known before the copying
    // starts.
    GetLocalStats(info);
    if (progress) {
        progress->SetText(GetTableName());
        progress->SetRange(info.rows);
    }
    int position = 0;
    // Reads from the store while QueueInsert, being in cloud mode, writes to the table. ReadNext
    // would read the table itself.
    while (ReadNextLocal()) {
        if (progress) {
            if (progress->IsStopRequested()) {
                EndReadLocal();
                ClearPending();
            }
            ShowPosition(progress, ++position);
        }
        QueueInsert();
    }
    Flush();
    return true;
}

bool VarData3::DownloadToLocal(XProgress* progress)
{
    if (!IsCloudMode())
        return false;
    XTable& table = GetTable();
    table.Refresh(true);
    const int n = table.GetItemCount();
    if (progress) {
        progress->SetText(GetTableName());
        progress->SetRange(n);
    }
    for (int i = 0; i < n; ++i) {
        bool last = false;
        if (progress) {
            // The stop request is noted before the record is stored and acted on afterwards, so
            // the current record is still completed.
            last = progress->IsStopRequested();
            ShowPosition(progress, i + 1);
        }
        FromJson(table.GetItemAt(i));
        // Writes to the store directly, since Insert would send the record back to the table and
        // give it a new stamp. The flag is true only for a record without an id.
        GetStore()->InsertRecord(*this, GetId() == 0);
        if (last)
            break;
    }
    return true;
}
