/*
 * Checks CPdfWriter from single numbers up to finished files. The early tests compare the
 * operators collected in the current content with exact strings; later ones close the page, call
 * WritePdf14 and then inspect the file image or save it for outside readers (Poppler, qpdf,
 * pdffonts). That order matters, since SaveToFile follows a successful WritePdf14 throughout.
 * Callers give coordinates from the top of the page, while the expected operators count from the
 * bottom, so most expected numbers are the page height minus something.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "PdfTestUtil.h"
#include "PdfToolCheck.h"
#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "platform/Dc.h"

namespace {

// Copies by length, not up to a terminator, so a zero byte in the content would survive the
// comparison.
std::string StdStr(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}

// Offset of the line "N 0 obj" in the file image.
size_t ObjectOffset(const std::string& file, int n)
{
    // The CRLF before the number keeps "1 0 obj" from matching inside "11 0 obj"; adding 2 steps
    // over it to the digit itself. An object that is not found gives npos + 2, which wraps to 1,
    // an offset inside the header line.
    return file.find("\r\n" + std::to_string(n) + " 0 obj\r\n") + 2;
}

// fontconfig lists a font of \p family (its bold one when \p bold) on this
// machine (fc-list); false also when it cannot say.
bool FontInstalled(const char* family, bool bold)
{
    // A fontconfig pattern: the family name, a colon, then the property that the font must match.
    const QString pattern = QString::fromLatin1(family) + (bold ? ":weight=bold" : ":weight=regular");
    // Standard error stays out of the result, so a warning from fontconfig is not read as a family
    // name.
    const ToolResult r = RunTool("fc-list", {pattern, "family"}, false);
    if (r.exitCode != 0)
        return false;
    // One font can carry several family names separated by commas, so each is compared whole. A
    // search for a part would take "DejaVu Sans Mono" for "DejaVu Sans".
    for (const QString& line : QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts))
        for (const QString& name : line.split(','))
            if (name.trimmed() == QString::fromLatin1(family))
                return true;
    return false;
}

}  // namespace

TEST(PdfWriter, ColourComponents)
{
    struct Case { int c; const char* want; };
    // The divisor is 256, and 254 proves it: 254 / 256 = 0.992 gives 0.99, where 254 / 255 = 0.996
    // would give 1.00. For 2 the value 0.0078 is cut to 0.007 and then rounded to 0.01.
    const Case kCases[] = {{0, "0.00"}, {2, "0.01"}, {128, "0.50"}, {200, "0.78"}, {254, "0.99"},
                           {255, "1.00"}, {1, "0.00"}};  // 1/256 = 0.0039: cut to thousandths first
    for (const Case& c : kCases)
        EXPECT_EQ(StdStr(CPdfWriter::FormatColorComponent(c.c)), c.want) << c.c;

    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.SetTextColor(0xFFFFFF);
    // The bytes are FF for red, 80 for green and 00 for blue, hence 1.00 0.50 0.00. Text colours
    // come out as the fill operator rg, line colours as the stroke operator RG.
    w.SetTextColor(0x0080FF);  // red in the low byte
    w.SetLineColor(RGB(0, 0, 128));
    EXPECT_EQ(StdStr(w.GetCurrentContent()), "1.00 1.00 1.00 rg\r\n1.00 0.50 0.00 rg\r\n0.00 0.00 0.50 RG\r\n");
}

TEST(PdfWriter, TextWidthFromTheBoldMetrics)
{
    CPdfWriter w;
    w.SetFont(0, 10);
    // The exact width is 13.89 points; the fraction is cut off, not rounded. Many expected
    // positions below rest on this 13.
    EXPECT_EQ(w.TextWidth("AV"), 13);              // (722 + 667) * 10 / 1000
    EXPECT_EQ(PdfTextWidthUnits("\xE4\x80{"), 1500);  // umlaut, euro sign and '{' count 500 each
    EXPECT_EQ(PdfTextWidthUnits("'`^"), 278 + 278 + 584);
    w.SetFont(1, 100);
    // A digit is 556 units wide, so at size 100 it measures 55.6 points, again cut to 55.
    EXPECT_EQ(w.TextWidth("0"), 55);
}

TEST(PdfWriter, BreakLines)
{
    struct Case { const char* text; int width; bool wrap; std::vector<std::string> want; };
    // Wrapping happens at spaces only: a word wider than the box stays whole and sticks out. When
    // it is the first word, the break before it still counts and leaves an empty line in front. An
    // empty text yields no line at all, unlike the empty line between two line feeds.
    const Case kCases[] = {
        {"a\n\nb", 100, true, {"a", "", "b"}},                   // two line feeds: an empty middle line
        {"eins zwei drei", 1000, true, {"eins zwei drei"}},
        {"eins zwei drei", 60, true, {"eins zwei", "drei"}},     // one space counts in the fit test
        {"Donaudampfschiff fahrt", 50, true, {"", "Donaudampfschiff", "fahrt"}},  // too wide first word
        {"eins zwei drei", 10, false, {"eins zwei drei"}},       // no wrapping: only line feeds break
        {"a\r\nb", 100, false, {"a", "b"}},                      // CR is skipped
        {"", 100, true, {}},
    };
    CPdfWriter w;
    w.SetFont(0, 10);
    for (const Case& c : kCases) {
        CStringArray lines;
        EXPECT_EQ(w.BreakLines(c.text, c.width, lines, c.wrap), int(c.want.size())) << c.text;
        // Bounded by both sizes, so a wrong number of lines fails the check above without reading
        // past the end of either list.
        for (int i = 0; i < lines.GetSize() && i < int(c.want.size()); ++i)
            EXPECT_EQ(StdStr(lines[i]), c.want[i]) << c.text << " line " << i;
    }
}

TEST(PdfWriter, TextBoxes)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.SetFont(0, 10);

    // Single line, right-aligned, vertically centred in a box 30 points high.
    RECT r{100, 100, 300, 130};
    // The right edge 300 less the text width 13 gives x = 287. The box is 30 high and the text 10,
    // so 10 points stay free above it: the baseline is 742 - 10 - 10 = 722.
    EXPECT_EQ(w.DrawTextBox("AV", r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX), 10);
    // DrawTextBox changes the rectangle it is given, so a RECT cannot be passed a second time as
    // page coordinates; each call in this test gets a fresh one.
    EXPECT_EQ(r.top, 842 - 130);  // the box is now in PDF coordinates
    EXPECT_EQ(r.bottom, 842 - 100);
    EXPECT_EQ(StdStr(w.GetCurrentContent()), "BT\r\n/F0 10 Tf\r\n287 722 Td\r\n(AV) Tj\r\nET\r\n");

    // Backslash and parentheses are escaped in the string operand.
    w.BeginDocument(595, 842);
    RECT r2{0, 0, 500, 20};
    w.DrawTextBox("C:\\Temp (1)", r2, DT_SINGLELINE);
    EXPECT_TRUE(Contains(StdStr(w.GetCurrentContent()), "(C:\\\\Temp \\(1\\)) Tj"));

    // Three lines into a box one line high: without the fit flag all three,
    // with it one line and one line height.
    for (int fit : {0, 1}) {
        // BeginDocument empties the content but keeps the selected font, so the size 10 set at the
        // start holds for all the cases here.
        w.BeginDocument(595, 842);
        w.m_fitText = fit;
        RECT box{0, 0, 200, 12};
        const int used = w.DrawTextBox("eins\nzwei\ndrei", box, DT_WORDBREAK);
        // A line takes 12 points at size 10, so three lines use 36. The return value is the height
        // used, which may exceed the box when the fit flag is off.
        EXPECT_EQ(used, fit ? 12 : 36) << fit;
        const std::string ops = StdStr(w.GetCurrentContent());
        EXPECT_EQ(Contains(ops, "(drei)"), !fit) << fit;
        EXPECT_TRUE(Contains(ops, "0 832 Td\r\n(eins)"));   // baseline = top - size
    }

    // An empty text: nothing without the fit flag, one empty line with it.
    w.BeginDocument(595, 842);
    w.m_fitText = 0;
    RECT e1{0, 0, 200, 100};
    EXPECT_EQ(w.DrawTextBox("", e1, DT_WORDBREAK), 0);
    EXPECT_TRUE(w.GetCurrentContent().IsEmpty());
    w.m_fitText = 1;
    RECT e2{0, 0, 200, 100};
    // The empty line still takes its 12 points and writes an empty string operand, so a caller who
    // stacks boxes by the returned height moves on by one line.
    EXPECT_EQ(w.DrawTextBox("", e2, DT_WORDBREAK), 12);
    EXPECT_TRUE(Contains(StdStr(w.GetCurrentContent()), "() Tj"));

    // Too wide for a single line with the fit flag: the longest beginning that fits.
    w.BeginDocument(595, 842);
    w.m_fitText = 1;
    // "AV" measures 13 points and fits into 14; a third letter would bring it to 21.
    RECT narrow{0, 0, 14, 12};
    w.DrawTextBox("AVAV", narrow, DT_SINGLELINE);
    EXPECT_TRUE(Contains(StdStr(w.GetCurrentContent()), "(AV) Tj"));
    w.BeginDocument(595, 842);
    // Even a single "A" is about 7 points wide, more than this box. Without the minimum of one
    // character the text would vanish.
    RECT tiny{0, 0, 1, 12};
    w.DrawTextBox("AVAV", tiny, DT_SINGLELINE);
    EXPECT_TRUE(Contains(StdStr(w.GetCurrentContent()), "(A) Tj"));   // at least one character

    // DT_CALCRECT measures and draws nothing.
    w.BeginDocument(595, 842);
    w.m_fitText = 0;
    RECT calc{10, 0, 500, 100};
    // A line feed breaks here although neither DT_WORDBREAK nor DT_SINGLELINE is given: two lines
    // of 12 make 24.
    EXPECT_EQ(w.DrawTextBox("AV\nA", calc, DT_CALCRECT), 24);
    // The right edge is pulled in from 500 to the left edge plus the widest line, which is "AV"
    // with 13 points.
    EXPECT_EQ(calc.right, 10 + 13);
    EXPECT_TRUE(w.GetCurrentContent().IsEmpty());
}

TEST(PdfWriter, ShapesAreTurnedIntoPdfSpace)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    // The y values become 842 - 20 = 822 and 842 - 900 = -58, and the negative one is raised to 0.
    w.DrawLine(FALSE, 10, 20, 30, 900);   // below the page: clamped to 0
    // Boxes are given by their edges but written as corner, width and height: the lower edge 842 -
    // 70 = 772, then 100 by 50.
    w.DrawBox(10, 20, 110, 70);
    w.FillBox(RGB(255, 0, 0), 0, 0, 10, 10);
    // Unlike the boxes, an image takes a position and a size. Its lower edge is 842 - 60 - 40 =
    // 742, and the matrix scales the unit square of the image to 100 by 40. The q and Q pair keeps
    // that matrix from moving whatever is drawn next.
    w.DrawImage(2, 50, 60, 100, 40);
    EXPECT_EQ(StdStr(w.GetCurrentContent()),
              "10 822 m\r\n30 0 l\r\nS\r\n"
              "10 772 100 50 re\r\nS\r\n"
              "1.00 0.00 0.00 rg\r\n0 832 10 10 re\r\nf\r\n0.00 0.00 0.00 rg\r\n"  // the text colour comes back
              "q\r\n100 0 0 40 50 742 cm\r\n/Im2 Do\r\nQ\r\n");
}

TEST(PdfWriter, ConsecutiveBreaksMakeNoEmptyPage)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.DrawBox(0, 0, 1, 1);
    w.NewPage();
    // Nothing has been drawn since the break before, so this one must not add a page. The second
    // ClosePage below is the same case at the end of the document.
    w.NewPage();
    w.DrawBox(0, 0, 2, 2);
    w.ClosePage();
    w.ClosePage();
    EXPECT_EQ(w.GetPageCount(), 2);
    EXPECT_FALSE(w.AppendPdfFile("x.pdf"));
}

TEST(PdfWriter, Ascii85)
{
    // The input is a std::string because the first case consists of zero bytes, which a plain C
    // string would cut to nothing.
    struct Case { std::string in; std::string want; };
    // Four bytes form one big-endian number written as five base-85 digits, each plus 33. For
    // "test" that number is 1952805748; its first digit is 37, which gives character 70, an F.
    // Four zero bytes shrink to a single z, and a last group of n bytes gives n + 1 characters.
    // The end mark ~> is written even for empty input.
    const Case kCases[] = {
        {std::string(4, '\0'), "z~>"},
        {"test", "FCfN8~>"},
        {"tes", "FCfL~>"},   // a last group of 3 bytes: 4 characters
        {"t", "F8~>"},
        {"\xff\xff\xff\xff", "s8W-!~>"},
        {"Man is distinguished", "9jqo^BlbD-BleB1DJ+*+F(f,q~>"},
        {"", "~>"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Ascii85Encode(c.in.data(), c.in.size()), c.want) << c.in;
}

TEST(PdfWriter, OnePageFileLayout)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    // With encoding off the page content stands in the file as it was collected, so it can be
    // compared byte for byte.
    w.m_encodeStreams = 0;
    RECT r{72, 72, 500, 100};
    w.DrawTextBox("Hallo", r, DT_SINGLELINE);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    const std::string& f = w.GetFileImage();

    EXPECT_EQ(f.substr(0, 10), "%PDF-1.4\r\n");
    // Object 1 starts right after the ten bytes of the header line. The fixed offsets that follow
    // shift with any change to the text of the objects before them.
    EXPECT_EQ(ObjectOffset(f, 1), 10u);
    EXPECT_EQ(ObjectOffset(f, 2), 81u);
    EXPECT_EQ(ObjectOffset(f, 3), 132u);
    EXPECT_EQ(ObjectOffset(f, 4), 197u);
    const std::string content = StdStr(w.GetPageContent(0));
    // The content already ends in CRLF, so endstream follows directly and Length counts those two
    // bytes as well.
    EXPECT_TRUE(Contains(f, "5 0 obj\r\n<< /Length " + std::to_string(content.size()) + " >>\r\nstream\r\n" +
                                content + "endstream\r\n"));
    EXPECT_TRUE(Contains(f, "/Resources 6 0 R"));
    EXPECT_TRUE(Contains(f, "7 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F0\r\n/BaseFont /Helvetica\r\n"
                            "/Encoding /WinAnsiEncoding"));
    EXPECT_TRUE(Contains(f, "/BaseFont /Helvetica-Bold"));

    // The cross-reference table names every object's offset, 20 bytes a line.
    const size_t xref = f.find("xref\r\n0 9\r\n");
    ASSERT_NE(xref, std::string::npos);
    // "xref" with its CRLF is 6 bytes and "0 9" with its CRLF is 5, so the first entry starts 11
    // bytes on.
    const size_t first = xref + 11;
    EXPECT_EQ(f.substr(first, 20), "0000000000 65535 f\r\n");
    for (int n = 1; n <= 8; ++n) {
        char line[24];
        // Ten digits, a space, five digits, a space, the letter and CRLF make exactly 20 bytes.
        // Readers find entry n by multiplying, so one byte more or less would spoil every later
        // entry.
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", ObjectOffset(f, n));
        EXPECT_EQ(f.substr(first + 20 * n, 20), line) << n;
    }
    // The number after startxref is the offset of the word xref itself, where a reader begins.
    EXPECT_TRUE(Contains(f, "startxref\r\n" + std::to_string(xref) + "\r\n%%EOF\r\n"));
    EXPECT_EQ(f.substr(f.size() - 7), "%%EOF\r\n");
}

TEST(PdfWriter, NoPages)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    ASSERT_TRUE(w.WritePdf14());
    const std::string& f = w.GetFileImage();
    // A document without pages is still written in full, with an empty page list.
    EXPECT_TRUE(Contains(f, "/Kids []\r\n/Count 0\r\n"));
    // Each page brings two objects, itself and its content. Without any, the resources move from
    // number 6 to 4, and the table has 7 entries instead of 9.
    EXPECT_TRUE(Contains(f, "4 0 obj\r\n<< /ProcSet"));
    EXPECT_TRUE(Contains(f, "xref\r\n0 7\r\n"));
}

TEST(PdfWriter, FileReadsBackWithTextsAndPages)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("out.pdf").toStdString();
    CPdfWriter w;
    w.BeginDocument(842, 595);   // landscape
    w.SelectFontByName("Arial", TRUE, 14);
    RECT r{40, 40, 800, 80};
    // The text is passed in Windows-1252 bytes. The literal is split after \xDF because a hex
    // escape takes in every hex digit that follows, and the e would become part of it.
    w.DrawTextBox("Gr\xFC\xDF" "e: 19 % von 100 \x80 (brutto)", r, DT_SINGLELINE);
    w.NewPage();
    w.SelectFontByName("Arial", FALSE, 10);
    RECT r2{40, 40, 800, 300};
    w.DrawTextBox("Zweite Seite mit einem langen Text, der umbrochen wird", r2, DT_WORDBREAK);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    ASSERT_TRUE(w.SaveToFile(path.c_str()));

    const std::vector<std::string> pages = ReadPdfPages(path);
    ASSERT_EQ(pages.size(), 2u);
    // The reader returns UTF-8, so this comparison also shows that the encoding declared for the
    // font maps the single bytes back to the right characters.
    EXPECT_TRUE(Contains(pages[0], "Grüße: 19 % von 100 € (brutto)")) << pages[0];
    EXPECT_TRUE(Contains(pages[1], "Zweite Seite")) << pages[1];
    // The width stays the larger number: landscape comes from the page size itself, with no swap
    // on the way to the reader.
    EXPECT_EQ(PdfPageSize(path, 0), QSizeF(842, 595));
    EXPECT_FALSE(w.SaveToFile((dir.path().toStdString() + "/no/such/folder/x.pdf").c_str()));
}

// The faces of the print items find their standard fonts: Times and
// Courier (bold or not) are declared in the file only when a text uses
// them, measured with their own widths, and readers name them; an 8-bit
// image before them keeps its palette.
TEST(PdfWriter, StandardFontsByFace)
{
    struct Case { const char* face; BOOL bold; const char* font; int widthAV; };
    const Case kCases[] = {
        {"Times New Roman", FALSE, "Times-Roman", 14},    // (722 + 722) * 10 / 1000
        {"times new roman", TRUE, "Times-Bold", 14},      // case is ignored
        {"Courier New", FALSE, "Courier", 12},            // 2 * 600
        {"Courier", TRUE, "Courier-Bold", 12},
        {"Arial", FALSE, "Helvetica", 13},                // the bold widths, as ever
        {"Segoe UI", TRUE, "Helvetica-Bold", 13},         // any other face
    };
    QTemporaryDir dir;
    const std::string path = dir.filePath("fonts.pdf").toStdString();
    const std::string palette = dir.filePath("grau.png").toStdString();
    QImage grey(8, 8, QImage::Format_Indexed8);
    grey.setColorCount(2);
    grey.setColor(0, qRgb(0, 0, 0));
    grey.setColor(1, qRgb(200, 200, 200));
    // Fills with palette index 1, the grey entry, not with a colour value.
    grey.fill(1);
    ASSERT_TRUE(grey.save(QString::fromStdString(palette)));

    CPdfWriter w;
    w.BeginDocument(595, 842);
    // AddImage returns the id that DrawImage expects; it is drawn before any text so that the
    // fonts follow an image with a palette.
    w.DrawImage(w.AddImage(palette.c_str()), 40, 20, 16, 16);
    int y = 60;
    for (const Case& c : kCases) {
        EXPECT_TRUE(w.AddFont(c.face, c.bold));
        w.SelectFontByName(c.face, c.bold, 10);
        EXPECT_EQ(w.TextWidth("AV"), c.widthAV) << c.face;
        RECT r{40, y, 500, y + 14};
        // Each line names the font it should be set in, so the text read back can be matched to
        // its case.
        w.DrawTextBox((CString("Schrift ") + c.font).GetString(), r, DT_SINGLELINE);
        y += 20;
    }
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    ASSERT_TRUE(w.SaveToFile(path.c_str()));
    std::string report;
    EXPECT_TRUE(QpdfAccepts(path, &report)) << report;

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(doc);
    QStringList names;
    for (const Poppler::FontInfo& font : doc->fonts())
        names << font.name();
    for (const Case& c : kCases)
        EXPECT_TRUE(names.contains(QString::fromLatin1(c.font))) << c.font << " in " << names.join(' ').toStdString();
    const std::vector<std::string> pages = ReadPdfPages(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Contains(pages[0], "Schrift Courier-Bold")) << pages[0];

    // Without such a text the file declares the two Helvetica fonts only.
    CPdfWriter plain;
    plain.BeginDocument(595, 842);
    plain.SelectFontByName("Arial", TRUE, 10);
    RECT r{40, 40, 500, 60};
    plain.DrawTextBox("Nur Helvetica", r, DT_SINGLELINE);
    plain.ClosePage();
    ASSERT_TRUE(plain.WritePdf14());
    EXPECT_EQ(plain.GetFileImage().find("/BaseFont /Times"), std::string::npos);
    EXPECT_EQ(plain.GetFileImage().find("/BaseFont /Courier"), std::string::npos);
}

// Other faces are the system's TrueType fonts, embedded under their own
// names when a text uses them; their widths measure the texts, so a
// right-aligned text ends at its box's right edge, and readers get the
// umlauts and the euro sign back.
TEST(PdfWriter, EmbeddedTrueTypeFonts)
{
    struct Case { const char* face; BOOL bold; const char* font; const char* text; };
    const Case kCases[] = {
        {"DejaVu Sans", FALSE, "DejaVuSans", "DejaVu-\xE4\xF6\xFC\xDF\x80"},
        {"Liberation Serif", TRUE, "LiberationSerif-Bold", "Liberation-\xE4\xF6\xFC\xDF\x80"},
    };
    // The expected names and widths depend on these very fonts, so a machine that lacks one skips
    // the test instead of failing it.
    for (const Case& c : kCases)
        if (!FontInstalled(c.face, c.bold))
            GTEST_SKIP() << "The font " << c.face << (c.bold ? " (bold)" : "") << " is not installed";

    QTemporaryDir dir;
    const std::string path = dir.filePath("truetype.pdf").toStdString();
    constexpr int kRight = 400;
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.SelectFontByName("DejaVu Sans", TRUE, 12);   // selected, never drawn: not declared
    int y = 60;
    for (const Case& c : kCases) {
        EXPECT_TRUE(w.AddFont(c.face, c.bold));
        w.SelectFontByName(c.face, c.bold, 14);
        // The same string is measured in Helvetica and then in the face under test. Narrow and
        // wide letters together make equal widths unlikely unless the writer fell back to the
        // Helvetica table.
        w.SelectFontByName("Helvetica", FALSE, 14);
        const int helvetica = w.TextWidth("iiiiWWWW");
        w.SelectFontByName(c.face, c.bold, 14);
        EXPECT_NE(w.TextWidth("iiiiWWWW"), helvetica) << c.face;   // its own widths
        RECT left{40, y, kRight, y + 20};
        w.DrawTextBox(c.text, left, DT_SINGLELINE);
        RECT right{40, y + 30, kRight, y + 50};
        w.DrawTextBox((CString("Rechts-") + c.text + "-WWWiiilll").GetString(), right, DT_SINGLELINE | DT_RIGHT);
        // Each face takes two boxes, at y and at y + 30, so 80 points keep the next pair clear of
        // them.
        y += 80;
    }
    w.SelectFontByName("Keine solche Schrift", FALSE, 10);   // unknown: Helvetica, measured as ever
    EXPECT_EQ(w.TextWidth("AV"), 13);
    RECT r{40, y, 500, y + 14};
    w.DrawTextBox("Ersatz Helvetica", r, DT_SINGLELINE);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    ASSERT_TRUE(w.SaveToFile(path.c_str()));
    std::string report;
    EXPECT_TRUE(QpdfAccepts(path, &report)) << report;
    EXPECT_EQ(w.GetFileImage().find("/DejaVuSans-Bold"), std::string::npos);

    // pdffonts: name, type, encoding, emb, sub, uni, object, generation.
    const ToolResult fonts = RunTool("pdffonts", {QString::fromStdString(path)}, false);
    ASSERT_EQ(fonts.exitCode, 0) << fonts.out;
    const QStringList lines = QString::fromStdString(fonts.out).split('\n');
    for (const Case& c : kCases) {
        bool listed = false;
        for (const QString& line : lines) {
            // Splitting at runs of spaces gives fixed columns only while no value contains a
            // space. That holds for the TrueType rows; a type such as "Type 1" would shift the
            // rest, but the rows of Helvetica are not compared by column.
            const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
            // A subset's name carries its tag: "ABCDEF+DejaVuSans".
            const bool subset = !cols.isEmpty() && cols[0].size() > 7 && cols[0][6] == '+';
            // The tag is six characters and a plus sign, so the real name begins at index 7.
            if (cols.size() >= 5 && (subset ? cols[0].mid(7) : cols[0]) == QString::fromLatin1(c.font)) {
                listed = true;
                EXPECT_EQ(cols[1], "TrueType") << line.toStdString();
                EXPECT_EQ(cols[2], "WinAnsi") << line.toStdString();
                EXPECT_EQ(cols[3], "yes") << line.toStdString();
                EXPECT_EQ(cols[4], "yes") << line.toStdString();   // cut down to the code page
                EXPECT_TRUE(subset) << line.toStdString();
            }
        }
        EXPECT_TRUE(listed) << c.font << " in\n" << fonts.out;
    }
    // The space after the name matters: without it "Helvetica-Bold" would satisfy the check as
    // well.
    EXPECT_TRUE(Contains(fonts.out, "Helvetica ")) << fonts.out;

    const std::vector<std::string> pages = ReadPdfPages(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Contains(pages[0], "DejaVu-äöüß€")) << pages[0];
    EXPECT_TRUE(Contains(pages[0], "Liberation-äöüß€")) << pages[0];
    EXPECT_TRUE(Contains(pages[0], "Ersatz Helvetica")) << pages[0];

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromStdString(path));
    ASSERT_TRUE(doc);
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    ASSERT_TRUE(page);
    int rightAligned = 0;
    // Poppler returns the text word by word. The right-aligned strings contain no spaces, so each
    // comes back as one box whose right edge can be measured.
    for (const std::unique_ptr<Poppler::TextBox>& box : page->textList()) {
        if (!box->text().startsWith("Rechts-"))
            continue;
        ++rightAligned;
        // A text measured with the wrong widths would start at the wrong x and miss the edge at
        // 400; one point is left for rounding.
        EXPECT_NEAR(box->boundingBox().right(), kRight, 1.0) << box->text().toStdString();
    }
    // Without this count the loop would also pass if no such text were found.
    EXPECT_EQ(rightAligned, 2);

    // The next document of the same writer declares only what it draws with.
    w.BeginDocument(595, 842);
    // Selecting the face is not enough to embed it; only the Arial selected next is drawn with,
    // and that is Helvetica.
    w.SelectFontByName("DejaVu Sans", FALSE, 12);
    w.SelectFontByName("Arial", FALSE, 12);
    RECT plain{40, 40, 500, 60};
    w.DrawTextBox("Nur Helvetica", plain, DT_SINGLELINE);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    EXPECT_EQ(w.GetFileImage().find("/TrueType"), std::string::npos);
}

TEST(PdfWriter, Images)
{
    QTemporaryDir dir;
    const QString rgbPng = dir.filePath("rgb.png");
    const QString palettePng = dir.filePath("palette.png");
    const QString jpeg = dir.filePath("photo.JPG");
    const QString greyJpeg = dir.filePath("grey.jpg");

    QImage rgb(4, 2, QImage::Format_RGB888);
    rgb.fill(QColor(255, 0, 0));
    ASSERT_TRUE(rgb.save(rgbPng));
    QImage pal(3, 3, QImage::Format_Indexed8);
    pal.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 128, 255)});
    pal.fill(2);
    ASSERT_TRUE(pal.save(palettePng));
    ASSERT_TRUE(rgb.save(jpeg, "JPG"));
    ASSERT_TRUE(rgb.convertToFormat(QImage::Format_Grayscale8).save(greyJpeg, "JPG"));

    CPdfWriter w;
    w.BeginDocument(595, 842);
    // Ids count from 1 in the order of the calls, which fixes both the names Im1 to Im4 and the x
    // positions 50 to 200 used below.
    const int ids[4] = {w.AddImage(rgbPng.toUtf8().constData()), w.AddImage(palettePng.toUtf8().constData()),
                        w.AddImage(jpeg.toUtf8().constData()), w.AddImage(greyJpeg.toUtf8().constData())};
    EXPECT_EQ(ids[3], 4);
    for (int id : ids)
        w.DrawImage(id, 50 * id, 10, 40, 20);
    w.ClosePage();
    ASSERT_TRUE(w.WritePdf14());
    const std::string& f = w.GetFileImage();

    // One page: R = 6; images 9..12; the 8-bit images' colour spaces 13 and 14.
    EXPECT_TRUE(Contains(f, "/XObject <<\r\n/Im1 9 0 R\r\n/Im2 10 0 R\r\n/Im3 11 0 R\r\n/Im4 12 0 R\r\n>>\r\n"));
    EXPECT_TRUE(Contains(f, "/ColorSpace <<\r\n/Cs13 13 0 R\r\n/Cs14 14 0 R\r\n>>\r\n"));
    EXPECT_TRUE(Contains(f, "9 0 obj\r\n<< /Type /XObject\r\n/Subtype /Image\r\n/Name /Im1\r\n/Width 4\r\n/Height 2\r\n"
                            "/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n/Filter /ASCII85Decode\r\n"));
    EXPECT_TRUE(Contains(f, "/Name /Im2\r\n/Width 3\r\n/Height 3\r\n/ColorSpace 13 0 R\r\n"));
    std::string jpegBytes;
    ASSERT_TRUE(ReadWholeFile(CString(jpeg.toUtf8().constData()), jpegBytes));
    // A JPEG goes into the file byte for byte under DCTDecode, without being decoded and packed
    // again, so its Length equals the size of the file on disk.
    EXPECT_TRUE(Contains(f, "/Name /Im3\r\n/Width 4\r\n/Height 2\r\n/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n"
                            "/Filter /DCTDecode\r\n/Length " + std::to_string(jpegBytes.size()) + "\r\n>>\r\nstream\r\n" +
                                jpegBytes + "\r\nendstream"));
    EXPECT_TRUE(Contains(f, "/Name /Im4\r\n/Width 4\r\n/Height 2\r\n/ColorSpace 14 0 R\r\n"));  // grey JPEG: indexed
    // The index runs to 255 whatever the picture uses, so the three colours set above are followed
    // by black entries up to 256.
    EXPECT_TRUE(Contains(f, "13 0 obj\r\n[ /Indexed /DeviceRGB 255 <000000 FFFFFF 0080FF 000000 "));
    // Entry 0 and objects 1 to 14: eight as in a plain one-page file, four images and two colour
    // spaces.
    EXPECT_TRUE(Contains(f, "xref\r\n0 15\r\n"));

    const std::string path = dir.filePath("images.pdf").toStdString();
    ASSERT_TRUE(w.SaveToFile(path.c_str()));
    const std::string png = dir.filePath("images.png").toStdString();
    // At 72 dots per inch one pixel is one point, so page coordinates from the top left serve
    // directly as pixel coordinates below.
    ASSERT_TRUE(RenderPdfPageToPng(path, 0, png, 72));
    const QImage page(QString::fromStdString(png));
    EXPECT_EQ(page.pixelColor(50 + 20, 10 + 10), QColor(255, 0, 0));     // the RGB picture
    EXPECT_EQ(page.pixelColor(100 + 20, 10 + 10), QColor(0, 128, 255));   // the palette picture
}

TEST(PdfWriter, MissingImageStopsWithAMessage)
{
    CString shown;
    // The handler takes the place of a message box, which would wait for a user, and keeps the
    // text that would have been shown.
    HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        shown = html;
        return IDOK;
    });
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.AddImage("/no/such/bild.png");
    // Refers to the missing picture by the id that the first AddImage hands out; the failure
    // itself is expected only from WritePdf14.
    w.DrawImage(1, 0, 0, 10, 10);
    w.ClosePage();
    EXPECT_FALSE(w.WritePdf14());
    // Put back before the test ends, because the handler holds a reference to the local string.
    SetHtmlMessageHandler(old);
    EXPECT_TRUE(Contains(StdStr(shown), "/no/such/bild.png"));
    // Writing stops before the cross-reference table, so the image left behind is no complete PDF.
    EXPECT_FALSE(Contains(w.GetFileImage(), "xref"));
}
