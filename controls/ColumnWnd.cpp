/*
 * Paints a bar of text cells, one for each column, in an owner-drawn button, with a line along its
 * top or bottom edge. Prefixes in a text choose font and colour, and a newline starts another line
 * in the cell. The owner can size the columns with GetTextWidth and the bar with GetLineCount and
 * GetHeightForLines. GetTextWidth repeats DrawItem's order of prefixes and fonts, so a change to
 * one is needed in the other too.
 */
#include "controls/ColumnWnd.h"

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>
#include <strings.h>

BEGIN_MESSAGE_MAP(CColumnWnd, CButton)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

/// Removes \p prefix (without case) from the front of \p text; true when it was there.
bool TakePrefix(CString& text, const char* prefix)
{
    const int n = int(std::strlen(prefix));
    if (text.GetLength() < n || strncasecmp(text.GetString(), prefix, size_t(n)) != 0)
        return false;
    text = text.Mid(n);
    return true;
}

/// The lines of a cell's text (split at "\n"); one line for a text without.
std::vector<CString> Lines(const CString& text)
{
    // There is at least one line, and empty ones count: a text that ends in a newline gets an
    // empty last line.
    std::vector<CString> lines;
    int start = 0;
    for (int end = text.Find('\n'); end >= 0; end = text.Find('\n', start)) {
        lines.push_back(text.Mid(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.Mid(start));
    return lines;
}

/// Takes the colour prefixes off the front of \p line; the colour they set,
/// \p normal without one.
COLORREF TakeColour(CString& line, COLORREF normal)
{
    COLORREF colour = normal;
    // Red is looked for before green: a line with red and then green loses both prefixes and comes
    // out green, while after green a red prefix stays in the text.
    if (TakePrefix(line, "<red>"))
        colour = RGB(192, 0, 0);
    if (TakePrefix(line, "<green>"))
        colour = RGB(0, 120, 0);
    return colour;
}

}  // namespace

CColumnWnd::CColumnWnd()
    : m_background(GetDesignColor(36)), m_textColor(GetDesignColor(38)), m_lineColor(GetDesignColor(37))
{
}

CString CColumnWnd::GetColumnText(int index) const
{
    return index >= 0 && index < kMaxColumns ? m_texts[index] : CString();
}

int CColumnWnd::GetTextWidth(int index) const
{
    if (index < 0 || index >= kMaxColumns || m_texts[index].IsEmpty())
        return 0;
    CClientDC dc(GetSafeHwnd() ? const_cast<CColumnWnd*>(this) : nullptr);
    const int margin = dc.GetTextExtent(CString("a")).cx;
    // The fonts and prefixes as DrawItem takes them.
    CString text = m_texts[index];
    // The big prefix has to come before the bold one; behind it, it stays in the text. The h1 mark
    // is found anywhere and beats bold, and its own size replaces the big one.
    const bool isBig = TakePrefix(text, "<big>");
    const int size = isBig ? m_bigFontSize : m_fontSize;
    CFont font;
    if (text.Find("<h1>") >= 0) {
        text.Replace("<h1>", "");
        CreateUiPointFont(font, m_headFontSize, nullptr, &dc);
    } else if (TakePrefix(text, "<b>")) {
        CreateUiBoldPointFont(font, size, nullptr, &dc);
    } else {
        CreateUiPointFont(font, size, nullptr, &dc);
    }
    CFont* old = dc.SelectObject(&font);
    int width = 0;
    for (CString& line : Lines(text)) {
        TakeColour(line, 0);
        if (!line.IsEmpty())
            width = std::max(width, int(dc.GetTextExtent(line).cx));
    }
    dc.SelectObject(old);
    // DrawItem takes one margin off each side, so both are added here with one spare pixel: a text
    // of 60 and a margin of 6 give 73. A column with nothing to show gets 0.
    return width > 0 ? width + 2 * margin + 1 : 0;
}

int CColumnWnd::GetLineCount() const
{
    int lines = 1;
    for (int i = 0; i < m_columnCount && i < kMaxColumns; ++i) {
        const std::string_view text = m_texts[i].view();
        lines = std::max(lines, 1 + int(std::count(text.begin(), text.end(), '\n')));
    }
    return lines;
}

int CColumnWnd::GetHeightForLines(int lines) const
{
    CClientDC dc(GetSafeHwnd() ? const_cast<CColumnWnd*>(this) : nullptr);
    CFont font;
    CreateUiPointFont(font, m_fontSize, nullptr, &dc);
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    const int line = int(tm.tmHeight + tm.tmExternalLeading);
    // One line more than asked for leaves about half a line free above and below the centred
    // block: 2 lines of 15 give 45.
    return std::max(1, lines) * line + line;
}

void CColumnWnd::SetColumnCount(int count)
{
    m_columnCount = std::clamp(count, 0, kMaxColumns);
    // The old texts go too, so the count has to be set before the texts.
    for (CString& text : m_texts)
        text.Empty();
}

void CColumnWnd::SetCaptionFromString()
{
    CString caption;
    LoadStringTranslated(caption, 513);
    m_texts[0] = caption;
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

BOOL CColumnWnd::PlaceUnder(CWnd* list)
{
    CWnd* parent = GetParent();
    if (!list || !parent || !GetSafeHwnd())
        return TRUE;
    CRect listRect, own;
    list->GetWindowRect(&listRect);
    parent->ScreenToClient(&listRect);
    // Only the height of own is used, so it can stay in screen coordinates; listRect needs the
    // parent's, as SetWindowPos takes those for a child window.
    GetWindowRect(&own);
    SetWindowPos(nullptr, listRect.left, listRect.bottom, listRect.Width(), own.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
    return TRUE;
}

void CColumnWnd::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);

    CFont normal, big, head, bold, bigBold;
    CreateUiPointFont(normal, m_fontSize, nullptr, dc);
    CreateUiPointFont(big, m_bigFontSize, nullptr, dc);
    CreateUiPointFont(head, m_headFontSize, nullptr, dc);
    CreateUiBoldPointFont(bold, m_fontSize, nullptr, dc);
    CreateUiBoldPointFont(bigBold, m_bigFontSize, nullptr, dc);

    if (m_columnCount > 0) {
        const int margin = dc->GetTextExtent(CString("a")).cx;
        const int saved = dc->SaveDC();
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(m_textColor);
        int x = client.left;
        for (int i = 0; i < m_columnCount && i < kMaxColumns; ++i) {
            const int right = x + m_widths[i];
            CRect cell(x + margin - m_scrollOffset, client.top, right - margin - m_scrollOffset, client.bottom);
            // Moved on before the test, so that columns scrolled out of view still take up their
            // place. With widths 100 and 80, margin 5 and scroll offset 30, column 1 starts at 101
            // and its cell runs from 76 to 146.
            x = right + 1;
            if (cell.right <= client.left || cell.left >= client.right)
                continue;   // scrolled out of view
            CString text = m_texts[i];
            const bool isBig = TakePrefix(text, "<big>");
            if (text.Find("<h1>") >= 0) {
                text.Replace("<h1>", "");
                dc->SelectObject(&head);
            } else if (TakePrefix(text, "<b>")) {
                dc->SelectObject(isBig ? &bigBold : &bold);
            } else {
                dc->SelectObject(isBig ? &big : &normal);
            }
            // Line under line, the block in the middle of the bar.
            const std::vector<CString> lines = Lines(text);
            TEXTMETRIC tm;
            dc->GetTextMetrics(&tm);
            const int height = int(tm.tmHeight + tm.tmExternalLeading);
            // In a cell 60 high, two lines of 15 start 15 below the top; a block taller than the
            // cell starts above it.
            int y = cell.top + (cell.Height() - height * int(lines.size())) / 2;
            for (CString line : lines) {
                dc->SetTextColor(TakeColour(line, m_textColor));
                CRect row = lines.size() == 1 ? cell : CRect(cell.left, y, cell.right, y + height);
                if (!line.IsEmpty())
                    dc->DrawText(line, &row, m_formats[i] | DT_VCENTER | DT_SINGLELINE);
                y += height;
            }
            dc->SetTextColor(m_textColor);
        }
        // Takes the cell fonts out of the context before they are destroyed at the end of the
        // method.
        dc->RestoreDC(saved);
    }

    CPen pen(PS_SOLID, 1, m_lineColor);
    CPen* old = dc->SelectObject(&pen);
    const int y = m_lineAtBottom ? client.bottom - 1 : client.top;
    dc->MoveTo(client.left, y);
    dc->LineTo(client.right + 1, y);
    dc->SelectObject(old);
}

void CColumnWnd::PostNcDestroy()
{
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
