#include "evaluations/ColorListCtrl.h"

#include <algorithm>
#include <cmath>

#include "dialogs/DesignTable.h"
#include "dialogs/UiFonts.h"
#include "platform/Dc.h"
#include "platform/Gdi.h"

namespace {

constexpr COLORREF kSwatchColors[CColorListCtrl::kSwatches] = {
    0x50D787, 0x4E4DF0, 0xB8824D, 0x32D2FF, 0xF064E6, 0xDCD1A4, 0x3CAAFF, 0xFFFFFF, 0xC0C0C0, 0x125EC3,
    0x78FFAA, 0xAAAAFF, 0xFFAA82, 0xFF8CD2, 0x82FFFF, 0xB4C882, 0xB4E6FF, 0x2647D2, 0x828282, 0x64C8BE};

}  // namespace

CColorListCtrl::CColorListCtrl()
{
    std::copy(std::begin(kSwatchColors), std::end(kSwatchColors), std::begin(m_swatchColors));
    const double factor = std::clamp(GetScreenDpi() / 96.0, 1.0, 1.5);
    m_fontSize = std::max(90, int(std::lround(100 / factor)));
}

int CColorListCtrl::GetSwatch(int row) const
{
    const int index = int(GetItemData(row) & 0xFF);
    return index < kSwatches ? index : -1;
}

void CColorListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    if (row < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    const bool selected = dis->itemState & ODS_SELECTED;
    const COLORREF back = selected ? GetDesignColor(51) : m_rowBack;
    const COLORREF text = selected ? GetDesignColor(52) : m_rowText;
    CFont font;
    CreateUiPointFont(font, m_fontSize);
    dc->SelectObject(&font);
    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    bounds.right = std::max(bounds.right, client.right);
    dc->FillSolidRect(&bounds, back);
    dc->SetBkMode(TRANSPARENT);

    const int columns = std::max(m_columnCount, 1);
    for (int c = 0; c < columns; ++c) {
        CString cell = GetCellText(row, c);
        CRect label;
        GetSubItemRect(row, c, LVIR_LABEL, label);
        if (cell.CompareNoCase("<line>") == 0) {
            CRect first, last;
            GetSubItemRect(row, 0, LVIR_LABEL, first);
            GetSubItemRect(row, columns - 1, LVIR_LABEL, last);
            CPen dots(PS_DOT, 1, RGB(0x80, 0x80, 0x80));
            dc->SelectObject(&dots);
            const int y = (label.top + label.bottom) / 2;
            dc->MoveTo(first.left, y);
            dc->LineTo(last.right, y);
            dc->SelectStockObject(BLACK_PEN);
            continue;
        }
        LVCOLUMN column{};
        column.mask = LVCF_FMT;
        UINT align = DT_LEFT;
        if (GetColumn(c, &column))
            align = (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                    : (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                         : DT_LEFT;
        if (c == 0 && GetSwatch(row) >= 0) {
            CRect icon;
            GetItemRect(row, &icon, LVIR_ICON);
            // Without an image column the swatch takes a square in front of the text.
            if (icon.Width() < icon.Height()) {
                icon = CRect(label.left, label.top, label.left + label.Height(), label.bottom);
                label.left = icon.right;
            }
            icon.DeflateRect(2, 2);
            CBrush swatch(m_swatchColors[GetSwatch(row)]);
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectObject(&swatch);
            dc->Rectangle(&icon);
            dc->SelectStockObject(WHITE_BRUSH);
        }
        COLORREF color = text;
        if (cell.Find("<red>") >= 0) {
            cell.Replace("<red>", "");
            color = RGB(0xC0, 0, 0);
        }
        dc->SetTextColor(color);
        const CString shown = " " + cell + " ";
        dc->DrawText(shown, &label, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc->RestoreDC(saved);
}
