/*
 * Turns menus into owner-drawn ones with symbols, translated texts and themed colours.
 * MakeOwnerDraw packs an item's symbol, kind and level into its item data, which MeasureItem and
 * DrawItem later unpack; the text stays in the menu and is fetched by command. The symbol lists
 * are built on the first draw and live until they are dropped. Measuring comes before drawing,
 * since it sets the symbol size that both the column and the lists use. TrackMetroContextMenu runs
 * the sequence for a context menu: load, convert, make current, update the states, track.
 */
#include "controls/MetroMenu.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "foundation/SprachTabelle.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

#include <algorithm>

namespace {

// Not owned. Whoever sets it keeps the menu alive and puts the former one back; the destructor
// clears it if it still points to the dying menu.
CMetroMenu* g_current = nullptr;

// Index into the symbol lists, drawn in place of a checked item's own symbol.
constexpr UINT kCheckSymbol = 27;

// The kind sits in bits 8 to 15: 0 a command, 1 a separator, 2 a submenu. 0xFFFF0100 gives 1.
UINT KindOf(ULONG_PTR data) { return UINT((data >> 8) & 0xFF); }

// Fills the list with the strip's symbols, blended for one background colour, so each background
// needs its own list. When the bitmap can't be loaded, the list keeps what it had.
bool BuildList(CImageList& list, UINT bitmapId, COLORREF background, int width, int height)
{
    CNewBitmapX strip;
    if (!strip.LoadThemed(bitmapId, background, kAutoSymbolColor))
        return false;
    strip.Scale(background, -1, height);
    list.DeleteImageList();
    if (!list.Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1))
        return false;
    list.Add(&strip, kTransparentColor);
    return true;
}

}  // namespace

CMetroMenu::CMetroMenu() = default;

CMetroMenu::~CMetroMenu()
{
    if (g_current == this)
        g_current = nullptr;
    DropImageLists();
    DestroyMenu();
}

CMetroMenu* CMetroMenu::GetCurrent() { return g_current; }

// Returns the former menu so that a caller can restore it, which lets uses nest.
CMetroMenu* CMetroMenu::SetCurrent(CMetroMenu* menu)
{
    CMetroMenu* old = g_current;
    g_current = menu;
    return old;
}

void CMetroMenu::DropImageLists()
{
    m_normalImages.DeleteImageList();
    m_highlightImages.DeleteImageList();
}

// With MF_OWNERDRAW the text argument is stored as item data: symbol 0xFFFF (none), kind 1
// (separator), level 0, the layout MakeOwnerDraw uses.
bool CMetroMenu::AppendSeparator()
{
    return AppendMenu(MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCTSTR>(uintptr_t(0xFFFF0100))) != FALSE;
}

CString CMetroMenu::GetItemText(UINT command) const
{
    CString text;
    GetMenuString(command, text, MF_BYCOMMAND);
    return text.Left(1023);
}

// Converts the menu in place and recurses into submenus, whose items get level 0. Item data holds
// the symbol from bit 16, the kind from bit 8 and the level in the low byte: symbol 5 on a command
// at level 1 gives 0x00050001. A null menu is ignored, which also ends the recursion.
void CMetroMenu::MakeOwnerDraw(CMenu* menu, int topLevel)
{
    if (!menu)
        return;
    const bool translate = GetSprachIndex() != 0 && GetSprachTabelle().IsLoaded();
    const int count = menu->GetMenuItemCount();
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = menu->GetMenuItemID(pos);
        // GetMenuItemID returns -1 for an item that opens a submenu and 0 for a separator.
        const UINT kind = id == UINT(-1) ? 2 : id == 0 ? 1 : 0;
        const int image = GetCommandImage(id == UINT(-1) ? 0 : id);
        const ULONG_PTR data = (ULONG_PTR(image < 0 ? 0xFFFF : image) << 16) | (kind << 8) | UINT(topLevel & 0xFF);
        char buffer[200] = {};
        MENUITEMINFO info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
        info.dwTypeData = buffer;
        info.cch = sizeof buffer;
        menu->GetMenuItemInfo(UINT(pos), &info, TRUE);
        MENUITEMINFO set;
        // The text is written only when translated; otherwise it stays as it was, and GetItemText
        // can still read it. Adding to the type read above keeps a separator a separator.
        set.fMask = MIIM_FTYPE | MIIM_DATA;
        set.fType = info.fType | MFT_OWNERDRAW;
        set.dwItemData = data;
        CString text;
        if (translate && kind != 1) {
            text = GetSprachTabelle().Translate(buffer, GetSprachIndex()).Left(199);
            set.fMask |= MIIM_STRING;
            set.dwTypeData = const_cast<char*>(text.GetString());
        }
        menu->SetMenuItemInfo(UINT(pos), &set, TRUE);
        if (kind == 2)
            MakeOwnerDraw(menu->GetSubMenu(pos), 0);
    }
}

// The size is kept in tenths of a point: values up to 40 count as whole points, so 9 becomes 90,
// while 100 stays 100. A negative size gives 90. The lists are dropped because their cells have
// the old size; the next draw rebuilds them.
void CMetroMenu::SetFontSize(int size)
{
    m_fontSize = size < 0 ? 90 : size <= 40 ? size * 10 : size;
    m_imageWidth = m_imageHeight = size == 9 ? 18 : size == 10 ? 20 : 16;
    DropImageLists();
}

// Works on the first submenu only, the popup that TrackMetroContextMenu shows. Passing FALSE to
// DoUpdate leaves items without a handler enabled.
void CMetroMenu::UpdateCommandUI(CCmdTarget* target)
{
    CMenu* sub = GetSubMenu(0);
    if (!sub || !target)
        return;
    const int count = sub->GetMenuItemCount();
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = sub->GetMenuItemID(pos);
        if (id == 0)
            continue;
        CMenuCmdUI ui;
        ui.m_pMenu = sub;
        ui.m_nIndex = UINT(pos);
        ui.m_nID = id;
        ui.m_pSubMenu = id == UINT(-1) ? sub->GetSubMenu(pos) : nullptr;
        ui.DoUpdate(target, FALSE);
    }
}

// With a line height of 15, an average character of 6 and a text 80 wide, an item measures 80 + 30
// + 20 = 130 by 25. A separator takes half a line's height.
void CMetroMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis)
        return;
    // The default item is drawn bold: it is measured so.
    const bool isDefault = GetDefaultItem(GMDI_USEDISABLED, FALSE) == mis->itemID;
    CFont font;
    if (isDefault)
        CreateUiBoldPointFont(font, DpiUnscaleFont(m_fontSize));
    else
        CreateUiPointFont(font, DpiUnscaleFont(m_fontSize));
    CWnd* main = AfxGetMainWnd();
    CClientDC windowDc(main);
    CDC memory;
    CDC* dc = &windowDc;
    if (!main) {
        memory.CreateCompatibleDC(nullptr);
        dc = &memory;
    }
    CFont* old = dc->SelectObject(&font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    // The symbol column grows with the font but never falls below 20 pixels. This replaces the
    // size set by SetFontSize.
    m_imageWidth = m_imageHeight = std::max<int>(20, tm.tmHeight);
    if (KindOf(mis->itemData) == 1) {
        mis->itemWidth = UINT(2 * tm.tmAveCharWidth);
        mis->itemHeight = UINT(tm.tmHeight / 2);
    } else {
        const CString text = MenuShownText(GetItemText(mis->itemID));
        const int cx = dc->GetTextExtent(text).cx;
        // The symbol column and a character's margin on each side of the text,
        // and room for a glyph that overhangs its advance ("Anthrazit").
        mis->itemWidth = UINT(cx + 5 * tm.tmAveCharWidth + m_imageWidth);
        mis->itemHeight = UINT(tm.tmHeight * 5 / 3);
    }
    if (old)
        dc->SelectObject(old);
}

void CMetroMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !dis->hDC)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const COLORREF menuBack = GetDesignColor(28), highlight = GetDesignColor(33);
    // Built once and kept while the handle exists, so a new bitmap or new design colours show only
    // after DropImageLists.
    if (m_bitmapId != 0 && !m_normalImages.GetSafeHandle()) {
        BuildList(m_normalImages, m_bitmapId, menuBack, m_imageWidth, m_imageHeight);
        BuildList(m_highlightImages, m_bitmapId, highlight, m_imageWidth, m_imageHeight);
        m_highlightImages.SetBkColor(highlight);
    }
    // GetMenuState gives -1 for a command it can't find; such an item is drawn as enabled and
    // unchecked.
    const UINT state = GetMenuState(dis->itemID, MF_BYCOMMAND);
    const bool known = state != UINT(-1);
    const BOOL checked = known && (state & MF_CHECKED);
    const bool disabled = known && (state & MF_GRAYED);
    const bool isDefault = GetDefaultItem(GMDI_USEDISABLED, FALSE) == dis->itemID;
    const BOOL selected = (dis->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
    const COLORREF text = disabled ? RGB(160, 160, 160) : GetDesignColor(30);
    const COLORREF selText = disabled ? RGB(210, 210, 210)
                                      : (GetLuminance(highlight) < 151 ? RGB(255, 255, 255) : RGB(20, 20, 20));
    const COLORREF fill = isDefault ? RGB(240, 240, 240) : menuBack;

    // RestoreDC at the end takes the local font out of the DC before it is destroyed, and resets
    // the colours and background mode.
    const int saved = dc->SaveDC();
    CFont font;
    if (isDefault)
        CreateUiBoldPointFont(font, DpiUnscaleFont(m_fontSize));
    else
        CreateUiPointFont(font, DpiUnscaleFont(m_fontSize));
    dc->SelectObject(&font);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, DpiUnscaleFont(m_fontSize));
    const int m = tm.tmAveCharWidth;

    const CRect item(dis->rcItem);
    const CRect imageRect(item.left, item.top, item.left + m_imageWidth + m, item.bottom);
    // Without symbols or swatches the text starts at the item's left edge, though MeasureItem
    // reserves the column in either case.
    CRect textRect(m_bitmapId != 0 || m_colorMode ? imageRect.right : item.left, item.top, item.right, item.bottom);
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        if (!selected) {
            dc->FillSolidRect(&imageRect, fill);
            dc->FillSolidRect(&textRect, fill);
        } else {
            CPen pen(PS_SOLID, 1, GetDesignColor(32));
            CBrush brush(highlight);
            dc->SelectObject(&pen);
            dc->SelectObject(&brush);
            dc->Rectangle(&item);
        }
    }
    textRect.DeflateRect(m, 0);
    dc->SetTextColor(selected ? selText : text);
    dc->SetBkMode(TRANSPARENT);
    if (KindOf(dis->itemData) == 1) {
        const int y = (item.top + item.bottom) / 2;
        dc->FillSolidRect(textRect.left, y, textRect.Width(), 1, GetDesignColor(2));
    } else {
        const UINT symbol = UINT(dis->itemData >> 16) & 0xFFFF;
        DrawItemContent(dc, imageRect, textRect, GetItemText(dis->itemID), symbol == 0xFFFF ? -1 : int(symbol), selected,
                        checked);
    }
    dc->RestoreDC(saved);
}

// A tab splits the text: "Open\tCtrl+O" draws "Open" on the left and "Ctrl+O" in grey on the
// right.
void CMetroMenu::DrawItemContent(CDC* dc, const CRect& imageRect, const CRect& textRect, const CString& text, int image,
                                 BOOL selected, BOOL checked)
{
    CString label = text, accel;
    if (const int tab = label.Find('\t'); tab >= 0) {
        accel = label.Mid(tab + 1);
        label = label.Left(tab);
    }
    CRect r = textRect;
    dc->DrawText(label, &r, DT_SINGLELINE | DT_VCENTER);
    if (!accel.IsEmpty()) {
        const COLORREF old = dc->SetTextColor(RGB(130, 130, 130));
        r = textRect;
        dc->DrawText(accel, &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        dc->SetTextColor(old);
    }
    // Comes before the test for no symbol, so a checked item without one still gets its check
    // mark.
    if (checked)
        image = int(kCheckSymbol);
    if (image < 0)
        return;
    // Here the symbol number picks a colour instead; one past the end of the array gives white. A
    // 20 pixel cell holds a 16 pixel swatch.
    if (m_colorMode) {
        const int x = imageRect.left + (imageRect.Width() - m_imageWidth) / 2;
        const int y = imageRect.top + (imageRect.Height() - m_imageHeight) / 2;
        CRect swatch(x, y, x + m_imageWidth, y + m_imageHeight);
        swatch.DeflateRect(2, 2);
        const COLORREF c = image < m_swatchColors.GetSize() ? COLORREF(m_swatchColors.GetAt(image)) : RGB(255, 255, 255);
        dc->FillSolidRect(&swatch, c);
        CBrush frame(ShadeForContrast(c, 40));
        dc->FrameRect(&swatch, &frame);
        return;
    }
    // With no bitmap set, or one that failed to load, the list has no handle and the item shows
    // its text alone.
    CImageList& list = selected ? m_highlightImages : m_normalImages;
    if (!list.GetSafeHandle())
        return;
    int x = imageRect.left;
    if (imageRect.Width() > m_imageWidth)
        x += (imageRect.Width() - m_imageWidth) / 2;
    const int y = imageRect.top + (imageRect.Height() - m_imageHeight) / 2;
    list.Draw(dc, image, CPoint(x, y), selected ? ILD_BLEND50 : ILD_TRANSPARENT);
}

// Returns false only when the menu resource can't be loaded; true doesn't mean that a command was
// chosen. TrackPopupMenu returns once the menu has closed, so the local menu outlives its display
// and the former current menu can then be restored.
bool TrackMetroContextMenu(UINT menuId, CWnd* target, int x, int y)
{
    CMetroMenu menu;
    if (!menu.LoadMenu(menuId))
        return false;
    menu.m_fontSize = 100;
    menu.MakeOwnerDraw(&menu, 1);
    CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
    menu.UpdateCommandUI(target);
    if (CMenu* sub = menu.GetSubMenu(0))
        sub->TrackPopupMenu(UINT(TPM_NONOTIFY) | UINT(TPM_VERTICAL) | UINT(TPM_RIGHTBUTTON), x, y, target);
    CMetroMenu::SetCurrent(before);
    return true;
}

// For a menu item only the string is set, so its owner-draw type and packed data survive. Items
// that open a submenu keep their text, and a null text empties a menu item. Anything that isn't a
// menu goes through its own SetText.
void SetCmdUIText(CCmdUI* cmdUI, const char* text)
{
    if (!cmdUI)
        return;
    if (cmdUI->m_pMenu) {
        if (cmdUI->m_pSubMenu)
            return;
        MENUITEMINFO info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<char*>(text ? text : "");
        cmdUI->m_pMenu->SetMenuItemInfo(cmdUI->m_nIndex, &info, TRUE);
        return;
    }
    cmdUI->SetText(text);
}
