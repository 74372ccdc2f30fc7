#pragma once
// A small bookkeeping kept by hand: a cash and a bank account, income at
// 19 %, 7 % and 0 %, tax-free EU deliveries, EU purchases with the VAT on
// top, sales taxed at other EU countries' rates, private withdrawals and
// deposits, transfers between cash and bank and one booking between two
// ledger accounts, over 2023 and 2024. The report tests compare with the
// figures worked out by hand in their comments.
#include "../store/MainStoreFixture.h"
#include "cashbook/Buchung.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Money.h"
#include "store/Konto.h"
#include "store/OptionTable.h"

class MusterBuchhaltungTest : public MainStoreTest {
protected:
    void SetUp() override
    {
        MainStoreTest::SetUp();
        Fill();
    }

public:
    /// Writes the accounts and bookings into the open data file (the shell
    /// tests use it on the main window's file).
    static void Fill()
    {
        GetWaehrung("EUR");
        GetDecimalMark(",");
        GetOptionTable().SetInt(4, 1000);  // the cash account

        // number, kind, rate, name, opening balance, group, EU tax-free, private, other EU country
        Konto(1000, 0, 0, "Kasse", 50000);
        Konto(1200, 0, 0, "Bank", 1000000);
        Konto(8400, 1, 1900, "Erloese 19 %");
        Konto(8300, 1, 700, "Erloese 7 %");
        Konto(8100, 1, 0, "Steuerfreie Umsaetze");
        Konto(8125, 1, 0, "Steuerfreie EU-Lieferungen", 0, "", 1);
        Konto(8320, 1, 0, "Erloese EU-Laender", 0, "", 0, 0, 1);
        Konto(1890, 1, 0, "Privateinlagen", 0, "", 0, 1);
        Konto(3400, 2, 1900, "Wareneingang 19 %", 0, "Wareneinkauf");
        Konto(3300, 2, 700, "Wareneingang 7 %", 0, "Wareneinkauf");
        Konto(3425, 2, 1900, "Innergemeinschaftlicher Erwerb", 0, "", 1);
        Konto(4210, 2, 0, "Miete");
        Konto(4360, 2, 0, "Versicherungen");
        Konto(4930, 2, 1900, "Buerobedarf");
        Konto(1800, 2, 0, "Privatentnahmen", 0, "", 0, 1);

        // Before both years: only the balances see it.
        Buchung(31, 12, 2022, 1000, 8400, 11900, 1900, "Verkauf");  // P0
        // 2023, the previous year
        Buchung(10, 3, 2023, 1000, 8400, 23800, 1900, "Verkauf");     // P1 net 200,00 VAT 38,00
        Buchung(10, 3, 2023, 1200, 4210, -80000, 0, "Miete Maerz");    // P2
        Buchung(15, 6, 2023, 1200, 3400, -59500, 1900, "Ware");       // P3 net 500,00 VAT 95,00
        Buchung(20, 9, 2023, 1200, 8300, 5350, 700, "Buecher");        // P4 net 50,00 VAT 3,50
        Buchung(10, 10, 2023, 1200, 4360, -12000, 0, "Versicherung"); // P5
        Buchung(15, 11, 2023, 1000, 1800, -10000, 0, "Entnahme");     // P6
        Buchung(1, 12, 2023, 1200, 1000, -5000, 0, "Bank an Kasse");  // P7 transfer
        // 2024: the cash book
        Buchung(5, 1, 2024, 1000, 8400, 11900, 1900, "Verkauf", 1);          // C1 net 100,00 VAT 19,00
        Buchung(10, 1, 2024, 1000, 8300, 10700, 700, "Buecher", 2);           // C2 net 100,00 VAT 7,00
        Buchung(15, 1, 2024, 1000, 4930, -2380, 1900, "Papier", 3);          // C3 net 20,00 VAT 3,80
        Buchung(2, 2, 2024, 1000, 8400, 200, 1900, "Kleinverkauf", 4);       // C4 net 1,68 VAT 0,32
        Buchung(20, 2, 2024, 1000, 1800, -30000, 0, "Entnahme", 5);          // C5 private
        Buchung(1, 3, 2024, 1000, 1890, 20000, 0, "Einlage", 6);             // C6 private
        Buchung(15, 3, 2024, 1000, 8400, -1190, 1900, "Gutschrift", 7);      // C7 refund: net -10,00 VAT -1,90
        Buchung(10, 4, 2024, 1000, 0, 5000, 0, "Ohne Konto", 8);             // C8 no ledger account
        Buchung(30, 4, 2024, 1000, 1200, -40000, 0, "Kasse an Bank", 9);     // C9 transfer
        // 2024: the bank book
        Buchung(3, 1, 2024, 1200, 4210, -80000, 0, "Miete Januar");          // B1
        Buchung(3, 2, 2024, 1200, 4210, -80000, 0, "Miete Februar");         // B2
        Buchung(12, 2, 2024, 1200, 3400, -119000, 1900, "Ware");             // B3 net 1.000,00 VAT 190,00
        Buchung(20, 3, 2024, 1200, 3300, -53500, 700, "Ware ermaessigt");      // B4 net 500,00 VAT 35,00
        Buchung(25, 3, 2024, 1200, 8400, 238000, 1900, "Auftrag");           // B5 net 2.000,00 VAT 380,00
        Buchung(5, 4, 2024, 1200, 8125, 150000, 0, "Lieferung Frankreich\r\nID:FR12345678901");  // B6
        Buchung(8, 4, 2024, 1200, 3425, -100000, 1900, "Einkauf Oesterreich\r\nID:ATU12345678");  // B7 VAT 190,00 on top
        Buchung(15, 5, 2024, 1200, 8320, 24000, 2000, "Shop AT", 0, 16);    // B8 net 200,00 VAT 40,00
        Buchung(16, 5, 2024, 1200, 8320, 11000, 1000, "Shop AT Buch", 0, 16);  // B9 net 100,00 VAT 10,00
        Buchung(20, 5, 2024, 1200, 8320, 12200, 2200, "Shop IT", 0, 9);     // B10 net 100,00 VAT 22,00
        Buchung(21, 5, 2024, 1200, 8320, 6000, 2000, "Shop ohne Land");      // B11 net 50,00 VAT 10,00
        Buchung(1, 6, 2024, 1200, 8100, 30000, 0, "Steuerfrei");             // B12
        Buchung(10, 6, 2024, 1200, 8400, 123456, 1900, "Grossauftrag");       // B13 net 1.037,45 VAT 197,11
        Buchung(20, 6, 2024, 1200, 3425, -150, 1900, "Kleinteil EU\r\nID:ATU1");  // B14 VAT 0,285 on top: 0,29
        Buchung(1, 7, 2024, 1200, 4930, -5950, 1900, "Toner");               // B15 net 50,00 VAT 9,50
        Buchung(2, 7, 2024, 1200, 1800, -100000, 0, "Entnahme");             // B16 private
        Buchung(15, 7, 2024, 1200, 8125, -50000, 0, "Gutschrift Frankreich\r\nID:FR12345678901");  // B17
        Buchung(1, 8, 2024, 1200, 1000, -15000, 0, "Bank an Kasse");         // B18 transfer
        Buchung(31, 12, 2024, 1200, 4210, -80000, 0, "Miete Dezember");      // B19 last day of the year
        Buchung(1, 1, 2025, 1200, 4210, -80000, 0, "Miete Januar");          // B20 after the year
        // Between two ledger accounts: a transfer that no report shows.
        Buchung(30, 6, 2024, 4930, 3400, -10000, 1900, "Umbuchung");         // O1

        GetKontenVerzeichnis().Reload();
        GetEuLandArray().Load();
    }

protected:
    static void Konto(int32_t nummer, int32_t art, int32_t satz, const char* name, int32_t anfang = 0,
                      const char* gruppe = "", BOOL euSteuerfrei = 0, BOOL privat = 0, BOOL euAnderesLand = 0)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_ustSatz = satz;
        k.m_bezeichnung = name;
        k.m_anfangsbestand = anfang;
        k.m_gruppe = gruppe;
        k.m_euSteuerfrei = euSteuerfrei;
        k.m_privat = privat;
        k.m_euUstAnderesLand = euAnderesLand;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }

    static void Buchung(int d, int m, int y, int32_t fin, int32_t other, int32_t betrag, int32_t satz,
                        const char* text, int32_t beleg = 0, int32_t euLand = -1)
    {
        CBuchung b;
        b.m_datum = CDatum(d, m, y);
        b.m_finanzkonto = fin;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_ustSatz = satz;
        b.m_text = text;
        b.m_belegnummer = beleg;
        b.m_euLand = euLand;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }

    /// The year \p y as the report period.
    static CReportParameter Jahr(int y)
    {
        CReportParameter p;
        p.m_zeitraum.InitDMY(1, 1, y, 31, 12, y);
        p.m_monateJahr = y;
        return p;
    }
};
