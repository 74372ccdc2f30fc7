/*
 * Draws the rows of a list itself, on screen in DrawItem and on paper in PrintList, with colour
 * swatches, dotted separators and red cells. Both take the texts from GetCellText, the swatch from
 * GetSwatch and its colour from m_swatchColors, so a change to the tags <line> and <red> must be
 * made in both. They select local pens, brushes and fonts into the device context, and take them
 * out again before these objects are destroyed.
 */
#include "evaluations/ColorListCtrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "evaluations/PrintJob.h"
#include "platform/Dc.h"
#include "platform/Gdi.h"

namespace {

// A COLORREF is 0x00BBGGRR, with red in the low byte: 0x4E4DF0 is red 0xF0, green 0x4D, blue 0x4E.
constexpr COLORREF kSwatchColors[CColorListCtrl::kSwatches] = {
    0x50D787, 0x4E4DF0, 0xB8824D, 0x32D2FF, 0xF064E6, 0xDCD1A4, 0x3CAAFF, 0xFFFFFF, 0xC0C0C0, 0x125EC3,
    0x78FFAA, 0xAAAAFF, 0xFFAA82, 0xFF8CD2, 0x82FFFF, 0xB4C882, 0xB4E6FF, 0x2647D2, 0x828282, 0x64C8BE};

}  // namespace

// A header can send the ANSI or the Unicode form of this notification, so both lead to one
// handler. The answer 0 lets the dragging go on.
BEGIN_MESSAGE_MAP(CColorListCtrl, CNewListCtrl3)
    ON_NOTIFY(HDN_TRACKA, 0, &CColorListCtrl::OnHeaderTrack)
    ON_NOTIFY(HDN_TRACKW, 0, &CColorListCtrl::OnHeaderTrack)
END_MESSAGE_MAP()

void CColorListCtrl::OnHeaderTrack(NMHDR*, LRESULT* pResult) { *pResult = 0; }

CColorListCtrl::CColorListCtrl()
{
    std::copy(std::begin(kSwatchColors), std::end(kSwatchColors), std::begin(m_swatchColors));
    // The size shrinks as the screen resolution grows, but not below 9 points: 96 dpi gives 100,
    // 100 dpi gives 96, and 144 dpi would give 67 and is raised to 90.
    const double factor = std::clamp(GetScreenDpi() / 96.0, 1.0, 1.5);
    m_fontSize = std::max(90, int(std::lround(100 / factor)));
}

int CColorListCtrl::GetSwatch(int row) const
{
    // The higher bits of the item data are ignored: 0x0103 gives swatch 3, while 0xFF gives 255
    // and so none.
    const int index = int(GetItemData(row) & 0xFF);
    return index < kSwatches ? index : -1;
}

void CColorListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    // An item id of -1 means no row. A mere change of focus is not drawn either.
    if (row < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    // RestoreDC at the end puts the old font back while the local one still exists; a font must
    // not be destroyed while it is selected.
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
    // Fills the row up to the edge of the window, also where the columns end earlier.
    bounds.right = std::max(bounds.right, client.right);
    dc->FillSolidRect(&bounds, back);
    dc->SetBkMode(TRANSPARENT);

    const int columns = std::max(m_columnCount, 1);
    for (int c = 0; c < columns; ++c) {
        CString cell = GetCellText(row, c);
        CRect label;
        GetSubItemRect(row, c, LVIR_LABEL, label);
        if (cell.CompareNoCase("<line>") == 0) {
            // The separator spans from the first to the last column, whichever cell holds the tag.
            // The tag must be the whole text of the cell.
            CRect first, last;
            GetSubItemRect(row, 0, LVIR_LABEL, first);
            GetSubItemRect(row, columns - 1, LVIR_LABEL, last);
            CPen dots(PS_DOT, 1, RGB(0x80, 0x80, 0x80));
            dc->SelectObject(&dots);
            const int y = (label.top + label.bottom) / 2;
            dc->MoveTo(first.left, y);
            dc->LineTo(last.right, y);
            // Puts a stock pen in place of the local one, which ends with this block.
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
                // The square is as wide as the label is high, and the text then starts to the
                // right of it.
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

int CColorListCtrl::PrintList(CPrintJob& job, int left, int top, int right, int bottom)
{
    CDC* dc = job.GetDC();
    const int saved = dc->SaveDC();
    const int rows = GetItemCount(), columns = std::max(m_columnCount, 1);
    CFont font, small;
    job.CreatePointFont(font, 100, "MS Sans Serif");
    dc->SelectObject(&font);
    CSize zero = dc->GetTextExtent("0");
    // Rows are 4/3 of a digit's height apart: 20 rows at height 30 need 800 units. With less room
    // the list is printed in 8 instead of 10 points, and the digit is measured again because all
    // distances below derive from it.
    if (bottom - top < zero.cy * rows * 4 / 3) {
        job.CreatePointFont(small, 80, "MS Sans Serif");
        dc->SelectObject(&small);
        zero = dc->GetTextExtent("0");
    }
    const int w = std::max(1, int(zero.cx)), h = std::max(1, int(zero.cy));
    // Widths are measured without the tag, as the text is printed; the colour is later chosen from
    // the raw text.
    auto plain = [this](int row, int column) {
        CString text = GetCellText(row, column);
        text.Replace("<red>", "");
        return text;
    };
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (plain(r, c).CompareNoCase("<line>") != 0)
                widths[size_t(c)] = std::max(widths[size_t(c)], int(dc->GetTextExtent(plain(r, c)).cx));
    // One gap of two digit widths before each column and one after the last, matching the steps of
    // x below.
    const int spacing = (columns + 1) * 2 * w;
    int sum = 0;
    for (int width : widths)
        sum += width;
    // When the table is too wide, the first column alone gives way. With 400 units of room, h 20,
    // spacing 80 and widths 300, 120 and 80, it gets 400 - 80 - 20 - 200 = 100. It keeps at least
    // five digit widths, and longer text ends in an ellipsis.
    if (h + spacing + sum > right - left)
        widths[0] = std::max(5 * w, (right - left) - spacing - h - (sum - widths[0]));
    dc->SetBkMode(TRANSPARENT);
    for (int r = 0; r < rows; ++r) {
        // Multiplies before dividing, so that rounding does not add up over the rows: at h 31 row
        // 3 starts at 124, not at 3 * 41 = 123.
        const int y = top + r * 4 * h / 3;
        if (GetSwatch(r) >= 0) {
            CBrush swatch(m_swatchColors[GetSwatch(r)]);
            dc->SelectStockObject(BLACK_PEN);
            dc->SelectObject(&swatch);
            dc->Rectangle(left, y, left + h, y + h);
            dc->SelectStockObject(WHITE_BRUSH);
        }
        // The swatch's room is kept in rows without one too, so that the columns line up.
        int x = left + 2 * w + h;
        for (int c = 0; c < columns; ++c) {
            const CString raw = GetCellText(r, c);
            const CString text = plain(r, c);
            if (text.CompareNoCase("<line>") == 0) {
                CPen dots(PS_DOT, 1, RGB(0, 0, 0));
                dc->SelectObject(&dots);
                // Unlike on screen, the line starts at the column that holds the tag and runs to
                // the right edge.
                dc->MoveTo(x, y + h / 2);
                dc->LineTo(right, y + h / 2);
                dc->SelectStockObject(BLACK_PEN);
            } else if (!text.IsEmpty()) {
                LVCOLUMN column{};
                column.mask = LVCF_FMT;
                UINT align = DT_LEFT;
                if (GetColumn(c, &column))
                    align = (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                            : (column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                                 : DT_LEFT;
                dc->SetTextColor(raw.Find("<red>") >= 0 ? RGB(0xC0, 0, 0) : RGB(0, 0, 0));
                CRect cell(x, y, x + widths[size_t(c)], y + h);
                dc->DrawText(text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
            x += widths[size_t(c)] + 2 * w;
        }
    }
    dc->RestoreDC(saved);
    return 1;
}
