#include <gtest/gtest.h>

#include "ExportTestUtil.h"
#include "Musterbuchhaltung.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/ReportDruck.h"
#include "evaluations/UstReport.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "platform/Image.h"
#include "platform/Printer.h"

namespace {

CReportMetrics Fixed()
{
    CReportMetrics m;
    m.extra = 5;
    m.rowHeight = 20;
    m.headingHeight = 30;
    m.charWidth = 10;
    m.padding = 2;
    return m;
}

std::vector<int> Widths(const CReportModel& model, int available, bool screen = false)
{
    CArray<int> widths, heights;
    LayoutReport(model, Fixed(), available, screen, widths, heights);
    std::vector<int> out;
    for (int i = 0; i < widths.GetSize(); ++i)
        out.push_back(widths[i]);
    return out;
}

// The texts of the document's items, in order, with "|" for a page break.
std::vector<std::string> ItemTexts(const CDruckDokument& doc)
{
    std::vector<std::string> texts;
    for (const auto& item : doc.m_items) {
        if (item->kind == CDruckItem::kText)
            texts.push_back(Cp(item->text));
        else if (item->kind == CDruckItem::kPageBreak)
            texts.push_back("|");
    }
    return texts;
}

}  // namespace

TEST(ReportDruck, ColumnWidthsAndRowHeights)
{
    CReportModel model;
    model.AddRow("");                                   // E
    model.AddRow("<line>\t<line>\t<line>");             // markers only: E
    model.AddRow("<h1>Titel\t\t");                      // heading: H
    model.AddRow("Langer Text der nicht z\xE4hlt\t\t1,00");   // next cell empty: no width
    model.AddRow("Kurz\t<b>Mitte\t12.345,67");
    model.m_alignments.Add(0);
    model.m_alignments.Add(0);
    model.m_alignments.Add(2);                          // right-aligned: 2 more characters

    CArray<int> widths, heights;
    EXPECT_EQ(LayoutReport(model, Fixed(), 10000, false, widths, heights), 5 + 5 + 30 + 20 + 20);
    ASSERT_EQ(heights.GetSize(), 5);
    EXPECT_EQ(heights[2], 30);
    EXPECT_EQ(Widths(model, 10000), (std::vector<int>{10 * (2 + 4), 10 * (2 + 5), 10 * (2 + 9 + 2)}));

    // Too wide: short columns first, then every column down to its text.
    CReportModel shrink;
    shrink.AddRow("ab\tLanger Inhalt\tnoch ein Tex");
    shrink.m_stretchColumn = 1;
    EXPECT_EQ(Widths(shrink, 1000), (std::vector<int>{40, 150, 140}));   // fits: 330
    EXPECT_EQ(Widths(shrink, 300), (std::vector<int>{10, 150, 140}));    // (a) "ab" down to W
    EXPECT_EQ(Widths(shrink, 280), (std::vector<int>{10, 140, 130}));    // (b) down to count + 1
    EXPECT_EQ(Widths(shrink, 270), (std::vector<int>{10, 130, 130}));    // (c) the stretch column
    EXPECT_EQ(Widths(shrink, 200), (std::vector<int>{10, 100, 100}));    // (d) every column down to 10 W
    EXPECT_EQ(Widths(shrink, 10), (std::vector<int>{10, 100, 100}));     // what cannot go stays

    // Narrower than 75 %: the stretch column takes the rest on screen only.
    EXPECT_EQ(Widths(shrink, 1000, true), (std::vector<int>{40, 150 + 750 - 330, 140}));
    EXPECT_EQ(Widths(shrink, 1000, false), (std::vector<int>{40, 150, 140}));

    CReportModel empty;
    EXPECT_EQ(LayoutReport(empty, Fixed(), 1000, false, widths, heights), 0);
    EXPECT_EQ(widths.GetSize(), 0);
}

TEST(ReportDruck, HeaderTitleAndPages)
{
    CReportModel model;
    model.AddRow("<b>Konto\t<b>Betrag", 0);
    for (int i = 0; i < 120; ++i) {
        CString row;
        row.Format("Zeile %d\t%d,00", i, i);
        model.AddRow(row, i + 1);
    }
    model.m_rowColors.SetAt(1, RGB(255, 235, 235));
    model.m_alignments.Add(0);
    model.m_alignments.Add(2);

    GetPrintHeaderText() = "Muster GmbH";
    CDruckDokument doc;
    PrintReport(model, doc, false, "Erste Zeile\nZweite Zeile", 10, 10, 10, 10);
    GetPrintHeaderText().Empty();

    const std::vector<std::string> texts = ItemTexts(doc);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Muster GmbH");
    EXPECT_EQ(texts[1], "Erste Zeile");
    EXPECT_EQ(texts[2], "Zweite Zeile");
    EXPECT_EQ(texts[3], "Konto");
    EXPECT_GT(doc.GetPageCount(), 1);
    // The separator under the header is a line item; the coloured row a filled rectangle.
    EXPECT_EQ(doc.m_items[1]->kind, CDruckItem::kLine);
    EXPECT_EQ(doc.m_items[1]->penWidth, 3);
    EXPECT_TRUE(std::any_of(doc.m_items.begin(), doc.m_items.end(), [](const auto& item) {
        return item->kind == CDruckItem::kFilledRect && item->color == RGB(255, 235, 235);
    }));
    // Every row stays inside the content rectangle of its page.
    for (const auto& item : doc.m_items) {
        if (item->kind != CDruckItem::kText)
            continue;
        EXPECT_GE(item->rect.top, 100);
        EXPECT_LE(item->rect.bottom, 2970 - 100);
    }
    // A right-aligned amount keeps one character width at the right.
    const auto amount = std::find_if(doc.m_items.begin(), doc.m_items.end(),
                                     [](const auto& item) { return item->text == CString("5,00"); });
    ASSERT_NE(amount, doc.m_items.end());
    EXPECT_EQ((*amount)->format & (DT_RIGHT | DT_SINGLELINE | DT_VCENTER), UINT(DT_RIGHT | DT_SINGLELINE | DT_VCENTER));

    // The model shows exactly its rows again.
    EXPECT_EQ(model.GetRowCount(), 121);
    EXPECT_EQ(model.GetRow(0), CString("<b>Konto\t<b>Betrag"));
    EXPECT_EQ(model.m_rowColors[1], RGB(255, 235, 235));
    EXPECT_EQ(model.m_rowColors.GetSize(), 121);
}

// The VAT return of 2024 laid out into the portrait print document and
// written as PDF by the own writer; the text read back carries its figures.
TEST_F(MusterBuchhaltungTest, VatReportAsPdf)
{
    CUstReport report;
    CReportModel model;
    report.Build(Jahr(2024), model);

    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    PrintReport(model, g_DruckHoch, false, report.m_printTitle, 10, 10, 10, 10);
    PrintReport(model, g_DruckQuer, true, report.m_printTitle, 10, 10, 10, 10);
    g_DruckHoch.m_textFit = 1;

    const std::string path = "ust-2024.pdf";   // kept in the test's folder for a look
    ASSERT_TRUE(g_DruckHoch.ExportPdf(false, CString(path), false));
    const std::vector<std::string> pages = ReadPdfPages(path);
    ASSERT_EQ(int(pages.size()), g_DruckHoch.GetPageCount());
    const std::string& text = pages[0];
    for (const char* figure : {"3.129,13", "594,53", "100,00", "7,00", "350,00", "1.000,00", "1.001,50", "190,29",
                               "1.070,00", "203,30", "500,00", "35,00", "2.400,00", "450,00", "82,00", "4.579,13",
                               "4.971,50", "791,82", "428,59", "363,23"})
        EXPECT_TRUE(Contains(text, figure)) << figure << "\n" << text;
    EXPECT_TRUE(Contains(text, "Zu zahlende Umsatzsteuer:"));
    EXPECT_TRUE(Contains(text, "Innergemeinschaftlicher Erwerb"));
    EXPECT_TRUE(Contains(text, "Einnahmen (USt. andere EU-Länder)"));   // Windows-1252 text read back as Unicode
    EXPECT_TRUE(RenderPdfPageToPng(path, 0, "ust-2024.png", 100));

    // The preview draws the same page into a device context.
    CImage preview;
    ASSERT_TRUE(preview.Create(620, 877, 24));
    CDC* dc = preview.GetDC();
    dc->FillSolidRect(CRect(0, 0, 620, 877), RGB(128, 128, 128));
    g_DruckHoch.DrawPage(*dc, 0, 5, CRect(10, 10, 610, 867));
    preview.ReleaseDC();
    EXPECT_EQ(preview.Save("ust-2024-vorschau.png"), S_OK);

    // The landscape document on a "printer" whose output is a PDF file.
    const std::string printed = "ust-2024-gedruckt.pdf";
    TestDriver::PushPrintDialogAnswer({true, CString(printed), 0, 0});
    ASSERT_TRUE(g_DruckQuer.Print(true, nullptr));
    const std::vector<std::string> printedPages = ReadPdfPages(printed);
    ASSERT_EQ(printedPages.size(), 1u);
    EXPECT_TRUE(Contains(printedPages[0], "363,23")) << printedPages[0];
    EXPECT_TRUE(Contains(printedPages[0], "3.129,13"));
    EXPECT_TRUE(RenderPdfPageToPng(printed, 0, "ust-2024-gedruckt.png", 60));
}

// A report ends with its last printed row: rows that print nothing (empty
// rows, "<fill>" rows as the profit-and-loss report ends with) do not
// start a page of their own, so the preview shows no empty last page.
TEST(ReportDruck, NoEmptyTrailingPage)
{
    auto rows = [](int count, const std::vector<const char*>& tail) {
        CReportModel model;
        for (int i = 0; i < count; ++i) {
            CString row;
            row.Format("Zeile %d\t%d,00", i + 1, i + 1);
            model.AddRow(row, i + 1);
        }
        for (const char* row : tail)
            model.AddRow(row);
        return model;
    };
    auto pages = [](CReportModel model) {
        CDruckDokument doc;
        PrintReport(model, doc, false, "", 10, 10, 10, 10);
        return doc.GetPageCount();
    };
    // The most rows that fill exactly one page.
    int full = 1;
    while (pages(rows(full + 1, {})) == 1)
        ++full;
    ASSERT_GT(full, 10);
    for (const std::vector<const char*>& tail :
         {std::vector<const char*>{"", "", ""}, std::vector<const char*>{"", "<fill>", "<fill>"}}) {
        CReportModel model = rows(full, tail);
        CDruckDokument doc;
        PrintReport(model, doc, false, "", 10, 10, 10, 10);
        EXPECT_EQ(doc.GetPageCount(), 1) << tail[1];
        EXPECT_NE(doc.m_items.back()->kind, CDruckItem::kPageBreak);
    }
    // A row with text after them still starts the next page.
    EXPECT_EQ(pages(rows(full, {"", "<fill>", "Noch eine Zeile\t1,00"})), 2);
}
