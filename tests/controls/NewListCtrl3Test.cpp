/*
 * Checks the grouped list inside a real dialog: marks at the start of a cell's text must steer the
 * drawing yet stay out of what the list returns, measures, sums and sorts. The fixture resets the
 * test driver and the design table, then opens the dialog; the list class is chosen at that
 * moment, so a design flag has to be set before Open. Tests fill rows through Add, click through
 * TestDriver, and read the result from the control or from the pixels of a grabbed image.
 */
#include "data/lists_test.h"

#include "controls/BitmapX.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/NewListCtrl3.h"
#include "controls/NewListCtrl5.h"
#include "dialogs/NewDialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <memory>
#include <vector>

namespace {

// Creates the folder under the working directory first, since QImage::save makes none; mkpath also
// succeeds when it is already there.
QString GroupedListPng(const char* name)
{
    QDir().mkpath(QStringLiteral("png"));
    return QStringLiteral("png/") + QString::fromLatin1(name);
}

struct GroupedList : testing::Test {
    std::unique_ptr<CNewDialog> dialog;
    CNewListCtrl3* list = nullptr;
    CColumnWnd* bar = nullptr;

    void SetUp() override
    {
        TestDriver::Reset();
        ResetDesignTable();
        InitDesignTable(false, 5);
        Open();
    }
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        TestDriver::ProcessEvents();
    }
    // Also called in the middle of a test to get the list in another look; the caller destroys the
    // old window first, and list and bar then point into the new dialog. A failed ASSERT here ends
    // only Open, not the test that called it.
    void Open()
    {
        dialog = std::make_unique<CNewDialog>(IDD_LIST_DIALOG, nullptr);
        ASSERT_TRUE(dialog->Create(IDD_LIST_DIALOG, nullptr));
        dialog->ShowWindow(SW_SHOW);
        list = dynamic_cast<CNewListCtrl3*>(dialog->GetDlgItem(IDC_LIST_GROUPED));
        bar = dynamic_cast<CColumnWnd*>(dialog->GetDlgItem(IDC_LIST_SUMS));
        ASSERT_NE(list, nullptr);
        list->SetColumnCount(3);
        list->SetColumn(0, "Konto", LVCFMT_LEFT, kSortText);
        list->SetColumn(1, "Anteil", LVCFMT_LEFT, kSortText);
        list->SetColumn(2, "Betrag", LVCFMT_RIGHT, kSortAmountDesc);
        // The vector lives until the end of this statement, so its three widths, one per column,
        // can be read only during the call.
        list->SetColumnWidthsByChars(0, std::vector<int>{24, 14, 12}.data());
    }
    int Add(const char* a, const char* b, const char* c, int image = -1)
    {
        const int row = list->InsertItem(-1, a, image);
        list->SetItemText(row, 1, b);
        list->SetItemText(row, 2, c);
        return row;
    }
    // The area a cell's bar may fill. Columns after the first lose 3 pixels on both sides: a label
    // 100 wide gives 94.
    CRect TextRect(int row, int column)
    {
        CRect r;
        list->GetSubItemRect(row, column, LVIR_LABEL, r);
        if (column > 0)
            r.DeflateRect(3, 0);
        return r;
    }
};

/// Width of the run of \p color along the middle of \p r, from its left edge.
int BarWidth(const QImage& img, const CRect& r, QColor color)
{
    const int y = (r.top + r.bottom) / 2;
    int w = 0;
    // The r.right test keeps the scan inside the cell. The match is exact, so the first pixel of
    // another shade ends the run, and a cell that does not start in the colour gives 0.
    while (r.left + w < r.right && img.pixelColor(r.left + w, y) == color)
        ++w;
    return w;
}

}  // namespace

TEST_F(GroupedList, TheFactoryGivesDialogsTheFlatListAndItsBar)
{
    EXPECT_NE(dynamic_cast<CNewListCtrl5*>(list), nullptr);   // design flag 1 is 2
    EXPECT_EQ(list->m_pColumnWnd, bar);                        // the bar came first and waited
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    CRect lr, br;
    list->GetWindowRect(&lr);
    bar->GetWindowRect(&br);
    EXPECT_GT(br.top, lr.bottom);   // "<colwnd2>": the bar stays where the template put it
}

TEST_F(GroupedList, PrefixesNeverReachSortingMeasuringOrSums)
{
    // width1 marks rows that must measure as 1: group and subgroup titles have a text but do not
    // count towards the width, and a line or a bar has none.
    struct Case { const char* raw; const char* plain; int width1; };
    const Case cases[] = {
        {"<group>Einnahmen", "Einnahmen", 1},
        {"<subgroup>Erl\xF6se", "Erl\xF6se", 1},
        {"<line>", "", 1},
        {"<b><red>-12,50", "-12,50", 0},
        {"<red><b>x", "<b>x", 0},          // the order matters: "<b>" only at the start
        {"<b><strike><tab><icon>3", "3", 0},
        {"<gray>grau", "grau", 0},
        {"<proz>40", "", 1},                // no text: nothing to measure
        {"<green><group>x", "x", 0},
    };
    for (const Case& c : cases) {
        const int row = Add(c.raw, "", "");
        EXPECT_EQ(list->GetItemText(row, 0), c.plain) << c.raw;
        if (c.width1)
            EXPECT_EQ(list->GetTextWidth(row, 0), 1) << c.raw;
        else
            EXPECT_GT(list->GetTextWidth(row, 0), 1) << c.raw;
    }
    list->DeleteAllItems();
    Add("a", "", "1.234,56");
    Add("b", "", "<b><red>-12,50");
    // In cents, with the marks ignored: 123456 - 1250 = 122206.
    EXPECT_EQ(list->SumColumn(2), 122206);
    // Sorting uses the plain texts.
    Add("c", "", "<green>5.000,00");
    CRect header;
    ASSERT_TRUE(list->GetHeaderCtrl()->GetItemRect(2, &header));
    TestDriver::ClickAt(list->GetHeaderCtrl(), header.CenterPoint());   // amounts descending
    EXPECT_EQ(list->GetItemText(0, 2), "5.000,00");
    EXPECT_EQ(list->GetItemText(2, 2), "-12,50");
}

TEST_F(GroupedList, CheckBoxesToggleWithoutSelecting)
{
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
    for (const char* t : {"Kasse", "Bank", "Porto"})
        Add(t, "", "");
    // Row 0 starts unchecked, so the first click on its box has to give 1 and the second 0.
    for (int r = 0; r < 3; ++r)
        list->SetCheck(r, r == 1);
    TestDriver::Grab(list);   // the first paint reads the check-box style
    CRect b;
    list->GetItemRect(0, &b, LVIR_BOUNDS);
    TestDriver::ClickAt(list, CPoint(b.left + 6, b.CenterPoint().y));
    EXPECT_EQ(list->GetCheck(0), 1);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    TestDriver::ClickAt(list, CPoint(b.left + 6, b.CenterPoint().y));
    EXPECT_EQ(list->GetCheck(0), 0);
    TestDriver::ClickAt(list, CPoint(b.left + 80, b.CenterPoint().y));   // elsewhere in the row
    EXPECT_EQ(list->GetCheck(0), 0);
    // Here 0 is the index of the selected row; -1 would mean none.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);
}

TEST_F(GroupedList, BothLooksDrawGroupsLinesBarsAndColours)
{
    for (int look = 0; look < 2; ++look) {
        if (look == 1) {
            // The classic look: design flag 1 at 0 gives the grouped list itself.
            dialog->DestroyWindow();
            SetDesignFlag(1, 0);
            Open();
            ASSERT_EQ(dynamic_cast<CNewListCtrl5*>(list), nullptr);
        }
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
        CImageList symbols;
        ASSERT_TRUE(CreateThemedImageList(symbols, kSymbolsLight, RGB(255, 255, 255), 16));
        list->SetImageList(&symbols, LVSIL_SMALL);
        Add("<group>Einnahmen", "", "", 7);
        const int r1 = Add("<tab>Erl\xF6se 19 %", "<proz>150", "<b>1.234,56");
        const int r2 = Add("<tab>Zinsen", "<proz>0", "<red>-12,50");
        Add("<line>", "", "");
        Add("<subgroup>Ausgaben", "", "");
        const int r5 = Add("<tab><green>Porto", "<proz>-40", "<blue>80,00");
        Add("<gray>gesperrt", "<strike>alt", "0,00");
        list->SetCheck(r1, 1);
        list->SetItemState(r5, LVIS_SELECTED, LVIS_SELECTED);
        const QImage img = TestDriver::Grab(list);
        EXPECT_TRUE(img.save(GroupedListPng(look == 0 ? "grouped_flat.png" : "grouped_classic.png")));

        const CRect bar150 = TextRect(r1, 1);
        const CRect bar0 = TextRect(r2, 1);
        // The flat look has a paler green than the classic one, and BarWidth needs the exact
        // shade.
        const QColor positive = look == 0 ? QColor(0xC2, 0xFF, 0xCC) : QColor(0x32, 0xE0, 0x64);
        // 150 %: the whole text rectangle less 2 (classic) or 100 % (flat); 0 %: 5 pixels.
        EXPECT_EQ(BarWidth(img, bar150, positive), look == 0 ? bar150.Width() : bar150.Width() - 2);
        EXPECT_EQ(BarWidth(img, bar0, positive), 5);
        // symbols dies at the end of this pass while the list lives on, so it is detached first.
        list->SetImageList(nullptr, LVSIL_SMALL);
    }
}
