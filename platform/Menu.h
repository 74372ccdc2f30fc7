#pragma once
// Popup menus: menus built in code or loaded from the resource script,
// tracked in a popup window of their own.
//
// An owner-drawn item (MFT_OWNERDRAW) is measured and painted by the window
// that tracks the menu: it receives WM_MEASUREITEM and WM_DRAWITEM with
// CtlType ODT_MENU, itemID the item's id, itemData the item's data and
// hwndItem the menu's handle. A window's default handling passes both to the
// CMenu object attached to that handle (its MeasureItem and DrawItem), so a
// derived menu class draws its own items. Other items are drawn by the layer.
//
// TrackPopupMenu runs until an item is chosen or the menu is cancelled. In a
// headless run the test driver answers (TestDriver::PushPopupMenuAnswer,
// PushPopupMenuChoice); the popup window exists and can be rendered while the
// answer is taken (TestDriver::SetModalHook, ModalEvent::popup).
#include "platform/CString.h"
#include "platform/MessageMap.h"
#include "platform/WinUser.h"

#include <memory>

class CWnd;

enum : UINT { MIIM_STATE = 0x1, MIIM_ID = 0x2, MIIM_SUBMENU = 0x4, MIIM_CHECKMARKS = 0x8, MIIM_TYPE = 0x10,
              MIIM_DATA = 0x20, MIIM_STRING = 0x40, MIIM_BITMAP = 0x80, MIIM_FTYPE = 0x100 };
enum : UINT { MFT_STRING = 0x0, MFT_BITMAP = 0x4, MFT_MENUBARBREAK = 0x20, MFT_MENUBREAK = 0x40,
              MFT_OWNERDRAW = 0x100, MFT_RADIOCHECK = 0x200, MFT_SEPARATOR = 0x800, MFT_RIGHTORDER = 0x2000,
              MFT_RIGHTJUSTIFY = 0x4000 };
enum : UINT { MFS_ENABLED = 0x0, MFS_UNCHECKED = 0x0, MFS_UNHILITE = 0x0, MFS_GRAYED = 0x3,
              MFS_DISABLED = 0x3, MFS_CHECKED = 0x8, MFS_HILITE = 0x80, MFS_DEFAULT = 0x1000 };
enum : UINT { GMDI_USEDISABLED = 0x1, GMDI_GOINTOPOPUPS = 0x2 };
enum : UINT { TPM_HORIZONTAL = 0x0, TPM_VERTICAL = 0x40, TPM_RECURSE = 0x1, TPM_NOANIMATION = 0x4000 };

struct MENUITEMINFO {
    UINT cbSize = sizeof(MENUITEMINFO);
    UINT fMask = 0;
    UINT fType = 0;
    UINT fState = 0;
    UINT wID = 0;
    HMENU hSubMenu = nullptr;
    HBITMAP hbmpChecked = nullptr;
    HBITMAP hbmpUnchecked = nullptr;
    ULONG_PTR dwItemData = 0;
    LPSTR dwTypeData = nullptr;   ///< text buffer (get) or text (set)
    UINT cch = 0;                 ///< buffer size in characters; the text length on return
    HBITMAP hbmpItem = nullptr;
};
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;

// ---- menus by handle -------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
/// Destroys the menu and its sub-menus. False for an invalid handle.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
/// The menu resource \p id of the resource script; null when missing.
HMENU LoadMenu(HINSTANCE hInstance, UINT id);
int GetMenuItemCount(HMENU hMenu);
/// The id of the item at \p nPos; -1 (as UINT) for a sub-menu or a bad position.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
/// \p uFlags MF_BYCOMMAND (searched in sub-menus too) or MF_BYPOSITION.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
BOOL ModifyMenu(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpNewItem);
/// Removes an item; DeleteMenu also destroys its sub-menu.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
/// The previous check state (MF_CHECKED or MF_UNCHECKED); -1 when there is no such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
/// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED); -1 when there is no such item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
/// MF_* state bits of the item (for a sub-menu the item count in the high byte); -1 when none.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
/// Copies the item's text; its length, 0 when there is no such item.
int GetMenuString(HMENU hMenu, UINT uIDItem, LPTSTR lpString, int cchMax, UINT flags);
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
/// The default item's id (or position); -1 (as UINT) when there is none.
UINT GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
BOOL GetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPMENUITEMINFO lpmii);
BOOL SetMenuItemInfo(HMENU hMenu, UINT item, BOOL fByPosition, LPCMENUITEMINFO lpmii);
/// Shows the popup menu at the screen point and tracks it. With TPM_RETURNCMD
/// the chosen id is returned (0 when cancelled) and nothing is sent; else the
/// chosen id reaches \p hWnd as WM_COMMAND and the result is TRUE when an item
/// was chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, LPCRECT prcRect);
/// Ends the menu being tracked (as if cancelled).
BOOL EndMenu();
/// The menu whose item is being measured (inside WM_MEASUREITEM of a menu
/// item, whose record names no menu); null otherwise.
HMENU GetMeasuredMenu();
/// \p text as a menu item shows it: each '&' that marks the item's key
/// left out, "&&" as one '&'.
CString MenuShownText(const CString& text);

// ---- the menu object ----------------------------------------------------------------
class CMenu
{
public:
    CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    /// Destroys an attached menu.
    virtual ~CMenu();

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    /// The object attached to \p hMenu, else a wrapper owned by the menu
    /// (valid while the menu lives); null for an invalid handle.
    static CMenu* FromHandle(HMENU hMenu);
    /// The object attached with Attach; null when none.
    static CMenu* FromHandlePermanent(HMENU hMenu);
    /// The object that draws the items of \p hMenu: the one attached to it,
    /// else the one attached to a menu that holds it as a sub-menu; null when none.
    static CMenu* FindDrawingMenu(HMENU hMenu);

    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    /// See ::TrackPopupMenu; \p pWnd receives the menu's messages.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    /// Paints an owner-drawn item (the owner's default handling calls it).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    /// Measures an owner-drawn item.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

/// A command update aimed at the item at position m_nIndex of m_pMenu.
class CMenuCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetText(LPCTSTR lpszText) override;
};
