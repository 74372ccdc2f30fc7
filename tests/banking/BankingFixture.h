#pragma once
// A fresh data file with the cash-book accounts and the program's folders in
// a temporary place, for the tests of bank accounts, transactions, imports
// and rules.
#include <fstream>
#include <string>
#include <vector>

#include "../cashbook/CashbookFixture.h"
#include "../foundation/TestFolders.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"

class BankingTest : public CashbookTest {
protected:
    void SetUp() override
    {
        CashbookTest::SetUp();
        m_answer = 1;
    }

    /// A stored bank account of kind \p art booked on account 1200.
    CBankingKonto AddBankKonto(int art, const char* name = "Girokonto")
    {
        CBankingKonto k;
        k.m_art = art;
        k.SetBezeichnung(name);
        k.m_buchungskonto = 1200;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
        return k;
    }

    /// A stored transaction of account \p kontoId.
    CBankingItem AddItem(DWORD kontoId, const CDatum& datum, int32_t betrag, const char* name,
                         const char* verwendung, int quelle = CBankingItem::QUELLE_CSV)
    {
        CBankingItem t;
        t.m_kontoId = static_cast<int32_t>(kontoId);
        t.m_quelle = quelle;
        t.m_datum = datum;
        t.m_betrag = betrag;
        t.m_waehrung = "EUR";
        t.m_name = name;
        t.m_verwendung = verwendung;
        EXPECT_TRUE(GetMainStore().InsertRecord(t, true));
        return t;
    }

    /// Every stored record of type \p T, in storage order.
    template <typename T>
    std::vector<T> All()
    {
        std::vector<T> out;
        T r;
        while (r.ReadNext())
            out.push_back(r);
        return out;
    }

    /// Writes \p bytes to a file in the test folder; its path.
    CString WriteFile(const char* name, const std::string& bytes)
    {
        const CString path = m_folders.Path(name);
        std::ofstream(path.GetString(), std::ios::binary) << bytes;
        return path;
    }

    TestFolders m_folders;
};
