/*
 * Shows popup menus with prepared answers and checks what they return, send to their owner and
 * paint. A test queues its answer in TestDriver before the call that shows a menu, because that
 * call comes back only once the menu is closed. What can be seen only while the popup is up, such
 * as its image, its item rectangles and the current menu, is read in a modal hook and either
 * checked there or copied to locals for later. The last four tests show no popup and check
 * measuring, font sizes, translated texts and item data on CMetroMenu directly. Design table,
 * command images and language are set through global functions, so the fixture, or the test itself
 * for the language, puts them back.
 */
#include "data/controls_test.h"

#include "CommandHost.h"
#include "MenuItemRect.h"
#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "controls/PopupCmdList.h"
#include "controls/UiFonts.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

namespace {

/// A window that owns the menus: it records commands and decides the state
/// of two of them.
class CMenuOwner : public CWnd
{
public:
    // Id of the last command received; 0 means none yet, which ChooseItemReturnsTheValue relies
    // on. Each test has its own fixture object and so starts at 0.
    UINT m_lastCommand = 0;

protected:
    // Keeps the low word of wParam, which holds the command id, then lets the base class handle
    // the message as usual.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_lastCommand = LOWORD(wParam);
        return CWnd::OnCommand(wParam, lParam);
    }
    // Together with OnUpdateDelete this gives the context menu one checked and one disabled item,
    // seen there as MF_CHECKED and MF_GRAYED.
    void OnUpdatePaste(CCmdUI* ui) { ui->SetCheck(1); }
    void OnUpdateDelete(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

// Only paste and delete have an update handler; copy and print get no state from this owner.
BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
    ON_UPDATE_COMMAND_UI(ID_CMD_PASTE, &CMenuOwner::OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(ID_CMD_DELETE, &CMenuOwner::OnUpdateDelete)
END_MESSAGE_MAP()

QString PngPath(const QString& name)
{
    // QImage::save creates no directories, so the folder has to exist before a path in it is used.
    // It is relative to the working directory, and mkpath also succeeds when it is already there.
    QDir().mkpath(QStringLiteral("png"));
    return QStringLiteral("png/") + name;
}

COLORREF ColorAt(const QImage& image, CPoint p) { return PixelAt(image, p.x, p.y); }

/// Whether \p area of \p image holds pixels other than \p background.
bool HasInk(const QImage& image, const CRect& area, COLORREF background)
{
    return !InkIn(image, area, background).IsRectEmpty();
}

// Gives each test a visible owner window, colour scheme 5 and no command images; a test that needs
// symbols or another scheme sets them itself.
class MetroMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ClearCommandImages();
        // A failed assertion here makes gtest skip the test body, so no test runs without an owner
        // window.
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        m_owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        TestDriver::Reset();
        ResetDesignTable();
        ClearCommandImages();
        // The current menu must be gone once its popup has closed; a pointer left behind would
        // reach into the next test.
        EXPECT_EQ(CMetroMenu::GetCurrent(), nullptr);
    }
    CMenuOwner m_owner;
};

// A choice list returns the chosen entry's value; the entry with the
// current value is the bold default item; value 0 works.
TEST_F(MetroMenuTest, ChooseItemReturnsTheValue)
{
    CPopupCmdList list;
    list.AddItem("Dieses Jahr", 6, 2025);
    list.AddItem("Vorjahr", 6, 2024);
    list.AddSeparator();
    // Value 0 gets id 1, as ids are values + 1. That keeps this entry apart from the answer 0,
    // which means closed without a choice.
    list.AddItem("Alles", -1, 0);
    UINT defaultItem = 0;
    // The hook stays set for all three calls below, so defaultItem always holds the default item
    // of the latest menu.
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        ASSERT_EQ(e.kind, TestDriver::ModalKind::PopupMenu);
        defaultItem = CMetroMenu::GetCurrent()->GetDefaultItem(GMDI_USEDISABLED);
    });
    int32_t value = 2025;
    TestDriver::PushPopupMenuChoice("Vorjahr");
    EXPECT_TRUE(list.ChooseItem(value, &m_owner, 0, 0, 10, 10));
    EXPECT_EQ(value, 2024);
    EXPECT_EQ(defaultItem, 2026u);   // the entry of 2025 (ids are values + 1)

    TestDriver::PushPopupMenuChoice("Alles");
    EXPECT_TRUE(list.ChooseItem(value, &m_owner, 0, 0, 10, 10));
    EXPECT_EQ(value, 0);

    value = 1999;   // matches no entry: nothing bold
    TestDriver::PushPopupMenuAnswer(0);   // closed without a choice
    EXPECT_FALSE(list.ChooseItem(value, &m_owner, 0, 0, 10, 10));
    EXPECT_EQ(value, 1999);
    // UINT(-1) is what GetDefaultItem returns when a menu has no default item.
    EXPECT_EQ(defaultItem, UINT(-1));
    EXPECT_EQ(m_owner.m_lastCommand, 0u);   // a choice sends no command
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Commands added by id take their text from the command's own multi-line text, and the chosen one
// goes to the owner instead of being returned as a value. It need not have arrived when
// TrackCommands returns, hence the wait.
TEST_F(MetroMenuTest, TrackCommandsReachTheOwner)
{
    CPopupCmdList list;
    list.AddCommand(ID_CMD_COPY);
    list.AddCommand(ID_CMD_PRINT);
    list.AddCommand(ID_CMD_PASTE);
    EXPECT_EQ(list.m_texts.GetAt(0), "Kopieren");      // the second of two lines
    EXPECT_EQ(list.m_texts.GetAt(1), "Erste Zeile");   // the first of three
    EXPECT_EQ(list.m_texts.GetAt(2), "Einf\xFCgen");   // texts are Windows-1252
    TestDriver::PushPopupMenuChoice("Kopieren");
    EXPECT_TRUE(list.TrackCommands(&m_owner, 0, 20, 20));
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_owner.m_lastCommand == UINT(ID_CMD_COPY); }));
}

// Three entries in two colours need only two swatches: the first and third entry use the same
// image index.
TEST_F(MetroMenuTest, SwatchesAreShared)
{
    CPopupCmdList list;
    list.AddItemWithKey(ID_CMD_PASTE, RGB(255, 200, 200), 1);
    list.AddItemWithKey(ID_CMD_COPY, RGB(200, 255, 200), 2);
    list.AddItemWithKey(ID_CMD_PRINT, RGB(255, 200, 200), 3);
    ASSERT_EQ(list.m_swatchColors.GetSize(), 2);
    EXPECT_EQ(list.m_images.GetAt(0), list.m_images.GetAt(2));
    QImage shown;
    CRect first;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        shown = TestDriver::Grab(e.popup);
        first = ItemRect(e.popup, 0);
    });
    int32_t value = 2;
    TestDriver::PushPopupMenuAnswer(0);
    list.ChooseItem(value, &m_owner, 0, 0, 10, 10);
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(first.IsRectEmpty());
    shown.save(PngPath(QStringLiteral("menu_swatches.png")));
    // The swatch of the first entry: the middle of its image column.
    EXPECT_EQ(ColorAt(shown, CPoint(first.left + 12, first.CenterPoint().y)), RGB(255, 200, 200));
}

// The owner-drawn look in every colour scheme, with the second item under
// the mouse: symbols, the bold default item, an accelerator, a separator.
// The hovered item is in the scheme's highlight, the default item on light
// grey, the others on the menu background; the separator is a line.
TEST_F(MetroMenuTest, RenderedInEveryScheme)
{
    SetCommandImage(ID_CMD_COPY, 10);
    SetCommandImage(ID_CMD_PASTE, 12);
    SetCommandImage(ID_CMD_PRINT, 9);
    for (int scheme = 0; scheme <= 6; ++scheme) {
        // The scheme must be set before the menu is shown, since the expected colours are looked
        // up in the same table.
        InitDesignTable(false, scheme);
        CPopupCmdList list;
        list.AddItem("Kopieren\tStrg+C", 10, ID_CMD_COPY);
        list.AddItem("Einf\xFCgen\tStrg+V", 12, ID_CMD_PASTE);
        list.AddSeparator();
        list.AddItem("Drucken", 9, ID_CMD_PRINT);
        list.AddItem("Ohne Symbol", -1, 1);
        // Proves that the hook ran; without it a menu that never appeared would pass, as the
        // checks are inside the hook.
        bool shown = false;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            shown = true;
            CRect items[5];
            for (int i = 0; i < 5; ++i)
                items[i] = ItemRect(e.popup, i);
            // The mouse has to move before the grab, or the image would show no highlighted item.
            TestDriver::MoveMouse(e.popup, CPoint(40, items[1].CenterPoint().y));
            const QImage image = TestDriver::Grab(e.popup);
            image.save(PngPath(QStringLiteral("menu_scheme%1.png").arg(scheme)));
            // Samples the item's background two pixels inside its right edge, clear of the text
            // area checked below, which ends four pixels inside.
            auto edge = [&](int i) { return ColorAt(image, CPoint(items[i].right - 2, items[i].CenterPoint().y)); };
            EXPECT_EQ(edge(1), GetDesignColor(33)) << scheme;   // the highlight of the scheme
            EXPECT_EQ(edge(0), GetDesignColor(28)) << scheme;
            EXPECT_EQ(edge(3), RGB(240, 240, 240)) << scheme;   // "Drucken", the default item
            EXPECT_EQ(edge(4), GetDesignColor(28)) << scheme;
            EXPECT_EQ(ColorAt(image, CPoint(items[2].CenterPoint().x, (items[2].top + items[2].bottom) / 2)),
                      GetDesignColor(2))
                << scheme;
            // Item 2 is the separator and has no text. Cutting 30 pixels on the left keeps a
            // symbol from counting as text.
            for (int i : {0, 1, 3, 4}) {
                CRect text = items[i];
                text.left += 30;
                text.right -= 4;
                EXPECT_TRUE(HasInk(image, text, edge(i))) << scheme << " item " << i;
            }
        });
        // Makes "Drucken" the default item, because its entry carries this value.
        int32_t value = ID_CMD_PRINT;
        TestDriver::PushPopupMenuAnswer(0);
        list.ChooseItem(value, &m_owner, 0, 0, 10, 10);
        EXPECT_TRUE(shown) << scheme;
    }
}

// A context menu from the resources: owner-drawn, translated, with the
// owner's command states; a checked item shows the check symbol, a
// disabled one light grey text.
TEST_F(MetroMenuTest, ContextMenuTakesTheOwnersStates)
{
    // Only copy gets a symbol, so ink in the symbol column of paste can only be its check mark,
    // and delete must have none.
    SetCommandImage(ID_CMD_COPY, 10);
    UINT pasteState = 0, deleteState = 0;
    bool shown = false;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        shown = true;
        CMetroMenu* menu = CMetroMenu::GetCurrent();
        pasteState = menu->GetMenuState(ID_CMD_PASTE, MF_BYCOMMAND);
        deleteState = menu->GetMenuState(ID_CMD_DELETE, MF_BYCOMMAND);
        const QImage image = TestDriver::Grab(e.popup);
        image.save(PngPath(QStringLiteral("menu_context.png")));
        // The popup shows the first sub-menu of the loaded menu. Positions therefore refer to that
        // sub-menu, while the current menu still does the measuring; ItemRect takes both.
        CMenu* items = menu->GetSubMenu(0);
        ASSERT_NE(items, nullptr);
        const COLORREF back = GetDesignColor(28);
        auto symbol = [&](int pos) {
            const CRect r = ItemRect(e.popup, pos, items);
            return CRect(r.left, r.top, r.left + menu->m_imageWidth, r.bottom);
        };
        auto text = [&](int pos) {
            CRect r = ItemRect(e.popup, pos, items);
            r.left += menu->m_imageWidth + 2;
            return r;
        };
        EXPECT_TRUE(HasInk(image, symbol(0), back));    // the copy symbol
        EXPECT_TRUE(HasInk(image, symbol(1), back));    // the check of "Einfügen"
        EXPECT_FALSE(HasInk(image, symbol(3), back));   // "Löschen" has none
        // The limits leave a gap between 100 and 120, so disabled and enabled text cannot both
        // pass by being nearly alike.
        EXPECT_GT(Luminance(StrongestInk(image, text(3), back)), 120);   // disabled: light grey
        EXPECT_LT(Luminance(StrongestInk(image, text(4), back)), 100);   // "Drucken": dark
    });
    TestDriver::PushPopupMenuChoice("Drucken");
    EXPECT_TRUE(TrackMetroContextMenu(IDR_CTRL_CONTEXT, &m_owner, 30, 30));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return m_owner.m_lastCommand == UINT(ID_CMD_PRINT); }));
    EXPECT_TRUE(pasteState & MF_CHECKED);
    EXPECT_TRUE(deleteState & MF_GRAYED);
    EXPECT_TRUE(pasteState & MF_OWNERDRAW);
    // An id without a menu resource gives FALSE, and no answer is queued for it.
    EXPECT_FALSE(TrackMetroContextMenu(4711, &m_owner, 30, 30));
}

// Sizes follow the font's metrics in whole numbers. With a height of 16 and an average character
// width of 7, an item is 80 / 3 = 26 high and its text plus 35 + 20 wide; a separator is 14 wide
// and 8 high.
TEST_F(MetroMenuTest, MeasuresItemsAndSeparators)
{
    CMetroMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 5, "&Kopieren\tStrg+C");
    menu.AppendSeparator();
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 100);
    MEASUREITEMSTRUCT item;
    item.CtlType = ODT_MENU;
    item.itemID = 5;
    item.itemData = 0xFFFF0300;
    menu.MeasureItem(&item);
    EXPECT_EQ(int(item.itemHeight), tm.tmHeight * 5 / 3);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    CreateUiPointFont(font, 100);
    dc.SelectObject(&font);
    // The expected text has no "&", since the mnemonic mark takes up no width.
    EXPECT_EQ(int(item.itemWidth), dc.GetTextExtent(CString("Kopieren\tStrg+C")).cx + 5 * tm.tmAveCharWidth +
                                       std::max<int>(20, tm.tmHeight));
    MEASUREITEMSTRUCT separator;
    separator.CtlType = ODT_MENU;
    separator.itemData = 0xFFFF0100;
    menu.MeasureItem(&separator);
    EXPECT_EQ(int(separator.itemWidth), 2 * tm.tmAveCharWidth);
    EXPECT_EQ(int(separator.itemHeight), tm.tmHeight / 2);
}

TEST_F(MetroMenuTest, FontSizesAndImageSizes)
{
    struct Case {
        int size, font, image;
    };
    // The font is ten times the given size, with two exceptions: -1 gives 90, and 100 stays 100
    // instead of becoming 1000. The image is 18 wide for size 9, 20 for size 10 and 16 for the
    // others, even for 40.
    const Case cases[] = {{-1, 90, 16}, {9, 90, 18}, {10, 100, 20}, {12, 120, 16}, {100, 100, 16}, {40, 400, 16}};
    for (const Case& c : cases) {
        CMetroMenu menu;
        menu.SetFontSize(c.size);
        EXPECT_EQ(menu.m_fontSize, c.font) << c.size;
        EXPECT_EQ(menu.m_imageWidth, c.image) << c.size;
    }
}

// A translated text of more than 250 characters is cut to 199 when the menu becomes owner-drawn,
// and each item gets its item data.
TEST_F(MetroMenuTest, LongTranslationsAreCut)
{
    const CString longText(std::string(250, 'x').c_str());
    SetSprachIndex(2);
    // The lines are loaded for the same language index that was just selected; otherwise the menu
    // would not find the translation.
    GetSprachTabelle().LoadLines({"item=&Löschen\t" + longText}, 2);
    CMetroMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_CTRL_CONTEXT));
    menu.MakeOwnerDraw(&menu, 1);
    CMenu* sub = menu.GetSubMenu(0);
    EXPECT_EQ(menu.GetItemText(ID_CMD_DELETE).GetLength(), 199);
    MENUITEMINFO info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    sub->GetMenuItemInfo(2, &info, TRUE);   // the separator
    EXPECT_EQ(info.dwItemData, ULONG_PTR(0xFFFF0100));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    sub->GetMenuItemInfo(0, &info, TRUE);
    EXPECT_EQ(info.dwItemData & 0xFFFF, ULONG_PTR(0x0000));   // a command of a sub-menu
    // The fixture does not reset the language, so the test returns to index 0 and rebuilds the
    // table for the tests after it.
    SetSprachIndex(0);
    GetSprachTabelle().Init();
}

// Changing the text of an owner-drawn item must not turn it into a plain string item, or the menu
// would no longer paint it.
TEST_F(MetroMenuTest, CommandTextsKeepOwnerDrawnItems)
{
    CMetroMenu menu;
    menu.CreatePopupMenu();
    // With MF_OWNERDRAW the last argument is the item data and not a text, hence the cast from a
    // number.
    menu.AppendMenu(MF_STRING | MF_OWNERDRAW, 5, reinterpret_cast<LPCTSTR>(uintptr_t(0xFFFF0000)));
    CMenuCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nIndex = 0;
    ui.m_nID = 5;
    SetCmdUIText(&ui, "Neu");
    EXPECT_EQ(menu.GetItemText(5), "Neu");
    EXPECT_TRUE(menu.GetMenuState(5, MF_BYCOMMAND) & MF_OWNERDRAW);
    CMenu sub;
    sub.CreatePopupMenu();
    // With m_pSubMenu set, the update stands for an entry that opens a sub-menu, and SetCmdUIText
    // leaves the text alone.
    ui.m_pSubMenu = &sub;
    SetCmdUIText(&ui, "Anders");
    EXPECT_EQ(menu.GetItemText(5), "Neu");   // a sub-menu keeps its text
}

}  // namespace
