/*
 * Provides the Win32 menu functions, the CMenu wrapper and the menu command updates, with popups
 * drawn in Qt widgets. An HMENU is the address of a heap record, and each lookup checks it against
 * the set of live records, so a destroyed handle fails instead of being dereferenced. Menus form a
 * tree through the sub-menu handles of their items. Tracking opens one window per level; the
 * levels share one Tracker on the stack of TrackPopupMenu, which runs a nested event loop until a
 * choice or a cancel is recorded, then tears the windows down and returns or posts the command.
 */
#include "platform/Menu.h"

#include "platform/App.h"
#include "platform/Dc.h"
#include "platform/Resources.h"
#include "platform/ResourceData.h"
#include "platform/TestDriver.h"
#include "platform/WndPrivate.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

// ---- menu data ---------------------------------------------------------------------------

namespace {

// Lookups hand out pointers to these records inside the vector of their menu, so such a pointer
// must not be used after an insert or erase on that menu.
struct MenuItemData {
    UINT type = MFT_STRING;
    UINT state = 0;          // MF_GRAYED | MF_DISABLED, MFS_CHECKED, MFS_DEFAULT, MFS_HILITE
    UINT id = 0;
    HMENU sub = nullptr;     // owned
    // For owner-drawn items this holds the text argument of the append, insert or modify call as
    // an opaque value, which goes back to the owner in the measure and draw messages.
    ULONG_PTR data = 0;
    CString text;
};

struct MenuData {
    std::vector<MenuItemData> items;
    // Not owned. Set by CMenu::Attach and cleared by Detach; the destructor of this CMenu destroys
    // the menu.
    CMenu* attached = nullptr;
    // Wrapper made on demand by CMenu::FromHandle for a menu without an attached CMenu. It is
    // freed with this record, so pointers to it end with the menu.
    std::unique_ptr<CMenu> alias;
};

// The set is built on first use, so menus can be created from static initialisers in other units
// too.
std::set<MenuData*>& Live()
{
    static std::set<MenuData*> live;
    return live;
}

// Turns a handle into its record, or null for a null, foreign or destroyed one. The pointer is
// only compared with the set before it is known to be live, never read.
MenuData* Data(HMENU h)
{
    auto* d = reinterpret_cast<MenuData*>(h);
    return d && Live().count(d) ? d : nullptr;
}

HMENU Handle(MenuData* d) { return reinterpret_cast<HMENU>(d); }

HMENU NewMenu()
{
    auto* d = new MenuData;
    Live().insert(d);
    return Handle(d);
}

/// The item \p item of \p h by position or, with MF_BYCOMMAND, by id in the
/// menu or its sub-menus; \p owner gets the menu that holds it.
MenuItemData* FindItem(HMENU h, UINT item, UINT flags, MenuData** owner = nullptr, int* index = nullptr)
{
    MenuData* d = Data(h);
    if (!d)
        return nullptr;
    // A position counts only in this menu; sub-menus are not entered. Without this flag the item
    // is looked up by id below.
    if (flags & MF_BYPOSITION) {
        if (item >= d->items.size())
            return nullptr;
        if (owner)
            *owner = d;
        if (index)
            *index = int(item);
        return &d->items[item];
    }
    // Depth-first in display order, so with duplicate ids the first one shown wins. Popups and
    // separators never match by id. When the match lies in a sub-menu, owner and index describe
    // that sub-menu, not the menu the search began with.
    for (size_t i = 0; i < d->items.size(); ++i) {
        MenuItemData& it = d->items[i];
        if (!it.sub && !(it.type & MFT_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = d;
            if (index)
                *index = int(i);
            return &it;
        }
        if (it.sub)
            if (MenuItemData* found = FindItem(it.sub, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

// Shared by append, insert and modify, so the item may be new or already in use. It overwrites the
// sub-menu handle without destroying the old one; a caller changing an existing item must save
// that handle first, as ModifyMenu does.
void FillItem(MenuItemData& it, UINT flags, UINT_PTR id, LPCTSTR text)
{
    it.type = MFT_STRING;
    if (flags & MF_SEPARATOR)
        it.type |= MFT_SEPARATOR;
    if (flags & MF_OWNERDRAW)
        it.type |= MFT_OWNERDRAW;
    it.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    // Only the default mark survives a modification. Gray and check bits come from the flags
    // alone, so a caller that wants to keep them has to pass them in again.
    it.state = (it.state & MFS_DEFAULT) | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    it.sub = nullptr;
    it.id = 0;
    // For a popup the id argument is really the sub-menu handle, and the item's own id stays 0.
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(id);
    else if (!(flags & MF_SEPARATOR))
        it.id = UINT(id);
    // With MF_OWNERDRAW the text argument need not point to a string, so it is stored unread.
    if (flags & MF_OWNERDRAW) {
        it.data = reinterpret_cast<ULONG_PTR>(text);
        it.text.Empty();
    } else if (!(flags & MF_SEPARATOR)) {
        it.text = text ? text : "";
    }
}

/// The text an item is chosen by, as the menu shows it, the accelerator
/// after a tab left out.
CString PlainItemText(const CString& text)
{
    // "&Save\tCtrl+S" has its tab at 5, is cut to "&Save" and comes out as "Save".
    const int tab = text.Find('\t');
    return MenuShownText(tab >= 0 ? text.Left(tab) : text);
}

// Searches sub-menus depth-first for the first item with this shown text. 0 means not found, which
// lets the search go on with the next item; the caption of a popup itself is not compared.
UINT FindIdByText(HMENU h, const CString& wanted)
{
    MenuData* d = Data(h);
    if (!d)
        return 0;
    for (const MenuItemData& it : d->items) {
        if (it.sub) {
            if (const UINT id = FindIdByText(it.sub, wanted))
                return id;
        } else if (!(it.type & MFT_SEPARATOR) && PlainItemText(it.text) == wanted) {
            return it.id;
        }
    }
    return 0;
}

// Set only while Measure sends WM_MEASUREITEM, because the message's structure has no field for
// the menu. A handler can read it through GetMeasuredMenu; at other times it is null.
HMENU g_measured = nullptr;

}  // namespace

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }
BOOL IsMenu(HMENU hMenu) { return Data(hMenu) != nullptr; }
HMENU GetMeasuredMenu() { return g_measured; }

// Drops the '&' that marks a mnemonic: "Save && E&xit" becomes "Save & Exit".
CString MenuShownText(const CString& text)
{
    CString shown;
    for (int i = 0; i < text.GetLength(); ++i) {
        // The character after '&' is copied without being tested itself, so a doubled '&' yields
        // one. A single '&' at the very end has nothing to mark and stays.
        if (text[i] == '&' && i + 1 < text.GetLength())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Destroys the whole tree below the menu. The CMenu objects that refer to it lose their handle, so
// their later calls fail as on any dead handle.
BOOL DestroyMenu(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return FALSE;
    // Leaving the set before the recursion makes the handle dead at once, so a path that leads
    // back to this menu stops instead of freeing it twice.
    Live().erase(d);
    for (MenuItemData& it : d->items)
        if (it.sub)
            DestroyMenu(it.sub);
    if (d->attached)
        d->attached->m_hMenu = nullptr;
    if (d->alias)
        d->alias->m_hMenu = nullptr;
    delete d;
    return TRUE;
}

// Rebuilds the tree from a flat table in which each item carries its depth. For File (popup, 0),
// Open (1), Edit (popup, 0) the stack grows to top and File, Open goes into File, and Edit cuts
// the stack back to top before adding itself. An unknown id returns null.
HMENU LoadMenu(HINSTANCE, UINT id)
{
    const MenuResource* r = FindMenuResource(id);
    if (!r)
        return nullptr;
    const HMENU top = CreateMenu();
    std::vector<HMENU> stack{top};   // the menu of each depth
    for (int i = 0; i < r->itemCount; ++i) {
        const MenuItemResource& it = r->items[i];
        const size_t depth = size_t(std::max(it.depth, 0));
        if (depth >= stack.size())
            continue;   // a malformed table: an item deeper than any open popup
        // Closes every popup deeper than this item, leaving the menu of its own depth on top.
        stack.resize(depth + 1);
        if (it.flags & MF_POPUP) {
            const HMENU sub = CreatePopupMenu();
            // The popup is linked to its parent while still empty. Its handle stays the same as
            // items are added, so the following entries can fill it.
            AppendMenu(stack[depth], (it.flags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it.text);
            stack.push_back(sub);
        } else {
            AppendMenu(stack[depth], it.flags, it.id, it.text);
        }
    }
    return top;
}

int GetMenuItemCount(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    return d ? int(d->items.size()) : -1;
}

// Gives -1 for a popup, a bad position or a dead handle. A separator was stored without an id and
// gives 0.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    MenuData* d = Data(hMenu);
    if (!d || nPos < 0 || size_t(nPos) >= d->items.size() || d->items[size_t(nPos)].sub)
        return UINT(-1);
    return d->items[size_t(nPos)].id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    MenuData* d = Data(hMenu);
    if (!d || nPos < 0 || size_t(nPos) >= d->items.size())
        return nullptr;
    return d->items[size_t(nPos)].sub;
}

// On success a popup passed in belongs to this menu and is destroyed with it; on failure it
// remains the caller's.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return FALSE;
    MenuItemData it;
    FillItem(it, uFlags, uIDNewItem, lpNewItem);
    d->items.push_back(it);
    return TRUE;
}

// Inserts before the given item. By id, that item may sit in a sub-menu, and the new one then goes
// there as well.
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem)
{
    MenuData* owner = Data(hMenu);
    int index = int(owner ? owner->items.size() : 0);
    if (!owner)
        return FALSE;
    // A position past the end, such as UINT(-1), keeps the index set above and so appends.
    if (uFlags & MF_BYPOSITION) {
        if (uPosition < owner->items.size())
            index = int(uPosition);
    } else if (!FindItem(hMenu, uPosition, MF_BYCOMMAND, &owner, &index)) {
        // A failed search leaves owner untouched, so an unknown id appends to the menu that was
        // passed in.
        index = int(owner->items.size());
    }
    MenuItemData it;
    FillItem(it, uFlags, uIDNewItem, lpNewItem);
    owner->items.insert(owner->items.begin() + index, it);
    return TRUE;
}

BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem)
{
    MenuItemData* it = FindItem(hMenu, uPosition, uFlags);
    if (!it)
        return FALSE;
    // FillItem overwrites the handle, so it is saved here. The old sub-menu is destroyed
    // afterwards, unless the caller passed the same handle again to keep it.
    const HMENU oldSub = it->sub;
    FillItem(*it, uFlags, uIDNewItem, lpNewItem);
    if (oldSub && oldSub != it->sub)
        DestroyMenu(oldSub);
    return TRUE;
}

// RemoveMenu passes false and hands the sub-menu back to the caller, alive; DeleteMenu passes true
// and destroys it.
static BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySub)
{
    MenuData* owner = nullptr;
    int index = -1;
    MenuItemData* it = FindItem(hMenu, uPosition, uFlags, &owner, &index);
    if (!it)
        return FALSE;
    // Must be read before the erase, which invalidates the item pointer.
    const HMENU sub = it->sub;
    owner->items.erase(owner->items.begin() + index);
    if (destroySub && sub)
        DestroyMenu(sub);
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, false); }
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveItem(hMenu, uPosition, uFlags, true); }

// One argument carries both how to find the item and the new check state. The result is the
// earlier check bit, or -1 if there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    MenuItemData* it = FindItem(hMenu, uIDCheckItem, uCheck);
    if (!it)
        return DWORD(-1);
    const DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~UINT(MF_CHECKED)) | (uCheck & MF_CHECKED);
    return old;
}

// Returns the earlier gray and disabled bits, so 0 means the item was enabled and not that the
// call failed; failure is -1.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    MenuItemData* it = FindItem(hMenu, uIDEnableItem, uEnable);
    if (!it)
        return -1;
    const UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return BOOL(old);
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    const MenuItemData* it = FindItem(hMenu, uId, uFlags);
    if (!it)
        return UINT(-1);
    UINT st = it->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MFS_HILITE | MFS_DEFAULT);
    st |= it->type & (MF_SEPARATOR | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK);
    // A popup reports its item count from bit 8 up: three items add 0x300.
    if (it->sub)
        st |= MF_POPUP | (UINT(std::max(GetMenuItemCount(it->sub), 0)) << 8);
    return st;
}

// The text is returned raw, with its '&' marks and tab. Without a buffer the result is the full
// length; otherwise at most cchMax - 1 characters are copied and terminated, so "Open" with cchMax
// 3 gives "Op" and returns 2.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags)
{
    const MenuItemData* it = FindItem(hMenu, uIDItem, flags);
    if (!it)
        return 0;
    if (!lpString || cchMax <= 0)
        return it->text.GetLength();
    const int n = std::min(it->text.GetLength(), cchMax - 1);
    std::memcpy(lpString, it->text.GetString(), size_t(n));
    lpString[n] = 0;
    return n;
}

// Works on this menu only, without entering sub-menus. UINT(-1) clears the default. The target is
// sought before anything changes, so a failed call keeps the old default.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return FALSE;
    MenuItemData* target = nullptr;
    if (uItem != UINT(-1)) {
        if (fByPos) {
            if (uItem < d->items.size())
                target = &d->items[uItem];
        } else {
            for (MenuItemData& it : d->items)
                if (!it.sub && it.id == uItem && !(it.type & MFT_SEPARATOR))
                    target = &it;
        }
        if (!target)
            return FALSE;
    }
    for (MenuItemData& it : d->items)
        it.state &= ~UINT(MFS_DEFAULT);
    if (target)
        target->state |= MFS_DEFAULT;
    return TRUE;
}

// Finds the first item marked as default and returns its position or id, or -1. A disabled default
// counts as none unless GMDI_USEDISABLED is given.
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return UINT(-1);
    for (size_t i = 0; i < d->items.size(); ++i) {
        const MenuItemData& it = d->items[i];
        if (!(it.state & MFS_DEFAULT))
            continue;
        if ((it.state & (MF_GRAYED | MF_DISABLED)) && !(gmdiFlags & GMDI_USEDISABLED))
            return UINT(-1);
        // If the popup has a default of its own, that one is the answer, and a position then
        // refers to the inner menu. Otherwise the popup itself is reported, which by id can only
        // be -1.
        if (it.sub && (gmdiFlags & GMDI_GOINTOPOPUPS)) {
            const UINT inner = GetMenuDefaultItem(it.sub, fByPos, gmdiFlags);
            if (inner != UINT(-1))
                return inner;
        }
        return fByPos ? UINT(i) : (it.sub ? UINT(-1) : it.id);
    }
    return UINT(-1);
}

BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFO mii)
{
    const MenuItemData* it = FindItem(hMenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !mii)
        return FALSE;
    if (mii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        mii->fType = it->type;
    if (mii->fMask & MIIM_STATE)
        mii->fState = it->state;
    if (mii->fMask & MIIM_ID)
        mii->wID = it->id;
    if (mii->fMask & MIIM_SUBMENU)
        mii->hSubMenu = it->sub;
    if (mii->fMask & MIIM_DATA)
        mii->dwItemData = it->data;
    // On input cch is the buffer size with the terminator; on output it is the number of
    // characters copied or, without a buffer, the full length. A caller can ask for the length
    // first and then pass a buffer of length + 1.
    if (mii->fMask & (MIIM_STRING | MIIM_TYPE)) {
        const int len = it->text.GetLength();
        if (mii->dwTypeData && mii->cch > 0) {
            const int n = std::min(len, int(mii->cch) - 1);
            std::memcpy(mii->dwTypeData, it->text.GetString(), size_t(n));
            mii->dwTypeData[n] = 0;
            mii->cch = UINT(n);
        } else {
            mii->cch = UINT(len);
        }
    }
    return TRUE;
}

// Changes just the fields named in the mask; the rest of the item stays as it was.
BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO mii)
{
    MenuItemData* it = FindItem(hMenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it || !mii)
        return FALSE;
    if (mii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        it->type = mii->fType;
    if (mii->fMask & MIIM_STATE)
        it->state = mii->fState;
    if (mii->fMask & MIIM_ID)
        it->id = mii->wID;
    if (mii->fMask & MIIM_SUBMENU)
        it->sub = mii->hSubMenu;
    if (mii->fMask & MIIM_DATA)
        it->data = mii->dwItemData;
    // MIIM_TYPE sets the text only for string items, because for separators and owner-drawn items
    // dwTypeData need not be a string. MIIM_STRING sets it whatever the type.
    if ((mii->fMask & MIIM_STRING) || ((mii->fMask & MIIM_TYPE) && !(mii->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))))
        it->text = mii->dwTypeData ? mii->dwTypeData : "";
    return TRUE;
}

// ---- the popup window ----------------------------------------------------------------------

namespace {

// State of one tracking run, shared by all its popup levels. It lives on the stack of
// TrackPopupMenu, which destroys the popups before it goes out of scope.
struct Tracker {
    UINT result = 0;
    bool done = false;
    HWND owner = nullptr;
    UINT flags = 0;
    // Null until the loop is about to run and again after it ends, so Finish can be called at any
    // point of the run.
    QEventLoop* loop = nullptr;
    // The first call wins. Popups that hide afterwards report a cancel with 0, which must not
    // replace the command already chosen.
    void Finish(UINT id)
    {
        if (done)
            return;
        done = true;
        result = id;
        if (loop)
            loop->quit();
    }
};

const LOGFONT& MenuLogFont()
{
    static LOGFONT lf = [] {
        LOGFONT f;
        // Converts 9 points to pixels: at 96 dpi 9 * 96 / 72 = 12. The minus sign asks for
        // character height rather than cell height. It is computed once, on the first call.
        f.lfHeight = -MulDiv(9, GetScreenDpi(), 72);
        f.lfWeight = FW_NORMAL;
        std::strncpy(f.lfFaceName, "Segoe UI", LF_FACESIZE - 1);
        return f;
    }();
    return lf;
}

/// One level of a tracked menu: a popup window listing the items of one menu.
class PopupMenuWnd : public CWnd
{
public:
    PopupMenuWnd(HMENU menu, Tracker* tracker, PopupMenuWnd* parent) : m_menu(menu), m_tracker(tracker), m_parent(parent)
    {
        m_font.CreateFontIndirect(&MenuLogFont());
    }
    ~PopupMenuWnd() override { CloseChild(); }

    // Measures the items, places the window and shows it. The anchor x, y is the top left corner
    // unless the alignment flags say otherwise. On false no popup was shown and the caller drops
    // the object.
    bool Open(int x, int y, UINT flags)
    {
        Measure();
        // Leaves one pixel for the frame on each side: a single item from (1,1) to (101,23) gives
        // a window of 102 by 24.
        int w = 2, h = 2;
        for (const CRect& r : m_rects) {
            w = std::max(w, int(r.Width()) + 2);
            h = std::max(h, int(r.bottom) + 1);
        }
        for (CRect& r : m_rects)
            r.right = r.left + w - 2;
        if (flags & TPM_RIGHTALIGN)
            x -= w;
        else if (flags & TPM_CENTERALIGN)
            x -= w / 2;
        if (flags & TPM_BOTTOMALIGN)
            y -= h;
        else if (flags & TPM_VCENTERALIGN)
            y -= h / 2;
        const CSize screen = GetScreenSize();
        // Pushes the popup back onto the screen: 200 wide at x 1800 on a 1920 screen moves to
        // 1720. The inner max keeps the upper bound from falling below 0 for a menu larger than
        // the screen, which std::clamp does not allow.
        x = std::clamp(x, 0, std::max(0, int(screen.cx) - w));
        y = std::clamp(y, 0, std::max(0, int(screen.cy) - h));
        CWnd* owner = CWnd::FromHandle(m_tracker->owner);
        if (!CreateEx(0, "#32768", "", WS_POPUP, CRect(x, y, x + w, y + h), owner, 0))
            return false;
        if (QWidget* widget = GetWidget()) {
            // Changing the window flags hides a Qt widget, so this comes before ShowWindow.
            // Qt::Popup makes Qt close the window on a click outside, and the event filter
            // installed here turns that into a cancel.
            widget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
            widget->setGeometry(x, y, w, h);
            widget->setMouseTracking(true);
            widget->installEventFilter(&m_hideWatch);
            m_hideWatch.self = this;
        }
        ShowWindow(SW_SHOW);
        // Keys should go to the innermost level, so each popup takes the focus as it opens.
        if (QWidget* widget = GetWidget()) {
            widget->activateWindow();
            widget->setFocus();
        }
        return true;
    }

    HMENU Menu() const { return m_menu; }

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_MENU));
        dc.SelectObject(&m_font);
        // The menu is looked up anew and both counts are checked, since the application may change
        // or destroy it while the popup is open; the rectangles date from Measure.
        MenuData* d = Data(m_menu);
        for (size_t i = 0; d && i < d->items.size() && i < m_rects.size(); ++i)
            PaintItem(dc, d->items[i], int(i));
        CBrush frame(RGB(160, 160, 160));
        dc.FrameRect(&client, &frame);
    }

    void OnMouseMove(UINT, CPoint p)
    {
        const int hit = HitTest(p);
        // A pointer outside the items leaves the hot item alone, so its sub-menu stays open while
        // the mouse travels into it.
        if (hit >= 0)
            SetHot(hit, true);
    }

    void OnButtonUp(CPoint p)
    {
        const int hit = HitTest(p);
        if (hit >= 0)
            Choose(hit);
    }
    void OnLButtonUp(UINT, CPoint p) { OnButtonUp(p); }
    void OnRButtonUp(UINT, CPoint p)
    {
        if (m_tracker->flags & TPM_RIGHTBUTTON)
            OnButtonUp(p);
    }

    void OnKeyDown(UINT vk, UINT, UINT)
    {
        switch (vk) {
        case VK_DOWN: Step(+1); break;
        case VK_UP: Step(-1); break;
        case VK_RETURN:
            if (m_hot >= 0)
                Choose(m_hot);
            break;
        case VK_RIGHT:
            if (m_hot >= 0)
                OpenChild(m_hot, true);
            break;
        // Left goes back one level and does nothing in the top menu; Escape also goes back one
        // level but cancels the run from the top menu. The parent's CloseChild deletes this
        // object, so no member may be used after it.
        case VK_LEFT:
        case VK_ESCAPE:
            if (m_parent && vk == VK_LEFT)
                m_parent->CloseChild();
            else if (vk == VK_ESCAPE)
                m_parent ? m_parent->CloseChild() : m_tracker->Finish(0);
            break;
        default: break;
        }
    }

    DECLARE_MESSAGE_MAP()

private:
    // Tells a popup closed from outside from one the code closes itself: m_closing is set before
    // each deliberate teardown. Otherwise going back from a sub-menu would cancel the whole menu.
    struct HideWatch : QObject {
        PopupMenuWnd* self = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // A click outside closes the popup: that cancels the whole menu.
            if (e->type() == QEvent::Hide && self && !self->m_closing)
                self->m_tracker->Finish(0);
            return false;
        }
    };

    // Stacks the items from y = 1, inside the frame. Entry i of m_rects belongs to item i, and hit
    // testing, painting and the placing of sub-menus rely on that.
    void Measure()
    {
        MenuData* d = Data(m_menu);
        m_rects.clear();
        CClientDC dc(nullptr);
        dc.SelectObject(&m_font);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        int y = 1;
        for (size_t i = 0; d && i < d->items.size(); ++i) {
            const MenuItemData& it = d->items[i];
            int w = 0, h = 0;
            if (it.type & MFT_OWNERDRAW) {
                MEASUREITEMSTRUCT mis;
                mis.CtlType = ODT_MENU;
                mis.itemID = it.id;
                mis.itemData = it.data;
                // A default for owners that fill in only the width.
                mis.itemHeight = UINT(GetSystemMetrics(SM_CYMENU));
                // Saved and restored instead of reset to null, so a measurement started from
                // within the owner's handler does not disturb this one.
                const HMENU before = g_measured;
                g_measured = m_menu;
                ::SendMessage(m_tracker->owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
                g_measured = before;
                w = int(mis.itemWidth);
                h = int(mis.itemHeight);
            } else if (it.type & MFT_SEPARATOR) {
                w = 20;
                h = 9;
            } else {
                CString label = MenuShownText(it.text);
                label.Replace("\t", "      ");
                // The six spaces in place of the tab reserve a gap before the accelerator, and 28
                // pixels on each side leave room for the check mark and the sub-menu arrow. A
                // label of 80 pixels gives a width of 136.
                w = int(dc.GetTextExtent(label).cx) + 2 * 28;
                h = int(tm.tmHeight) + 10;
            }
            m_rects.push_back(CRect(1, y, 1 + std::max(w, 1), y + std::max(h, 1)));
            y += std::max(h, 1);
        }
        // As in the system's menus every item spans the menu's width.
        int right = 0;
        for (const CRect& r : m_rects)
            right = std::max(right, int(r.right));
        for (CRect& r : m_rects)
            r.right = right;
    }

    void PaintItem(CDC& dc, const MenuItemData& it, int index)
    {
        const CRect r = m_rects[size_t(index)];
        const bool grayed = it.state & (MF_GRAYED | MF_DISABLED);
        const bool hot = index == m_hot;
        // The owner paints the entire item; the check mark and arrow below are not added for it.
        if (it.type & MFT_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_MENU;
            dis.itemID = it.id;
            dis.itemAction = ODA_DRAWENTIRE;
            UINT state = 0;
            if (hot)
                state |= ODS_SELECTED;
            if (grayed)
                state |= ODS_GRAYED | ODS_DISABLED;
            if (it.state & MF_CHECKED)
                state |= ODS_CHECKED;
            if (it.state & MFS_DEFAULT)
                state |= ODS_DEFAULT;
            dis.itemState = state;
            // For menu items this field carries the menu handle, not a window, as in Win32.
            dis.hwndItem = reinterpret_cast<HWND>(m_menu);
            dis.hDC = &dc;
            dis.rcItem = r;
            dis.itemData = it.data;
            // Fonts, colours and modes the owner sets are undone afterwards, so they do not carry
            // over to the next item.
            const int saved = dc.SaveDC();
            ::SendMessage(m_tracker->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            dc.RestoreDC(saved);
            return;
        }
        if (it.type & MFT_SEPARATOR) {
            const int y = (r.top + r.bottom) / 2;
            dc.FillSolidRect(r.left + 4, y, r.Width() - 8, 1, GetSysColor(COLOR_3DSHADOW));
            return;
        }
        // A disabled item under the pointer still gets the highlight bar but keeps its gray text.
        const bool selected = hot && !grayed;
        if (hot)
            dc.FillSolidRect(&r, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(grayed ? GetSysColor(COLOR_GRAYTEXT)
                               : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        CString label = it.text, accel;
        if (const int tab = label.Find('\t'); tab >= 0) {
            accel = label.Mid(tab + 1);
            label = label.Left(tab);
        }
        // The '&' marks are resolved here, hence DT_NOPREFIX when drawing: otherwise "Save &
        // Exit", made from a doubled '&', would lose its remaining one. Label and accelerator
        // share one rectangle, aligned left and right.
        label = MenuShownText(label);
        CRect tr(r.left + 28, r.top, r.right - 28, r.bottom);
        dc.DrawText(label, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (!accel.IsEmpty())
            dc.DrawText(accel, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        if (it.state & MF_CHECKED) {
            CRect cr(r.left + 4, r.top, r.left + 24, r.bottom);
            dc.DrawText(CString("\xD7"), &cr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        if (it.sub) {
            CRect ar(r.right - 24, r.top, r.right - 4, r.bottom);
            dc.DrawText(CString("\xBB"), &ar, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
    }

    int HitTest(CPoint p) const
    {
        for (size_t i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].PtInRect(p))
                return int(i);
        return -1;
    }

    // Null for a negative index, one past the end or a destroyed menu, so callers can pass a hot
    // index or a hit result as it is.
    const MenuItemData* Item(int index) const
    {
        MenuData* d = Data(m_menu);
        return d && index >= 0 && size_t(index) < d->items.size() ? &d->items[size_t(index)] : nullptr;
    }

    void SetHot(int index, bool openSub)
    {
        // Repeated moves within one item must not close and reopen its sub-menu. For the same
        // reason a sub-menu closed with Left stays closed until another item becomes hot.
        if (index == m_hot)
            return;
        // The open sub-menu belongs to the item that was hot until now, so it goes first.
        CloseChild();
        m_hot = index;
        Invalidate();
        if (openSub)
            OpenChild(index, false);
    }

    // Moves the hot item up or down, wrapping at the ends and skipping separators; disabled items
    // can be reached. It gives up after one full round, and an empty menu never enters the loop,
    // which also avoids a modulo by 0.
    void Step(int dir)
    {
        const int n = int(m_rects.size());
        for (int k = 1; k <= n; ++k) {
            // With three items and none hot, down gives (-1 + 1 + 6) % 3 = 0 and up gives (3 - 1 +
            // 6) % 3 = 2. Adding 2 * n keeps the sum from going negative.
            const int i = ((m_hot < 0 ? (dir > 0 ? -1 : n) : m_hot) + dir * k + 2 * n) % n;
            const MenuItemData* it = Item(i);
            if (it && !(it->type & MFT_SEPARATOR)) {
                // Keyboard moves do not open sub-menus; Right or Enter does.
                SetHot(i, false);
                return;
            }
        }
    }

    // Separators and disabled items are ignored and the menu stays open. A popup item opens its
    // sub-menu instead of ending the run.
    void Choose(int index)
    {
        const MenuItemData* it = Item(index);
        if (!it || (it->type & MFT_SEPARATOR) || (it->state & (MF_GRAYED | MF_DISABLED)))
            return;
        if (it->sub) {
            OpenChild(index, true);
            return;
        }
        // Only records the result and stops the loop; the windows are closed later by
        // TrackPopupMenu. An item with id 0 cannot be told from a cancel.
        m_tracker->Finish(it->id);
    }

    void OpenChild(int index, bool focus)
    {
        const MenuItemData* it = Item(index);
        if (!it || !it->sub || (it->state & (MF_GRAYED | MF_DISABLED)) || m_child)
            return;
        // Sent before the sub-menu is measured, so the owner can still update its items.
        if (!(m_tracker->flags & TPM_NONOTIFY))
            ::SendMessage(m_tracker->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it->sub), index);
        CRect r = m_rects[size_t(index)];
        ClientToScreen(&r);
        m_child = std::make_unique<PopupMenuWnd>(it->sub, m_tracker, this);
        // One pixel up makes up for the frame, so the first sub-menu item lines up with its parent
        // item. Flags of 0 keep the alignment flags to the top menu. Opened by keyboard, the first
        // item that is not a separator becomes hot; opened by mouse, none does.
        if (!m_child->Open(r.right, r.top - 1, 0))
            m_child.reset();
        else if (focus)
            m_child->Step(+1);
    }

public:
    bool m_closing = false;
    void CloseChild()
    {
        if (!m_child)
            return;
        // Has to come before DestroyWindow, whose hide event would otherwise count as a click
        // outside. Deeper levels are closed by the child's destructor, which calls this method in
        // turn.
        m_child->m_closing = true;
        m_child->DestroyWindow();
        m_child.reset();
    }

    HMENU m_menu;
    Tracker* m_tracker;
    PopupMenuWnd* m_parent;
    std::unique_ptr<PopupMenuWnd> m_child;
    // One rectangle per item in client coordinates, filled by Measure.
    std::vector<CRect> m_rects;
    // Index of the highlighted item, -1 for none.
    int m_hot = -1;
    CFont m_font;
    HideWatch m_hideWatch;
};

BEGIN_MESSAGE_MAP(PopupMenuWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

Tracker* g_tracker = nullptr;

// Describes one level for the test driver, for example "Open|-|Exit"; the contents of sub-menus
// are not listed.
CString ItemList(HMENU h)
{
    CString all;
    MenuData* d = Data(h);
    for (size_t i = 0; d && i < d->items.size(); ++i) {
        if (!all.IsEmpty())
            all += "|";
        all += d->items[i].type & MFT_SEPARATOR ? CString("-") : PlainItemText(d->items[i].text);
    }
    return all;
}

}  // namespace

// With TPM_RETURNCMD returns the chosen id, or 0 for a cancel. Otherwise the id is posted to the
// window as WM_COMMAND and the result says only whether something was chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, LPCRECT)
{
    // One menu at a time: a call made while another is being tracked fails at once.
    if (!Data(hMenu) || !IsWindow(hWnd) || g_tracker)
        return FALSE;
    Tracker tracker;
    tracker.owner = hWnd;
    tracker.flags = uFlags;
    if (!(uFlags & TPM_NONOTIFY))
        ::SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
    // The handler of the message above may have destroyed the menu or the window, so both are
    // checked again.
    if (!Data(hMenu) || !IsWindow(hWnd))
        return FALSE;
    // Points to a local, so every path from here must reach the reset below before returning.
    // EndMenu has an effect only in between.
    g_tracker = &tracker;
    // The menu has the mouse while it is open, as the system's menu loop
    // does: a capture held before is gone when the menu closes.
    CancelMouseCapture();
    {
        PopupMenuWnd popup(hMenu, &tracker, nullptr);
        if (popup.Open(x, y, uFlags)) {
            TestDriver::ModalEvent e;
            e.kind = TestDriver::ModalKind::PopupMenu;
            e.window = CWnd::FromHandle(hWnd);
            e.popup = &popup;
            e.text = ItemList(hMenu);
            UINT command = 0;
            CString itemText;
            std::function<void(CWnd&)> action;
            // A scripted answer names a command id, an item text or an action. The first two
            // finish the run before any loop starts, and a text that matches no item counts as a
            // cancel; an action needs the loop running.
            if (TestDriver::TakePopupMenuAnswer(e, &command, &itemText, &action)) {
                if (!action)
                    tracker.Finish(itemText.IsEmpty() ? command : FindIdByText(hMenu, itemText));
            } else if (TestDriver::IsHeadless()) {
                // Nobody could answer in a headless run, so the menu is cancelled instead of
                // waiting forever.
                tracker.Finish(0);
            }
            // Skipped when the result is already in: quitting a QEventLoop before exec has no
            // effect, so exec would then wait for a second choice.
            if (!tracker.done) {
                QEventLoop loop;
                tracker.loop = &loop;
                // The zero timer fires once the loop runs, so the action finds the menu open and
                // live. The locals captured by reference outlast exec.
                if (action) {
                    // The test's hand inside the open menu; a menu it leaves
                    // open would wait for good in a headless run.
                    QTimer::singleShot(0, &loop, [&tracker, &popup, &action, &e] {
                        action(popup);
                        if (!tracker.done && TestDriver::IsHeadless()) {
                            TestDriver::NoteUnanswered("popup menu left open by its action", e.text);
                            tracker.Finish(0);
                        }
                    });
                }
                loop.exec();
                // The loop ends with this block, and a later Finish must not reach it.
                tracker.loop = nullptr;
            }
            // Marks the coming hide as deliberate, then closes the sub-menus before the top
            // window.
            popup.m_closing = true;
            popup.CloseChild();
            popup.DestroyWindow();
        }
    }
    g_tracker = nullptr;
    ReactivateRunningDialog();
    NoteActivity();
    if (uFlags & TPM_RETURNCMD)
        return BOOL(tracker.result);
    // Posted rather than sent, so the command runs after this function has returned and the popup
    // is gone. The window may have been destroyed while the menu was open.
    if (tracker.result && IsWindow(hWnd))
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(int(tracker.result), 0), 0);
    return tracker.result != 0;
}

BOOL EndMenu()
{
    if (!g_tracker)
        return FALSE;
    // Records a cancel; the popups disappear when TrackPopupMenu resumes.
    g_tracker->Finish(0);
    return TRUE;
}

// ---- CMenu ------------------------------------------------------------------------------------

CMenu::CMenu() = default;

// Only the attached CMenu owns the menu. An alias from FromHandle leaves it alone.
CMenu::~CMenu()
{
    if (MenuData* d = Data(m_hMenu); d && d->attached == this)
        ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    return d ? d->attached : nullptr;
}

// Looks for a sub-menu at any depth; a menu does not count as holding itself merely by being
// passed in.
static bool Holds(HMENU menu, HMENU wanted)
{
    MenuData* d = Data(menu);
    if (!d)
        return false;
    for (const MenuItemData& it : d->items)
        if (it.sub && (it.sub == wanted || Holds(it.sub, wanted)))
            return true;
    return false;
}

// Returns the CMenu attached to this menu or, failing that, one attached to a menu that contains
// it at any depth. Sub-menus often have no attached CMenu of their own, and aliases are not
// considered.
CMenu* CMenu::FindDrawingMenu(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return nullptr;
    if (d->attached)
        return d->attached;
    for (MenuData* other : Live())
        if (other->attached && Holds(Handle(other), hMenu))
            return other->attached;
    return nullptr;
}

// Prefers the attached CMenu; otherwise creates one alias per menu, so repeated calls return the
// same object. The menu owns the alias, and callers must not delete it.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d)
        return nullptr;
    if (d->attached)
        return d->attached;
    if (!d->alias) {
        d->alias = std::make_unique<CMenu>();
        // Set directly and not through Attach, which would make the alias the owner.
        d->alias->m_hMenu = hMenu;
    }
    return d->alias.get();
}

// Refuses a dead handle, a CMenu that already has a menu and a menu that already has an owner, so
// ownership stays one to one.
BOOL CMenu::Attach(HMENU hMenu)
{
    MenuData* d = Data(hMenu);
    if (!d || m_hMenu || d->attached)
        return FALSE;
    d->attached = this;
    m_hMenu = hMenu;
    return TRUE;
}

// Gives up ownership without destroying the menu; the caller has to destroy the returned handle or
// attach it again.
HMENU CMenu::Detach()
{
    const HMENU h = m_hMenu;
    if (MenuData* d = Data(h); d && d->attached == this)
        d->attached = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    const HMENU h = ::LoadMenu(nullptr, nIDResource);
    if (!h)
        return FALSE;
    // Attaching fails if this object already has a menu; the freshly loaded one is then destroyed,
    // as nothing else refers to it.
    if (!Attach(h)) {
        ::DestroyMenu(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    // The handle is kept in a local because, when this object is the menu's alias, the next call
    // deletes it; no member may be used after that.
    const HMENU h = Detach();
    return ::DestroyMenu(h);
}

BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCTSTR t) { return ::AppendMenu(m_hMenu, f, id, t); }
BOOL CMenu::InsertMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR t) { return ::InsertMenu(m_hMenu, p, f, id, t); }
BOOL CMenu::ModifyMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR t) { return ::ModifyMenu(m_hMenu, p, f, id, t); }
BOOL CMenu::RemoveMenu(UINT p, UINT f) { return ::RemoveMenu(m_hMenu, p, f); }
BOOL CMenu::DeleteMenu(UINT p, UINT f) { return ::DeleteMenu(m_hMenu, p, f); }
UINT CMenu::CheckMenuItem(UINT id, UINT c) { return UINT(::CheckMenuItem(m_hMenu, id, c)); }
UINT CMenu::EnableMenuItem(UINT id, UINT e) { return UINT(::EnableMenuItem(m_hMenu, id, e)); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const MenuItemData* it = FindItem(m_hMenu, nIDItem, nFlags);
    rString = it ? it->text : CString();
    return rString.GetLength();
}

// The result is owned elsewhere, by the sub-menu as its alias or by whoever attached it; null if
// the item is not a popup.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
// The free function takes these two arguments in the opposite order.
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) { return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags); }

BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO mii, BOOL fByPos)
{
    return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, mii);
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO mii, BOOL fByPos)
{
    return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, mii);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---- command updates of menu items -----------------------------------------------------------

void CMenuCmdUI::Enable(BOOL bOn)
{
    CCmdUI::Enable(bOn);
    // An update that carries a sub-menu is not applied to the item.
    if (m_pMenu && !m_pSubMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

void CMenuCmdUI::SetCheck(int nCheck)
{
    CCmdUI::SetCheck(nCheck);
    // Any nonzero value shows the same check mark; a menu item has no third state here.
    if (m_pMenu && !m_pSubMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetText(LPCTSTR lpszText)
{
    if (!m_pMenu || m_pSubMenu)
        return;
    // ModifyMenu takes the gray and check bits from its flags alone, so the current ones are read
    // and passed back; without this a new text would enable and uncheck the item.
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
}
