#include "fints/FinUmsatz.h"

#include <new>

void FinUmsatzArray::Init()
{
    balance = 0;
    count = 0;
    records.reset();
}

bool FinUmsatzArray::Resize(int n)
{
    records.reset();
    count = 0;
    if (n <= 0)
        return true;
    try {
        records = std::make_unique<FinUmsatz[]>(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    count = n;
    return true;
}
