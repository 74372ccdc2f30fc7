/*
 * Collects bookings and finds one by amount and date. The first search on a filled list sorts the
 * items and builds m_amounts in step with them, so every Add belongs before it.
 */
#include "cashbook/BuchungDocArray.h"

#include <algorithm>
#include <cstdlib>

int BuchungDocArray::Add(DWORD id, const CDatum& datum, int32_t betrag)
{
    auto item = std::make_unique<BuchungDocItem>();
    item->m_id = id;
    item->m_datum = datum;
    // The sign is dropped here but not in FindByBuchung, which needs a non-negative amount to
    // match.
    item->m_betrag = std::abs(betrag);
    return ClassVector<BuchungDocItem>::Add(std::move(item));
}

int BuchungDocArray::FindByBuchung(int32_t betrag, const CDatum& datum)
{
    if (IsEmpty())
        return -1;
    if (m_amounts.empty()) {
        Sort([](const BuchungDocItem& a, const BuchungDocItem& b) {
            if (a.m_betrag != b.m_betrag)
                return a.m_betrag < b.m_betrag;
            return a.m_datum.IsBefore(b.m_datum);
        });
        for (int i = 0; i < GetSize(); ++i)
            m_amounts.push_back(GetAt(i).m_betrag);
    }
    const auto it = std::lower_bound(m_amounts.begin(), m_amounts.end(), betrag);
    // Dates ascend within one amount, so the first one not before datum is the earliest.
    for (auto i = it - m_amounts.begin(); i < static_cast<long>(m_amounts.size()) && m_amounts[i] == betrag; ++i)
        if (!GetAt(static_cast<int>(i)).m_datum.IsBefore(datum))
            return static_cast<int>(i);
    return -1;
}
