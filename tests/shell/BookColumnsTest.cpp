// The cash book's columns: the money columns fit their widest value (the
// totals bar included, bold), every title fits its column, and in the
// smallest window the booking texts keep a readable width while the list
// scrolls sideways.
#include "EntryFlow.h"

#include "RenderedPicture.h"

#include "controls/ColumnWnd.h"
#include "controls/NewListCtrl6.h"
#include "controls/UiFonts.h"
#include "dialogs/NewFrame.h"
#include "platform/Dc.h"
#include "foundation/UiUtil.h"

#include <QDir>

namespace {

class BookColumnsTest : public EntryFlowTest
{
protected:
    /// Books a sale of \p betrag on the cash book.
    void Sell(const char* betrag)
    {
        AusgabeGewaehlt = 0;
        ASSERT_EQ(EnterBookings({[betrag](CDialog&) {
                                     Type("02.05.2024", "", "8400", betrag, "Verkauf der Werkstatt");
                                     TestDriver::PressKey(VK_RETURN);
                                 },
                                 [](CDialog&) { TestDriver::PressKey(VK_ESCAPE); }}),
                  1);
    }
    /// Each column is at least as wide as its title and the totals text under it.
    void ExpectTitlesAndTotalsFit(const char* where)
    {
        CNewListCtrl6& list = *Book()->GetList();
        CColumnWnd& bar = *Book()->GetSummen();
        CClientDC dc(list.GetHeaderCtrl());
        CFont* old = dc.SelectObject(list.GetHeaderCtrl()->GetFont());
        for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c) {
            const int width = list.GetColumnWidth(c);
            EXPECT_GE(width, int(dc.GetTextExtent(list.GetColumnTitle(c)).cx) + 12)
                << where << ": the title of column " << c << " '" << list.GetColumnTitle(c).GetString() << "' is cut";
            EXPECT_GE(width, bar.GetTextWidth(c))
                << where << ": the total '" << bar.GetColumnText(c).GetString() << "' is cut";
            EXPECT_EQ(bar.m_widths[c], width) << where;
        }
        dc.SelectObject(old);
    }
};

TEST_F(BookColumnsTest, MoneyColumnsFitTheirLargestValue)
{
    QDir().mkpath(QStringLiteral("png"));
    Frame()->ShowWindow(SW_RESTORE);
    Frame()->SetWindowPos(nullptr, 0, 0, 1600, 900, SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::ProcessEvents();
    Sell("365107,23");
    const int saldo = Book()->FindSpalte(CBuchenZeile::kSaldo);
    ASSERT_GE(saldo, 0);
    EXPECT_EQ(Book()->GetSummen()->GetColumnText(saldo), "<b>365.107,23");
    ExpectTitlesAndTotalsFit("1600x900");
    const QImage picture = RenderedPng(Book(), "png/kasse_grosse_summen.png");
    ASSERT_FALSE(picture.isNull());
    // The totals bar shows the balance's first digit: dark pixels left of the
    // text's right end, as wide as its bold text (nothing cut on the left).
    CColumnWnd& bar = *Book()->GetSummen();
    CRect barRect;
    bar.GetWindowRect(&barRect);
    Book()->ScreenToClient(&barRect);
    int left = barRect.left;
    for (int c = 0; c < saldo; ++c)
        left += bar.m_widths[c] + 1;
    const int right = left + bar.m_widths[saldo];
    int firstInk = -1, lastInk = -1;
    for (int x = left; x < right; ++x)
        for (int y = barRect.top + 2; y < barRect.bottom - 1; ++y)
            if (qGray(picture.pixel(x, y)) < 100) {
                if (firstInk < 0)
                    firstInk = x;
                lastInk = x;
                break;
            }
    ASSERT_GE(firstInk, 0);
    CClientDC dc(&bar);
    CFont bold;
    CreateUiBoldPointFont(bold, bar.m_fontSize, nullptr, &dc);
    dc.SelectObject(&bold);
    const int textWidth = int(dc.GetTextExtent(CString("365.107,23")).cx);
    EXPECT_GE(lastInk - firstInk + 3, textWidth) << "the balance's total is cut on the left";
    EXPECT_GT(firstInk, left) << "the balance's total starts outside its column";
}

TEST_F(BookColumnsTest, TheTextColumnStaysReadableInTheSmallestWindow)
{
    QDir().mkpath(QStringLiteral("png"));
    Sell("1234,56");
    Frame()->ShowWindow(SW_RESTORE);
    Frame()->SetWindowPos(nullptr, 0, 0, DpiScale(kMinFrameWidth), DpiScale(kMinFrameHeight),
                          SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::ProcessEvents();
    CNewListCtrl6& list = *Book()->GetList();
    const int text = Book()->FindSpalte(CBuchenZeile::kText);
    ASSERT_GE(text, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetColumnWidth(text) >= 24 * CNewListCtrl6::GetAverageCharWidth(); }))
        << list.GetColumnWidth(text);
    ExpectTitlesAndTotalsFit("800x560");
    const QImage picture = RenderedPng(Book(), "png/kasse_800x560.png");
    ASSERT_FALSE(picture.isNull());
    // The columns need more than the list has: the list scrolls sideways.
    int total = 0;
    for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
        total += list.GetColumnWidth(c);
    CRect client;
    list.GetClientRect(&client);
    if (total > client.Width()) {
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        ASSERT_TRUE(list.GetScrollInfo(SB_HORZ, &info));
        EXPECT_GT(int(info.nMax) - int(info.nPage) + 1, 0) << "no sideways scrolling";
    }
}

}  // namespace
