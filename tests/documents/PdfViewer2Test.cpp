#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "documents/PdfViewer2.h"
#include "documents/PdfWriter.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/controls/CommandHost.h"

namespace {

// \p pages A4 pages, each with a black bar of its number's length.
bool WritePages(const std::string& path, int pages)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (int p = 0; p < pages; ++p) {
        w.FillBox(RGB(0, 0, 0), 50, 100, 50 + 20 * (p + 1), 200);
        w.NewPage();
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

}  // namespace

// Twenty A4 pages in a window 1000 x 600: the strip is 800 wide and 1132
// high per page; pages seen once come from the cache, a new size renders
// the visible ones again.
TEST(PdfViewer2, LaysOutThePagesAndRendersEachOnce)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("handbuch.pdf").toStdString();
    ASSERT_TRUE(WritePages(file, 20));

    CCommandHost host(IDD_PDF_PREVIEW);
    ASSERT_TRUE(host.Open());
    host.SetWindowPos(nullptr, 0, 0, 1100, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    CPdfViewer2 viewer;
    ASSERT_TRUE(viewer.SubclassDlgItem(IDC_PDFPREVIEW_VIEW, &host));
    viewer.ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
    viewer.MoveWindow(0, 0, 1000 + ::GetSystemMetrics(SM_CXVSCROLL), 600);
    ASSERT_TRUE(viewer.OpenFile(file.c_str()));
    viewer.LayoutIfNeeded();
    CRect client;
    viewer.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 1000);
    EXPECT_EQ(viewer.m_pageCount, 20);
    EXPECT_EQ(viewer.m_stripWidth, 800);
    EXPECT_EQ(viewer.m_stripHeight, 1132);
    EXPECT_EQ(viewer.m_scrollMax, 22040);

    const QImage first = [&] {
        TestDriver::RenderToPng(&viewer, "pdfviewer_seite1.png");
        return QImage(QStringLiteral("pdfviewer_seite1.png"));
    }();
    ASSERT_FALSE(first.isNull());
    // Page 1's bar: black at 50..70 points from the left, 100..200 from the top.
    const double scale = 800.0 / 595;
    const int left = (1000 - 800) / 2;
    EXPECT_LT(first.pixelColor(left + int(60 * scale), int(150 * scale)).lightness(), 40);
    EXPECT_GT(first.pixelColor(left + int(80 * scale), int(150 * scale)).lightness(), 240);
    EXPECT_EQ(viewer.GetRenderCount(), 1);   // only page 1 reaches into the window

    // Jump to page 3 and back: page 3 renders once, page 1 not again.
    viewer.SetScrollPosition(2 * viewer.m_stripHeight);
    TestDriver::ProcessEvents();
    TestDriver::RenderToPng(&viewer, "pdfviewer_seite3.png");
    const QImage third(QStringLiteral("pdfviewer_seite3.png"));
    EXPECT_LT(third.pixelColor(left + int(100 * scale), int(150 * scale)).lightness(), 40);   // 60 points wide
    const int renders = viewer.GetRenderCount();
    viewer.SetScrollPosition(0);
    TestDriver::RenderToPng(&viewer, "pdfviewer_seite1b.png");
    EXPECT_EQ(viewer.GetRenderCount(), renders);

    // A new size empties the cache: the visible page renders again.
    viewer.MoveWindow(0, 0, 700, 600);
    TestDriver::RenderToPng(&viewer, "pdfviewer_schmal.png");
    EXPECT_GT(viewer.GetRenderCount(), renders);
    EXPECT_LT(viewer.m_stripWidth, 700);
    host.Close();
}

// Without a document the window is white, with no pages and no range.
TEST(PdfViewer2, WithoutADocumentShowsWhite)
{
    CCommandHost host(IDD_PDF_PREVIEW);
    ASSERT_TRUE(host.Open());
    CPdfViewer2 viewer;
    ASSERT_TRUE(viewer.SubclassDlgItem(IDC_PDFPREVIEW_VIEW, &host));
    EXPECT_FALSE(viewer.OpenFile("/nicht/da.pdf"));
    viewer.LayoutIfNeeded();
    EXPECT_EQ(viewer.m_pageCount, 0);
    EXPECT_EQ(viewer.m_scrollMax, 0);
    TestDriver::RenderToPng(&viewer, "pdfviewer_leer.png");
    const QImage image(QStringLiteral("pdfviewer_leer.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
    host.Close();
}
