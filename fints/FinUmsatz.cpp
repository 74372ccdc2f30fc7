/*
 * Empties, sizes and fills the record array of a statement fetch, with count kept equal to the
 * number of records.
 */
#include "fints/FinUmsatz.h"

#include <new>
#include <utility>

void FinUmsatzArray::Init()
{
    balance = 0;
    count = 0;
    records = std::vector<FinUmsatz>();
    mt940 = std::string();
    mt940Seiten.clear();
    camt.clear();
}

bool FinUmsatzArray::Resize(int n)
{
    // Drops the old storage before the new one is requested, so the two never take up memory
    // together.
    records = std::vector<FinUmsatz>();
    count = 0;
    if (n <= 0)
        return true;
    try {
        records.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        records = std::vector<FinUmsatz>();
        return false;
    }
    count = n;
    return true;
}

void FinUmsatzArray::Take(std::vector<FinUmsatz>& taken)
{
    records = std::move(taken);
    taken = std::vector<FinUmsatz>();
    count = static_cast<int32_t>(records.size());
}
