#include "evaluations/ReportCtrl.h"

#include "data/reportctrl_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "../controls/CommandHost.h"
#include "Musterbuchhaltung.h"
#include "controls/DesignTable.h"
#include "evaluations/BuchungsReport.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/GuvReport.h"
#include "platform/TestDriver.h"

namespace {

const COLORREF kBand = RGB(235, 255, 235);   // the amount column of the booking reports

CString PngPath(const char* name)
{
    QDir().mkpath(QStringLiteral("png"));
    return CString("png/") + name;
}

/// The report control on a page of its own, as the report page holds it.
class ReportCtrlTest : public MusterBuchhaltungTest {
protected:
    void SetUp() override
    {
        MusterBuchhaltungTest::SetUp();
        ASSERT_TRUE(m_host.Open());
        ASSERT_TRUE(m_report.Attach(IDC_REPORT_VIEW, &m_host));
        m_report.m_contextMenuId = IDR_REPORT_CONTEXT;
        m_report.m_ownerDrawMenu = 1;
        m_report.m_enterCommand = ID_RT_ENTER;
    }
    void TearDown() override
    {
        m_host.Close();
        MusterBuchhaltungTest::TearDown();
    }

    /// Shows report kind 0..2, or the profit and loss report for 3.
    CReportModel Show(int art)
    {
        CReportModel model;
        if (art == 3) {
            CGuvReport guv;
            guv.Build(Jahr(2024), model);
        } else {
            CBuchungsReport report;
            report.Build(art, Jahr(2024), model);
        }
        m_report.LoadModel(model);
        return model;
    }

    /// The middle of a painted row.
    CPoint Middle(int row)
    {
        CRect r;
        EXPECT_TRUE(m_report.GetRowRect(row, r)) << row;
        return r.CenterPoint();
    }

    CCommandHost m_host{IDD_REPORT_TEST};
    CReportCtrl m_report;
};

}  // namespace

// The complete report of 2024: the rows painted from the top are the
// model's rows one below the other, the amount column carries its band, and
// the wheel scrolls down until the last row stands in the window.
TEST_F(ReportCtrlTest, PaintsTheRowsOfTheModelAndScrollsToTheLast)
{
    const CReportModel model = Show(2);
    ASSERT_EQ(m_report.m_model.GetRowCount(), model.GetRowCount());
    CRect client;
    m_report.GetClientRect(&client);
    const CRect content = m_report.GetContentRect();
    ASSERT_GT(m_report.GetScrollMax(), 0);   // the report is longer than the window

    // Rows stand one below the other from the content top.
    int top = content.top, painted = 0;
    for (int r = 0; r < model.GetRowCount(); ++r) {
        CRect rect;
        if (!m_report.GetRowRect(r, rect))
            break;
        EXPECT_EQ(rect.top, top) << r;
        EXPECT_EQ(rect.left, content.left) << r;
        top = rect.bottom;
        ++painted;
    }
    EXPECT_GE(top, client.bottom);   // down to the window's bottom
    ASSERT_GT(painted, 5);

    TestDriver::RenderToPng(&m_host, PngPath("report_komplett.png"));
    const QImage image = TestDriver::Grab(&m_report);
    const CArray<int>& w = m_report.GetColumnWidths();
    ASSERT_EQ(w.GetSize(), 7);
    // The band of column 3 from the content top down; the text column beside it white.
    const int band = content.left + w[0] + w[1] + w[2];
    EXPECT_EQ(PixelAt(image, band + 1, content.top + 1), kBand);
    EXPECT_EQ(PixelAt(image, band + w[3] - 2, client.bottom - 2), kBand);
    EXPECT_EQ(PixelAt(image, band - 3, content.top + 1), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(image, band + w[3] + 2, content.top + 1), RGB(255, 255, 255));
    // The heading row holds text; the empty row below the rule holds none.
    const int heading = 1;
    CRect rect;
    ASSERT_TRUE(m_report.GetRowRect(heading, rect));
    EXPECT_FALSE(InkIn(image, CRect(rect.left, rect.top, band, rect.bottom), RGB(255, 255, 255)).IsRectEmpty());
    ASSERT_TRUE(m_report.GetRowRect(3, rect));
    EXPECT_TRUE(InkIn(image, CRect(rect.left, rect.top, band, rect.bottom), RGB(255, 255, 255)).IsRectEmpty());
    // An account heading is drawn in the blue of its tag.
    const int group = model.FindRow("0000 Ohne Angabe");
    ASSERT_TRUE(m_report.GetRowRect(group, rect));
    EXPECT_TRUE(HasColourNear(image, rect, RGB(0, 51, 153), 30));

    // The wheel: one row per notch, until the maximum.
    TestDriver::MoveMouse(&m_report, client.CenterPoint());
    m_report.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)));
    EXPECT_EQ(m_report.GetFirstVisibleRow(), 1);
    for (int i = 0; i < model.GetRowCount() && m_report.GetFirstVisibleRow() < m_report.GetScrollMax(); ++i)
        m_report.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)));
    EXPECT_EQ(m_report.GetFirstVisibleRow(), m_report.GetScrollMax());
    const int last = model.GetRowCount() - 1;
    ASSERT_TRUE(m_report.GetRowRect(last, rect));
    EXPECT_LE(rect.bottom, client.bottom);
    EXPECT_TRUE(m_report.IsRowVisible(last));
    // The currency note near the end, in grey, is on the screen now.
    const int note = last - 2;
    EXPECT_EQ(model.GetPlainCell(note, 0), "Alle Angaben in EUR");
    ASSERT_TRUE(m_report.GetRowRect(note, rect));
    EXPECT_FALSE(InkIn(TestDriver::Grab(&m_report), rect, RGB(255, 255, 255)).IsRectEmpty());
    TestDriver::RenderToPng(&m_host, PngPath("report_komplett_ende.png"));

    // The bar's page down and up: three rows; the thumb goes straight to its row.
    m_report.SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(m_report.GetFirstVisibleRow(), m_report.GetScrollMax() - 3);
    m_report.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(m_report.GetFirstVisibleRow(), m_report.GetScrollMax());
    m_report.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2));
    EXPECT_EQ(m_report.GetFirstVisibleRow(), 2);
    // A refresh keeps the place.
    m_report.Refresh();
    EXPECT_EQ(m_report.GetFirstVisibleRow(), 2);
}

// The profit and loss rows carry values: a click selects such a row, a
// click on a heading selects none; Down and Up step over rows without value
// and keep the selection in view; Enter and the context menu reach the page.
TEST_F(ReportCtrlTest, SelectsByMouseAndKeysAndSendsCommands)
{
    const CReportModel model = Show(3);
    const int first = [&] {
        for (int r = 0; r < model.GetRowCount(); ++r)
            if (model.GetValue(r) != 0)
                return r;
        return -1;
    }();
    ASSERT_GT(first, 0);
    EXPECT_EQ(m_report.GetSelectedRow(), -1);

    // Up with nothing selected does nothing; Down selects the first selectable row.
    TestDriver::ClickAt(&m_report, CPoint(5, 5));   // the margin: focus, no row
    EXPECT_EQ(m_report.GetSelectedRow(), -1);
    TestDriver::PressKey(VK_UP);
    EXPECT_EQ(m_report.GetSelectedRow(), -1);
    TestDriver::PressKey(VK_DOWN);
    EXPECT_EQ(m_report.GetSelectedRow(), first);

    // The selected row is painted with the selection fill (3 pixels beyond the table).
    CRect rect;
    ASSERT_TRUE(m_report.GetRowRect(first, rect));
    EXPECT_EQ(PixelAt(TestDriver::Grab(&m_report), rect.left - 2, rect.CenterPoint().y), RGB(230, 240, 255));

    // A click on another row with value selects it; on the heading (value 0) none.
    const int eighty4 = model.FindValue(8400 * 2);
    ASSERT_GT(eighty4, first);
    TestDriver::ClickAt(&m_report, Middle(eighty4));
    EXPECT_EQ(m_report.GetSelectedRow(), eighty4);
    EXPECT_EQ(m_report.HitTest(Middle(1).x, Middle(1).y), -1);
    TestDriver::ClickAt(&m_report, Middle(1));
    EXPECT_EQ(m_report.GetSelectedRow(), -1);

    // Down through all rows: each step lands on the next row with a value,
    // which stays in the window as the view follows.
    TestDriver::ClickAt(&m_report, Middle(first));
    int expected = first;
    for (int step = 0; step < 60; ++step) {
        int next = expected + 1;
        while (next < model.GetRowCount() && model.GetValue(next) == 0)
            ++next;
        if (next >= model.GetRowCount())
            break;
        TestDriver::PressKey(VK_DOWN);
        ASSERT_EQ(m_report.GetSelectedRow(), next) << step;
        EXPECT_TRUE(m_report.IsRowVisible(next)) << next;
        expected = next;
    }
    EXPECT_GT(m_report.GetFirstVisibleRow(), 0);   // the view followed
    TestDriver::PressKey(VK_UP);
    EXPECT_LT(m_report.GetSelectedRow(), expected);
    EXPECT_NE(m_report.GetSelectedRow(), -1);
    EXPECT_NE(model.GetValue(m_report.GetSelectedRow()), 0);
    // PageDown is the page's (a period step): the control leaves it alone.
    const int scrolled = m_report.GetFirstVisibleRow();
    const int selected = m_report.GetSelectedRow();
    TestDriver::PressKey(VK_NEXT);
    EXPECT_EQ(m_report.GetFirstVisibleRow(), scrolled);
    EXPECT_EQ(m_report.GetSelectedRow(), selected);

    // Enter posts the Enter command to the page.
    TestDriver::PressKey(VK_RETURN);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(ID_RT_ENTER) == 1; }));

    // A right click selects the row under the mouse and opens the menu; its
    // command reaches the page.
    m_report.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0));
    TestDriver::PushPopupMenuAnswer(ID_RT_BUCHUNGEN);
    TestDriver::ClickAt(&m_report, Middle(eighty4), true);
    EXPECT_EQ(m_report.GetSelectedRow(), eighty4);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(ID_RT_BUCHUNGEN) == 1; }));
    ASSERT_FALSE(TestDriver::Shown().empty());
    EXPECT_EQ(TestDriver::Shown().back().kind, TestDriver::ModalKind::PopupMenu);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    TestDriver::RenderToPng(&m_host, PngPath("report_guv_auswahl.png"));

    // The classic look without owner drawing: a plain menu, answered by its text.
    const int flag = GetDesignFlag(6);
    SetDesignFlag(6, 0);
    m_report.m_ownerDrawMenu = 0;
    TestDriver::PushPopupMenuChoice("Drucken");
    TestDriver::ClickAt(&m_report, Middle(first), true);
    SetDesignFlag(6, flag);
    EXPECT_EQ(m_report.GetSelectedRow(), first);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(ID_RT_DRUCKEN) == 1; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Cell mark-up on the screen: a right-aligned amount runs into its empty left
// neighbour; of a red and a blue tag the red one colours the cell; a row of
// "<line>" alone is one line across the whole table in the line colour.
TEST_F(ReportCtrlTest, CellMarkupOnScreen)
{
    CReportModel model;
    model.m_alignments.Add(0);
    model.m_alignments.Add(0);
    model.m_alignments.Add(2);
    model.m_columnColors.RemoveAll();
    model.m_stretchColumn = -1;
    model.AddRow("Kurz\tDatum\t1,00\tx");
    // Followed by an empty cell, the long text does not widen its column.
    model.AddRow("\t\t<red><blue>Ein langer Betragstext 1.234.567,89\t");
    model.AddRow("<line>");
    m_report.LoadModel(model);
    const QImage image = TestDriver::Grab(&m_report);
    TestDriver::RenderToPng(&m_host, PngPath("report_markup.png"));
    const CArray<int>& w = m_report.GetColumnWidths();
    CRect amount, line;
    ASSERT_TRUE(m_report.GetRowRect(1, amount));
    ASSERT_TRUE(m_report.GetRowRect(2, line));
    const int column2 = amount.left + w[0] + w[1];
    const CRect spill(amount.left + w[0], amount.top, column2, amount.bottom);
    EXPECT_TRUE(HasColourNear(image, spill, RGB(192, 0, 0), 40));    // red, in column 1
    EXPECT_FALSE(HasColourNear(image, amount, RGB(0, 51, 153), 40)); // not blue
    const int middle = (line.top + line.bottom) / 2;
    EXPECT_EQ(PixelAt(image, line.left + 10, middle), RGB(160, 160, 160));
    EXPECT_EQ(PixelAt(image, line.right - 10, middle), RGB(160, 160, 160));
    EXPECT_LT(line.Height(), amount.Height());   // a thin separator
}

// In a dark scheme the owner gives dark colours: the background, the band
// and the text follow them, and the tag colours turn light enough to read.
TEST_F(ReportCtrlTest, DarkColours)
{
    const COLORREF back = RGB(20, 20, 20), band = RGB(40, 70, 40);
    m_report.m_background = back;
    m_report.m_textColor = RGB(240, 240, 240);
    CReportModel model = Show(0);
    for (int i = 0; i < model.m_columnColors.GetSize(); ++i)
        model.m_columnColors[i] = i == 3 ? band : back;
    m_report.LoadModel(model);
    TestDriver::RenderToPng(&m_host, PngPath("report_einnahmen_dunkel.png"));
    const QImage image = TestDriver::Grab(&m_report);
    const CRect content = m_report.GetContentRect();
    const CArray<int>& w = m_report.GetColumnWidths();
    const int bandLeft = content.left + w[0] + w[1] + w[2];
    EXPECT_EQ(PixelAt(image, 3, 3), back);
    EXPECT_EQ(PixelAt(image, bandLeft + 1, content.top + 1), band);
    CRect rect;
    ASSERT_TRUE(m_report.GetRowRect(1, rect));   // the headings in the text colour
    EXPECT_GT(Luminance(StrongestInk(image, CRect(rect.left, rect.top, bandLeft, rect.bottom), back)), 200);
    const int group = model.FindRow("0000 Ohne Angabe");
    ASSERT_TRUE(m_report.GetRowRect(group, rect));   // a blue heading, lightened
    EXPECT_GT(Luminance(StrongestInk(image, rect, back)), 150);
}

// A text file shows one row per line, in any of the three encodings; a
// missing file leaves the control empty. Printing leaves the rows as they are.
TEST_F(ReportCtrlTest, LoadFileAndPrint)
{
    const QString path = QDir::temp().filePath(QStringLiteral("neu.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF<h1>Neu in Version 10\r\n\r\nGr\xC3\xB6\xC3\x9F" "ere Schrift\tja\r\n");
    file.close();
    const CString name(path.toLocal8Bit().constData());
    ASSERT_TRUE(m_report.LoadFile(name));
    ASSERT_EQ(m_report.m_model.GetRowCount(), 3);
    EXPECT_EQ(m_report.m_model.GetRow(0), "<h1>Neu in Version 10");   // no header line
    EXPECT_EQ(m_report.m_model.GetRow(1), "");
    EXPECT_EQ(m_report.m_model.GetRow(2), "Gr\xF6\xDF" "ere Schrift\tja");   // Windows-1252 inside
    EXPECT_EQ(m_report.m_model.GetValue(2), 0);
    EXPECT_EQ(m_report.GetScrollMax(), 0);
    // Nothing to scroll: the wheel does nothing, nothing can be selected.
    m_report.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)));
    EXPECT_EQ(m_report.GetFirstVisibleRow(), 0);
    TestDriver::ClickAt(&m_report, Middle(0));
    EXPECT_EQ(m_report.GetSelectedRow(), -1);
    // A selection whose row is gone does not survive a refresh.
    m_report.m_model.m_selected = 7;
    m_report.Refresh();
    EXPECT_EQ(m_report.GetSelectedRow(), -1);

    CDruckDokument doc;
    EXPECT_EQ(m_report.Print(doc, false, "Neuerungen", 20, 20, 20, 20), 1);
    EXPECT_EQ(m_report.m_model.GetRowCount(), 3);
    EXPECT_EQ(m_report.m_model.GetRow(0), "<h1>Neu in Version 10");

    EXPECT_FALSE(m_report.LoadFile(name + ".fehlt"));
    EXPECT_EQ(m_report.m_model.GetRowCount(), 0);
    EXPECT_TRUE(InkBounds(TestDriver::Grab(&m_report), RGB(255, 255, 255)).IsRectEmpty());
}
