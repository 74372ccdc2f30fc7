/*
 * Walks the stored transactions and stops at the first unbooked one that is dated in time and
 * whose account is among the existing ids.
 */
#include "banking/OffeneUmsaetze.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "foundation/MyArrays.h"

bool HasNoOpenUmsaetzeUntil(const CDatum& datum)
{
    if (datum.GetStoredDay() <= 0)
        return true;
    // Transactions of a deleted bank account can no longer be booked.
    CMyDWordArray konten;
    CBankingKonto konto;
    while (konto.ReadNext())
        konten.Add(konto.GetId());
    CBankingItem t;
    while (t.ReadNext()) {
        if (!t.IsGebucht() && konten.Find(static_cast<DWORD>(t.m_kontoId)) >= 0 && t.m_datum.IsNotAfter(datum)) {
            // Needed because the return leaves before ReadNext has reached its end.
            t.EndIteration();
            return false;
        }
    }
    return true;
}
