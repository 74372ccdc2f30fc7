/*
 * Drives a report list in a real window through sorting, column widths, keyboard commands, the
 * context menu and rows whose texts are made on demand. A fixture puts the list inside a parent
 * window that records the commands and selection messages reaching it. Tests create the windows
 * first, then set up columns, then fill rows, and act through clicks, key presses or direct calls.
 * Commands, selection messages and refits arrive through the message queue, so those tests drain
 * it or wait before they compare. The comparing and width arithmetic is also checked without a
 * window, through free functions.
 */
#include "data/lists_test.h"

#include "CommandHost.h"
#include "controls/NewListCtrl2.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace {

/// The list's parent: records commands and the list's messages.
class CListParent : public CWnd
{
public:
    // Command ids in order of arrival; a test clears them before the step it wants to look at.
    std::vector<UINT> commands;
    // The WPARAM of every selection message: the row that became selected, or -1 when a row lost
    // its selection.
    std::vector<int> selChanges;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The high word of WPARAM can carry a notification code, so the low word alone is compared
        // with the plain ids. Recording comes before the base class call, so a command without a
        // handler is noted too.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    LRESULT OnSelChange(WPARAM w, LPARAM) { selChanges.push_back(int(w)); return 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListParent, CWnd)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CListParent::OnSelChange)
END_MESSAGE_MAP()

struct ListBase : testing::Test {
    // Declared before the list, so the list is destroyed first, while its parent object still
    // exists.
    CListParent parent;
    CNewListCtrl2 list;
    // Has to run before anything else in a test, because columns, rows and clicks need the list's
    // window. The parent is created first, as the list becomes its child and covers its whole
    // area.
    void Make(int width = 500, int height = 300)
    {
        TestDriver::Reset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Liste", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT, CRect(0, 0, width, height), &parent,
                                IDC_LIST_RECORDS));
        InitReportListStyle(&list);
    }
    // Appends one row per inner vector. The first text goes in with the insertion, the others
    // through the index that InsertItem returns, so a row may have fewer texts than the list has
    // columns.
    void Fill(const std::vector<std::vector<const char*>>& rows)
    {
        for (const auto& r : rows) {
            const int at = list.InsertItem(-1, r[0], -1);
            for (size_t c = 1; c < r.size(); ++c)
                list.SetItemText(at, int(c), r[c]);
        }
    }
    // Reads the cells from top to bottom as the rows stand now, so comparing the result checks the
    // sort order. Reading goes through GetCellText and therefore also makes the texts of pending
    // rows.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetCellText(i, column).str());
        return out;
    }
    // Hits the middle of the header cell, away from its right edge, where a press would start
    // dragging the divider. The column needs a usable width first, which is why the sorting tests
    // set widths before they click.
    void ClickHeader(int column)
    {
        CHeaderCtrl* header = list.GetHeaderCtrl();
        CRect r;
        ASSERT_TRUE(header->GetItemRect(column, &r));
        TestDriver::ClickAt(header, r.CenterPoint());
    }
};

}  // namespace

TEST_F(ListBase, ColumnsWithoutSetUpSortWithoutCase)
{
    Make();
    list.InsertColumn(0, "Name");
    Fill({{"beta"}, {"Alpha"}, {"gamma"}});
    // The list passes itself as the sort parameter, so that the static compare function can reach
    // the cells.
    EXPECT_TRUE(list.SortItemsEx(&CNewListCtrl2::CompareItems, reinterpret_cast<DWORD_PTR>(&list)));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // Fitting, auto sizing and percentages do nothing without columns set up.
    list.FitColumns(300, 100);
    list.AutoSizeColumns(0);
    // Starts at -1 to show that a refused call leaves the caller's array untouched.
    int percents[1] = {-1};
    EXPECT_FALSE(list.GetColumnPercents(percents));
    EXPECT_EQ(percents[0], -1);
}

TEST_F(ListBase, HeaderClickSortsByTheColumnKind)
{
    Make();
    list.SetColumnCount(3);
    // The titles come from the string resource here: column 2 already reads "Betrag" before
    // SetColumn names it.
    list.SetColumnTitles(IDS_LIST_TITLE0);
    EXPECT_EQ(list.GetColumnTitle(2), "Betrag");
    list.SetColumn(0, "Datum", LVCFMT_LEFT, kSortDate);
    list.SetColumn(1, "Text", LVCFMT_LEFT, kSortTrailingDesc);
    list.SetColumn(2, "Betrag", LVCFMT_RIGHT, kSortAmountDesc);
    list.SetColumnWidthsByChars(1, std::vector<int>{10, 20, 10}.data());
    Fill({{"02.01.2024", "Beleg 9", "5,00"},
          {"01.01.2024", "Beleg 10", "1.000,00"},
          {"03.01.2024", "Beleg 10", "5,00"},
          {"01.01.2023", "A 10", "-7,50"}});

    ClickHeader(0);
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"01.01.2023", "01.01.2024", "02.01.2024", "03.01.2024"}));

    ClickHeader(1);   // trailing number descending, equal numbers by text
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A 10", "Beleg 10", "Beleg 10", "Beleg 9"}));

    ClickHeader(2);   // amounts descending; equal amounts in reverse of their order
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1.000,00", "5,00", "5,00", "-7,50"}));
    // Rows 1 and 2 hold the two equal amounts of 5,00; their dates tell them apart after the next
    // click.
    const std::vector<std::string> dates = Column(0);
    ClickHeader(2);   // the direction belongs to the kind: a second click flips only the ties
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1.000,00", "5,00", "5,00", "-7,50"}));
    EXPECT_EQ(Column(0)[1], dates[2]);
    EXPECT_EQ(Column(0)[2], dates[1]);
    // The sum is in hundredths: 1.000,00 counts 100000, 5,00 counts 500 and -7,50 counts -750,
    // which makes 100250.
    EXPECT_EQ(list.SumColumn(2), 100000 + 500 + 500 - 750);
    // Index 3 lies past the last of the three columns and sums to 0.
    EXPECT_EQ(list.SumColumn(3), 0);
}

TEST_F(ListBase, HeaderClickSortsTextsWithUmlautsWrittenOutAndEqualDatesInRowOrder)
{
    Make();
    list.SetColumnCount(2);
    list.SetColumn(0, "Datum", LVCFMT_LEFT, kSortDate);
    list.SetColumn(1, "Text", LVCFMT_LEFT, kSortText);
    list.SetColumnWidthsByChars(1, std::vector<int>{10, 20}.data());
    Fill({{"02.01.2024", "\xC4pfel"}, {"01.01.2024", "apfel"}, {"02.01.2024", "Adler"}, {"01.01.2023", "ABC"}});

    ClickHeader(1);   // "Äpfel" sorts as "Aepfel", without case
    // Compared as "abc", "adler", "aepfel", "apfel": the written-out e falls between d and p.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"ABC", "Adler", "\xC4pfel", "apfel"}));
    ClickHeader(0);   // dates ascending; the two equal dates keep their order
    // The order kept is that of the text sort just before, not that of insertion: "Adler" stands
    // ahead of "Äpfel" although it was added later.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"ABC", "apfel", "Adler", "\xC4pfel"}));
}

TEST_F(ListBase, PendingRowsAreMadeOnceOnTheirFirstReadAndSortByTheirTexts)
{
    Make();
    list.SetColumnCount(3);
    list.SetColumn(0, "Datum", LVCFMT_LEFT, kSortDate);
    list.SetColumn(1, "Text", LVCFMT_LEFT, kSortText);
    list.SetColumn(2, "Betrag", LVCFMT_RIGHT, kSortAmount);
    // Counts the calls by row id. The ids start at 1, so slot 0 stays 0.
    std::vector<int> made(4, 0);
    // Fills columns 1 and 2 by index, so the vector must arrive with room for them; column 0 was
    // given when the row was added.
    list.SetCellSource([&made](DWORD_PTR id, std::vector<CString>& texts) {
        ++made[id];
        texts[1] = id == 1 ? "beta" : id == 2 ? "Alpha" : "gamma";
        texts[2] = id == 1 ? "5,00" : id == 2 ? "-7,50" : "1.000,00";
    });
    for (DWORD_PTR id : {1, 2, 3})
        EXPECT_EQ(list.AddPendingRow("01.01.2024", -1, id), int(id) - 1);
    EXPECT_EQ(made, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(list.GetCellText(0, 0), "01.01.2024");   // the first column is stored
    EXPECT_EQ(made, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(list.GetCellText(1, 2), "-7,50");
    EXPECT_EQ(list.GetItemText(1, 1), "Alpha");
    // Two reads of row 1, through different getters and columns, cost one call: the first read
    // makes the whole row.
    EXPECT_EQ(made, (std::vector<int>{0, 0, 1, 0}));

    list.SortByColumn(2);   // amounts: every row is made once, then sorted by its text
    EXPECT_EQ(Column(2), (std::vector<std::string>{"-7,50", "5,00", "1.000,00"}));
    list.SortByColumn(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // The row with id 2 was made by the earlier read, so sorting makes just the other two, and the
    // second sort makes none.
    EXPECT_EQ(made, (std::vector<int>{0, 1, 1, 1}));

    // Takes the row's id, not its position: id 3 stands at position 2 after the sort by text, and
    // that is the row read next.
    list.SetRowPending(3);   // made again on its next read
    EXPECT_EQ(list.GetCellText(2, 1), "gamma");
    EXPECT_EQ(made, (std::vector<int>{0, 1, 1, 2}));
}

TEST(ListCompare, KindsOfCells)
{
    struct Case { int kind; const char* a; const char* b; int want; const char* what; };
    const Case cases[] = {
        {kSortText, "\xC4pfel", "Apfel", -1, "umlaut transliterated: aepfel before apfel"},
        {kSortText, "\xC4pfel", "Adler", 1, "aepfel after adler"},
        {kSortText, "abc", "ABC", 0, "without case"},
        {kSortAmount, "1.234,56", "999,99", 1, "thousands points removed"},
        {kSortAmount, "5,00", "5,00", -1, "equal: row order"},
        {kSortAmountDesc, "5,00", "5,00", 1, "equal, descending: reverse row order"},
        {kSortDate, "31.12.2023", "01.01.2024", -1, "date"},
        {kSortTime, "9:30", "10:00", -1, "time"},
        {kSortTimeDesc, "9:30", "10:00", 1, "time descending"},
        {kSortDayMonth, "05.03.2030", "01.12.2020", -1, "year ignored"},
        {kSortTrailingDesc, "Beleg 10", "Beleg 9", -1, "10 before 9 descending"},
        {kSortTrailing, "B 7", "A 7", 1, "equal numbers: text ascending"},
        {kSortTrailingDesc, "B 7", "A 7", 1, "equal numbers descending: text ascending too"},
        {kSortDateTime, "01.02.2024 9:30", "01.02.2024 10:00", -1, "date and time"},
        {kSortDateTime, "", "01.02.2024 10:00", 1, "empty last"},
        {kSortDateTimeDesc, "", "01.02.2024 10:00", -1, "empty first when descending"},
        {kSortDateTime, "01.02.2024", "01.01.2024 10:00", 0, "one word: equal"},
        {12, "a", "b", 0, "unknown kind"},
    };
    for (const Case& c : cases) {
        // The last two arguments are the row positions of the two cells. They settle ties between
        // amounts, so 5,00 against 5,00 gives -1 ascending and 1 descending, while equal texts
        // stay at 0.
        const int got = CompareCellTexts(c.kind, c.a, c.b, 0, 1);
        // Reduces the result to its sign, since a comparison may return any positive or negative
        // number.
        EXPECT_EQ((got > 0) - (got < 0), c.want) << c.what;
    }
}

TEST_F(ListBase, ColumnsFitTheWidthUntilTheUserDragsADivider)
{
    Make(500, 300);
    list.SetColumnCount(3);
    CRect client;
    list.GetClientRect(&client);
    // Width held back for a scroll bar before the columns are fitted.
    const int allowance = GetSystemMetrics(SM_CXHSCROLL);

    // No stretch column: every column scaled by (width - scroll bar) / total.
    const int unit = list.GetStringWidth("0000") / 4;
    list.SetColumnWidthsByChars(-1, std::vector<int>{10, 10, 10}.data());
    // Ten characters per column plus padding: 30 pixels for the first column, 14 for the others.
    // With a unit of 7 this is 210 + 58 = 268.
    const int total = 3 * unit * 10 + 30 + 14 + 14;
    const double factor = double(client.Width() - allowance) / total;
    EXPECT_EQ(list.GetColumnWidth(0), int((unit * 10 + 30) * factor));
    EXPECT_EQ(list.GetColumnWidth(1), int((unit * 10 + 14) * factor));

    // A stretch column takes the rest less 2 pixels.
    list.SetColumnWidthsByChars(1, std::vector<int>{10, 10, 10}.data());
    EXPECT_EQ(list.GetColumnWidth(0), unit * 10 + 30);
    // With a unit of 7 and 480 pixels to fill, the middle column gets 84 + 480 - 268 - 2 = 294;
    // together with 100 and 84 that makes 478, two short of the space.
    EXPECT_EQ(list.GetColumnWidth(1), unit * 10 + 14 + (client.Width() - allowance) - total - 2);

    // Too wide: preferred widths as they are.
    list.FitColumns(100, 100);
    EXPECT_EQ(list.GetColumnWidth(1), unit * 10 + 14);

    // Resizing the window refits.
    list.FitColumns(-1, -1);
    list.MoveWindow(0, 0, 400, 300);
    const int fittedAt400 = unit * 10 + 14 + (400 - allowance) - total - 2;
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return list.GetColumnWidth(1) == fittedAt400; }))
        << list.GetColumnWidth(1) << " for " << fittedAt400;

    // The user drags a divider: from now on the widths stay.
    QWidget* hw = list.GetHeaderCtrl()->GetWidget();
    // One pixel inside the right end of column 0, where the header takes a press as grabbing the
    // divider.
    const int edge = list.GetColumnWidth(0) - 1;
    auto mouse = [&](QEvent::Type t, int x, Qt::MouseButtons b) {
        QMouseEvent e(t, QPointF(x, 5), hw->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(hw, &e);
    };
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    // Moving right by twice the column's width makes it about three times as wide, the 300 %
    // expected below.
    mouse(QEvent::MouseMove, edge + list.GetColumnWidth(0) * 2, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge + list.GetColumnWidth(0) * 2, Qt::NoButton);
    EXPECT_TRUE(list.IsUserResized());
    list.MoveWindow(0, 0, 480, 300);
    // Without draining the queue, the old width could merely mean that the refit had not run yet.
    ASSERT_TRUE(HandlePostedMessages());   // the refit is posted
    EXPECT_EQ(list.GetColumnWidth(1), fittedAt400);

    // Column 0 at about 300 %, the others as fitted (within 4 %): 100.
    int percents[3] = {};
    EXPECT_TRUE(list.GetColumnPercents(percents));
    EXPECT_NEAR(percents[0], 300, 6);
    EXPECT_EQ(percents[2], 100);
    CUIntArray counts;
    for (unsigned c : {40u, 20u, 10u})
        counts.Add(c);
    EXPECT_TRUE(list.GetColumnWidths(counts));
    // The counts come in as preferred characters and are scaled in place: 40 x 300 % would be 120.
    EXPECT_EQ(counts[0], 100u);   // 40 x 300 % held to 100
    EXPECT_EQ(counts[2], 10u);
}

TEST(ListWidths, PercentsAndCounts)
{
    std::vector<int> percents;
    // Current widths come first, preferred ones second. False means no column was changed, yet the
    // percentages are still filled in.
    EXPECT_FALSE(ColumnPercents({102, 50}, {100, 50}, percents));   // 102 % still counts as unchanged
    EXPECT_EQ(percents, (std::vector<int>{100, 100}));
    // A preferred width of 0 gives no ratio, so the third column is reported as 100.
    EXPECT_TRUE(ColumnPercents({3, 300, 10}, {100, 100, 0}, percents));
    EXPECT_EQ(percents, (std::vector<int>{3, 300, 100}));
    std::vector<unsigned> counts{20, 40, 30};
    ScaleCountsByPercents(counts, percents);
    // 20 x 3 % is 0.6 and rises to 5, 40 x 300 % is 120 and drops to 100, 30 x 100 % stays 30.
    EXPECT_EQ(counts, (std::vector<unsigned>{5, 100, 30}));   // held to 5..100
    // Without a stretch column both widths grow by 600 / 300 = 2.
    EXPECT_EQ(FitColumnWidths({100, 200}, -1, 600), (std::vector<int>{200, 400}));
    // The stretch column takes 600 - 200 - 2 = 398, the other keeps its width.
    EXPECT_EQ(FitColumnWidths({100, 200}, 0, 600), (std::vector<int>{398, 200}));
    // Widths that add up to 0 cannot be fitted, and the empty result says so even with a stretch
    // column given.
    EXPECT_TRUE(FitColumnWidths({0, 0}, 0, 600).empty());
}

TEST_F(ListBase, KeysBecomeCommands)
{
    Make();
    list.SetColumnCount(1);
    Fill({{"a"}, {"b"}});
    list.m_deleteCommand = ID_LIST_DELETE;
    list.m_enterCommand = ID_LIST_EDIT;
    list.m_copyCommand = ID_LIST_COPY;
    list.SetFocus();
    // A want of 0 means that no command at all may arrive.
    struct Case { int vk; bool shift, ctrl; UINT want; const char* what; };
    const Case cases[] = {
        {VK_DELETE, false, false, ID_LIST_DELETE, "Delete"},
        {VK_DELETE, false, true, ID_LIST_DELETE, "Ctrl+Delete too"},
        {VK_RETURN, false, false, ID_LIST_EDIT, "Enter"},
        {'C', false, true, ID_LIST_COPY, "Ctrl+C"},
        {VK_INSERT, false, true, ID_LIST_COPY, "Ctrl+Insert"},
        {'V', false, true, 0, "Ctrl+V without a paste command"},
        {'A', false, true, 0, "Ctrl+A"},
        {VK_INSERT, true, false, 0, "Shift+Insert without a paste command"},
    };
    for (const Case& c : cases) {
        parent.commands.clear();
        TestDriver::PressKey(c.vk, c.shift, c.ctrl, false, &list);
        // Draining before the comparison matters most for the cases that expect nothing, which
        // would otherwise pass too early.
        ASSERT_TRUE(HandlePostedMessages());   // commands are posted
        EXPECT_EQ(parent.commands, c.want ? std::vector<UINT>{c.want} : std::vector<UINT>{}) << c.what;
    }
    // The same Shift+Insert that did nothing above now sends whatever id is set as the paste
    // command.
    list.m_pasteCommand = ID_LIST_EDIT;
    parent.commands.clear();
    TestDriver::PressKey(VK_INSERT, true, false, false, &list);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !parent.commands.empty(); }));
    EXPECT_EQ(parent.commands, std::vector<UINT>{ID_LIST_EDIT});
}

TEST_F(ListBase, ContextMenuAndSelectionMessages)
{
    Make();
    list.SetColumnCount(1);
    Fill({{"a"}, {"b"}, {"c"}});
    list.SetColumnWidthsByChars(0, std::vector<int>{20}.data());
    list.m_contextMenuId = IDR_LIST_CONTEXT;
    // The command chosen in the menu goes to this window, where the parent records it.
    list.m_pCommandTarget = &parent;
    CRect row;
    list.GetItemRect(2, &row, LVIR_BOUNDS);
    // The answer is queued before the click, so that it is ready when the menu opens.
    TestDriver::PushPopupMenuChoice("L\xF6schen");
    TestDriver::ClickAt(&list, CPoint(10, row.CenterPoint().y), true);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !parent.commands.empty() && !parent.selChanges.empty(); }));
    // Lets further messages come in, so that a command sent twice would fail the exact comparison
    // below.
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(parent.commands, std::vector<UINT>{ID_LIST_DELETE});
    EXPECT_EQ(list.GetSelectionMark(), 2);
    ASSERT_EQ(TestDriver::Shown().size(), 1u);
    EXPECT_EQ(TestDriver::Shown()[0].kind, TestDriver::ModalKind::PopupMenu);
    EXPECT_EQ(parent.selChanges, std::vector<int>{2});   // the right click selected the row

    // Selecting row 0 also takes the selection off row 2, which gives two more messages.
    list.EnsureSelected(0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return parent.selChanges.size() >= 3; }));
    EXPECT_EQ(parent.selChanges, (std::vector<int>{2, 0, -1}));   // rows in order: 0 on, 2 off
    int pos = -1;
    // The position is both input and output: -1 starts the search before row 0, and the call moves
    // it on for the next one.
    EXPECT_EQ(list.GetNextSelected(&pos), 0);
    EXPECT_EQ(list.GetNextSelected(&pos), -1);
    pos = 2;
    EXPECT_EQ(list.GetNextSelected(&pos), -1);   // already the last row
    EXPECT_EQ(pos, -1);

    // Without a menu id nothing is shown.
    list.m_contextMenuId = 0;
    TestDriver::ClickAt(&list, CPoint(10, row.CenterPoint().y), true);
    ASSERT_TRUE(HandlePostedMessages());
    // Still the one menu from the first right click; the second click added none.
    EXPECT_EQ(TestDriver::Shown().size(), 1u);
}
