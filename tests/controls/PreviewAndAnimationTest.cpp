// The page preview control (one page of a print document, fitted or as wide
// as the control and scrolled) and the strip animation with its thread.
#include "data/controls_test.h"

#include <QImage>

#include "controls/MyAnimateCtrl.h"
#include "controls/NewDCPreview.h"
#include "evaluations/DruckDokument.h"
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

class PreviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        ASSERT_TRUE(m_host.Create(IDD_CTRL_HOST, nullptr));
        m_host.SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
        m_host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
    }
    /// A preview with a client of \p width x \p height.
    void MakePreview(CNewDCPreview& preview, int width, int height)
    {
        ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, width, height), &m_host, 300));
        CRect client;
        preview.GetClientRect(&client);
        ASSERT_EQ(client.Size(), CSize(width, height));
    }
    CDialog m_host;
};

// Fit width without a document: a portrait page of aspect 99 / 70.
TEST_F(PreviewTest, FitWidthScrollsWithinThePage)
{
    CNewDCPreview preview;
    MakePreview(preview, 700, 500);
    preview.m_fitWidth = TRUE;
    TestDriver::Grab(&preview);
    // The page is taller than the control: the scroll bar comes and takes
    // its width. Widened by that, the client is 700 pixels wide again.
    CRect client;
    preview.GetClientRect(&client);
    const int bar = 700 - client.Width();
    preview.SetWindowPos(nullptr, 0, 0, 700 + bar, 500, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    TestDriver::Grab(&preview);
    preview.GetClientRect(&client);
    ASSERT_EQ(client.Size(), CSize(700, 500));
    EXPECT_EQ(preview.m_pageRect, CRect(0, 0, 700, 990));
    EXPECT_EQ(preview.GetScrollMax(), 490);
    int low = -1, high = -1;
    preview.GetScrollRange(SB_VERT, &low, &high);
    EXPECT_EQ(high, 490);

    struct Case { int from; UINT code; int want; };
    const Case cases[] = {{485, SB_PAGEDOWN, 490},   // not beyond the end
                          {5, SB_PAGEUP, 0},         // not before the start
                          {490, SB_LINEDOWN, 490},   // at the end: stays
                          {100, SB_LINEUP, 99}};
    for (const Case& c : cases) {
        preview.m_scrollPos = c.from;
        preview.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, 0));
        EXPECT_EQ(preview.m_scrollPos, c.want) << c.from;
    }
    // A notch of the wheel scrolls 24 pixels; forward moves up.
    preview.m_scrollPos = 100;
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(preview.m_scrollPos, 124);
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(120))), 0);
    EXPECT_EQ(preview.m_scrollPos, 100);
    TestDriver::Grab(&preview);
    EXPECT_EQ(preview.m_pageRect.top, -100);

    // The wheel does nothing in a landscape preview or a fitted page.
    preview.m_landscape = TRUE;
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(preview.m_scrollPos, 100);
    preview.m_landscape = FALSE;
    preview.m_fitWidth = FALSE;
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(preview.m_scrollPos, 100);
}

// A fitted page keeps its aspect and is centred; the page shown is the one asked for.
TEST_F(PreviewTest, DrawsTheChosenPageFitted)
{
    CDruckDokument doc;
    CDruckItem* first = doc.NewItem();
    first->kind = CDruckItem::kFilledRect;
    first->rect = CRect(0, 0, 2100, 1485);
    first->color = RGB(200, 0, 0);
    doc.NewItem()->kind = CDruckItem::kPageBreak;
    CDruckItem* second = doc.NewItem();
    *second = *first;
    second->color = RGB(0, 0, 200);

    CNewDCPreview preview;
    MakePreview(preview, 600, 400);
    preview.m_doc = &doc;
    preview.m_background = RGB(90, 90, 90);
    for (int page : {0, 1}) {
        preview.m_page = page;
        const QImage shown = TestDriver::Grab(&preview);
        EXPECT_EQ(shown.pixelColor(5, 200), QColor(90, 90, 90));   // beside the page
        const QColor top = shown.pixelColor(300, 100);
        EXPECT_EQ(top, page == 0 ? QColor(200, 0, 0) : QColor(0, 0, 200));
        EXPECT_EQ(shown.pixelColor(300, 300), QColor(255, 255, 255));   // the lower half is paper
    }
    EXPECT_EQ(preview.m_pageRect, CRect(0, 0, 600, 400));
}

TEST(AnimateCtrl, LoopsAndStops)
{
    TestDriver::Reset();
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_CTRL_HOST, nullptr));
    host.ShowWindow(SW_SHOW);
    CMyAnimateCtrl anim;
    ASSERT_TRUE(anim.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 200, 80), &host, 301));
    EXPECT_TRUE(anim.Stop());   // no thread: at once
    ASSERT_TRUE(anim.LoadFrames());
    EXPECT_EQ(anim.m_frameCount, 10);
    EXPECT_EQ(anim.NextFrame(0), 1);
    EXPECT_EQ(anim.NextFrame(9), 1);   // after the 10th frame the 2nd

    // Frame 0 shows the grey dots only; a stepped frame shows blue.
    auto blueShown = [&] {
        const QImage shown = TestDriver::Grab(&anim);
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, 40).blue() > 180 && shown.pixelColor(x, 40).red() < 80)
                return true;
        return false;
    };
    EXPECT_FALSE(blueShown());
    ASSERT_TRUE(anim.Start());
    EXPECT_TRUE(anim.IsRunning());
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return anim.m_frame.load() >= 3; }));
    EXPECT_TRUE(blueShown());
    EXPECT_TRUE(anim.Stop());
    EXPECT_FALSE(anim.IsRunning());
    const int stopped = anim.m_frame.load();
    TestDriver::ProcessEvents(50);
    EXPECT_EQ(anim.m_frame.load(), stopped);

    // Destroying the window ends a running animation.
    ASSERT_TRUE(anim.Start());
    host.DestroyWindow();
    EXPECT_FALSE(anim.IsRunning());
}

}  // namespace
