#include "evaluations/GuvReport.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"

// Profit and loss 2024 against 2023, worked out by hand (hundredths).
//
// 1. Income (net):            2024            2023
//    0000 Ohne Angabe (C8)     5000               0
//    8100                    30000               0
//    8125 (B6, B17)         100000               0
//    8300 (C2 / P4)          10000            5000   change +100,00 %
//    8320 (B8..B11)          45000               0
//    8400                   312913           20000   change 292913/20000 = 1464,565 % -> +1.464,57 %
//    VAT collected: income VAT 68353 (other-EU VAT 8200 included) plus the
//    VAT owed on EU purchases 19029 = 87382;    2023: 3800 + 350 = 4150
//    Sum I = 502913 + 87382 = 590295;          I' = 25000 + 4150 = 29150
// 2. Expenses:
//    Wareneinkauf (3300 + 3400: 50000 + 100000) 150000 | 2023 3400: 50000
//    3425 (B7 100000, B14 150)                 100150 |     0
//    4210 (B1, B2, B19)                        240000 | 80000
//    4360 (2023 only)                               0 | 12000
//    4930 (C3 2000, B15 5000)                    7000 |     0
//    input VAT: 380 + 19000 + 3500 + 19000 + 29 + 950 = 42859 | 9500
//    Sum E = 497150 + 42859 = 540009;          E' = 142000 + 9500 = 151500
// 3. Result R = 590295 - 540009 = 50286;      R' = 29150 - 151500 = -122350
// 4. Private income 1890: 20000 | 0
// 5. Private expenses 1800: 30000 + 100000 = 130000 | 10000
// 6. Overall 50286 + 20000 - 130000 = -59714;  -122350 - 10000 = -132350
TEST_F(MusterBuchhaltungTest, ProfitAndLossAgainstThePreviousYear)
{
    CGuvReport report;
    CReportModel model;
    report.Build(Jahr(2024), model);

    EXPECT_EQ(report.m_ustEinnahmen[0], 87382);
    EXPECT_EQ(report.m_ustEinnahmen[1], 4150);
    EXPECT_EQ(report.m_vorsteuer[0], 42859);
    EXPECT_EQ(report.m_vorsteuer[1], 9500);
    EXPECT_EQ(report.m_summeEinnahmen[0], 590295);
    EXPECT_EQ(report.m_summeEinnahmen[1], 29150);
    EXPECT_EQ(report.m_summeAusgaben[0], 540009);
    EXPECT_EQ(report.m_summeAusgaben[1], 151500);
    EXPECT_EQ(report.m_ergebnis[0], 50286);
    EXPECT_EQ(report.m_ergebnis[1], -122350);
    EXPECT_EQ(report.m_summePrivatEinnahmen[0], 20000);
    EXPECT_EQ(report.m_summePrivatAusgaben[0], 130000);
    EXPECT_EQ(report.m_summePrivatAusgaben[1], 10000);
    EXPECT_EQ(report.m_gesamtergebnis[0], -59714);
    EXPECT_EQ(report.m_gesamtergebnis[1], -132350);

    // Figure rows: label, current, previous, change; the value opens the
    // bookings behind the row (account x 2, + 1 for a group).
    struct Row { int32_t value; const char* label; const char* current; const char* previous; const char* change; };
    const Row rows[] = {
        {0, "0000 Ohne Angabe", "50,00", "", ""},   // against nothing: no percentage
        {8100 * 2, "8100 Steuerfreie Umsaetze", "300,00", "", ""},
        {8300 * 2, "8300 Erloese 7 %", "100,00", "50,00", "+100,00 %"},
        {8400 * 2, "8400 Erloese 19 %", "3.129,13", "200,00", "+1.464,57 %"},
        {3300 * 2 + 1, "Wareneinkauf", "1.500,00", "500,00", "+200,00 %"},
        {4210 * 2, "4210 Miete", "2.400,00", "800,00", "+200,00 %"},
        {4360 * 2, "4360 Versicherungen", "0,00", "120,00", "-100,00 %"},
        {1890 * 2, "1890 Privateinlagen", "200,00", "", ""},
        {1800 * 2, "1800 Privatentnahmen", "1.300,00", "100,00", "+1.200,00 %"},
    };
    for (const Row& r : rows) {
        const int i = r.value ? model.FindValue(r.value) : model.FindRow(r.label);
        ASSERT_GE(i, 0) << r.label;
        EXPECT_EQ(model.GetPlainCell(i, 0), r.label);
        EXPECT_EQ(model.GetPlainCell(i, 1), r.current) << r.label;
        EXPECT_EQ(model.GetPlainCell(i, 3), r.previous) << r.label;
        EXPECT_EQ(model.GetPlainCell(i, 4), r.change) << r.label;
    }
    EXPECT_EQ(model.FindValue(3400 * 2), -1);  // merged into its group
    EXPECT_EQ(model.FindValue(3400 * 2 + 1), -1);

    const int vat = model.FindRow("Vereinnahmte Umsatzsteuer");
    ASSERT_GE(vat, 0);
    EXPECT_EQ(model.GetPlainCell(vat, 1), "873,82");
    EXPECT_EQ(model.GetPlainCell(vat, 3), "41,50");
    const int input = model.FindRow("Verauslagte Vorsteuer");
    EXPECT_EQ(model.GetPlainCell(input, 1), "428,59");
    const int result = model.FindRow("Ergebnis");
    ASSERT_GE(result, 0);
    EXPECT_EQ(model.GetPlainCell(result, 1), "502,86");
    EXPECT_EQ(model.GetPlainCell(result, 3), "-1.223,50");
    const int overall = model.FindRow("Gesamtergebnis", result);
    ASSERT_GE(overall, 0);
    EXPECT_EQ(model.GetPlainCell(overall, 1), "-597,14");
    EXPECT_EQ(model.GetPlainCell(overall, 3), "-1.323,50");
}

TEST_F(MusterBuchhaltungTest, ProfitAndLossSwitches)
{
    // Without the VAT rows, the previous year and the account groups, and
    // without the private sections.
    CReportParameter p = Jahr(2024);
    p.m_guvUst = false;
    p.m_vorjahr = false;
    p.m_kontengruppen = false;
    p.m_guvPrivat = false;
    p.m_guvUeberschrift[0] = "Erloese";
    CGuvReport report;
    CReportModel model;
    report.Build(p, model);
    // I = 502913, E = 497150: R = 5763.
    EXPECT_EQ(report.m_summeEinnahmen[0], 502913);
    EXPECT_EQ(report.m_summeAusgaben[0], 497150);
    EXPECT_EQ(report.m_ergebnis[0], 5763);
    EXPECT_EQ(report.m_summeEinnahmen[1], 0);  // no previous year read
    EXPECT_EQ(model.FindRow("Vereinnahmte Umsatzsteuer"), -1);
    EXPECT_GE(model.FindRow("1. Erloese"), 0);
    EXPECT_GE(model.FindValue(3400 * 2), 0);
    EXPECT_GE(model.FindValue(3300 * 2), 0);
    EXPECT_EQ(model.FindRow("4. Privateinnahmen"), -1);
    EXPECT_EQ(model.GetPlainCell(model.FindValue(3400 * 2), 3), " ");  // no comparison column
}

TEST_F(MusterBuchhaltungTest, ProfitAndLossOfALeapDay)
{
    // The previous-year period of 29.02.2024 is 28.02.2023.
    CReportParameter p;
    p.m_zeitraum.InitDMY(1, 2, 2024, 29, 2, 2024);
    CGuvReport report;
    CReportModel model;
    report.Build(p, model);
    EXPECT_EQ(report.m_vorjahr.GetFrom(), CDatum(1, 2, 2023));
    EXPECT_EQ(report.m_vorjahr.GetTo(), CDatum(28, 2, 2023));
    EXPECT_FALSE(report.m_vorjahr.IsOpenEnd());
    // February 2024: C4 income 168 net, VAT 32; C5 private 30000; B2 80000,
    // B3 100000 net / 19000 VAT. R = (168 + 32) - (180000 + 19000) = -198800.
    EXPECT_EQ(report.m_ergebnis[0], -198800);
}
