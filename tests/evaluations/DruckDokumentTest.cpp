#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <vector>

#include "ExportTestUtil.h"
#include "documents/PdfWriter.h"
#include "evaluations/DruckDokument.h"
#include "platform/Dc.h"
#include "platform/Printer.h"
#include "platform/TestDriver.h"

namespace {

CDruckItem* AddItem(CDruckDokument& doc, int kind, CRect rect, COLORREF color = 0, int layer = 0)
{
    CDruckItem* item = doc.NewItem();
    item->kind = kind;
    item->rect = rect;
    item->color = color;
    item->layer = layer;
    return item;
}

void AddPageBreak(CDruckDokument& doc)
{
    doc.NewItem()->kind = CDruckItem::kPageBreak;
}

void AddLabel(CDruckDokument& doc, const char* text, int layer = 0, int y = 200)
{
    doc.m_layer = layer;
    const CRect rect(200, y, 1800, y + 80);
    doc.AddText(text, &rect, DT_SINGLELINE, 12, FALSE);
    doc.m_layer = 0;
}

// The own writer's page contents of the document (streams left plain).
std::vector<std::string> PdfContents(CDruckDokument& doc)
{
    CPdfWriter writer;
    EXPECT_TRUE(doc.WritePdfOwn(writer, false, 0));
    std::vector<std::string> pages;
    for (int i = 0; i < writer.GetPageCount(); ++i)
        pages.push_back(Cp(writer.GetPageContent(i)));
    return pages;
}

}  // namespace

TEST(DruckDokument, PagesAndClear)
{
    CDruckDokument doc;
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.FindPageStart(1), 0);
    AddLabel(doc, "a");
    AddLabel(doc, "");   // an empty text adds nothing
    EXPECT_EQ(doc.m_items.size(), 1u);
    EXPECT_EQ(doc.FindPageStart(1), 1);   // no such page: the item count
    AddPageBreak(doc);
    AddLabel(doc, "b");
    EXPECT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.FindPageStart(-1), 0);
    EXPECT_EQ(doc.FindPageStart(1), 2);

    doc.m_printerName = "Drucker";
    doc.m_lastPdfFolder = "/tmp/";
    doc.m_eInvoicePath = "x.xml";
    doc.m_pageBox = CRect(0, 0, 2970, 2100);
    doc.m_fontFace = "Courier New";
    doc.Clear();
    EXPECT_TRUE(doc.m_items.empty());
    EXPECT_EQ(doc.m_pageBox, CRect(0, 0, 2100, 2970));
    EXPECT_EQ(doc.m_fontFace, CString("Arial"));
    EXPECT_TRUE(doc.m_eInvoicePath.IsEmpty());
    EXPECT_EQ(doc.m_printerName, CString("Drucker"));   // kept
    EXPECT_EQ(doc.m_lastPdfFolder, CString("/tmp/"));

    CDruckItem item;
    item.kind = 5;
    item.text = "x";
    item.layer = 2;
    item.modules = {3, 1};
    item.Reset();
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.face, CString("Arial"));
    EXPECT_EQ(item.fit, -1);
    EXPECT_TRUE(item.modules.empty());
}

// The page index follows items added, taken away and replaced, and a page
// break that is the last item.
TEST(DruckDokument, PageIndexFollowsTheItems)
{
    CDruckDokument doc;
    for (int page = 0; page < 4; ++page) {
        if (page > 0)
            AddPageBreak(doc);
        AddLabel(doc, "a");
        AddLabel(doc, "b");
    }
    // Items: a b | a b | a b | a b
    EXPECT_EQ(doc.GetPageCount(), 4);
    EXPECT_EQ(doc.FindPageStart(2), 6);
    EXPECT_EQ(doc.FindPageStart(3), 9);
    EXPECT_EQ(doc.FindPageStart(4), 11);   // no such page
    AddPageBreak(doc);                       // the last item breaks: an empty fifth page
    EXPECT_EQ(doc.GetPageCount(), 5);
    EXPECT_EQ(doc.FindPageStart(4), 12);
    // The item just added becomes a text after the question.
    doc.m_items.back()->kind = CDruckItem::kText;
    EXPECT_EQ(doc.GetPageCount(), 4);
    // Taken away and replaced by items of the same number: counted anew.
    for (int i = 0; i < 7; ++i)
        doc.m_items.pop_back();
    EXPECT_EQ(doc.GetPageCount(), 2);
    for (int i = 0; i < 7; ++i)
        AddLabel(doc, "c");
    EXPECT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.FindPageStart(1), 3);
    EXPECT_EQ(doc.FindPageStart(2), 12);
    doc.Clear();
    for (int i = 0; i < 12; ++i)
        AddPageBreak(doc);
    EXPECT_EQ(doc.GetPageCount(), 13);
    EXPECT_EQ(doc.FindPageStart(12), 12);
}

// A deferred layout runs when the items are first read or extended, with
// the drawing state of the moment it was deferred; the state set since
// stays. Clear drops it unmade.
TEST(DruckDokument, DeferredLayoutRunsOnFirstRead)
{
    CDruckDokument doc;
    int runs = 0;
    const auto layout = [&runs](CDruckDokumentBasis& d) {
        ++runs;
        const CRect rect(0, 0, 500, 100);
        d.AddText("spaet", &rect, 0, 10, FALSE);
        d.NewItem()->kind = CDruckItem::kPageBreak;
        d.m_layer = 3;   // changed inside, put back afterwards
        d.AddText("zwei", &rect, 0, 10, FALSE);
    };
    const std::vector<std::function<void(CDruckDokument&)>> reads = {
        [](CDruckDokument& d) { EXPECT_EQ(d.GetPageCount(), 2); },
        [](CDruckDokument& d) { EXPECT_EQ(d.FindPageStart(1), 2); },
        [](CDruckDokument& d) { EXPECT_EQ(d.m_items.size(), 3u); },
        [](CDruckDokument& d) { EXPECT_EQ(d.m_items.front()->text, CString("spaet")); },
        [](CDruckDokument& d) { AddLabel(d, "danach"); EXPECT_EQ(d.m_items.back()->text, CString("danach")); },
    };
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        doc.Clear();
        runs = 0;
        doc.m_textColor = RGB(0, 0, 200);
        doc.DeferLayout(layout);
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(doc.IsEmpty());
        doc.m_textColor = RGB(200, 0, 0);   // set after deferring: for what follows
        reads[i](doc);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(doc.m_items[0]->color, RGB(0, 0, 200));
        EXPECT_EQ(doc.m_items[2]->layer, 3);
        EXPECT_EQ(doc.m_textColor, RGB(200, 0, 0));
        EXPECT_EQ(doc.m_layer, 0);
        EXPECT_EQ(doc.GetPageCount(), 2);
        EXPECT_EQ(runs, 1);
    }
    doc.Clear();
    runs = 0;
    doc.DeferLayout(layout);
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_TRUE(doc.m_items.empty());
    EXPECT_EQ(runs, 0);
}

// A layout made of pages is counted without laying anything out; a page is
// laid out when first asked for, in the drawing state of the moment it was
// deferred, and kept. Read or extended as a whole it is its pages with a
// break between each two; on a document with items of its own it is laid
// out whole. Clear drops it unmade.
TEST(DruckDokument, PagedLayoutLaysOutThePagesAskedFor)
{
    constexpr int kPages = 40;
    int counts = 0;
    std::vector<int> laid;
    const auto count = [&counts](CDruckDokumentBasis&) {
        ++counts;
        return kPages;
    };
    const auto page = [&laid](CDruckDokumentBasis& d, int p) {
        laid.push_back(p);
        CString text;
        text.Format("Seite %d", p + 1);
        const CRect rect(0, 0, 500, 100);
        d.AddText(text, &rect, 0, 10, FALSE);
        d.m_textColor = RGB(9, 9, 9);   // changed inside, put back afterwards
        d.AddText("zwei", &rect, 0, 10, FALSE);
    };
    const auto seite = [](int n) {
        CString text;
        text.Format("Seite %d", n);
        return text;
    };
    const auto pageText = [](const CDruckDokument& d, int p) {
        const auto items = d.GetPageItems(p);
        return items.empty() ? CString("-") : items.front()->text;
    };
    CDruckDokument doc;
    doc.m_textColor = RGB(0, 0, 200);
    doc.DeferPagedLayout(count, page);
    doc.m_textColor = RGB(200, 0, 0);   // set after deferring: for what follows
    EXPECT_FALSE(doc.IsEmpty());
    EXPECT_EQ(doc.GetPageCount(), kPages);
    EXPECT_TRUE(laid.empty());
    for (int p : {kPages - 1, 0, kPages - 1, 0}) {
        const auto items = doc.GetPageItems(p);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(pageText(doc, p), seite(p + 1)) << p;
        EXPECT_EQ(items[0]->color, RGB(0, 0, 200));
        EXPECT_EQ(items[1]->color, RGB(9, 9, 9));
    }
    EXPECT_EQ(laid, (std::vector<int>{kPages - 1, 0}));
    EXPECT_EQ(doc.m_textColor, RGB(200, 0, 0));
    EXPECT_EQ(pageText(doc, kPages), CString("-"));
    EXPECT_EQ(pageText(doc, -1), CString("-"));
    // Paging through every page lays out each once more at most, never the whole.
    laid.clear();
    for (int p = 0; p < kPages; ++p)
        EXPECT_EQ(pageText(doc, p), seite(p + 1));
    EXPECT_LE(laid.size(), size_t(kPages));
    EXPECT_TRUE(doc.m_items.IsPaged());
    EXPECT_EQ(counts, 1);

    // Read as a whole: every page, a break between each two.
    laid.clear();
    ASSERT_EQ(doc.m_items.size(), size_t(3 * kPages - 1));
    EXPECT_EQ(laid.size(), size_t(kPages));
    EXPECT_FALSE(doc.m_items.IsDeferred());
    EXPECT_EQ(doc.GetPageCount(), kPages);
    EXPECT_EQ(doc.m_items[3]->text, CString("Seite 2"));
    EXPECT_EQ(pageText(doc, kPages - 1), seite(kPages));
    EXPECT_EQ(doc.m_items[0]->color, RGB(0, 0, 200));
    EXPECT_EQ(doc.m_textColor, RGB(200, 0, 0));

    // Extended after a page was shown: the whole layout, then the new item.
    doc.Clear();
    doc.DeferPagedLayout(count, page);
    EXPECT_EQ(pageText(doc, 5), CString("Seite 6"));
    AddLabel(doc, "danach");
    EXPECT_EQ(doc.m_items.size(), size_t(3 * kPages));
    EXPECT_EQ(doc.m_items.back()->text, CString("danach"));

    // After items of the document's own: its first page continues theirs.
    doc.Clear();
    AddLabel(doc, "vorher");
    doc.DeferPagedLayout(count, page);
    EXPECT_FALSE(doc.m_items.IsPaged());
    EXPECT_EQ(doc.GetPageCount(), kPages);
    EXPECT_EQ(doc.GetPageItems(0).size(), 3u);
    EXPECT_EQ(pageText(doc, 1), CString("Seite 2"));

    laid.clear();
    doc.Clear();
    doc.DeferPagedLayout(count, page);
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_TRUE(doc.m_items.empty());
    EXPECT_TRUE(laid.empty());
}

TEST(DruckDokument, Images)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("logo.png");
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(png));

    CDruckDokument doc, other;
    EXPECT_EQ(doc.AddImage(CString(dir.filePath("fehlt.png").toStdString())), 0);
    const int id = doc.AddImage(CString(png.toStdString()));
    EXPECT_GT(id, 0);
    EXPECT_EQ(doc.AddImage(CString(png.toStdString())), id);     // the same file: the same image
    EXPECT_GT(other.AddImage(CString(png.toStdString())), id);    // ids are never reused in the process
    EXPECT_EQ(doc.FindImage(id).m_fileName, CString(png.toStdString()));
    EXPECT_EQ(&doc.FindImage(9999), &doc.m_defaultImage);
    doc.AddBitmap(id, CRect(100, 100, 500, 300));
    EXPECT_EQ(doc.m_items.back()->kind, CDruckItem::kBitmap);
    EXPECT_EQ(doc.m_items.back()->rasterOp, DWORD(SRCCOPY));

    // In the PDF the picture is an image of the writer.
    const std::vector<std::string> pages = PdfContents(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Contains(pages[0], "/Im1 Do"));
}

TEST(DruckDokument, FitToRect)
{
    struct Case { CRect device; int flags; CRect want; };
    const Case kCases[] = {
        {{0, 0, 210, 600}, 0, {0, 0, 210, 297}},      // the width decides: top
        {{0, 0, 210, 600}, 8, {0, 303, 210, 600}},    // bottom
        {{0, 0, 210, 600}, 4, {0, 151, 210, 448}},    // centred
        {{0, 0, 800, 297}, 0, {0, 0, 210, 297}},      // the height decides: left
        {{0, 0, 800, 297}, 2, {590, 0, 800, 297}},    // right
        {{0, 0, 800, 297}, 1, {295, 0, 505, 297}},    // centred
        {{10, 20, 220, 317}, 5, {10, 20, 220, 317}},  // the same proportion: the device rectangle
    };
    CDruckDokument doc;
    for (const Case& c : kCases) {
        doc.FitToRect(c.flags, c.device);
        EXPECT_EQ(doc.m_fitRect, c.want) << c.flags << " " << c.device.right;
    }
    doc.FitToRect(0, CRect(0, 0, 210, 600));
    EXPECT_DOUBLE_EQ(doc.m_fitScale, 0.1);
    EXPECT_EQ(doc.MapPoint(1000, 999), CPoint(100, 99));
}

TEST(DruckDokument, TextBlocksAndMarkup)
{
    RECT r{100, 0, 0, 0};
    // Helvetica-Bold: "AV" 1389, every byte above 122 (umlauts too) 500.
    EXPECT_EQ(FitRectToText("AV\r\n\xE4\xE4\xE4", r, 10), 2 * int(12 * 3.5278));
    EXPECT_EQ(r.right, 100 + int(1500 / 1000.0 * 10 * 3.5278));

    CDruckDokument doc;
    const auto avg = doc.GetAvgCharWidth(10);
    EXPECT_GT(avg.first, 10);   // about 2 mm at 10 points
    EXPECT_LT(avg.first, 40);
    EXPECT_GT(avg.second, 30);

    AddMarkupText(doc, "<h1>Titel</h1><br>Ein <b>fetter</b> und ein <red>roter</red> Text", 20, 20, 20, 20);
    std::vector<const CDruckItem*> texts;
    for (const auto& item : doc.m_items)
        texts.push_back(item.get());
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0]->text, CString("Titel"));
    EXPECT_EQ(texts[0]->size, 12);
    EXPECT_EQ(texts[0]->rect.left, 200);
    EXPECT_EQ(texts[0]->rect.top, 200);
    EXPECT_EQ(texts[1]->size, 10);
    EXPECT_GT(texts[1]->rect.top, 200);   // the next line
    const auto fett = std::find_if(texts.begin(), texts.end(), [](auto* t) { return t->text.Find("fetter") == 0; });
    ASSERT_NE(fett, texts.end());
    EXPECT_TRUE((*fett)->bold);
    const auto rot = std::find_if(texts.begin(), texts.end(), [](auto* t) { return t->text.Find("roter") == 0; });
    ASSERT_NE(rot, texts.end());
    EXPECT_EQ((*rot)->color, RGB(192, 0, 0));
    EXPECT_EQ(texts.back()->color, RGB(0, 0, 0));

    // A long text wraps at the right margin and goes on on a new page.
    CString lang;
    for (int i = 0; i < 1500; ++i)
        lang += "Wort ";
    AddMarkupText(doc, lang, 20, 20, 20, 20);
    EXPECT_GT(doc.GetPageCount(), 1);
    // Line breaks after the last word start no empty pages.
    const int pages = doc.GetPageCount();
    CString breaks;
    for (int i = 0; i < 200; ++i)
        breaks += "<br>";
    AddMarkupText(doc, lang + breaks, 20, 20, 20, 20);
    EXPECT_EQ(doc.GetPageCount(), pages);
    for (const auto& item : doc.m_items) {
        if (item->kind == CDruckItem::kText) {
            EXPECT_LE(item->rect.left, 1900);
        }
    }
}

TEST(DruckDokument, PreviewShowsGuidesInGreyAndSkipsPrinterItems)
{
    CDruckDokument doc;
    AddItem(doc, CDruckItem::kFilledRect, CRect(0, 0, 1000, 1000), kDruckHilfsfarbe);           // guide
    AddItem(doc, CDruckItem::kFilledRect, CRect(1000, 0, 2100, 1000), RGB(255, 0, 0), 1);       // printer only
    AddItem(doc, CDruckItem::kFilledRect, CRect(0, 1000, 1000, 2000), RGB(0, 0, 255), 2);       // preview and PDF
    AddItem(doc, CDruckItem::kFilledRect, CRect(1000, 1000, 2100, 2000), RGB(0, 128, 0), 3);    // preview, printer
    doc.m_background = RGB(255, 255, 250);

    CClientDC screen(nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 210, 297));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(CRect(0, 0, 210, 297), RGB(0, 0, 0));
    EXPECT_EQ(doc.DrawPage(dc, 0, 5, CRect(0, 0, 210, 297)), 1);
    EXPECT_EQ(dc.GetPixel(50, 50), RGB(224, 224, 224));
    EXPECT_EQ(dc.GetPixel(150, 50), RGB(255, 255, 250));   // not previewed: the page's background
    EXPECT_EQ(dc.GetPixel(50, 150), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(150, 150), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(100, 250), RGB(255, 255, 250));
}

TEST(DruckDokument, PdfOutputByLayerAndGuide)
{
    CDruckDokument doc;
    AddLabel(doc, "ueberall", 0, 100);
    AddLabel(doc, "nur Drucker", 1, 200);
    AddLabel(doc, "Vorschau und PDF", 2, 300);
    AddLabel(doc, "Vorschau und Drucker", 3, 400);
    AddItem(doc, CDruckItem::kLine, CRect(100, 500, 2000, 500), kDruckHilfsfarbe);
    AddItem(doc, CDruckItem::kFrame, CRect(100, 600, 2000, 700), kDruckHilfsfarbe);
    AddItem(doc, CDruckItem::kRoundRect, CRect(100, 800, 2000, 900), kDruckHilfsfarbe);
    AddItem(doc, CDruckItem::kLine, CRect(100, 1000, 2000, 1000), RGB(255, 0, 0));
    AddPageBreak(doc);
    AddPageBreak(doc);   // two breaks: no empty page from the own writer
    AddLabel(doc, "zweite Seite");

    const std::vector<std::string> pages = PdfContents(doc);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Contains(pages[0], "(ueberall) Tj"));
    EXPECT_FALSE(Contains(pages[0], "(nur Drucker)"));
    EXPECT_TRUE(Contains(pages[0], "(Vorschau und PDF) Tj"));
    EXPECT_FALSE(Contains(pages[0], "(Vorschau und Drucker)"));
    EXPECT_FALSE(Contains(pages[0], " re\r\nS"));            // no guide frame or rounded rectangle
    EXPECT_EQ(pages[0].find(" l\r\nS"), pages[0].rfind(" l\r\nS"));   // only the red line
    EXPECT_TRUE(Contains(pages[0], "1.00 0.00 0.00 RG"));
    EXPECT_TRUE(Contains(pages[1], "(zweite Seite) Tj"));
    EXPECT_EQ(doc.GetPageCount(), 3);
}

TEST(DruckDokument, ExportPdf)
{
    QTemporaryDir dir;
    const CString path(dir.filePath("bericht.pdf").toStdString());
    CDruckDokument doc;
    AddLabel(doc, "Bericht \xFC" "ber 100 \x80");
    ASSERT_TRUE(doc.ExportPdf(false, path, false));
    EXPECT_EQ(doc.m_lastPdfFolder, CString(dir.path().toStdString() + "/"));
    const std::vector<std::string> pages = ReadPdfPages(Cp(path));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Contains(pages[0], "Bericht über 100 €")) << pages[0];

    // Asking: the save dialog's answer, or nothing without one.
    EXPECT_FALSE(doc.ExportPdf(false, path, true));
    CString offered;
    const CString chosen(dir.filePath("gewaehlt.pdf").toStdString());
    SetPdfSaveChooser([&](const CString& filter, const CString& ext, const CString& proposed) {
        offered = filter + "|" + ext + "|" + proposed;
        return chosen;
    });
    EXPECT_TRUE(doc.ExportPdf(true, path, true));
    EXPECT_EQ(offered, "Pdf-Datei (*.pdf)|*.pdf|||pdf|" + path);
    EXPECT_EQ(PdfPageSize(Cp(chosen), 0), QSizeF(842, 595));   // landscape
    SetPdfSaveChooser(nullptr);

    // A document of the pages of one PDF file is that file, copied unchanged.
    CDruckDokument pdfOnly;
    for (int p = 1; p <= 2; ++p) {
        if (p > 1)
            AddPageBreak(pdfOnly);
        CDruckItem* page = AddItem(pdfOnly, CDruckItem::kPdfPage, CRect(0, 0, 2100, 2970));
        page->pdfPath = path;
        page->page = p;
    }
    const CString copy(dir.filePath("kopie.pdf").toStdString());
    ASSERT_TRUE(pdfOnly.ExportPdf(false, copy, false));
    std::string a, b;
    ReadWholeFile(path, a);
    ReadWholeFile(copy, b);
    EXPECT_EQ(a, b);

    // Refused: an e-invoice this writer cannot embed, a folder that is missing.
    doc.m_eInvoicePath = "rechnung.xml";
    EXPECT_FALSE(doc.ExportPdf(false, CString(dir.filePath("r.pdf").toStdString()), false));
    EXPECT_FALSE(FileExists(CString(dir.filePath("r.pdf").toStdString())));
    doc.m_eInvoicePath.Empty();
    EXPECT_FALSE(doc.ExportPdf(false, CString(dir.filePath("fehlt/r.pdf").toStdString()), false));
    EXPECT_TRUE(doc.SavePdfAs(CString(dir.filePath("s.pdf").toStdString())));
    EXPECT_EQ(ReadPdfPages(dir.filePath("s.pdf").toStdString()).size(), 1u);
}

TEST(DruckDokument, PrintChoosesPagesAndLayers)
{
    QTemporaryDir dir;
    CDruckDokument doc;
    for (int p = 1; p <= 5; ++p) {
        if (p > 1)
            AddPageBreak(doc);
        CString text;
        text.Format("Seite %d", p);
        AddLabel(doc, text);
        AddLabel(doc, "nur Drucker", 1, 400);
        AddLabel(doc, "Vorschau und PDF", 2, 500);
        AddLabel(doc, "Vorschau und Drucker", 3, 600);
        AddItem(doc, CDruckItem::kFilledRect, CRect(200, 700, 400, 900), kDruckHilfsfarbe, 1);   // never printed
    }
    AddPageBreak(doc);
    AddItem(doc, CDruckItem::kFrame, CRect(0, 0, 100, 100), kDruckHilfsfarbe);   // a page of guides only

    // Cancelled dialog.
    TestDriver::PushPrintDialogAnswer({false, "", 0, 0});
    EXPECT_FALSE(doc.Print(false, nullptr));

    // Pages 2 to 3 of 5 with the multi-page flag: exactly two pages.
    doc.m_multiPage = 1;
    doc.m_printerName = "Kein solcher Drucker";   // unknown: the dialog asks
    const std::string range = dir.filePath("range.pdf").toStdString();
    const int dialogs = TestDriver::PrintDialogCount();
    TestDriver::PushPrintDialogAnswer({true, CString(range), 2, 3});
    ASSERT_TRUE(doc.Print(false, nullptr));
    EXPECT_EQ(TestDriver::PrintDialogCount(), dialogs + 1);
    EXPECT_EQ(doc.m_printing, 0);
    std::vector<std::string> pages = ReadPdfPages(range);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Contains(pages[0], "Seite 2"));
    EXPECT_TRUE(Contains(pages[1], "Seite 3"));
    EXPECT_TRUE(Contains(pages[0], "nur Drucker"));
    EXPECT_TRUE(Contains(pages[0], "Vorschau und Drucker"));
    EXPECT_FALSE(Contains(pages[0], "Vorschau und PDF"));

    // Without the flag every page; the page of guides only never starts.
    doc.m_multiPage = 0;
    const std::string all = dir.filePath("all.pdf").toStdString();
    TestDriver::PushPrintDialogAnswer({true, CString(all), 2, 3});
    ASSERT_TRUE(doc.Print(true, nullptr));
    pages = ReadPdfPages(all);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(Contains(pages[4], "Seite 5"));
    EXPECT_EQ(PdfPageSize(all, 0).width() > PdfPageSize(all, 0).height(), true);   // landscape paper
}
