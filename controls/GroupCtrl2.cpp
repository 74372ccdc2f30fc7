/*
 * A button that paints a whole column of headers and entries; an item with command 0 is a header.
 * The list is filled by LoadFromMenu or AddItem. Each paint lays out the rows, draws the panels
 * and then the entries into a memory bitmap, and copies that to the window. HitTest reads the
 * rectangles the last paint stored, so the mouse finds entries only once they have been painted.
 * Mouse and keys keep separate positions, m_hovered and m_keyEntry, but both end in OpenEntry,
 * which posts a WM_COMMAND to the parent.
 */
#include "controls/GroupCtrl2.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ImageLists.h"
#include "controls/UiFonts.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "platform/Menu.h"

#include <algorithm>

namespace {

/// Removes \p mark from \p text; true when it was there.
bool TakeMark(CString& text, const char* mark)
{
    if (text.Find(mark) < 0)
        return false;
    text.Replace(mark, "");
    return true;
}

CString Translated(const CString& text)
{
    // Language 0 shows the text as it is, without a look into the table.
    const int language = GetSprachIndex();
    return language != 0 ? GetSprachTabelle().Translate(text, language) : text;
}

}  // namespace

void CGroupBtCmdUI::Enable(BOOL bOn)
{
    // m_bEnableChanged tells that a handler answered, m_changed only that the entry's state really
    // flipped, and the latter decides about the repaint. bOn is brought to 0 or 1 first, since any
    // other non-zero value would never equal the stored 1.
    m_bEnableChanged = TRUE;
    GroupItem* item = m_group && m_entry >= 0 ? m_group->GetItem(m_entry) : nullptr;
    const int value = bOn ? 1 : 0;
    if (!item || item->enabled == value)
        return;
    item->enabled = value;
    m_changed = TRUE;
}

BEGIN_MESSAGE_MAP(CGroupCtrl2, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CGroupCtrl2::CGroupCtrl2()
    : m_largeImageSize(DpiScale(20)),
      m_smallImageSize(DpiScale(16)),
      m_entryHeight(DpiScale(28)),
      m_compactEntryHeight(DpiScale(20)),
      m_compactHeaderHeight(DpiScale(30)),
      m_headerText(GetDesignColor(67))
{
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 120);
    // Room for two lines of text: a height of 20 with an internal leading of 4 gives 44.
    m_headerHeight = 2 * int(tm.tmHeight) + int(tm.tmInternalLeading);
}

CGroupCtrl2::~CGroupCtrl2() = default;

void CGroupCtrl2::RemoveAll()
{
    m_items.RemoveAll();
    // Both are indices into the list just emptied and would otherwise point at whatever is added
    // next.
    m_keyEntry = -1;
    m_hovered = -1;
}

int CGroupCtrl2::AddItem(GroupItem* item) { return m_items.Add(item); }

// Each pop-up of the menu bar becomes a header followed by its commands; bar items without a
// pop-up are skipped. A color of 0 or more goes to all entries, a negative one gives each pop-up
// its own number. If the menu cannot be loaded the list stays empty.
void CGroupCtrl2::LoadFromMenu(UINT menuId, int color)
{
    m_hovered = -1;
    RemoveAll();
    CMenu menu;
    if (menu.LoadMenu(menuId)) {
        int group = 1;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CMenu* popup = menu.GetSubMenu(i);
            if (!popup)
                continue;
            auto* header = new GroupItem;
            CString text;
            menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
            header->text = Translated(text);
            m_items.Add(header);
            for (int k = 0; k < popup->GetMenuItemCount(); ++k) {
                // GetMenuItemID gives 0 for a separator and 0xFFFFFFFF for a pop-up; as an int the
                // latter is -1, so one test catches both.
                const int id = int(popup->GetMenuItemID(k));
                if (id <= 0)
                    continue;   // separators and nested pop-ups
                auto* entry = new GroupItem;
                popup->GetMenuString(UINT(k), text, MF_BYPOSITION);
                entry->text = Translated(text);
                entry->command = UINT(id);
                entry->image = GetCommandImage(UINT(id));
                entry->colorIndex = color >= 0 ? color : group;
                m_items.Add(entry);
            }
            // The colour numbers run from 1 to 7, and every pop-up after the seventh shares 7.
            group = std::min(group + 1, 7);
        }
    }
    if (!GetSafeHwnd())
        return;
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
    // parent's. Without the conversion the control would move instead of only changing its height.
    CRect r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), GetTotalHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
    UpdateWindow();
}

int CGroupCtrl2::RowHeight(const GroupItem& item) const
{
    // In the flat style a header is only a separator line, so it takes no more height than an
    // entry.
    if (m_flatStyle)
        return m_compact ? m_compactEntryHeight : m_entryHeight;
    if (item.command == 0)
        return m_compact ? m_compactHeaderHeight : m_headerHeight;
    return m_compact ? m_compactEntryHeight : m_entryHeight;
}

int CGroupCtrl2::GetTotalHeight() const
{
    int h = 2;
    for (int i = 0; i < m_items.GetSize(); ++i)
        h += m_items.GetAt(i).command == 0 ? m_headerHeight : m_entryHeight;
    return h + 5;
}

int CGroupCtrl2::HitTest(int x, int y) const
{
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const GroupItem& item = m_items.GetAt(i);
        // Rows touch, but PtInRect leaves out the right and bottom edge, so a point belongs to one
        // row at most. A header answers -1; a disabled entry is still returned, and the callers
        // check its state.
        if (item.rect.PtInRect(CPoint(x, y)))
            return item.command ? i : -1;
    }
    return -1;
}

void CGroupCtrl2::UpdateCommandUI(CCmdTarget* target)
{
    if (!m_commandUpdate || !target)
        return;
    CGroupBtCmdUI ui;
    ui.m_group = this;
    bool changed = false;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const UINT command = m_items.GetAt(i).command;
        if (!command)
            continue;
        ui.m_nID = command;
        ui.m_entry = i;
        // One object serves all entries, so the flag is cleared for each. An entry whose command
        // no handler answers keeps its state, and however many entries change, the control
        // repaints once after the loop.
        ui.m_changed = FALSE;
        target->OnCmdMsg(command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        changed = changed || ui.m_changed;
    }
    if (changed && GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

// ---- painting -------------------------------------------------------------------------------

COLORREF CGroupCtrl2::BorderColor(int colorIndex) const
{
    // Entries without a colour (-1) and colour 0 share the panel border; numbers above 7 get
    // white.
    if (colorIndex <= 0)
        return m_panelBorder;
    return colorIndex <= 7 ? GetHighlightColor(colorIndex) : RGB(255, 255, 255);
}

void CGroupCtrl2::BuildImageLists()
{
    // The handle checks make each list once, at the first paint that needs it. A list keeps the
    // background and size it was made with, so a later change of those members does not reach it
    // until the list is deleted. The hover lists are made for m_hoverBack, the fill behind a
    // hovered row.
    if (m_largeStyle || m_flatStyle) {
        if (!m_images.GetSafeHandle())
            CreateImageListFromBitmap(m_images, kSymbolsDark, m_background, RGB(192, 192, 192), m_largeImageSize);
        if (!m_smallImages.GetSafeHandle())
            CreateThemedImageList(m_smallImages, kSymbolsDark, m_background, m_smallImageSize);
        if (!m_hoverImages.GetSafeHandle())
            CreateThemedImageList(m_hoverImages, kSymbolsDark, m_hoverBack, m_largeImageSize);
        if (!m_smallHoverImages.GetSafeHandle())
            CreateThemedImageList(m_smallHoverImages, kSymbolsDark, m_hoverBack, m_smallImageSize);
        return;
    }
    const bool metro = GetDesignFlag(6) > 0;
    if (!m_images.GetSafeHandle()) {
        if (metro)
            CreateThemedImageList(m_images, kSymbolsLight, m_background, DpiScale(18));
        else
            CreateThemedImageList(m_images, UINT(GetDesignId(12)), m_background, 18);
    }
    // A design without this id gets no small list, and DrawEntry then falls back to m_images even
    // when compact.
    if (!m_smallImages.GetSafeHandle() && GetDesignId(6) != 0) {
        if (metro)
            CreateThemedImageList(m_smallImages, kSymbolsLight, m_background, DpiScale(16));
        else
            CreateThemedImageList(m_smallImages, UINT(GetDesignId(6)), m_background, 16);
    }
}

void CGroupCtrl2::LayoutItems(const CRect& client)
{
    int y = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        GroupItem& item = m_items.GetAt(i);
        const int h = RowHeight(item);
        // Rows are stacked without gaps and inset at both sides. HitTest, DrawPanels, DrawEntry
        // and the focus frame all rely on these rectangles.
        item.rect.SetRect(client.left + DpiScale(5), client.top + y, client.right - DpiScale(5), client.top + y + h);
        y += h;
    }
}

void CGroupCtrl2::DrawPanels(CDC& dc, const CRect& client)
{
    const int entryHeight = m_compact ? m_compactEntryHeight : m_entryHeight;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const GroupItem& header = m_items.GetAt(i);
        if (header.command)
            continue;
        // Counts the entries up to the next header; the last of them gives the panel its colour. A
        // header without entries keeps -1 and gets a panel in the background colour.
        int count = 0, colorIndex = -1;
        for (int k = i + 1; k < m_items.GetSize() && m_items.GetAt(k).command; ++k, ++count)
            colorIndex = m_items.GetAt(k).colorIndex;
        // With a header ending at 44, three entries of 28 and DpiScale(3) giving 3, the panel runs
        // from 41 to 131, a little beyond its rows at both ends.
        const CRect panel(client.left, header.rect.bottom - DpiScale(3), client.right,
                          header.rect.bottom + 3 + count * entryHeight);
        const COLORREF fill = colorIndex == -1 ? m_background : GetRowColor(colorIndex);
        CPen pen(PS_SOLID, m_panelPenWidth, BorderColor(colorIndex));
        CGdiObject* oldPen = dc.SelectObject(&pen);
        if (m_bandHeaders) {
            dc.FillSolidRect(&panel, fill);
            dc.MoveTo(panel.left, panel.top);
            dc.LineTo(panel.right, panel.top);
            dc.MoveTo(panel.left, panel.bottom - 1);
            dc.LineTo(panel.right, panel.bottom - 1);
        } else {
            CBrush brush(fill);
            CGdiObject* oldBrush = dc.SelectObject(&brush);
            dc.RoundRect(&panel, CPoint(5, 5));
            dc.SelectObject(oldBrush);
        }
        // The pen dies at the end of this pass, so it has to leave the DC first.
        dc.SelectObject(oldPen);
    }
}

void CGroupCtrl2::DrawEntry(CDC& dc, int index)
{
    const GroupItem* item = m_items.GetPtr(index);
    if (!item)
        return;
    const bool header = item->command == 0;
    CString text = item->text;
    // The marks are taken out of a copy; the item keeps them for the next paint.
    const bool bold = TakeMark(text, "<b>");
    COLORREF textColor = m_textColor;
    // A COLORREF holds red in its lowest byte: 0x000ACD is red 205, green 10, blue 0. With both
    // marks in the text, green wins.
    if (TakeMark(text, "<red>"))
        textColor = 0x000ACD;
    if (TakeMark(text, "<green>"))
        textColor = 0x006400;
    const bool hovered = index == m_hovered && item->enabled && !header;
    const bool plainLook = m_largeStyle || m_flatStyle;

    // Size, fill and text colour of the row.
    int size = 0;
    // Sizes are tenths of a point. In the panel look with m_fontSize 90, a header gets 100, or 90
    // when headers are bold; when compact, the header gets 90 and the entries 80.
    if (m_largeStyle)
        size = header ? (m_compact ? 110 : 130) : (m_compact ? 100 : 110);
    else if (m_flatStyle)
        size = DpiUnscale(100, 90);
    else if (m_compact)
        size = header ? m_fontSize : m_fontSize - 10;
    else
        size = header && !m_boldHeaders ? m_fontSize + 10 : m_fontSize;
    CRect r = item->rect;
    if (m_flatStyle && header) {
        CPen pen(PS_SOLID, 1, ShadeForContrast(m_background, 50));
        CGdiObject* old = dc.SelectObject(&pen);
        const int y = (r.top + r.bottom) / 2;
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
        dc.SelectObject(old);
        return;
    }
    // The colour marks show on enabled entries only: headers and disabled entries have their own
    // colour.
    COLORREF color = header ? m_headerText : !item->enabled ? m_disabledText : textColor;
    if (!header) {
        if (!plainLook)
            r.DeflateRect(0, 1);
        COLORREF fill = plainLook || item->colorIndex == -1 ? m_background : GetRowColor(item->colorIndex);
        if (hovered) {
            // Outside the plain looks a coloured row is hovered in its colour's mark shade and
            // keeps its text colour. Rows with colour 6, or with none above 0, take the general
            // hover colours for both.
            const bool mark = !plainLook && item->colorIndex > 0 && item->colorIndex != 6;
            fill = mark ? GetDesignMarkColor(item->colorIndex) : m_hoverBack;
            color = mark ? textColor : m_hoverText;
        }
        dc.FillSolidRect(&r, fill);
    }

    // Font: one point smaller when the text would not fit.
    CFont font;
    const bool boldFont = bold || (header && m_boldHeaders);
    auto makeFont = [&](int tenths) {
        font.DeleteObject();
        if (boldFont)
            CreateUiBoldPointFont(font, tenths, GetUiFontName(), &dc);
        else
            CreateUiPointFont(font, tenths, GetUiFontName(), &dc);
        dc.SelectObject(&font);
    };
    makeFont(size);
    // The 36 pixels stand for the image and margins. In a row 200 wide, text of 164 pixels or more
    // drops from size 90 to 80. It shrinks only once, so longer text is still cut off.
    if (size > 80 && dc.GetTextExtent(text).cx + 36 >= r.Width())
        makeFont(size - 10);

    // Image.
    int imageSize = 0;
    if (item->image >= 0) {
        CImageList* list = &m_images;
        if (m_compact && m_smallImages.GetSafeHandle())
            list = &m_smallImages;
        // Hover lists exist only for the plain looks, so the panel look keeps its normal images
        // under the mouse.
        if (plainLook && hovered)
            list = m_compact ? &m_smallHoverImages : &m_hoverImages;
        imageSize = GetImageListImageSize(*list).cy;
        if (list->GetSafeHandle()) {
            const int rowHeight = RowHeight(*item);
            // The panel look centres on the full row, not on r, which was narrowed above: a row of
            // 28 with an image of 18 puts it 4 pixels below the row's top.
            const int y = plainLook ? r.top + (r.Height() - imageSize) / 2 : item->rect.top - 1 + (rowHeight - imageSize) / 2;
            const int x = plainLook && m_flatStyle ? r.left + 5 : r.left + DpiScale(5);
            list->Draw(&dc, item->image, CPoint(x, y), ILD_TRANSPARENT);
        }
    }

    // Text.
    CRect tr = r;
    // An entry without an image leaves room for one of the default size, so that its text lines up
    // with the others. In the panel look the indent is fixed, and headers that are not tall get
    // none because their text stands at the right.
    if (m_largeStyle)
        tr.left += DpiScale(10) + (imageSize ? imageSize : m_largeImageSize) + (m_compact ? DpiScale(3) : DpiScale(5));
    else if (m_flatStyle)
        tr.left += (imageSize ? imageSize : m_smallImageSize) + (m_compact ? 13 : 15);
    else if (!header || m_tallHeaders)
        tr.left += m_tallHeaders && header ? DpiScale(7) : m_compact ? DpiScale(28) : DpiScale(33);
    if (item->underlined) {
        CPen pen(PS_SOLID, 1, BorderColor(item->colorIndex));
        CGdiObject* old = dc.SelectObject(&pen);
        dc.MoveTo(r.left - DpiScale(4), r.bottom - 1);
        dc.LineTo(r.right - DpiScale(5), r.bottom - 1);
        dc.SelectObject(old);
    }
    tr.right -= DpiScale(3);
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    // Panel headers stand at the bottom of their tall row, close to the panel they name; DT_BOTTOM
    // and DT_VCENTER work only together with DT_SINGLELINE.
    if (header && !plainLook) {
        tr.bottom -= DpiScale(6);
        format |= DT_BOTTOM | (m_tallHeaders ? DT_LEFT : DT_RIGHT);
    } else {
        format |= DT_VCENTER;
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    dc.DrawText(text, &tr, format);
}

void CGroupCtrl2::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    BuildImageLists();
    CBitmapDC mem(target, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    // Has to come before the panels and entries, which read the rectangles. The panels go first,
    // as the rows are painted over them, and the focus frame last so that no row covers it.
    LayoutItems(client);
    if (!m_largeStyle && !m_flatStyle)
        DrawPanels(mem, client);
    for (int i = 0; i < m_items.GetSize(); ++i)
        DrawEntry(mem, i);
    if ((dis->itemState & ODS_FOCUS) && m_items.InRange(m_keyEntry)) {
        CRect frame = m_items[m_keyEntry].rect;
        frame.DeflateRect(1, 1);
        DrawFocusFrame(&mem, frame, m_background);
    }
    mem.BlitTo(target, 0, 0);
}

// ---- mouse ----------------------------------------------------------------------------------------

void CGroupCtrl2::SetHovered(int index)
{
    // Moving the mouse within one entry must not repaint the control each time.
    if (index == m_hovered)
        return;
    m_hovered = index;
    // Painting happens only while the window paints: repaint the control.
    Invalidate(FALSE);
    UpdateWindow();
}

void CGroupCtrl2::OnMouseMove(UINT nFlags, CPoint point)
{
    // Over a header or beside the rows HitTest gives -1, which takes the hover look away.
    SetHovered(HitTest(point.x, point.y));
    CButton::OnMouseMove(nFlags, point);
}

// The hover look goes with the mouse: left behind, it would mark an entry
// that is not the page shown.
void CGroupCtrl2::OnMouseLeave()
{
    SetHovered(-1);
    CButton::OnMouseLeave();
}

void CGroupCtrl2::OnLButtonDown(UINT nFlags, CPoint point)
{
    // An entry opens when the button goes down, not when it is released.
    const int hit = HitTest(point.x, point.y);
    SetHovered(hit);
    OpenEntry(hit);
    CButton::OnLButtonDown(nFlags, point);
}

void CGroupCtrl2::OpenEntry(int index)
{
    const GroupItem* item = m_items.GetPtr(index);
    if (!item || !item->enabled)
        return;
    // Posted rather than sent, so the mouse or key handler has finished before the parent acts on
    // the command. With postOwnId the parent gets the control's own id in place of the entry's
    // command.
    if (CWnd* parent = GetParent()) {
        if (item->postOwnId)
            parent->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), 0);
        else if (item->command)
            parent->PostMessage(WM_COMMAND, WPARAM(item->command), 0);
    }
}

// ---- keys -----------------------------------------------------------------------------------------

int CGroupCtrl2::NextEntry(int from, int step) const
{
    // Headers and disabled entries are passed over. The search starts beside from, so -1 with step
    // 1 finds the first usable entry and GetCount() with step -1 the last.
    return NextUsableIndex(from, step, GetCount(), [this](int i) {
        const GroupItem& item = m_items[i];
        return item.command != 0 && item.enabled;
    });
}

bool CGroupCtrl2::SetKeyEntry(int index)
{
    const GroupItem* item = m_items.GetPtr(index);
    // Refuses -1 as well, so an arrow key at the end of the list leaves the frame where it is.
    if (!item || item->command == 0 || !item->enabled)
        return false;
    m_keyEntry = index;
    Invalidate(FALSE);
    return true;
}

BOOL CGroupCtrl2::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != m_hWnd)
        return CButton::PreTranslateMessage(pMsg);
    // FALSE lets key combinations go on to the parent windows and their accelerators.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    // TRUE ends the handling even when the entry did not move; otherwise a dialog would use the
    // arrows to change the focus and Enter for its default button.
    switch (pMsg->wParam) {
    case VK_DOWN:
    case VK_RIGHT: SetKeyEntry(NextEntry(m_keyEntry, 1)); return TRUE;
    case VK_UP:
    case VK_LEFT: SetKeyEntry(NextEntry(m_keyEntry, -1)); return TRUE;
    case VK_HOME:
    case VK_PRIOR: SetKeyEntry(NextEntry(-1, 1)); return TRUE;
    case VK_END:
    case VK_NEXT: SetKeyEntry(NextEntry(GetCount(), -1)); return TRUE;
    case VK_RETURN:
    case VK_SPACE: OpenEntry(m_keyEntry); return TRUE;
    default: return FALSE;
    }
}

void CGroupCtrl2::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Lets the Tab key reach the control, without which the key handling could not be used from
    // the keyboard.
    ModifyStyle(0, WS_TABSTOP);
}

void CGroupCtrl2::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    // The old entry may have been disabled or removed since the focus was last here; then the
    // first usable one takes its place.
    if (!SetKeyEntry(m_keyEntry))
        SetKeyEntry(NextEntry(-1, 1));
    Invalidate(FALSE);
}

void CGroupCtrl2::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    // Repaints without the frame; m_keyEntry stays, so the focus comes back to the same entry.
    Invalidate(FALSE);
}
