/*
 * Finds compiled-in resources by id in the registered tables. Each typed lookup tells FindById
 * which list and count members to use, so one search serves all resource kinds. Registration and
 * lookup share one registry under its mutex. Dialogs, menus and accelerators come back as pointers
 * into the tables, which must therefore outlive their users.
 */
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

// Searches the tables, the latest registered first, under the registry's
// lock; the tables themselves are constant data.
template <class T>
const T* FindById(UINT id, const T* ResourceTable::*list, int ResourceTable::*count)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    // The program's table joins at the front on the first lookup. As the search runs backwards,
    // tables registered before that moment still take precedence over it.
    if (std::find(r.tables.begin(), r.tables.end(), &g_tarvelioResources) == r.tables.end())
        r.tables.insert(r.tables.begin(), &g_tarvelioResources);
    for (auto it = r.tables.rbegin(); it != r.tables.rend(); ++it) {
        const ResourceTable* t = *it;
        const T* first = t->*list;
        if (!first)
            continue;
        const T* end = first + t->*count;
        // Needs the list sorted by id. With ids 10, 20, 30 a search for 25 stops at 30, which is
        // no match, and the next table is tried.
        const T* hit = std::lower_bound(first, end, id, [](const T& e, unsigned want) { return e.id < want; });
        if (hit != end && hit->id == id)
            return hit;
    }
    return nullptr;
}

} // namespace

void RegisterResourceTable(const ResourceTable* table)
{
    Registry& r = GetRegistry();
    std::lock_guard guard(r.lock);
    // A repeated registration keeps the table's first place in the order.
    if (table && std::find(r.tables.begin(), r.tables.end(), table) == r.tables.end())
        r.tables.push_back(table);
}

bool LoadResourceString(UINT id, CString& out)
{
    const ResString* hit = FindById(id, &ResourceTable::strings, &ResourceTable::stringCount);
    if (!hit) {
        out.Empty();
        return false;
    }
    out = CString(hit->text, hit->length);
    return true;
}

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
