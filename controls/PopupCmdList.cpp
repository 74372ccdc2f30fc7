/*
 * Collects menu entries and shows them as a popup, built afresh for each showing. The adding
 * methods prepare a text and an image number and end in Add; ChooseItem then returns the picked
 * value, while TrackCommands lets the owner receive the command. Both make their menu the current
 * CMetroMenu while it is open.
 */
#include "controls/PopupCmdList.h"

#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "foundation/Translate.h"
#include "platform/Wnd.h"

int CPopupCmdList::Add(const CString& text, UINT imagePlusOne, DWORD value)
{
    // The three arrays grow together, so one index means one entry in all of them. Images are
    // stored plus one; 0 means none.
    m_texts.Add(text);
    m_values.Add(value);
    m_images.Add(imagePlusOne);
    return m_texts.GetSize() - 1;
}

int CPopupCmdList::AddItem(const char* text, int image, DWORD value)
{
    // A menu reads '&' as the mark of an item's key: "&&" shows one.
    CString shown = text ? text : "";
    shown.Replace("&", "&&");
    return Add(shown, UINT(image + 1), value);
}

int CPopupCmdList::AddItemById(UINT stringId, int image, DWORD value)
{
    CString text;
    LoadStringTranslated(text, stringId);
    return Add(text, UINT(image + 1), value);
}

int CPopupCmdList::AddItemWithKey(UINT stringId, COLORREF color, DWORD value)
{
    CString text;
    LoadStringTranslated(text, stringId);
    // Entries of the same colour share one swatch. Once there is a swatch, ChooseItem takes image
    // numbers as swatch indexes and ignores its bitmapId.
    int pos = m_swatchColors.Find(color);
    if (pos < 0)
        pos = int(m_swatchColors.Add(color));
    return Add(text, UINT(pos + 1), value);
}

int CPopupCmdList::AddCommand(UINT command)
{
    CString text;
    LoadStringTranslated(text, command);
    // With exactly one newline the part after it is used, with more the part before the first:
    // "Open file\nOpen" gives "Open", "a\nb\nc" gives "a".
    const int newline = text.Find('\n');
    if (newline >= 0 && text.Find('\n', newline + 1) < 0)
        text = text.Mid(newline + 1);
    else if (newline >= 0)
        text = text.Left(newline);
    return Add(text, UINT(GetCommandImage(command) + 1), command);
}

int CPopupCmdList::AddDlgItemText(UINT controlId, CWnd* dialog)
{
    CString text;
    if (dialog)
        dialog->GetDlgItemText(int(controlId), text);
    return Add(text, 0, controlId);
}

int CPopupCmdList::AddSeparator() { return Add(CString(), 0, kSeparator); }

namespace {

void PrepareMenu(CMetroMenu& menu, const CMyDWordArray& swatches, UINT bitmapId)
{
    menu.m_fontSize = 100;
    menu.CreatePopupMenu();
    if (swatches.GetSize() > 0) {
        menu.DropImageLists();
        menu.m_bitmapId = 0;
        menu.m_swatchColors.RemoveAll();
        for (int i = 0; i < swatches.GetSize(); ++i)
            menu.m_swatchColors.Add(swatches.GetAt(i));
        menu.m_colorMode = 1;
    } else if (bitmapId != 0) {
        // A bitmapId of 0 leaves the menu's own images in place; 0xFFFF drops them without a
        // replacement.
        menu.DropImageLists();
        menu.m_bitmapId = bitmapId == 0xFFFF ? 0 : bitmapId;
    }
}

void AppendEntry(CMetroMenu& menu, const CString& text, UINT id, UINT imagePlusOne)
{
    menu.AppendMenu(MF_STRING, id, text);
    MENUITEMINFO info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.fType = MFT_OWNERDRAW;
    // No image (0) wraps to 0xFFFF; a stored 4 becomes image 3 and item data 0x30300.
    const UINT image = (imagePlusOne - 1) & 0xFFFF;
    info.dwItemData = (ULONG_PTR(image) << 16) | 0x300;
    menu.SetMenuItemInfo(UINT(menu.GetMenuItemCount() - 1), &info, TRUE);
}

}  // namespace

bool CPopupCmdList::ChooseItem(int32_t& value, CWnd* owner, UINT flags, UINT bitmapId, int x, int y)
{
    CMetroMenu menu;
    PrepareMenu(menu, m_swatchColors, bitmapId);
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const DWORD v = m_values.GetAt(i);
        if (v == kSeparator) {
            menu.AppendSeparator();
            continue;
        }
        // Ids are shifted by one because TrackPopupMenu returns 0 on cancel, so a value of 0 stays
        // selectable. The shift is undone below, and a cancel leaves value unchanged.
        AppendEntry(menu, m_texts.GetAt(i), v + 1, m_images.GetAt(i));
        if (int32_t(v) == value)
            menu.SetDefaultItem(v + 1);
    }
    CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
    const UINT chosen = UINT(menu.TrackPopupMenu(flags | TPM_RETURNCMD | TPM_NONOTIFY | TPM_VERTICAL | TPM_RIGHTBUTTON,
                                                 x, y, owner));
    // The menu is local, so the earlier pointer must be back before it goes out of scope.
    CMetroMenu::SetCurrent(before);
    if (chosen == 0)
        return false;
    value = int32_t(chosen - 1);
    return true;
}

bool CPopupCmdList::TrackCommands(CWnd* owner, UINT bitmapId, int x, int y)
{
    CMetroMenu menu;
    // No swatches are passed, so image numbers refer to the bitmap.
    PrepareMenu(menu, CMyDWordArray(), bitmapId);
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const DWORD v = m_values.GetAt(i);
        if (v == kSeparator)
            menu.AppendSeparator();
        else
            AppendEntry(menu, m_texts.GetAt(i), v, m_images.GetAt(i));
    }
    CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
    // Without TPM_RETURNCMD the choice reaches the owner as WM_COMMAND with the unshifted value as
    // id; the result is true even if the menu is dismissed.
    menu.TrackPopupMenu(UINT(TPM_VERTICAL) | UINT(TPM_RIGHTBUTTON), x, y, owner);
    CMetroMenu::SetCurrent(before);
    return true;
}
