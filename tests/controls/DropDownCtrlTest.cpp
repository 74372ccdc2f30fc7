// The drop-down: its items, opening by mouse and keys, the choice posted to
// the dialog, the data exchange of the chosen id, and how it looks.
#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/DesignTable.h"
#include "controls/DropDownCtrl.h"
#include "controls/MetroMenu.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/NewDialog.h"
#include "platform/ListView.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

/// The test dialog: the factory makes the drop-downs; the dialog exchanges
/// the chosen ids and counts the choices the controls post.
class CDropDownDlg : public CNewDialog
{
public:
    CDropDownDlg() : CNewDialog(IDD_CTRL_DROPDOWN, nullptr) {}
    int m_art = 0;
    int m_zahl = 0;
    int m_choices = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_DropDownValue(pDX, IDC_DD_ART, m_art);
        DDX_DropDownValue(pDX, IDC_DD_ZAHL, m_zahl);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_DD_ART && HIWORD(wParam) == 0)
            ++m_choices;
        return CNewDialog::OnCommand(wParam, lParam);
    }
};

class DropDownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(m_dlg.Create(IDD_CTRL_DROPDOWN, nullptr));
        m_dlg.ShowWindow(SW_SHOW);
        QDir().mkpath("png");
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        TestDriver::Reset();
        ResetDesignTable();
    }
    XDropDownCtrl* Art() { return dynamic_cast<XDropDownCtrl*>(m_dlg.GetDlgItem(IDC_DD_ART)); }
    /// Fills the "Art" drop-down with \p count items "Eintrag 1" ... (ids 10, 20, ...).
    void Fill(int count)
    {
        Art()->m_items.RemoveAll();
        for (int i = 0; i < count; ++i) {
            CString text;
            text.Format("Eintrag %d", i + 1);
            Art()->AddItem(text, 10 * (i + 1));
        }
    }
    CDropDownDlg m_dlg;
};

XDropDownItem* NewItem(int id, const char* text)
{
    auto* item = new XDropDownItem;
    item->m_id = id;
    item->m_text = text;
    return item;
}

// The list: inserting before an index, appending at the count, refusing
// beyond it (the caller keeps the item); copies; the default item out of range.
TEST(DropDownArray, InsertCopyAndDefault)
{
    XDropDownArray items;
    struct Case {
        int index;
        bool ok;
        const char* order;   ///< the texts afterwards
    };
    const Case kCases[] = {
        {0, true, "a"},      // into the empty list
        {1, true, "ab"},     // index = count appends
        {3, false, "ab"},    // count + 1 is refused
        {-1, false, "ab"},   // below 0 is refused
        {0, true, "cab"},    // before the first
    };
    const char* next = "abcde";
    for (const Case& c : kCases) {
        const char text[2] = {*next, 0};
        XDropDownItem* item = NewItem(0, text);
        EXPECT_EQ(items.InsertAt(c.index, item), c.ok) << c.index;
        if (c.ok)
            ++next;
        else
            delete item;   // still the caller's
        CString order;
        for (const XDropDownItem& i : items)
            order += i.m_text;
        EXPECT_STREQ(order.GetString(), c.order) << c.index;
    }
    XDropDownArray copy;
    items.GetAt(1).m_image = 7;
    ASSERT_TRUE(copy.CopyFrom(items));
    ASSERT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.GetAt(1).m_image, 7);
    EXPECT_NE(&copy.GetAt(1), &items.GetAt(1));   // copies, not shared
    EXPECT_EQ(copy.GetAt(3).m_image, -1);         // the default item
    EXPECT_EQ(copy.GetAt(3).m_id, 0);
    EXPECT_TRUE(copy.GetAt(-1).m_text.IsEmpty());
}

// The factory makes the drop-downs: the prefix (in any case) goes, the rest
// stays the window text, the control deletes itself with its window.
TEST_F(DropDownTest, FactoryMakesDropDowns)
{
    ASSERT_NE(Art(), nullptr);
    auto* zahl = dynamic_cast<XDropDownCtrl*>(m_dlg.GetDlgItem(IDC_DD_ZAHL));
    ASSERT_NE(zahl, nullptr);
    EXPECT_TRUE(Art()->GetWindowTextString().IsEmpty());
    EXPECT_STREQ(zahl->GetWindowTextString().GetString(), "Rest");
    EXPECT_EQ(Art()->m_autoDelete, 1);
    EXPECT_GT(Art()->m_textInset, 0);
    EXPECT_NE(Art()->m_font.GetSafeHandle(), nullptr);
    EXPECT_EQ(Art()->m_selection, -1);
    EXPECT_EQ(Art()->m_imageBitmap, 0xFFF0u);
}

// A person opens the list by click, Down or Return and picks an entry or
// cancels: a choice becomes the selection and reaches the dialog once; a
// cancelled list, or OK in the selection dialog with no row chosen, keeps
// the old selection and posts nothing. Up to 20 items
// open as a popup, more as the list selection dialog; an empty list opens nothing.
TEST_F(DropDownTest, ChoosingByMouseAndKeys)
{
    enum Input { kClick, kDown, kReturn };
    struct Case {
        int items;
        Input input;
        const char* choice;   ///< entry picked; null cancels
        int want;             ///< selection afterwards (it starts at 0)
        TestDriver::ModalKind shown;
        bool opens;
        int start;            ///< selection before
    };
    using K = TestDriver::ModalKind;
    const Case kCases[] = {
        {3, kClick, "Eintrag 2", 1, K::PopupMenu, true, 0},
        {3, kDown, "Eintrag 3", 2, K::PopupMenu, true, 0},
        {3, kReturn, nullptr, 0, K::PopupMenu, true, 0},      // cancelled: the old one stays
        {20, kClick, "Eintrag 20", 19, K::PopupMenu, true, 0},
        {21, kClick, "Eintrag 21", 20, K::Dialog, true, 0},   // too many for a popup
        {21, kDown, nullptr, 0, K::Dialog, true, 0},
        {21, kClick, "", 5, K::Dialog, true, 5},              // OK without a row: the old one stays
        {0, kClick, nullptr, 0, K::PopupMenu, false, 0},      // nothing to open
    };
    for (const Case& c : kCases) {
        TestDriver::Reset();
        Fill(c.items);
        Art()->SendMessage(CB_SETCURSEL, WPARAM(c.start));
        m_dlg.m_choices = 0;
        int entries = -1;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            if (e.kind == K::PopupMenu)
                entries = CMetroMenu::GetCurrent()->GetMenuItemCount();
        });
        if (c.shown == K::PopupMenu) {
            if (c.choice)
                TestDriver::PushPopupMenuChoice(c.choice);
            else
                TestDriver::PushPopupMenuAnswer(0);
        } else {
            TestDriver::PushDialogAnswer([&](CDialog& d) {
                auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(IDC_UNISELECT_LIST));
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->GetItemCount(), c.items);
                if (!c.choice) {
                    d.SendMessage(WM_COMMAND, IDCANCEL);
                    return;
                }
                for (int row = 0; row < list->GetItemCount(); ++row)
                    list->SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
                if (!*c.choice) {
                    d.SendMessage(WM_COMMAND, IDOK);
                    return;
                }
                list->SetItemState(c.want, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                d.SendMessage(WM_COMMAND, IDOK);
            });
        }
        if (c.input == kClick) {
            TestDriver::Click(Art());
        } else {
            m_dlg.SetActiveWindow();
            Art()->SetFocus();
            TestDriver::PressKey(c.input == kDown ? VK_DOWN : VK_RETURN);
        }
        const bool chosen = c.choice && *c.choice;
        EXPECT_TRUE(HandlePostedMessages());
        EXPECT_EQ(m_dlg.m_choices, chosen ? 1 : 0) << c.items << " " << int(c.input);
        EXPECT_EQ(Art()->SendMessage(CB_GETCURSEL), c.want) << c.items;
        ASSERT_EQ(TestDriver::Shown().size(), c.opens ? 1u : 0u) << c.items << " " << int(c.input);
        if (c.opens) {
            EXPECT_EQ(TestDriver::Shown()[0].kind, c.shown) << c.items;
            if (c.shown == K::Dialog)
                EXPECT_EQ(TestDriver::Shown()[0].id, UINT(IDD_UNISELECT));
            else
                EXPECT_EQ(entries, c.items);
        }
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        if (c.shown == K::PopupMenu) {   // the control has the focus again
            EXPECT_EQ(::GetFocus(), Art()->GetSafeHwnd()) << c.items << " " << int(c.input);
        }
    }
}

// The data exchange carries the chosen item's id: loading picks the last
// item with the id (none when no item has it), saving reads the id, 0 for a
// selection outside the items.
TEST_F(DropDownTest, DataExchangeOfTheId)
{
    Art()->AddItem("Kasse", 1000);
    Art()->AddItem("Bank", 1200);
    Art()->AddItem("Bank (alt)", 1200);   // the same id again
    Art()->AddItem("Ohne", 0);
    struct Case {
        int load;        ///< value loaded into the control
        int selection;   ///< CB_GETCURSEL afterwards
    };
    const Case kCases[] = {{1000, 0}, {1200, 2}, {0, 3}, {4711, -1}};
    for (const Case& c : kCases) {
        m_dlg.m_art = c.load;
        m_dlg.UpdateData(FALSE);
        EXPECT_EQ(Art()->SendMessage(CB_GETCURSEL), c.selection) << c.load;
        EXPECT_EQ(Art()->FindById(c.load), c.selection) << c.load;
        EXPECT_EQ(Art()->m_items.FindById(c.load), c.selection) << c.load;
        m_dlg.m_art = 99;
        m_dlg.UpdateData(TRUE);
        EXPECT_EQ(m_dlg.m_art, c.selection >= 0 ? c.load : 0) << c.load;
    }
    // An index beyond the items is stored as it is and reads as id 0.
    EXPECT_EQ(Art()->SendMessage(CB_SETCURSEL, 9), 9);
    EXPECT_EQ(Art()->SendMessage(CB_GETCURSEL), 9);
    m_dlg.UpdateData(TRUE);
    EXPECT_EQ(m_dlg.m_art, 0);

    // A person's choice is what the dialog reads.
    TestDriver::PushPopupMenuChoice("Kasse");
    TestDriver::Click(Art());
    m_dlg.UpdateData(TRUE);
    EXPECT_EQ(m_dlg.m_art, 1000);
}

/// Pixels of \p image inside \p r that differ from \p background.
int Ink(const QImage& image, const CRect& r, COLORREF background)
{
    return InkIn(image, r, background).IsRectEmpty() ? 0 : 1;
}

// The box: white fill, grey frame, the selected text, the chevron; white
// text on a dark fill; the
// accent frame and chevron while the pointer is over the chevron; the grey
// fill when disabled; no text for a selection beyond the items. The open
// list shows every item below the box.
TEST_F(DropDownTest, Rendered)
{
    Fill(3);
    Art()->SendMessage(CB_SETCURSEL, 1);
    CRect box;
    Art()->GetWindowRect(&box);
    m_dlg.ScreenToClient(&box);
    const int mid = box.CenterPoint().y;
    QImage shown = TestDriver::Grab(&m_dlg);
    shown.save("png/dropdown.png");
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_EQ(PixelAt(shown, box.left, mid), RGB(210, 210, 210));        // the frame
    EXPECT_EQ(PixelAt(shown, box.left + 3, box.top + 2), white);          // the fill
    const CRect chevron(box.left + Art()->m_chevronRect.left, box.top + 1, box.right - 1, box.bottom - 1);
    const CRect text(box.left + 2, box.top + 2, chevron.left, box.bottom - 2);
    EXPECT_EQ(Ink(shown, text, white), 1);
    EXPECT_EQ(Ink(shown, chevron, white), 1);
    EXPECT_FALSE(HasColourNear(shown, chevron, RGB(0, 120, 215), 30));

    TestDriver::MoveMouse(Art(), Art()->m_chevronRect.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Art()->m_hovered == 1; }));
    shown = TestDriver::Grab(&m_dlg);
    shown.save("png/dropdown_hover.png");
    EXPECT_EQ(PixelAt(shown, box.left, mid), RGB(0, 120, 215));
    EXPECT_TRUE(HasColourNear(shown, chevron, RGB(0, 120, 215), 30));
    TestDriver::MoveMouse(&m_dlg, CPoint(2, 2));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Art()->m_hovered == 0; }));

    Art()->SendMessage(CB_SETCURSEL, 7);
    Art()->EnableWindow(FALSE);
    shown = TestDriver::Grab(&m_dlg);
    shown.save("png/dropdown_disabled.png");
    EXPECT_EQ(PixelAt(shown, box.left + 3, box.top + 2), RGB(240, 240, 240));
    EXPECT_EQ(Ink(shown, text, RGB(240, 240, 240)), 0);   // nothing beyond the items
    Art()->EnableWindow(TRUE);

    // On a dark fill the text turns white.
    Art()->SendMessage(CB_SETCURSEL, 0);
    Art()->m_background = RGB(40, 40, 40);
    Art()->Invalidate();
    shown = TestDriver::Grab(&m_dlg);
    shown.save("png/dropdown_dark.png");
    EXPECT_EQ(PixelAt(shown, box.left + 3, box.top + 2), RGB(40, 40, 40));
    EXPECT_TRUE(HasColourNear(shown, text, RGB(255, 255, 255), 30));
    Art()->m_background = white;

    // The open list, under the box's left edge.
    CRect popup;
    QImage list;
    CString second;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        e.popup->GetWindowRect(&popup);
        list = TestDriver::Grab(e.popup);
        second = CMetroMenu::GetCurrent()->GetItemText(3);   // command = index + 2
    });
    TestDriver::PushPopupMenuAnswer(0);
    TestDriver::Click(Art());
    ASSERT_FALSE(list.isNull());
    list.save("png/dropdown_open.png");
    EXPECT_STREQ(second.GetString(), "Eintrag 2");
    CRect screenBox;
    Art()->GetWindowRect(&screenBox);
    EXPECT_EQ(popup.left, screenBox.left);
    EXPECT_EQ(popup.top, screenBox.bottom);
    EXPECT_EQ(Ink(list, CRect(4, 4, list.width() - 4, list.height() - 4), PixelAt(list, list.width() - 3, 3)), 1);
}

}  // namespace

// An account chooser that is a drop-down carries the account numbers as its
// item ids: the account exchange selects and reads them like any drop-down.
TEST_F(DropDownTest, AccountExchangeUsesTheDropDownsIds)
{
    Fill(3);   // ids 10, 20, 30
    int32_t konto = 20;
    CDataExchange show(&m_dlg, FALSE);
    DDX_KontoCombo(&show, IDC_DD_ART, konto);
    EXPECT_EQ(Art()->SendMessage(CB_GETCURSEL), 1);
    Art()->SendMessage(CB_SETCURSEL, 2);
    CDataExchange read(&m_dlg, TRUE);
    DDX_KontoCombo(&read, IDC_DD_ART, konto);
    EXPECT_EQ(konto, 30);
}
