#include "evaluations/MonateReport.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"

// Expenses of 2024 by month (gross, positive), private ones included,
// transfers left out, 3300 and 3400 merged into their group:
//   1800 Privatentnahmen: Feb 300,00 (C5), Jul 1.000,00 (B16)  -> 1.300,00
//   Wareneinkauf: Feb 1.190,00 (B3), Mar 535,00 (B4)           -> 1.725,00
//   3425: Apr 1.000,00 (B7), Jun 1,50 (B14)                    -> 1.001,50
//   4210: Jan, Feb and Dec 800,00 each (B20 is in 2025)         -> 2.400,00
//   4930: Jan 23,80 (C3), Jul 59,50 (B15)                       ->    83,30
// Column totals: Jan 823,80, Feb 2.290,00, Mar 535,00, Apr 1.000,00,
// Jun 1,50, Jul 1.059,50, Dec 800,00; all 6.509,80 (the expense report's total).
TEST_F(MusterBuchhaltungTest, MonthsOfTheExpenses)
{
    CReportParameter p = Jahr(2024);
    p.m_monateRichtung = 2;
    CMonateReport report;
    report.Build(p);

    struct Row { int32_t konto; const char* text; int32_t months[12]; int32_t sum; };
    const Row rows[] = {
        {1800, "1800 Privatentnahmen", {0, 30000, 0, 0, 0, 0, 100000, 0, 0, 0, 0, 0}, 130000},
        {3300, "Wareneinkauf", {0, 119000, 53500, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 172500},
        {3425, "3425 Innergemeinschaftlicher Erwerb", {0, 0, 0, 100000, 0, 150, 0, 0, 0, 0, 0, 0}, 100150},
        {4210, "4210 Miete", {80000, 80000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80000}, 240000},
        {4930, "4930 Buerobedarf", {2380, 0, 0, 0, 0, 0, 5950, 0, 0, 0, 0, 0}, 8330},
    };
    ASSERT_EQ(report.m_zeilen.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& z = report.m_zeilen[i];
        EXPECT_EQ(z.m_konto, rows[i].konto);
        EXPECT_EQ(z.m_text, rows[i].text);
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(z.m_monate[m], rows[i].months[m]) << rows[i].konto << " month " << m + 1;
        EXPECT_EQ(z.m_summe, rows[i].sum);
    }
    const int32_t totals[13] = {82380, 229000, 53500, 100000, 0, 150, 105950, 0, 0, 0, 0, 80000, 650980};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(report.m_summen[c], totals[c]) << c;

    EXPECT_EQ(report.GetCell(1, 2), "1.190,00");  // grouped thousands
    EXPECT_EQ(report.GetCell(1, 1), "");          // a month without value is empty
    EXPECT_EQ(report.GetCell(1, 13), "1.725,00");
    EXPECT_EQ(report.GetTotalCell(13), "6.509,80");
    EXPECT_EQ(report.GetTotalCell(5), "0,00");
    EXPECT_EQ(CMonateReport::GetHeading(0), "Konto");
    EXPECT_EQ(CMonateReport::GetHeading(13), "Summe");
}

TEST_F(MusterBuchhaltungTest, MonthsOfTheIncomeNetOfOneAccount)
{
    // Income of the bank in 2024, net. With the bank evaluated the transfers
    // C9 and B18 are taken, by their kind seen without a particular account:
    // both are expenses (of the cash and of the bank), so they do not show.
    // 8400: Mar 2.000,00 (B5), Jun 1.037,45 (B13); 8125: Apr 1.500,00,
    // Jul -500,00; 8320: May 450,00; 8100: Jun 300,00.
    CReportParameter p = Jahr(2024);
    p.m_monateRichtung = 1;
    p.m_netto = true;
    p.m_finanzkonto = 1200;
    CMonateReport report;
    report.Build(p);
    ASSERT_EQ(report.m_zeilen.size(), 4u);
    EXPECT_EQ(report.m_zeilen[0].m_konto, 8100);
    EXPECT_EQ(report.m_zeilen[1].m_konto, 8125);
    EXPECT_EQ(report.m_zeilen[1].m_monate[6], -50000);  // a credit note lowers its month
    EXPECT_EQ(report.m_zeilen[1].m_summe, 100000);
    EXPECT_EQ(report.m_zeilen[2].m_summe, 45000);
    EXPECT_EQ(report.m_zeilen[3].m_monate[2], 200000);
    EXPECT_EQ(report.m_zeilen[3].m_monate[5], 103745);
    EXPECT_EQ(report.m_summen[12], 100000 + 45000 + 30000 + 303745);
    EXPECT_EQ(report.GetCell(1, 7), "-500,00");
}
