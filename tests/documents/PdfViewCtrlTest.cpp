/*
 * Drives a preview control inside a hosted dialog: CPdfWriter produces one-page files, the control
 * opens them, and pixels of its page image are sampled. One control serves the whole test, so the
 * failed open at the end must replace the page left by the last good file.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "documents/PdfViewCtrl.h"
#include "documents/PdfWriter.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/controls/CommandHost.h"

// A page of any width is drawn, also one exactly 2100 points wide; only
// "no file" shows the blank page of A4 proportions.
TEST(PdfViewCtrl, EveryPageWidthIsDrawnAndNoFileIsBlank)
{
    QTemporaryDir dir;
    CCommandHost host(IDD_PDF_PREVIEW);
    ASSERT_TRUE(host.Open());
    host.SetWindowPos(nullptr, 0, 0, 800, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    CPdfViewCtrl view;
    ASSERT_TRUE(view.SubclassDlgItem(IDC_PDFPREVIEW_VIEW, &host));
    view.MoveWindow(0, 0, 700, 600);

    // 2100 stands between an ordinary width and its direct neighbour 2101, so a special case for
    // exactly that number would show.
    for (const int width : {595, 2100, 2101}) {
        const std::string file = dir.filePath(QString("breit-%1.pdf").arg(width)).toStdString();
        CPdfWriter w;
        w.BeginDocument(width, 1000);
        w.FillBox(RGB(0, 0, 0), 0, 0, width, 500);   // the upper half black
        w.ClosePage();
        ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(file.c_str()));
        ASSERT_TRUE(view.OpenDocument(file.c_str()));
        view.m_renderNeeded = 1;
        view.RenderIfNeeded();
        EXPECT_FALSE(view.m_blankPage);
        EXPECT_EQ(view.m_pageWidth, width);
        const QImage& page = view.m_page;
        ASSERT_GT(page.width(), 10);
        // The box covers 0 to 500 of 1000 points from the top, so a quarter down lies in the black
        // and three quarters down in the white.
        EXPECT_LT(page.pixelColor(page.width() / 2, page.height() / 4).lightness(), 40) << width;
        EXPECT_GT(page.pixelColor(page.width() / 2, page.height() * 3 / 4).lightness(), 240) << width;
        if (width == 2100)
            TestDriver::RenderToPng(&view, "pdfviewctrl_2100.png");
    }

    EXPECT_FALSE(view.OpenDocument(dir.filePath("fehlt.pdf").toStdString().c_str()));
    view.m_renderNeeded = 1;
        view.RenderIfNeeded();
    EXPECT_TRUE(view.m_blankPage);
    EXPECT_EQ(view.m_pageCount, 0);
    EXPECT_GT(view.m_page.pixelColor(view.m_page.width() / 2, view.m_page.height() / 4).lightness(), 240);
}
