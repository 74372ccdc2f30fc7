#include "data/controls_test.h"

#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 24;

/// A column bar over the host's picture control, 300 x 24 pixels.
class ColumnWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        ResetDesignTable();
        ASSERT_TRUE(host.Create(IDD_CTRL_HOST, nullptr));
        bar = new CColumnWnd;
        bar->m_autoDelete = TRUE;
        ASSERT_TRUE(bar->SubclassDlgItem(IDC_PICTURE, &host));
        bar->SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
        bar->m_background = RGB(255, 255, 255);
        bar->m_textColor = RGB(0, 0, 0);
        bar->m_lineColor = RGB(0, 0, 255);
    }
    void TearDown() override { host.DestroyWindow(); }   // the bar deletes itself

    QImage Draw()
    {
        bar->Invalidate();
        return TestDriver::Grab(bar);
    }

    CDialog host;
    CColumnWnd* bar = nullptr;
};

COLORREF Pixel(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

/// Columns of the image (between rows 1 and height - 2) holding pixels of
/// neither the background nor the line: [first, last], or {-1, -1}.
std::pair<int, int> InkColumns(const QImage& img, int from = 0, int to = kWidth)
{
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        for (int y = 1; y < img.height() - 1; ++y) {
            const COLORREF c = Pixel(img, x, y);
            if (c != RGB(255, 255, 255)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

/// Whether some pixel of the given columns has \p colour (within 40 in each channel).
bool HasColour(const QImage& img, COLORREF colour, int from = 0, int to = kWidth)
{
    for (int x = from; x < to; ++x)
        for (int y = 1; y < img.height() - 1; ++y)
            if (const COLORREF c = Pixel(img, x, y); std::abs(GetRValue(c) - GetRValue(colour)) <= 40 &&
                                                     std::abs(GetGValue(c) - GetGValue(colour)) <= 40 &&
                                                     std::abs(GetBValue(c) - GetBValue(colour)) <= 40)
                return true;   // text in that colour, whatever its antialiasing
    return false;
}

TEST_F(ColumnWndTest, EmptyBarDrawsBackgroundAndLine)
{
    const QImage img = Draw();
    ASSERT_EQ(img.width(), kWidth);
    for (int x : {0, 150, kWidth - 1})
        EXPECT_EQ(Pixel(img, x, 0), RGB(0, 0, 255)) << x;   // the line along the top, full width
    EXPECT_EQ(InkColumns(img), std::make_pair(-1, -1));
    bar->m_lineAtBottom = TRUE;
    const QImage bottom = Draw();
    EXPECT_EQ(Pixel(bottom, 10, kHeight - 1), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(bottom, 10, 0), RGB(255, 255, 255));
}

TEST_F(ColumnWndTest, CellsFollowWidthsAlignmentAndScrolling)
{
    bar->SetColumnCount(3);
    bar->m_widths[0] = 100;
    bar->m_widths[1] = 100;
    bar->m_widths[2] = 98;
    bar->m_formats[1] = DT_RIGHT;
    bar->m_texts[0] = "Summe";
    bar->m_texts[1] = "12,50";
    bar->m_texts[2] = "<red>-3,00";
    const QImage img = Draw();
    QDir().mkpath(QStringLiteral("png"));
    img.save(QStringLiteral("png/column_bar.png"));
    const auto [l0, r0] = InkColumns(img, 0, 100);
    const auto [l1, r1] = InkColumns(img, 101, 201);
    EXPECT_GT(l0, 0);            // inset by the width of "a"
    EXPECT_LT(l0, 10);
    EXPECT_GT(r1, 185);          // right-aligned, inset from the column's right edge
    EXPECT_LT(r1, 201);
    EXPECT_GT(l1, 140);
    EXPECT_TRUE(HasColour(img, RGB(192, 0, 0), 202, kWidth));   // "<red>" is a colour, not text
    EXPECT_FALSE(HasColour(img, RGB(192, 0, 0), 0, 202));

    bar->m_scrollOffset = 30;   // the list scrolled: every text moves left by 30
    const QImage scrolled = Draw();
    EXPECT_EQ(InkColumns(scrolled, 0, 170).second, r1 - 30);
    EXPECT_EQ(Pixel(scrolled, kWidth - 1, 0), RGB(0, 0, 255));   // the line stays full width
    bar->m_scrollOffset = 120;  // the first cell is wholly out of view
    EXPECT_EQ(InkColumns(Draw(), 0, 20).first, -1);
}

TEST_F(ColumnWndTest, PrefixesInTheirOrder)
{
    bar->SetColumnCount(1);
    bar->m_widths[0] = kWidth;
    auto width = [&](const char* text) {
        bar->m_texts[0] = text;
        const auto [l, r] = InkColumns(Draw());
        return l < 0 ? 0 : r - l + 1;
    };
    const int plain = width("Endsaldo aller Konten");
    EXPECT_GT(width("<b>Endsaldo aller Konten"), plain);
    EXPECT_GT(width("<big>Endsaldo aller Konten"), plain);
    EXPECT_GT(width("<big><b>Endsaldo aller Konten"), width("<big>Endsaldo aller Konten"));   // big and bold
    EXPECT_GT(width("<b><big>Endsaldo aller Konten"), width("<big><b>Endsaldo aller Konten"));   // "<big>" after "<b>" stays text
    EXPECT_GT(width("Endsaldo<h1> aller Konten"), plain);                          // heading size, tag removed
    EXPECT_GT(width("<b>Endsaldo aller Konten</b>"), width("<b>Endsaldo aller Konten"));       // closing tags are text
    bar->m_texts[0] = "<green>Plus";
    EXPECT_TRUE(HasColour(Draw(), RGB(0, 120, 0)));
}

TEST_F(ColumnWndTest, ZeroWidthsAdvanceByOnePixel)
{
    bar->SetColumnCount(3);
    bar->m_widths[0] = 0;
    bar->m_widths[1] = 0;
    bar->m_widths[2] = 100;
    bar->m_texts[0] = "x";   // an empty rectangle: nothing drawn
    bar->m_texts[2] = "Wert";
    const auto [l, r] = InkColumns(Draw());
    EXPECT_GE(l, 2);   // starts two pixels further
    EXPECT_LT(r, 102);
}

TEST_F(ColumnWndTest, TextsCountCaptionAndPlacement)
{
    bar->SetColumnCount(2);
    bar->m_texts[1] = "x";
    EXPECT_EQ(bar->GetColumnText(1), "x");
    EXPECT_EQ(bar->GetColumnText(100), "");
    bar->SetColumnCount(500);   // clamped, and the texts are emptied
    EXPECT_EQ(bar->m_columnCount, CColumnWnd::kMaxColumns);
    EXPECT_EQ(bar->GetColumnText(1), "");
    bar->SetCaptionFromString();
    EXPECT_EQ(bar->GetColumnText(0), "Summe");

    CWnd* list = host.GetDlgItem(IDC_EDIT);
    list->SetWindowPos(nullptr, 20, 30, 200, 80, SWP_NOZORDER);
    EXPECT_TRUE(bar->PlaceUnder(list));
    CRect r;
    bar->GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(20, 110, 220, 110 + kHeight));
}

}  // namespace
