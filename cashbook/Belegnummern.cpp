/*
 * Finds and assigns receipt numbers by scanning the stored bookings with ReadNext. The scans share
 * one test, IsInBelegScope, and read the mode from the option table once, before they start.
 * Nothing is reserved: a number counts as used only when a stored booking carries it.
 * ExtractBelegNummer stands apart and works on its text alone.
 */
#include "cashbook/Belegnummern.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cashbook/Buchung.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

bool IsInBelegScope(const CBuchung& c, int32_t finanzkonto, const CDatum& datum, DWORD id, int32_t modus)
{
    if (c.m_belegnummer <= 0 || c.GetId() == id)
        return false;
    // The account may stand on either side of the booking, so a transfer between two finance
    // accounts counts in the scope of both.
    if (c.m_finanzkonto != finanzkonto && c.m_gegenkonto != finanzkonto)
        return false;
    switch (modus) {
    case 0:
        return true;
    case 1:
        return c.m_datum.GetYear() == datum.GetYear();
    case 2:
        return c.m_datum.GetYear() == datum.GetYear() && c.m_datum.GetMonth() == datum.GetMonth();
    default:
        return false;
    }
}

void CollectBelege(int32_t finanzkonto, const CDatum& datum, DWORD id, CDWordArray& belege)
{
    // Emptied before the date check, so an undated booking does not leave the caller's old numbers
    // behind.
    belege.RemoveAll();
    if (!datum.IsSet())
        return;
    const int32_t modus = GetOptionTable().GetBelegModus();
    CBuchung c;
    while (c.ReadNext())
        if (IsInBelegScope(c, finanzkonto, datum, id, modus))
            belege.Add(static_cast<DWORD>(c.m_belegnummer));
}

int32_t GetNextBelegnummer(int32_t finanzkonto, const CDatum& datum, DWORD id)
{
    CDWordArray belege;
    CollectBelege(finanzkonto, datum, id, belege);
    // Gaps are not filled: 1, 2 and 5 in the scope give 6.
    int32_t next = 1;
    for (int i = 0; i < belege.GetSize(); ++i)
        if (static_cast<int32_t>(belege.GetAt(i)) >= next)
            next = static_cast<int32_t>(belege.GetAt(i)) + 1;
    return next;
}

// Keeps the booking's own number if the scope has it free, else takes the highest plus one: with
// 3, 5 and 9 in use, 4 stays 4 and 5 becomes 10. False only without a date. Only the object
// changes; storing it is up to the caller.
bool CBuchung::AssignFreeBeleg()
{
    if (!m_datum.IsSet())
        return false;
    const int32_t modus = GetOptionTable().GetBelegModus();
    if (m_belegnummer < 1)
        m_belegnummer = 1;
    bool used = false;
    int32_t highest = 0;
    CBuchung c;
    while (c.ReadNext()) {
        if (!IsInBelegScope(c, m_finanzkonto, m_datum, GetId(), modus))
            continue;
        used = used || c.m_belegnummer == m_belegnummer;
        highest = std::max(highest, c.m_belegnummer);
    }
    if (used)
        m_belegnummer = highest + 1;
    return true;
}

int RenumberFollowingBelege(DWORD id)
{
    CVarBase& store = GetMainStore();
    CBuchung b;
    if (!store.LoadRecord(b, id) || b.m_belegnummer == 0)
        return 0;
    const int32_t modus = GetOptionTable().GetBelegModus();
    // The ids first: saving inside the iteration would write under its cache.
    std::vector<DWORD> ids;
    CBuchung c;
    // The booking itself is left out by its id. If it has 7 and others have 7 and 8, those become
    // 8 and 9.
    while (c.ReadNext())
        if (IsInBelegScope(c, b.m_finanzkonto, b.m_datum, b.GetId(), modus) && c.m_belegnummer >= b.m_belegnummer)
            ids.push_back(c.GetId());
    int count = 0;
    for (DWORD cid : ids) {
        if (!store.LoadRecord(c, cid))
            continue;
        ++c.m_belegnummer;
        store.SaveRecord(c);  // a failed save keeps the stored number
        ++count;
    }
    return count;
}

int32_t ExtractBelegNummer(const CString& text)
{
    // Blanks go first, so "PMR 612 345" is read as pmr612345 and gives 612345.
    CString t;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char ch = text.GetAt(i);
        if (ch != ' ' && ch != '\r' && ch != '\n')
            t += ch;
    }
    t.MakeLower();
    const int n = t.GetLength();

    CString digits;
    const int marker = t.Find("pmr");
    if (marker >= 0)
        for (int i = marker + 3; i < n && digits.GetLength() < 6 && t[i] >= '0' && t[i] <= '9'; ++i)
            digits += t[i];
    if (digits.GetLength() != 6) {
        digits.Empty();
        int i = 0;
        while (i < n && digits.GetLength() < 6) {
            // In "rg31/412345" the run 31 breaks at the slash and is dropped, then 412345 is
            // taken.
            while (i < n && (t[i] < '2' || t[i] > '5'))
                ++i;
            digits.Empty();
            while (i < n && digits.GetLength() < 6 && t[i] >= '0' && t[i] <= '9')
                digits += t[i++];
            if (digits.GetLength() < 6 && i < n)
                digits.Empty();  // a short run broken by a non-digit
        }
    }
    const int32_t number = digits.IsEmpty() ? 0 : std::atoi(digits);
    return number >= 220000 && number <= 799999 ? number : 0;
}
