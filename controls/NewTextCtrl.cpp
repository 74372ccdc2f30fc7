/*
 * Draws a text block whose leading tags choose size, weight and alignment. DrawItem supplies the
 * control's colours and font, and for a transparent control first has the parent paint behind it;
 * DrawField is static and can serve any device context.
 */
#include "controls/NewTextCtrl.h"

#include "controls/UiFonts.h"
#include "platform/Dc.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CNewTextCtrl, CButton)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CNewTextCtrl::DrawField(CDC* dc, const char* text, COLORREF background, COLORREF textColor, UINT baseFormat,
                             const LOGFONT* font, int leftMargin, RECT rect)
{
    if (!dc)
        return;
    // RestoreDC at the end deselects the local brush, pen and font before they are destroyed.
    const int saved = dc->SaveDC();
    CBrush brush(background);
    CPen pen(PS_SOLID, 1, background);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    if (background != kTransparentBack)
        dc->Rectangle(&rect);

    LOGFONT lf;
    if (font && font->lfFaceName[0])
        lf = *font;
    else
        GetUiLogFont(&lf, 90);
    const char* p = text ? text : "";
    if (std::strncmp(p, "<big>", 5) == 0) {
        // At 96 dpi this is -13. Tags are tested once each in order, so in "<b><big>" the second
        // tag is drawn as text.
        lf.lfHeight = -MulDiv(10, dc->GetDeviceCaps(LOGPIXELSY), 72);
        p += 5;
    }
    if (std::strncmp(p, "<b>", 3) == 0) {
        lf.lfWeight = FW_BOLD;
        p += 3;
    }
    CFont made;
    CreateUiFontIndirect(made, lf);
    dc->SelectObject(&made);
    // An alignment tag replaces baseFormat entirely, DT_VCENTER included, and skips the left
    // margin.
    UINT align = baseFormat;
    if (std::strncmp(p, "<c>", 3) == 0) {
        align = DT_CENTER;
        p += 3;
    } else if (std::strncmp(p, "<r>", 3) == 0) {
        align = DT_RIGHT;
        p += 3;
    } else {
        rect.left += leftMargin;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    const CString rest(p);
    const bool oneLine = rest.Find('\n') < 0 && dc->GetTextExtent(rest).cx <= rect.right - rect.left;
    const UINT format = align | DT_NOPREFIX | (oneLine ? DT_SINGLELINE : DT_WORDBREAK);
    dc->DrawText(rest, &rect, format);
    dc->RestoreDC(saved);
}

void CNewTextCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_font.lfFaceName[0])
        GetUiLogFont(&m_font, 90);
    CRect client;
    GetClientRect(&client);
    if (m_background == kTransparentBack) {
        if (CWnd* parent = GetParent()) {
            CRect inParent = client;
            MapWindowPoints(parent, &inParent);
            // Sent rather than posted: the parent must finish before the text is drawn, and
            // inParent lives only in this block.
            parent->SendMessage(WM_PAINT_BACKGROUND, 0, reinterpret_cast<LPARAM>(&inParent));
        }
    }
    DrawField(CDC::FromHandle(dis->hDC), GetWindowTextString(), m_background, m_textColor, m_baseFormat, &m_font,
              m_leftMargin, client);
}

void CNewTextCtrl::PostNcDestroy()
{
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
