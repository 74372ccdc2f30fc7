#include "cloud/XTable.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "foundation/ByteArray.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

namespace {

XDriveRequests* g_drive = nullptr;

/// The client offline, or none at all: the copy is all there is.
bool IsOffline()
{
    return !g_drive || g_drive->IsOffline();
}

/// The id text of an item: its member "id" as text.
CString IdText(const XJsonValue& item)
{
    return item.GetMember("id").ToString();
}

/// The member "id" as a number (a text member read as a decimal number).
uint32_t IdNumber(const XJsonValue& item)
{
    return static_cast<uint32_t>(item.GetMember("id").GetInt());
}

bool Contains(const std::vector<uint32_t>& sorted, uint32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

/// Removes the child at \p index of an array or object.
void RemoveChildAt(XJsonValue& container, int index)
{
    // The children belong to the container; GetChildren only hands them out read-only.
    if (const XJsonArray* children = container.GetChildren())
        const_cast<XJsonArray*>(children)->RemoveAt(index);
}

/// Sets "stamp" to "now()" when the item has that member (the server puts
/// its own time in).
void SetStamp(XJsonValue& item)
{
    if (item.HasMember("stamp"))
        item.GetMember("stamp").SetString("now()");
}

}  // namespace

void SetDriveRequests(XDriveRequests* client)
{
    g_drive = client;
}

XDriveRequests* GetDriveRequests()
{
    return g_drive;
}

uint32_t CloudTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CloudTableInfo::Parse(const XJsonValue& s)
{
    rows = s.GetMember("rows").GetInt();
    size = s.GetMember("size").GetInt();
    next = s.GetMember("next").GetInt();
    time.Clear();
    time.Parse(s.GetMember("time").ToString());
    valid = 1;
}

// --- table -----------------------------------------------------------------

XTable::XTable()
{
    Reset();
}

void XTable::Reset()
{
    status.Clear();
    dirty = loaded = false;
    nextRefresh = 0;
    refreshInterval = 60000;
    name.Empty();
    definition.Clear();
    serverTime.Clear();
    pageSize = 0;
    notRegistered = false;
    ClearItems();
}

void XTable::UpdateItem(const XJsonValue& item)
{
    if (item.GetCount() == 0)
        return;
    if (!Lock())
        return;
    dirty = true;
    const CString id = IdText(item);
    const int at = items.FindMember(id);
    if (at >= 0) {
        XJsonValue& stored = items.GetAt(at);
        stored = item;
        stored.SetName(id);
    } else {
        items.SetMember(id, item);
    }
    mutex.unlock();
}

void XTable::PutItems(XJsonValue list, bool appendOnly)
{
    if (list.GetCount() == 0)
        return;
    if (!Lock())
        return;
    if (list.GetCount() == 1) {
        mutex.unlock();
        UpdateItem(list.HasMember("id") ? list : list.GetAt(0));
        return;
    }
    if (items.GetCount() > 0 && !appendOnly) {
        std::vector<uint32_t> stored;
        stored.reserve(items.GetCount());
        for (int i = 0; i < items.GetCount(); ++i)
            stored.push_back(IdNumber(items.GetAt(i)));
        for (int i = 0; i < list.GetCount(); ++i) {
            XJsonValue& element = list.GetAt(i);
            const CString id = IdText(element);
            const uint32_t number = static_cast<uint32_t>(atol(id));
            const auto found = std::find(stored.begin(), stored.end(), number);
            if (found != stored.end()) {
                XJsonValue& target = items.GetAt(static_cast<int>(found - stored.begin()));
                target = std::move(element);
                target.SetName(id);
            } else {
                items.SetMember(id, std::move(element));
            }
        }
    } else {
        for (int i = 0; i < list.GetCount(); ++i) {
            XJsonValue& element = list.GetAt(i);
            const CString id = IdText(element);
            items.SetMember(id, std::move(element));
        }
    }
    dirty = true;
    mutex.unlock();
}

void XTable::RemoveItems(const XJsonValue& ids)
{
    if (ids.GetCount() == 0)
        return;
    if (!Lock())
        return;
    std::vector<uint32_t> numbers;
    for (int i = 0; i < ids.GetCount(); ++i)
        numbers.push_back(static_cast<uint32_t>(ids.GetAt(i).GetInt()));
    std::sort(numbers.begin(), numbers.end());
    int removed = 0;
    for (int i = items.GetCount() - 1; i >= 0 && removed < static_cast<int>(numbers.size()); --i) {
        if (Contains(numbers, static_cast<uint32_t>(atol(items.GetAt(i).GetName())))) {
            RemoveChildAt(items, i);
            ++removed;
        }
    }
    if (removed > 0)
        dirty = true;
    mutex.unlock();
}

void XTable::KeepOnly(std::vector<uint32_t>& ids)
{
    std::stable_sort(ids.begin(), ids.end());
    if (!Lock())
        return;
    const int before = items.GetCount();
    for (int i = items.GetCount() - 1; i >= 0; --i)
        if (!Contains(ids, IdNumber(items.GetAt(i))))
            RemoveChildAt(items, i);
    if (items.GetCount() != before)
        dirty = true;
    mutex.unlock();
}

void XTable::ClearItems()
{
    if (!Lock())
        return;
    if (items.GetCount() > 0 && !items.IsInvalid())
        items.DeleteChildren();
    mutex.unlock();
}

XJsonValue XTable::ChangedSinceQuery() const
{
    XJsonValue query;
    query.MakeContainer(JSON_OBJECT);
    if (!serverTime.IsEmpty() && items.GetCount() > 0) {
        XJsonValue gte;
        gte.SetMemberString("gte", serverTime.Format());
        XJsonValue stamp;
        stamp.SetMember("stamp", gte);
        query.SetMember("q", stamp);
    }
    return query;
}

bool XTable::Refresh(bool force)
{
    if (!loaded)
        return false;
    if (IsOffline())
        return true;
    if (!force && static_cast<int32_t>(nextRefresh - CloudTickCount()) > 0)
        return true;
    if (static_cast<uint32_t>(status.size) > 100000000u)
        return RefreshPaged();
    XJsonValue result = ChangedSinceQuery();
    if (!g_drive->QueryItems(name, result, pageSize, nullptr))
        return false;
    serverTime.Clear();
    serverTime.Parse(result.GetMember("now").ToString());
    PutItems(std::move(result.GetMember("items")), false);
    if (GetItemCount() != result.GetMember("rows").GetInt())
        SyncIds();
    nextRefresh = CloudTickCount() + static_cast<uint32_t>(refreshInterval);
    return true;
}

bool XTable::RefreshPaged()
{
    if (!loaded)
        return false;
    if (IsOffline())
        return true;
    // The pages are read as one query, within its bounds, and put only
    // when the last has come: a query refused for its size, or one whose
    // later page failed, leaves the copy as it was.
    XJsonValue result = ChangedSinceQuery();
    if (!g_drive->QueryItems(name, result, pageSize, nullptr))
        return false;
    serverTime.Clear();
    serverTime.Parse(result.GetMember("now").ToString());
    XJsonValue& fetched = result.GetMember("items");
    const int count = fetched.GetCount();
    // Merged: live changes may have come in meanwhile. An empty table
    // takes the items as they come.
    PutItems(std::move(fetched), false);
    if (count != GetItemCount())
        SyncIds();
    nextRefresh = CloudTickCount() + static_cast<uint32_t>(refreshInterval);
    return true;
}

bool XTable::SyncIds()
{
    if (!loaded)
        return false;
    if (IsOffline())
        return true;
    XJsonValue result;
    result.MakeContainer(JSON_OBJECT);
    if (!g_drive->QueryItems(name, result, 0, "id"))
        return false;
    const XJsonValue& got = result.GetMember("items");
    std::vector<uint32_t> ids;
    for (int i = 0; i < got.GetCount(); ++i)
        ids.push_back(IdNumber(got.GetAt(i)));
    KeepOnly(ids);
    if (GetItemCount() == static_cast<int>(ids.size()))
        return true;
    return ReloadAll();
}

bool XTable::ReloadAll()
{
    if (!loaded)
        return false;
    if (IsOffline())
        return true;
    XJsonValue result;
    result.MakeContainer(JSON_OBJECT);
    if (!g_drive->QueryItems(name, result, pageSize, nullptr))
        return false;
    serverTime.Clear();
    serverTime.Parse(result.GetMember("now").ToString());
    ClearItems();
    PutItems(std::move(result.GetMember("items")), false);
    return true;
}

bool XTable::FindById(uint32_t id, XJsonValue& result, bool localFirst)
{
    CString idText;
    idText.Format("%u", id);
    if (localFirst || IsOffline()) {
        const int at = items.FindMember(idText);
        if (at >= 0) {
            result = items.GetAt(at);
            return true;
        }
    }
    if (!IsOffline() && g_drive->GetItem(name, id, result)) {
        UpdateItem(result);
        return true;
    }
    return false;
}

CString XTable::GetCachePath() const
{
    return GetDataFile(name + ".bson");
}

bool XTable::LoadCache()
{
    ClearItems();
    dirty = false;
    loaded = true;
    serverTime.Clear();
    const CString path = GetCachePath();
    std::FILE* file = OpenFileAnsi(path, "rb");
    if (!file)
        return true;
    ByteArray bytes;
    const bool read = bytes.ReadFile(file);
    std::fclose(file);
    if (!read)
        return true;
    XJsonValue cache;
    if (bytes.GetSize() > 0 && !cache.FromBson(bytes)) {
        DeleteFileQuiet(path);
        if (g_drive)
            g_drive->WriteLog("-- " + name + ".bson deleted / invalid json format");
        return false;
    }
    serverTime.Parse(cache.GetMember("time").ToString());
    if (cache.HasMember("items") && Lock()) {
        items = cache.GetMember("items");
        items.SetName("");
        mutex.unlock();
    }
    return true;
}

bool XTable::WriteCache()
{
    if (name.IsEmpty())
        return false;
    XJsonValue cache;
    cache.SetMemberString("time", serverTime.IsEmpty() ? CString() : serverTime.Format());
    if (!Lock())
        return false;
    XJsonValue& copy = cache.SetMember("items", items);
    if (copy.GetType() != JSON_OBJECT)
        copy.MakeContainer(JSON_OBJECT);
    mutex.unlock();
    ByteArray bytes;
    cache.WriteBson(bytes);
    std::string content(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
    if (!WriteFileAtomic(GetCachePath(), content))
        return false;
    dirty = false;
    return true;
}

// --- writes ------------------------------------------------------------------

bool XTable::WriteItems(XJsonValue& item, bool insert)
{
    if (IsOffline())
        return false;
    SetStamp(item);
    XJsonValue sent;
    sent.MakeContainer(JSON_ARRAY);
    sent.Append(item);
    const bool ok = insert ? g_drive->InsertItems(name, sent) : g_drive->UpdateItems(name, sent);
    if (!ok || sent.GetCount() == 0)
        return false;
    UpdateItem(sent.GetAt(0));
    const CString ownName = item.GetName();
    item = sent.GetAt(0);
    item.SetName(ownName);
    return true;
}

bool XTable::WriteMany(XJsonValue& list, bool insert)
{
    if (IsOffline())
        return false;
    for (int i = 0; i < list.GetCount(); ++i)
        SetStamp(list.GetAt(i));
    const int before = list.GetCount();
    const bool ok = insert ? g_drive->InsertItems(name, list) : g_drive->UpdateItems(name, list);
    if (!ok || list.GetCount() < before)
        return false;
    PutItems(list, false);
    return true;
}

bool XTable::InsertOne(XJsonValue& item) { return WriteItems(item, true); }
bool XTable::UpdateOne(XJsonValue& item) { return WriteItems(item, false); }
bool XTable::InsertMany(XJsonValue& list) { return WriteMany(list, true); }
bool XTable::UpdateMany(XJsonValue& list) { return WriteMany(list, false); }

bool XTable::UpdateOneChanged(XJsonValue& item)
{
    XJsonValue sent;
    sent.MakeContainer(JSON_ARRAY);
    sent.Append(item);
    if (!UpdateManyChanged(sent))
        return false;
    const CString ownName = item.GetName();
    item = sent.GetAt(0);
    item.SetName(ownName);
    return true;
}

bool XTable::UpdateManyChanged(XJsonValue& list)
{
    if (IsOffline())
        return false;
    if (!Lock())
        return false;
    XJsonValue copies;
    copies.MakeContainer(JSON_ARRAY);
    for (int i = 0; i < list.GetCount(); ++i) {
        XJsonValue& copy = copies.Append(list.GetAt(i));
        SetStamp(copy);
        const int at = items.FindMember(IdText(copy));
        if (at < 0)
            continue;
        CStringArray same;
        copy.CollectEqualMembers(items.GetAt(at), same);
        CStringArray unchanged;
        for (const CString& member : same)
            if (member != "id" && member != "stamp")
                unchanged.Add(member);
        copy.RemoveMembers(unchanged);
    }
    mutex.unlock();
    const int before = copies.GetCount();
    if (!g_drive->UpdateItems(name, copies))
        return false;
    if (copies.GetCount() < before)
        return false;
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetAt(i).MergeMembers(copies.GetAt(i));
    PutItems(list, false);
    return true;
}

bool XTable::DeleteIds(std::vector<uint32_t> ids)
{
    if (IsOffline())
        return false;
    XJsonValue array;
    array.MakeContainer(JSON_ARRAY);
    for (uint32_t id : ids)
        array.AppendInt(static_cast<int32_t>(id));
    if (!g_drive->DeleteItems(name, array))
        return false;
    RemoveItems(array);
    return true;
}

bool XTable::DeleteId(uint32_t id)
{
    return DeleteIds({id});
}

bool XTable::DeleteAll()
{
    if (IsOffline())
        return false;
    if (!g_drive->DeleteItem(name))
        return false;
    ClearItems();
    return true;
}

bool XTable::ApplyChange(const XJsonValue& change)
{
    CString op = change.GetMember("op").ToString();
    op.MakeLower();
    if (op == "delete") {
        const XJsonValue& ids = change.GetMember("ids");
        if (ids.GetCount() > 0)
            RemoveItems(ids);
        else
            ClearItems();
        return true;
    }
    if (op == "update" || op == "insert") {
        PutItems(change.GetMember("items"), false);
        return true;
    }
    return false;
}

// --- list --------------------------------------------------------------------

int XTableArray::Add(std::unique_ptr<XTable> table)
{
    m_tables.push_back(std::move(table));
    return GetSize() - 1;
}

XTable& XTableArray::GetAt(int index)
{
    return index >= 0 && index < GetSize() ? *m_tables[index] : m_fallback;
}

int XTableArray::IndexOf(const char* name) const
{
    for (int i = GetSize() - 1; i >= 0; --i)
        if (m_tables[i]->name == name)
            return i;
    return -1;
}

XTable& XTableArray::Find(const char* name)
{
    const int at = IndexOf(name);
    if (at >= 0)
        return *m_tables[at];
    m_fallback.Reset();
    return m_fallback;
}

bool XTableArray::LoadAll()
{
    XJsonValue definitions;
    definitions.MakeContainer(JSON_OBJECT);
    for (auto& table : m_tables) {
        if (!table->notRegistered)
            definitions.SetMember(table->name, table->definition);
        table->LoadCache();
    }
    if (IsOffline())
        return true;
    if (definitions.GetCount() > 0 && !g_drive->CreateTables(definitions))
        return false;
    for (auto& table : m_tables) {
        table->status.Clear();
        const XJsonValue& answer = definitions.GetMember(table->name);
        if (answer.HasMember("status"))
            table->status.Parse(answer.GetMember("status"));
        const CloudTableInfo& s = table->status;
        if (table->GetItemCount() == s.rows
            && (s.rows == 0 || (!s.time.IsEmpty() && !table->serverTime.IsEmpty() && table->serverTime.IsNotBefore(s.time))))
            table->nextRefresh = CloudTickCount() + static_cast<uint32_t>(table->refreshInterval);
    }
    return true;
}

bool XTableArray::ApplyChange(const XJsonValue& message)
{
    const CString tableName = message.GetMember("class").ToString();
    if (tableName.IsEmpty())
        return false;
    const int at = IndexOf(tableName);
    return at >= 0 && m_tables[at]->ApplyChange(message);
}

bool XTableArray::WriteCaches()
{
    bool ok = true;
    for (auto& table : m_tables)
        if (table->loaded && !table->WriteCache())
            ok = false;
    return ok;
}
