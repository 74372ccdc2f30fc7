/*
 * Carries a booking's mark between a popup, where it is picked as a number, and a button, where it
 * appears as a fill colour.
 */
#include "shell/MarkierungWahl.h"

#include "controls/DesignTable.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/PopupCmdList.h"
#include "foundation/Workstation.h"
#include "platform/Wnd.h"

namespace {

constexpr UINT kKeineMarkierung = 4520;   // "Keine Markierung", then the four marks 4521..4524

}  // namespace

bool ChooseMarkierung(CWnd* parent, CWnd* button, int32_t& mark)
{
    if (!button)
        return false;
    CPopupCmdList menu;
    menu.AddItemWithKey(kKeineMarkierung, RGB(255, 255, 255), 0);
    menu.AddSeparator();
    for (int m = 1; m <= 4; ++m)
        menu.AddItemWithKey(UINT(kKeineMarkierung + m), GetMarkColor(m), DWORD(m));
    CRect r;
    button->GetWindowRect(&r);
    // The popup works on a copy, so a cancelled choice leaves the caller's mark unchanged.
    int32_t value = mark;
    if (!menu.ChooseItem(value, parent, 0, 0, r.left, r.bottom + 4))
        return false;
    mark = value;
    return true;
}

void ShowMarkierung(CWnd* button, int32_t mark)
{
    auto* b = dynamic_cast<CNewButtonCtrl2*>(button);
    if (!b)
        return;
    // Zero and negative marks both count as unmarked and take design colour 20.
    b->m_fillColor = mark > 0 ? GetMarkColor(mark) : GetDesignColor(20);
    b->Invalidate();
}
