/*
 * Builds a PDF in memory from drawing calls. BeginDocument resets the state, the drawing methods
 * turn coordinates counted from the top left into PDF operators with y counted from the bottom and
 * collect them in m_content, and NewPage moves that text to m_pages. Measuring and drawing share
 * the current font and size, so measure with the font that will draw. Appended files, links,
 * outlines and the invoice are only recorded, and NeedsSecondPass tells whether there are any.
 * SaveToFile writes the bytes held in m_file.
 */
#include "documents/PdfWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <qrcodegen/qrcodegen.hpp>

#include "foundation/FileSystem.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"

namespace {

// Times-Roman and Times-Bold, 32..122 (the quote and the grave as quoteright
// and quoteleft).
constexpr short kTimesRoman[91] = {
    250, 333, 408, 500, 500, 833, 778, 333, 333, 333, 500, 564, 250, 333, 250, 278,  // 32..47
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444,  // 48..63
    921, 722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722,  // 64..79
    556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333, 278, 333, 469, 500,  // 80..95
    333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,  // 96..111
    500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444,                           // 112..122
};
constexpr short kTimesBold[91] = {
    250, 333, 555, 500, 500, 1000, 833, 333, 333, 333, 500, 570, 250, 333, 250, 278,  // 32..47
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500,   // 48..63
    930, 722, 667, 722, 722, 667, 611, 778, 778, 389, 500, 778, 667, 944, 722, 778,   // 64..79
    611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667, 333, 278, 333, 581, 500,  // 80..95
    333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556, 278, 833, 556, 500,   // 96..111
    556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444,                            // 112..122
};

/// Width of \p c in font \p font (see CPdfWriter::kFontNames). Both
/// Helvetica faces are measured with the bold widths, as the print layout
/// always has been; every Courier letter is 600 wide.
int CharUnits(unsigned char c, int font)
{
    if (font >= 4)
        return 600;
    if (c < 32 || c > 122)
        return 500;
    return font == 2 ? kTimesRoman[c - 32] : font == 3 ? kTimesBold[c - 32] : HelveticaBoldUnits(c);
}

// The regular standard font of the lower-case face \p name: Helvetica (0),
// Times (2), Courier (4); -1 for a face that is none of them.
int StandardFontOf(const CString& name)
{
    if (name.IsEmpty() || name == "helvetica" || name == "arial")
        return 0;
    if (name == "times new roman" || name == "times" || name == "timesroman")
        return 2;
    if (name == "courier new" || name == "courier")
        return 4;
    return -1;
}

// A string operand of a content stream: backslash and parentheses escaped.
CString EscapePdfString(const char* text)
{
    CString s(text);
    // The backslash goes first; done last, it would double the ones just put before the
    // parentheses.
    s.Replace("\\", "\\\\");
    s.Replace("(", "\\(");
    s.Replace(")", "\\)");
    return s;
}

}  // namespace

// Rounds to thousandths and drops trailing zeros, with a point in every locale: 2.5 becomes 2500,
// then 2 and .500, then 2.5. A value like -0.0004 rounds to 0 and gets no minus sign.
CString PdfNumber(double v)
{
    long long t = std::llround(v * 1000);
    CString s;
    if (t < 0) {
        s = "-";
        t = -t;
    }
    CString digits;
    digits.Format("%lld", t / 1000);
    s += digits;
    if (int frac = int(t % 1000); frac != 0) {
        digits.Format(".%03d", frac);
        while (digits.Right(1) == "0")
            digits.Truncate(digits.GetLength() - 1);
        s += digits;
    }
    return s;
}

CString CPdfWriter::FormatColorComponent(int c)
{
    c = std::clamp(c, 0, 255);
    // Rounds to hundredths in integers: 128 gives (5 + 500) / 10 = 50, so 0.50, and 255 gives (5 +
    // 996) / 10 = 100, so 1.00.
    const int hundredths = (5 + c * 1000 / 256) / 10;
    CString s;
    s.Format("%d.%02d", hundredths / 100, hundredths % 100);  // locale-free "%.2lf"
    return s;
}

CString CPdfWriter::ColorOperands(COLORREF color) const
{
    return FormatColorComponent(GetRValue(color)) + " " + FormatColorComponent(GetGValue(color)) + " " +
           FormatColorComponent(GetBValue(color));
}

// Loaded TrueType fonts and the list of missing faces outlive the document, so fonts are not read
// again; only their used flags are reset. m_fitText also keeps its value.
int CPdfWriter::BeginDocument(int width, int height)
{
    m_useLibrary = 0;
    m_file.clear();
    m_content.Empty();
    m_pages.RemoveAll();
    m_imageFiles.RemoveAll();
    m_appends.clear();
    m_appendRefused = false;
    m_links.clear();
    m_outlines.clear();
    m_invoiceXml.clear();
    m_invoiceName.Empty();
    m_invoiceKind = 0;
    m_pdfAProblems.RemoveAll();
    m_pageWidth = width;
    m_pageHeight = height;
    m_fontIndex = 0;
    m_fontSize = 10;
    m_textColor = 0;
    m_usedFonts = 0;
    for (PdfTrueTypeFont& font : m_trueType)
        font.used = false;
    return 1;
}

// The file is only noted here, not opened. The returned id counts from 1 and is the number
// DrawImage writes after /Im.
int CPdfWriter::AddImage(const char* file)
{
    m_imageFiles.Add(CString(file));
    return m_imageFiles.GetSize();
}

bool CPdfWriter::AddFont(const char* face, BOOL bold)
{
    CString name(face ? face : "");
    name.Trim();
    name.MakeLower();
    if (StandardFontOf(name) < 0)
        FindTrueTypeFont(name, bold != FALSE);
    return true;
}

// Returns the place in m_trueType, or -1. New fonts go to the end, so an index handed out earlier,
// and an m_fontIndex made from it, stays valid. Faces are compared exactly, so pass them in lower
// case.
int CPdfWriter::FindTrueTypeFont(const char* face, bool bold, int codePage)
{
    const std::string key = std::string(face) + (bold ? "|1|" : "|0|") + std::to_string(codePage);
    for (size_t k = 0; k < m_trueType.size(); ++k)
        if (m_trueType[k].face == face && m_trueType[k].bold == bold && m_trueType[k].codePage == codePage)
            return int(k);
    if (std::find(m_missingFaces.begin(), m_missingFaces.end(), key) != m_missingFaces.end())
        return -1;
    PdfTrueTypeFont font;
    if (!LoadPdfTrueTypeFont(face, bold, font, codePage) || font.codePage != codePage) {
        // Failures are remembered too, so a missing face used for many texts is looked for once.
        m_missingFaces.push_back(key);
        return -1;
    }
    m_trueType.push_back(std::move(font));
    return int(m_trueType.size()) - 1;
}

int CPdfWriter::SetFont(int index, int size)
{
    m_fontIndex = std::clamp(index, 0, kFontCount - 1);
    m_usedFonts |= 1u << m_fontIndex;
    m_fontSize = size;
    return 1;
}

int CPdfWriter::SelectFontByName(const char* face, BOOL bold, int size)
{
    std::string raw(face ? face : "");
    int codePage = 1252;
    m_codePageValue = 2;
    if (const int standard = SplitCodePageFace(raw, codePage, &m_codePageValue); standard >= 0) {
        // The standard fonts hold no Greek or Cyrillic letters: a face of
        // another code page is drawn with the metric-compatible Liberation
        // font, its bytes read in that code page.
        static constexpr const char* kLiberation[] = {"liberation sans", "", "liberation serif", "",
                                                      "liberation mono"};
        // The index from SplitCodePageFace picks the family by the numbers StandardFontOf uses.
        // When the font cannot be loaded, the code goes on below with the usual fonts.
        if (const int k = FindTrueTypeFont(kLiberation[standard], bold != FALSE, codePage); k >= 0) {
            m_fontIndex = kFontCount + k;
            m_fontSize = size;
            return 1;
        }
    }
    CString name(raw.c_str());
    name.Trim();
    name.MakeLower();
    int regular = StandardFontOf(name);
    if (regular < 0) {
        if (const int k = FindTrueTypeFont(name, bold != FALSE); k >= 0) {
            m_fontIndex = kFontCount + k;
            m_fontSize = size;
            return 1;
        }
        regular = 0;   // a face the system does not have: Helvetica
    }
    // Bold is the next index: bold Times New Roman gives 2 + 1 = 3.
    return SetFont(regular + (bold ? 1 : 0), size);
}

void CPdfWriter::SetTextColor(COLORREF color)
{
    // Kept because FillBox changes the same fill colour and has to put this one back.
    m_textColor = color;
    AppendContent(ColorOperands(color) + " rg\r\n");
}

void CPdfWriter::SetLineColor(COLORREF color)
{
    AppendContent(ColorOperands(color) + " RG\r\n");
}

int CPdfWriter::CharWidth(unsigned char c) const
{
    if (m_fontIndex >= kFontCount)
        return PdfTrueTypeWidth(m_trueType[size_t(m_fontIndex - kFontCount)], c);
    return CharUnits(c, m_fontIndex);
}

int CPdfWriter::TextWidth(const char* text) const
{
    int sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
        sum += CharWidth(*p);
    // Divides once for the whole string: five Courier letters at size 9 give 3000 * 9 / 1000 = 27,
    // while rounding each letter down would give 25.
    return sum * m_fontSize / 1000;
}

// Splits at blanks and line feeds, drops carriage returns and treats the end of the text as one
// more blank, so the last word is placed too. A blank line between two line feeds is kept, a
// trailing line feed adds none, and an empty text gives no lines.
int CPdfWriter::BreakLines(const char* text, int maxWidth, CStringArray& lines, bool wrap) const
{
    lines.RemoveAll();
    CString word, line;
    const int spaceWidth = TextWidth(" ");
    // In Courier 10 with maxWidth 60, hello needs 0 + 30 + 6 and fits; world then needs 30 + 30 +
    // 6 = 66 and starts a new line.
    auto fits = [&] { return !wrap || TextWidth(line) + TextWidth(word) + spaceWidth <= maxWidth; };
    auto append = [&] {
        if (!line.IsEmpty())
            line += ' ';
        line += word;
    };
    const char* p = text ? text : "";
    for (;; ++p) {
        const char c = *p;
        if (c == '\0' || c == ' ') {
            if (fits()) {
                append();
            } else {
                lines.Add(line);
                line = word;
            }
            word.Empty();
            if (c == '\0')
                break;
        } else if (c == '\n') {
            if (fits()) {
                append();
                lines.Add(line);
            } else {
                lines.Add(line);
                lines.Add(word);
            }
            line.Empty();
            word.Empty();
        } else if (c != '\r') {
            word += c;
        }
    }
    if (!line.IsEmpty())
        lines.Add(line);
    return lines.GetSize();
}

// Expects rect in PDF coordinates with the baseline in rect.top, as DrawTextBox passes it.
int CPdfWriter::WriteText(const char* text, RECT& rect, UINT flags, int linkPage)
{
    CString s(text);
    int width = TextWidth(s);
    // Text is shortened only in these two cases, and at least one character stays.
    if (m_fitText || linkPage >= 0) {
        while (width > rect.right - rect.left && s.GetLength() >= 2) {
            s.Truncate(s.GetLength() - 1);
            width = TextWidth(s);
        }
    }
    // Text wider than the rectangle starts at its left edge whatever the alignment. Between 100
    // and 200, a width of 40 starts at 160 for right and 130 for centred.
    int x = rect.left;
    if (flags & DT_RIGHT)
        x = std::max<int>(rect.right - width, rect.left);
    else if (flags & DT_CENTER)
        x = std::max<int>(rect.left + (rect.right - rect.left - width) / 2, rect.left);
    if (m_fontIndex >= kFontCount)
        m_trueType[size_t(m_fontIndex - kFontCount)].used = true;
    else
        m_usedFonts |= 1u << m_fontIndex;
    CString op;
    op.Format("BT\r\n/F%d %d Tf\r\n%d %d Td\r\n(%s) Tj\r\nET\r\n", m_fontIndex, m_fontSize, x, int(rect.top),
              EscapePdfString(s).GetString());
    AppendContent(op);
    return m_fontSize;
}

// Overwrites the caller's rect, even for DT_CALCRECT: afterwards top holds the lower edge and
// bottom the upper one, counted from the page's foot, so fill it anew before each call. On a page
// 842 high, 100 and 120 become 722 and 742.
int CPdfWriter::DrawTextBox(const char* text, RECT& rect, UINT flags, int linkPage)
{
    const int lower = m_pageHeight - rect.bottom;
    int upper = m_pageHeight - rect.top;
    rect.top = lower;
    rect.bottom = upper;
    const int size = m_fontSize;

    if (flags & DT_SINGLELINE) {
        if (flags & DT_CALCRECT) {
            rect.right = rect.left + TextWidth(text);
            return size;
        }
        if (flags & DT_VCENTER) {
            // With edges 722 and 742 and size 10 the space is 10, so upper drops to 737 and the
            // baseline is at 727.
            const int space = (upper - size) - lower;
            if (space > 1)
                upper -= space / 2;
        }
        RECT line{rect.left, upper - size, rect.right, upper};
        return WriteText(text, line, flags, linkPage);
    }

    CStringArray lines;
    int count = BreakLines(text, rect.right - rect.left, lines, (flags & DT_WORDBREAK) != 0);
    int lineHeight = size + size * 200 / 1000;
    // Fitting limits the lines to the box height but keeps at least one; the minimum of 1 protects
    // the division when the size is 0.
    if (m_fitText) {
        lineHeight = std::max(lineHeight, 1);
        count = std::min(count, (upper - lower) / lineHeight);
        if (count <= 0) {
            count = 1;
            if (lines.IsEmpty())
                lines.Add(CString());
        }
    }
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, TextWidth(lines[i]));
        rect.right = rect.left + widest;
        return lineHeight * count;
    }
    for (int i = 0; i < count; ++i) {
        RECT line{rect.left, upper - size - i * lineHeight, rect.right, upper};
        WriteText(lines[i], line, flags, -1);
    }
    return lineHeight * count;
}

// End points below the page are pulled to its lower edge. The dashed form resets cap and pattern
// after the stroke, so later lines stay solid.
void CPdfWriter::DrawLine(BOOL dashed, int x1, int y1, int x2, int y2)
{
    CString op;
    op.Format("%d %d m\r\n%d %d l\r\n", x1, std::max(m_pageHeight - y1, 0), x2, std::max(m_pageHeight - y2, 0));
    // Round caps on zero-length dashes make dots.
    if (dashed)
        op = "1 J\r\n[0 2.5] 0 d\r\n" + op + "S\r\n0 J\r\n[] 0 d\r\n";
    else
        op += "S\r\n";
    AppendContent(op);
}

void CPdfWriter::DrawBox(int left, int top, int right, int bottom)
{
    CString op;
    op.Format("%d %d %d %d re\r\nS\r\n", left, m_pageHeight - bottom, right - left, bottom - top);
    AppendContent(op);
}

void CPdfWriter::DrawRoundedBox(int left, int top, int right, int bottom)
{
    const double x0 = left, x1 = right, y0 = m_pageHeight - bottom, y1 = m_pageHeight - top;
    // The radius shrinks with the box: 6 points high gives 3. An empty or reversed box gives 0 or
    // less and goes to DrawBox.
    const double r = std::min({5.0, (x1 - x0) / 2, (y1 - y0) / 2});
    if (r <= 0) {
        DrawBox(left, top, right, bottom);
        return;
    }
    const double k = r * 0.5523;   // Bezier handle of a quarter circle
    auto pt = [](double x, double y) { return PdfNumber(x) + " " + PdfNumber(y) + " "; };
    auto curve = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        return pt(ax, ay) + pt(bx, by) + pt(cx, cy) + "c\r\n";
    };
    CString op = pt(x0 + r, y0) + "m\r\n" + pt(x1 - r, y0) + "l\r\n" +
                 curve(x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r) + pt(x1, y1 - r) + "l\r\n" +
                 curve(x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1) + pt(x0 + r, y1) + "l\r\n" +
                 curve(x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r) + pt(x0, y0 + r) + "l\r\n" +
                 curve(x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0) + "S\r\n";
    AppendContent(op);
}

void CPdfWriter::FillBox(COLORREF color, int left, int top, int right, int bottom)
{
    CString op;
    op.Format("%s rg\r\n%d %d %d %d re\r\nf\r\n%s rg\r\n", ColorOperands(color).GetString(), left,
              m_pageHeight - bottom, right - left, bottom - top, ColorOperands(m_textColor).GetString());
    AppendContent(op);
}

void CPdfWriter::DrawImage(int id, int left, int top, int width, int height)
{
    CString op;
    // The cm operator scales the unit square to the image; q and Q keep that scaling away from
    // later operators.
    op.Format("q\r\n%d 0 0 %d %d %d cm\r\n/Im%d Do\r\nQ\r\n", width, height, left,
              std::max(m_pageHeight - height - top, 0), id);
    AppendContent(op);
}

void CPdfWriter::DrawQrCode(int size, const char* text, int left, int top)
{
    if (!text || !*text || size <= 0)
        return;
    try {
        const auto qr = qrcodegen::QrCode::encodeText(Cp1252ToUtf8(text).c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int n = qr.getSize();
        const double module = double(size) / n;
        const double upper = m_pageHeight - top;
        CString op = "q\r\n0 0 0 rg\r\n";
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                if (!qr.getModule(x, y))
                    continue;
                // Row 0 is the top row, so y is measured down from upper: 21 modules at size 42
                // are 2 points each, and row 0 has its lower edge 2 below upper.
                op += PdfNumber(left + x * module) + " " + PdfNumber(upper - (y + 1) * module) + " " +
                      PdfNumber(module) + " " + PdfNumber(module) + " re\r\n";
            }
        }
        op += "f\r\nQ\r\n";
        AppendContent(op);
    } catch (const std::exception&) {
        // qrcodegen::data_too_long: the text does not fit a QR code.
    }
}

// A page without content is not stored, so calling this or ClosePage twice adds no blank page.
void CPdfWriter::NewPage()
{
    if (m_content.IsEmpty())
        return;
    m_pages.Add(m_content);
    m_content.Empty();
}

void CPdfWriter::ClosePage()
{
    NewPage();
}

// Zero pages and a negative count both fail, but only the negative one sets m_appendRefused, which
// stays set until BeginDocument.
bool CPdfWriter::AppendPdfFile(const char* file)
{
    const int pages = CountPdfFilePages(file);
    m_appendRefused = m_appendRefused || pages < 0;
    if (pages <= 0)
        return false;
    // The open page must be stored first so that before counts it: two stored pages and an open
    // one give 3.
    ClosePage();
    Append append;
    append.file = file;
    append.before = m_pages.GetSize();
    append.pages = pages;
    m_appends.push_back(append);
    return true;
}

// Applies to the file appended last. Check the result of AppendPdfFile first: after a refusal the
// caption would go to the file before it.
bool CPdfWriter::SetAppendCaption(const char* caption, int size, COLORREF frame, int penWidth)
{
    if (m_appends.empty())
        return false;
    Append& last = m_appends.back();
    last.caption = caption;
    last.size = size;
    last.frame = frame;
    last.penWidth = penWidth;
    return true;
}

bool CPdfWriter::AddWebLink(const char* address, int left, int top, int width, int height)
{
    if (!address || !*address || width <= 0 || height <= 0)
        return false;
    // The number of stored pages is the index, from 0, of the page being written, so add its links
    // before NewPage.
    m_links.push_back(Link{m_pages.GetSize(), CString(address), left, top, width, height});
    return true;
}

void CPdfWriter::AddOutline(const char* title, int page)
{
    m_outlines.push_back(Outline{CString(title), page});
}

// The source is a file name when it ends in .xml, otherwise the XML itself. Looking for an angle
// bracket is no validation. The members change only on success, so a failed call keeps the earlier
// invoice.
bool CPdfWriter::AttachEInvoice(const char* source, int kind)
{
    const CString src(source);
    std::string xml;
    if (src.GetLength() >= 4 && src.Right(4).CompareNoCase(".xml") == 0) {
        if (!ReadWholeFile(src, xml))
            return false;
    } else {
        xml = src.GetString();
    }
    if (xml.find('<') == std::string::npos)
        return false;
    m_invoiceXml = std::move(xml);
    m_invoiceKind = kind;
    m_invoiceName = kind == 0 ? "zugferd-invoice.xml" : kind == 2 ? "xrechnung.xml" : "factur-x.xml";
    return true;
}

// The page still open is not counted; close it first.
int CPdfWriter::GetTotalPageCount() const
{
    int n = m_pages.GetSize();
    for (const Append& a : m_appends)
        n += a.pages;
    return n;
}

bool CPdfWriter::NeedsSecondPass() const
{
    return !m_appends.empty() || !m_links.empty() || !m_outlines.empty() || !m_invoiceXml.empty();
}

bool CPdfWriter::AddPageLinks()
{
    return false;
}

const CString& CPdfWriter::GetPageContent(int page) const
{
    return page >= 0 && page < m_pages.GetSize() ? m_pages[page] : m_emptyPage;
}

// Binary mode keeps the bytes unchanged, which the byte offsets inside a PDF need. Closing before
// the check also catches errors of the last flush. An existing file is emptied at opening, so a
// failed write does not leave the old one.
bool CPdfWriter::SaveToFile(const char* file) const
{
    std::ofstream out(ToFsPath(CString(file)), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(m_file.data(), std::streamsize(m_file.size()));
    out.close();
    return !out.fail();
}

// Searches the first 4096 bytes without regard to case and returns the kind numbers AttachEInvoice
// takes. The word xrechnung is tested first and wins when both occur; 0 also stands for an
// unreadable file.
int GuessEInvoiceKind(const char* file)
{
    std::string xml;
    if (!ReadWholeFile(CString(file), xml))
        return 0;
    CString text(xml.substr(0, 4096).c_str());
    text.MakeLower();
    if (text.Find("xrechnung") >= 0)
        return 2;
    if (text.Find("factur-x") >= 0)
        return 1;
    return 0;
}
