/*
 * Exercises CNewDialogBar inside a visible popup frame: converting its template, painting, fitting
 * the group control, the logo click and two full looks. The fixture sets up the design table and
 * the command images, then makes the frame the application's main window. Tests change bar
 * settings, grab an image and sample its pixels, or send a mouse click and look in the frame's
 * record for the command. Design colours and ids are shared state, so a test sets them before it
 * creates its bar.
 */
#include "data/pages_test.h"

#include "controls/DesignTable.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewCheckBox.h"
#include "dialogs/NewDialogBar.h"
#include "foundation/SymbolNames.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

/// The frame the bars live in: it records the commands that reach it.
class CBarFrame : public CWnd
{
public:
    std::vector<UINT> m_heard;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        // A null handler info marks a real dispatch, not a search for a handler. Returning TRUE
        // ends the routing here, so a command is recorded once per dispatch; update requests and
        // other codes go on to the base class.
        if (nCode == int(CN_COMMAND) && !pHandlerInfo) {
            m_heard.push_back(nID);
            return TRUE;
        }
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

COLORREF Pixel(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

CRect ChildRect(CWnd* parent, int id)
{
    // GetWindowRect answers in screen coordinates; the conversion makes the result comparable with
    // the bar's own rectangles and with pixels of its image.
    CRect r;
    parent->GetDlgItem(id)->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

/// The navigation bar's settings of the main window's left bar.
void MakeNavigationBar(CNewDialogBar& bar)
{
    bar.m_bottomBandColor = bar.m_topBandColor = bar.m_areaColor = RGB(255, 255, 255);
    bar.m_frameColor = GetDesignColor(2);
    bar.m_groupCtrl.m_commandUpdate = 0;
    bar.m_groupCtrl.m_bandHeaders = 1;
    bar.m_groupCtrl.m_fontSize = DpiUnscale(110, 100);
    // Copies the area colour, so it has to follow the assignment above; a later change of
    // m_areaColor would not reach this field.
    bar.m_groupCtrl.m_background = bar.m_areaColor;
}

class NewDialogBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        // Images set by an earlier test would otherwise remain for commands that are missing from
        // the list below.
        ClearCommandImages();
        const std::pair<UINT, const char*> kImages[] = {{32782, "Table"}, {32783, "Environment"}, {33047, "Import"},
                                                        {33123, "Mail"},  {32893, "view"},        {32790, "Book"},
                                                        {33101, "FolderDocument"}, {32791, "Notebook"},
                                                        {32792, "printer"}, {32793, "Color"}, {32815, "document"},
                                                        {32804, "FolderDocument"}, {32800, "Gear"},
                                                        {32920, "Question"}, {53256, "Exit"}};
        for (const auto& [command, name] : kImages)
            SetCommandImage(command, UINT(FindSymbolName(name)));
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Tarvelio", WS_POPUP, CRect(0, 0, 600, 640), nullptr, 0));
        m_frame.ShowWindow(SW_SHOW);
        m_app.m_pMainWnd = &m_frame;
    }
    void TearDown() override
    {
        // Two tests put a logo id in slot 10; zeroing it here keeps the logo from outliving them,
        // even when a fatal assertion ended the test early.
        SetDesignId(10, 0);
        m_frame.DestroyWindow();
        m_app.m_pMainWnd = nullptr;
    }

    CWinApp m_app;
    CBarFrame m_frame;
};

// The template's placeholders become area boxes and the top band; the
// "<group>" button becomes the group control; the other controls are
// converted with the area colour as background.
TEST_F(NewDialogBarTest, ConvertsItsTemplate)
{
    CNewDialogBar bar;
    ASSERT_TRUE(bar.Create(&m_frame, IDD_T_BAR, CBRS_LEFT, 59397));
    EXPECT_EQ(bar.GetDlgCtrlID(), 59397);
    EXPECT_EQ(bar.m_areaRects.GetSize(), 2);
    // Both placeholders must still exist as windows, since GetDlgItem is dereferenced; conversion
    // hides them and does not destroy them.
    EXPECT_FALSE(bar.GetDlgItem(49201)->IsWindowVisible());
    EXPECT_FALSE(bar.GetDlgItem(20480)->IsWindowVisible());
    EXPECT_EQ(bar.m_topBandHeight, ChildRect(&bar, IDC_BAR_TOPBAND).top);
    EXPECT_GT(bar.m_topBandHeight, 0);
    EXPECT_EQ(bar.m_groupCtrlId, IDC_T_GROUP);
    EXPECT_EQ(bar.m_groupRect, ChildRect(&bar, IDC_T_GROUP));
    // The handle has to map to the bar's own member object, which is why settings made on
    // m_groupCtrl before Create apply to the converted control.
    EXPECT_EQ(CWnd::FromHandle(bar.GetDlgItem(IDC_T_GROUP)->GetSafeHwnd()), &bar.m_groupCtrl);
    EXPECT_TRUE(bar.GetDlgItem(IDC_T_GROUP)->GetWindowTextString().IsEmpty());
    EXPECT_EQ(bar.m_groupCtrl.m_background, bar.m_areaColor);
    auto* check = dynamic_cast<CNewCheckBox*>(bar.GetDlgItem(IDC_T_BARCHECK));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->m_background, GetDesignColor(7));
    EXPECT_NE(dynamic_cast<CNewButtonCtrl2*>(bar.GetDlgItem(IDC_T_BARBUTTON)), nullptr);

    // A click on a group entry reaches the frame like a menu command.
    EXPECT_TRUE(bar.LoadGroupMenu(IDR_NAVIGATION_MENU, 0));
    EXPECT_EQ(bar.m_groupMenu, IDR_NAVIGATION_MENU);
    TestDriver::Grab(&bar);
    const GroupItem* bank = bar.m_groupCtrl.GetItem(2);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->command, 32783u);
    TestDriver::ClickAt(&bar.m_groupCtrl, bank->rect.CenterPoint());
    // The queue is emptied before counting, so a command posted by the click has arrived. Counting
    // a single id lets other commands reach the frame without failing the test.
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(std::count(m_frame.m_heard.begin(), m_frame.m_heard.end(), 32783u), 1);
    bar.DestroyWindow();
}

// The background: surround colour around the boxes, area colour inside, the
// right edge, the bottom band; a bar without boxes is all area colour.
TEST_F(NewDialogBarTest, PaintsBoxesAndBands)
{
    CNewDialogBar bar;
    ASSERT_TRUE(bar.Create(&m_frame, IDD_T_BAR, CBRS_LEFT, 59397));
    bar.SetWindowPos(nullptr, 0, 0, 220, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    const QImage image = TestDriver::Grab(&bar);
    const CRect box = bar.m_areaRects.GetAt(1);
    CRect client;
    bar.GetClientRect(&client);
    // Three pixels below the box's top lies the area colour, while the top row itself is the frame
    // line. The column 10 pixels in stays clear of the box's left border.
    EXPECT_EQ(Pixel(image, box.left + 10, box.top + 3), bar.m_areaColor);
    EXPECT_EQ(Pixel(image, box.left + 10, box.top), bar.m_frameColor);
    EXPECT_EQ(Pixel(image, 1, box.top + 5), bar.m_surroundColor);
    EXPECT_EQ(Pixel(image, client.right - 1, 100), bar.m_frameColor);
    EXPECT_EQ(Pixel(image, 3, client.bottom - 5), bar.m_bottomBandColor);
    // The band begins with a frame line. With a client height of 600 and DpiScale(60) giving 60,
    // that line is at y 540, and the sample above at y 595 falls inside the band.
    EXPECT_EQ(Pixel(image, 3, client.bottom - DpiScale(60)), bar.m_frameColor);
    EXPECT_EQ(Pixel(image, 3, 3), bar.m_topBandColor);
    bar.DestroyWindow();

    CNewDialogBar plain;
    ASSERT_TRUE(plain.Create(&m_frame, IDD_T_BAR_PLAIN, CBRS_LEFT, 59398));
    // Both flags are cleared before the grab, because the corner pixel checked below would
    // otherwise belong to the right edge or the bottom band.
    plain.m_showBottomBand = FALSE;
    plain.m_showRightEdge = FALSE;
    const QImage flat = TestDriver::Grab(&plain);
    EXPECT_EQ(Pixel(flat, 2, 2), GetDesignColor(7));
    EXPECT_EQ(Pixel(flat, flat.width() - 1, flat.height() - 1), GetDesignColor(7));
    EXPECT_FALSE(plain.LoadGroupMenu(IDR_NAVIGATION_MENU, 0));   // no group control: only recorded
    EXPECT_EQ(plain.m_groupMenu, IDR_NAVIGATION_MENU);
    plain.DestroyWindow();
}

// The group control gets its full height when it fits above the bottom
// band, else it is shortened and switched to its compact rows.
TEST_F(NewDialogBarTest, GroupShrinksToTheSpaceLeft)
{
    CNewDialogBar bar;
    ASSERT_TRUE(bar.Create(&m_frame, IDD_T_BAR, CBRS_LEFT, 59397));
    bar.LoadGroupMenu(IDR_NAVIGATION_MENU, 0);
    // Measured after the menu has filled the control and before any resize, so both cases compare
    // with the same full height.
    const int total = bar.m_groupCtrl.GetTotalHeight();
    struct Case { int barHeight; bool compact; };
    // With a group top of 100, a total of 400 and DpiScale(70) giving 70, the bar heights are 580
    // and 370. That leaves 410 for the group, enough for the full 400, and then 200, exactly the
    // half height expected in compact form.
    const Case kCases[] = {{int(bar.m_groupRect.top) + total + DpiScale(70) + 10, false},
                           {int(bar.m_groupRect.top) + total / 2 + DpiScale(70), true}};
    for (const Case& c : kCases) {
        bar.SetWindowPos(nullptr, 0, 0, 220, c.barHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        CRect r;
        bar.m_groupCtrl.GetClientRect(&r);
        EXPECT_EQ(bar.m_groupCtrl.m_compact != 0, c.compact) << c.barHeight;
        EXPECT_EQ(r.Height(), c.compact ? total / 2 : total) << c.barHeight;
    }
    bar.DestroyWindow();
}

// The logo at the foot is a link to the maker's homepage command.
TEST_F(NewDialogBarTest, LogoIsALink)
{
    SetDesignId(10, IDB_BAR_LOGO);
    SetDesignId(11, 0);
    CNewDialogBar bar;
    ASSERT_TRUE(bar.Create(&m_frame, IDD_T_BAR_PLAIN, CBRS_LEFT, 59397));
    bar.SetWindowPos(nullptr, 0, 0, 120, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    TestDriver::Grab(&bar);
    ASSERT_FALSE(bar.m_logoRect.IsRectEmpty());
    EXPECT_LE(bar.m_logoRect.Width(), 120 - DpiScale(30));   // squeezed into the bar
    // With DpiScale(15) giving 15 the logo ends at y 285 in the 300 high bar.
    EXPECT_EQ(bar.m_logoRect.bottom, 300 - DpiScale(15));
    // The point is 4 pixels above the logo's top edge. The comparison below wants the complete
    // record to be one command, so a reaction to this click would fail the test.
    TestDriver::ClickAt(&bar, CPoint(bar.m_logoRect.left + 2, bar.m_logoRect.top - 4));   // beside it
    TestDriver::ClickAt(&bar, bar.m_logoRect.CenterPoint());
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(m_frame.m_heard, std::vector<UINT>{ID_PELMAROT});
    bar.DestroyWindow();
}

// The navigation bar's look, in the default and a dark scheme.
TEST_F(NewDialogBarTest, RenderedAsNavigationBar)
{
    struct Look { const char* file; bool dark; };
    for (const Look& look : {Look{"navigation_default.png", false}, Look{"navigation_dark.png", true}}) {
        // Starts each look from the default table, so colours set for one look cannot leak into
        // another.
        InitDesignTable(false, 5);
        if (look.dark) {
            for (int i : {7, 61, 62, 64})
                SetDesignColor(i, RGB(37, 37, 40));
            SetDesignColor(9, RGB(80, 80, 84));
            for (int i : {5, 1, 60})
                SetDesignColor(i, RGB(230, 230, 230));
            SetDesignColor(67, RGB(150, 180, 230));
        }
        SetDesignId(10, IDB_BAR_LOGO);
        CNewDialogBar bar;
        if (!look.dark)
            MakeNavigationBar(bar);
        // Repeated here because the dark look skips MakeNavigationBar, which sets the same two
        // fields.
        bar.m_groupCtrl.m_bandHeaders = 1;
        bar.m_groupCtrl.m_commandUpdate = 0;
        ASSERT_TRUE(bar.Create(&m_frame, IDD_T_NAVBAR, CBRS_LEFT, 59397));
        if (look.dark)
            bar.m_groupCtrl.m_textColor = RGB(20, 20, 20);   // on the light group colours
        bar.LoadGroupMenu(IDR_NAVIGATION_MENU, look.dark ? -1 : 0);
        bar.SetWindowPos(nullptr, 0, 0, 200, 760, SWP_NOZORDER | SWP_NOACTIVATE);
        // The compact flag must be off: the bar height of 760 has to leave room for the full rows.
        EXPECT_EQ(bar.m_groupCtrl.m_compact, 0);
        TestDriver::Grab(&bar);
        // The rectangle is read after the grab above and is relative to the group control, which
        // is also the window the mouse move goes to.
        TestDriver::MoveMouse(&bar.m_groupCtrl, bar.m_groupCtrl.GetItem(7)->rect.CenterPoint());
        EXPECT_TRUE(TestDriver::RenderToPng(&bar, look.file));
        // Every entry shows its symbol and text; the one under the mouse
        // stands out from the one below it.
        ASSERT_EQ(bar.m_groupCtrl.m_hovered, 7);
        const QImage shown = TestDriver::Grab(&bar);
        const CPoint origin = ChildRect(&bar, IDC_T_GROUP).TopLeft();
        // Entry rectangles are relative to the group control but the image shows the whole bar, so
        // a copy is shifted by the control's origin: with the origin at y 80, an entry at 140 is
        // sampled at 220.
        auto entry = [&](int i) {
            CRect r = bar.m_groupCtrl.GetItem(i)->rect;
            r.OffsetRect(origin);
            return r;
        };
        const CRect hovered = entry(7), below = entry(8);
        // The row's background is sampled 6 pixels from its right end. Each row is then searched
        // for ink against its own background, since the hovered one must differ from its
        // neighbour.
        const COLORREF hoverBack = Pixel(shown, hovered.right - 6, hovered.CenterPoint().y);
        const COLORREF back = Pixel(shown, below.right - 6, below.CenterPoint().y);
        EXPECT_NE(hoverBack, back) << look.file;
        EXPECT_GT(InkIn(shown, hovered, hoverBack), 0) << look.file;
        EXPECT_GT(InkIn(shown, below, back), 0) << look.file;
        // The window goes before the local object does, and the next pass creates its bar under
        // the same id.
        bar.DestroyWindow();
    }
}

}  // namespace
