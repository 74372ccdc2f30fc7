#include "documents/PdfWriter.h"

#include <algorithm>
#include <fstream>

#include "foundation/FileSystem.h"
#include "platform/Dc.h"

namespace {

// Helvetica-Bold advance widths (1/1000 em) of the characters 32 to 122, in
// the Windows code page's order; 39 and 96 are the typographic quotes.
constexpr short kHelveticaBold[91] = {
    278, 333, 474, 556, 556, 889, 722, 278, 333, 333, 389, 584, 278, 333, 278, 278,  // 32..47
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,  // 48..63
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,  // 64..79
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,  // 80..95
    278, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,  // 96..111
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500,                           // 112..122
};

int CharUnits(unsigned char c)
{
    return c >= 32 && c <= 122 ? kHelveticaBold[c - 32] : 500;
}

// A string operand of a content stream: backslash and parentheses escaped.
CString EscapePdfString(const char* text)
{
    CString s(text);
    s.Replace("\\", "\\\\");
    s.Replace("(", "\\(");
    s.Replace(")", "\\)");
    return s;
}

}  // namespace

int PdfTextWidthUnits(const char* text)
{
    int sum = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p)
        sum += CharUnits(*p);
    return sum;
}

CString CPdfWriter::FormatColorComponent(int c)
{
    c = std::clamp(c, 0, 255);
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

int CPdfWriter::BeginDocument(int width, int height)
{
    m_useLibrary = 0;
    m_file.clear();
    m_content.Empty();
    m_pages.RemoveAll();
    m_imageFiles.RemoveAll();
    m_pageWidth = width;
    m_pageHeight = height;
    m_fontIndex = 0;
    m_fontSize = 10;
    m_textColor = 0;
    return 1;
}

int CPdfWriter::AddImage(const char* file)
{
    m_imageFiles.Add(CString(file));
    return m_imageFiles.GetSize();
}

bool CPdfWriter::AddFont(const char*, BOOL)
{
    return true;
}

int CPdfWriter::SetFont(int index, int size)
{
    m_fontIndex = index;
    m_fontSize = size;
    return 1;
}

int CPdfWriter::SelectFontByName(const char*, BOOL bold, int size)
{
    return SetFont(bold ? 1 : 0, size);
}

void CPdfWriter::SetTextColor(COLORREF color)
{
    m_textColor = color;
    AppendContent(ColorOperands(color) + " rg\r\n");
}

void CPdfWriter::SetLineColor(COLORREF color)
{
    AppendContent(ColorOperands(color) + " RG\r\n");
}

int CPdfWriter::TextWidth(const char* text) const
{
    return PdfTextWidthUnits(text) * m_fontSize / 1000;
}

int CPdfWriter::BreakLines(const char* text, int maxWidth, CStringArray& lines, bool wrap) const
{
    lines.RemoveAll();
    CString word, line;
    const int spaceWidth = TextWidth(" ");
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

int CPdfWriter::WriteText(const char* text, RECT& rect, UINT flags, int linkPage)
{
    CString s(text);
    int width = TextWidth(s);
    if (m_fitText || linkPage >= 0) {
        while (width > rect.right - rect.left && s.GetLength() >= 2) {
            s.Truncate(s.GetLength() - 1);
            width = TextWidth(s);
        }
    }
    int x = rect.left;
    if (flags & DT_RIGHT)
        x = std::max<int>(rect.right - width, rect.left);
    else if (flags & DT_CENTER)
        x = std::max<int>(rect.left + (rect.right - rect.left - width) / 2, rect.left);
    CString op;
    op.Format("BT\r\n/F%d %d Tf\r\n%d %d Td\r\n(%s) Tj\r\nET\r\n", m_fontIndex, m_fontSize, x, int(rect.top),
              EscapePdfString(s).GetString());
    AppendContent(op);
    return m_fontSize;
}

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

void CPdfWriter::DrawLine(BOOL, int x1, int y1, int x2, int y2)
{
    CString op;
    op.Format("%d %d m\r\n%d %d l\r\nS\r\n", x1, std::max(m_pageHeight - y1, 0), x2, std::max(m_pageHeight - y2, 0));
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
    DrawBox(left, top, right, bottom);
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
    op.Format("q\r\n%d 0 0 %d %d %d cm\r\n/Im%d Do\r\nQ\r\n", width, height, left,
              std::max(m_pageHeight - height - top, 0), id);
    AppendContent(op);
}

void CPdfWriter::DrawQrCode(int, const char*, int, int) {}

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

bool CPdfWriter::AppendPdfFile(const char*)
{
    return false;
}

bool CPdfWriter::AddWebLink(const char*, int, int, int, int)
{
    return false;
}

bool CPdfWriter::AddPageLinks()
{
    return false;
}

const CString& CPdfWriter::GetPageContent(int page) const
{
    return page >= 0 && page < m_pages.GetSize() ? m_pages[page] : m_emptyPage;
}

bool CPdfWriter::SaveToFile(const char* file) const
{
    std::ofstream out(ToFsPath(CString(file)), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(m_file.data(), std::streamsize(m_file.size()));
    out.close();
    return !out.fail();
}
