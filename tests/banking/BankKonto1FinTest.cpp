// The FinTS settings of a bank account of the first program generation.
#include <gtest/gtest.h>

#include "fints/FinKontoDaten.h"
#include "store/TextRecord.h"

TEST(BankKonto1Fin, OnlyOnlineAccessCarriesFinTsSettings)
{
    CBankKonto1 konto;
    konto.m_art = 0;
    konto.m_bankleitzahl = "12030000";
    konto.m_kontonummer = "1234567890";
    konto.m_kundenId = "K1";
    konto.m_benutzerkennung = "U1";
    konto.m_pin = "1234";
    konto.m_server = "https://banking.example/fints";
    konto.m_kontoName = "Giro";
    konto.m_kundensystemId = "SYS";
    konto.m_tanVerfahren = 921;
    // The neighbouring numbers differ (6 and 7, 3 and 4), so two settings copied into each other's
    // place would show.
    konto.m_zahl1 = 6;
    konto.m_zahl2 = 7;
    konto.m_updVersion = 3;
    konto.m_bpdVersion = 4;
    konto.m_abrufDatum = CDatum(31, 2, 2024);   // as an old file may hold it

    struct Case {
        int art, hbci30;
        bool ok;
        int version;
    };
    // The kind decides the result and the flag decides the version, but the flag counts for kind 0
    // alone: kind 1 with the flag set still reports 220, the same as kind 0 without it.
    for (const Case c : {Case{0, 1, true, 300}, Case{0, 0, true, 220}, Case{1, 1, false, 220}, Case{2, 0, false, 220}}) {
        konto.m_art = c.art;
        konto.m_hbci30 = c.hbci30;
        FinKontoDaten daten;
        // An old value is put in first, so that the refused kinds prove the target is emptied and
        // not just left untouched.
        daten.m_bankleitzahl = "alt";
        EXPECT_EQ(konto.GetFinKontoDaten(daten), c.ok) << c.art;
        EXPECT_EQ(daten.m_hbciVersion, c.version) << c.art;
        if (!c.ok) {
            EXPECT_EQ(daten.m_bankleitzahl, "");   // reset all the same
            continue;
        }
        EXPECT_EQ(daten.m_bankleitzahl, "12030000");
        EXPECT_EQ(daten.m_kontonummer, "1234567890");
        EXPECT_EQ(daten.m_kundenId, "K1");
        EXPECT_EQ(daten.m_benutzerkennung, "U1");
        EXPECT_EQ(daten.m_pin, "1234");
        EXPECT_EQ(daten.m_serverUrl, "https://banking.example/fints");
        EXPECT_EQ(daten.m_kontoName, "Giro");
        EXPECT_EQ(daten.m_kundensystemId, "SYS");
        EXPECT_EQ(daten.m_tanVerfahren, 921);
        EXPECT_EQ(daten.m_einstellung12, 6);
        EXPECT_EQ(daten.m_einstellung13, 7);
        EXPECT_EQ(daten.m_updVersion, 3);
        EXPECT_EQ(daten.m_bpdVersion, 4);
        // The account holds 31 February 2024; 2024 is a leap year, so the day comes out as 29.
        EXPECT_EQ(daten.m_umsatzVon.GetStoredDay(), 29);   // held to the month
    }
}
