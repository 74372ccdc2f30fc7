// The EU VAT reconciliation table laid out into a print document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluations/DruckDokument.h"
#include "evaluations/UStAbgleich.h"

namespace {

/// The reconciliation's eight columns, the last one stretching.
void AddColumns(CUStAbgleich& t)
{
    const struct { const char* name; int align, chars; } kColumns[] = {
        {"Datum", 0, 11}, {"ID", 0, 8}, {"Betrag", 2, 10}, {"CID", 1, 4},
        {"Steuer", 1, 8}, {"Konto", 1, 6}, {"Zahlung", 0, 11}, {"Zahlart", 0, 10}};
    for (const auto& c : kColumns)
        t.AddColumn(c.name, c.align, c.chars);
    // Counted from 0, this is "Zahlart"; FormsOfRows checks that its cell reaches the right
    // margin.
    t.m_stretchColumn = 7;
}

// Appends one row; it may have fewer cells than there are columns, as the single-cell rows for
// titles, lines and page breaks do.
void Row(CUStAbgleich& t, std::initializer_list<const char*> cells)
{
    CStringArray row;
    for (const char* c : cells)
        row.Add(c);
    t.AddRow(row);
}

/// Texts per page ("|" between pages).
std::vector<std::vector<std::string>> Pages(const CDruckDokument& doc)
{
    // One page exists from the start, so texts before the first break have a place and n breaks
    // give n + 1 pages. A document without items still counts as one empty page.
    std::vector<std::vector<std::string>> pages(1);
    for (const auto& item : doc.m_items) {
        if (item->kind == CDruckItem::kPageBreak)
            pages.emplace_back();
        else if (item->kind == CDruckItem::kText)
            pages.back().push_back(item->text.GetString());
    }
    return pages;
}

// Compares whole texts, so "A-1" is not found in "A-10".
bool Has(const std::vector<std::string>& texts, const std::string& t)
{
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// Returns the first match in item order, or null if there is none. The document keeps ownership,
// so the pointer must not outlive its items.
const CDruckItem* FindText(const CDruckDokument& doc, const char* text)
{
    for (const auto& item : doc.m_items)
        if (item->kind == CDruckItem::kText && item->text == text)
            return item.get();
    return nullptr;
}

TEST(UStAbgleich, NoRowsPrintNothing)
{
    CUStAbgleich t;
    AddColumns(t);
    CDruckDokument doc;
    // This older text shows that PrintReport clears the document even when there are no rows to
    // lay out.
    doc.AddText("alt", nullptr, 0, 10, FALSE);
    EXPECT_EQ(t.PrintReport(doc, "Mai 2024", "", false, 10, 10, 10, 10), 1);
    EXPECT_TRUE(doc.m_items.empty());
}

TEST(UStAbgleich, EveryPageRepeatsTitlePageTextAndHeadings)
{
    CUStAbgleich t;
    AddColumns(t);
    // The temporary string behind c_str() lives until the end of the whole call, so the pointer
    // stays valid while Row uses it. The running number tells the first row from the last.
    for (int i = 0; i < 150; ++i)
        Row(t, {"10.05.2024", ("A-" + std::to_string(i)).c_str(), "100,00", "AT", "20 %", "8331", " ", "paypal"});
    CDruckDokument doc;
    // The line break splits the title into two separate texts, which are looked up one by one
    // below.
    t.PrintReport(doc, "Mai 2024\nAbgleich", "", false, 10, 10, 10, 10);
    const auto pages = Pages(doc);
    ASSERT_GE(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string seite = "Seite " + std::to_string(p + 1) + " von " + std::to_string(pages.size());
        EXPECT_TRUE(Has(pages[p], "Mai 2024")) << p;
        EXPECT_TRUE(Has(pages[p], "Abgleich")) << p;
        EXPECT_TRUE(Has(pages[p], seite)) << p;
        EXPECT_TRUE(Has(pages[p], "Zahlart")) << p;
    }
    EXPECT_TRUE(Has(pages.front(), "A-0"));
    EXPECT_TRUE(Has(pages.back(), "A-149"));
    // Sizes are in tenths of a millimetre: A4 upright is 210 x 297 mm. FormsOfRows passes true
    // instead of false and gets the two sides swapped.
    EXPECT_EQ(doc.GetPageSize(), CSize(2100, 2970));
}

TEST(UStAbgleich, FormsOfRows)
{
    CUStAbgleich t;
    AddColumns(t);
    Row(t, {"<newpage>"});   // first: no empty first page
    Row(t, {"GEBUCHTE BESTELLUNGEN"});
    Row(t, {"<line>"});
    Row(t, {"10.05.2024", "<strike>A-1", "100,00", "AT", "20 %", "<line>", " ", "paypal"});
    Row(t, {"<newpage>"});
    Row(t, {"NICHT GEFUNDEN"});
    CDruckDokument doc;
    t.PrintReport(doc, "Mai 2024", "", true, 10, 10, 10, 10);
    const auto pages = Pages(doc);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Has(pages[0], "GEBUCHTE BESTELLUNGEN"));
    EXPECT_TRUE(Has(pages[1], "NICHT GEFUNDEN"));
    EXPECT_TRUE(Has(pages[1], "Seite 2 von 2"));
    EXPECT_EQ(doc.GetPageSize(), CSize(2970, 2100));
    // Struck through without its tag; the "<line>" cell is a line, not a text.
    const CDruckItem* id = FindText(doc, "A-1");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->style, 3);
    EXPECT_EQ(FindText(doc, "<line>"), nullptr);
    // Only lines in this grey are counted; a pen width of 3 goes to the first counter, any other
    // width to the second.
    int dicke = 0, duenne = 0;
    for (const auto& item : doc.m_items)
        if (item->kind == CDruckItem::kLine && item->color == RGB(50, 50, 50))
            (item->penWidth == 3 ? dicke : duenne) += 1;
    EXPECT_EQ(dicke, 1);    // the separator row
    EXPECT_EQ(duenne, 1);   // the cell
    // The last column takes the free width: it reaches the right margin.
    const CDruckItem* zahlart = FindText(doc, "paypal");
    ASSERT_NE(zahlart, nullptr);
    // The margin of 10 passed to PrintReport becomes 100 page units, so the cell must end at 2870.
    EXPECT_EQ(zahlart->rect.right, 2970 - 100);
    const CDruckItem* kopf = FindText(doc, "Zahlart");
    ASSERT_NE(kopf, nullptr);
    // Over a third of the page's width, for a column that asked for only 10 characters.
    EXPECT_GT(zahlart->rect.Width(), 1000);
}

// A row index that names no row ends the printout there.
TEST(UStAbgleich, AMissingRowEndsThePrintout)
{
    CUStAbgleich t;
    AddColumns(t);
    Row(t, {"erste"});
    Row(t, {"zweite"});
    // The order list now reads 0, 99, 0, while only rows 0 and 1 exist. Printing must stop at the
    // 99: if it merely skipped that entry, the last one would print "erste" a second time and the
    // count below would be 2.
    t.m_rowOrder.SetAt(1, 99);
    t.m_rowOrder.Add(0);
    CDruckDokument doc;
    t.PrintReport(doc, "Titel", "", false, 10, 10, 10, 10);
    EXPECT_NE(FindText(doc, "erste"), nullptr);
    EXPECT_EQ(FindText(doc, "zweite"), nullptr);
    int erste = 0;
    for (const auto& item : doc.m_items)
        erste += item->kind == CDruckItem::kText && item->text == "erste" ? 1 : 0;
    EXPECT_EQ(erste, 1);
}

}  // namespace
