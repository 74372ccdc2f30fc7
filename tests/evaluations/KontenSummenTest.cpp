#include "evaluations/KontenSummen.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"
#include "foundation/FilePath.h"

// Totals per account for 2024, all finance accounts, worked out by hand.
//   income gross: 0000 5000, 1890 20000, 8100 30000, 8125 100000,
//     8300 10700, 8320 53200, 8400 372366; 3425 gets an entry of 0 (EU
//     purchases: their VAT is owed as well)           sum 591266
//   output VAT: 8300 700, 8320 8200, 8400 59453, 3425 19029   sum 87382
//   expense gross: 1800 130000, 3300 53500, 3400 119000, 3425 100150,
//     4210 240000, 4930 8330; 8125 gets 0 (EU delivery)        sum 650980
//   input VAT: 3300 3500, 3400 19000, 3425 19029, 4930 1330    sum 42859
//   previous year (2023): income 8400 23800, 8300 5350; expenses 4210
//     80000, 3400 59500, 4360 12000, 1800 10000
// Balances at the end of 2024:
//   cash 1000: 500,00 + before 2024 (P0 119,00, P1 238,00, P6 -100,00,
//     P7 +50,00) = 807,00; in 2024 received 119 + 107 + 2 + 200 + 50 - 11,90
//     + 150 (B18) = 616,10, paid 23,80 + 300 + 400 (C9) = 723,80 -> 699,30
//   bank 1200: 10.000,00 - 800 - 595 + 53,50 - 120 - 50 = 8.488,50;
//     received 5.846,56 (C9 400,00 included), paid 6.336,00 -> 7.999,06
TEST_F(MusterBuchhaltungTest, TotalsPerAccount)
{
    CZeitraum jahr;
    jahr.InitDMY(1, 1, 2024, 31, 12, 2024);
    CKontenSummen summen;
    summen.Compute(jahr, 0, CMyDWordArray());

    struct Case { CDWordMap* table; int32_t konto, value; };
    const Case cases[] = {
        {&summen.m_einnahmen, 8400, 372366},     {&summen.m_einnahmen, 8320, 53200},
        {&summen.m_einnahmen, 0, 5000},          {&summen.m_einnahmen, 3425, 0},
        {&summen.m_ust, 8400, 59453},            {&summen.m_ust, 3425, 19029},
        {&summen.m_einnahmenNetto, 8400, 312913}, {&summen.m_ausgaben, 3425, 100150},
        {&summen.m_ausgaben, 1800, 130000},      {&summen.m_vst, 3425, 19029},
        {&summen.m_vst, 4930, 1330},             {&summen.m_ausgabenNetto, 4930, 7000},
        {&summen.m_vorjahrEinnahmen, 8400, 23800}, {&summen.m_vorjahrEinnahmenNetto, 8400, 20000},
        {&summen.m_vorjahrAusgaben, 4360, 12000}, {&summen.m_zugang, 1000, 61610},
        {&summen.m_abgang, 1000, 72380},         {&summen.m_zugang, 1200, 584656},
        {&summen.m_abgang, 1200, 633600},        {&summen.m_saldo, 1000, 69930},
        {&summen.m_saldo, 1200, 799906},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table->Get(c.konto), c.value) << c.konto;
    EXPECT_EQ(summen.m_einnahmen.Sum(), 591266);
    EXPECT_EQ(summen.m_ausgaben.Sum(), 650980);
    EXPECT_EQ(summen.m_ust.Sum(), 87382);
    EXPECT_EQ(summen.m_vst.Sum(), 42859);
    EXPECT_EQ(summen.m_ausgaben.m_keys.Find(8125) >= 0, true);  // the EU delivery's account
}

TEST_F(MusterBuchhaltungTest, TotalsIncomeWithThePreviousYear)
{
    CZeitraum jahr;
    jahr.InitDMY(1, 1, 2024, 31, 12, 2024);
    CKontenSummen summen;
    CReportModel model;
    summen.Compute(jahr, 0, CMyDWordArray());
    summen.BuildColumns(kSummenEinnahmen, true, true, model);
    summen.BuildReport(kSummenEinnahmen, false, ";", model);

    // Lines: 0000, 1890, 3425, 8100, 8125, 8300, 8320, 8400.
    ASSERT_EQ(summen.m_csvLines.GetSize(), 9);
    EXPECT_EQ(summen.m_csvLines.GetAt(0), "Konto;Bezeichnung;Einnahmen;USt.; ;Vorjahr;\xc4nderung;%");
    // Against a previous year of nothing there is no percentage.
    EXPECT_EQ(summen.m_csvLines.GetAt(1), "0000;Ohne Angabe;50,00;0,00;;0,00;50,00;");
    EXPECT_EQ(summen.m_csvLines.GetAt(3), "3425;Innergemeinschaftlicher Erwerb;0,00;190,29;;0,00;0,00;");
    EXPECT_EQ(model.GetRow(model.FindRow("0000 Ohne Angabe")), "0000 Ohne Angabe\t50,00\t\t\t\t<green>+50,00\t");
    // 8400: 3.723,66 against 238,00: +3.485,66, 348566 / 23800 = 1464,5630 % -> +1.464,56 %.
    EXPECT_EQ(summen.m_csvLines.GetAt(8), "8400;Erloese 19 %;3723,66;594,53;;238,00;3485,66;1464,56 %");
    const int row = model.FindValue(8400);
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.GetRow(row), "8400 Erloese 19 %\t3.723,66\t594,53\t\t238,00\t<green>+3.485,66\t<gray>+1.464,56 %");
    EXPECT_EQ(model.GetValue(model.FindRow("0000 Ohne Angabe")), 0);  // account 0 cannot be selected

    // Totals line: income 5.912,66, VAT 873,82, previous 291,50,
    // change +5.621,16, 562116 / 29150 = 1928,3568 % -> +1.928,36 %.
    const int total = model.FindRow("Summe:");
    ASSERT_GE(total, 0);
    EXPECT_EQ(model.GetRow(total),
              "<b>Summe:\t<b>5.912,66\t<b>873,82\t<b>\t<b>291,50\t<b><green>+5.621,16\t<b><gray>+1.928,36 %");
    EXPECT_GE(model.FindRow("Alle Angaben sind Bruttowerte (inkl. MwSt.)"), 0);

    // Net: the same lines from the net tables.
    summen.BuildReport(kSummenEinnahmen, true, "\t", model);
    EXPECT_EQ(summen.m_csvLines.GetAt(8), "8400\tErloese 19 %\t3129,13\t594,53\t\t200,00\t2929,13\t1464,57 %");
    EXPECT_GE(model.FindRow("Alle Angaben sind Nettowerte"), 0);
}

// 2023 against 2022, which has one income booking: no expense account and
// no income account but 8400 has a previous year, so their percentage
// cells, the expenses' total's and the CSV fields stay empty.
TEST_F(MusterBuchhaltungTest, TotalsShowNoPercentageAgainstNothing)
{
    CZeitraum jahr;
    jahr.InitDMY(1, 1, 2023, 31, 12, 2023);
    CKontenSummen summen;
    CReportModel model;
    summen.Compute(jahr, 0, CMyDWordArray());
    for (int art : {kSummenEinnahmen, kSummenAusgaben}) {
        summen.BuildColumns(art, true, true, model);
        summen.BuildReport(art, false, ";", model);
        ASSERT_GT(summen.m_csvLines.GetSize(), 1) << art;
        for (int i = 1; i < summen.m_csvLines.GetSize(); ++i) {
            const CString line = summen.m_csvLines.GetAt(i);
            const bool base = art == kSummenEinnahmen && line.Left(4) == "8400";
            EXPECT_EQ(line.Right(1) == ";", !base) << line.GetString();
        }
        for (int r = 0; r < model.GetRowCount(); ++r) {
            const CString konto = model.GetPlainCell(r, 0);
            if (konto.GetLength() < 5 || konto[4] != ' ' || !IsAllDigits(konto.Left(4)))
                continue;   // not an account's line
            const bool base = art == kSummenEinnahmen && konto.Left(4) == "8400";
            EXPECT_EQ(model.GetPlainCell(r, 6).IsEmpty(), !base) << konto.GetString();
        }
        const CString total = model.GetPlainCell(model.FindRow("Summe:"), 6);
        EXPECT_EQ(total.IsEmpty(), art == kSummenAusgaben) << total.GetString();
        EXPECT_FALSE(model.GetPlainCell(model.FindRow("Summe:"), 5).IsEmpty()) << art;   // the change stays
    }
}

TEST_F(MusterBuchhaltungTest, TotalsOtherKinds)
{
    CZeitraum jahr;
    jahr.InitDMY(1, 1, 2024, 31, 12, 2024);
    CKontenSummen summen;
    CReportModel model;
    summen.Compute(jahr, 0, CMyDWordArray());

    // Expenses: 1800, 3300, 3400, 3425, 4210, 4360 (2023 only), 4930, 8125 (0).
    summen.BuildColumns(kSummenAusgaben, true, true, model);
    summen.BuildReport(kSummenAusgaben, false, ";", model);
    EXPECT_EQ(summen.m_csvLines.GetSize(), 9);
    EXPECT_EQ(model.GetRow(model.FindValue(4360)), "4360 Versicherungen\t\t\t\t120,00\t<red>-120,00\t<gray>-100,00 %");

    // Complete without VAT columns: both, no previous year.
    summen.BuildColumns(kSummenKomplett, false, true, model);
    summen.BuildReport(kSummenKomplett, false, ";", model);
    EXPECT_EQ(summen.m_csvLines.GetAt(0), "Konto;Bezeichnung;Einnahmen;Ausgaben; ");
    const int total = model.FindRow("Summe:");
    EXPECT_EQ(model.GetPlainCell(total, 1), "5.912,66");
    EXPECT_EQ(model.GetPlainCell(total, 2), "6.509,80");

    // Balances: the two finance accounts, with their flows of the year.
    summen.BuildColumns(kSummenSalden, true, true, model);
    summen.BuildReport(kSummenSalden, false, ";", model);
    ASSERT_EQ(summen.m_csvLines.GetSize(), 3);
    EXPECT_EQ(summen.m_csvLines.GetAt(1), "1000;Kasse;616,10;723,80;;699,30;");
    EXPECT_EQ(summen.m_csvLines.GetAt(2), "1200;Bank;5846,56;6336,00;;7999,06;");
    // The totals line adds the lines shown: the booking between two ledger
    // accounts (O1) moves money of no finance account.
    const int saldo = model.FindRow("Summe:");
    EXPECT_EQ(model.GetPlainCell(saldo, 1), "6.462,66");
    EXPECT_EQ(model.GetPlainCell(saldo, 2), "7.059,80");
    EXPECT_EQ(model.GetPlainCell(saldo, 4), "8.698,36");
    EXPECT_GE(model.FindRow("Kontensalden zum Ende des gew\xe4hlten Zeitraums"), 0);
}

TEST_F(MusterBuchhaltungTest, TotalsOfOneFinanceAccountAndExcludedAccounts)
{
    // The bank alone in the first quarter of 2024: the transfer from the
    // cash (C9) is in April, so only B1..B5. Excluding 4210 drops it.
    CZeitraum q1;
    q1.InitDMY(1, 1, 2024, 31, 3, 2024);
    CMyDWordArray ohne;
    ohne.Add(4210);
    CKontenSummen summen;
    summen.Compute(q1, 1200, ohne);
    EXPECT_EQ(summen.m_ausgaben.Get(3400), 119000);
    EXPECT_EQ(summen.m_ausgaben.m_keys.Find(4210), -1);
    EXPECT_EQ(summen.m_einnahmen.m_keys.Find(8300), -1);  // C2 is a cash booking
    EXPECT_EQ(summen.m_einnahmen.Get(8400), 238000);
    // The balances still move: 8.488,50 - 1.600,00 - 1.190,00 - 535,00 + 2.380,00.
    EXPECT_EQ(summen.m_saldo.Get(1200), 848850 - 160000 - 119000 - 53500 + 238000);

    // A booking on the first day of the period counts in it, one of the day
    // before in the balance brought forward.
    struct Case { int fromDay; int32_t miete, abgang, saldo; };
    const Case cases[] = {
        {3, 80000, 80000, 848850 - 80000},  // B1 on 03.01. inside
        {4, 0, 0, 848850 - 80000},          // B1 brought forward
    };
    for (const Case& c : cases) {
        CZeitraum januar;
        januar.InitDMY(c.fromDay, 1, 2024, 31, 1, 2024);
        summen.Compute(januar, 0, CMyDWordArray());
        EXPECT_EQ(summen.m_ausgaben.Get(4210), c.miete) << c.fromDay;
        EXPECT_EQ(summen.m_abgang.Get(1200), c.abgang) << c.fromDay;
        EXPECT_EQ(summen.m_saldo.Get(1200), c.saldo) << c.fromDay;
    }
}

// A CSV field that holds the separator, a quote or a line break is quoted
// and its quotes doubled; other fields stay bare, so the columns keep their
// places whatever an account is called.
TEST_F(MusterBuchhaltungTest, TotalsCsvQuotesFieldsThatWouldBreakTheLine)
{
    struct Case { const char* name; const char* trenner; const char* line; };
    const Case cases[] = {
        {"Miete; Nebenkosten", ";", "4210;\"Miete; Nebenkosten\";2400,00;"},
        {"Miete; Nebenkosten", "\t", "4210\tMiete; Nebenkosten\t2400,00\t"},      // no tab in it
        {"Miete \"Halle\"", ";", "4210;\"Miete \"\"Halle\"\"\";2400,00;"},
        {"Miete\r\nHalle 2", ";", "4210;\"Miete\r\nHalle 2\";2400,00;"},
        {"B\xfcromiete", ";", "4210;B\xfcromiete;2400,00;"},                      // an umlaut stays bare
    };
    for (const Case& c : cases) {
        CKonto k;
        ASSERT_TRUE(GetMainStore().LoadRecord(k, GetKontenVerzeichnis().Get(4210).m_id));
        k.m_bezeichnung = c.name;
        ASSERT_TRUE(GetMainStore().SaveRecord(k));
        CZeitraum jahr;
        jahr.InitDMY(1, 1, 2024, 31, 12, 2024);
        CKontenSummen summen;
        CReportModel model;
        summen.Compute(jahr, 0, CMyDWordArray());
        summen.BuildColumns(kSummenAusgaben, false, false, model);
        summen.BuildReport(kSummenAusgaben, false, c.trenner, model);
        CString found;
        for (int i = 1; i < summen.m_csvLines.GetSize(); ++i)
            if (summen.m_csvLines.GetAt(i).Left(4) == "4210")
                found = summen.m_csvLines.GetAt(i);
        EXPECT_EQ(found, c.line) << c.name;
    }
}
