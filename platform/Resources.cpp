#include "platform/Resources.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/ResourceData.h"

namespace {

struct Registry {
    std::mutex lock;
    std::vector<const ResourceTable*> tables;
};

Registry& GetRegistry()
{
    static Registry r;
    return r;
}

std::vector<const ResourceTable*> Tables()
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    if (r.tables.empty() || std::find(r.tables.begin(), r.tables.end(), &g_tarvelioResources) == r.tables.end())
        r.tables.insert(r.tables.begin(), &g_tarvelioResources);
    return r.tables;
}

} // namespace

void RegisterResourceTable(const ResourceTable* table)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    if (table && std::find(r.tables.begin(), r.tables.end(), table) == r.tables.end())
        r.tables.push_back(table);
}

bool LoadResourceString(UINT id, CString& out)
{
    const auto tables = Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const ResourceTable* t = *it;
        const ResString* end = t->strings + t->stringCount;
        const ResString* hit = std::lower_bound(t->strings, end, id,
            [](const ResString& s, unsigned want) { return s.id < want; });
        if (hit != end && hit->id == id) {
            out = CString(hit->text, hit->length);
            return true;
        }
    }
    out.Empty();
    return false;
}

namespace {

template <class T>
const T* FindById(UINT id, const T* ResourceTable::*list, int ResourceTable::*count)
{
    const auto tables = Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const ResourceTable* t = *it;
        const T* first = t->*list;
        const T* end = first + t->*count;
        const T* hit = std::lower_bound(first, end, id, [](const T& r, unsigned want) { return r.id < want; });
        if (first && hit != end && hit->id == id)
            return hit;
    }
    return nullptr;
}

} // namespace

const DialogResource* FindDialogResource(UINT id)
{
    return FindById(id, &ResourceTable::dialogs, &ResourceTable::dialogCount);
}

const MenuResource* FindMenuResource(UINT id)
{
    return FindById(id, &ResourceTable::menus, &ResourceTable::menuCount);
}

ResourceBytes FindBitmapResource(UINT id)
{
    const BitmapResource* b = FindById(id, &ResourceTable::bitmaps, &ResourceTable::bitmapCount);
    return b ? ResourceBytes{b->data, b->size} : ResourceBytes{};
}

HACCEL LoadAccelerators(UINT id)
{
    return FindById(id, &ResourceTable::accelerators, &ResourceTable::acceleratorCount);
}
