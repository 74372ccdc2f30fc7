/*
 * Drives a record list and its totals bar inside a live dialog page, with simulated clicks, drags
 * and key presses, and checks them through getters, recorded messages and screen grabs. The
 * fixture builds a new page for each test, takes the list and bar from its child controls, and
 * fills the list's row store with generated rows. The control itself is told just the row count,
 * so whoever changes rows in the store has to sync that count afterwards. Sorting, width, total
 * and selection checks then read back through the list, while the page subclass collects the
 * commands and notifications the list sends.
 */
#include "data/lists_test.h"

#include "../foundation/TestFolders.h"
#include "CommandHost.h"
#include "controls/BitmapX.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/NewDialog.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// The values index the list's columns, the row store and the bar's arrays alike, so they have to
// agree with the SetColumn calls in Open and the order of the width lists.
enum Col { kDatum = 0, kText = 1, kBetrag = 2, kBeleg = 3 };

/// The page holding the record list: records what the list tells it.
class CRecordPage : public CNewDialog
{
public:
    // With FALSE the page leaves its list control as it is, which lets a test attach its own list
    // subclass to it.
    explicit CRecordPage(BOOL replaceLists = TRUE) : CNewDialog(IDD_LIST_PAGE, nullptr) { m_replaceLists = replaceLists; }
    std::vector<UINT> commands;
    std::vector<int> selChanges;
    std::vector<LPARAM> rightClicks;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Menu and key commands arrive with lParam 0, whereas control notifications carry the
        // control's window handle there. Filtering on it keeps the recorded ids free of control
        // notifications.
        if (lParam == 0)
            commands.push_back(LOWORD(wParam));
        return CNewDialog::OnCommand(wParam, lParam);
    }
    // The row arrives in wParam, and -1 stands for no selected row.
    LRESULT OnSelChange(WPARAM w, LPARAM) { selChanges.push_back(int(w)); return 0; }
    LRESULT OnListRClick(WPARAM, LPARAM l) { rightClicks.push_back(l); return 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordPage, CNewDialog)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CRecordPage::OnSelChange)
    ON_MESSAGE(WM_LIST_RCLICK, &CRecordPage::OnListRClick)
END_MESSAGE_MAP()

/// A record list that counts the rows it paints.
class CCountingList : public CNewListCtrl6
{
public:
    std::vector<int> painted;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        // For an owner-drawn list itemID is the row index. It is noted before the base class
        // paints, so the vector holds the rows in paint order.
        painted.push_back(int(dis->itemID));
        CNewListCtrl6::DrawItem(dis);
    }
};

QString RecordListPng(const char* name)
{
    // The folder is relative to the working directory; mkpath also succeeds when it already
    // exists.
    QDir().mkpath(QStringLiteral("png"));
    return QStringLiteral("png/") + QString::fromLatin1(name);
}

// Fixture whose page owns the windows. list and bar are plain pointers into the current page and
// become stale once that page is destroyed; Open fetches them again.
struct RecordList : testing::Test {
    // Declared first, so it is built before the page and destroyed after it.
    std::unique_ptr<TestFolders> folders = std::make_unique<TestFolders>();
    std::unique_ptr<CRecordPage> page;
    CNewListCtrl6* list = nullptr;
    CColumnWnd* bar = nullptr;

    // Design table and font size are shared by all lists in the process, so they are set again
    // here, before Open creates the page.
    void SetUp() override
    {
        TestDriver::Reset();
        ResetDesignTable();
        InitDesignTable(false, 5);
        CNewListCtrl6::SetListFontSize(90);
        Open();
    }
    void TearDown() override
    {
        // The check covers a page that was never made as well as one whose window a test already
        // destroyed. Events still queued are then processed while the fixture's members exist.
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        TestDriver::ProcessEvents();
    }
    // Also called in the middle of a test to imitate closing and reopening the page. It returns
    // void because the ASSERT macros need that; a fatal failure while SetUp runs keeps the test
    // body from starting.
    void Open()
    {
        // The old window has to go while its C++ object still exists, because the assignment below
        // deletes that object.
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        page = std::make_unique<CRecordPage>();
        ASSERT_TRUE(page->Create(IDD_LIST_PAGE, nullptr));
        page->ShowWindow(SW_SHOW);
        // The cast succeeds only if the page has put its own list class in place of the dialog's
        // control; otherwise it gives null and the ASSERT stops here.
        list = dynamic_cast<CNewListCtrl6*>(page->GetDlgItem(IDC_LIST_RECORDS));
        bar = dynamic_cast<CColumnWnd*>(page->GetDlgItem(IDC_LIST_TOTALS));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(bar, nullptr);
        list->m_colorPrefixes = TRUE;
        list->m_stableSort = TRUE;
        // The column count comes before the column definitions and before any rows, since changing
        // it clears the row store.
        list->SetColumnCount(4);
        list->SetColumn(kDatum, "Datum", LVCFMT_LEFT, kSortDate);
        list->SetColumn(kText, "Text", LVCFMT_LEFT, kSortText);
        list->SetColumn(kBetrag, "Betrag", LVCFMT_RIGHT, kSortAmount);
        list->SetColumn(kBeleg, "Beleg", LVCFMT_LEFT, kSortTrailing);
    }
    /// Row n: a date in January, a text, an amount (every fifth negative), a receipt.
    void Fill(int rows)
    {
        // The escape \xFC is the Latin-1 u umlaut. It ends there because the following r is not a
        // hex digit.
        static const char* const kTexts[] = {"Miete", "B\xFCrobedarf", "Porto", "Tankstelle", "Kasse", "Zinsen"};
        list->m_store.ClearRows();
        for (int n = 0; n < rows; ++n) {
            CString date, receipt;
            // As 7 divides 28, only the days 1, 8, 15 and 22 occur, repeating every four rows: n =
            // 4 gives 28 % 28 = 0, so day 1 again. Dates therefore have many duplicates, and
            // sorting by them meets ties.
            date.Format("%02d.01.2024", 1 + (n * 7) % 28);
            receipt.Format("Beleg %d", n + 1);
            // Amounts are in cents, from 1000 to 90999 before the sign, so never zero. Row 4 gives
            // 4 * 3917 = 15668, plus 1000, negated: -16668. The product is an int and fits up to n
            // = 548247.
            const int32_t amount = (n % 5 == 4 ? -1 : 1) * (1000 + (n * 3917) % 90000);
            const int row = list->m_store.AddRow(date, -1, DWORD(100 + n), -1);
            list->m_store.SetText(row, kText, kTexts[n % 6]);
            list->m_store.SetText(row, kBetrag, FormatBetrag(amount));
            list->m_store.SetText(row, kBeleg, receipt);
        }
        // The rows went straight into the store, so the control learns the new count here, once
        // for the whole batch.
        list->SyncItemCount();
    }
    void ClickHeader(int column)
    {
        CHeaderCtrl* header = list->GetHeaderCtrl();
        CRect r;
        ASSERT_TRUE(header->GetItemRect(column, &r));
        // The centre of the header item keeps clear of the dividers at its edges, where a press
        // would start a resize instead of a sort.
        TestDriver::ClickAt(header, r.CenterPoint());
    }
    void DragDivider(int column, int by)
    {
        QWidget* hw = list->GetHeaderCtrl()->GetWidget();
        CRect r;
        list->GetHeaderCtrl()->GetItemRect(column, &r);
        // The item's right edge is exclusive, so this is its last pixel, close enough to the
        // divider to grab it.
        const int x = r.right - 1;
        auto mouse = [&](QEvent::Type t, int at, Qt::MouseButtons b) {
            QMouseEvent e(t, QPointF(at, 5), hw->mapToGlobal(QPointF(at, 5)), Qt::LeftButton, b, Qt::NoModifier);
            QApplication::sendEvent(hw, &e);
        };
        // The events are sent, not posted, so each is handled before the next. The move must
        // report the left button as held, or it would be mere hovering; the release reports none.
        mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
        mouse(QEvent::MouseMove, x + by, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, x + by, Qt::NoButton);
    }
    std::vector<std::string> Column(int column, int count)
    {
        std::vector<std::string> out;
        for (int r = 0; r < count && r < list->m_store.GetRowCount(); ++r)
            out.push_back(list->GetPlainText(r, column).str());
        return out;
    }
};

/// Pixels of \p img inside \p r within \p tolerance of \p want (per channel).
int CountNear(const QImage& img, const CRect& r, COLORREF want, int tolerance)
{
    int n = 0;
    // The rectangle is clipped to the image, so one lying partly outside counts only its visible
    // part and one wholly outside gives 0.
    for (int y = std::max<LONG>(0, r.top); y < r.bottom && y < img.height(); ++y)
        for (int x = std::max<LONG>(0, r.left); x < r.right && x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The tolerance applies to each channel: 12 around 200 accepts 188 to 212. Text needs
            // such a margin because smoothed glyph edges blend with the background.
            if (std::abs(c.red() - GetRValue(want)) <= tolerance && std::abs(c.green() - GetGValue(want)) <= tolerance &&
                std::abs(c.blue() - GetBValue(want)) <= tolerance)
                ++n;
        }
    return n;
}

}  // namespace

TEST_F(RecordList, TheFactoryMakesItAndPairsTheTotalsBar)
{
    EXPECT_TRUE(list->m_autoDelete);
    EXPECT_EQ(list->m_pColumnWnd, bar);
    EXPECT_EQ(page->m_convertedListId, IDC_LIST_RECORDS);
    EXPECT_TRUE(list->GetStyle() & LVS_OWNERDATA);
    EXPECT_FALSE(list->GetStyle() & WS_BORDER);
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_GRIDLINES);
    Fill(3);
    CRect r0;
    list->GetItemRect(0, &r0, LVIR_BOUNDS);
    // An item rectangle needs a row to exist, hence the Fill above.
    EXPECT_EQ(r0.Height(), CNewListCtrl6::ComputeRowMetrics());   // the page answered with the row metrics
    // The bar lies under the list and follows its columns.
    CRect lr, br;
    list->GetWindowRect(&lr);
    bar->GetWindowRect(&br);
    // Since bottom is exclusive, equality means the bar touches the list with neither gap nor
    // overlap.
    EXPECT_EQ(br.top, lr.bottom);
    EXPECT_EQ(bar->m_columnCount, 4);
    EXPECT_EQ(bar->m_formats[kBetrag], UINT(DT_RIGHT));
    // The temporary vector lives until the end of this statement, so its pointer is good for this
    // call only.
    list->SetColumnWidths(kText, std::vector<int>{10, 30, 12, 10}.data());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bar->m_widths[c], list->GetColumnWidth(c)) << c;
}

TEST_F(RecordList, VirtualRowsOfAHundredThousand)
{
    // Built without the factory so that painting can be counted.
    page->DestroyWindow();
    // The list and bar from SetUp went with the old window. list is pointed at the counting list
    // below; bar stays stale and must not be used in this test.
    page = std::make_unique<CRecordPage>(FALSE);
    ASSERT_TRUE(page->Create(IDD_LIST_PAGE, nullptr));
    page->ShowWindow(SW_SHOW);
    CCountingList counting;
    ASSERT_TRUE(counting.Attach(IDC_LIST_RECORDS, page.get()));
    list = &counting;
    list->m_colorPrefixes = TRUE;
    list->SetColumnCount(4);
    list->SetColumn(kBetrag, "Betrag", LVCFMT_RIGHT, kSortAmount);
    // The descending trailing number puts the highest receipt on top with a single click. Compared
    // as text, "Beleg 99999" would come before "Beleg 100000".
    list->SetColumn(kBeleg, "Beleg", LVCFMT_LEFT, kSortTrailingDesc);
    Fill(100000);
    list->SetColumnWidths(kText, std::vector<int>{10, 30, 12, 10}.data());
    EXPECT_EQ(list->GetItemCount(), 100000);
    EXPECT_EQ(list->GetItemText(54321, kBeleg), "Beleg 54322");   // asked through LVN_GETDISPINFO

    // Drops rows painted while the list was being set up, so that only the grab below is counted.
    counting.painted.clear();
    TestDriver::Grab(list);
    EXPECT_FALSE(counting.painted.empty());
    // The page count covers whole rows only; the two extra allow for partly visible ones.
    EXPECT_LE(int(counting.painted.size()), list->GetCountPerPage() + 2);   // only what is on screen

    ClickHeader(kBeleg);   // trailing number descending
    EXPECT_EQ(list->GetSortColumn(), kBeleg);
    EXPECT_EQ(list->GetPlainText(0, kBeleg), "Beleg 100000");
    EXPECT_EQ(list->GetPlainText(99999, kBeleg), "Beleg 1");
    ClickHeader(kBetrag);
    const int32_t first = ReadCellAmount(list->GetPlainText(0, kBetrag));
    const int32_t last = ReadCellAmount(list->GetPlainText(99999, kBetrag));
    // Every fifth amount is negative, so an ascending sort must begin below zero.
    EXPECT_LT(first, 0);
    EXPECT_GT(last, first);

    // With 20 rows per page, for example, the top row becomes 99980. The selection found below is
    // expected from this call too.
    list->EnsureVisible(99999, TRUE);
    EXPECT_EQ(list->GetTopIndex(), 100000 - list->GetCountPerPage());
    int pos = -1;
    EXPECT_EQ(list->GetNextSelected(&pos), 99999);
    counting.painted.clear();
    TestDriver::Grab(list);
    ASSERT_FALSE(counting.painted.empty());
    EXPECT_GE(counting.painted.front(), 100000 - list->GetCountPerPage() - 1);
    list->SetColumnCount(0);
    // The list object is a local and dies before the fixture's page, so its window is destroyed
    // while the object still exists.
    counting.DestroyWindow();
}

TEST_F(RecordList, ColoursMarkupAndTotalsDrawnAsAPageShowsThem)
{
    list->m_preferredRowImageStrip = kSymbolsLight;
    list->m_imageColumn = kBeleg;
    Fill(36);
    list->SetColumnWidths(kText, std::vector<int>{13, 30, 12, 12}.data());
    // Sorting comes first because the calls below address rows by position, and the pixel checks
    // later look for them at those same positions.
    list->Resort(kDatum);
    EXPECT_EQ(list->GetSortColumn(), kDatum);
    list->m_store.SetRowColor(1, RGB(0xFF, 0xF4, 0xEA));   // a row of its own background
    list->m_store.SetColorIndex(2, 3);                      // grey, e.g. a document without booking
    list->m_store.SetColorIndex(3, 9);                      // light grey
    list->m_store.SetRowImage(0, 12);
    list->SetRowStatus(0, 5);
    // Rows 6 and 7 show the same digits, one with the red prefix and a minus, the other as the
    // counter-sample that must contain no red pixel.
    list->m_store.SetText(6, kBetrag, "<red>-0,75");
    list->m_store.SetText(7, kBetrag, "0,75");
    // Row 5 has none of the special settings made above, so the selection colours hide nothing
    // that is checked later.
    list->SelectOnly(5);

    // Totals: the column sums go into the bar as a page does.
    bar->SetColumnCount(4);
    bar->m_texts[kDatum] = "<b>Gesamt:";
    // FALSE sums all rows, not just the selected ones. It runs after the two cells were replaced,
    // so the total includes them.
    bar->m_texts[kBetrag] = "<b>" + FormatBetrag(list->SumColumn(kBetrag, FALSE));
    bar->Invalidate();
    const QImage img = TestDriver::Grab(page.get());
    EXPECT_TRUE(img.save(RecordListPng("record_list.png")));

    // Rows: the selected one in the selection colours, one in its own background.
    CRect r;
    list->GetItemRect(5, &r, LVIR_BOUNDS);
    // The grab shows the whole page, so list coordinates have to be converted to page coordinates
    // before pixels are counted.
    list->MapWindowPoints(page.get(), &r);
    // A plain background matches exactly, hence tolerance 0; half the area leaves room for text
    // and grid lines.
    EXPECT_GT(CountNear(img, r, GetDesignColor(51), 0), r.Width() * r.Height() / 2);
    list->GetItemRect(1, &r, LVIR_BOUNDS);
    list->MapWindowPoints(page.get(), &r);
    EXPECT_GT(CountNear(img, r, RGB(0xFF, 0xF4, 0xEA), 0), r.Width() * r.Height() / 2);

    // Text colours: negative amounts red, the grey row grey, the light grey row light grey.
    auto cell = [&](int row, int column) {
        CRect c;
        list->GetSubItemRect(row, column, LVIR_LABEL, c);
        list->MapWindowPoints(page.get(), &c);
        return c;
    };
    EXPECT_GT(CountNear(img, cell(6, kBetrag), GetListRowIndexColor(1), 40), 3);
    EXPECT_EQ(CountNear(img, cell(7, kBetrag), GetListRowIndexColor(1), 40), 0);
    EXPECT_GT(CountNear(img, cell(2, kText), GetListRowIndexColor(3), 30), 3);
    EXPECT_GT(CountNear(img, cell(3, kText), RGB(0xC8, 0xC8, 0xC8), 12), 3);
    // The totals bar shows the sum.
    CRect b;
    bar->GetWindowRect(&b);
    page->ScreenToClient(&b);
    EXPECT_GT(CountNear(img, b, RGB(0, 0, 0), 60), 10);
}

TEST_F(RecordList, MarkupIsLeftOutOfPlainTextsAndSums)
{
    // Leaves an empty store and a control count of 0 for the hand-made rows.
    Fill(0);
    const char* cells[] = {"1,50", "2,25", "<red>-0,75", "<green>1.000,00"};
    for (const char* c : cells) {
        const int row = list->m_store.AddRow("01.01.2024", -1, 1, -1);
        list->m_store.SetText(row, kBetrag, c);
    }
    list->SyncItemCount();
    EXPECT_EQ(list->GetPlainText(2, kBetrag), "-0,75");
    EXPECT_EQ(list->GetCellText(2, kBetrag), "<red>-0,75");
    // The dot in 1.000,00 separates thousands, so that cell counts 100000 cents and the total is
    // 100300.
    EXPECT_EQ(list->SumColumn(kBetrag, FALSE), 150 + 225 - 75 + 100000);
    list->SelectOnly(0);
    // Adds row 1 to the selection that SelectOnly reduced to row 0, giving 150 + 225 = 375.
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list->SumColumn(kBetrag, TRUE), 375);
    list->m_colorPrefixes = FALSE;   // then the prefix is text and such a cell reads 0
    EXPECT_EQ(list->GetPlainText(2, kBetrag), "<red>-0,75");
    EXPECT_EQ(list->SumColumn(kBetrag, FALSE), 150 + 225);
    // A column index that does not exist gives 0.
    EXPECT_EQ(list->SumColumn(9, FALSE), 0);

    // Deleting has to shrink the store and the control's count together; an index past the end
    // returns 0.
    list->DeleteItem(0);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->m_store.GetRowCount(), 3);
    EXPECT_EQ(list->DeleteItem(5), 0);
}

TEST_F(RecordList, WidthsAndSortColumnAreRemembered)
{
    Fill(20);
    CUIntArray defaults;
    for (unsigned c : {10u, 30u, 12u, 10u})
        defaults.Add(c);
    list->RestoreLayout(5, defaults, kText);
    EXPECT_EQ(list->GetSortColumn(), 0);
    EXPECT_FALSE(list->SaveLayout(5));   // nothing dragged: no widths written
    // The fallback text comes back only when nothing is stored, which proves that SaveLayout wrote
    // no entry.
    EXPECT_EQ(CStammdaten().ReadLocal("ListWidth5", "none"), "none");

    ClickHeader(kBetrag);
    const int before = list->GetColumnWidth(kBetrag);
    // Moving the divider by twice the width makes the column three times as wide, so the default
    // 12 is saved as 36 while the other columns keep their values.
    DragDivider(kBetrag, before * 2);   // about 300 %
    EXPECT_TRUE(list->IsUserResized());
    EXPECT_TRUE(list->SaveLayout(5));
    EXPECT_EQ(CStammdaten().ReadLocal("ListWidth5", ""), "10,30,36,10");
    EXPECT_EQ(CStammdaten().GetListSortCol(5), kBetrag);

    // The page opens again: the stored widths and the sort column come back.
    Open();
    // The reopened list is empty, so rows are needed before RestoreLayout for the sort check to
    // have something to order.
    Fill(20);
    list->RestoreLayout(5, defaults, kText);
    EXPECT_EQ(list->GetSortColumn(), kBetrag);
    for (int r = 1; r < 20; ++r)
        EXPECT_LE(ReadCellAmount(list->GetPlainText(r - 1, kBetrag)), ReadCellAmount(list->GetPlainText(r, kBetrag)));
    const int avg = CNewListCtrl6::GetAverageCharWidth();
    // A stored width counts average characters, plus a fixed 14 pixels: with an average of 7 that
    // is 7 * 36 + 14 = 266.
    EXPECT_EQ(list->GetColumnWidth(kBetrag), avg * 36 + 14);
    // Setting widths from code must not count as a drag, since that flag tells whether the user
    // changed them.
    EXPECT_FALSE(list->IsUserResized());
}

TEST_F(RecordList, TotalsBarFollowsWidthsAndScrolling)
{
    Fill(10);
    list->SetColumnWidths(kText, std::vector<int>{40, 80, 40, 40}.data());   // wider than the list
    EXPECT_EQ(bar->m_widths[kText], list->GetColumnWidth(kText));
    // The scroll codes for page down and page right have the same value, so this moves the list
    // one page to the right.
    list->SendMessage(WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_GT(list->GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(bar->m_scrollOffset, list->GetScrollPos(SB_HORZ));
    // A new column count clears the rows and the bar.
    bar->m_texts[0] = "x";
    list->SetColumnCount(3);
    EXPECT_EQ(list->m_store.GetRowCount(), 0);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(bar->m_columnCount, 3);
    EXPECT_EQ(bar->m_texts[0], "");
}

TEST_F(RecordList, ContextMenuKeysAndSelection)
{
    Fill(5);
    list->SetColumnWidths(kText, std::vector<int>{10, 30, 12, 10}.data());
    CRect r;
    list->GetItemRect(2, &r, LVIR_BOUNDS);
    const CPoint inRow(20, r.CenterPoint().y);

    list->m_contextMenuId = kListMenuByParent;   // the page shows its own menu
    TestDriver::ClickAt(list, inRow, true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !page->rightClicks.empty(); }));
    // Handling what is still queued lets a second notification arrive, so the exact count below
    // would expose a duplicate.
    ASSERT_TRUE(HandlePostedMessages());
    ASSERT_EQ(page->rightClicks.size(), 1u);
    CPoint screen = inRow;
    list->ClientToScreen(&screen);
    // The list reports the click in screen coordinates, packed as two 16-bit halves.
    EXPECT_EQ(page->rightClicks[0], MAKELPARAM(screen.x, screen.y));
    EXPECT_TRUE(TestDriver::Shown().empty());
    EXPECT_EQ(list->GetSelectionMark(), 2);

    list->m_contextMenuId = IDR_LIST_CONTEXT;
    list->m_pCommandTarget = page.get();
    // The choice is queued before the click because the menu takes it as soon as it opens.
    TestDriver::PushPopupMenuChoice("Bearbeiten");
    TestDriver::ClickAt(list, inRow, true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !page->commands.empty(); }));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(page->commands, std::vector<UINT>{ID_LIST_EDIT});

    // Without this, the earlier edit command would count towards the two awaited below.
    page->commands.clear();
    list->m_copyCommand = ID_LIST_COPY;
    list->m_keyCommands.Set(VK_RETURN, ID_LIST_EDIT);
    list->SetFocus();
    TestDriver::PressKey('C', false, true, false, list);
    TestDriver::PressKey('V', false, true, false, list);   // no paste command: the key stays the list's
    TestDriver::PressKey(VK_RETURN, false, false, false, list);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return page->commands.size() >= 2; }));
    ASSERT_TRUE(HandlePostedMessages());
    // The exact comparison also shows that the V key, pressed between the other two, sent no
    // command.
    EXPECT_EQ(page->commands, (std::vector<UINT>{ID_LIST_COPY, ID_LIST_EDIT}));

    page->selChanges.clear();
    list->SelectOnly(4);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return page->selChanges.size() >= 2; }));
    ASSERT_TRUE(HandlePostedMessages());
    // Moving the selection from row 2 to row 4 is reported in two steps: first -1 for the cleared
    // selection, then the new row.
    EXPECT_EQ(page->selChanges, (std::vector<int>{-1, 4}));
    list->m_store.SetItemData(4, 4711);
    EXPECT_EQ(list->GetRowData(4), 4711u);
    EXPECT_EQ(list->m_store.FindItemData(4711), 4);
}
