#include "evaluations/MossReport.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"

// Sales of 2024 taxed at other EU countries' rates (account 8320):
//   without country: B11 20 %, net 50,00           -> VAT 10,00
//   Austria (AT, 20 % / 10 %): B8 20 % net 200,00   -> VAT 40,00 (standard)
//                              B9 10 % net 100,00   -> VAT 10,00 (reduced)
//   Italy (IT, 22 % / 10 %):   B10 22 % net 100,00  -> VAT 22,00 (standard)
// Grand total: net 450,00, VAT 82,00. The bookings without country come
// first (empty key), then the countries by code.
TEST_F(MusterBuchhaltungTest, EuSalesReportAndMossFile)
{
    CMossReport report;
    CReportModel model;
    report.Build(Jahr(2024), model);

    struct Line { int32_t land, satz, netto, ust; };
    const Line lines[] = {
        {28, 2000, 5000, 1000},
        {16, 2000, 20000, 4000},
        {16, 1000, 10000, 1000},
        {9, 2200, 10000, 2200},
    };
    ASSERT_EQ(report.m_zeilen.size(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(report.m_zeilen[i].m_land, lines[i].land) << i;
        EXPECT_EQ(report.m_zeilen[i].m_satz, lines[i].satz) << i;
        EXPECT_EQ(report.m_zeilen[i].m_netto, lines[i].netto) << i;
        EXPECT_EQ(report.m_zeilen[i].m_ust, lines[i].ust) << i;
    }
    EXPECT_EQ(report.m_netto, 45000);
    EXPECT_EQ(report.m_ust, 8200);

    ASSERT_EQ(report.m_mossLines.GetSize(), 5);
    EXPECT_EQ(report.m_mossLines.GetAt(0), "#v1.0");
    EXPECT_EQ(report.m_mossLines.GetAt(1),
              "\"Land des Verbrauchs\",\"Umsatzsteuertyp\",\"Umsatzsteuersatz\","
              "\"Steuerbemessungsgrundlage,Nettobetrag\",\"Umsatzsteuerbetrag\"");
    EXPECT_EQ(report.m_mossLines.GetAt(2), "AT,STANDARD,20.00,200.00,40.00");
    EXPECT_EQ(report.m_mossLines.GetAt(3), "AT,REDUCED,10.00,100.00,10.00");
    EXPECT_EQ(report.m_mossLines.GetAt(4), "IT,STANDARD,22.00,100.00,22.00");

    // Rows: the one without country in red, Austria with its sum row.
    const int none = model.FindValue(2000 + 1 * 16384);
    ASSERT_GE(none, 0);
    EXPECT_EQ(model.GetPlainCell(none, 0), "Ohne Angabe");
    EXPECT_EQ(model.GetPlainCell(none, 1), "-");
    EXPECT_TRUE(ParseReportCell(model.GetCells(none).GetAt(0)).m_hasColor);
    const int at = model.FindValue(2000 + (16 + 2) * 16384);
    ASSERT_GT(at, none);
    EXPECT_EQ(model.GetPlainCell(at, 1), "AT");
    EXPECT_EQ(model.GetPlainCell(at, 2), "200,00");
    EXPECT_EQ(model.GetPlainCell(at, 3), "20 %");
    EXPECT_EQ(model.GetPlainCell(at, 4), "40,00");
    const int atSum = model.FindValue(11111 + (16 + 2) * 16384);
    ASSERT_EQ(atSum, at + 3);  // the reduced rate and a separator between
    EXPECT_EQ(model.GetPlainCell(atSum, 2), "300,00");
    EXPECT_EQ(model.GetPlainCell(atSum, 4), "50,00");
    EXPECT_EQ(model.FindValue(11111 + (9 + 2) * 16384), -1);  // one rate: no sum row
    const int total = model.FindValue(11111);
    ASSERT_GE(total, 0);
    EXPECT_EQ(model.GetPlainCell(total, 2), "450,00");
    EXPECT_EQ(model.GetPlainCell(total, 4), "82,00");

    EXPECT_EQ(GetMossFileName("/home/b/meinbuch.tvl", "2024"), "meinbuch-moss-2024.csv");
}

TEST_F(MusterBuchhaltungTest, EuSalesReportWithoutSales)
{
    CMossReport report;
    CReportModel model;
    report.Build(Jahr(2023), model);
    EXPECT_GE(model.FindRow("Keine Buchungen vorhanden"), 0);
    EXPECT_EQ(report.m_mossLines.GetSize(), 2);
    EXPECT_EQ(model.GetPlainCell(model.FindValue(11111), 2), "0,00");
}

TEST_F(MusterBuchhaltungTest, MossVatIsRoundedFromTheSummedNet)
{
    // Two sales in Austria at 20 % of 0,06 gross each: net 0,05 and VAT 0,01
    // per booking. The return takes 20 % of the summed 0,10 net: 0,02.
    // Three more of 0,03 gross (net 0,025 -> 0,03, VAT 0,00) give a net of
    // 0,19 and 20 % of it, 0,038, rounds to 0,04.
    for (int i = 0; i < 2; ++i)
        Buchung(1, 2, 2026, 1200, 8320, 6, 2000, "Kleinst", 0, 16);
    CReportParameter p;
    p.m_zeitraum.InitDMY(1, 2, 2026, 28, 2, 2026);
    CMossReport report;
    CReportModel model;
    report.Build(p, model);
    ASSERT_EQ(report.m_zeilen.size(), 1u);
    EXPECT_EQ(report.m_zeilen[0].m_netto, 10);
    EXPECT_EQ(report.m_zeilen[0].m_ust, 2);
    for (int i = 0; i < 3; ++i)
        Buchung(2, 2, 2026, 1200, 8320, 3, 2000, "Kleinst", 0, 16);
    report.Build(p, model);
    EXPECT_EQ(report.m_zeilen[0].m_netto, 19);
    EXPECT_EQ(report.m_zeilen[0].m_ust, 4);
}
