#pragma once
// Where an item of the menu being shown stands in its popup, for the menu tests.
#include "controls/MetroMenu.h"
#include "platform/Wnd.h"

/// Item \p pos of the menu being shown in \p popup (or of \p shown, measured
/// by it), in the popup's client coordinates: the items stand one below the
/// other under a one-pixel frame, each as high as the menu measures it.
/// Empty when no menu is shown or it has no such item.
inline CRect ItemRect(CWnd* popup, int pos, CMenu* shown = nullptr)
{
    CMetroMenu* menu = CMetroMenu::GetCurrent();
    if (!shown)
        shown = menu;
    CRect client;
    popup->GetClientRect(&client);
    int top = 1;
    for (int i = 0; menu && i <= pos; ++i) {
        MENUITEMINFO info;
        info.fMask = MIIM_ID | MIIM_DATA;
        shown->GetMenuItemInfo(UINT(i), &info, TRUE);
        MEASUREITEMSTRUCT item{};
        item.CtlType = ODT_MENU;
        item.itemID = info.wID;
        item.itemData = info.dwItemData;
        menu->MeasureItem(&item);
        if (i == pos)
            return CRect(1, top, client.right - 1, top + int(item.itemHeight));
        top += int(item.itemHeight);
    }
    return CRect();
}
