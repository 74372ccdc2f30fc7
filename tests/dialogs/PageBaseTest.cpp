#include "PageTestHost.h"
#include "data/pages_test.h"

#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "dialogs/BasicDlg.h"
#include "dialogs/StatistikJahr.h"
#include "foundation/SymbolNames.h"
#include "foundation/UiUtil.h"
#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "store/DataFile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

int g_leaves = 0;

/// A booking page: its own commands after the standard ones, a drop-down,
/// a page-drawn image, a command that follows a member, and period paging.
class CTestPage : public CBasicDlg
{
public:
    CTestPage() : CBasicDlg(IDD_T_PAGE)
    {
        m_paging = 1;
        AddBarCommand(ID_T_NEW);
        AddBarCommand(ID_T_DELETE);
        AddBarCommand(ID_T_PERIOD, kBarDropDownArrow);
        AddBarCommand(ID_T_CHART, kBarPageDrawnImage, 1);
        AddBarCommand(0, kBarRightGroup);
        AddBarCommand(ID_T_PRINT, kBarRightGroup, 1);
    }
    int m_new = 0;
    int m_deleted = 0;
    int m_month = 0;
    int m_chartDrawn = 0;
    BOOL m_canDelete = TRUE;
    BOOL m_canBook = TRUE;
    std::vector<int> m_steps;

protected:
    BOOL OnInitDialog() override
    {
        CBasicDlg::OnInitDialog();
        SetCommandMenu(ID_T_PERIOD, IDR_T_PERIOD);
        return TRUE;
    }
    void OnLeave() override { ++g_leaves; }
    bool DrawBarButtonImage(CDC* dc, const RECT& r, COLORREF, const MetroBarButton& b) override
    {
        if (b.command != ID_T_CHART)
            return false;
        dc->FillSolidRect(&r, RGB(255, 190, 0));
        ++m_chartDrawn;
        return true;
    }
    void OnNew() { ++m_new; }
    void OnDelete() { ++m_deleted; }
    void OnMonth() { ++m_month; }
    void OnStep() { m_steps.push_back(m_stepDirection); }
    void OnUpdateDelete(CCmdUI* ui) { ui->Enable(m_canDelete); }
    void OnUpdateBook(CCmdUI* ui) { ui->Enable(m_canBook); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPage, CBasicDlg)
    ON_COMMAND(ID_T_NEW, &CTestPage::OnNew)
    ON_COMMAND(ID_T_DELETE, &CTestPage::OnDelete)
    ON_COMMAND(ID_T_MONTH, &CTestPage::OnMonth)
    ON_COMMAND(ID_PAGE_STEP, &CTestPage::OnStep)
    ON_UPDATE_COMMAND_UI(ID_T_DELETE, &CTestPage::OnUpdateDelete)
    ON_UPDATE_COMMAND_UI(IDC_T_BOOK, &CTestPage::OnUpdateBook)
END_MESSAGE_MAP()

/// A page without commands (like the options hub).
class COptionsPage : public CMainChildDlg
{
public:
    COptionsPage() : CMainChildDlg(IDD_T_OPTIONS) {}
};

CRect ChildRect(CWnd* page, int id)
{
    CRect r;
    page->GetDlgItem(id)->GetWindowRect(&r);
    page->ScreenToClient(&r);
    return r;
}

const CMainChildDlg::LayoutEntry* Recorded(const CMainChildDlg* page, int id)
{
    for (int i = 1; i < page->m_layoutCount; ++i)
        if (int(page->m_layout[i].id) == id)
            return &page->m_layout[i];
    return nullptr;
}

/// The command of every bar button, in bar order.
std::vector<UINT> BarCommands(const CMetroBarCtrl& bar)
{
    std::vector<UINT> out;
    for (int i = 0; i < bar.m_buttons.GetSize(); ++i)
        out.push_back(bar.m_buttons.GetAt(i).command);
    return out;
}

CPoint Centre(const CMetroBarCtrl& bar, UINT command)
{
    return bar.m_buttons.GetAt(bar.m_buttons.Find(command)).rect.CenterPoint();
}

void SetSymbols()
{
    ClearCommandImages();
    const std::pair<UINT, const char*> kImages[] = {
        {53262, "Back"},  {ID_T_NEW, "plus"},        {ID_T_DELETE, "DocumentDelete"}, {ID_T_PERIOD, "calendar1"},
        {ID_T_PRINT, "printer"}, {32815, "document"}, {32804, "FolderDocument"}, {32818, "Disk"},
        {32819, "copy"},  {32908, "Mail"},           {53256, "Exit"},            {32806, "document"},
        {32808, "document"}, {32810, "document"}, {33020, "Home"}};
    for (const auto& [command, name] : kImages)
        SetCommandImage(command, UINT(FindSymbolName(name)));
}

/// Page and bar colours of a dark look.
void ApplyDarkPage()
{
    InitDesignTable(false, 1);
    const COLORREF back = RGB(45, 45, 48), area = RGB(30, 30, 30), text = RGB(230, 230, 230);
    for (int i : {3, 0, 53, 56, 61})
        SetDesignColor(i, back);
    for (int i : {4, 7, 10, 69, 50})
        SetDesignColor(i, area);
    for (int i : {5, 60, 1, 57, 59, 40})
        SetDesignColor(i, text);
    for (int i : {2, 6, 9, 54, 58})
        SetDesignColor(i, RGB(90, 90, 90));
    SetDesignColor(39, RGB(60, 60, 65));
}

class PageBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetSymbols();
        g_leaves = 0;
        m_app.m_pMainWnd = &m_host;
        ASSERT_TRUE(m_host.Open());
    }
    void TearDown() override
    {
        m_host.Close();
        m_app.m_pMainWnd = nullptr;
        TestDriver::Reset();
    }
    CTestPage* ShowTestPage()
    {
        auto* page = new CTestPage;
        if (!m_host.Show(page)) {
            delete page;
            return nullptr;
        }
        return page;
    }
    CMetroBarCtrl& Bar() { return m_host.m_bar.m_pageHalf; }

    void Resize(int width, int height)
    {
        m_host.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    CWinApp m_app;
    CPageTestHost m_host;
};

// The controls scale with the page; combo boxes keep their height, picture
// statics their size; positions always come from the recorded rectangles.
TEST_F(PageBaseTest, LayoutFollowsTheHostProportionally)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->m_layoutCount, 7);
    const CRect ref(page->m_layout[0].rect);
    struct Size { int width, height; };
    const int barHeight = m_host.m_bar.m_sizeDefault.cy;
    const Size kSizes[] = {{ref.Width() * 2, ref.Height() * 3 / 2}, {ref.Width() + 37, ref.Height() - 20},
                           {ref.Width(), ref.Height()}};
    for (const Size& s : kSizes) {
        Resize(s.width, s.height + barHeight);
        CRect client;
        page->GetClientRect(&client);
        ASSERT_EQ(client.Width(), s.width);
        ASSERT_EQ(client.Height(), s.height);
        const double rx = double(s.width) / ref.Width(), ry = double(s.height) / ref.Height();
        for (int id : {IDC_T_EDIT, IDC_T_COMBO, IDC_T_PICTURE, IDC_T_BOOK}) {
            const auto* e = Recorded(page, id);
            ASSERT_NE(e, nullptr) << id;
            const CRect r(e->rect);
            const CRect now = ChildRect(page, id);
            EXPECT_EQ(now.left, int(r.left * rx)) << id;
            EXPECT_EQ(now.top, int(r.top * ry)) << id;
            const bool keepHeight = id == IDC_T_COMBO || id == IDC_T_PICTURE;
            EXPECT_EQ(now.Width(), id == IDC_T_PICTURE ? r.Width() : int(r.Width() * rx)) << id;
            EXPECT_EQ(now.Height(), keepHeight ? r.Height() : int(r.Height() * ry)) << id;
        }
    }
    // The last size was the template's: every control stands where it was recorded.
    for (int i = 1; i < page->m_layoutCount; ++i) {
        const int id = int(page->m_layout[i].id);
        if (id != IDC_STATIC && page->GetDlgItem(id)) {
            EXPECT_EQ(ChildRect(page, id), CRect(page->m_layout[i].rect)) << id;
        }
    }
    // No height: nothing moves.
    const CRect before = ChildRect(page, IDC_T_EDIT);
    Resize(ref.Width(), barHeight);
    EXPECT_EQ(ChildRect(page, IDC_T_EDIT), before);
    EXPECT_TRUE(Recorded(page, IDC_T_COMBO)->keepHeight);
    EXPECT_TRUE(Recorded(page, IDC_T_PICTURE)->keepSize);
}

// The bar shows the standard buttons, then the page's own; drop-downs come
// from the drop-down table; texts and tooltips from the string table.
TEST_F(PageBaseTest, CommandTableFillsTheBar)
{
    ASSERT_NE(ShowTestPage(), nullptr);
    const std::vector<UINT> want = {53262, 0, 33020, 0, 33010, 0, 32953, 0,
                                    ID_T_NEW, ID_T_DELETE, ID_T_PERIOD, ID_T_CHART, 0, ID_T_PRINT};
    EXPECT_EQ(BarCommands(Bar()), want);
    const MetroBarButtonArray& b = Bar().m_buttons;
    struct Case { UINT command; const char* text; bool image; UINT menu; const char* tip; };
    const Case kCases[] = {
        {53262, "", true, 0, "Zur\xFC" "ck"},                              // image only: the short name as tip
        {33020, "Home", false, 0, "Homeansicht"},                          // 0x800: no image although it has one
        {33010, "Ansicht", false, IDR_PAGE_VIEW_MENU, "Aktuellen Bildschirm w\xE4hlen"},
        {32953, "Buchhaltung", false, kPageDropDownMenu, "Buchhaltung \xF6" "ffnen, speichern oder senden"},
        {ID_T_NEW, "Neue Buchung", true, 0, "Neue Buchung eingeben"},
        {ID_T_PERIOD, "Zeitraum", true, IDR_T_PERIOD, "Zeitraum w\xE4hlen"},
        {ID_T_PRINT, "", true, 0, "Drucken"},
    };
    for (const Case& c : kCases) {
        const MetroBarButton& button = b.GetAt(b.Find(c.command));
        EXPECT_STREQ(button.text.GetString(), c.text) << c.command;
        EXPECT_EQ(button.image >= 0, c.image) << c.command;
        EXPECT_EQ(button.menuId, c.menu) << c.command;
        EXPECT_STREQ(Bar().m_toolTip.GetTextAt(&Bar(), button.rect.CenterPoint()).GetString(), c.tip) << c.command;
    }
    // The print button stands at the right edge, its separator before it.
    CRect client;
    Bar().GetClientRect(&client);
    EXPECT_EQ(b.GetAt(b.Find(ID_T_PRINT)).rect.right, client.right);
    EXPECT_EQ(b.GetAt(b.GetSize() - 2).rect.right, b.GetAt(b.Find(ID_T_PRINT)).rect.left);
    EXPECT_GT(b.GetAt(b.Find(ID_T_PERIOD)).width, b.GetAt(b.Find(ID_T_NEW)).width - 40);
}

// Texts of the bar's string rules.
TEST_F(PageBaseTest, ButtonTextsFromTheStringTable)
{
    MetroBarButtonArray a;
    struct Case { UINT command; UINT flags; UINT textOff; const char* text; int image; };
    const Case kCases[] = {
        {ID_T_EXIT, 0, 0, "Beenden", -1},          // the part after the line break
        {ID_T_TRAILING, 0, 0, "Nur Text\n", -1},   // a break at the end keeps the whole text
        {ID_T_NEW, 0, 2, "Neue Buchung", 0},       // only a mark of exactly 1 hides the text
        {ID_T_NEW, kBarTextOnly, 1, "", -1},       // text-only flag: no image
        {4711, 0, 0, "", -1},                      // no string: no text
    };
    for (const Case& c : kCases) {
        const MetroBarButton& b = a.GetAt(a.Add(c.command, c.flags, c.textOff));
        EXPECT_STREQ(b.text.GetString(), c.text) << c.command;
        EXPECT_EQ(b.image >= 0 ? 0 : -1, c.image) << c.command;
    }
    // A command without button reads and writes a spare record.
    a.GetByCommand(999).enabled = 0;
    EXPECT_EQ(a.GetByCommand(999).enabled, 1);
}

// A click on a bar button reaches the page's handler; a drop-down entry does too.
TEST_F(PageBaseTest, BarClicksReachThePage)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    TestDriver::ClickAt(&Bar(), Centre(Bar(), ID_T_NEW));
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(page->m_new, 1);

    TestDriver::PushPopupMenuChoice("Aktueller Monat");
    TestDriver::ClickAt(&Bar(), Centre(Bar(), ID_T_PERIOD));
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(page->m_month, 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(Bar().m_buttons.GetAt(Bar().m_buttons.Find(ID_T_PERIOD)).checked, 0);
    EXPECT_EQ(Bar().m_openDropDown, 0u);

    // The view menu's commands are the frame's: the page passes them on.
    TestDriver::PushPopupMenuChoice("Kasse");
    TestDriver::ClickAt(&Bar(), Centre(Bar(), ID_PAGE_VIEW));
    ASSERT_TRUE(PostedMessagesHandled());
    ASSERT_EQ(m_host.m_frame.m_heard.size(), 1u);
    EXPECT_EQ(m_host.m_frame.m_heard[0], 32782u);
}

// The file drop-down: the file commands, one entry per recent file, exit;
// the chosen file's command goes to the main window.
TEST_F(PageBaseTest, FileMenuListsTheRecentFiles)
{
    ASSERT_NE(ShowTestPage(), nullptr);
    CMyStringArray& recent = GetRecentFiles();
    const CMyStringArray saved = recent;
    recent.RemoveAll();
    for (const char* path : {"C:\\B\xFC" "cher\\verein.tvl", "/home/anna/Laden & Co.tvl", "kasse.tvl"})
        recent.Add(path);
    std::vector<UINT> fileCommands;
    CString texts;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent&) {
        CMetroMenu* menu = CMetroMenu::GetCurrent();
        for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
            const UINT id = menu->GetMenuItemID(i);
            if (id >= 32806 && id <= 32813)
                fileCommands.push_back(id);
        }
    });
    TestDriver::PushPopupMenuChoice("Laden & Co.tvl");   // its "&" shown, not a key mark
    TestDriver::ClickAt(&Bar(), Centre(Bar(), ID_PAGE_FILEMENU));
    const bool settled = PostedMessagesHandled();
    recent.RemoveAll();
    for (int i = 0; i < saved.GetSize(); ++i)
        recent.Add(saved[i]);
    ASSERT_TRUE(settled);
    EXPECT_EQ(fileCommands, (std::vector<UINT>{32806, 32808, 32810}));
    ASSERT_EQ(m_host.m_frame.m_heard.size(), 1u);
    EXPECT_EQ(m_host.m_frame.m_heard[0], 32808u);
}

// At idle time the bar's buttons and the page's own buttons follow the
// page's update handlers; a disabled bar button takes no click.
TEST_F(PageBaseTest, IdleUpdateFollowsThePage)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    auto enabled = [&](UINT command) { return Bar().m_buttons.GetAt(Bar().m_buttons.Find(command)).enabled; };
    for (BOOL on : {FALSE, TRUE, FALSE}) {
        page->m_canDelete = on;
        page->m_canBook = on;
        RunIdleProcessing();
        EXPECT_EQ(enabled(ID_T_DELETE), on ? 1 : 0);
        EXPECT_EQ(page->GetDlgItem(IDC_T_BOOK)->IsWindowEnabled(), on);
        EXPECT_EQ(enabled(ID_T_NEW), 1);     // no update handler: stays as it was
        EXPECT_EQ(enabled(33020), 1);
    }
    TestDriver::ClickAt(&Bar(), Centre(Bar(), ID_T_DELETE));
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(page->m_deleted, 0);
    EXPECT_EQ(Bar().HitTest(Centre(Bar(), ID_T_DELETE)), -1);
}

// PageUp and Left step back, PageDown and Right forward, while paging is on.
TEST_F(PageBaseTest, PageKeysStepThePeriod)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    CWnd* edit = page->GetDlgItem(IDC_T_EDIT);
    edit->SetFocus();
    for (int vk : {VK_NEXT, VK_PRIOR, VK_LEFT, VK_RIGHT}) {
        TestDriver::PressKey(vk, false, false, false, edit);
        ASSERT_TRUE(PostedMessagesHandled());   // the step handler reads the direction of its key
    }
    EXPECT_EQ(page->m_steps, (std::vector<int>{1, 0, 0, 1}));
    page->m_paging = 0;
    TestDriver::PressKey(VK_NEXT, false, false, false, edit);
    TestDriver::PressKey(VK_LEFT, false, false, false, edit);
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(page->m_steps.size(), 4u);
}

// A page without commands hides the bar; the next page with commands shows
// it again. The old page is told that it is left before it goes.
TEST_F(PageBaseTest, SwitchingPagesHidesAndShowsTheBar)
{
    ASSERT_NE(ShowTestPage(), nullptr);
    const int layouts = m_host.m_layouts;
    EXPECT_TRUE(m_host.Show(new COptionsPage));
    EXPECT_EQ(g_leaves, 1);
    EXPECT_FALSE(m_host.m_bar.IsWindowVisible());
    EXPECT_EQ(m_host.m_layouts, layouts + 1);
    CRect frame;
    m_host.m_frame.GetWindowRect(&frame);
    m_host.ScreenToClient(&frame);
    EXPECT_EQ(frame.top, 0);
    ASSERT_NE(ShowTestPage(), nullptr);
    EXPECT_TRUE(m_host.m_bar.IsWindowVisible());
    EXPECT_EQ(m_host.m_layouts, layouts + 2);
    EXPECT_EQ(m_host.m_frame.GetWindowTextString(), CString("Seite"));
    // A page whose template is missing is not hosted; the old one stays.
    CMainChildDlg* shown = m_host.Page();
    CMainChildDlg missing(4711);
    EXPECT_FALSE(m_host.Show(&missing));
    EXPECT_EQ(m_host.Page(), shown);
}

// The year menu offers the ten years up to the base year and keeps the
// statistics year unless another one is chosen.
TEST_F(PageBaseTest, YearMenu)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    StatistikJahr = 2020;
    CString first, last;
    int count = 0;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent&) {
        CMetroMenu* menu = CMetroMenu::GetCurrent();
        count = menu->GetMenuItemCount();
        menu->GetMenuString(0, first, MF_BYPOSITION);
        menu->GetMenuString(UINT(count - 1), last, MF_BYPOSITION);
    });
    TestDriver::PushPopupMenuChoice("2018");
    EXPECT_TRUE(page->ShowYearMenu(2025, 20, 20));
    EXPECT_EQ(StatistikJahr, 2018);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(first, CString("2016"));
    EXPECT_EQ(last, CString("2025"));
    TestDriver::PushPopupMenuChoice("2018");
    EXPECT_FALSE(page->ShowYearMenu(2025, 20, 20));
    TestDriver::PushPopupMenuAnswer(0);
    EXPECT_FALSE(page->ShowYearMenu(2025, 20, 20));
    EXPECT_EQ(StatistikJahr, 2018);
}

// The bar's colours follow the accent colour: darker hover and design
// colour 2 separators on a light one, lighter ones on a dark one.
TEST_F(PageBaseTest, BarColoursFollowTheAccent)
{
    struct Case { COLORREF base; COLORREF hover; COLORREF separator; COLORREF disabled; };
    const Case kCases[] = {
        {RGB(255, 255, 255), RGB(205, 205, 205), GetDesignColor(2), RGB(190, 190, 190)},
        {RGB(60, 60, 60), RGB(110, 110, 110), RGB(110, 110, 110), RGB(130, 130, 130)},
        {RGB(80, 100, 150), RGB(130, 150, 200), RGB(130, 150, 200), RGB(150, 170, 220)},
    };
    for (const Case& c : kCases) {
        Bar().SetColors(c.base);
        EXPECT_EQ(Bar().m_hoverColor, c.hover);
        EXPECT_EQ(Bar().m_separatorColor, c.separator);
        EXPECT_EQ(Bar().m_disabledTextColor, c.disabled);
    }
    EXPECT_EQ(Bar().m_pressedBorderColor, RGB(70, 90, 140));
}

// Hiding a button hides the separator right after it; showing shows both.
// A drop-down that is still open does not open again.
TEST_F(PageBaseTest, ShowButtonAndOpenDropDown)
{
    ASSERT_NE(ShowTestPage(), nullptr);
    const MetroBarButtonArray& b = Bar().m_buttons;
    const int home = b.Find(33020);
    Bar().ShowButton(33020, FALSE);
    EXPECT_EQ(b.GetAt(home).visible, 0);
    EXPECT_EQ(b.GetAt(home + 1).visible, 0);
    EXPECT_EQ(b.GetAt(home).rect.Width(), 0);
    EXPECT_EQ(b.GetAt(b.Find(33010)).rect.left, b.GetAt(home - 1).rect.right);
    Bar().ShowButton(33020, TRUE);
    EXPECT_EQ(b.GetAt(home + 1).visible, 1);
    Bar().ShowButton(ID_T_NEW, FALSE);   // followed by a button: only itself
    EXPECT_EQ(b.GetAt(b.Find(ID_T_DELETE)).visible, 1);
    Bar().ShowButton(ID_T_NEW, TRUE);

    Bar().m_openDropDown = ID_T_PERIOD;
    TestDriver::MoveMouse(&Bar(), Centre(Bar(), ID_T_PERIOD));
    Bar().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre(Bar(), ID_T_PERIOD).x, Centre(Bar(), ID_T_PERIOD).y));
    EXPECT_TRUE(TestDriver::Shown().empty());   // no menu
    Bar().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Centre(Bar(), ID_T_PERIOD).x, Centre(Bar(), ID_T_PERIOD).y));
    EXPECT_EQ(Bar().m_openDropDown, 0u);
    // Hover: the button under the mouse is hot; leaving the bar clears it.
    TestDriver::MoveMouse(&Bar(), Centre(Bar(), ID_T_NEW));
    EXPECT_EQ(Bar().m_hot, b.Find(ID_T_NEW));
    EXPECT_EQ(CWnd::GetCapture(), &Bar());
    Bar().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 300));   // what the captured bar hears below it
    EXPECT_EQ(Bar().m_hot, -1);
    EXPECT_NE(CWnd::GetCapture(), &Bar());
    // The tooltip of the button under the mouse.
    TestDriver::MoveMouse(&Bar(), Centre(Bar(), 53262));
    EXPECT_EQ(Bar().GetWidget()->toolTip(), QString::fromUtf8("Zur\u00fcck"));
}

// Sending the bookkeeping goes to the main window; the print output
// command is always enabled on a page.
TEST_F(PageBaseTest, SendAndPrintOutput)
{
    CTestPage* page = ShowTestPage();
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, ID_PAGE_SEND, 0);
    ASSERT_TRUE(PostedMessagesHandled());
    EXPECT_EQ(m_host.m_frame.m_heard, std::vector<UINT>{ID_PAGE_SEND_FRAME});
    CCmdUI ui;
    ui.m_nID = ID_PAGE_PRINT_OUTPUT;
    ui.m_bEnabled = FALSE;
    EXPECT_TRUE(ui.DoUpdate(&m_host, TRUE));
    EXPECT_TRUE(ui.m_bEnabled);
}

// The page under the command bar, in the default, a light and a dark look.
TEST_F(PageBaseTest, RenderedUnderTheCommandBar)
{
    struct Look { const char* file; void (*apply)(); };
    const Look kLooks[] = {{"page_default.png", [] { InitDesignTable(false, 5); }},
                           {"page_light.png", [] { InitDesignTable(false, 0); }},
                           {"page_dark.png", ApplyDarkPage}};
    for (const Look& look : kLooks) {
        look.apply();
        Bar().SetColors(GetDesignColor(35));
        CTestPage* page = ShowTestPage();
        ASSERT_NE(page, nullptr);
        page->m_canDelete = FALSE;
        RunIdleProcessing();
        auto* combo = static_cast<CComboBox*>(page->GetDlgItem(IDC_T_COMBO));
        combo->AddString("Aktueller Monat");
        combo->SetCurSel(0);
        page->SetDlgItemText(IDC_T_EDIT, "Kassenbestand");
        Resize(760, 420);
        TestDriver::MoveMouse(&Bar(), Centre(Bar(), ID_T_NEW));
        EXPECT_TRUE(TestDriver::RenderToPng(&m_host, look.file));
        EXPECT_GT(page->m_chartDrawn, 0);
        const QImage image = TestDriver::Grab(&Bar());
        const CPoint p(Bar().m_buttons.GetAt(0).rect.left + 1, Bar().m_buttons.GetAt(0).rect.top + 1);
        const QColor c = image.pixelColor(p.x, p.y);
        EXPECT_EQ(RGB(c.red(), c.green(), c.blue()), Bar().m_baseColor) << look.file;
        // The drop-down arrow stands out from the bar in every look.
        const CRect period = Bar().m_buttons.GetAt(Bar().m_buttons.Find(ID_T_PERIOD)).rect;
        const int ax = period.right - 16 - Bar().m_innerPaddingX - Bar().m_outerMarginX;
        const int ay = period.top + Bar().m_innerPaddingY + Bar().m_outerMarginY + 7;
        int arrow = 0;
        for (int y = ay; y < ay + 16; ++y)
            for (int x = ax; x < ax + 16; ++x) {
                const QColor px = image.pixelColor(x, y);
                arrow += std::abs(GetLuminance(RGB(px.red(), px.green(), px.blue())) - GetLuminance(Bar().m_baseColor)) > 80;
            }
        EXPECT_GT(arrow, 8) << look.file;
        // The page below shows the edit's text on the edit's background.
        const QImage shown = TestDriver::Grab(page);
        CRect edit = ChildRect(page, IDC_T_EDIT);
        edit.DeflateRect(4, 4);
        const COLORREF field = PixelAt(shown, edit.right - 2, edit.CenterPoint().y);
        EXPECT_GT(InkIn(shown, edit, field), 0) << look.file;
    }
}

}  // namespace
