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
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"

namespace {

// Copies by the stored length and not up to the first zero byte, so page content holding such
// bytes is compared whole.
std::string Str(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}

// A one-page PDF with \p text, written by the writer itself.
bool WriteTextPdf(const std::string& path, const char* text, int width = 595, int height = 842)
{
    // The order is fixed: the page is closed before WritePdf14 builds the file, and SaveToFile
    // comes last. The && at the end skips saving when building failed, so true means that both
    // steps reported success.
    CPdfWriter w;
    w.BeginDocument(width, height);
    w.SetFont(0, 14);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox(text, r, DT_SINGLELINE);
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

// Serves as a file's content and as the XML text handed over directly. The e-invoice test compares
// it byte for byte with what comes back out of the PDF, so a change here needs no second expected
// value. The number RE-2025-17 is also the one drawn on the invoice pages.
const char* const kInvoiceXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\">\n"
    "<rsm:ExchangedDocument><ram:ID xmlns:ram=\"x\">RE-2025-17</ram:ID></rsm:ExchangedDocument>\n"
    "</rsm:CrossIndustryInvoice>\n";

}  // namespace

// Follows a code the whole way: drawn, saved, rendered to a PNG and read back by zbarimg. The link
// holds "?", "&", "=" and a comma, which must come through unchanged.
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
    // Page index 0 is the first page. At 150 dpi each point of the page becomes a little over two
    // pixels, which gives the scanner whole modules to read.
    ASSERT_TRUE(RenderPdfPageToPng(pdf, 0, png, 150));
    const ToolResult decoded = RunTool("zbarimg", {"--raw", "-q", QString::fromStdString(png)}, false);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.out;
    // With --raw, zbarimg prints each symbol's text and a line end. Comparing the full output
    // therefore also shows that the empty text at (300, 100) left no second symbol on the page.
    EXPECT_EQ(decoded.out, text + "\n");
}

// Reads the drawing operators straight from the page content, then has qpdf check the saved file.
// PDF counts y from the bottom edge, so on a page 842 high a y of 20 becomes 822 and a y of 40
// becomes 802.
TEST(PdfOutput, DotsAndRoundedCorners)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.DrawLine(TRUE, 10, 20, 300, 20);
    // The solid line comes second on purpose: its start, "10 802 m", is where the content is cut
    // below, so the comparison shows that cap and dash pattern are reset before it is drawn.
    w.DrawLine(FALSE, 10, 40, 300, 40);
    // The lower edge lies at 842 - 70 = 772. With radius 5 it runs from x = 15 to x = 105, and the
    // first curve ends at (110, 777). Its control points lie about 2.76 from the arc's ends, the
    // usual Bezier approximation of a quarter circle.
    w.DrawRoundedBox(10, 20, 110, 70);
    const std::string content = Str(w.GetCurrentContent());
    // Round caps on zero-length dashes, 2.5 line widths apart, then solid again.
    EXPECT_EQ(content.substr(0, content.find("10 802 m")),
              "1 J\r\n[0 2.5] 0 d\r\n10 822 m\r\n300 822 l\r\nS\r\n0 J\r\n[] 0 d\r\n");
    // The box: four straight sides and four quarter circles of radius 5.
    EXPECT_NE(content.find("15 772 m\r\n105 772 l\r\n107.762 772 110 774.239 110 777 c\r\n"), std::string::npos)
        << content;
    // Counting the letter works because the operators written here for lines, dashes and caps
    // contain no "c"; another drawing call in this test could change the count.
    EXPECT_EQ(std::count(content.begin(), content.end(), 'c'), 4);

    QTemporaryDir dir;
    const std::string pdf = dir.filePath("formen.pdf").toStdString();
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(pdf.c_str()));
    EXPECT_TRUE(QpdfAccepts(pdf));
}

// Builds four pages: an own page, the portrait receipt, the landscape receipt and a last own page.
// Around them it tries files that must be refused, a caption, a web link and outline entries, then
// reads the saved file back with poppler.
TEST(PdfOutput, AppendedFilesLinksAndOutline)
{
    QTemporaryDir dir;
    const std::string beleg = dir.filePath("beleg.pdf").toStdString();
    const std::string quer = dir.filePath("quer.pdf").toStdString();
    ASSERT_TRUE(WriteTextPdf(beleg, "Quittung Nr. 7 Baumarkt"));
    ASSERT_TRUE(WriteTextPdf(quer, "Kassenbon quer", 842, 595));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the writer tries to read the file.
    std::ofstream(dir.filePath("kaputt.pdf").toStdString()) << "%PDF-1.4 nothing else";

    CPdfWriter w;
    w.BeginDocument(595, 842);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox("Bericht Mai", r, DT_SINGLELINE);
    EXPECT_TRUE(w.AddWebLink("https://tarvelio.example/", 60, 100, 200, 30));
    EXPECT_FALSE(w.AppendPdfFile(dir.filePath("kaputt.pdf").toStdString().c_str()));   // refused, nothing added
    EXPECT_FALSE(w.AppendPdfFile(dir.filePath("fehlt.pdf").toStdString().c_str()));
    ASSERT_TRUE(w.AppendPdfFile(beleg.c_str()));
    // The caption goes onto the file appended just before. It must be set before the next
    // AppendPdfFile: the checks below find "Beleg 7" on the second page and not on the third.
    EXPECT_TRUE(w.SetAppendCaption("Beleg 7", 12, RGB(100, 180, 230), 1));
    ASSERT_TRUE(w.AppendPdfFile(quer.c_str()));
    RECT s{60, 100, 500, 130};
    // No NewPage is called after the append, yet this text has to land on a page of its own, the
    // fourth, and not on the landscape receipt.
    w.DrawTextBox("Schluss", s, DT_SINGLELINE);
    w.ClosePage();
    w.AddOutline("Bericht", 1);
    // The literal is split after \xDC because "b" is a hex digit and would otherwise be read as
    // part of the escape.
    w.AddOutline("Beleg 7 \xDC" "bersicht", 2);
    w.AddOutline("nirgends", 9);   // no such page: no entry
    // Two own pages and two appended ones; the two refused files must not have been counted.
    EXPECT_EQ(w.GetTotalPageCount(), 4);
    ASSERT_TRUE(w.WritePdf14());
    const std::string pdf = dir.filePath("mit-belegen.pdf").toStdString();
    ASSERT_TRUE(w.SaveToFile(pdf.c_str()));
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;

    const std::vector<std::string> pages = ReadPdfPages(pdf);
    // An ASSERT, since the lines below index the list up to pages[3].
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(Contains(pages[0], "Bericht Mai"));
    EXPECT_TRUE(Contains(pages[1], "Quittung Nr. 7 Baumarkt"));
    EXPECT_TRUE(Contains(pages[1], "Beleg 7"));          // the caption box
    EXPECT_TRUE(Contains(pages[2], "Kassenbon quer"));
    EXPECT_FALSE(Contains(pages[2], "Beleg 7"));
    EXPECT_TRUE(Contains(pages[3], "Schluss"));
    // The index counts from 0, so 2 is the third page, the landscape receipt.
    EXPECT_EQ(PdfPageSize(pdf, 2), QSizeF(842, 595));   // an appended page keeps its size

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(pdf));
    ASSERT_TRUE(doc);
    const QList<Poppler::OutlineItem> outline = doc->outline();
    // Three entries were added, but the one for page 9 points past the four pages and is left out.
    ASSERT_EQ(outline.size(), 2);
    EXPECT_EQ(outline[0].name(), QString("Bericht"));
    // The writer took the title as Windows-1252, where 0xDC is the capital U umlaut; poppler
    // returns it as Unicode, here compared through its UTF-8 form C3 9C.
    EXPECT_EQ(outline[1].name(), QString::fromUtf8("Beleg 7 \xC3\x9C" "bersicht"));
    ASSERT_TRUE(outline[1].destination());
    // Outline page numbers count from 1, both in AddOutline and in poppler's destination, while
    // doc->page() below counts from 0.
    EXPECT_EQ(outline[1].destination()->pageNumber(), 2);
    const auto links = doc->page(0)->links();
    ASSERT_EQ(links.size(), 1u);
    // Must stay an ASSERT: the static_cast in the next check is valid for a Browse link and for no
    // other type.
    ASSERT_EQ(links[0]->linkType(), Poppler::Link::Browse);
    EXPECT_EQ(static_cast<Poppler::LinkBrowse*>(links[0].get())->url(), QString("https://tarvelio.example/"));
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 1, dir.filePath("beleg-seite.png").toStdString(), 60));
}

// Runs each kind of invoice through the same path: attach, build, save, then unpack the XML and
// look at the metadata, the raw bytes, the text and the fonts. At the end come two inputs that
// AttachEInvoice has to refuse.
TEST(PdfOutput, EInvoiceMakesAPdfA3)
{
    QTemporaryDir dir;
    const std::string xml = dir.filePath("rechnung-17.xml").toStdString();
    // Binary mode keeps the line ends as they are, which the byte comparison after unpacking
    // relies on.
    std::ofstream(xml, std::ios::binary) << kInvoiceXml;

    // The kind is the second argument of AttachEInvoice, the name is what the attachment must be
    // called inside the PDF, and fromFile chooses between handing over a path and the XML text.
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
        // Attached after the page is closed but before WritePdf14, which has to put the attachment
        // and its metadata into the file. The name comes from the kind: rechnung-17.xml is listed
        // as zugferd-invoice.xml or xrechnung.xml.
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
        // Compares with the constant and not with the file on disk, so the same check covers the
        // case that was passed as text.
        EXPECT_EQ(back, kInvoiceXml);

        // pdfinfo -meta prints the XMP packet. It must claim part 3 with conformance B and repeat
        // the attachment's name in the invoice fields.
        const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(pdf)});
        EXPECT_TRUE(Contains(meta.out, "<pdfaid:part>3</pdfaid:part>")) << meta.out;
        EXPECT_TRUE(Contains(meta.out, "<pdfaid:conformance>B</pdfaid:conformance>"));
        EXPECT_TRUE(Contains(meta.out, std::string("<fx:DocumentFileName>") + c.name));

        std::string bytes;
        // These searches run over the raw file, so they also require that the dictionaries
        // concerned are not packed into compressed object streams.
        ASSERT_TRUE(ReadWholeFile(CString(pdf.c_str()), bytes));
        EXPECT_TRUE(Contains(bytes, "/AFRelationship /")) << c.kind;
        EXPECT_TRUE(Contains(bytes, "/GTS_PDFA1"));        // the sRGB output intent
        EXPECT_TRUE(Contains(bytes, "%PDF-1.7"));
        // at(0) throws when the list is empty, so an unreadable file fails the test instead of
        // reading past the end.
        EXPECT_TRUE(Contains(ReadPdfPages(pdf).at(0), "Rechnung RE-2025-17"));
        std::string fonts;
        EXPECT_TRUE(PdffontsAllEmbedded(pdf, &fonts)) << fonts;
        EXPECT_TRUE(Contains(fonts, "LiberationSans")) << fonts;
        // Asked after WritePdf14, together with the problem list: a file that counts as PDF/A has
        // an empty list.
        EXPECT_TRUE(w.IsPdfA());
        EXPECT_EQ(w.GetPdfAProblems().GetSize(), 0);
    }

    CPdfWriter w;
    w.BeginDocument(595, 842);
    EXPECT_FALSE(w.AttachEInvoice(dir.filePath("fehlt.xml").toStdString().c_str(), 0));   // unreadable
    // Neither the path of a file nor XML, so there is nothing to attach.
    EXPECT_FALSE(w.AttachEInvoice("kein xml", 0));
}

// Everything an e-invoice file draws with is embedded: the standard fonts of
// its own pages, of an appended receipt and of the receipt's caption box,
// and a face of a code page. The output intent carries the shipped sRGB
// profile.
TEST(PdfOutput, EInvoiceEmbedsEveryFont)
{
    QTemporaryDir dir;
    const std::string receipt = dir.filePath("beleg.pdf").toStdString();
    ASSERT_TRUE(WriteTextPdf(receipt, "Quittung Nr. 7"));   // Helvetica, not embedded
    std::string receiptFonts;
    EXPECT_FALSE(PdffontsAllEmbedded(receipt, &receiptFonts)) << receiptFonts;

    CPdfWriter w;
    w.BeginDocument(595, 842);
    RECT r{60, 100, 500, 130};
    // TRUE asks for bold, which is why the font list below must name LiberationSerif-Bold for this
    // line.
    w.SelectFontByName("Times New Roman", TRUE, 12);
    w.DrawTextBox("Rechnung RE-2025-17", r, DT_SINGLELINE);
    RECT c{60, 140, 500, 170};
    w.SelectFontByName("Courier New", FALSE, 10);
    w.DrawTextBox("IBAN DE02 1203 0000 0000 2020 51", c, DT_SINGLELINE);
    RECT g{60, 180, 500, 210};
    w.SelectFontByName("Arial greek", FALSE, 10);
    w.DrawTextBox("\xC1\xE8\xDE\xED\xE1", g, DT_SINGLELINE);   // "Αθήνα" in Windows-1253
    w.ClosePage();
    ASSERT_TRUE(w.AppendPdfFile(receipt.c_str()));
    // The caption brings a font of its own onto the appended page, so that page has two sources of
    // fonts to embed: the receipt's and the caption's.
    ASSERT_TRUE(w.SetAppendCaption("Beleg 7", 10, RGB(200, 0, 0), 1));
    ASSERT_TRUE(w.AttachEInvoice(kInvoiceXml, 0));
    ASSERT_TRUE(w.WritePdf14());
    const std::string pdf = dir.filePath("rechnung.pdf").toStdString();
    ASSERT_TRUE(w.SaveToFile(pdf.c_str()));

    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
    std::string fonts;
    EXPECT_TRUE(PdffontsAllEmbedded(pdf, &fonts)) << fonts;
    // A subset font is named with a tag and a plus sign before its name. Searching with the "+"
    // therefore asks for cut-down fonts, not just embedded ones.
    for (const char* face : {"+LiberationSerif-Bold", "+LiberationMono", "+LiberationSans"})
        EXPECT_TRUE(Contains(fonts, face)) << face << "\n" << fonts;
    EXPECT_TRUE(w.IsPdfA());
    // The fonts are cut down to their code pages: the file stays small.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(CString(pdf.c_str()), bytes));
    EXPECT_LT(bytes.size(), 300000u) << bytes.size();   // whole, the five files were 440 000
    const std::vector<std::string> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Contains(pages[0], "Rechnung RE-2025-17"));
    // The five Greek bytes come back as UTF-8, so the embedded subset also carries a usable
    // mapping from its glyphs to Unicode.
    EXPECT_TRUE(Contains(pages[0], "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1")) << pages[0];   // Αθήνα
    EXPECT_TRUE(Contains(pages[1], "Quittung Nr. 7"));
    EXPECT_TRUE(Contains(pages[1], "Beleg 7"));
    const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(pdf)});
    EXPECT_TRUE(Contains(meta.out, "<pdfaid:part>3</pdfaid:part>")) << meta.out;

    // The output intent's profile is the sRGB profile shipped with the program.
    const ToolResult intent = RunTool("qpdf", {"--json=1", "--json-key=objects", QString::fromStdString(pdf)});
    std::string shipped;
    ASSERT_TRUE(ReadWholeFile(GetSettingsFile("sRGB.icc"), shipped));
    // A lower bound that rules out an empty or stub profile.
    EXPECT_GT(shipped.size(), 1000u);
    EXPECT_TRUE(Contains(intent.out, "/GTS_PDFA1")) << intent.out.substr(0, 2000);
    EXPECT_TRUE(Contains(intent.out, "sRGB IEC61966-2.1"));
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 0, dir.filePath("einvoice-fonts.png").toStdString(), 60));
}

// A receipt whose font cannot be embedded (a Symbol font the file does not
// carry) keeps the file from being a PDF/A: it still carries the invoice,
// but its metadata do not call it PDF/A, and the writer names the font.
TEST(PdfOutput, AFileThatFailsThePdfACheckIsNotCalledPdfA)
{
    // The receipt is written by hand, because it needs a font that is named but not carried in the
    // file.
    QTemporaryDir dir;
    const std::string receipt = dir.filePath("symbol.pdf").toStdString();
    const std::string content = "BT /S 12 Tf 72 700 Td (abc) Tj ET";
    // There is no cross-reference table, so a reader has to find the objects by scanning the file.
    // The stream length is computed from the content, so the drawing operators can be changed
    // without counting bytes.
    std::string text = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                       "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                       "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                       "/Resources << /Font << /S << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >> >> endobj\n"
                       "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
                       "\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    std::ofstream(receipt, std::ios::binary) << text;

    CPdfWriter w;
    w.BeginDocument(595, 842);
    RECT r{60, 100, 500, 130};
    w.DrawTextBox("Rechnung RE-2025-17", r, DT_SINGLELINE);
    w.ClosePage();
    // The missing font is no reason to refuse the receipt; it shows up later as a PDF/A problem.
    ASSERT_TRUE(w.AppendPdfFile(receipt.c_str()));
    ASSERT_TRUE(w.AttachEInvoice(kInvoiceXml, 2));
    ASSERT_TRUE(w.WritePdf14());
    const std::string pdf = dir.filePath("rechnung.pdf").toStdString();
    ASSERT_TRUE(w.SaveToFile(pdf.c_str()));

    EXPECT_FALSE(w.IsPdfA());
    // An ASSERT, because the next line reads entry 0. The text on the invoice page adds no problem
    // of its own.
    ASSERT_EQ(w.GetPdfAProblems().GetSize(), 1);
    EXPECT_EQ(Str(w.GetPdfAProblems()[0]), "Schrift nicht eingebettet: Symbol");
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
    const ToolResult meta = RunTool("pdfinfo", {"-meta", QString::fromStdString(pdf)});
    // No trace of the PDF/A identification may remain, neither part nor conformance, while the
    // invoice fields checked next are still written.
    EXPECT_FALSE(Contains(meta.out, "pdfaid")) << meta.out;
    EXPECT_TRUE(Contains(meta.out, "<fx:DocumentFileName>xrechnung.xml"));
    const ToolResult list = RunTool("pdfdetach", {"-list", QString::fromStdString(pdf)});
    EXPECT_TRUE(Contains(list.out, "1: xrechnung.xml")) << list.out;
}

// The code page of a face: "Arial", "Times New Roman" or "Courier New" with
// an ending reads the text's bytes in that code page.
TEST(PdfOutput, CodePageFaces)
{
    // The value is what GetCodePageValue must return after the face is chosen. The bytes in text
    // are read in that code page and must come back as utf8; a null text ends the case after the
    // value check.
    struct Case { const char* face; int value; const char* text; const char* utf8; };
    // The same bytes mean different letters: D0 FD is the Turkish pair here, but would be an
    // Icelandic Eth and a y with acute in Windows-1252. The Verdana case falls back to 2, the
    // value of plain Arial.
    const Case kCases[] = {
        {"Arial tur", 4, "\xD0\xFD", "\xC4\x9E\xC4\xB1"},                // Ğı
        {"Times New Roman greek", 3, "\xC1\xE2", "\xCE\x91\xCE\xB2"},    // Αβ
        {"Courier New CYR", 12, "\xC0\xE1", "\xD0\x90\xD0\xB1"},         // Аб
        {"Arial baltic", 11, "\xC0\xE8", "\xC4\x84\xC4\x8D"},            // Ąč
        {"Arial ce", 9, "\x8A\xF8", "\xC5\xA0\xC5\x99"},                 // Šř
        {"Arial", 2, "\xC4\xF6", "\xC3\x84\xC3\xB6"},                    // Äö
        {"Verdana greek", 2, nullptr, nullptr},                         // no code-page face
    };
    QTemporaryDir dir;
    for (const Case& c : kCases) {
        CPdfWriter w;
        w.BeginDocument(595, 842);
        w.SelectFontByName(c.face, FALSE, 12);
        EXPECT_EQ(w.GetCodePageValue(), c.value) << c.face;
        if (!c.text)
            continue;
        RECT r{60, 100, 500, 130};
        w.DrawTextBox(c.text, r, DT_SINGLELINE);
        w.ClosePage();
        ASSERT_TRUE(w.WritePdf14());
        // Each case overwrites the same file and reads it back before the next one starts.
        const std::string pdf = dir.filePath("cp.pdf").toStdString();
        ASSERT_TRUE(w.SaveToFile(pdf.c_str()));
        EXPECT_TRUE(Contains(ReadPdfPages(pdf).at(0), c.utf8)) << c.face << ": " << ReadPdfPages(pdf).at(0);
    }
}
