/*
 * Draws an owner-drawn list inside a button control and turns mouse and key input into row
 * selections. Rows live in m_items; adding a row or resizing only marks the layout as stale, and
 * DrawItem recalculates it before painting through a memory bitmap. Text passes from
 * SplitCellLines, which wraps it, through ShownCellLines, which takes out the colour tags, to
 * DrawRow. Mouse and key handlers share m_caret, the row last acted on, and m_anchor, the fixed
 * end of a Shift range. Scrolling and hit testing depend on the row height and visible row count
 * of the last RecalcLayout.
 */
#include "shell/MListCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ListMessages.h"
#include "controls/UiFonts.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MyArrays.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>

// WM_ERASEBKGND is answered without painting, because DrawList fills the whole client area in the
// memory bitmap; erasing first would make the list flicker.
BEGIN_MESSAGE_MAP(CMListCtrl, CButton)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state and must
// be masked off.
bool KeyHeld(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

/// The colour tag of a line ("<red>", "<green>", "<gray>": the first found
/// in this order) removed everywhere; 0 none, 1 red, 2 green, 3 grey.
int TakeColorTag(CString& line)
{
    const char* kTags[] = {"<red>", "<green>", "<gray>"};
    for (int i = 0; i < 3; ++i)
        if (line.Find(kTags[i]) >= 0) {
            line.Replace(kTags[i], "");
            return i + 1;
        }
    return 0;
}

}  // namespace

CMListCtrl::CMListCtrl()
    : m_background1(GetDesignColor(4)),
      m_background2(GetDesignColor(4)),
      m_textColor(GetDesignColor(5)),
      m_redText(GetDesignColor(74)),
      m_selectedBack(GetDesignColor(51)),
      m_selectedText(GetDesignColor(52))
{
}

CMListCtrl::~CMListCtrl() = default;

// Out of range yields a shared empty item instead of failing, so the drawing helpers can ask for
// any row. The reference is good only as long as the row exists.
const CMListItem& CMListCtrl::GetItem(int index) const
{
    static const CMListItem kNone;
    return index >= 0 && index < GetCount() ? *m_items[size_t(index)] : kNone;
}

int CMListCtrl::AddItem(const char* text, int value, COLORREF color)
{
    auto item = std::make_unique<CMListItem>();
    item->texts.Add(text ? text : "");
    // Each row gets one cell per column, and at least one, so m_columnChars should be filled
    // before rows are added. A row with fewer cells still draws: SplitCellLines takes a missing
    // cell as empty.
    const int columns = std::max(1, int(m_columnChars.GetSize()));
    for (int i = 1; i < columns; ++i)
        item->texts.Add("");
    item->value = value;
    // Colour 0 means no stripe, so pure black cannot be used as one. A single coloured row turns
    // stripes on for the list, which moves the first column's text clear of the stripe in every
    // row.
    if (color) {
        item->color = color;
        m_showStripes = 1;
    }
    m_items.push_back(std::move(item));
    m_layoutInvalid = 1;
    Repaint();
    return GetCount() - 1;
}

int CMListCtrl::GetFirstSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)]->selected)
            return i;
    return -1;
}

void CMListCtrl::SelectRange(int a, int b)
{
    const int from = std::min(a, b), to = std::max(a, b);
    // Rows outside the range are deselected in the same pass. A negative lower end selects
    // nothing, which is how (-1, -1) clears the list.
    for (int i = 0; i < GetCount(); ++i)
        m_items[size_t(i)]->selected = from >= 0 && i >= from && i <= to;
    Repaint();
}

void CMListCtrl::ClearSelection()
{
    for (auto& item : m_items)
        item->selected = 0;
}

void CMListCtrl::ScrollTo(int row)
{
    // The upper limit keeps the last page full: with 10 rows and 4 visible, asking for row 8 gives
    // 6. With fewer rows than fit, the limit is negative and the outer max brings it back to 0.
    m_firstVisible = std::max(0, std::min(row, GetCount() - m_visibleRows));
}

int CMListCtrl::HitRow(int x, int y) const
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(CPoint(x, y)) || m_rowHeight <= 0)
        return -1;
    // With rows 24 pixels high and row 3 at the top, y = 50 gives 50 / 24 + 3 = row 5. The space
    // below the last row counts as no row.
    const int row = (y - client.top) / m_rowHeight + m_firstVisible;
    return row < GetCount() ? row : -1;
}

void CMListCtrl::RecalcLayout(const RECT& rectArg)
{
    const CRect r(rectArg);
    TEXTMETRIC tm1, tm2;
    // Font sizes are kept in points and passed on times ten; DrawList must use the same factor, or
    // the measured rows would not match the drawn text.
    GetUiTextMetrics(&tm1, m_fontSize1 * 10);
    GetUiTextMetrics(&tm2, m_fontSize2 * 10);
    if (tm1.tmAveCharWidth <= 0)
        return;   // the old layout stays, still invalid
    m_tm1 = tm1;
    m_tm2 = tm2;
    m_rowHeight = int(tm1.tmHeight) * std::max(1, m_linesPerRow) + 2 * m_insetY;
    m_cellInset = int(tm1.tmAveCharWidth);
    const int available = std::max(1, r.Width() - 2 * m_insetX);
    const int columns = int(m_columnChars.GetSize());
    m_columnPixels.RemoveAll();
    int others = 0;
    for (int j = 0; j < columns; ++j) {
        // Column widths are in average characters of the larger font plus an inset on both sides:
        // 10 characters of 6 pixels give 60 + 2 * 6 = 72.
        const int w = std::max(1, int(m_columnChars[j])) * int(tm1.tmAveCharWidth) + 2 * m_cellInset;
        m_columnPixels.Add(w);
        if (j != m_stretchColumn)
            others += w;
    }
    // The stretch column takes what the others leave, but not less than its own characters need.
    // At a client width of 400 with insets of 6 and other columns of 72, it gets 388 - 72 = 316.
    if (m_stretchColumn >= 0 && m_stretchColumn < columns)
        m_columnPixels[m_stretchColumn] =
            std::max(available - others, int(m_columnChars[m_stretchColumn]) * int(tm1.tmAveCharWidth));
    m_visibleRows = std::max(1, r.Height() / m_rowHeight);
    m_layoutInvalid = 0;
}

CStringArray CMListCtrl::SplitCellLines(int row, int column, int width) const
{
    CString text = GetItem(row).texts.GetSize() > column ? GetItem(row).texts[column] : CString();
    text.Replace("<ps>", "");
    CStringArray lines;
    WrapText(text, std::max(1, width), lines, true);
    // An empty cell still yields one line, so callers can count on at least one entry.
    if (lines.GetSize() == 0)
        lines.Add("");
    return lines;
}

std::vector<CMListLine> CMListCtrl::ShownCellLines(int row, int column) const
{
    const int pixels = column < m_columnPixels.GetSize() ? m_columnPixels[column] : 0;
    // Wrapping counts in characters of the smaller font: 316 pixels at 5 per character allow 63.
    // Before the first layout the metrics are zero, and 1 stands in to avoid dividing by zero.
    const int chars = m_tm2.tmAveCharWidth > 0 ? pixels / int(m_tm2.tmAveCharWidth) : 1;
    std::vector<CMListLine> shown;
    const CStringArray lines = SplitCellLines(row, column, chars);
    for (int k = 0; k < lines.GetSize(); ++k) {
        CMListLine line;
        line.text = lines[k];
        // The tag has to be taken out before the markup is turned into shown characters. The other
        // way round, a name written as "&lt;red&gt;" would become a tag and colour the line.
        line.tag = TakeColorTag(line.text);
        line.text = ShownMarkupWord(line.text);
        shown.push_back(line);
    }
    return shown;
}

void CMListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (m_layoutInvalid)
        RecalcLayout(client);
    CBitmapDC memory(dc, std::max(1, client.Width()), std::max(1, client.Height()));
    DrawList(&memory, client);
    // The row the keys are on is framed while the list has the focus.
    const int focusRow = m_caret >= 0 ? m_caret : std::max(0, GetFirstSelected());
    // The frame is skipped when the row is scrolled off above, when the list is empty, or when no
    // layout could be calculated and the row height is still 0.
    if ((dis->itemState & ODS_FOCUS) && focusRow >= m_firstVisible && focusRow < GetCount() && m_rowHeight > 0) {
        const int top = client.top + (focusRow - m_firstVisible) * m_rowHeight;
        DrawFocusFrame(&memory, CRect(client.left, top, client.right, top + m_rowHeight), m_background1);
    }
    memory.BlitTo(dc, 0, 0);
}

void CMListCtrl::DrawList(CDC* dc, const CRect& client)
{
    // The background is filled before the height check, so a list without a usable layout still
    // shows an empty area.
    dc->FillSolidRect(&client, m_background1);
    if (m_rowHeight <= 0)
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&client);
    CFont font1, font2;
    CreateUiPointFont(font1, m_fontSize1 * 10, nullptr, dc);
    CreateUiPointFont(font2, m_fontSize2 * 10, nullptr, dc);
    dc->SetBkMode(TRANSPARENT);
    int top = client.top;
    // The loop runs one row past m_visibleRows, which counts whole rows only. At a height of 100
    // and rows of 24, four fit, and the fifth starts at 96 and is clipped.
    for (int i = m_firstVisible; i <= m_firstVisible + m_visibleRows && i < GetCount(); ++i) {
        DrawRow(dc, i, CRect(client.left, top, client.right, top + m_rowHeight), font1, font2);
        top += m_rowHeight;
    }
    // Restoring also selects the old font again; this must happen before font1 and font2 are
    // destroyed at the end of the function, as a selected font cannot be deleted properly.
    dc->RestoreDC(saved);
}

void CMListCtrl::DrawRow(CDC* dc, int row, const CRect& rect, CFont& font1, CFont& font2)
{
    const CMListItem& item = GetItem(row);
    COLORREF back = row % 2 ? m_background1 : m_background2;
    COLORREF text = m_textColor;
    if (item.selected) {
        back = m_selectedBack;
        text = m_selectedText;
    }
    dc->FillSolidRect(&rect, back);
    const int stripe = int(m_tm1.tmAveCharWidth);
    if (m_showStripes && item.color) {
        CPen pen(PS_SOLID, 1, AddToColor(item.color, -30));
        CBrush brush(item.color);
        CGdiObject* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectObject(&brush);
        dc->Rectangle(rect.left, rect.top + 1, rect.left + stripe, rect.bottom - 2);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    int x = rect.left + m_insetX;
    const int columns = int(m_columnPixels.GetSize());
    for (int j = 0; j < columns; ++j) {
        CRect cell(x, rect.top, x + m_columnPixels[j], rect.bottom);
        if (j == columns - 1)
            cell.right = rect.right - m_insetX;
        // Only the cell's left edge moves past the stripe; x is advanced by the full column width,
        // so the following columns stay in line.
        if (j == 0 && m_showStripes)
            cell.left = std::max(cell.left, rect.left + stripe);
        x += m_columnPixels[j];
        const CRect textRect(cell.left + m_cellInset, rect.top + m_insetY, cell.right - m_cellInset, rect.bottom);
        const std::vector<CMListLine> lines = ShownCellLines(row, j);
        const UINT format = (j < m_columnFormats.GetSize() ? m_columnFormats[j] : 0) | DT_NOPREFIX | DT_SINGLELINE |
                            DT_VCENTER;
        for (int k = 0; k < int(lines.size()); ++k) {
            // Every line takes the height of the larger font, also those in the smaller one,
            // matching the row height from RecalcLayout. Lines that do not fit whole are left out:
            // with a height of 16, an inset of 4 and two lines per row, the third would end at 52,
            // past 36.
            CRect lineRect(textRect.left, textRect.top + k * int(m_tm1.tmHeight), textRect.right,
                           textRect.top + (k + 1) * int(m_tm1.tmHeight));
            if (lineRect.bottom > rect.bottom - m_insetY)
                break;
            const int tag = lines[size_t(k)].tag;
            COLORREF color = text;
            // Selected rows ignore the tag colours and keep the one text colour meant for the
            // selection background.
            if (tag && !item.selected)
                color = tag == 1 ? m_redText : tag == 2 ? m_greenText : m_grayText;
            dc->SetTextColor(color);
            dc->SelectObject(k == 0 ? &font1 : &font2);
            dc->DrawText(lines[size_t(k)].text, &lineRect, format);
        }
    }
}

void CMListCtrl::Repaint()
{
    // While locked or without a window the change is only stored; whoever lifts the lock has to
    // cause the repaint.
    if (m_redrawLocked || !GetSafeHwnd())
        return;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMListCtrl::PostSelChange()
{
    // Posted, not sent, so the parent reacts only after the mouse handler has finished with the
    // rows.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_LIST_SELCHANGE, 0, 0);
}

void CMListCtrl::OnSize(UINT nType, int cx, int cy)
{
    m_layoutInvalid = 1;
    CButton::OnSize(nType, cx, cy);
}

void CMListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int t = HitRow(point.x, point.y);
    m_caret = t;
    const bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
    if (t < 0) {
        if (!shift && !ctrl) {
            m_anchor = -1;
            SelectRange(-1, -1);
        }
    } else {
        // A first Shift click has no fixed end yet, so the clicked row becomes it. Ctrl toggles
        // one row and leaves an existing anchor alone; a plain click moves it.
        if (m_anchor < 0)
            m_anchor = t;
        if (ctrl) {
            m_items[size_t(t)]->selected = !m_items[size_t(t)]->selected;
            Repaint();
        } else if (!shift) {
            m_anchor = t;
            SelectRange(t, t);
        } else {
            SelectRange(m_anchor, t);
        }
    }
    PostSelChange();
    Default();
}

void CMListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    const int t = HitRow(point.x, point.y);
    m_caret = t;
    if (t < 0) {
        // The empty area: nothing is selected and the owner is not told.
        m_anchor = -1;
        SelectRange(-1, -1);
        return;
    }
    m_anchor = t;
    ClearSelection();
    m_items[size_t(t)]->selected = 1;
    // The new selection is painted before Default() passes the click on, since the parent may open
    // something in response.
    Repaint();
    Default();
}

void CMListCtrl::OnRButtonDown(UINT, CPoint point)
{
    const int t = HitRow(point.x, point.y);
    m_caret = t;
    if (t < 0) {
        m_anchor = -1;
        SelectRange(-1, -1);
        PostSelChange();
    } else if (!m_items[size_t(t)]->selected) {
        m_anchor = t;
        SelectRange(t, t);
        PostSelChange();
    }
    Default();
}

BOOL CMListCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CButton::PreTranslateMessage(pMsg);
    const UINT key = UINT(pMsg->wParam);
    const bool shift = KeyHeld(VK_SHIFT);
    if (key == 'A' && KeyHeld(VK_CONTROL)) {
        // On an empty list this is SelectRange(0, -1), whose lower end is -1, so nothing is
        // selected.
        SelectRange(0, GetCount() - 1);
        return TRUE;
    }
    // Enter opens the selected row (else the one the keys are on), as a double click does.
    if (key == VK_RETURN && GetCount() > 0) {
        if (GetFirstSelected() < 0) {
            // The clamp turns a caret of -1 into row 0; it needs the count check above, because an
            // upper limit below 0 is not allowed.
            m_caret = std::clamp(m_caret, 0, GetCount() - 1);
            SelectRange(m_caret, m_caret);
        }
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        return TRUE;
    }
    if (key != VK_END && key != VK_HOME && key != VK_UP && key != VK_DOWN)
        return CButton::PreTranslateMessage(pMsg);
    // The keys are swallowed even without rows, so an arrow does not move the focus to another
    // control of the dialog.
    if (GetCount() == 0)
        return TRUE;
    if (m_caret < 0) {
        const int first = GetFirstSelected();
        m_caret = first >= 0 ? first : 0;
    }
    switch (key) {
    case VK_END:
        m_caret = GetCount() - 1;
        // The caret's row becomes the last whole one: with 20 rows and 5 visible, End scrolls to
        // 15 and shows 15 to 19.
        if (m_caret >= m_firstVisible + m_visibleRows)
            ScrollTo(m_caret - m_visibleRows + 1);
        break;
    case VK_HOME:
        m_caret = 0;
        if (m_firstVisible > 0)
            ScrollTo(0);
        break;
    case VK_UP:
        if (m_caret <= 0)
            return TRUE;
        --m_caret;
        if (m_caret < m_firstVisible)
            ScrollTo(m_caret);
        break;
    default:   // VK_DOWN
        if (m_caret >= GetCount() - 1)
            return TRUE;
        ++m_caret;
        if (m_caret >= m_firstVisible + m_visibleRows)
            ScrollTo(m_caret - m_visibleRows + 1);
        break;
    }
    // Without Shift the anchor follows the caret. With Shift it stays, so from anchor 2 three
    // presses of Down select rows 2 to 5.
    if (!shift)
        m_anchor = m_caret;
    SelectRange(m_caret, shift ? m_anchor : m_caret);
    return TRUE;
}
