/*
 * Draws the items of a drop-down list from their marked-up texts and item data, and moves the
 * selection by letter keys. SetImages derives picture size and item height from the font size;
 * MeasureItem hands the height to the window and DrawItem places everything by the picture size.
 * The stored texts keep their marks, so drawing and key search each strip them from a copy.
 */
#include "controls/BitmapCombo.h"

#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Removes the tag only at the very start and reports whether it was there, so calls in a row read
// several marks one after the other.
bool TakeLeading(CString& text, const char* tag)
{
    const int n = int(std::strlen(tag));
    if (text.GetLength() < n || strncasecmp(text.GetString(), tag, size_t(n)) != 0)
        return false;
    text = text.Mid(n);
    return true;
}

int TextHeight(int size)
{
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, size);
    return tm.tmHeight;
}

}  // namespace

// A leading "<line>" stays in the result, so a separator begins with "<" and the letter keys pass
// over it.
CString GetBitmapComboPlainText(const CString& text)
{
    CString plain = text;
    plain.Replace("<b>", "");
    plain.Replace("<tab>", "");
    plain.Replace("<n>", "");
    return plain;
}

BEGIN_MESSAGE_MAP(CBitmapCombo, CComboBox)
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CBitmapCombo::CBitmapCombo() : m_imageSize(TextHeight(90)), m_itemHeight(m_imageSize * 5 / 4) {}

// The size comes from m_fontSize, so a different font size has to be set before this call. Without
// a window only the members change, and MeasureItem delivers the height later.
void CBitmapCombo::SetImages(UINT bitmapId)
{
    m_imageSize = TextHeight(m_fontSize);
    m_itemHeight = m_imageSize + DpiScale(4);
    CreateThemedImageList(m_images, bitmapId, RGB(255, 255, 255), m_imageSize);
    if (GetSafeHwnd()) {
        SetItemHeight(-1, UINT(m_itemHeight));
        SetItemHeight(0, UINT(m_itemHeight));
    }
}

void CBitmapCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemHeight = UINT(m_itemHeight);
}

void CBitmapCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An empty selection field is drawn with item number -1, which has no text to fetch.
    if (int(dis->itemID) < 0 || int(dis->itemID) >= GetCount())
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect rect(dis->rcItem);
    const bool enabled = IsWindowEnabled() != FALSE;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;

    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        COLORREF fill = RGB(255, 255, 255);
        COLORREF textColor = GetContrastTextColor(fill);
        if (!enabled) {
            fill = GetSysColor(COLOR_BTNFACE);
            textColor = RGB(120, 120, 120);
        } else if (selected) {
            fill = GetDesignColor(51);
            textColor = GetContrastTextColor(fill);
        }
        dc->FillSolidRect(&rect, fill);

        const bool hasImages = m_images.GetSafeHandle() != nullptr;
        // Item data 0x0305 means picture 5 with the caller's value 3; a number beyond the strip,
        // such as 255 with a shorter one, draws no picture.
        const int image = int(dis->itemData & 0xFF);
        if (hasImages && image < m_images.GetImageCount()) {
            const int y = m_itemHeight >= m_imageSize ? rect.top + (rect.Height() - m_imageSize) / 2 : rect.top;
            m_images.SetBkColor(CLR_NONE);
            m_images.Draw(dc, image, CPoint(rect.left + m_imageSize / 4, y), ILD_TRANSPARENT);
        }
        // For a picture size of 16 the text starts 24 pixels from the left, or 8 when there is no
        // image list.
        int textLeft = rect.left + (hasImages ? 3 * m_imageSize / 2 : m_imageSize / 2);

        CString text = GetLBText(int(dis->itemID));
        text.Replace("<n>", "");
        if (text.Find("<gray>") >= 0) {
            text.Replace("<gray>", "");
            // Disabled and selected items keep the colour chosen above, which goes with their
            // fill.
            if (enabled && !selected)
                textColor = RGB(110, 110, 110);
        }
        // The order of these checks fixes the order of the marks: "<tab><b>Konto" is indented and
        // bold, while in "<b><tab>Konto" the "<tab>" is no longer recognised.
        if (TakeLeading(text, "<tab>"))
            textLeft += m_imageSize / 2;
        const bool bold = TakeLeading(text, "<b>");
        if (TakeLeading(text, "<line>")) {
            CPen pen(PS_SOLID, 1, GetDesignColor(6));
            CGdiObject* old = dc->SelectObject(&pen);
            const int y = rect.top + rect.Height() / 2;
            dc->MoveTo(textLeft, y);
            dc->LineTo(rect.right - m_imageSize / 2, y);
            dc->SelectObject(old);
        } else {
            CFont font;
            if (bold)
                CreateUiBoldPointFont(font, m_fontSize);
            else
                CreateUiPointFont(font, m_fontSize);
            CGdiObject* old = dc->SelectObject(&font);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(textColor);
            CRect textRect(textLeft, rect.top, rect.right, rect.bottom);
            dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            // The font must leave the DC before its object ends with this block; the same holds
            // for the pen above.
            dc->SelectObject(old);
        }
    }
    if ((dis->itemAction & ODA_FOCUS) || (dis->itemState & ODS_FOCUS)) {
        CRect focus = rect;
        focus.left += m_images.GetSafeHandle() ? m_imageSize + 1 : m_imageSize / 2 - 1;
        if (dis->itemState & ODS_FOCUS)
            dc->DrawFocusRect(&focus);
    }
}

void CBitmapCombo::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The key codes of the letters equal the capital letters. Letters are not passed to the base
    // class, whose own search would see the texts with their marks.
    if (nChar < 'A' || nChar > 'Z') {
        CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const int count = GetCount();
    const int current = GetCurSel();
    // With item 2 of 5 selected the order is 3, 4, 0, 1. The current item is left out, so when no
    // other item matches, the selection stays.
    const int start = current >= 0 ? current + 1 : 1;
    const char letter = char(nChar);
    auto matches = [&](int i) {
        const CString plain = GetBitmapComboPlainText(GetLBText(i));
        return !plain.IsEmpty() && std::toupper(static_cast<unsigned char>(plain[0])) == letter;
    };
    int found = -1;
    for (int i = start; i < count && found < 0; ++i)
        if (matches(i))
            found = i;
    // Then from the top; without a selection item 0 is searched there too.
    for (int i = 0; i < (current >= 0 ? current : start) && found < 0; ++i)
        if (matches(i))
            found = i;
    if (found >= 0)
        SetCurSel(found);
}

void CBitmapCombo::OnDestroy()
{
    m_images.DeleteImageList();
    CComboBox::OnDestroy();
}

void CBitmapCombo::PostNcDestroy()
{
    // The object may go only after the base class has finished, and no member may be touched after
    // the delete. With m_autoDelete set it must have been created with new.
    CComboBox::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
