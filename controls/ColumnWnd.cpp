#include "controls/ColumnWnd.h"

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstring>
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
    TakePrefix(text, "<red>");
    TakePrefix(text, "<green>");
    if (text.IsEmpty())
        return 0;
    CFont* old = dc.SelectObject(&font);
    const int width = int(dc.GetTextExtent(text).cx);
    dc.SelectObject(old);
    return width + 2 * margin + 1;
}

void CColumnWnd::SetColumnCount(int count)
{
    m_columnCount = std::clamp(count, 0, kMaxColumns);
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
            if (TakePrefix(text, "<red>"))
                dc->SetTextColor(RGB(192, 0, 0));
            if (TakePrefix(text, "<green>"))
                dc->SetTextColor(RGB(0, 120, 0));
            if (!text.IsEmpty())
                dc->DrawText(text, &cell, m_formats[i] | DT_VCENTER | DT_SINGLELINE);
            dc->SetTextColor(m_textColor);
        }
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
