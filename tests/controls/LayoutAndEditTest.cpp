#include "data/controls_test.h"

#include "controls/BitmapDC.h"
#include "controls/DpiPaddings.h"
#include "controls/GridLayout.h"
#include "controls/NewTextCtrl.h"
#include "controls/SingleLineEdit.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(GridLayout, ColumnWidthsFromSizesAndWeights)
{
    struct Case {
        std::vector<int> sizes;
        int width;
        std::vector<int> want;
    };
    const Case cases[] = {
        {{100, -1, -2}, 400, {100, 100, 200}},   // unit = 300 / 3
        {{300, 200, -1, -2}, 400, {300, 200, 0, 0}},   // fixed beyond the width: unit 2 / 3 = 0
        {{}, 400, {400}},                              // one column of weight 1 is added
        {{-1, -1}, 401, {200, 200}},                   // the rest stays empty at the right
    };
    for (const Case& c : cases) {
        CGridLayout grid;
        grid.m_columnSizes = c.sizes;
        grid.Layout(0, 0, c.width, 100);
        EXPECT_EQ(grid.m_columnWidths, c.want) << c.width;
    }
}

TEST(GridLayout, CellsSpansAndNestedGrids)
{
    CGridLayout grid;
    grid.m_columnSizes = {50, -1, -1};
    grid.m_rowSizes = {20, -1};
    const int a = grid.AddWindow(1, 1, 0, 2, 1);
    const int beyond = grid.AddWindow(2, 5, 0);
    CGridLayout inner;
    const int nested = grid.AddGrid(&inner, 0, 1, 1, 1, 2, 3, 4, 5);
    grid.Layout(10, 10, 260, 130);   // 250 x 120: unit width 100, unit height 100
    EXPECT_EQ(grid.m_items[a].rect, CRect(60, 10, 260, 30));
    EXPECT_EQ(grid.m_items[beyond].rect, CRect(260, 10, 260, 30));   // no width beyond the columns
    EXPECT_EQ(grid.m_items[nested].rect, CRect(10, 30, 60, 130));
    EXPECT_EQ(inner.m_rect, CRect(12, 33, 56, 125));                   // laid out inside its margins
    grid.Clear();
    EXPECT_TRUE(grid.m_columnSizes.empty());
    EXPECT_EQ(grid.m_items.GetSize(), 0);
}

TEST(GridLayout, ApplyMovesTheWindows)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_CTRL_HOST, nullptr));
    CGridLayout grid;
    grid.m_columnSizes = {-1, -1};
    grid.AddWindow(IDC_FIRST, 0, 0);
    grid.AddWindow(IDC_SECOND, 1, 0, 1, 1, 0, 3, 0, 0);
    grid.Layout(0, 0, 200, 40);
    grid.Apply(&host);
    auto rect = [&](int id) {
        CRect r;
        host.GetDlgItem(id)->GetWindowRect(&r);
        host.ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(rect(IDC_FIRST), CRect(5, 5, 95, 35));     // 5 from the edge, 10 between
    EXPECT_EQ(rect(IDC_SECOND), CRect(105, 8, 195, 35));
    grid.m_spacingX = grid.m_spacingY = 0;
    grid.Apply(&host);
    EXPECT_EQ(rect(IDC_SECOND), CRect(100, 3, 200, 40));   // the cell less the top margin
    host.DestroyWindow();
}

// The edit's client area is its text's height, centred; before its first
// size the default calculation runs.
TEST(SingleLineEdit, CentresTheLine)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_CTRL_HOST, nullptr));
    auto* edit = new SingleLineEdit;
    edit->m_autoDelete = TRUE;
    ASSERT_TRUE(edit->SubclassDlgItem(IDC_EDIT, &host));
    CRect window;
    edit->GetWindowRect(&window);
    edit->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    CRect client;
    edit->GetClientRect(&client);
    CClientDC dc(edit);
    dc.SelectObject(edit->GetFont());
    CRect text(0, 0, 1000, 0);
    dc.DrawText(CString("Ky"), &text, DT_CALCRECT);
    const int t = window.Height() - text.Height();
    EXPECT_EQ(client.Height(), window.Height() - 2 * (t / 2));
    EXPECT_EQ(client.Width(), window.Width());
    host.DestroyWindow();   // the edit deletes itself
}

TEST(DpiPaddings, FollowTheScreen)
{
    DpiPaddings record;
    GetDpiPaddings(record);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    EXPECT_EQ(record.dpi, 96);
    EXPECT_EQ(record.padding, tm.tmAveCharWidth);
    EXPECT_EQ(record.lineHeight, tm.tmHeight);
    SetScreenDpi(144);
    GetDpiPaddings(record);
    EXPECT_EQ(record.padding, 9);
    EXPECT_EQ(record.lineHeight, 22);
    record.padding = 1;
    GetDpiPaddings(record);   // same dpi: nothing changes
    EXPECT_EQ(record.padding, 1);
    SetScreenDpi(96);
}

/// Where a text lands: the bounding box of pixels other than the background.
CRect InkOf(const char* text, UINT format, int leftMargin, COLORREF back = RGB(255, 255, 255))
{
    CBitmapDC dc(nullptr, 200, 60);
    dc.FillSolidRect(0, 0, 200, 60, RGB(1, 2, 3));
    CNewTextCtrl::DrawField(&dc, text, back, RGB(0, 0, 0), format, nullptr, leftMargin, CRect(0, 0, 200, 60));
    CRect ink(200, 60, 0, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
            if (c != back && c != RGB(1, 2, 3)) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
    return ink;
}

TEST(NewTextCtrl, PrefixesAtTheStart)
{
    const CRect plain = InkOf("Text", 0, 0);
    const CRect big = InkOf("<big>Text", 0, 0);
    EXPECT_GT(big.Width(), plain.Width());                         // 10 points
    EXPECT_GT(InkOf("<b>Text", 0, 0).Width(), plain.Width());       // bold
    EXPECT_GT(InkOf("<c>Text", 0, 0).left, 80);                    // centred
    EXPECT_GT(InkOf("<r>Text", 0, 0).left, 150);                   // right
    EXPECT_EQ(InkOf("Text", 0, 10).left, plain.left + 10);         // the margin
    EXPECT_EQ(InkOf("<c>Text", 0, 10).left, InkOf("<c>Text", 0, 0).left);   // no margin when centred
    // After "<b>" a "<big>" is text; capitals are text.
    EXPECT_GT(InkOf("<b><big>Text", 0, 0).Width(), InkOf("<b>Text", 0, 0).Width());
    EXPECT_GT(InkOf("<C>Text", 0, 0).Width(), plain.Width());
    // One line centred vertically; a line break starts at the top.
    EXPECT_GT(InkOf("Text", DT_VCENTER, 0).top, 15);
    EXPECT_LT(InkOf("Text\nmehr", DT_VCENTER, 0).top, 10);
    // Transparent: nothing is filled.
    EXPECT_EQ(InkOf("", 0, 0, kTransparentBack), CRect(200, 60, 0, 0));
}

}  // namespace
