// The main window used by keyboard alone: the Tab order, the arrow keys in
// the tile panels and the navigation, Enter, Esc and Alt+Left for back, F10
// for the command bar; the options page scrolled by the wheel.
#include "AppFixture.h"

#include "RenderedPicture.h"

#include <QApplication>
#include <QWidget>

#include "cashbook/Buchung.h"
#include "controls/GroupCtrl2.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/OptionCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "resources/resource.h"
#include "shell/MListCtrl.h"
#include "shell/MetroStartCtrl.h"
#include "store/OptionTable.h"

namespace {

class KeyboardTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        // A person's main window is the active one: it has the keys.
        Frame()->GetWidget()->activateWindow();
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return QApplication::activeWindow() == Frame()->GetWidget(); }));
        Command(33020);
        Frame()->ClearHistory();
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageHome); }));
    }
    template <class T>
    static T* Focused()
    {
        return dynamic_cast<T*>(CWnd::GetFocus());
    }
    /// Presses \p vk and waits until the page shown is \p page.
    bool PressUntilPage(int vk, UINT page)
    {
        TestDriver::PressKey(vk);
        return TestDriver::WaitUntil([this, page] { return Page() == page; });
    }
};

}  // namespace

// From the home page to the bookkeeping settings and back with keys only:
// the currency typed there is in the data file afterwards.
TEST_F(KeyboardTest, WalkToTheBookkeepingSettingsAndBack)
{
    auto* tiles = Focused<CMetroStartCtrl>();
    ASSERT_NE(tiles, nullptr) << "the home page's tiles have the keys";
    EXPECT_EQ(tiles->m_keyTile, 0);
    const QImage home = RenderedPng(Frame(), "keys_home.png");
    ASSERT_FALSE(home.isNull());

    // End: the settings tile; Enter shows the settings tiles, whose second is "Einstellungen".
    TestDriver::PressKey(VK_END);
    ASSERT_EQ(tiles->GetTile(tiles->m_keyTile).command, 32959);
    TestDriver::PressKey(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([tiles] { return tiles->GetTile(1).command == 33080; }));
    TestDriver::PressKey(VK_RIGHT);
    TestDriver::PressKey(VK_RIGHT);
    ASSERT_EQ(tiles->GetTile(tiles->m_keyTile).command, 32800);
    ASSERT_TRUE(PressUntilPage(VK_RETURN, kPageOptions));

    // The options page's first link has the keys; Enter opens its dialog.
    auto* options = Focused<COptionCtrl>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->m_keyTile, 0);
    std::vector<int> order;
    TestDriver::PushDialogAnswer([&order](CDialog& d) {
        for (int i = 0; i < 12; ++i) {
            CWnd* focus = CWnd::GetFocus();
            order.push_back(focus ? focus->GetDlgCtrlID() : 0);
            TestDriver::PressKey(VK_TAB);
        }
        while (CWnd::GetFocus() && CWnd::GetFocus()->GetDlgCtrlID() != IDC_TVL_WAEHRUNG)
            TestDriver::PressKey(VK_TAB);
        TestDriver::PressKey('A', false, true);
        TestDriver::TypeText(nullptr, "CHF");
        RenderedPng(&d, "keys_bookkeeping_settings.png");
        TestDriver::PressKey(VK_RETURN);
        (void)d;
    });
    TestDriver::PressKey(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0 && !TestDriver::Shown().empty(); }));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return dynamic_cast<COptionCtrl*>(CWnd::GetFocus()) != nullptr; }));
    // The keys start on the currency, the first field; Tab then visits every
    // link, check box and button and comes round to the logo link.
    const std::vector<int> kLinks = {IDC_TVL_WAEHRUNG,  IDC_TVL_DEZIMAL,        IDC_TVL_BELEGNR,        IDC_TVL_BELEGAUTO,
                                     IDC_TVL_UST,       IDC_TVL_FESTSCHREIBEN,  IDC_TVL_KASSE_TAEGLICH, IDC_TVL_KENNWORT,
                                     IDC_TVL_BERATER,   IDOK,                   IDCANCEL,               IDC_TVL_LOGO_LINK};
    EXPECT_EQ(order, kLinks);
    GetOptionTable().Load();
    EXPECT_EQ(GetOptionTable().GetWaehrung(), CString("CHF"));

    // Esc goes back to the home page.
    ASSERT_TRUE(PressUntilPage(VK_ESCAPE, kPageHome));
    EXPECT_NE(Focused<CMetroStartCtrl>(), nullptr);
}

// Alt+Left is back; F10 takes the keys to the command bar, where Esc returns them.
TEST_F(KeyboardTest, BackAndTheCommandBar)
{
    Command(32800);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
    Command(32792);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageReports); }));
    TestDriver::PressKey(VK_LEFT, false, false, true);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));

    TestDriver::PressKey(VK_F10);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return dynamic_cast<CMetroBarCtrl*>(CWnd::GetFocus()) != nullptr; }));
    auto* bar = dynamic_cast<CMetroBarCtrl*>(CWnd::GetFocus());
    EXPECT_GE(bar->m_keyButton, 0);
    const QImage picture = RenderedPng(Frame(), "keys_command_bar.png");
    ASSERT_FALSE(picture.isNull());
    TestDriver::PressKey(VK_ESCAPE);
    EXPECT_NE(dynamic_cast<COptionCtrl*>(CWnd::GetFocus()), nullptr);
    EXPECT_EQ(Page(), UINT(kPageOptions));

    // Alt pressed and let go alone does what F10 does; Enter runs the button.
    TestDriver::PressKey(VK_MENU, false, false, true);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return dynamic_cast<CMetroBarCtrl*>(CWnd::GetFocus()) != nullptr; }));
    TestDriver::PressKey(VK_HOME);
    ASSERT_EQ(bar->m_buttons.GetAt(bar->m_keyButton).command, 53262u);   // "Zurück"
    TestDriver::PressKey(VK_RETURN);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageHome); }));
}

// The navigation bar: Tab reaches it, the arrows move, Enter shows the page.
TEST_F(KeyboardTest, NavigationBarByKeys)
{
    Command(32800);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
    CGroupCtrl2* nav = nullptr;
    for (int i = 0; i < 20 && !nav; ++i) {
        TestDriver::PressKey(VK_TAB);
        nav = Focused<CGroupCtrl2>();
    }
    ASSERT_NE(nav, nullptr) << "Tab reaches the navigation";
    ASSERT_EQ(nav->GetItem(nav->m_keyEntry)->command, 32782u);   // "Kasse"
    TestDriver::PressKey(VK_DOWN);
    EXPECT_EQ(nav->GetItem(nav->m_keyEntry)->command, 32783u);   // "Bank"
    const QImage picture = RenderedPng(Frame(), "keys_navigation.png");
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(PressUntilPage(VK_RETURN, kPageBank));
}

// The wheel and the arrows scroll the options page by lines, Page Down by a page.
TEST_F(KeyboardTest, OptionsPageScrollsByWheelLinesAndPages)
{
    Frame()->SetWindowPos(nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    Command(32800);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
    auto* options = dynamic_cast<COptionCtrl*>(CWnd::GetFocus());
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(TestDriver::WaitUntil([options] { return options->m_scrollMax > 0; }));
    CRect client;
    options->GetClientRect(&client);

    TestDriver::Wheel(options, client.CenterPoint(), -1);
    EXPECT_EQ(options->m_scrollPos, 3 * options->m_lineHeight);
    TestDriver::Wheel(options, client.CenterPoint(), 1);
    EXPECT_EQ(options->m_scrollPos, 0);
    options->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(options->m_scrollPos, options->m_lineHeight);
    TestDriver::PressKey(VK_NEXT);
    EXPECT_EQ(options->m_scrollPos, std::min(options->m_scrollMax, int(client.Height())));
    TestDriver::PressKey(VK_END);
    EXPECT_EQ(options->m_scrollPos, options->m_scrollMax);
    // The thumb stands for the part shown.
    SCROLLINFO si{};
    si.fMask = SIF_ALL;
    options->GetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(int(si.nPage), client.Height());
    EXPECT_EQ(si.nPos, options->m_scrollPos);
    EXPECT_EQ(int(si.nMax) - int(si.nPage) + 1, options->m_scrollMax);
    const QImage picture = RenderedPng(Frame(), "keys_options_scrolled.png");
    ASSERT_FALSE(picture.isNull());
}

// Ctrl+Tab and Ctrl+Page Up switch the tabs of a page, as a click on them does.
TEST_F(KeyboardTest, CtrlTabSwitchesThePageTabs)
{
    Command(32792);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageReports); }));
    CMyTabCtrl* tabs = nullptr;
    for (CWnd* child = Frame()->GetShownPage()->GetTopWindow(); child && !tabs; child = child->GetWindow(GW_HWNDNEXT))
        tabs = dynamic_cast<CMyTabCtrl*>(child);
    ASSERT_NE(tabs, nullptr);
    const int first = tabs->m_selected;
    TestDriver::PressKey(VK_TAB, false, true);
    EXPECT_EQ(tabs->m_selected, (first + 1) % tabs->m_count);
    const CString title = Frame()->GetShownPage()->GetDlgItem(IDC_REPORT_TITLE)->GetWindowTextString();
    TestDriver::PressKey(VK_PRIOR, false, true);
    EXPECT_EQ(tabs->m_selected, first);
    EXPECT_NE(Frame()->GetShownPage()->GetDlgItem(IDC_REPORT_TITLE)->GetWindowTextString(), title)
        << "the page shows the tab chosen";
}

// With messages on the home page, Tab reaches their list; Home chooses the
// first and Enter opens it, as a double click does.
TEST_F(KeyboardTest, HomeMessagesByKeys)
{
    CBuchung b;
    b.m_datum = GetToday();
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 8400;
    b.m_betrag = 100;
    b.m_markierung = 3;
    ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
    Command(33020);
    CMListCtrl* messages = nullptr;
    for (int i = 0; i < 20 && !messages; ++i) {
        TestDriver::PressKey(VK_TAB);
        messages = Focused<CMListCtrl>();
    }
    ASSERT_NE(messages, nullptr) << "Tab reaches the messages";
    ASSERT_GT(messages->GetCount(), 0);
    TestDriver::PressKey(VK_HOME);
    EXPECT_EQ(messages->GetFirstSelected(), 0);
    const QImage picture = RenderedPng(Frame(), "keys_home_messages.png");
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(PressUntilPage(VK_RETURN, kPageJournalBookings));
}

namespace {

class DarkHomeKeyboardTest : public AppTest
{
};

}  // namespace

// On the black home page the focus frame is light and stands out.
TEST_F(DarkHomeKeyboardTest, TheFocusFrameShowsOnTheDarkPage)
{
    CStammdaten settings;
    settings.WriteGlobalInt("Fullscreen", 0);
    settings.WriteGlobalInt("HomeColor", 0);
    settings.WriteLocalInt("LastChild", int(kPageOptions));
    ASSERT_TRUE(Start());
    Frame()->GetWidget()->activateWindow();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return QApplication::activeWindow() == Frame()->GetWidget(); }));
    Command(33020);
    auto* tiles = dynamic_cast<CMetroStartCtrl*>(CWnd::GetFocus());
    ASSERT_NE(tiles, nullptr);
    const QImage picture = RenderedPng(Frame(), "keys_home_dark.png");
    ASSERT_FALSE(picture.isNull());
    const CMetroStartItem tile = tiles->GetTile(tiles->m_keyTile);
    const CPoint onFrame(tile.x + 4, tile.y + tiles->m_tileHeight / 2);
    EXPECT_EQ(ColourAt(picture, Frame(), tiles, onFrame), QColor(255, 255, 255));
    const CMetroStartItem other = tiles->GetTile(tiles->m_keyTile + 1);
    EXPECT_NE(ColourAt(picture, Frame(), tiles, CPoint(other.x + 4, other.y + tiles->m_tileHeight / 2)),
              QColor(255, 255, 255))
        << "only the tile the keys are on is framed";
}
