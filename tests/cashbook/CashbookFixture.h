/*
 * Tests inherit a store that already holds four accounts and add their own accounts and bookings
 * with the helpers. SetUp first lets the base class prepare the store, then redirects messages
 * into this object's members; TearDown undoes the two in reverse order.
 */
#pragma once
// A fresh data file with a few accounts for the cash-book tests, every
// message recorded and answered with m_answer.
#include <vector>

#include "../store/MainStoreFixture.h"
#include "cashbook/Buchung.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "store/Konto.h"
#include "store/OptionTable.h"

class CashbookTest : public MainStoreTest {
protected:
    void SetUp() override
    {
        MainStoreTest::SetUp();
        GetWaehrung("EUR");
        GetDecimalMark(",");
        // The lambda captures this, so the old handler has to be back in place before the fixture
        // is destroyed.
        m_oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            m_messages.push_back(html);
            return m_answer;
        });
        GetOptionTable().SetInt(4, 1000);
        AddKonto(1000, 0, "Kasse");
        AddKonto(1200, 0, "Bank");
        // Rates count hundredths of a percent: 1900 is 19,00 %.
        AddKonto(8400, 1, "Erloese", 1900);
        AddKonto(4400, 2, "Wareneingang", 1900);
        // The accounts went straight into the store, so the directory is read again afterwards.
        GetKontenVerzeichnis().Reload();
    }
    void TearDown() override
    {
        SetHtmlMessageHandler(m_oldHandler);
        MainStoreTest::TearDown();
    }

    CKonto AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz = 0)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = satz;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
        return k;
    }

    DWORD AddBuchung(const CDatum& datum, int32_t fin, int32_t other, int32_t betrag, int32_t beleg = 0,
                     const char* text = "")
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = fin;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_text = text;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        // The id is read after the insert, so Load can fetch the booking with it.
        return b.GetId();
    }

    CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }

    std::vector<CString> m_messages;
    int m_answer = 1;  // IDOK
    HtmlMessageHandler m_oldHandler;
};
