/*
 * Drives a CListCtrl by calls and by simulated mouse and keyboard input, then checks its rows,
 * selection, scrolling, painting and the notifications it sends. ListFixture holds a host window
 * and the list as its child, and each test starts with Make, which creates both and adds two
 * columns. What the list reports arrives in the host's OnNotify, OnDrawItem and OnMeasureItem,
 * which record it in plain fields the tests read afterwards. These records pile up during a test,
 * so a test clears or zeroes the one it needs just before the step it measures. Paint results are
 * read as pixels from a grabbed image.
 */
#include "platform/Dc.h"
#include "platform/ListView.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr UINT kListId = 300;

/// The parent: records the list's notifications and answers its questions.
class CListHost : public CWnd
{
public:
    std::vector<UINT> codes;            ///< every WM_NOTIFY code, in order
    std::vector<NMLISTVIEW> changes;    ///< LVN_ITEMCHANGED records
    std::vector<int> columnClicks;
    std::vector<int> drawn;             ///< rows painted through WM_DRAWITEM
    CRect lastItemRect;
    int dispInfoCalls = 0;
    // Starts at -2, which is neither a row nor the -1 that stands for a search from the top, so a
    // search that was not asked for shows.
    int findStart = -2;
    CString findText;
    int measureCalls = 0;
    int rowHeight = 22;

    // Records the code first, so codes without a case of their own are counted too. TRUE marks the
    // notification as handled; only the find request also sets a result.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        codes.push_back(nm->code);
        switch (nm->code) {
        // The record is copied because it belongs to the sender, and the pointer need not be valid
        // after this call.
        case LVN_ITEMCHANGED: changes.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam)); break;
        case LVN_COLUMNCLICK: columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem); break;
        case LVN_GETDISPINFO: {
            ++dispInfoCalls;
            LVITEM& it = reinterpret_cast<NMLVDISPINFO*>(lParam)->item;
            // The text is written into the list's own buffer, and only when the mask asks for it.
            // snprintf cuts it to cchTextMax including the closing zero; row 54321, column 1
            // becomes "Zeile 54321/1".
            if (it.mask & LVIF_TEXT)
                std::snprintf(it.pszText, size_t(it.cchTextMax), "Zeile %d/%d", it.iItem, it.iSubItem);
            break;
        }
        case LVN_ODFINDITEM: {
            auto* f = reinterpret_cast<NMLVFINDITEM*>(lParam);
            findStart = f->iStart;
            findText = f->lvfi.psz;
            *pResult = 4242;   // the row the page found
            break;
        }
        default: break;
        }
        return TRUE;
    }
    // Fills the whole item rectangle with one flat colour for each state, so a single pixel tells
    // that the parent painted the row and whether it was told the row is selected.
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis)
    {
        drawn.push_back(int(dis->itemID));
        lastItemRect = dis->rcItem;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(200, 255, 200));
    }
    // The height given here, 22 by default, is what the owner-drawn test expects as the distance
    // between rows and as the divisor for the rows on a page.
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis)
    {
        ++measureCalls;
        mis->itemHeight = UINT(rowHeight);
    }
    // Counts since the host was made: the tests never clear codes, so an expected number includes
    // what earlier steps of the same test sent.
    int Count(UINT code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    DECLARE_MESSAGE_MAP()
};

// Only the two owner-draw messages need entries; OnNotify is a virtual override and is reached
// without the map.
BEGIN_MESSAGE_MAP(CListHost, CWnd)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

struct ListFixture : testing::Test {
    // Declared before the list, so that the list is destroyed first, while its parent still
    // exists.
    CListHost host;
    CListCtrl list;
    void Make(DWORD style, int width = 300, int height = 200)
    {
        TestDriver::Reset();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, width + 20, height + 20),
                                  nullptr, 0));
        // The list sits 10 pixels inside the host, which is 20 larger each way, so the margin is
        // the same on all sides.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | style, CRect(10, 10, 10 + width, 10 + height),
                                &host, kListId));
        // The columns end at x = 100 and x = 180. The pixel probes at 90 and 110, the divider
        // press at 99 and the expected row width of 180 all rest on these widths.
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Betrag", LVCFMT_RIGHT, 80);
    }
    /// Middle of the row's first cell, in list coordinates.
    CPoint RowPoint(int row)
    {
        CRect r;
        // LVIR_BOUNDS gives the whole row, so the point is taken 20 pixels from its left edge,
        // well inside the first column. The row has to be scrolled into view for a click there to
        // reach it.
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        return CPoint(r.left + 20, (r.top + r.bottom) / 2);
    }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        // Each search begins after the row passed in, and -1 begins before row 0, so the rows come
        // out in ascending order; a result of -1 ends the loop.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            out.push_back(i);
        return out;
    }
};

// For SortItemsEx, which passes row numbers rather than item data; the list itself must come in as
// data to look up the texts. The minus turns the order round: "c" against "a" gives a negative
// result and puts "c" first.
int ByTextDescending(LPARAM a, LPARAM b, LPARAM data)
{
    auto* l = reinterpret_cast<CListCtrl*>(data);
    return -l->GetItemText(int(a), 0).Compare(l->GetItemText(int(b), 0));
}

// For SortItems, which passes the item data of both rows. The subtraction needs values whose
// difference fits an int, as 77, 5 and 1 do here.
int CompareParams(LPARAM a, LPARAM b, LPARAM) { return int(a) - int(b); }

}  // namespace

TEST_F(ListFixture, KeepsItemsTextsAndData)
{
    Make(0);
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    // Inserting at 0 again pushes "b" down to row 1, so after the next insertion the rows are a,
    // b, c.
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(-1, "c"), 2);   // -1: at the end
    EXPECT_TRUE(list.SetItemText(1, 1, "2,50"));
    EXPECT_FALSE(list.SetItemText(1, 5, "x"));   // no such column
    EXPECT_FALSE(list.SetItemText(7, 0, "x"));   // no such row
    list.SetItemData(2, 77);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "a");
    EXPECT_EQ(list.GetItemText(1, 1), "2,50");
    EXPECT_EQ(list.GetItemText(1, 0), "b");
    EXPECT_EQ(list.GetItemData(2), 77u);
    LVFINDINFO fi;
    fi.flags = LVFI_PARAM;
    fi.lParam = 77;
    EXPECT_EQ(list.FindItem(&fi), 2);
    fi.flags = LVFI_STRING | LVFI_PARTIAL;
    // The upper-case letter has to find "b" in row 1: the text search ignores case.
    fi.psz = "B";
    EXPECT_EQ(list.FindItem(&fi), 1);

    // Sorting sees the items as they were until it is done.
    EXPECT_TRUE(list.SortItemsEx(ByTextDescending, reinterpret_cast<DWORD_PTR>(&list)));
    // The order is now c, b, a, and the 77 set on "c" has moved with it to row 0.
    EXPECT_EQ(list.GetItemText(0, 0), "c");
    EXPECT_EQ(list.GetItemText(1, 1), "2,50");   // sub-items move with their item
    EXPECT_EQ(list.GetItemData(0), 77u);
    // "b" gets 5 and "a" gets 1 while "c" keeps 77, so the ascending sort by data yields a, b, c.
    list.SetItemData(1, 5);
    list.SetItemData(2, 1);
    EXPECT_TRUE(list.SortItems(CompareParams, 0));
    EXPECT_EQ(list.GetItemText(0, 0), "a");

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), "b");
    // Checked before DeleteAllItems, so that the count covers the single deletion alone.
    EXPECT_EQ(host.Count(LVN_DELETEITEM), 1);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);

    // Columns
    LVCOLUMN col;
    // The mask names the fields to be filled in; only fmt and cx are read below.
    col.mask = LVCF_FMT | LVCF_WIDTH;
    EXPECT_TRUE(list.GetColumn(1, &col));
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(col.cx, 80);
    EXPECT_TRUE(list.SetColumnWidth(1, 120));
    EXPECT_EQ(list.GetColumnWidth(1), 120);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_GT(list.GetStringWidth("0000"), list.GetStringWidth("00"));
}

TEST_F(ListFixture, MouseSelectsLikeAListShould)
{
    // Keeps the selection drawn while the list lacks the focus, so the colour checks below do not
    // hang on which window is active.
    Make(LVS_SHOWSELALWAYS);
    // Without full-row selection the fill would stay on the first column, and the comparison of
    // both columns in row 1 would fail.
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (const char* t : {"a", "b", "c", "d", "e"})
        list.InsertItem(-1, t);
    TestDriver::ClickAt(&list, RowPoint(1));
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_EQ(host.Count(NM_CLICK), 1);
    ASSERT_FALSE(host.changes.empty());
    EXPECT_EQ(host.changes.back().iItem, 1);
    EXPECT_TRUE(host.changes.back().uNewState & LVIS_SELECTED);

    // Shift extends from the mark, Ctrl toggles one.
    QWidget* w = list.GetWidget();
    // The events are built by hand to carry the modifier keys. On release the set of held buttons
    // is already empty, as Qt reports it.
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        const CPoint p = RowPoint(row);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p.x, p.y), w->mapToGlobal(QPointF(p.x, p.y)),
                          Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p.x, p.y), w->mapToGlobal(QPointF(p.x, p.y)),
                            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(w, &release);
    };
    // The plain click on row 1 left the mark there, so Shift on row 3 takes in 1 to 3; Ctrl on row
    // 2 then takes out only that row.
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    click(2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    list.SetItemText(1, 1, "12,50");
    // The selected rows are filled in the selection colour across both columns.
    const QImage img = TestDriver::Grab(&list);
    auto fillOf = [&](int row, int column) {
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        // Both probes avoid text: x = 90 lies right of the one-letter name, x = 110 left of the
        // right-aligned amount, one on each side of the column edge at 100.
        return img.pixelColor(column == 0 ? r.left + 90 : r.left + 110, (r.top + r.bottom) / 2);
    };
    EXPECT_NE(fillOf(1, 0), fillOf(0, 0));
    EXPECT_EQ(fillOf(1, 0), fillOf(3, 0));
    EXPECT_EQ(fillOf(1, 1), fillOf(1, 0));
    EXPECT_EQ(fillOf(0, 0), fillOf(2, 0));
    EXPECT_TRUE(TestDriver::RenderToPng(&host, "listview_default.png"));

    // Right click on a selected row keeps the selection; on another it selects only that one.
    TestDriver::ClickAt(&list, RowPoint(3), true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    EXPECT_EQ(host.Count(NM_RCLICK), 1);
    TestDriver::ClickAt(&list, RowPoint(4), true);
    EXPECT_EQ(Selected(), std::vector<int>{4});

    TestDriver::DoubleClickAt(&list, RowPoint(0));
    EXPECT_EQ(host.Count(NM_DBLCLK), 1);

    // Below the last row: nothing selected any more.
    CRect last, client;
    list.GetItemRect(4, &last, LVIR_BOUNDS);
    list.GetClientRect(&client);
    // Makes sure there is empty space under the five rows; otherwise the click halfway between the
    // last row and the lower edge could land on a row.
    ASSERT_LT(last.bottom + 2, client.bottom);
    TestDriver::ClickAt(&list, CPoint(20, (last.bottom + client.bottom) / 2));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ListFixture, KeysMoveTheSelection)
{
    Make(0);
    // Even rows read "Porto" and odd ones "Miete", which the type-ahead steps at the end depend
    // on.
    for (int i = 0; i < 30; ++i)
        list.InsertItem(-1, i % 2 ? "Miete" : "Porto");
    list.SetFocus();
    // The focus is set along with the selection because the keys move on from the focused row.
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    TestDriver::PressKey(VK_DOWN, false, false, false, &list);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    TestDriver::PressKey(VK_END, false, false, false, &list);
    EXPECT_EQ(Selected(), std::vector<int>{29});
    EXPECT_GT(list.GetTopIndex(), 0);   // scrolled to show it
    // With the first flag set the selection grows from row 29 to rows 28 and 29 instead of moving.
    TestDriver::PressKey(VK_UP, true, false, false, &list);
    EXPECT_EQ(Selected(), (std::vector<int>{28, 29}));
    TestDriver::PressKey(VK_HOME, false, false, false, &list);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(list.GetTopIndex(), 0);
    // Four keys were pressed up to here: down, end, up and home.
    EXPECT_GE(host.Count(LVN_KEYDOWN), 4);
    QElapsedTimer sinceTyped;
    sinceTyped.start();
    TestDriver::TypeText(&list, "m");   // type-ahead from the focused row on
    EXPECT_EQ(Selected(), std::vector<int>{1});
    // The user pauses for longer than the type-ahead second: what is waited
    // for is the pause itself, which a slow machine only makes longer.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return sinceTyped.elapsed() > 1100; }));
    TestDriver::TypeText(&list, "m");   // again, after a pause: the next one
    // After the pause the "m" starts a new search behind focused row 1, passes "Porto" in row 2
    // and stops at row 3. Joined to the first letter it would be "mm", which no row begins with.
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(ListFixture, HeaderClicksAndDividerDrags)
{
    Make(0);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect item;
    ASSERT_TRUE(header->GetItemRect(1, &item));
    // The centre of column 1 is at x = 140, far from the dividers at 100 and 180, so this counts
    // as a click and not as a drag.
    TestDriver::ClickAt(header, item.CenterPoint());
    EXPECT_EQ(host.columnClicks, std::vector<int>{1});

    // Drag the divider of column 0 from 100 to 150.
    QWidget* hw = header->GetWidget();
    auto mouse = [&](QEvent::Type t, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(t, QPointF(x, 5), hw->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(hw, &e);
    };
    // Pressed one pixel left of the edge at 100 to grab the divider. The column grows by the
    // distance moved: 149 - 99 = 50, and 100 + 50 = 150.
    mouse(QEvent::MouseButtonPress, 99, Qt::LeftButton);
    mouse(QEvent::MouseMove, 149, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 149, Qt::NoButton);
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    EXPECT_EQ(host.Count(HDN_BEGINTRACKA), 1);   // passed on to the list's parent
    EXPECT_EQ(host.Count(HDN_ENDTRACKA), 1);
    EXPECT_EQ(host.columnClicks.size(), 1u);     // a drag is no click
}

TEST_F(ListFixture, OwnerDataListAsksOnlyForWhatItPaints)
{
    Make(LVS_OWNERDATA, 300, 200);
    list.SetItemCountEx(100000);
    EXPECT_EQ(list.GetItemCount(), 100000);
    // Zeroed so that only the requests made by the following grab are counted.
    host.dispInfoCalls = 0;
    TestDriver::Grab(&list);
    EXPECT_GT(host.dispInfoCalls, 0);
    // The two rows added to the page leave room for rows that are only partly visible.
    EXPECT_LE(host.dispInfoCalls, 2 * (list.GetCountPerPage() + 2));   // two columns of the visible rows
    // This row is not on screen, so reading its text has to ask the host, and the result is the
    // host's own format.
    EXPECT_EQ(list.GetItemText(54321, 1), "Zeile 54321/1");

    // The thumb dragged far down: the whole position arrives, not 16 bits of it.
    QScrollBar* bar = nullptr;
    for (QScrollBar* sb : list.GetWidget()->findChildren<QScrollBar*>())
        if (sb->orientation() == Qt::Vertical && sb->isVisible())
            bar = sb;
    ASSERT_NE(bar, nullptr);
    bar->setSliderDown(true);
    // 90000 does not fit into 16 bits; cut to them it would arrive as 90000 - 65536 = 24464.
    bar->setSliderPosition(90000);
    bar->setSliderDown(false);
    EXPECT_EQ(list.GetTopIndex(), 90000);
    list.EnsureVisible(99999, FALSE);
    // Scrolling down to the last row goes just far enough to make it the lowest on the page.
    EXPECT_EQ(list.GetTopIndex(), 100000 - list.GetCountPerPage());

    // Selecting all at once tells one change for every row.
    host.changes.clear();
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].iItem, -1);
    EXPECT_EQ(list.GetSelectedCount(), 100000u);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 0u);

    // Type-ahead asks the parent.
    list.SetFocus();
    // Row 10 gets only the focus, so the search must start behind it, at 11. The host answers
    // 4242, and the list selects that row although its text does not begin with "k".
    list.SetItemState(10, LVIS_FOCUSED, LVIS_FOCUSED);
    TestDriver::TypeText(&list, "k");
    EXPECT_EQ(host.findText, "k");
    EXPECT_EQ(host.findStart, 11);
    EXPECT_EQ(Selected(), std::vector<int>{4242});
}

// Taking every mark and the focus away from an owner-data list, as a list
// filled again does, reaches each mark wherever the rows before it went:
// no row stays marked, the focus goes, a state image stays, and the parent
// hears one change for all (none when nothing was marked or focused).
TEST_F(ListFixture, AnOwnerDataListDropsEveryMark)
{
    // One way of bringing marks about. The marked rows and the focus are checked before the drop,
    // so a mistake in reaching the state is told apart from one in clearing it.
    struct Case {
        const char* name;
        int rows;
        std::function<void(CListCtrl&)> marks;   ///< on that many fresh rows
        std::vector<int> marked;                 ///< the rows marked then
        int focus;                               ///< the focused row then, -1 none
    };
    // The mask holds the selection bit alone, so marking a row leaves the focus where it was;
    // cases that only use this expect -1 as focus.
    const auto mark = [](CListCtrl& l, int row) { l.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); };
    const Case cases[] = {
        {"far apart, the focus elsewhere", 100000,
         [&](CListCtrl& l) {
             mark(l, 3);
             mark(l, 70000);
             l.SetItemState(500, LVIS_FOCUSED, LVIS_FOCUSED);
         },
         {3, 70000}, 500},
        {"a row before them deleted", 100000,
         [&](CListCtrl& l) {
             for (int row : {10, 11, 12})
                 mark(l, row);
             // Row 5 lies above the marks, so they move up by one: 10, 11, 12 become 9, 10, 11.
             l.DeleteItem(5);
         },
         {9, 10, 11}, -1},
        {"the first of them deleted", 100000,
         [&](CListCtrl& l) {
             mark(l, 10);
             mark(l, 20);
             // The mark on row 10 goes with its row, and the one on 20 moves to 19.
             l.DeleteItem(10);
         },
         {19}, -1},
        {"the only one deleted, then one marked before its place", 100000,
         [&](CListCtrl& l) {
             mark(l, 40);
             l.DeleteItem(40);
             mark(l, 2);
         },
         {2}, -1},
        {"the rows cut short below them, then grown again", 100000,
         [&](CListCtrl& l) {
             mark(l, 99990);
             // Cutting the list to 50 rows drops the mark on 99990, and it must not come back when
             // the list grows again.
             l.SetItemCountEx(50);
             l.SetItemCountEx(100000);
             mark(l, 7);
         },
         {7}, -1},
        {"all marked, then the last one unmarked and focused", 6,
         [&](CListCtrl& l) {
             l.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
             // The mask covers both bits but only the focus is set, so row 5 loses its mark and
             // gains the focus in one call.
             l.SetItemState(5, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
         },
         {0, 1, 2, 3, 4}, 5},
        {"with a state image", 100000, [&](CListCtrl& l) {
             l.SetItemState(8, INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED);
         },
         {8}, 8},
        {"only the focus", 100000, [](CListCtrl& l) { l.SetItemState(42, LVIS_FOCUSED, LVIS_FOCUSED); }, {}, 42},
        {"nothing", 100000, [](CListCtrl&) {}, {}, -1},
    };
    Make(LVS_OWNERDATA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing through 0 rows keeps marks of the previous case from carrying over.
        list.SetItemCountEx(0);
        list.SetItemCountEx(c.rows);
        c.marks(list);
        ASSERT_EQ(Selected(), c.marked);
        ASSERT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focus);
        const UINT image = list.GetItemState(8, LVIS_STATEIMAGEMASK);
        host.changes.clear();

        // Only bits in the mask change. The state image bits are left out of it, which is why
        // image 2 on row 8 has to survive.
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_TRUE(Selected().empty());
        EXPECT_EQ(list.GetSelectedCount(), 0u);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), -1);
        EXPECT_EQ(list.GetItemState(8, LVIS_STATEIMAGEMASK), image);
        if (c.marked.empty() && c.focus < 0) {
            EXPECT_TRUE(host.changes.empty());
            continue;
        }
        ASSERT_EQ(host.changes.size(), 1u);
        EXPECT_EQ(host.changes[0].iItem, -1);
        // The old state sums up all rows: the selection bit is there if any row was marked, the
        // focus bit if one had the focus. With only row 42 focused, just the focus bit is set.
        EXPECT_EQ((host.changes[0].uOldState & LVIS_SELECTED) != 0, !c.marked.empty());
        EXPECT_EQ((host.changes[0].uOldState & LVIS_FOCUSED) != 0, c.focus >= 0);
        EXPECT_EQ(host.changes[0].uNewState & (LVIS_SELECTED | LVIS_FOCUSED), 0u);

        // Marked again afterwards, the rows are told and dropped as before.
        mark(list, list.GetItemCount() - 1);
        host.changes.clear();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        EXPECT_EQ(list.GetSelectedCount(), 0u);
        EXPECT_EQ(host.changes.size(), 1u);
    }
}

TEST_F(ListFixture, OwnerDrawnRowsArePaintedByTheParent)
{
    Make(LVS_OWNERDRAWFIXED | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 300, 200);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.SetItemCountEx(50);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The grab makes the list paint itself, which fills host.drawn and gives the pixels checked
    // below.
    const QImage img = TestDriver::Grab(&list);
    EXPECT_GE(host.measureCalls, 1);
    ASSERT_FALSE(host.drawn.empty());
    EXPECT_EQ(host.drawn.front(), 0);
    // Integer division counts whole rows only: with a header of 24 pixels, for instance, (200 -
    // 24) / 22 = 8.
    EXPECT_EQ(list.GetCountPerPage(), (200 - (list.GetHeaderCtrl()->GetWidget()->height())) / 22);
    CRect r0, r1;
    list.GetItemRect(0, &r0, LVIR_BOUNDS);
    list.GetItemRect(1, &r1, LVIR_BOUNDS);
    EXPECT_EQ(r1.top - r0.top, 22);
    EXPECT_EQ(r0.Width(), 180);   // the row spans the columns
    // Row 1 is painted selected by the parent, row 0 not; the grid line sits on the row's last pixel.
    EXPECT_EQ(img.pixelColor(50, (r1.top + r1.bottom) / 2), QColor(0, 0, 200));
    EXPECT_EQ(img.pixelColor(50, (r0.top + r0.bottom) / 2), QColor(200, 255, 200));
    // The host fills all of the rectangle it is given, so grey on this pixel shows that its fill
    // does not cover the grid line.
    EXPECT_EQ(img.pixelColor(50, r0.bottom - 1), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_TRUE(TestDriver::RenderToPng(&host, "listview_ownerdraw.png"));
}
