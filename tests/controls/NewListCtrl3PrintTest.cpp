// The rows of a grouped list laid out on a print document: the cell
// prefixes become the printed weight and colour, group rows their title,
// the column bar the totals row.
#include "../documents/PdfTestUtil.h"
#include "DruckTexts.h"
#include "data/lists_test.h"

#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/NewDialog.h"
#include "evaluations/DruckDokument.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives the test a shown dialog with the grouped list and its column bar, plus an empty print
// document. list and bar belong to the dialog and serve only while its window exists.
struct ListPrint : testing::Test {
    std::unique_ptr<CNewDialog> dialog;
    CNewListCtrl3* list = nullptr;
    CColumnWnd* bar = nullptr;
    CDruckDokument doc;

    // The design table is set up before the dialog, because a design flag decides at creation
    // which list class the dialog gets. A failed ASSERT here keeps gtest from running the test
    // body, so the test may use list without a null check.
    void SetUp() override
    {
        TestDriver::Reset();
        ResetDesignTable();
        InitDesignTable(false, 5);
        dialog = std::make_unique<CNewDialog>(IDD_LIST_DIALOG, nullptr);
        ASSERT_TRUE(dialog->Create(IDD_LIST_DIALOG, nullptr));
        dialog->ShowWindow(SW_SHOW);
        list = dynamic_cast<CNewListCtrl3*>(dialog->GetDlgItem(IDC_LIST_GROUPED));
        bar = dynamic_cast<CColumnWnd*>(dialog->GetDlgItem(IDC_LIST_SUMS));
        ASSERT_NE(list, nullptr);
        list->SetColumnCount(3);
        list->SetColumn(0, "Konto", LVCFMT_LEFT, kSortText);
        list->SetColumn(1, "Anteil", LVCFMT_CENTER, kSortText);
        list->SetColumn(2, "Betrag", LVCFMT_RIGHT, kSortAmountDesc);
    }
    // gtest calls this even after a failed SetUp, so the dialog may be null or have no window.
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        TestDriver::ProcessEvents();
    }
    /// The filled rectangles of \p color.
    std::vector<CRect> Filled(COLORREF color) const
    {
        std::vector<CRect> out;
        for (const auto& item : doc.m_items)
            if (item->kind == CDruckItem::kFilledRect && item->color == color)
                out.push_back(item->rect);
        return out;
    }
    void Add(const char* a, const char* b, const char* c)
    {
        const int row = list->InsertItem(list->GetItemCount(), a, -1);
        list->SetItemText(row, 1, b);
        list->SetItemText(row, 2, c);
    }
};

TEST_F(ListPrint, PrefixesBecomeStyles)
{
    EXPECT_FALSE(list->PrintList(doc, "Leer", false, 10, 10, 10, 10));
    EXPECT_TRUE(doc.m_items.empty());   // a list without rows leaves the document alone

    Add("<group>Ausgaben", "", "");
    Add("<b>4930 Porto", "<proz>25", "<red>-12,50");
    Add("<tab><green>8400 Umsatz", "<gray>grau", "<blue>1.200,00");
    Add("<line>", "", "");
    Add("<subgroup>Porto und Versand", "", "");
    Add("<strike>gestrichen", "<proz>-40", "");
    // text is the cell as printed, without marks, and serves as the key to find the item. A
    // COLORREF is 0x00BBGGRR, so 0x000078 is red 0x78 and 0x008100 is green 0x81.
    struct Case { const char* text; COLORREF color; BOOL bold; UINT align; };
    const Case kCases[] = {{"Ausgaben", list->m_groupText, TRUE, DT_LEFT},  // group title
                           {"4930 Porto", 0, TRUE, DT_LEFT},           // "<b>"
                           {"-12,50", 0x000078, FALSE, DT_RIGHT},           // red, right column
                           {"8400 Umsatz", 0x008100, FALSE, DT_LEFT},       // "<tab>" then green
                           {"grau", 0x505050, FALSE, DT_CENTER},            // centred column
                           {"1.200,00", GetDesignColor(67), FALSE, DT_RIGHT},
                           {"Summe", 0, FALSE, DT_LEFT},                    // the totals row
                           {"1.187,50", 0, TRUE, DT_RIGHT}};
    // PrintList is not handed the bar, so the totals texts set below have to come from the one the
    // list holds.
    ASSERT_EQ(list->m_pColumnWnd, bar);
    bar->m_texts[0] = "Summe";
    bar->m_texts[2] = "<b>1.187,50";
    ASSERT_TRUE(list->PrintList(doc, "Titel", false, 10, 10, 10, 10));
    for (const Case& c : kCases) {
        const CDruckItem* item = FindText(doc, c.text);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->color, c.color) << c.text;
        EXPECT_EQ(item->bold, c.bold) << c.text;
        // DT_LEFT is 0, so left alignment shows as neither of the other two bits being set: the
        // mask leaves 0 for left, 1 for centre and 2 for right.
        EXPECT_EQ(item->format & (DT_LEFT | DT_CENTER | DT_RIGHT), c.align) << c.text;
    }
    for (const char* hidden : {"<proz>25", "25", "<line>", "<group>Ausgaben"})
        EXPECT_EQ(FindText(doc, hidden), nullptr) << hidden;
    ASSERT_NE(FindText(doc, "Titel"), nullptr);

    // The group title on a band in the list's group colours across the page.
    const std::vector<CRect> bands = Filled(list->m_groupBack);
    ASSERT_EQ(bands.size(), 1u);
    // The page is measured in tenths of a millimetre: A4 is 2100 wide, and a band over 1800 covers
    // more than 180 mm of it.
    EXPECT_GT(bands[0].Width(), 1800);
    EXPECT_EQ(FindText(doc, "Porto und Versand")->bold, FALSE);
    // The bars: green for 25 %, red for -40 %, the red one longer.
    const std::vector<CRect> green = Filled(0x64E032), red = Filled(0x5050E0);
    ASSERT_EQ(green.size(), 1u);
    ASSERT_EQ(red.size(), 1u);
    // The length follows the amount without its sign, 40 against 25; the sign picks the colour.
    EXPECT_GT(red[0].Width(), green[0].Width());
    EXPECT_LT(green[0].Height(), bands[0].Height());
    // The struck text has a line through its middle.
    const CDruckItem* struck = FindText(doc, "gestrichen");
    ASSERT_NE(struck, nullptr);
    // Counts horizontal lines, top equal to bottom, at the height of the text's middle. A line
    // that begins further left than the text does not count.
    int lines = 0;
    for (const auto& item : doc.m_items)
        lines += item->kind == CDruckItem::kLine && item->rect.top == item->rect.bottom &&
                 item->rect.top == struck->rect.CenterPoint().y && item->rect.left >= struck->rect.left;
    EXPECT_EQ(lines, 1);
    // On paper: the texts without their marks.
    ASSERT_TRUE(doc.ExportPdf(false, CString("gruppen.pdf"), false));
    const std::vector<std::string> pages = ReadPdfPages("gruppen.pdf");
    ASSERT_EQ(pages.size(), 1u);
    for (const char* want : {"Ausgaben", "4930 Porto", "-12,50", "Porto und Versand", "gestrichen", "Summe"})
        EXPECT_TRUE(Contains(pages[0], want)) << want << "\n" << pages[0];
    EXPECT_FALSE(Contains(pages[0], "<"));
    EXPECT_TRUE(RenderPdfPageToPng("gruppen.pdf", 0, "gruppen.png", 80));
    EXPECT_NE(FindText(doc, "Seite 1 von 1"), nullptr);
    EXPECT_EQ(doc.m_pageBox, CRect(0, 0, 2100, 2970));

    // Landscape turns the page.
    CDruckDokument quer;
    // A second document, so the portrait layout in doc stays as it was. The margins are 0 here and
    // 10 above, yet both page boxes are the full sheet, margins included.
    ASSERT_TRUE(list->PrintList(quer, "Titel", true, 0, 0, 0, 0));
    EXPECT_EQ(quer.m_pageBox, CRect(0, 0, 2970, 2100));
}

}  // namespace
