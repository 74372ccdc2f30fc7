// The statistics charts without a window: the line chart's value axis and
// data sets, the month labels, the pie chart's shares and placement.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <ctime>
#include <functional>
#include <string>

#include "../documents/PdfTestUtil.h"
#include "../foundation/TestFolders.h"
#include "platform/Printer.h"
#include "platform/TestDriver.h"

#include "evaluations/3DStatCtrl.h"
#include "evaluations/LineStatCtrl.h"
#include "evaluations/StatDaten.h"
#include "foundation/Today.h"

namespace {

std::time_t May15th2024() { return 1715774400; }   // 15 May 2024, noon UTC

CStatDaten Set(std::initializer_list<double> values)
{
    CStatDaten d;
    for (double v : values)
        d.m_werte[d.m_anzahl++] = v;
    return d;
}

struct RangeCase {
    std::initializer_list<double> values;
    int minimum;
    int step;
};

TEST(LineStatCtrlTest, ValueAxisFromTheLeadingDigits)
{
    const RangeCase cases[] = {
        {{0, 120, 347}, 0, 40},          // 0 .. 400
        {{-347, -100, -3}, -400, 39},    // -400 .. -2, 398 / 10
        {{0, 0, 0}, 0, 1},               // 0 .. 10
        {{0, 1000}, 0, 200},             // 1000 gives 2000
        {{-3, 5}, -10, 1},               // -10 .. 6 widened to 0
        {{15, 27}, 10, 2},               // 10 .. 30
    };
    for (const RangeCase& c : cases) {
        CLineStatCtrl chart;
        chart.CopySeries(Set(c.values));
        chart.ComputeRange();
        EXPECT_EQ(chart.m_axisMin, c.minimum) << *c.values.begin();
        EXPECT_EQ(chart.m_axisStep, c.step) << *c.values.begin();
    }
}

TEST(LineStatCtrlTest, KeepsTenDataSetsAndClears)
{
    CLineStatCtrl chart;
    for (int i = 0; i < 11; ++i) {
        CStatDaten d = Set({double(i)});
        d.m_titel.Format("Satz %d", i);
        EXPECT_EQ(chart.CopySeries(d), i < 10);
    }
    ASSERT_EQ(chart.GetSeriesCount(), 10);
    EXPECT_EQ(chart.GetSeries(9).GetTitle(), "Satz 9");
    chart.ClearSeries();
    EXPECT_EQ(chart.GetSeriesCount(), 0);
    EXPECT_EQ(chart.GetSeries(0).m_anzahl, 0);
}

TEST(StatDatenTest, MonthLabelsMarkTodaysMonth)
{
    SetClockSource(&May15th2024);
    CStatDaten d;
    d.SetMonthLabels(11, 23);   // November 2023
    SetClockSource(nullptr);
    EXPECT_EQ(d.GetLabel(0), "Nov'23");
    EXPECT_EQ(d.GetLabel(1), "Dez");
    EXPECT_EQ(d.GetLabel(2), "Jan'24");
    EXPECT_EQ(d.GetLabel(3), "Feb");
    EXPECT_EQ(d.m_markiert, 6);   // May 2024
    CStatDaten copy;
    copy.Copy(d);
    EXPECT_EQ(copy.GetLabel(2), "Jan'24");
    EXPECT_EQ(copy.m_markiert, 6);
}

TEST(C3DStatCtrlTest, SharesOfTheNonNegativeValues)
{
    C3DStatCtrl pie;
    pie.m_values[0] = 50;
    pie.m_values[1] = 25;
    pie.m_values[2] = -10;   // no slice, not in the sum
    pie.m_values[3] = 25;
    pie.m_count = 4;
    pie.ComputeShares();
    EXPECT_DOUBLE_EQ(pie.m_shares[0], 0.5);
    EXPECT_DOUBLE_EQ(pie.m_shares[1], 0.25);
    EXPECT_DOUBLE_EQ(pie.m_shares[2], 0);
    EXPECT_DOUBLE_EQ(pie.m_shares[3], 0.25);
    EXPECT_EQ(pie.m_wallColors[0], RGB(0x87 - 64, 0xD7 - 64, 0x50 - 64));   // each channel 64 darker

    pie.ClearData();
    pie.m_count = 4;   // all zero: four equal slices
    pie.ComputeShares();
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(pie.m_shares[i], 0.25);
}

TEST(C3DStatCtrlTest, TheDiscIsCentredInASquare)
{
    EXPECT_EQ(C3DStatCtrl::EllipseFor(CRect(0, 0, 400, 200)), CRect(100, 60, 300, 140));
    EXPECT_EQ(C3DStatCtrl::EllipseFor(CRect(0, 0, 200, 400)), CRect(0, 160, 200, 240));
}

}  // namespace

namespace {

/// Pixels of \p image that \p pick accepts.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& pick)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += pick(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool Near(QColor c, int r, int g, int b) { return std::abs(c.red() - r) < 6 && std::abs(c.green() - g) < 6 && std::abs(c.blue() - b) < 6; }

/// Prints \p chart from column \p first into a PDF file; its first page as an image and its text.
QImage PrintChart(CLineStatCtrl& chart, const CString& pdf, int first, std::string& text, const std::string& png)
{
    TestDriver::PushPrintDialogAnswer({true, pdf});
    EXPECT_TRUE(chart.Print("", first));
    const std::vector<std::string> pages = ReadPdfPages(pdf.GetString());
    EXPECT_EQ(pages.size(), 1u);
    text = pages.empty() ? std::string() : pages[0];
    EXPECT_TRUE(RenderPdfPageToPng(pdf.GetString(), 0, png, 100));
    return QImage(QString::fromStdString(png));
}

}  // namespace

// On paper the line chart has its own look: from the chosen first column, a
// strong light grid, lines without markers, the current month's value ringed
// in yellow; bars are outlined a shade darker than they are filled.
TEST(LineStatCtrlTest, PrintsInItsPaperStyle)
{
    TestDriver::Reset();
    TestFolders folders;
    CLineStatCtrl chart;
    CStatDaten d = Set({120, 80, 347, 200, 150, 90, 60, 310, 20, 180, 240, 100});
    d.SetMonthLabels(1, 2024);
    d.m_markiert = 7;
    d.m_farbe = RGB(0x20, 0x60, 0xC0);
    d.m_titel = "Umsatz 2024";
    chart.CopySeries(d);
    std::string text;
    const QImage lines = PrintChart(chart, folders.Path("linien.pdf"), 3, text, "linechart_print.png");
    ASSERT_FALSE(lines.isNull());
    EXPECT_NE(text.find("Statistik"), std::string::npos) << text;   // an empty title
    EXPECT_NE(text.find("Umsatz 2024"), std::string::npos);          // the legend
    EXPECT_NE(text.find("Apr"), std::string::npos);                  // the first printed column
    EXPECT_EQ(text.find("Feb"), std::string::npos);                  // columns before it are left out
    EXPECT_EQ(text.find("347"), std::string::npos);                  // March's value with them
    EXPECT_NE(text.find("310"), std::string::npos);
    EXPECT_GT(CountPixels(lines, [](QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() < 120; }), 20);   // the yellow ring
    EXPECT_GT(CountPixels(lines, [](QColor c) { return Near(c, 0xE0, 0xE0, 0xE0); }), 200);  // the grid

    CLineStatCtrl barChart;
    d.m_art = 2;
    d.m_farbe = RGB(0x50, 0xA0, 0xF0);
    barChart.CopySeries(d);
    const QImage bars = PrintChart(barChart, folders.Path("balken.pdf"), 0, text, "barchart_print.png");
    ASSERT_FALSE(bars.isNull());
    EXPECT_NE(text.find("347"), std::string::npos);
    EXPECT_GT(CountPixels(bars, [](QColor c) { return Near(c, 0x50, 0xA0, 0xF0); }), 500);   // filled
    EXPECT_GT(CountPixels(bars, [](QColor c) { return Near(c, 0x3C, 0x8C, 0xDC); }), 20);    // outlined darker
    TestDriver::Reset();
}
