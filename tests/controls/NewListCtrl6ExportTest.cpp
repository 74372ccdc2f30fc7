// The record list written as text and CSV files and printed, driven through
// a page's commands as a user does: right-click, choose, answer the dialog.
#include "data/lists_test.h"

#include "DruckTexts.h"
#include "../documents/PdfTestUtil.h"
#include "../foundation/TestFolders.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/NewDialog.h"
#include "documents/PdfWriter.h"
#include "evaluations/DruckDokument.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/UiUtil.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"
#include "platform/Image.h"
#include "platform/TestDriver.h"
#include "store/DataFile.h"
#include "store/DataFileCreate.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Table = std::vector<std::vector<std::string>>;   // Windows-1252 texts

/// A page with the record list that exports and prints it the way the
/// journal does.
class CExportPage : public CNewDialog
{
public:
    CExportPage() : CNewDialog(IDD_LIST_PAGE, nullptr) {}
    CNewListCtrl6* list = nullptr;
    CString title;
    CString written;
    int exports = 0;
    int prints = 0;

protected:
    void OnCsv()
    {
        written = list->ExportToChosenFile("journal.csv", "", true);
        ++exports;
    }
    void OnPrint()
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        GetOptionTable().GetDruckRand(left, top, right, bottom);
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        const int last = list->GetColumnCount() - 1;
        list->PrintList(g_DruckHoch, title, last, false, left, top, right, bottom);
        list->PrintList(g_DruckQuer, title, last, true, left, top, right, bottom);
        ++prints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExportPage, CNewDialog)
    ON_COMMAND(ID_LIST_CSV, &CExportPage::OnCsv)
    ON_COMMAND(ID_LIST_PRINT, &CExportPage::OnPrint)
END_MESSAGE_MAP()

// Cells with everything a file format can trip over: the separators, quotes,
// line breaks, umlauts, the euro sign and colour mark-up.
const char* const kTitles[4] = {"Datum", "Text", "Betrag \x80", "Beleg;Nr"};
const char* const kCells[][4] = {
    {"01.05.2024", "B\xFCrobedarf; Papier", "<red>-12,50", "1"},
    {"02.05.2024", "Kaffee \"Gold\" 500 g", "8,99", "2"},
    {"03.05.2024", "Zeile eins\nZeile zwei", "<green>1.200,00", "3"},
    {"04.05.2024", "Stra\xDF" "e \x80 5\tTab", "<gray>0,00", ""},
};

/// What the list shows: the cells without their colour prefix.
Table PlainCells()
{
    Table t{{kTitles, kTitles + 4}};
    for (const auto& row : kCells) {
        std::vector<std::string> r(row, row + 4);
        for (std::string& cell : r)
            for (const char* tag : {"<red>", "<green>", "<gray>"})
                if (cell.rfind(tag, 0) == 0)
                    cell.erase(0, std::strlen(tag));
        t.push_back(r);
    }
    return t;
}

std::string ReadBytes(const std::string& utf8Path)
{
    std::ifstream in(std::filesystem::u8path(utf8Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A small CSV reader: fields split at \p sep, quoted fields may hold the
/// separator, CR LF and doubled quotes; records end with CR LF.
Table ReadCsv(const std::string& bytes, char sep)
{
    Table table(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        const bool crlf = ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (quoted) {
            if (ch == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"')
                field += bytes[++i];
            else if (ch == '"')
                quoted = false;
            else if (crlf)
                field += bytes[++i];   // a line break inside a cell
            else
                field += ch;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == sep) {
            table.back().push_back(field);
            field.clear();
        } else if (crlf) {
            ++i;
            table.back().push_back(field);
            field.clear();
            table.emplace_back();
        } else {
            field += ch;
        }
    }
    if (table.back().empty())
        table.pop_back();
    return table;
}

/// The text export: one line per CR LF, fields split at \p sep.
Table ReadText(const std::string& bytes, char sep)
{
    Table table;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::vector<std::string> fields;
        const std::string line = bytes.substr(start, end - start);
        size_t from = 0;
        for (size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + 1)
            fields.push_back(line.substr(from, at - from));
        fields.push_back(line.substr(from));
        table.push_back(fields);
    }
    return table;
}

/// The texts of the text export: separator and line breaks became blanks.
Table TextCells(char sep)
{
    Table t = PlainCells();
    for (auto& row : t)
        for (std::string& cell : row)
            for (char& ch : cell)
                if (ch == sep || ch == '\n')
                    ch = ' ';
    return t;
}

struct ListExport : testing::Test {
    std::unique_ptr<TestFolders> folders = std::make_unique<TestFolders>();
    std::unique_ptr<CExportPage> page;
    CNewListCtrl6* list = nullptr;
    CColumnWnd* bar = nullptr;
    std::vector<CString> messages;
    HtmlMessageHandler oldHandler;

    void SetUp() override
    {
        TestDriver::Reset();
        ResetDesignTable();
        InitDesignTable(false, 5);
        CNewListCtrl6::SetListFontSize(90);
        oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            messages.push_back(html);
            return IDOK;
        });
        page = std::make_unique<CExportPage>();
        ASSERT_TRUE(page->Create(IDD_LIST_PAGE, nullptr));
        page->ShowWindow(SW_SHOW);
        list = dynamic_cast<CNewListCtrl6*>(page->GetDlgItem(IDC_LIST_RECORDS));
        bar = dynamic_cast<CColumnWnd*>(page->GetDlgItem(IDC_LIST_TOTALS));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(bar, nullptr);
        page->list = list;
        list->m_colorPrefixes = TRUE;
        list->m_contextMenuId = IDR_LIST_EXPORT;
        list->m_pCommandTarget = page.get();
        list->SetColumnCount(4);
        list->SetColumn(0, kTitles[0], LVCFMT_LEFT, kSortDate);
        list->SetColumn(1, kTitles[1], LVCFMT_LEFT, kSortText);
        list->SetColumn(2, kTitles[2], LVCFMT_RIGHT, kSortAmount);
        list->SetColumn(3, kTitles[3], LVCFMT_CENTER, kSortTrailing);
    }
    void TearDown() override
    {
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        TestDriver::ProcessEvents();
        SetHtmlMessageHandler(oldHandler);
        SetDataFileChanged(false);
        GetMainStore().SetFileName("daten.vdt");
        GetPrintHeaderText().Empty();
    }

    void FillCells()
    {
        list->m_store.ClearRows();
        for (const auto& row : kCells) {
            const int r = list->m_store.AddRow(row[0], -1, 1, -1);
            for (int c = 1; c < 4; ++c)
                list->m_store.SetText(r, c, row[c]);
        }
        list->SyncItemCount();
    }
    /// \p rows rows; with \p longText a text too wide for the page at any size.
    void FillMany(int rows, bool longText)
    {
        list->m_store.ClearRows();
        for (int n = 0; n < rows; ++n) {
            CString date, amount, receipt;
            date.Format("%02d.05.2024", 1 + n % 28);
            amount.Format("%d,%02d", 10 + n * 7, n % 100);
            receipt.Format("%d", n + 1);
            const int r = list->m_store.AddRow(date, -1, DWORD(n + 1), -1);
            list->m_store.SetText(r, 1, longText && n == 3 ? CString('W', 400) : CString("Miete B\xFCro"));
            list->m_store.SetText(r, 2, amount);
            list->m_store.SetText(r, 3, receipt);
        }
        list->SyncItemCount();
    }
    /// Chooses \p item in the list's right-click menu; waits for \p done.
    void Choose(const char* item, const std::function<bool()>& done)
    {
        list->SetColumnWidths(1, std::vector<int>{10, 30, 12, 8}.data());
        TestDriver::PushPopupMenuChoice(item);
        TestDriver::ClickAt(list, CPoint(20, 40), true);
        ASSERT_TRUE(TestDriver::WaitUntil(done));
    }
    /// The open data file's print options, as the options dialog sets them.
    void SetPrintOptions(int minimumSize, int lineColor, const char* header)
    {
        const CString path = folders->Path("buch.tvl");
        if (GetCurrentDataFile() != path) {
            ASSERT_EQ(CreateDataFile(path, KP_LEER, 1, "", 1900), 1);
        }
        GetOptionTable().SetInt(OPT_SCHRIFTGROESSE, minimumSize);
        GetOptionTable().SetInt(OPT_LINIENFARBE, lineColor);
        GetOptionTable().SetString(OPT_DRUCKKOPF, header);
        SetDataFileChanged(false);
        ActivateDataFile(path);
    }
};

}  // namespace

// The export command writes what the list shows in the chosen format; the
// file is Windows-1252 with CR LF whatever its name's characters are.
TEST_F(ListExport, TextAndCsvFilesReadBackAsShown)
{
    struct Case {
        int trennzeichen;
        const char* name;   // Windows-1252
        char sep;
        bool text;
    };
    const Case kCases[] = {
        {1, "liste.csv", ';', false},          // CSV with ";"
        {0, "Liste M\xE4rz.CSV", '\t', false},  // CSV with a tab; a name with an umlaut on disk as UTF-8
        {1, "liste.TXT", ';', true},           // ".txt" in any case: the text export
        {2, "m\xE4rz.txt", '\t', true},         // other values: a tab
        {1, "liste", ';', false},              // no extension: CSV
    };
    FillCells();
    for (const Case& c : kCases) {
        CStammdaten().WriteGlobalInt("Trennzeichen", c.trennzeichen);
        const CString path = folders->Path(c.name);
        TestDriver::PushFileDialogAnswer(path);
        const int before = page->exports;
        Choose("Text- / CSV-Datei erstellen", [&] { return page->exports > before; });
        EXPECT_EQ(page->written, path) << c.name;
        ASSERT_EQ(TestDriver::Shown().back().kind, TestDriver::ModalKind::FileDialog);
        EXPECT_EQ(TestDriver::Shown().back().caption, "journal.csv");   // the proposed name

        const std::string bytes = ReadBytes(Cp1252ToUtf8(path.view()));
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_NE(bytes.find("\x80"), std::string::npos) << "euro sign in Windows-1252";
        EXPECT_EQ(bytes.find("\xC3"), std::string::npos) << "no UTF-8";
        EXPECT_EQ(bytes.find("<red>"), std::string::npos);
        const Table read = c.text ? ReadText(bytes, c.sep) : ReadCsv(bytes, c.sep);
        EXPECT_EQ(read, c.text ? TextCells(c.sep) : PlainCells()) << c.name;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Every CSV field is quoted with inner quotes doubled, so a reader that
// knows nothing of this program sees the same cells.
TEST_F(ListExport, CsvQuotesEveryFieldAndDoublesQuotes)
{
    FillCells();
    const CString path = folders->Path("q.csv");
    ASSERT_TRUE(list->ExportCsv(path, ";"));
    const std::string bytes = ReadBytes(Cp1252ToUtf8(path.view()));
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "\"Datum\";\"Text\";\"Betrag \x80\";\"Beleg;Nr\"");
    EXPECT_NE(bytes.find("\"Kaffee \"\"Gold\"\" 500 g\""), std::string::npos);
    EXPECT_NE(bytes.find("\"Zeile eins\r\nZeile zwei\""), std::string::npos);
    EXPECT_NE(bytes.find("\"\"\r\n"), std::string::npos);   // the empty last cell
}

// Cancel writes nothing; a file that cannot be written is reported with its
// name and nothing counts as written.
TEST_F(ListExport, CancelAndUnwritableFile)
{
    FillCells();
    Choose("Text- / CSV-Datei erstellen", [&] { return page->exports == 1; });   // no answer: cancelled
    EXPECT_EQ(page->written, "");
    EXPECT_TRUE(messages.empty());

    const CString bad = folders->Path("fehlt/liste.csv");
    TestDriver::PushFileDialogAnswer(bad);
    Choose("Text- / CSV-Datei erstellen", [&] { return page->exports == 2; });
    EXPECT_EQ(page->written, "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("Dateifehler"), -1);
    EXPECT_NE(messages[0].Find(bad), -1);
    EXPECT_FALSE(list->ExportText(bad, "\t"));
}

// The print command lays the list out as a table: the page, the font size,
// the rules and the page numbers follow the data file's print options.
TEST_F(ListExport, PrintedTableFollowsThePrintOptions)
{
    struct Case {
        int minimumSize;      // option 23
        int lineIndex;        // option 24
        const char* header;   // option 44
        int rows;             // 0: the four sample rows with mark-up
        int longColumn;       // column with a text wider than the page (3 gives way); -1 none
        int wantSize;
        int wantPages;        // 0: more than one
        COLORREF wantRule;
    };
    const Case kCases[] = {
        {8, 7, "Muster GmbH", 0, -1, 12, 1, 0xE6E6E6},   // index 7: the light grey
        {8, 2, "", 60, 1, 8, 1, 0x000000},               // two pages at normal rows, one at compact rows
        {14, 1, "", 0, 1, 14, 1, 0x7F7F7F},              // minimum 14 pt: widths scaled, not the size
        {8, 0, "", 0, 3, 8, 1, 0xE6E6E6},                // the give-way column alone narrows
        {8, 3, "Muster GmbH\nHauptstr. 1", 150, -1, 12, 0, 0xE6B464},   // several pages
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rows);
        SetPrintOptions(c.minimumSize, c.lineIndex, c.header);
        if (c.rows == 0) {
            FillCells();
            if (c.longColumn >= 0)
                list->m_store.SetText(1, c.longColumn, CString('W', 400));
        } else {
            FillMany(c.rows, c.longColumn == 1);
        }
        bar->m_texts[0] = "<b>Summe:";
        bar->m_texts[2] = "<b>1.196,49";
        list->m_printNote = "Die Kassenbuchungen wurden t\xE4glich festgeschrieben.";
        page->title = "Kasse Mai 2024   (buch)";
        const int before = page->prints;
        Choose("Drucken", [&] { return page->prints > before; });

        const CDruckDokument& doc = g_DruckHoch;
        EXPECT_EQ(doc.m_pageBox, CRect(0, 0, 2100, 2970));
        EXPECT_EQ(g_DruckQuer.m_pageBox, CRect(0, 0, 2970, 2100));
        EXPECT_EQ(doc.m_textFit, 1);
        const int pages = doc.GetPageCount();
        if (c.wantPages) {
            EXPECT_EQ(pages, c.wantPages);
        } else {
            EXPECT_GT(pages, 1);
        }

        // Every page has the title and its number of the real page count.
        int titles = 0, numbers = 0;
        for (const CDruckItem* t : Texts(doc)) {
            titles += t->text == page->title;
            if (t->text.Find("Seite ") == 0) {
                ++numbers;
                CString want;
                want.Format("Seite %d von %d", numbers, pages);
                EXPECT_EQ(t->text, want);
            }
            EXPECT_EQ(t->text.Find('<'), -1) << t->text;                        // no mark-up printed
            EXPECT_GE(t->rect.left, 100);                                        // within the margins
            EXPECT_LE(t->rect.right, 2000) << t->text;
        }
        EXPECT_EQ(titles, pages);
        EXPECT_EQ(numbers, pages);

        // The size of the cells; rules in the line colour, a darker one above the totals.
        const CDruckItem* date = FindText(doc, "01.05.2024");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->size, c.wantSize);
        std::vector<int> ruleYs;   // the row rules of the first page, under its title band
        int darker = 0;
        size_t ruleCount = 0;   // black rules darken to black
        bool inTable = false;
        for (const auto& item : doc.m_items) {
            inTable = (inTable || item->kind == CDruckItem::kFilledRect) && item->kind != CDruckItem::kPageBreak;
            if (item->kind != CDruckItem::kLine)
                continue;
            if (item->color == c.wantRule && inTable && ruleYs.size() < 2)
                ruleYs.push_back(item->rect.top);
            darker += item->color == AddToColor(c.wantRule, -0x50);
            ruleCount += item->color == c.wantRule;
        }
        EXPECT_EQ(darker, c.wantRule == 0 ? int(ruleCount) : 1);
        const int lineHeight = int((c.wantSize + c.wantSize * 200 / 1000) * 3.5278);
        ASSERT_GE(ruleYs.size(), 2u);
        const int rowHeight = ruleYs[1] - ruleYs[0];
        EXPECT_GE(rowHeight, lineHeight * 5 / 4);   // at least the compact 1.25 lines
        EXPECT_LE(rowHeight * 2, lineHeight * 3);   // at most 1.5 lines
        if (c.rows == 60) {
            EXPECT_LT(rowHeight, lineHeight * 3 / 2);   // the compact rows
        }

        // Totals in bold without their mark-up; the note under the table.
        const CDruckItem* sum = FindText(doc, "1.196,49");
        ASSERT_NE(sum, nullptr);
        EXPECT_TRUE(sum->bold);
        const CDruckItem* note = FindText(doc, list->m_printNote);
        ASSERT_NE(note, nullptr);
        EXPECT_GT(note->rect.top, sum->rect.bottom - 1);
        if (c.longColumn == 3) {   // the other columns keep their widths
            EXPECT_GE(date->rect.Width(), MeasureText("Arial", 8, TRUE, "01.05.2024").cx);
            EXPECT_GE(FindText(doc, "B\xFCrobedarf; Papier")->rect.Width(),
                      MeasureText("Arial", 8, TRUE, "B\xFCrobedarf; Papier").cx);
        }
        if (c.rows == 0 && c.longColumn < 0) {
            EXPECT_EQ(FindText(doc, "-12,50")->color, COLORREF(0x0000A4));
            EXPECT_EQ(FindText(doc, "1.200,00")->color, COLORREF(0x209000));
            EXPECT_EQ(FindText(doc, "0,00")->color, COLORREF(0x6E6E6E));
            EXPECT_EQ(FindText(doc, "8,99")->format & (DT_RIGHT | DT_SINGLELINE), UINT(DT_RIGHT | DT_SINGLELINE));
            EXPECT_EQ(FindText(doc, "Muster GmbH")->size, 10);
        }
    }
}

// The printout as PDF: the texts read back, a page rendered for a look.
// Columns are as wide as their widest text, also where that text is among
// the shortest: many longer texts of narrow letters stand before it.
TEST_F(ListExport, PrintedColumnIsAsWideAsItsWidestText)
{
    SetPrintOptions(8, 7, "");
    FillMany(60, false);
    const CString wide('W', 12), narrow('i', 30), dots('.', 32);
    for (int r = 0; r < 58; ++r)
        list->m_store.SetText(r, 1, r % 2 ? narrow : dots);
    list->m_store.SetText(58, 1, "Miete");
    list->m_store.SetText(59, 1, wide);
    list->SyncItemCount();
    const int before = page->prints;
    Choose("Drucken", [&] { return page->prints > before; });

    for (const CString& text : {wide, narrow, dots}) {
        const CDruckItem* item = FindText(g_DruckHoch, text);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_GE(item->rect.Width(), MeasureText("Arial", item->size, TRUE, text).cx) << text;
    }
}

TEST_F(ListExport, PrintedListAsPdf)
{
    SetPrintOptions(8, 0, "Muster GmbH");
    FillCells();
    bar->m_texts[0] = "<b>Summe:";
    bar->m_texts[2] = "<b>1.196,49";
    page->title = "Journal Mai 2024   (buch)";
    Choose("Drucken", [&] { return page->prints == 1; });

    const std::string pdf = "liste.pdf";   // kept in the test's folder for a look
    ASSERT_TRUE(g_DruckHoch.ExportPdf(false, CString(pdf), false));
    const std::vector<std::string> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* want : {"Muster GmbH", "Journal Mai 2024", "Seite 1 von 1", "Datum", "Betrag \xE2\x82\xAC",
                             "Beleg;Nr", "B\xC3\xBC" "robedarf; Papier", "Kaffee \"Gold\" 500 g", "-12,50", "1.200,00",
                             "Summe:", "1.196,49"})
        EXPECT_TRUE(Contains(pages[0], want)) << want << "\n" << pages[0];
    EXPECT_FALSE(Contains(pages[0], "<red>"));
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 0, "liste.png", 100));

    // The print preview draws the same page: the grey title band and the red amount.
    CImage preview;
    ASSERT_TRUE(preview.Create(620, 877, 24));
    CDC* dc = preview.GetDC();
    dc->FillSolidRect(CRect(0, 0, 620, 877), RGB(128, 128, 128));
    g_DruckHoch.DrawPage(*dc, 0, 5, CRect(10, 10, 610, 867));
    preview.ReleaseDC();
    EXPECT_EQ(preview.Save("liste-vorschau.png"), S_OK);
    const QImage shown(QString::fromLatin1("liste-vorschau.png"));
    int band = 0, red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor p = shown.pixelColor(x, y);
            band += p == QColor(0xE6, 0xE6, 0xE6);
            red += p.red() > 120 && p.green() < 60 && p.blue() < 60;
        }
    EXPECT_GT(band, 600 * 8);   // across the page, a few pixels high
    EXPECT_GT(red, 5);

    ASSERT_TRUE(g_DruckQuer.ExportPdf(true, CString("liste-quer.pdf"), false));
    const QSizeF size = PdfPageSize("liste-quer.pdf", 0);
    EXPECT_GT(size.width(), size.height());
}

// A list without rows prints nothing and leaves the document alone.
TEST_F(ListExport, EmptyListPrintsNothing)
{
    g_DruckHoch.Clear();
    g_DruckHoch.m_pageBox = CRect(0, 0, 10, 10);
    EXPECT_FALSE(list->PrintList(g_DruckHoch, "Titel", -1, true, 10, 10, 10, 10));
    EXPECT_TRUE(g_DruckHoch.m_items.empty());
    EXPECT_EQ(g_DruckHoch.m_pageBox, CRect(0, 0, 10, 10));
}

namespace {

/// Every field of two draw items alike.
testing::AssertionResult SameItem(const CDruckItem& a, const CDruckItem& b)
{
    const bool same = a.kind == b.kind && a.rect == b.rect && a.radial1 == b.radial1 && a.radial2 == b.radial2 &&
                      a.color == b.color && a.text == b.text && a.face == b.face && a.size == b.size &&
                      a.bold == b.bold && a.style == b.style && a.rotation == b.rotation && a.format == b.format &&
                      a.imageId == b.imageId && a.penWidth == b.penWidth && a.penStyle == b.penStyle &&
                      a.rasterOp == b.rasterOp && a.pdfPath == b.pdfPath && a.page == b.page && a.fit == b.fit &&
                      a.webLink == b.webLink && a.layer == b.layer && a.modules == b.modules;
    if (same)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "kind " << a.kind << "/" << b.kind << " text '" << a.text.GetString()
                                       << "'/'" << b.text.GetString() << "' top " << a.rect.top << "/" << b.rect.top;
}

}  // namespace

// The preview lays out only the pages it shows. A long journal, with a note
// under it and a header, shown page by page after a jump straight to the
// last page, gives on every page exactly the items of the layout made at
// once; read as a whole afterwards it is that layout, item for item.
TEST_F(ListExport, PagesLaidOutOneByOneEqualTheWholeLayout)
{
    GetPrintHeaderText() = "Musterfirma GmbH";
    FillMany(260, false);
    for (int n = 0; n < 260; n += 9)
        list->m_store.SetText(n, 2, "<red>-1.234,56");   // cells not plain among the plain ones
    list->m_printNote = "Alle Betr\xE4ge in Euro.\nGedruckt zur Pr\xFC" "fung.";
    CDruckDokument lazyHoch, lazyQuer, wholeHoch, wholeQuer;
    ASSERT_TRUE(list->PrintLists(lazyHoch, lazyQuer, "Journal 2024", 1, 10, 10, 10, 10));
    ASSERT_TRUE(list->PrintLists(wholeHoch, wholeQuer, "Journal 2024", 1, 10, 10, 10, 10));
    for (auto [lazy, whole] : {std::pair{&lazyHoch, &wholeHoch}, std::pair{&lazyQuer, &wholeQuer}}) {
        whole->m_items.MakeDeferred();
        ASSERT_FALSE(whole->m_items.IsDeferred());
        const int pages = whole->GetPageCount();
        ASSERT_GE(pages, 3);
        EXPECT_EQ(lazy->GetPageCount(), pages);
        const auto samePage = [&](int page) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1 << " of " << pages);
            const auto want = whole->GetPageItems(page);
            const auto got = lazy->GetPageItems(page);
            ASSERT_FALSE(want.empty());
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE(SameItem(*got[i], *want[i])) << "item " << i;
        };
        samePage(pages - 1);   // the jump to the last page, the note on it
        for (int page = 0; page < pages; ++page)
            samePage(page);
        samePage(pages - 1);   // asked again
        EXPECT_TRUE(lazy->GetPageItems(pages).empty());
        EXPECT_TRUE(lazy->m_items.IsPaged());   // never laid out as a whole so far
        // Each page names itself and the count; the receipts run on from
        // page to page, each row once; the note closes the last page.
        int receipt = 0;
        for (int page = 0; page < pages; ++page) {
            CString number;
            number.Format("Seite %d von %d", page + 1, pages);
            int numbers = 0, notes = 0;
            for (const auto& item : lazy->GetPageItems(page)) {
                EXPECT_LE(item->rect.bottom, lazy->m_pageBox.bottom - 100) << "inside the margin, page " << page + 1;
                numbers += item->text == number;
                notes += item->text.Find("Alle Betr\xE4ge") == 0;
                if (!item->text.IsEmpty() && item->text.view().find_first_not_of("0123456789") == std::string::npos) {
                    EXPECT_EQ(std::atoi(item->text.GetString()), ++receipt) << "page " << page + 1;
                }
            }
            EXPECT_EQ(numbers, 1) << number.GetString();
            EXPECT_EQ(notes, page == pages - 1 ? 1 : 0) << "page " << page + 1;
        }
        EXPECT_EQ(receipt, 260);

        // Read as a whole: the layout made at once.
        ASSERT_EQ(lazy->m_items.size(), whole->m_items.size());
        EXPECT_FALSE(lazy->m_items.IsDeferred());
        for (size_t i = 0; i < whole->m_items.size(); ++i)
            ASSERT_TRUE(SameItem(*lazy->m_items[i], *whole->m_items[i])) << "item " << i;
        EXPECT_EQ(lazy->GetPageCount(), pages);
        EXPECT_EQ(lazy->m_pageBox, whole->m_pageBox);
        EXPECT_EQ(lazy->m_drawColor, whole->m_drawColor);
        EXPECT_EQ(lazy->m_penWidth, whole->m_penWidth);
    }
    EXPECT_EQ(lazyQuer.m_pageBox, CRect(0, 0, 2970, 2100));
}

// A page that makes its cells from its values may give keys that tell which
// cells read alike. The print then asks for each different cell of a keyed
// column once and keeps none of the cells it reads; a written cell prints
// as written. Page for page and as a whole, both orientations hold exactly
// what the same list without keys gives.
TEST_F(ListExport, KeyedCellsAreMadeOncePerKeyAndPrintAsWithout)
{
    GetPrintHeaderText() = "Musterfirma GmbH";
    constexpr int kRows = 400;
    std::vector<int> asked(4, 0);
    list->m_store.ClearRows();
    list->m_store.SetCellSource([&asked](int s, int c) {
        ++asked[size_t(c)];
        CString text;
        if (c == 0)
            text.Format("%02d.05.2024", 1 + s % 28);
        else if (c == 1)
            text.Format("Posten %d", s);
        else if (c == 2)
            text = s % 3 == 0 ? "<red>-12,50" : s % 3 == 1 ? "8,99" : "1.200,00";
        else
            text.Format("%d", s % 5);
        return text;
    });
    const auto keysModulo = [](int modulo) {
        return [modulo](int first, std::span<std::optional<uint64_t>> keys) {
            for (size_t i = 0; i < keys.size(); ++i)
                keys[i] = uint64_t((first + int(i)) % modulo);
        };
    };
    const std::pair<int, int> kKeyed[] = {{0, 28}, {2, 3}, {3, 5}};   // column, different cells
    for (const auto& [column, modulo] : kKeyed)
        list->m_store.SetCellKeys(column, keysModulo(modulo));
    for (int n = 0; n < kRows; ++n)
        list->m_store.AddRow(nullptr, -1, DWORD(kRows - n), -1);
    list->m_store.SortByData();   // shown against the storage order
    list->m_store.SetText(7, 2, "<green>99,99");
    list->SyncItemCount();

    CDruckDokument keyedHoch, keyedQuer, plainHoch, plainQuer;
    ASSERT_TRUE(list->PrintLists(keyedHoch, keyedQuer, "Liste 2024", 1, 10, 10, 10, 10));
    for (const auto& [column, modulo] : kKeyed)
        EXPECT_EQ(asked[size_t(column)], modulo) << column;
    EXPECT_EQ(asked[1], kRows);
    list->m_store.GetText(0, 1);
    EXPECT_EQ(asked[1], kRows + 1);   // not kept by the print
    for (const auto& [column, modulo] : kKeyed)
        list->m_store.SetCellKeys(column, nullptr);
    ASSERT_TRUE(list->PrintLists(plainHoch, plainQuer, "Liste 2024", 1, 10, 10, 10, 10));

    for (auto [keyed, plain] : {std::pair{&keyedHoch, &plainHoch}, std::pair{&keyedQuer, &plainQuer}}) {
        const int pages = plain->GetPageCount();
        ASSERT_GE(pages, 3);
        ASSERT_EQ(keyed->GetPageCount(), pages);
        for (int page = 0; page < pages; ++page) {
            const auto want = plain->GetPageItems(page);
            const auto got = keyed->GetPageItems(page);
            ASSERT_EQ(got.size(), want.size()) << "page " << page + 1;
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_TRUE(SameItem(*got[i], *want[i])) << "page " << page + 1 << ", item " << i;
        }
        ASSERT_EQ(keyed->m_items.size(), plain->m_items.size());
        for (size_t i = 0; i < plain->m_items.size(); ++i)
            ASSERT_TRUE(SameItem(*keyed->m_items[i], *plain->m_items[i])) << "item " << i;
        const CDruckItem* written = FindText(*keyed, "99,99");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->color, COLORREF(0x209000));
        EXPECT_EQ(FindText(*keyed, "-12,50")->color, COLORREF(0x0000A4));
    }
}
