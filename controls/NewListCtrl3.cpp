/*
 * Draws the rows of a report list from marked-up cell texts and handles clicks on its check boxes.
 * DrawItem reads the raw text, peels the marks off with TakeListPrefix and turns them into font,
 * colour, bar or images, while GetItemText peels them off for callers that need the bare words.
 * PrepareDrawing makes the fonts and check images on demand, so painting, measuring and clicking
 * call it first. A row's check is held in the list view's own state image, which drawing reads and
 * clicks change.
 */
#include "controls/NewListCtrl3.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/ListColumnBar.h"
#include "controls/UiFonts.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// The header is a child of the list and sends its end-of-drag notice in an A or a W form,
// depending on its character format, so both lead to OnEndTrack.
BEGIN_MESSAGE_MAP(CNewListCtrl3, CNewListCtrl2)
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_NOTIFY(HDN_ENDTRACKA, 0, &CNewListCtrl3::OnEndTrack)
    ON_NOTIFY(HDN_ENDTRACKW, 0, &CNewListCtrl3::OnEndTrack)
END_MESSAGE_MAP()

namespace {

bool StartsWith(const CString& text, const char* prefix)
{
    // The comparison stops after the prefix's length; a shorter text fails at its terminating
    // null.
    return strncasecmp(text.GetString(), prefix, std::strlen(prefix)) == 0;
}

UINT AlignmentOf(int format)
{
    // The mask drops the other format bits, such as those for images, which would otherwise keep a
    // right-aligned column from matching.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

int ColumnFormat(const CListCtrl& list, int column)
{
    LVCOLUMN col;
    col.mask = LVCF_FMT;
    return list.GetColumn(column, &col) ? col.fmt : LVCFMT_LEFT;
}

}  // namespace

bool TakeListPrefix(CString& text, const char* prefix)
{
    // A text without the mark stays untouched, which lets callers chain several tests on the same
    // string. One mark goes per call: "<b><red>5" needs a call for "<b>" and then one for "<red>".
    if (!StartsWith(text, prefix))
        return false;
    text = text.Mid(int(std::strlen(prefix)));
    return true;
}

// These colours are read once, at construction, and stay until somebody writes the fields. The
// blue of "<blue>" cells is instead looked up while drawing.
CNewListCtrl3::CNewListCtrl3()
    : m_groupBack(GetDesignColor(42)), m_groupText(GetDesignColor(43)), m_highlightBack(GetDesignColor(51)),
      m_highlightText(GetDesignColor(52))
{
}

CNewListCtrl3::~CNewListCtrl3() = default;

CString CNewListCtrl3::GetItemText(int row, int column) const
{
    CString text = GetCellText(row, column);
    // The order of the tests matters, as a mark is found only at the start of what is left:
    // "<b><tab><red>Total" loses "<b>", then "<tab>", then "<red>" and ends as "Total". At most
    // one colour is taken.
    for (const char* prefix : {"<b>", "<strike>", "<tab>", "<icon>"})
        TakeListPrefix(text, prefix);
    for (const char* prefix : {"<green>", "<red>", "<gray>", "<blue>"})
        if (TakeListPrefix(text, prefix))
            break;
    if (!TakeListPrefix(text, "<group>"))
        TakeListPrefix(text, "<subgroup>");
    if (StartsWith(text, "<line>") || StartsWith(text, "<proz>"))
        return CString();
    return text;
}

int CNewListCtrl3::GetTextWidth(int row, int column)
{
    const CString raw = GetCellText(row, column);
    // A group title is drawn across the whole row, so its length must not widen the column. The
    // test looks at this cell's own text; other cells of such a row are measured normally.
    if (StartsWith(raw, "<group>") || StartsWith(raw, "<subgroup>") || StartsWith(raw, "<line>"))
        return 1;
    PrepareDrawing();
    CClientDC dc(this);
    // Bold text is wider, so it has to be measured in the font it is drawn in.
    CFont* old = dc.SelectObject(StartsWith(raw, "<b>") ? &m_boldFont : &m_normalFont);
    const int width = int(dc.GetTextExtent(GetItemText(row, column)).cx);
    dc.SelectObject(old);
    return width + 1;
}

void CNewListCtrl3::SetColumnCount(int count) { CNewListCtrl2::SetColumnCount(count); }

CImageList* CNewListCtrl3::GetSmallImageList() const { return GetImageList(LVSIL_SMALL); }

int CNewListCtrl3::GetCheck(int row) const
{
    // The state image index sits in bits 12 to 15: 1 is an empty box, 2 a ticked one, 0 none. A
    // state of 0x2000 gives 2 and so a check of 1.
    const UINT image = GetItemState(row, LVIS_STATEIMAGEMASK) >> 12;
    return image >= 2 ? 1 : 0;
}

void CNewListCtrl3::SetCheck(int row, int state)
{
    SetItemState(row, INDEXTOSTATEIMAGEMASK(state ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Cheap to call repeatedly, since what exists is kept. The check box style is read once, when the
// window exists; a style set after that is not noticed here.
void CNewListCtrl3::PrepareDrawing()
{
    if (m_hasCheckBoxes < 0 && GetSafeHwnd())
        m_hasCheckBoxes = (GetExtendedStyle() & LVS_EX_CHECKBOXES) ? 1 : 0;
    if (!m_normalFont.GetSafeHandle())
        CreateUiPointFont(m_normalFont, 90, GetUiFontName());
    if (!m_boldFont.GetSafeHandle()) {
        LOGFONT lf;
        m_normalFont.GetLogFont(&lf);
        lf.lfWeight = FW_BOLD;
        CreateUiFontIndirect(m_boldFont, lf);
    }
    if (m_checkImages.GetSafeHandle())
        return;
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    // Set before the bitmap is loaded, so HitsCheckBox has a valid size even when the images
    // cannot be made.
    m_checkSize = std::max(16, int(tm.tmHeight));
    CNewBitmapX strip;
    if (!strip.LoadBitmap(kListCheckBitmap))
        return;
    // Width and height grow by the same factor to keep the cells square: for a size of 20, a strip
    // of 144 x 16 becomes 180 x 20, still nine images.
    if (m_checkSize != 16)
        strip.Scale(kTransparentColor, strip.GetSize().cx * m_checkSize / 16, m_checkSize);
    if (m_checkImages.Create(m_checkSize, m_checkSize, ILC_COLOR24 | ILC_MASK, 9, 1))
        m_checkImages.Add(&strip, kTransparentColor);
}

void CNewListCtrl3::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int row = int(dis->itemID);
    // A pure focus change needs no drawing, and an item of -1 stands for no row.
    if (int(dis->itemID) < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    PrepareDrawing();
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Every way out below restores this state, which also takes the local pens and brushes out of
    // the device context again.
    const int saved = dc->SaveDC();
    const bool selected = dis->itemState & ODS_SELECTED;
    const COLORREF rowBack = selected ? m_highlightBack : m_listBack;
    const COLORREF rowText = selected ? m_highlightText : IsWindowEnabled() ? m_normalText : m_disabledText;
    const UINT imageStyle = selected ? UINT(ILD_BLEND50) : UINT(ILD_TRANSPARENT);
    CBrush rowBrush(rowBack);
    CPen rowPen(PS_SOLID, 1, rowBack);
    dc->SelectObject(&rowBrush);
    dc->SelectObject(&rowPen);
    dc->SelectObject(&m_normalFont);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(rowText);

    CRect bounds, icon, label;
    GetItemRect(row, &bounds, LVIR_BOUNDS);
    GetItemRect(row, &icon, LVIR_ICON);
    GetItemRect(row, &label, LVIR_LABEL);
    const int lastColumn = std::max(m_columnCount, 1) - 1;
    CRect lastLabel;
    GetSubItemRect(row, lastColumn, LVIR_LABEL, lastLabel);
    // Runs from the label of column 0 to the right edge of the last column, leaving out the icon
    // area, which is painted separately.
    CRect fullRow(label.left, label.top, lastColumn > 0 ? lastLabel.right : label.right, label.bottom);
    const CString first = GetCellText(row, 0);
    CImageList* images = GetImageList(LVSIL_SMALL);
    const int rowImage = GetItemImage(row);

    if (StartsWith(first, "<group>") || StartsWith(first, "<subgroup>")) {
        const bool group = StartsWith(first, "<group>");
        // 7 and 10 are the lengths of "<group>" and "<subgroup>".
        const CString text = " " + first.Mid(group ? 7 : 10) + " ";
        const COLORREF band = selected ? m_highlightBack : group ? m_groupBack : m_listBack;
        CBrush brush(band);
        CPen pen(PS_SOLID, 1, band);
        dc->SelectObject(&brush);
        dc->SelectObject(&pen);
        dc->SetTextColor(selected ? m_highlightText : group ? m_groupText : m_normalText);
        dc->Rectangle(&icon);
        if (images && rowImage >= 0) {
            // ILD_NORMAL fills the transparent parts with the list's background colour, so that is
            // set to the band for this one image. The old colour goes back because the other rows
            // share the image list.
            const COLORREF oldBk = images->SetBkColor(band);
            images->Draw(dc, rowImage, icon.TopLeft(), ILD_NORMAL);
            images->SetBkColor(oldBk);
        }
        dc->Rectangle(&fullRow);
        if (group)
            dc->SelectObject(&m_boldFont);
        dc->DrawText(text, &fullRow, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        dc->RestoreDC(saved);
        return;
    }
    if (StartsWith(first, "<line>")) {
        CPen pen(PS_SOLID, 1, selected ? m_highlightBack : m_groupBack);
        dc->SelectObject(&pen);
        const int y = (icon.top + icon.bottom) / 2;
        dc->MoveTo(icon.left + 1, y);
        dc->LineTo(fullRow.right, y);
        dc->RestoreDC(saved);
        return;
    }

    for (int c = 0; c <= lastColumn; ++c) {
        CString text = GetCellText(row, c);
        const bool bold = TakeListPrefix(text, "<b>");
        const bool tab = TakeListPrefix(text, "<tab>");
        COLORREF color = rowText;
        int iconRun = -1;
        const int subImage = GetSubItemImage(row, c);
        // The colour mark is taken off in a selected row too, though its colour is then not used;
        // otherwise it would show up as text. "<icon>" counts only when the cell has a sub-item
        // image.
        if (TakeListPrefix(text, "<green>"))
            color = selected ? rowText : RGB(0, 0x81, 0);
        else if (TakeListPrefix(text, "<red>"))
            color = selected ? rowText : RGB(0xC0, 0, 0);
        else if (TakeListPrefix(text, "<blue>"))
            color = selected ? rowText : GetDesignColor(67);
        else if (TakeListPrefix(text, "<gray>"))
            color = selected ? rowText : RGB(0x78, 0x78, 0x78);
        else if (subImage >= 0 && TakeListPrefix(text, "<icon>"))
            iconRun = std::atoi(text.GetString());
        dc->SetTextColor(color);
        dc->SelectObject(bold ? &m_boldFont : &m_normalFont);
        text = " " + text + " ";
        CRect cell;
        GetSubItemRect(row, c, LVIR_LABEL, cell);
        if (c == 0) {
            // With "<tab>" everything moves one place to the right: the check box to the icon's
            // place and the row image to the label's.
            const CRect& checkBase = tab ? icon : bounds;
            if (m_hasCheckBoxes == 1 && m_checkImages.GetSafeHandle())
                m_checkImages.Draw(dc, GetCheck(row), CPoint(checkBase.left + 2, checkBase.top + 1), ILD_TRANSPARENT);
            const CRect imageRect = tab ? label : icon;
            dc->Rectangle(&imageRect);
            if (images && rowImage >= 0)
                images->Draw(dc, rowImage, imageRect.TopLeft(), imageStyle);
        }
        // Keeps the fill below from covering a row image that was moved into the label area.
        if (tab)
            cell.left += 20;
        dc->Rectangle(&cell);
        CRect textRect = cell;
        if (c > 0)
            textRect.DeflateRect(3, 0);
        if (iconRun >= 0) {
            for (int n = 0; n < iconRun && images; ++n)
                images->Draw(dc, subImage, CPoint(textRect.left + 16 * n, textRect.top), imageStyle);
            continue;
        }
        // The leading blank comes from the padding above, so the number starts at position 7.
        if (StartsWith(text, " <proz>")) {
            const int v = std::atoi(text.Mid(7).GetString());
            // The inner max keeps the upper limit from falling below 5, which std::clamp requires.
            // In a cell of 100 pixels, 30 gives 30, 2 gives 5 and -150 gives 98; the sign only
            // picks the colour.
            const int width = std::clamp(std::abs(v) * textRect.Width() / 100, 5, std::max(5, textRect.Width() - 2));
            CRect bar(textRect.left, textRect.top + 2, textRect.left + width, textRect.bottom - 2);
            dc->FillSolidRect(&bar, v < 0 ? COLORREF(0x5050E0) : COLORREF(0x64E032));
            continue;
        }
        dc->DrawText(text, &textRect,
                     AlignmentOf(ColumnFormat(*this, c)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // A drop target is marked by a dotted line along the top edge of the row.
    if (GetItemState(row, LVIS_DROPHILITED)) {
        CPen dots(PS_DOT, 1, COLORREF(0xA05014));
        dc->SelectObject(&dots);
        dc->MoveTo(bounds.left + 5, bounds.top);
        dc->LineTo(lastLabel.right - 5, bounds.top);
    }
    dc->RestoreDC(saved);
}

// Needs m_checkSize from PrepareDrawing. The square is centred in the row's height: 24 pixels high
// with a size of 16 puts it 4 pixels down.
bool CNewListCtrl3::HitsCheckBox(int row, CPoint point)
{
    CRect base;
    GetItemRect(row, &base, LVIR_BOUNDS);
    if (GetCellText(row, 0).Find("<tab>") >= 0)
        GetItemRect(row, &base, LVIR_ICON);
    const int top = base.top + std::max(0, (base.Height() - m_checkSize) / 2);
    const CRect square(base.left + 2, top, base.left + 2 + m_checkSize, top + m_checkSize);
    return square.PtInRect(point) != FALSE;
}

void CNewListCtrl3::ToggleCheck(int row) { SetCheck(row, GetCheck(row) < 1 ? 1 : 0); }

void CNewListCtrl3::OnLButtonDown(UINT, CPoint point)
{
    // Until this has run, m_hasCheckBoxes may still be -1 and a click on a box would go unnoticed.
    PrepareDrawing();
    if (m_hasCheckBoxes == 1) {
        const int row = HitTest(point);
        if (row >= 0 && HitsCheckBox(row, point)) {
            ToggleCheck(row);   // the selection stays as it is
            return;
        }
    }
    Default();
}

void CNewListCtrl3::OnEndTrack(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!ColumnBarHasWindow(m_pColumnWnd))
        return;
    // All columns are copied, not just the dragged one, so the bar matches the list whatever
    // changed before.
    for (int c = 0; c < m_columnCount; ++c)
        ColumnBarSetWidth(m_pColumnWnd, c, GetColumnWidth(c));
    ColumnBarRedraw(m_pColumnWnd);
}

BOOL CNewListCtrl3::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_listBack);
    // TRUE tells Windows that the background is done.
    return TRUE;
}

void CNewListCtrl3::OnDestroy()
{
    // The control handles the message first, while its image list still exists.
    Default();
    m_imageList.DeleteImageList();
}

void CNewListCtrl3::PostNcDestroy()
{
    CNewListCtrl2::PostNcDestroy();
    if (m_autoDelete) {
        // Such a list must have been created with new. The flag is cleared before the delete, and
        // no member may be touched after it.
        m_autoDelete = FALSE;
        delete this;
    }
}
