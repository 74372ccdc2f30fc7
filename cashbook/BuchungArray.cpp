/*
 * Gathers a report's bookings as owned copies and orders them by date through
 * CompareBuchungInfoDatum.
 */
#include "cashbook/BuchungArray.h"

#include <new>

bool CBuchungArray::AddCopy(const CBuchungInfo& info)
{
    try {
        m_items.push_back(std::make_unique<CBuchungInfo>(info));
    } catch (const std::bad_alloc&) {
        // Copying and appending share the try block, so running out of memory in either ends here.
        return false;
    }
    return true;
}

void CBuchungArray::SortByDatum()
{
    Sort([](const CBuchungInfo& a, const CBuchungInfo& b) { return CompareBuchungInfoDatum(a, b) < 0; });
}

int CompareBuchungInfoDatum(const CBuchungInfo& a, const CBuchungInfo& b)
{
    if (a.m_datum.IsBefore(b.m_datum))
        return -1;
    return a.m_datum.IsAfter(b.m_datum) ? 1 : 0;
}
