// CChoiceList::ShowPopup lives with the controls: the list itself is a
// foundation type, the popup it shows is an owner-drawn menu.
#include "foundation/MyArrays.h"

#include "controls/DesignTable.h"
#include "controls/PopupCmdList.h"
#include "platform/App.h"
#include "platform/Wnd.h"

bool CChoiceList::ShowPopup(CWnd* parent, int32_t& chosenId, UINT titleId, int x, int y) const
{
    if (GetSize() == 0)
        return false;
    if (!parent)
        parent = AfxGetMainWnd();
    CPopupCmdList list;
    if (titleId != 0)
        list.AddItemById(titleId, -1, 0);
    for (int i = 0; i < GetSize(); ++i) {
        const CChoiceEntry& entry = GetAt(i);
        list.AddItem(entry.name, entry.value, static_cast<DWORD>(entry.recordId));
    }
    // Record id 0 is the title's command: clicking it chooses nothing.
    int32_t value = chosenId;
    const UINT strip = static_cast<UINT>(GetDesignId(8));
    if (!list.ChooseItem(value, parent, TPM_LEFTALIGN, strip != 0 ? strip : 0xFFFF, x, y) || value == 0)
        return false;
    chosenId = value;
    return true;
}
