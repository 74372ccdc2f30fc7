/*
 * Draws the rows of a report list in the list font size, with symbols scaled to match, and tests
 * clicks against its own check square. DrawItem first has PrepareDrawing supply the check images
 * and BuildSymbolLists the symbols, then works through the columns from left to right, reading the
 * same kind of text marks as the base class. The symbols exist twice, once for the normal and once
 * for the highlighted background. A click that misses the check square is passed on to the base
 * class.
 */
#include "controls/NewListCtrl5.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "controls/UiFonts.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstdlib>

// The base handlers are not virtual, so the messages are named again here to reach this class's
// versions. The rest, such as the header's end-of-drag notice, is found in the base map.
BEGIN_MESSAGE_MAP(CNewListCtrl5, CNewListCtrl3)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

UINT AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

/// A strip stretched to \p size pixels per symbol over \p background; the
/// transparent parts keep the mask colour.
bool MakeSymbolList(CImageList& list, CNewBitmapX& strip, int cell, int count, int size, COLORREF background)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    if (!target.CreateCompatibleBitmap(&dc, count * size, size))
        return false;
    CBitmap* old = dc.SelectObject(&target);
    const CRect all(0, 0, count * size, size);
    // Whatever is not drawn over keeps the mask colour and becomes transparent in the image list.
    dc.FillSolidRect(&all, kTransparentColor);
    for (int i = 0; i < count; ++i) {
        CNewBitmapX one;
        // A symbol that cannot be copied leaves an empty place, so the ones after it keep their
        // index.
        if (!strip.CopyRegion(one, i * cell, 0, (i + 1) * cell, cell, 0, 0))
            continue;
        one.StretchInto(&dc, background, CRect(i * size, 0, (i + 1) * size, size));
    }
    // A bitmap must not be selected into a device context while it is added to an image list.
    dc.SelectObject(old);
    return list.Create(size, size, ILC_COLOR24 | ILC_MASK, count, 1) && list.Add(&target, kTransparentColor) >= 0;
}

}  // namespace

// An id of 0 means that there is no strip of that size; with both 0, no symbols are built and rows
// leave no room for them.
CNewListCtrl5::CNewListCtrl5()
    : m_bitmap16(UINT(GetDesignId(3))), m_bitmap32(UINT(GetDesignId(8))), m_blue(GetDesignColor(67))
{
}

CNewListCtrl5::~CNewListCtrl5() = default;

// Once m_symbols exists this returns at once, so the symbol size stays as first chosen. After a
// failed load the next paint tries again.
void CNewListCtrl5::BuildSymbolLists()
{
    if (m_symbols.GetSafeHandle() || (m_bitmap16 == 0 && m_bitmap32 == 0))
        return;
    const int fontSize = CNewListCtrl6::GetListFontSize();
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, fontSize);
    // The font size sets the least symbol size and taller text raises it: at 100 the least is 20,
    // so a text height of 18 gives 20 and one of 23 gives 23.
    m_symbolSize = std::max(fontSize <= 90 ? 16 : fontSize <= 100 ? 20 : 24, int(tm.tmHeight));
    // The 16 pixel strip is used when no scaling is needed and there is no 32 pixel strip, which
    // otherwise goes first.
    const bool small = m_symbolSize == 16 && m_bitmap32 == 0 && m_bitmap16 != 0;
    const UINT id = small ? m_bitmap16 : m_bitmap32;
    int cell = small ? 16 : 32;
    CNewBitmapX strip;
    if (!strip.LoadBitmap(id)) {
        // A themed strip (the program's symbol set): square cells of its height.
        if (!strip.LoadThemed(id, m_listBack))
            return;
        // The number of symbols follows from the shape: a strip of 480 x 48 has cells of 48 and so
        // 10 symbols.
        cell = std::max(1, int(strip.GetSize().cy));
    }
    const int count = std::max(1, int(strip.GetSize().cx) / cell);
    MakeSymbolList(m_symbols, strip, cell, count, m_symbolSize, m_listBack);
    MakeSymbolList(m_selectedSymbols, strip, cell, count, m_symbolSize, m_highlightBack);
}

void CNewListCtrl5::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    if (row < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    PrepareDrawing();
    BuildSymbolLists();
    const int fontSize = CNewListCtrl6::GetListFontSize();
    // Made anew for each row, so a changed list font size shows at the next paint. They are
    // declared before SaveDC and outlive the RestoreDC at the end, which deselects them before
    // they are destroyed.
    CFont normal, bold, strike;
    CreateUiPointFont(normal, fontSize, GetUiFontName());
    CreateUiBoldPointFont(bold, fontSize, GetUiFontName());
    LOGFONT lf;
    normal.GetLogFont(&lf);
    lf.lfStrikeOut = TRUE;
    CreateUiFontIndirect(strike, lf);

    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    const bool selected = dis->itemState & ODS_SELECTED;
    const COLORREF back = selected ? m_highlightBack : m_listBack;
    const COLORREF rowText = selected ? m_highlightText : m_normalText;
    CImageList& symbols = selected ? m_selectedSymbols : m_symbols;
    const bool haveSymbols = symbols.GetSafeHandle() != nullptr;
    const UINT imageStyle = selected ? UINT(ILD_BLEND50) : UINT(ILD_TRANSPARENT);
    const bool hasBitmap = m_bitmap16 != 0 || m_bitmap32 != 0;
    // One symbol and a gap of a quarter of its size: 16 gives 20, 24 gives 30.
    const int step = m_symbolSize + m_symbolSize / 4;
    dc->SetBkMode(TRANSPARENT);

    CRect bounds, icon;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    GetItemRect(row, &icon, LVIR_ICON);
    const int lastColumn = std::max(m_columnCount, 1) - 1;
    for (int c = 0; c <= lastColumn; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_FMT;
        GetColumn(c, &col);
        CString text = GetCellText(row, c);
        // The marks are tried in this order, then one colour: "<tab><b><red>5" is drawn as an
        // indented, bold, red 5.
        const bool tab = TakeListPrefix(text, "<tab>");
        const bool struck = TakeListPrefix(text, "<strike>");
        const bool isBold = !struck && TakeListPrefix(text, "<b>");
        COLORREF color = rowText;
        if (TakeListPrefix(text, "<gray>"))
            color = RGB(0x6E, 0x6E, 0x6E);
        else if (TakeListPrefix(text, "<red>"))
            color = m_red;
        else if (TakeListPrefix(text, "<green>"))
            color = m_green;
        else if (TakeListPrefix(text, "<blue>"))
            color = m_blue;
        // The highlight text colour wins over a colour mark, which has been taken off the text by
        // now.
        if (selected)
            color = rowText;
        dc->SelectObject(struck ? &strike : isBold ? &bold : &normal);
        dc->SetTextColor(color);
        text = " " + text + " ";

        CRect cell;
        GetSubItemRect(row, c, LVIR_LABEL, cell);
        // The label area of column 0 starts after the check box and icon, so it is widened to let
        // the fill below cover them too.
        if (c == 0)
            cell.left = m_hasCheckBoxes == 1 ? bounds.left : icon.left;
        dc->FillSolidRect(&cell, back);
        // This is the running position: check box and symbol each push it to the right, and the
        // text gets what remains. With sizes of 16, a check box takes 23 pixels and a symbol 20,
        // so the text starts at 43.
        int left = cell.left + (tab ? step : 0);
        if (c == 0) {
            if (m_hasCheckBoxes == 1) {
                const int top = cell.top + std::max(0, (cell.Height() - m_checkSize) / 2);
                // Images 6 and 7 are the empty and the ticked box in the flat look.
                if (m_checkImages.GetSafeHandle())
                    m_checkImages.Draw(dc, 6 + GetCheck(row), CPoint(left + 2, top), ILD_TRANSPARENT);
                left += m_checkSize + m_checkSize / 2 - 1;
            }
            if (hasBitmap) {
                const int image = GetItemImage(row);
                if (image >= 0 && haveSymbols)
                    symbols.Draw(dc, image, CPoint(left, cell.top + (cell.Height() - m_symbolSize) / 2), imageStyle);
                // The room is taken even by a row without an image, so that the texts of column 0
                // line up. In the other columns only a drawn symbol moves the text.
                left += step;
            }
        } else {
            const int image = GetSubItemImage(row, c);
            if (image >= 0 && haveSymbols) {
                // Half the gap goes before the symbol and half after it: 2 + 16 + 2 fills the step
                // of 20.
                symbols.Draw(dc, image, CPoint(left + (m_symbolSize / 4) / 2, cell.top + (cell.Height() - m_symbolSize) / 2),
                             imageStyle);
                left += step;
            }
        }
        CRect textRect(left, cell.top, cell.right, cell.bottom);
        if (c > 0)
            textRect.DeflateRect(3, 0);
        if (text.Left(7).CompareNoCase(" <proz>") == 0) {
            const int v = std::atoi(text.Mid(7).GetString());
            // Values beyond 100 fill the cell and small ones stay visible: at 200 pixels, 30 gives
            // 60, 150 gives 200 and 1 gives 5 instead of 2.
            const int width = std::max(5, std::clamp(std::abs(v), 1, 100) * textRect.Width() / 100);
            CRect bar(textRect.left, textRect.top + 2, textRect.left + width, textRect.bottom - 2);
            dc->FillSolidRect(&bar, GetHighlightColor(v < 0 ? 4 : 2));
            continue;
        }
        dc->DrawText(text, &textRect, AlignmentOf(col.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (GetItemState(row, LVIS_DROPHILITED)) {
        CRect lastLabel;
        GetSubItemRect(row, lastColumn, LVIR_LABEL, lastLabel);
        CPen dots(PS_DOT, 1, COLORREF(0xA05014));
        dc->SelectObject(&dots);
        dc->MoveTo(bounds.left + 5, bounds.top);
        dc->LineTo(lastLabel.right - 5, bounds.top);
    }
    dc->RestoreDC(saved);
}

// The indent for "<tab>" is the step DrawItem uses, so the square moves along with the drawn box.
// PtInRect leaves out the right and bottom edges, which makes the target 14 x 14 pixels.
bool CNewListCtrl5::HitsFlatCheckBox(int row, CPoint point)
{
    CRect bounds;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    int left = bounds.left;
    if (GetCellText(row, 0).Find("<tab>") >= 0)
        left += m_symbolSize + m_symbolSize / 4;
    const int top = bounds.top + (bounds.Height() - 13) / 2;
    return CRect(left, top, left + 14, top + 14).PtInRect(point) != FALSE;
}

void CNewListCtrl5::OnLButtonDown(UINT nFlags, CPoint point)
{
    PrepareDrawing();
    if (m_hasCheckBoxes == 1) {
        const int row = HitTest(point);
        if (row >= 0 && HitsFlatCheckBox(row, point)) {
            // Returning here matters: the base handler makes a check box test of its own and could
            // toggle the row straight back.
            ToggleCheck(row);
            return;
        }
    }
    CNewListCtrl3::OnLButtonDown(nFlags, point);
}

BOOL CNewListCtrl5::OnEraseBkgnd(CDC* pDC) { return EraseBelowHeader(pDC, m_listBack); }

void CNewListCtrl5::OnDestroy() { CNewListCtrl3::OnDestroy(); }
