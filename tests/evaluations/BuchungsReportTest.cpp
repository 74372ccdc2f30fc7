#include "evaluations/BuchungsReport.h"

#include <gtest/gtest.h>

#include "Musterbuchhaltung.h"

namespace {
const CBuchungsReport::Gruppe* Find(const CBuchungsReport& r, int32_t konto)
{
    for (const auto& g : r.m_gruppen)
        if (g.m_konto == konto)
            return &g;
    return nullptr;
}
} // namespace

// The income, expense and complete reports of 2024 for all accounts
// (transfers C9, B18 and O1 left out), groups as amount / VAT / net:
//   Income:   0000 (C8) 5000/0/5000; 1890 (C6) 20000/0/20000;
//             3425: two VAT-only rows of the EU purchases 0/19029/0;
//             8100 30000/0/30000; 8125 (B6, B17) 100000/0/100000;
//             8300 10700/700/10000; 8320 53200/8200/45000;
//             8400 11900 + 200 - 1190 + 238000 + 123456 = 372366 / 59453 / 312913
//             total 591266 / 87382 / 522913
//   Expenses: 1800 -130000/0/-130000; 3300 -53500/-3500/-50000;
//             3400 -119000/-19000/-100000; 3425 -100150/-19029/-100150;
//             4210 -240000/0/-240000; 4930 -8330/-1330/-7000
//             total -650980 / -42859 / -627150
//   Complete: both; in 3425 the VAT of the EU purchases cancels out:
//             total -59714 / 44523 / -104237
TEST_F(MusterBuchhaltungTest, IncomeExpenseAndCompleteReports)
{
    struct Group { int32_t konto, betrag, ust, netto; int rows; };
    struct Case { int art; int32_t betrag, ust, netto; std::vector<Group> groups; };
    const Case cases[] = {
        {0, 591266, 87382, 522913,
         {{0, 5000, 0, 5000, 1}, {1890, 20000, 0, 20000, 1}, {3425, 0, 19029, 0, 2}, {8100, 30000, 0, 30000, 1},
          {8125, 100000, 0, 100000, 2}, {8300, 10700, 700, 10000, 1}, {8320, 53200, 8200, 45000, 4},
          {8400, 372366, 59453, 312913, 5}}},
        {1, -650980, -42859, -627150,
         {{1800, -130000, 0, -130000, 2}, {3300, -53500, -3500, -50000, 1}, {3400, -119000, -19000, -100000, 1},
          {3425, -100150, -19029, -100150, 2}, {4210, -240000, 0, -240000, 3}, {4930, -8330, -1330, -7000, 2}}},
        {2, -59714, 44523, -104237, {{3425, -100150, 0, -100150, 4}, {8400, 372366, 59453, 312913, 5}}},
    };
    for (const Case& c : cases) {
        CBuchungsReport report;
        CReportModel model;
        report.Build(c.art, Jahr(2024), model);
        EXPECT_EQ(report.m_betrag, c.betrag) << c.art;
        EXPECT_EQ(report.m_ust, c.ust) << c.art;
        EXPECT_EQ(report.m_netto, c.netto) << c.art;
        if (c.art != 2) {
            EXPECT_EQ(report.m_gruppen.size(), c.groups.size()) << c.art;
        }
        for (const Group& g : c.groups) {
            const auto* found = Find(report, g.konto);
            ASSERT_NE(found, nullptr) << c.art << " " << g.konto;
            EXPECT_EQ(found->m_betrag, g.betrag) << c.art << " " << g.konto;
            EXPECT_EQ(found->m_ust, g.ust) << c.art << " " << g.konto;
            EXPECT_EQ(found->m_netto, g.netto) << c.art << " " << g.konto;
            EXPECT_EQ(found->m_buchungen, g.rows) << c.art << " " << g.konto;
        }
        EXPECT_EQ(Find(report, 1200), nullptr);  // transfers only with one finance account
        const int total = model.FindRow("Gesamt:");
        ASSERT_GE(total, 0);
        EXPECT_EQ(model.GetPlainCell(total, 3), FormatBetragGrouped(c.betrag));
        EXPECT_EQ(model.GetPlainCell(total, 5), FormatBetragGrouped(c.ust));
        EXPECT_EQ(model.GetPlainCell(total, 6), FormatBetragGrouped(c.netto));
    }
}

TEST_F(MusterBuchhaltungTest, IncomeReportRows)
{
    CBuchungsReport report;
    CReportModel model;
    report.Build(0, Jahr(2024), model);
    // The heading row and the group of 8400 in date order: C1, C4, C7, B5, B13.
    EXPECT_EQ(model.GetPlainCell(1, 0), "Datum");
    EXPECT_EQ(model.GetPlainCell(1, 6), "Netto");
    const int head = model.FindRow("8400 Erloese 19 %");
    ASSERT_GE(head, 0);
    const char* dates[] = {"05.01.2024", "02.02.2024", "15.03.2024", "25.03.2024", "10.06.2024"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model.GetPlainCell(head + 1 + i, 0), dates[i]);
    // C1: receipt 1, 119,00, 19 %, VAT 19,00, net 100,00.
    EXPECT_EQ(model.GetRow(head + 1), "05.01.2024\t1\tVerkauf\t119,00\t19 %\t19,00\t100,00");
    // C7, the refund, in red; B5 without receipt number.
    EXPECT_EQ(model.GetPlainCell(head + 3, 3), "-11,90");
    EXPECT_EQ(model.GetPlainCell(head + 4, 1), "");
    const int sum = head + 7;  // after the five rows and the separator
    EXPECT_EQ(model.GetPlainCell(sum, 2), "Summe:");
    EXPECT_EQ(model.GetPlainCell(sum, 3), "3.723,66");
    EXPECT_EQ(model.GetPlainCell(sum, 5), "594,53");
    EXPECT_EQ(model.GetPlainCell(sum, 6), "3.129,13");  // grouped like the rows and the totals
    // A negative group sum: grouped as well, and red.
    CReportModel ausgaben;
    report.Build(1, Jahr(2024), ausgaben);
    const int miete = ausgaben.FindRow("4210 Miete");
    ASSERT_GE(miete, 0);
    const int mieteSumme = miete + 5;  // three rents and the separator
    EXPECT_EQ(ausgaben.GetPlainCell(mieteSumme, 2), "Summe:");
    EXPECT_EQ(ausgaben.GetCells(mieteSumme).GetAt(6), "<red>-2.400,00");
    // The EU purchase as VAT owed: no amount, VAT 190,00.
    const int eu = model.FindRow("3425 Innergemeinschaftlicher Erwerb");
    ASSERT_GE(eu, 0);
    EXPECT_EQ(model.GetPlainCell(eu + 1, 3), "");
    EXPECT_EQ(model.GetPlainCell(eu + 1, 5), "190,00");
    // A text of two lines: the second in the text column alone.
    const int delivery = model.FindRow("8125 Steuerfreie EU-Lieferungen");
    EXPECT_EQ(model.GetRow(delivery + 2), "\t\tID:FR12345678901");
    EXPECT_EQ(model.GetPlainCell(delivery + 1, 4), "");  // rate 0: empty
}

TEST_F(MusterBuchhaltungTest, ReportOfOneFinanceAccount)
{
    // The cash account in 2024: C1..C9 and the transfer B18 from the bank.
    // Transfers seen from the cash: C9 -400,00 and B18 +150,00 (account 1200).
    // Total: 5000 - 25000 - 30000 + 20000 - 2380 + 10700 + 10910 = -10770,
    // the change of the cash in 2024.
    CReportParameter p = Jahr(2024);
    p.m_finanzkonto = 1000;
    CBuchungsReport report;
    CReportModel model;
    report.Build(2, p, model);
    const auto* bank = Find(report, 1200);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->m_betrag, -25000);
    EXPECT_EQ(bank->m_buchungen, 2);
    EXPECT_EQ(report.m_betrag, -10770);
    EXPECT_NE(report.m_printTitle.Find("Ausgewertetes Konto: 1000 Kasse"), -1);

    // Excluding the bank account leaves its group out of the rows and sums.
    p.m_ohneKonten.Add(1200);
    report.Build(2, p, model);
    EXPECT_EQ(Find(report, 1200), nullptr);
    EXPECT_EQ(report.m_betrag, 14230);
}

TEST_F(MusterBuchhaltungTest, ReportWithoutBookingsOrVat)
{
    CReportParameter p = Jahr(2030);
    p.m_ust = false;
    CBuchungsReport report;
    CReportModel model;
    report.Build(1, p, model);
    int none = -1;
    for (int i = 0; i < model.GetRowCount() && none < 0; ++i)
        if (model.GetPlainCell(i, 2) == "Keine Buchungen vorhanden")
            none = i;
    EXPECT_GE(none, 0);
    const int total = model.FindRow("Gesamt:");
    EXPECT_EQ(model.GetRow(total), "<b>Gesamt:\t\t\t<b>0,00");
    EXPECT_EQ(model.GetCells(1).GetSize(), 4);  // no VAT columns
}
