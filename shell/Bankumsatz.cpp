/*
 * Loads one bank transaction by id for its name and purpose. Id 0 is refused without a read, and
 * on failure both strings stay as they were.
 */
#include "shell/Bankumsatz.h"

#include "banking/BankingItem.h"
#include "store/VarBase.h"

bool ReadBankumsatz(DWORD umsatzId, CString& name, CString& zweck)
{
    CBankingItem t;
    if (umsatzId == 0 || !GetMainStore().LoadRecord(t, umsatzId))
        return false;
    name = t.GetName();
    zweck = t.GetVerwendung();
    return true;
}
