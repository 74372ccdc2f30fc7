// The list selection dialog and the symbol choice, driven as a person
// would: rows clicked or double-clicked, OK, Cancel, "Hinzufügen", "Kein Symbol".
#include "dialogs/UniSelectDlg.h"
#include "dialogs/UniSymbolWaehlenDlg.h"

#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/HtmlMessage.h"
#include "platform/ListView.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/dialogs/DialogChecks.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

class SelectAndSymbolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetDesignId(8, IDB_SYMBOLS_LIGHT1);   // a strip of 64 symbols, 2048 pixels wide
        m_oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT style, int) {
            m_messages.push_back(html);
            m_styles.push_back(style);
            return IDOK;
        });
        QDir().mkpath("png");
    }
    void TearDown() override
    {
        SetHtmlMessageHandler(m_oldHandler);
        TestDriver::Reset();
        ResetDesignTable();
    }
    HtmlMessageHandler m_oldHandler;
    std::vector<CString> m_messages;
    std::vector<UINT> m_styles;
};

/// The middle of row \p row of \p list, in the list's client coordinates.
CPoint RowPoint(CListCtrl* list, int row)
{
    CRect r;
    list->GetItemRect(row, &r, LVIR_BOUNDS);
    return CPoint(r.left + 40, r.CenterPoint().y);
}

/// Items "Posten 1" .. "Posten n" with ids 1 .. n; with \p addAt >= 0 the
/// item "Neuer Posten" with id -1 stands at that index.
void FillItems(XDropDownArray& items, int n, int addAt, int image = -1)
{
    for (int i = 0; i < n; ++i) {
        CString text;
        text.Format("Posten %d", i + 1);
        auto* item = new XDropDownItem;
        item->m_id = i + 1;
        item->m_text = text;
        item->m_image = image;
        items.Add(item);
    }
    if (addAt >= 0) {
        auto* add = new XDropDownItem;
        add->m_id = -1;
        add->m_text = "Neuer Posten";
        items.InsertAt(addAt, add);
    }
}

// ---- list selection ------------------------------------------------------------------------

// The item with id -1 is no row but the "Hinzufügen" button; OK returns the
// chosen row's item (also behind that item), a double click chooses at
// once, OK without a row returns -1, Cancel leaves the selection alone.
TEST_F(SelectAndSymbolTest, ListSelectionChoices)
{
    enum Action { kClickOk, kDoubleClick, kAdd, kOkNone, kCancel };
    struct Case {
        int addAt;       ///< index of the id -1 item, -1 none
        Action action;
        int row;
        int result;
        int selection;   ///< the chosen item index afterwards
    };
    const Case kCases[] = {
        {-1, kClickOk, 3, IDOK, 3},
        {2, kClickOk, 3, IDOK, 4},        // the row after the add item is item 4
        {2, kDoubleClick, 0, IDOK, 0},
        {2, kAdd, 0, IDOK, 2},            // the add item itself
        {-1, kOkNone, 0, IDOK, -1},
        {-1, kCancel, 1, IDCANCEL, 77},   // untouched
    };
    for (const Case& c : kCases) {
        TestDriver::Reset();
        UniSelectDlg dlg(nullptr);
        FillItems(dlg.m_items, 5, c.addAt);
        dlg.m_selection = 77;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto* list = dynamic_cast<CNewListCtrl6*>(d.GetDlgItem(IDC_UNISELECT_LIST));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->GetItemCount(), 5);
            EXPECT_STREQ(list->GetCellText(2, 0).GetString(), "Posten 3");
            EXPECT_STREQ(list->GetColumnTitle(0).GetString(), "Bezeichnung");
            CWnd* add = d.GetDlgItem(IDC_UNISELECT_ADD);
            EXPECT_EQ(add->IsWindowVisible() != FALSE, c.addAt >= 0);
            switch (c.action) {
            case kClickOk:
                TestDriver::ClickAt(list, RowPoint(list, c.row));
                TestDriver::Click(d.GetDlgItem(IDOK));
                break;
            case kDoubleClick: TestDriver::DoubleClickAt(list, RowPoint(list, c.row)); break;
            case kAdd: TestDriver::Click(add); break;
            case kOkNone: TestDriver::Click(d.GetDlgItem(IDOK)); break;
            case kCancel:
                TestDriver::ClickAt(list, RowPoint(list, c.row));
                TestDriver::Click(d.GetDlgItem(IDCANCEL));
                break;
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << int(c.action);
        EXPECT_EQ(dlg.m_selection, c.selection) << int(c.action);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
}

// A preselected item far down is scrolled into view once the dialog shows
// (its row one higher behind an add entry); one beyond the items scrolls nothing.
TEST_F(SelectAndSymbolTest, ListSelectionShowsThePreselection)
{
    struct Case {
        int preselected;   ///< item index
        int addAt;
        int row;           ///< the row to be in view, -1 none
    };
    const Case kCases[] = {{50, -1, 50}, {51, 2, 50}, {100, -1, -1}};
    for (const Case& c : kCases) {
        UniSelectDlg dlg(nullptr);
        FillItems(dlg.m_items, 60, c.addAt);
        dlg.m_selection = c.preselected;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto* list = dynamic_cast<CNewListCtrl6*>(d.GetDlgItem(IDC_UNISELECT_LIST));
            ASSERT_NE(list, nullptr);
            if (c.row >= 0) {
                EXPECT_TRUE(TestDriver::WaitUntil([&] {
                    const int top = list->GetTopIndex();
                    return top <= c.row && c.row < top + list->GetCountPerPage();
                })) << c.preselected;
                EXPECT_GT(list->GetTopIndex(), 0);
            } else {
                EXPECT_TRUE(PostedMessagesHandled());
                EXPECT_EQ(list->GetTopIndex(), 0);
            }
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
}

// The dialog with symbols: each row shows its item's symbol before the
// text, the chosen row in the selection colour.
TEST_F(SelectAndSymbolTest, ListSelectionRendered)
{
    for (const int scheme : {5, 2}) {   // a light and a dark colour scheme
        InitDesignTable(false, scheme);
        UniSelectDlg dlg(nullptr);
        FillItems(dlg.m_items, 25, 24, 9);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto* list = dynamic_cast<CNewListCtrl6*>(d.GetDlgItem(IDC_UNISELECT_LIST));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->m_preferredRowImageStrip, dlg.m_imageBitmap);
            TestDriver::ClickAt(list, RowPoint(list, 1));
            EXPECT_TRUE(TestDriver::RenderToPng(&d, CString("png/uniselect_scheme") + char('0' + scheme) + ".png"));
            const QImage shown = TestDriver::Grab(list);
            CRect row0, row1;
            list->GetItemRect(0, &row0, LVIR_BOUNDS);
            list->GetItemRect(1, &row1, LVIR_BOUNDS);
            const int image = list->GetRowImageSize();
            const COLORREF back = list->m_backColor;
            const CRect symbol(row0.left, row0.top, row0.left + image + 4, row0.bottom);
            const CRect text(symbol.right, row0.top, symbol.right + 200, row0.bottom);
            EXPECT_GT(InkIn(shown, symbol, back), 0);
            EXPECT_GT(InkIn(shown, text, back), 0);
            EXPECT_EQ(PixelAt(shown, row1.right - 20, row1.CenterPoint().y), GetDesignColor(51)) << scheme;
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }

    // Without symbols the list shows none.
    UniSelectDlg plain(nullptr);
    FillItems(plain.m_items, 3, -1);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* list = dynamic_cast<CNewListCtrl6*>(d.GetDlgItem(IDC_UNISELECT_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->m_preferredRowImageStrip, 0u);
        EXPECT_EQ(list->m_rowImageStrip, 0u);
        d.EndDialog(IDCANCEL);
    });
    plain.DoModal();
}

// ---- symbol choice -------------------------------------------------------------------------

CListCtrl* SymbolList(CDialog& d) { return dynamic_cast<CListCtrl*>(d.GetDlgItem(IDC_SYMBOL_LIST)); }

// One row per symbol of the strip, labelled "Symbol 1" on; the symbol
// given is preselected and in view, none for -1 or one past the last.
TEST_F(SelectAndSymbolTest, SymbolRowsAndPreselection)
{
    struct Case {
        int symbol;
        int selected;   ///< the selected row, -1 none
    };
    const Case kCases[] = {{-1, -1}, {64, -1}, {3, 3}, {60, 60}};
    for (const Case& c : kCases) {
        CUniSymbolWaehlenDlg dlg(nullptr);
        dlg.m_symbol = c.symbol;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            CListCtrl* list = SymbolList(d);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetItemCount(), 64);
            EXPECT_STREQ(list->GetItemText(0, 0).GetString(), "Symbol 1");
            EXPECT_STREQ(list->GetItemText(63, 0).GetString(), "Symbol 64");
            EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), c.selected) << c.symbol;
            if (c.selected >= 0) {
                const int top = list->GetTopIndex();
                EXPECT_TRUE(top <= c.selected && c.selected < top + list->GetCountPerPage()) << c.symbol;
            }
            EXPECT_FALSE(d.GetDlgItem(IDC_SYMBOL_KEINS)->IsWindowVisible());
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.m_count, 64);
    }
}

// Choosing through ChooseSymbol: a double click takes the symbol at once;
// OK without a row asks for one and stays; Cancel keeps the caller's value.
TEST_F(SelectAndSymbolTest, ChooseSymbolFlows)
{
    int symbol = 2;
    TestDriver::PushDialogAnswer(
        [](CDialog& d) { TestDriver::DoubleClickAt(SymbolList(d), RowPoint(SymbolList(d), 5)); });
    EXPECT_TRUE(ChooseSymbol(symbol, nullptr));
    EXPECT_EQ(symbol, 5);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::ClickAt(SymbolList(d), RowPoint(SymbolList(d), 1));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    EXPECT_TRUE(ChooseSymbol(symbol, nullptr));
    EXPECT_EQ(symbol, 1);

    symbol = 70;   // nothing preselected
    bool stayed = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDOK));
        stayed = d.IsWindowVisible() != FALSE;
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    EXPECT_FALSE(ChooseSymbol(symbol, nullptr));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(symbol, 70);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_STREQ(m_messages[0].GetString(),
                 "<strong>Symbol w\xE4hlen</strong><br>Bitte w\xE4hlen Sie ein Symbol in der Liste oder w\xE4hlen Sie "
                 "[Abbrechen].");
    EXPECT_EQ(m_styles[0], UINT(MB_ICONINFORMATION));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// With the offer the "Kein Symbol" link shows and chooses no symbol. The
// dialog rendered: the symbols at the start of the rows, the chosen row in
// the selection colour.
TEST_F(SelectAndSymbolTest, NoSymbolLinkAndRendering)
{
    for (const int scheme : {5, 2}) {   // a light and a dark colour scheme
        InitDesignTable(false, scheme);
        SetDesignId(8, IDB_SYMBOLS_LIGHT1);
        CUniSymbolWaehlenDlg dlg(nullptr);
        dlg.m_symbol = 2;
        dlg.m_keinSymbol = 1;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            CListCtrl* list = SymbolList(d);
            EXPECT_TRUE(TestDriver::RenderToPng(&d, CString("png/symbol_choice_scheme") + char('0' + scheme) + ".png"));
            const QImage shown = TestDriver::Grab(list);
            CRect first, row;
            list->GetItemRect(0, &first, LVIR_BOUNDS);
            list->GetItemRect(2, &row, LVIR_BOUNDS);
            // The symbol stands at the row's left, before its text.
            const CRect icon(first.left, first.top, first.left + first.Height() + 4, first.bottom);
            EXPECT_GT(InkIn(shown, icon, RGB(255, 255, 255)), 0);
            EXPECT_EQ(PixelAt(shown, row.right - 20, row.CenterPoint().y), GetDesignColor(51)) << scheme;
            auto* none = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_SYMBOL_KEINS));
            ASSERT_NE(none, nullptr);
            EXPECT_TRUE(none->IsWindowVisible());
            EXPECT_STREQ(none->GetWindowTextString().GetString(), "<link>Kein Symbol</link>");
            TestDriver::Grab(none);   // lays the link out
            ASSERT_EQ(none->m_linkRects.size(), 1u);
            TestDriver::ClickAt(none, none->m_linkRects[0].CenterPoint());
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_symbol, -1);
    }
}

}  // namespace
