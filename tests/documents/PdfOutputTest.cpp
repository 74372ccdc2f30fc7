// The writer's second pass: QR codes, dots and rounded corners in the page
// content, other PDF files appended as real pages with their caption box,
// links and the outline, and the e-invoice of a PDF/A-3 file. Every file
// is checked by outside readers (qpdf, pdfdetach, pdfinfo, zbarimg,
// poppler).
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "PdfTestUtil.h"
#include "PdfToolCheck.h"
#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"

namespace {

std::string Str(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}

// A one-page PDF with \p text, written by the writer itself.
bool WriteTextPdf(const std::string& path, const char* text, int width = 595, int height = 842)
{
    CPdfWriter w;
    w.BeginDocument(width, height);
    w.SetFont(0, 14);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox(text, r, DT_SINGLELINE);
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

const char* const kInvoiceXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\">\n"
    "<rsm:ExchangedDocument><ram:ID xmlns:ram=\"x\">RE-2025-17</ram:ID></rsm:ExchangedDocument>\n"
    "</rsm:CrossIndustryInvoice>\n";

}  // namespace

TEST(PdfOutput, QrCodeDecodesToItsText)
{
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("qr.pdf").toStdString();
    const std::string text = "https://tarvelio.example/beleg?nr=17&betrag=119,00&text=Baumarkt";
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.DrawQrCode(180, text.c_str(), 100, 100);
    w.DrawQrCode(180, "", 300, 100);   // nothing for an empty text
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    ASSERT_TRUE(w.SaveToFile(pdf.c_str()));
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;

    const std::string png = dir.filePath("qr.png").toStdString();
    ASSERT_TRUE(RenderPdfPageToPng(pdf, 0, png, 150));
    const ToolResult decoded = RunTool("zbarimg", {"--raw", "-q", QString::fromStdString(png)}, false);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.out;
    EXPECT_EQ(decoded.out, text + "\n");
}

TEST(PdfOutput, DotsAndRoundedCorners)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.DrawLine(TRUE, 10, 20, 300, 20);
    w.DrawLine(FALSE, 10, 40, 300, 40);
    w.DrawRoundedBox(10, 20, 110, 70);
    const std::string content = Str(w.GetCurrentContent());
    // Round caps on zero-length dashes, 2.5 line widths apart, then solid again.
    EXPECT_EQ(content.substr(0, content.find("10 802 m")),
              "1 J\r\n[0 2.5] 0 d\r\n10 822 m\r\n300 822 l\r\nS\r\n0 J\r\n[] 0 d\r\n");
    // The box: four straight sides and four quarter circles of radius 5.
    EXPECT_NE(content.find("15 772 m\r\n105 772 l\r\n107.762 772 110 774.239 110 777 c\r\n"), std::string::npos)
        << content;
    EXPECT_EQ(std::count(content.begin(), content.end(), 'c'), 4);

    QTemporaryDir dir;
    const std::string pdf = dir.filePath("formen.pdf").toStdString();
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(pdf.c_str()));
    EXPECT_TRUE(QpdfAccepts(pdf));
}

TEST(PdfOutput, AppendedFilesLinksAndOutline)
{
    QTemporaryDir dir;
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    const std::string quer = dir.filePath("quer.pdf").toStdString();
    ASSERT_TRUE(WriteTextPdf(beleg, "Quittung Nr. 7 Baumarkt"));
    ASSERT_TRUE(WriteTextPdf(quer, "Kassenbon quer", 842, 595));
    std::ofstream(dir.filePath("kaputt.pdf").toStdString()) << "%PDF-1.4 nothing else";

    CPdfWriter w;
    w.BeginDocument(595, 842);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox("Bericht Mai", r, DT_SINGLELINE);
    EXPECT_TRUE(w.AddWebLink("https://tarvelio.example/", 60, 100, 200, 30));
    EXPECT_FALSE(w.AppendPdfFile(dir.filePath("kaputt.pdf").toStdString().c_str()));   // refused, nothing added
    EXPECT_FALSE(w.AppendPdfFile(dir.filePath("fehlt.pdf").toStdString().c_str()));
    ASSERT_TRUE(w.AppendPdfFile(beleg.c_str()));
    EXPECT_TRUE(w.SetAppendCaption("Beleg 7", 12, RGB(100, 180, 230), 1));
    ASSERT_TRUE(w.AppendPdfFile(quer.c_str()));
    RECT s{60, 100, 500, 130};
    w.DrawTextBox("Schluss", s, DT_SINGLELINE);
    w.ClosePage();
    w.AddOutline("Bericht", 1);
    w.AddOutline("Beleg 7 \xDC" "bersicht", 2);
    w.AddOutline("nirgends", 9);   // no such page: no entry
    EXPECT_EQ(w.GetTotalPageCount(), 4);
    ASSERT_TRUE(w.WritePdf14());
    const std::string pdf = dir.filePath("mit-belegen.pdf").toStdString();
    ASSERT_TRUE(w.SaveToFile(pdf.c_str()));
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;

    const std::vector<std::string> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(Contains(pages[0], "Bericht Mai"));
    EXPECT_TRUE(Contains(pages[1], "Quittung Nr. 7 Baumarkt"));
    EXPECT_TRUE(Contains(pages[1], "Beleg 7"));          // the caption box
    EXPECT_TRUE(Contains(pages[2], "Kassenbon quer"));
    EXPECT_FALSE(Contains(pages[2], "Beleg 7"));
    EXPECT_TRUE(Contains(pages[3], "Schluss"));
    EXPECT_EQ(PdfPageSize(pdf, 2), QSizeF(842, 595));   // an appended page keeps its size

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(pdf));
    ASSERT_TRUE(doc);
    const QList<Poppler::OutlineItem> outline = doc->outline();
    ASSERT_EQ(outline.size(), 2);
    EXPECT_EQ(outline[0].name(), QString("Bericht"));
    EXPECT_EQ(outline[1].name(), QString::fromUtf8("Beleg 7 \xC3\x9C" "bersicht"));
    ASSERT_TRUE(outline[1].destination());
    EXPECT_EQ(outline[1].destination()->pageNumber(), 2);
    const auto links = doc->page(0)->links();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0]->linkType(), Poppler::Link::Browse);
    EXPECT_EQ(static_cast<Poppler::LinkBrowse*>(links[0].get())->url(), QString("https://tarvelio.example/"));
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 1, dir.filePath("beleg-seite.png").toStdString(), 60));
}

TEST(PdfOutput, EInvoiceMakesAPdfA3)
{
    QTemporaryDir dir;
    const std::string xml = dir.filePath("rechnung-17.xml").toStdString();
    std::ofstream(xml, std::ios::binary) << kInvoiceXml;

    struct Case { int kind; const char* name; bool fromFile; };
    const Case kCases[] = {{0, "zugferd-invoice.xml", true},   // ZUGFeRD
                           {1, "factur-x.xml", false},         // the XML text itself
                           {2, "xrechnung.xml", true}};        // XRechnung
    for (const Case& c : kCases) {
        CPdfWriter w;
        w.BeginDocument(595, 842);
        RECT r{60, 100, 500, 130};
        w.DrawTextBox("Rechnung RE-2025-17", r, DT_SINGLELINE);
        w.ClosePage();
        ASSERT_TRUE(w.AttachEInvoice(c.fromFile ? xml.c_str() : kInvoiceXml, c.kind)) << c.kind;
        ASSERT_TRUE(w.WritePdf14());
        const std::string pdf = dir.filePath(QString("e%1.pdf").arg(c.kind)).toStdString();
        ASSERT_TRUE(w.SaveToFile(pdf.c_str()));

        std::string report;
        EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
        const ToolResult list = RunTool("pdfdetach", {"-list", QString::fromStdString(pdf)});
        EXPECT_EQ(list.exitCode, 0);
        EXPECT_TRUE(Contains(list.out, "1 embedded files")) << list.out;
        EXPECT_TRUE(Contains(list.out, std::string("1: ") + c.name)) << list.out;
        const std::string saved = dir.filePath("ausgepackt.xml").toStdString();
        EXPECT_EQ(RunTool("pdfdetach", {"-save", "1", "-o", QString::fromStdString(saved), QString::fromStdString(pdf)})
                      .exitCode, 0);
        std::string back;
        EXPECT_TRUE(ReadWholeFile(CString(saved.c_str()), back));
        EXPECT_EQ(back, kInvoiceXml);

        const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(pdf)});
        EXPECT_TRUE(Contains(meta.out, "<pdfaid:part>3</pdfaid:part>")) << meta.out;
        EXPECT_TRUE(Contains(meta.out, "<pdfaid:conformance>B</pdfaid:conformance>"));
        EXPECT_TRUE(Contains(meta.out, std::string("<fx:DocumentFileName>") + c.name));

        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(CString(pdf.c_str()), bytes));
        EXPECT_TRUE(Contains(bytes, "/AFRelationship /")) << c.kind;
        EXPECT_TRUE(Contains(bytes, "/GTS_PDFA1"));        // the sRGB output intent
        EXPECT_TRUE(Contains(bytes, "%PDF-1.7"));
        EXPECT_TRUE(Contains(ReadPdfPages(pdf).at(0), "Rechnung RE-2025-17"));
    }

    CPdfWriter w;
    w.BeginDocument(595, 842);
    EXPECT_FALSE(w.AttachEInvoice(dir.filePath("fehlt.xml").toStdString().c_str(), 0));   // unreadable
    EXPECT_FALSE(w.AttachEInvoice("kein xml", 0));
}
