#pragma once
// CBuchungArray: the bookings a report collects, as owned copies of their
// view from one account.
#include "cashbook/Buchung.h"
#include "platform/UniArrays.h"

class CBuchungArray : public Uni::BasicClassArrayT<CBuchungInfo> {
public:
    /// Appends a copy of \p info. False, the list unchanged, when memory
    /// runs out.
    bool AddCopy(const CBuchungInfo& info);
    /// Orders by date (year, month, day); bookings of one day keep their order.
    void SortByDatum();
};

/// Compares the dates of two bookings: < 0, 0 or > 0.
int CompareBuchungInfoDatum(const CBuchungInfo& a, const CBuchungInfo& b);
