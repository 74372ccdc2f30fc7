/*
 * Paints a group box from its window text: DrawItem strips the tags, picks the font, draws the
 * rounded frame and sets the title over its top edge. The caption is read again at each paint, so
 * the tags in the window text decide the look each time.
 */
#include "controls/GroupButtonCtrl.h"

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(CGroupButtonCtrl, CButton)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGroupButtonCtrl::CGroupButtonCtrl()
    : m_fillColor(GetDesignColor(4)), m_titleColor(GetDesignColor(5)), m_frameColor(GetDesignColor(6)), m_font{}
{
}

void CGroupButtonCtrl::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Owner-drawn, the box would catch the clicks meant for its contents.
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void CGroupButtonCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CString text = GetWindowTextString();
    const bool bold = text.Find("<b>") >= 0;
    const bool heading = text.Find("<h1>") >= 0;
    const bool filled = text.Find("<fill>") >= 0;
    text.Replace("<b>", "");
    text.Replace("<h1>", "");
    text.Replace("<fill>", "");

    LOGFONT lf;
    // A heading ignores m_font; otherwise m_font counts once it has a height.
    if (heading)
        GetUiLogFont(&lf, GetDesignFlag(2));
    else if (m_font.lfHeight == 0)
        GetUiLogFont(&lf, 85);
    else
        lf = m_font;
    if (bold)
        lf.lfWeight = FW_BOLD;
    CFont font;
    CreateUiFontIndirect(font, lf);

    const int saved = dc->SaveDC();
    dc->SelectObject(&font);
    CPen pen(PS_SOLID, 1, m_frameColor);
    CBrush brush(m_fillColor);
    dc->SelectObject(&pen);
    if (filled)
        dc->SelectObject(&brush);
    else
        dc->SelectStockObject(HOLLOW_BRUSH);
    CRect client;
    GetClientRect(&client);
    // The frame starts at half the text height so that its line runs behind the title: 16 pixels
    // of text put it 9 below the top.
    const int top = client.top + dc->GetTextExtent(CString("A")).cy / 2 + 1;
    dc->RoundRect(client.left, top, client.right, client.bottom, 5, 5);
    if (!text.IsEmpty()) {
        CRect title(client.left + 10, client.top, client.right, client.bottom);
        // The opaque background covers the frame line behind the title.
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(m_fillColor);
        dc->SetTextColor(m_titleColor);
        dc->DrawText("  " + text + "  ", &title, DT_SINGLELINE | DT_NOPREFIX);
    }
    // Takes the local font, pen and brush out of the DC before they are destroyed.
    dc->RestoreDC(saved);
}

void CGroupButtonCtrl::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Only for objects made with new; nothing may touch a member after this.
    if (m_autoDelete)
        delete this;
}
