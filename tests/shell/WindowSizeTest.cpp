// Every page laid out in the smallest main window and at full screen: no
// two visible controls overlap and none lies outside its page, the
// navigation shows all its entries and the command bar all its buttons.
#include "AppFixture.h"

#include "RenderedPicture.h"

#include <QApplication>
#include <algorithm>
#include <QWidget>

#include "controls/GroupCtrl2.h"
#include "controls/LineCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/NewDialogBar.h"
#include "dialogs/NewFrame.h"
#include "foundation/Stammdaten.h"
#include "foundation/UiUtil.h"

namespace {

struct Placed {
    CWnd* wnd;
    CRect rect;   ///< page client coordinates
};

/// The visible children of \p parent in its client coordinates.
std::vector<Placed> VisibleChildren(CWnd* parent)
{
    std::vector<Placed> out;
    for (CWnd* child = parent->GetTopWindow(); child; child = child->GetWindow(GW_HWNDNEXT)) {
        // A separator line carries no text: touching its neighbours hides nothing.
        if (!child->IsWindowVisible() || dynamic_cast<CLineCtrl*>(child))
            continue;
        CRect r;
        child->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        if (!r.IsRectEmpty())
            out.push_back({child, r});
    }
    return out;
}

CString Describe(const Placed& p)
{
    CString s;
    s.Format("%d '%s' (%d,%d %dx%d)", p.wnd->GetDlgCtrlID(), p.wnd->GetWindowTextString().Left(30).GetString(),
             int(p.rect.left), int(p.rect.top), p.rect.Width(), p.rect.Height());
    return s;
}

/// The navigation shows every entry down to "Beenden"; the command bar's
/// buttons neither overlap nor leave the bar.
void CheckBars(CMainFrame* frame, UINT page, int width, int height)
{
    CRect frameClient;
    frame->GetClientRect(&frameClient);
    CNewDialogBar* left = frame->GetLeftBar();
    if (left && left->IsWindowVisible()) {
        CGroupCtrl2& nav = left->m_groupCtrl;
        CRect navRect;
        nav.GetWindowRect(&navRect);
        frame->ScreenToClient(&navRect);
        CRect navClient;
        nav.GetClientRect(&navClient);
        ASSERT_GT(nav.GetCount(), 0);
        const GroupItem* last = nav.GetItem(nav.GetCount() - 1);
        EXPECT_EQ(last->command, 53256u);
        EXPECT_LE(last->rect.bottom, navClient.bottom) << "page " << page << " at " << width << "x" << height
                                                       << ": the navigation hides its last entry";
        EXPECT_LE(navRect.bottom, frameClient.bottom) << "page " << page << " at " << width << "x" << height;
    }
    CMetroBar* bar = frame->GetCommandBar();
    if (!bar || !bar->IsWindowVisible())
        return;
    CRect barClient;
    bar->m_pageHalf.GetClientRect(&barClient);
    const MetroBarButtonArray& buttons = bar->m_pageHalf.m_buttons;
    for (int i = 0; i < buttons.GetSize(); ++i) {
        const MetroBarButton& a = buttons.GetAt(i);
        if (!a.visible || !a.isButton)
            continue;
        CRect inside;
        inside.IntersectRect(&a.rect, &barClient);
        EXPECT_EQ(inside, a.rect) << "page " << page << " at " << width << "x" << height << ": button " << a.command;
        for (int j = i + 1; j < buttons.GetSize(); ++j) {
            const MetroBarButton& b = buttons.GetAt(j);
            CRect both;
            if (b.visible && b.isButton && both.IntersectRect(&a.rect, &b.rect))
                ADD_FAILURE() << "page " << page << " at " << width << "x" << height << ": button " << a.command
                              << " overlaps " << b.command;
        }
    }
}

class WindowSizeTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        // The start shows the window maximized; the sizes below are set on a normal window.
        Frame()->ShowWindow(SW_RESTORE);
        TestDriver::ProcessEvents();
    }
    /// Shows \p page in a window of \p width x \p height and checks its layout.
    void CheckPage(UINT page, int width, int height)
    {
        Frame()->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_TRUE(Frame()->ShowView(page, true)) << page;
        TestDriver::ProcessEvents();
        CRect frame;
        Frame()->GetWindowRect(&frame);
        ASSERT_EQ(frame.Size(), CSize(width, height));
        CMainChildDlg* shown = Frame()->GetShownPage();
        ASSERT_NE(shown, nullptr);
        CString file;
        file.Format("size_page%u_%dx%d.png", page, width, height);
        ASSERT_FALSE(RenderedPng(Frame(), file).isNull());

        CheckBars(Frame(), page, width, height);
        CRect client;
        shown->GetClientRect(&client);
        const std::vector<Placed> controls = VisibleChildren(shown);
        for (size_t i = 0; i < controls.size(); ++i) {
            // A text needs no more height than its control has.
            if (auto* text = dynamic_cast<CHtmlTextCtrl*>(controls[i].wnd); text && text->m_cachedHeight > 0) {
                EXPECT_LE(text->m_cachedHeight, controls[i].rect.Height() + 1)
                    << "page " << page << " at " << width << "x" << height << ": "
                    << Describe(controls[i]).GetString() << " cuts its text";
            }
            // Every tab of a tab strip is on the strip.
            if (auto* tabs = dynamic_cast<CMyTabCtrl*>(controls[i].wnd)) {
                CRect strip;
                tabs->GetClientRect(&strip);
                for (int t = 0; t < tabs->m_count; ++t) {
                    if (!tabs->m_visible[t])
                        continue;
                    CRect on;
                    on.IntersectRect(&tabs->m_rects[t], &strip);
                    EXPECT_EQ(on, tabs->m_rects[t]) << "page " << page << " at " << width << "x" << height
                                                    << ": tab " << tabs->m_texts[t].GetString() << " is cut";
                }
            }
            CRect inside;
            inside.IntersectRect(&controls[i].rect, &client);
            EXPECT_EQ(inside, controls[i].rect) << "page " << page << " at " << width << "x" << height << ": "
                                                << Describe(controls[i]).GetString() << " lies outside the page";
            for (size_t j = i + 1; j < controls.size(); ++j) {
                CRect both;
                if (!both.IntersectRect(&controls[i].rect, &controls[j].rect))
                    continue;
                ADD_FAILURE() << "page " << page << " at " << width << "x" << height << ": "
                              << Describe(controls[i]).GetString() << " overlaps " << Describe(controls[j]).GetString();
            }
        }
    }
};

const UINT kPages[] = {kPageHome,         kPageOptions,         kPageAccounts,     kPageBank,
                       kPageCash,         kPageOther,           kPageReports,      kPageTotals,
                       kPageJournal,      kPageSearchResult,    kPageBanking,      kPageStatistics,
                       kPageManual,       kPageEuCountries,     kPageJournalBookings, kPageBankAccounts,
                       kPageJournalDocuments, kPageDocuments,   kPageJournalChoose};

}  // namespace

// The main window cannot be made smaller than the size the pages need.
TEST_F(WindowSizeTest, TheWindowKeepsItsMinimumSize)
{
    Frame()->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    TestDriver::ProcessEvents();
    CRect r;
    Frame()->GetWindowRect(&r);
    EXPECT_GE(r.Width(), DpiScale(kMinFrameWidth));
    EXPECT_GE(r.Height(), DpiScale(kMinFrameHeight));
}

TEST_F(WindowSizeTest, PagesAtTheMinimumSize)
{
    // Every page of the table is laid out, none left out.
    for (UINT page = 0; page <= kLastPage; ++page)
        EXPECT_NE(std::find(std::begin(kPages), std::end(kPages), page), std::end(kPages)) << "page " << page;
    for (UINT page : kPages)
        CheckPage(page, DpiScale(kMinFrameWidth), DpiScale(kMinFrameHeight));
}

TEST_F(WindowSizeTest, PagesAtFullScreen)
{
    for (UINT page : kPages)
        CheckPage(page, 1920, 1080);
}

// Wide and low, narrow and high: the shapes between the two.
TEST_F(WindowSizeTest, PagesInWideAndHighWindows)
{
    for (UINT page : kPages) {
        CheckPage(page, 1400, DpiScale(kMinFrameHeight));
        CheckPage(page, DpiScale(kMinFrameWidth), 1080);
    }
}
