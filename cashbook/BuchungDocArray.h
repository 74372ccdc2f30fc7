#pragma once
// BuchungDocArray: the bookings still waiting for a document, by amount,
// so that a received document finds the booking it belongs to.
#include <vector>

#include "foundation/Datum.h"
#include "platform/ClassVector.h"
#include "platform/WinTypes.h"

struct BuchungDocItem {
    DWORD m_id = 0;        // record id of the booking
    CDatum m_datum;        // its date
    int32_t m_betrag = 0;  // its absolute amount in hundredths
    int64_t GetId() const { return m_id; }
};

class BuchungDocArray : public ClassVector<BuchungDocItem> {
public:
    /// Appends an item; its index.
    int Add(DWORD id, const CDatum& datum, int32_t betrag);
    /// Index of the booking of amount \p betrag dated on or after \p datum:
    /// of the items with that amount, the earliest such date. -1 when none.
    /// The first call orders the items; items added later are not indexed.
    int FindByBuchung(int32_t betrag, const CDatum& datum);

private:
    std::vector<int32_t> m_amounts;  // ascending amounts of the ordered items
};
