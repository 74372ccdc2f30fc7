#include "evaluations/UstReport.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"

// The VAT return of 2024, worked out by hand (amounts in hundredths).
// Transfers (C9, B18, O1) and private bookings (C5, C6, B16) stay out.
//
// Income, ordinary, net / VAT by rate:
//   19 %: C1 10000/1900, C4 168/32, C7 -1000/-190, B5 200000/38000,
//         B13 103745/19711                     -> 312913 / 59453
//    7 %: C2 10000/700                         ->  10000 /   700
//    0 %: C8 5000, B12 30000                   ->  35000 /     0
// Expenses, ordinary (held positive):
//   19 %: C3 2000/380, B3 100000/19000, B15 5000/950 -> 107000 / 20330
//    7 %: B4 50000/3500                         ->  50000 /  3500
//    0 %: B1, B2, B19 80000 each                -> 240000 /     0
// Tax-free EU income, 0 %: B6 150000, B17 -50000 -> 100000
// EU purchases, 19 % on top: B7 100000/19000, B14 150/29 (0,285 rounds up)
//                                              -> 100150 / 19029
// Other EU countries: AT 20 % 20000/4000, AT 10 % 10000/1000,
//   IT 22 % 10000/2200, none 20 % 5000/1000   ->  45000 /  8200
//
// Sum row: income 312913 + 10000 + 35000 + 100000 = 457913
//          expenses 107000 + 50000 + 240000 + 100150 = 497150
//          USt. 59453 + 700 + 19029 = 79182
//          VSt. 20330 + 3500 + 19029 = 42859
// To pay: 79182 - 42859 = 36323 (363,23).
TEST_F(MusterBuchhaltungTest, VatReportOfTheYear)
{
    CUstReport report;
    CReportModel model;
    report.Build(Jahr(2024), model);

    EXPECT_EQ(report.m_einNetto.Get(1900), 312913);
    EXPECT_EQ(report.m_einUst.Get(1900), 59453);
    EXPECT_EQ(report.m_einNetto.Get(700), 10000);
    EXPECT_EQ(report.m_einUst.Get(700), 700);
    EXPECT_EQ(report.m_einNetto.Get(0), 35000);
    EXPECT_EQ(report.m_ausNetto.Get(1900), 107000);
    EXPECT_EQ(report.m_ausUst.Get(1900), 20330);
    EXPECT_EQ(report.m_ausNetto.Get(700), 50000);
    EXPECT_EQ(report.m_ausUst.Get(700), 3500);
    EXPECT_EQ(report.m_ausNetto.Get(0), 240000);
    EXPECT_EQ(report.m_euEinNetto.Get(0), 100000);
    EXPECT_EQ(report.m_euAusNetto.Get(1900), 100150);
    EXPECT_EQ(report.m_euAusUst.Get(1900), 19029);

    EXPECT_EQ(report.m_summeEinnahmen, 457913);
    EXPECT_EQ(report.m_summeAusgaben, 497150);
    EXPECT_EQ(report.m_summeUst, 79182);
    EXPECT_EQ(report.m_summeVst, 42859);
    EXPECT_EQ(report.m_zahllast, 36323);
    EXPECT_EQ(report.m_euLaenderNetto, 45000);
    EXPECT_EQ(report.m_euLaenderUst, 8200);

    // Rows: rates descending, each with the value the journal link decodes.
    struct Row { int32_t value; const char* cells[6]; };
    const Row rows[] = {
        {1900 * 65536 + 0x301, {"Einnahmen", "19 %", "3.129,13", "", "594,53", nullptr}},
        {700 * 65536 + 0x301, {"Einnahmen", "7 %", "100,00", "", "7,00", nullptr}},
        {0 * 65536 + 0x301, {"Einnahmen", "0 %", "350,00", "", "0,00", nullptr}},
        {0x101, {"Umsatzsteuerfreie Einnahmen (EU)", "", "1.000,00", nullptr}},
        {1900 * 65536 + 0x102, {"Innergemeinschaftlicher Erwerb", "19 %", "", "1.001,50", "190,29", "190,29"}},
        {1900 * 65536 + 0x302, {"Ausgaben", "19 %", "", "1.070,00", "", "203,30"}},
        {700 * 65536 + 0x302, {"Ausgaben", "7 %", "", "500,00", "", "35,00"}},
        {0 * 65536 + 0x302, {"Ausgaben", "0 %", "", "2.400,00", "", "0,00"}},
        {11111 * 65536 + 0x201, {"Einnahmen (USt. andere EU-L\xe4nder)", " ", "450,00", "", "82,00", nullptr}},
    };
    int last = -1;
    for (const Row& r : rows) {
        const int i = model.FindValue(r.value);
        ASSERT_GE(i, 0) << r.cells[0];
        EXPECT_GT(i, last) << r.cells[0] << ": order";
        last = i;
        for (int c = 0; c < 6 && r.cells[c]; ++c)
            EXPECT_EQ(model.GetPlainCell(i, c), r.cells[c]) << r.cells[0] << " cell " << c;
    }
    const int sum = model.FindRow("Summe:");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(model.GetPlainCell(sum, 2), "4.579,13");
    EXPECT_EQ(model.GetPlainCell(sum, 3), "4.971,50");
    EXPECT_EQ(model.GetPlainCell(sum, 4), "791,82");
    EXPECT_EQ(model.GetPlainCell(sum, 5), "428,59");
    const int pay = model.FindRow("Zu zahlende Umsatzsteuer:");
    ASSERT_GE(pay, 0);
    EXPECT_EQ(model.GetPlainCell(pay, 1), "363,23");
    EXPECT_EQ(model.GetRowKind(pay), CReportModel::kHeading);
    EXPECT_EQ(model.FindRow("Keine Buchungen vorhanden"), -1);
}

TEST_F(MusterBuchhaltungTest, VatReportOfAQuarterWithARefund)
{
    // First quarter 2024: C1, C2, C4, C7 (refund) income at 19 % and 7 %;
    // C3, B3 at 19 %, B4 at 7 %, B1, B2 at 0 % expenses.
    //   income 19 %: 10000 + 168 - 1000 + 200000 (B5) = 209168 / 1900 + 32 - 190 + 38000 = 39742
    //   expenses 19 %: 2000 + 100000 = 102000 / 380 + 19000 = 19380
    //   USt. 39742 + 700 = 40442; VSt. 19380 + 3500 = 22880; to pay 17562.
    CReportParameter p;
    p.m_zeitraum.InitDMY(1, 1, 2024, 31, 3, 2024);
    CUstReport report;
    CReportModel model;
    report.Build(p, model);
    EXPECT_EQ(report.m_einNetto.Get(1900), 209168);
    EXPECT_EQ(report.m_einUst.Get(1900), 39742);
    EXPECT_EQ(report.m_ausNetto.Get(1900), 102000);
    EXPECT_EQ(report.m_summeUst, 40442);
    EXPECT_EQ(report.m_summeVst, 22880);
    EXPECT_EQ(report.m_zahllast, 17562);
    EXPECT_EQ(report.m_euLaender->GetSize(), 0);
    EXPECT_EQ(model.FindValue(11111 * 65536 + 0x201), -1);  // no other-EU row
}

TEST_F(MusterBuchhaltungTest, VatReportRefundAndEmptyPeriod)
{
    // Only input VAT in April 2024: B7 (EU purchase, owed and deducted) and
    // no ordinary income: C8 at 0 %. USt. 19000 = VSt. 19000: to pay 0,00.
    CReportParameter april;
    april.m_zeitraum.InitDMY(1, 4, 2024, 30, 4, 2024);
    CUstReport report;
    CReportModel model;
    report.Build(april, model);
    EXPECT_EQ(report.m_zahllast, 0);
    EXPECT_GE(model.FindRow("Zu zahlende Umsatzsteuer:"), 0);

    // July 2024: B15 expense 19 % (VAT 950), B17 EU credit note at 0 %:
    // VSt. 950 exceeds USt. 0, so 9,50 is to be received.
    CReportParameter july;
    july.m_zeitraum.InitDMY(1, 7, 2024, 31, 7, 2024);
    report.Build(july, model);
    EXPECT_EQ(report.m_zahllast, -950);
    const int refund = model.FindRow("Zu erhaltene Vorsteuer:");
    ASSERT_GE(refund, 0);
    EXPECT_EQ(model.GetPlainCell(refund, 1), "9,50");
    // A net sum of 0 at 0 % on the EU account (B6 is in April) is left out;
    // here -500,00 stands.
    EXPECT_EQ(model.GetPlainCell(model.FindValue(0x101), 2), "-500,00");

    CReportParameter empty;
    empty.m_zeitraum.InitDMY(1, 1, 2030, 31, 1, 2030);
    report.Build(empty, model);
    EXPECT_GE(model.FindRow("Keine Buchungen vorhanden"), 0);
    EXPECT_EQ(model.GetPlainCell(model.FindRow("Summe:"), 4), "0,00");
    EXPECT_GE(model.FindRow("Zu zahlende Umsatzsteuer:"), 0);
}
