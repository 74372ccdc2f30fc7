// The two-line list on a page as the bank views hold it: rows drawn with
// their marks, the print lines on a print document, and the CSV file
// written through the page's command.
#include "data/lists_test.h"

#include "DruckTexts.h"
#include "../documents/PdfTestUtil.h"
#include "../foundation/TestFolders.h"
#include "controls/DesignTable.h"
#include "controls/MultiListCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/NewDialog.h"
#include "evaluations/DruckDokument.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

/// A page holding the list as a member, with the export and print commands.
class CMultiPage : public CNewDialog
{
public:
    CMultiPage() : CNewDialog(IDD_LIST_DIALOG, nullptr) { m_replaceLists = FALSE; }
    CMultiListCtrl m_list;
    int exports = 0;
    int result = -1;

protected:
    BOOL OnInitDialog() override
    {
        CNewDialog::OnInitDialog();
        if (m_list.SubclassDlgItem(IDC_LIST_GROUPED, this)) {
            m_list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
            InitReportListStyle(&m_list);
            m_list.SetSmallImages(UINT(GetDesignId(3)));
            m_list.m_contextMenuId = IDR_LIST_EXPORT;
            m_list.m_pCommandTarget = this;
        }
        return TRUE;
    }
    void OnCsv()
    {
        result = m_list.ExportCsv();
        ++exports;
    }
    void OnPrint()
    {
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        m_list.PrintList(g_DruckHoch, "Girokonto  M\xE4rz 2025", false, 10, 10, 10, 10);
        m_list.PrintList(g_DruckQuer, "Girokonto  M\xE4rz 2025", true, 10, 10, 10, 10);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMultiPage, CNewDialog)
    ON_COMMAND(ID_LIST_CSV, &CMultiPage::OnCsv)
    ON_COMMAND(ID_LIST_PRINT, &CMultiPage::OnPrint)
END_MESSAGE_MAP()

std::string ReadBytes(const CString& path)
{
    std::ifstream in(std::filesystem::u8path(Cp1252ToUtf8(path.view())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct MultiList : testing::Test {
    std::unique_ptr<TestFolders> folders = std::make_unique<TestFolders>();
    std::unique_ptr<CMultiPage> page;
    CMultiListCtrl* list = nullptr;
    std::vector<CString> messages;
    HtmlMessageHandler oldHandler;

    void SetUp() override
    {
        TestDriver::Reset();
        CNewListCtrl6::SetListFontSize(90);
        oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            messages.push_back(html);
            return IDOK;
        });
        CreatePage(5);
    }
    /// The page in design scheme \p scheme (6: the dark one).
    void CreatePage(int scheme)
    {
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        ResetDesignTable();
        InitDesignTable(false, scheme);
        page = std::make_unique<CMultiPage>();
        ASSERT_TRUE(page->Create(IDD_LIST_DIALOG, nullptr));
        page->ShowWindow(SW_SHOW);
        list = &page->m_list;
        ASSERT_TRUE(list->GetSafeHwnd());
        list->SetColumnCount(3);
        list->SetColumn(0, "Datum", LVCFMT_LEFT, kSortDate);
        list->SetColumn(1, "Empf\xE4nger / Verwendungszweck", LVCFMT_LEFT, kSortText);
        list->SetColumn(2, "Betrag", LVCFMT_RIGHT, kSortAmount);
        list->SetColumnWidthsByChars(1, std::vector<int>{10, 30, 12}.data());
    }
    void TearDown() override
    {
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        TestDriver::ProcessEvents();
        SetHtmlMessageHandler(oldHandler);
        ResetDesignTable();
        InitDesignTable(false, 5);
    }
    void Add(const char* a, const char* b, const char* c, int image = 0)
    {
        const int row = list->InsertItem(list->GetItemCount(), a, image);
        list->SetItemText(row, 1, b);
        list->SetItemText(row, 2, c);
    }
    void Choose(const char* item, const std::function<bool()>& done)
    {
        TestDriver::PushPopupMenuChoice(item);
        TestDriver::ClickAt(list, CPoint(20, 40), true);
        ASSERT_TRUE(TestDriver::WaitUntil(done));
    }
    /// Pixels of \p picture inside \p r of the list that \p pick accepts.
    int Count(const QImage& picture, const CRect& r, const std::function<bool(const QColor&)>& pick)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                CPoint at(x, y);
                list->ClientToScreen(&at);
                page->ScreenToClient(&at);
                if (picture.valid(at.x, at.y) && pick(picture.pixelColor(at.x, at.y)))
                    ++n;
            }
        return n;
    }
};

bool IsGreen(const QColor& c) { return c.green() > 90 && c.red() < 80 && c.blue() < 80; }
bool IsRed(const QColor& c) { return c.red() > 120 && c.green() < 80 && c.blue() < 80; }

}  // namespace

// Two lines a row, the marks anywhere in a line (the later one wins), the
// symbol before the first column, the dotted rule and the selection colour;
// in the light and in the dark scheme.
TEST_F(MultiList, RowsShowTwoLinesWithTheirMarks)
{
  for (const int scheme : {5, 6}) {
    SCOPED_TRACE(scheme);
    CreatePage(scheme);
    Add("03.03.2025", "<b>Stadtwerke\nStrom M\xE4rz\ndritte Zeile", "<red>-12,50");
    Add("04.03.2025", "<gray>Kunde<green>\nRE 1", "1.000,00");
    Add("05.03.2025", "Markt", "<gray>-20,00", -1);
    EXPECT_EQ(list->GetItemText(1, 1), "Kunde\nRE 1");   // no mark reaches sorting or files
    list->SelectOnly(2);
    const char* png = scheme == 6 ? "multilist_dark.png" : "multilist.png";
    ASSERT_TRUE(TestDriver::RenderToPng(page.get(), png));
    const QImage shown(QString::fromUtf8(png));
    ASSERT_FALSE(shown.isNull());

    CRect row0, row1, row2;
    list->GetItemRect(0, &row0, LVIR_BOUNDS);
    list->GetItemRect(1, &row1, LVIR_BOUNDS);
    list->GetItemRect(2, &row2, LVIR_BOUNDS);
    EXPECT_EQ(row0.Height(), CMultiListCtrl::GetListItemHeight());
    ASSERT_GT(list->GetSymbolSize(), 0);
    // The row's symbol stands at the top left; the row without one shows none.
    const int sym = list->GetSymbolSize();
    const QColor back(GetRValue(list->m_evenBack), GetGValue(list->m_evenBack), GetBValue(list->m_evenBack));
    const auto notBack = [&](const QColor& c) { return c != back; };
    EXPECT_GT(Count(shown, CRect(row0.left + 5, row0.top + 5, row0.left + 5 + sym, row0.top + 5 + sym), notBack), 10);
    CRect name1, amount0;
    list->GetSubItemRect(1, 1, LVIR_LABEL, name1);
    list->GetSubItemRect(0, 2, LVIR_LABEL, amount0);
    // "<gray>Kunde<green>": green, the later mark wins; the amount red.
    EXPECT_GT(Count(shown, name1, IsGreen), 5);
    EXPECT_GT(Count(shown, amount0, IsRed), 5);
    // The rule along the second row's top, none above the first.
    const auto rule = [](const QColor& c) { return c == QColor(0xA0, 0xA0, 0xA0); };
    EXPECT_GT(Count(shown, CRect(row1.left, row1.top, row1.right, row1.top + 1), rule), row1.Width() / 4);
    EXPECT_EQ(Count(shown, CRect(row0.left, row0.top, row0.right, row0.top + 1), rule), 0);
    // The selected row in the selection colour, its grey amount too.
    const QColor selected(GetRValue(GetDesignColor(51)), GetGValue(GetDesignColor(51)), GetBValue(GetDesignColor(51)));
    EXPECT_GT(Count(shown, CRect(row2.right - 20, row2.top + 3, row2.right - 2, row2.bottom - 2),
                    [&](const QColor& c) { return c == selected; }),
              0);
    // The third line of a cell stays below the row: the next row starts
    // right after two lines.
    EXPECT_EQ(row1.top, row0.bottom);
  }
}

// The print: every line of a cell on its own print line, marks removed, the
// title with "Seite n" on every page, every second row shaded, the page
// count growing with the rows; the landscape document as well.
TEST_F(MultiList, PrintsEveryLineOfACell)
{
    Add("03.03.2025", "<b>Stadtwerke\nStrom M\xE4rz\ndritte Zeile", "<red>-12,50");
    Add("04.03.2025", "<gray>x<green>\nRE 1", "1.000,00 \n\x80");
    Choose("Drucken", [] { return !g_DruckHoch.m_items.empty(); });
    const CDruckDokument& doc = g_DruckHoch;
    for (const char* text : {"Stadtwerke", "Strom M\xE4rz", "dritte Zeile", "-12,50", "x", "RE 1", "Seite 1",
                             "Girokonto  M\xE4rz 2025", "Betrag"})
        EXPECT_NE(FindText(doc, text), nullptr) << text;
    EXPECT_NE(FindText(doc, "1.000,00  \x80"), nullptr);   // a piece of one character joins the one before
    for (const CDruckItem* item : Texts(doc))
        EXPECT_EQ(item->text.Find('<'), -1) << item->text.GetString();
    // The three lines stand one under the other in one column.
    const CDruckItem* a = FindText(doc, "Stadtwerke");
    const CDruckItem* b = FindText(doc, "Strom M\xE4rz");
    const CDruckItem* c = FindText(doc, "dritte Zeile");
    EXPECT_EQ(a->rect.left, b->rect.left);
    EXPECT_EQ(b->rect.top, a->rect.bottom);
    EXPECT_EQ(c->rect.top, b->rect.bottom);
    EXPECT_EQ(FindText(doc, "Betrag")->format & DT_RIGHT, UINT(DT_RIGHT));
    // The second row shaded behind its two print lines.
    int shaded = 0;
    for (const auto& item : doc.m_items)
        shaded += item->kind == CDruckItem::kFilledRect && item->color == RGB(0xF0, 0xF0, 0xF0);
    EXPECT_EQ(shaded, 2);
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(g_DruckQuer.GetPageSize(), CSize(2970, 2100));
    EXPECT_NE(FindText(g_DruckQuer, "dritte Zeile"), nullptr);
    // The PDF file holds the same lines, umlauts intact.
    const std::string pdf = "multilist.pdf";   // kept beside the test for a look
    ASSERT_TRUE(g_DruckHoch.ExportPdf(false, CString(pdf.c_str()), false));
    const std::vector<std::string> pdfPages = ReadPdfPages(pdf);
    ASSERT_EQ(pdfPages.size(), 1u);
    for (const char* want : {"Girokonto", "M\xC3\xA4rz 2025", "Seite 1", "Strom M\xC3\xA4rz", "dritte Zeile", "RE 1"})
        EXPECT_TRUE(Contains(pdfPages[0], want)) << want << "\n" << pdfPages[0];
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 0, "multilist_print.png", 100));

    // Many rows: more pages, each with its head; a long text still fits the page.
    for (int i = 0; i < 120; ++i)
        Add("06.03.2025", i == 5 ? CString('W', 300).GetString() : "Miete\nB\xFCro", "-100,00");
    Choose("Drucken", [] { return g_DruckHoch.GetPageCount() > 1; });
    const int pages = g_DruckHoch.GetPageCount();
    EXPECT_GE(pages, 3);
    CString last;
    FormatStringId(last, 137, pages);
    EXPECT_NE(FindText(g_DruckHoch, last), nullptr);
    for (const CDruckItem* item : Texts(g_DruckHoch))
        EXPECT_LE(item->rect.right, 2100 - 100 + 1) << item->text.GetString();
}

// The CSV file: titles, then the plain texts, a line break as a blank; the
// separator from "Trennzeichen"; a cell holding it or a quote is quoted.
TEST_F(MultiList, WritesTheCsvFileThroughTheCommand)
{
    Add("03.03.2025", "<b>Stadtwerke\n<gray>Strom; M\xE4rz", "<red>1.234,56");
    Add("04.03.2025", "Text", "Kaffee \"Gold\"");
    struct Case {
        int trennzeichen;
        const char* want;
    };
    const Case kCases[] = {
        {1, "Datum;Empf\xE4nger / Verwendungszweck;Betrag\r\n"
            "03.03.2025;\"Stadtwerke Strom; M\xE4rz\";1.234,56\r\n"
            "04.03.2025;Text;\"Kaffee \"\"Gold\"\"\"\r\n"},
        {0, "Datum\tEmpf\xE4nger / Verwendungszweck\tBetrag\r\n"
            "03.03.2025\tStadtwerke Strom; M\xE4rz\t1.234,56\r\n"
            "04.03.2025\tText\t\"Kaffee \"\"Gold\"\"\"\r\n"},
    };
    for (const Case& c : kCases) {
        CStammdaten().WriteGlobalInt("Trennzeichen", c.trennzeichen);
        const CString path = folders->Path(c.trennzeichen == 1 ? "umsaetze.csv" : "umsaetze_tab.csv");
        TestDriver::PushFileDialogAnswer(path);
        messages.clear();
        const int before = page->exports;
        Choose("Text- / CSV-Datei erstellen", [&] { return page->exports > before; });
        EXPECT_EQ(page->result, 1);
        EXPECT_EQ(ReadBytes(path), c.want) << c.trennzeichen;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], LoadStringId(138));
    }
    // Cancel writes nothing and says nothing; a file that cannot be written is named.
    messages.clear();
    Choose("Text- / CSV-Datei erstellen", [&] { return page->exports == 3; });
    EXPECT_EQ(page->result, 0);
    EXPECT_TRUE(messages.empty());
    const CString bad = folders->Path("fehlt/umsaetze.csv");
    TestDriver::PushFileDialogAnswer(bad);
    Choose("Text- / CSV-Datei erstellen", [&] { return page->exports == 4; });
    EXPECT_EQ(page->result, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find(bad), -1);
}
