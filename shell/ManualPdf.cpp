#include "shell/ManualPdf.h"

#include "documents/PdfWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"
#include "shell/ManualText.h"

#ifndef TV_BUILD_MANUAL_DIR
#define TV_BUILD_MANUAL_DIR ""
#endif
#ifndef TV_SOURCE_RESOURCES_DIR
#define TV_SOURCE_RESOURCES_DIR ""
#endif

namespace {

constexpr int kPageWidth = 595, kPageHeight = 842;   // A4 in points
constexpr int kLeft = 64, kRight = kPageWidth - 64, kTop = 64, kBottom = kPageHeight - 64;
constexpr COLORREF kTitleColor = RGB(0x1F, 0x4E, 0x79);
constexpr COLORREF kTextColor = RGB(0x1E, 0x1E, 0x1E);

/// A line of the manual text as plain text: "[[id|text]]" becomes the text,
/// mark-up tags ("<b>", "<br>") go.
CString PlainText(const CString& line)
{
    CString out;
    for (int i = 0; i < line.GetLength(); ++i) {
        if (line.Mid(i, 2) == "[[") {
            const int close = line.Find("]]", i + 2);
            if (close > 0) {
                CString inner = line.Mid(i + 2, close - i - 2);
                const int bar = inner.Find('|');
                out += bar >= 0 ? inner.Mid(bar + 1) : inner;
                i = close + 1;
                continue;
            }
        }
        if (line[i] == '<') {
            const int close = line.Find('>', i);
            if (close > i) {
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    out.Trim();
    return out;
}

/// Lays text out from the top of a page down, starting a new page where
/// the next line would not fit.
class Layout
{
public:
    explicit Layout(CPdfWriter& w) : m_w(w) {}

    int Page() const { return m_page; }
    /// Starts the next page (the first call starts page 1).
    void NextPage()
    {
        if (m_started) {
            m_w.NewPage();
            ++m_page;
        }
        m_started = true;
        m_y = kTop;
    }
    void Gap(int points) { m_y += points; }
    /// \p text in font \p font at \p size, wrapped into the width from
    /// \p indent on; \p first is put before its first line (a bullet).
    void Paragraph(const CString& text, int font, int size, COLORREF color, int indent = 0,
                   const char* first = nullptr)
    {
        m_w.SetFont(font, size);
        m_w.SetTextColor(color);
        const int left = kLeft + indent;
        CStringArray lines;
        m_w.BreakLines(text, kRight - left, lines, true);
        const int height = size + size * 200 / 1000;
        for (int i = 0; i < lines.GetSize(); ++i) {
            if (m_y + height > kBottom)
                NextPage();
            if (i == 0 && first) {
                RECT mark{kLeft + indent - 12, m_y, kLeft + indent, m_y + height};
                m_w.DrawTextBox(first, mark, DT_SINGLELINE);
            }
            RECT r{left, m_y, kRight, m_y + height};
            m_w.DrawTextBox(lines[i], r, DT_SINGLELINE);
            m_y += height;
        }
    }

private:
    CPdfWriter& m_w;
    int m_page = 1;
    int m_y = kTop;
    bool m_started = false;
};

}  // namespace

bool WriteManualPdf(const CManualText& manual, const CString& file)
{
    if (manual.GetCount() == 0)
        return false;
    CPdfWriter w;
    w.BeginDocument(kPageWidth, kPageHeight);
    Layout layout(w);
    for (int c = 0; c < manual.GetCount(); ++c) {
        const ManualChapter& chapter = manual.GetChapter(c);
        layout.NextPage();
        w.AddOutline(chapter.title, layout.Page());
        layout.Paragraph(chapter.title, 1, 20, kTitleColor);
        layout.Gap(12);
        for (int i = 0; i < chapter.lines.GetSize(); ++i) {
            CString line = chapter.lines[i];
            line.Trim();
            if (line.IsEmpty()) {
                layout.Gap(6);
            } else if (line.Left(4) == "### ") {
                layout.Gap(6);
                layout.Paragraph(PlainText(line.Mid(4)), 1, 12, kTitleColor);
                layout.Gap(3);
            } else if (line.Left(2) == "- ") {
                layout.Paragraph(PlainText(line.Mid(2)), 0, 11, kTextColor, 16, "\x95");
            } else {
                layout.Paragraph(PlainText(line), 0, 11, kTextColor);
            }
        }
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(file);
}

CString GetManualPdfFile()
{
    const CString code = GetLanguageCode();
    CString names[2];
    names[0].Format("manual_%s.pdf", code.IsEmpty() ? "de" : code.GetString());
    names[1] = "manual_de.pdf";
    for (const CString& name : names) {
        const CString shipped = GetProgramFile("manual/" + name);
        if (FileExists(shipped))
            return shipped;
    }
    for (const CString& name : names) {
        const CString shipped = GetShippedManualPdf(name);
        if (FileExists(shipped))
            return shipped;
    }
    return CString();
}

CString GetShippedManualPdf(const char* name)
{
    // Run from the build tree, the program's files are the sources'; the
    // manual is what the build made. An installed program has its own.
    const CString built(TV_BUILD_MANUAL_DIR), source(TV_SOURCE_RESOURCES_DIR);
    if (!built.IsEmpty() && !source.IsEmpty() && GetInstallFolder() == source + "/" && RunsFromBuildTree())
        return built + "/" + name;
    return GetInstallFile("manual/" + CString(name));
}
