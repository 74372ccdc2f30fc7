/*
 * Shows a list whose items have a small picture in front and of which one may stand out as marked.
 * SetImages cuts a scaled bitmap strip into an image list, and DrawItem picks from it by the item
 * data. An item is painted in two parts, the picture on the window colour and the text on the
 * selection colour, so a selection does not run under the picture.
 */
#include "controls/BitmapList.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(CBitmapList, CListBox)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBitmapList::CBitmapList() : m_itemHeight(DpiScale(20)) {}

bool CBitmapList::SetImages(UINT bitmapId)
{
    CNewBitmapX bitmap;
    // A missing bitmap returns before the old image list is deleted, so the former pictures stay.
    if (!bitmap.LoadBitmap(bitmapId))
        return false;
    const int size = DpiScale(16);
    BITMAP info;
    // Read before Scale, which replaces the bitmap by one in the screen's format; the list's
    // colour depth follows the loaded bitmap.
    bitmap.GetBitmap(&info);
    // The width follows from the height: at a size of 16 a strip of 64 x 32 becomes 32 x 16, which
    // gives two pictures.
    bitmap.Scale(GetSysColor(COLOR_WINDOW), -1, size);   // edges blend into the list
    m_images.DeleteImageList();
    if (!m_images.Create(size, size, (info.bmBitsPixel >= 24 ? ILC_COLOR24 : ILC_COLOR4) | ILC_MASK, 4, 4))
        return false;
    m_images.Add(&bitmap, kTransparentColor);
    if (GetSafeHwnd())
        SetItemHeight(0, UINT(m_itemHeight));
    return true;
}

void CBitmapList::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = UINT(m_itemHeight); }

void CBitmapList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || int(dis->itemID) < 0 || int(dis->itemID) >= GetCount())
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect item(dis->rcItem);
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        // Unscaled, the picture area takes 18 pixels, the text background begins at 18, the focus
        // frame at 19 and the text at 20. These offsets have to change together.
        dc->FillSolidRect(item.left, item.top, DpiScale(18), item.Height(), window);
        const int image = int(dis->itemData);
        const int size = DpiScale(16);
        const int height = GetItemHeight(0) > 0 ? GetItemHeight(0) : item.Height();
        if (m_images.GetSafeHandle() && image >= 0)
            m_images.Draw(dc, image, CPoint(item.left, item.top + (height - size) / 2), ILD_TRANSPARENT);
        const bool selected = (dis->itemState & ODS_SELECTED) != 0;
        COLORREF text = IsWindowEnabled() ? GetSysColor(COLOR_WINDOWTEXT) : RGB(128, 128, 128);
        COLORREF back = window;
        if (selected) {
            text = GetDesignColor(52);
            back = GetDesignColor(51);
        }
        CRect textRect(item.left + DpiScale(20), item.top, item.right, item.bottom);
        dc->FillSolidRect(item.left + DpiScale(18), item.top, item.Width() - DpiScale(18), item.Height(), back);
        CString label;
        GetText(int(dis->itemID), label);
        // Declared outside the branch because the font must live until the label is drawn and the
        // old font is selected again.
        CFont bold;
        CGdiObject* old = nullptr;
        if (int(dis->itemID) == m_marked) {
            label += "*";
            LOGFONT lf;
            // Without a font to copy, the marked item still gets its "*" but is not bold.
            if (CFont* f = GetFont(); f && f->GetLogFont(&lf)) {
                lf.lfWeight = FW_BOLD;
                bold.CreateFontIndirect(&lf);
                old = dc->SelectObject(&bold);
            }
        }
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(text);
        dc->DrawText(label, &textRect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old)
            dc->SelectObject(old);
    }
    if (dis->itemAction & ODA_FOCUS) {
        CRect focus(item.left + DpiScale(19), item.top, item.right, item.bottom);
        // DrawFocusRect inverts pixels, so the call made when the focus leaves removes the frame
        // drawn when it came.
        dc->DrawFocusRect(&focus);
    }
}

void CBitmapList::OnDestroy()
{
    m_images.DeleteImageList();
    CListBox::OnDestroy();
}

void CBitmapList::PostNcDestroy()
{
    CListBox::PostNcDestroy();
    // Has to stay the last statement, since the members are gone after it; the flag suits only
    // objects created with new.
    if (m_autoDelete)
        delete this;
}
