/*
 * Paints a button control as a text band with an optional image. DrawItem reads the public fields
 * and the window text afresh, so a changed field shows at the next paint. SetImagesFromBitmap only
 * fills the image list; m_imageIndex must also be 0 or more before an image appears.
 */
#include "controls/TextWnd.h"

#include "controls/BitmapX.h"
#include "controls/UiFonts.h"
#include "platform/Dc.h"
#include "platform/Menu.h"

BEGIN_MESSAGE_MAP(CTextWnd, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CTextWnd::CTextWnd() : m_textColor(GetSysColor(COLOR_WINDOWTEXT)), m_background(GetSysColor(COLOR_WINDOW)) {}

bool CTextWnd::SetImagesFromBitmap(UINT bitmapId)
{
    // The old images go first, so id 0 or a failed load leaves none behind.
    m_images.DeleteImageList();
    if (!bitmapId)
        return true;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return false;
    BITMAP info;
    bitmap.GetBitmap(&info);
    if (!m_images.Create(16, 16, (info.bmBitsPixel >= 24 ? ILC_COLOR24 : ILC_COLOR4) | ILC_MASK, 4, 4))
        return false;
    m_images.Add(&bitmap, kTransparentColor);
    return true;
}

void CTextWnd::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    CFont font;
    // A font size wins over m_bold, which only applies to the window's own font.
    if (m_fontSize >= 1) {
        CreateUiPointFont(font, m_fontSize);
        dc->SelectObject(&font);
    } else if (m_bold) {
        LOGFONT lf;
        if (CFont* own = GetFont(); own && own->GetLogFont(&lf)) {
            lf.lfWeight = FW_BOLD;
            font.CreateFontIndirect(&lf);
            dc->SelectObject(&font);
        }
    }
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, m_background);
    r.DeflateRect(m_marginX, m_marginY);
    if (m_imageIndex >= 0 && m_images.GetSafeHandle()) {
        m_images.SetBkColor(m_background);
        // The image is centred: in a height of 30 it starts 7 below the top. The text then moves
        // right by the 16 pixels plus a gap of 3.
        m_images.Draw(dc, m_imageIndex, CPoint(r.left, r.top + (r.Height() - 16) / 2), ILD_TRANSPARENT);
        r.left += 19;
    }
    const CString text = GetWindowTextString();
    if (!text.IsEmpty()) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(m_textColor);
        const UINT format = m_wordBreak ? UINT(DT_WORDBREAK | DT_NOPREFIX) : UINT(DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->DrawText(text, &r, m_format | format);
    }
    // Restoring deselects the local font before its destructor deletes it.
    dc->RestoreDC(saved);
}

void CTextWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    CMenu menu;
    if (!m_menuId || !menu.LoadMenu(m_menuId)) {
        CButton::OnContextMenu(pWnd, point);
        return;
    }
    // The chosen command goes to the top-level window, not to the direct parent.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, GetTopLevelParent());
}

void CTextWnd::PostNcDestroy()
{
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
