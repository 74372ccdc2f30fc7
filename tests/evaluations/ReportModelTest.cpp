/*
 * Checks how the markup of report cells is parsed and how tab-separated lines become rows of a
 * report model. Single cells go through ParseReportCell, whose remaining text and flags are
 * compared with a table. Then a CReportModel is filled line by line, its row kinds, plain texts
 * and values are read back by index and by search, and Clear must empty it.
 */
#include "evaluations/ReportModel.h"

#include <gtest/gtest.h>

TEST(ReportModel, CellMarkup)
{
    struct Case { const char* cell; const char* text; bool heading, small, bold, span, line, dotted, fill; COLORREF color; };
    const Case cases[] = {
        {"<h1><blue>8400 Erl\xf6se", "8400 Erl\xf6se", true, false, false, false, false, false, false, RGB(0, 51, 153)},
        {"<b><red>-1,00", "-1,00", false, false, true, false, false, false, false, RGB(192, 0, 0)},
        {"<red><blue>x", "<blue>x", false, false, false, false, false, false, false, RGB(192, 0, 0)},  // first colour only
        {"<h1><small>x", "<small>x", true, false, false, false, false, false, false, 0},  // small only without h1
        {"<fill><small><gray>Alle Angaben", "Alle Angaben", false, true, false, false, false, false, true, RGB(70, 70, 70)},
        {"<h1><blue><2>2024", "2024", true, false, false, true, false, false, false, RGB(0, 51, 153)},
        {"<line>", "", false, false, false, false, true, false, false, 0},
        {"<dotted>", "", false, false, false, false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        const CReportCell cell = ParseReportCell(c.cell);
        EXPECT_EQ(cell.m_text, c.text) << c.cell;
        EXPECT_EQ(cell.m_heading, c.heading) << c.cell;
        EXPECT_EQ(cell.m_small, c.small) << c.cell;
        EXPECT_EQ(cell.m_bold, c.bold) << c.cell;
        EXPECT_EQ(cell.m_span, c.span) << c.cell;
        EXPECT_EQ(cell.m_line, c.line) << c.cell;
        EXPECT_EQ(cell.m_dotted, c.dotted) << c.cell;
        EXPECT_EQ(cell.m_fill, c.fill) << c.cell;
        // A cell without a colour counts as 0 here, so the table's 0 stands for "no colour set",
        // whatever m_color holds.
        EXPECT_EQ(cell.m_hasColor ? cell.m_color : 0, c.color) << c.cell;
    }
}

TEST(ReportModel, RowsAndKinds)
{
    CReportModel m;
    EXPECT_EQ(m.AddRow(""), 0);
    m.AddRow("\t\t<dotted>\t<dotted>");
    m.AddRow("<h1>Datum\t<h1>Beleg");
    // The empty field between the two tabs still takes column 1, so the amount lands in column 3.
    // The 42 is the row's value, which GetValue and FindValue use below.
    m.AddRow("01.01.2024\t\tMiete\t<red>-800,00", 42);
    m.AddRow("<fill>");
    ASSERT_EQ(m.GetRowCount(), 5);
    EXPECT_EQ(m.m_values.GetSize(), 5);
    EXPECT_EQ(m.m_rowColors.GetAt(3), 1u);
    // Row 1 is a rule although its first two cells are empty, and a lone <fill> makes a rule as
    // well.
    const CReportModel::RowKind kinds[] = {CReportModel::kEmpty, CReportModel::kRule, CReportModel::kHeading,
                                           CReportModel::kText, CReportModel::kRule};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.GetRowKind(i), kinds[i]) << i;
    EXPECT_EQ(m.GetPlainCell(3, 3), "-800,00");
    EXPECT_EQ(m.GetPlainCell(3, 1), "");
    // A column past the end of the row reads as empty text, just like the empty cell in column 1.
    EXPECT_EQ(m.GetPlainCell(3, 9), "");
    EXPECT_EQ(m.GetValue(3), 42);
    EXPECT_EQ(m.FindValue(42), 3);
    EXPECT_EQ(m.FindRow("Datum"), 2);
    // A selection is set first so that the -1 after Clear shows a real reset.
    m.m_selected = 3;
    m.Clear();
    EXPECT_EQ(m.GetRowCount(), 0);
    EXPECT_EQ(m.m_values.GetSize(), 0);
    EXPECT_EQ(m.m_selected, -1);
}
