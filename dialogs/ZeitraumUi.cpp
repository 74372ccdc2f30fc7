/*
 * Gives the period value its windows: two local functions, one running the modal period dialog and
 * one a popup list, are registered as callbacks, and a caption click is passed on to the period's
 * own Step or ShowMenu. Both callbacks write to the caller's variables only after the user has
 * accepted, so a cancelled choice leaves the old period untouched.
 */
#include "dialogs/ZeitraumUi.h"

#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniZeitraumDlg.h"
#include "foundation/SymbolNames.h"
#include "foundation/Zeitraum.h"

namespace {

bool RunZeitraumDialog(CWnd* parent, ZeitraumDialogValues& values)
{
    CUniZeitraumDlg dlg(parent);
    dlg.m_from = values.from;
    dlg.m_to = values.to;
    dlg.m_allUntilToday = values.allUntilToday;
    dlg.m_offerAllUntilToday = values.offerAllUntilToday;
    if (dlg.DoModal() != IDOK)
        return false;
    values.from = dlg.m_from;
    values.to = dlg.m_to;
    values.allUntilToday = dlg.m_allUntilToday;
    return true;
}

bool ChooseZeitraumEntry(CWnd* parent, const std::vector<ZeitraumMenuEntry>& entries, int x, int y, int& id)
{
    // Periods show the calendar symbol, the dialog entry the pencil.
    const int periodSymbol = FindSymbolName("calendar1");
    const int dialogSymbol = FindSymbolName("pencil");
    CPopupCmdList list;
    for (const ZeitraumMenuEntry& e : entries) {
        if (e.separator)
            list.AddSeparator();
        else
            list.AddItem(e.text, e.id == CZeitraum::kMenuChooseDialog ? dialogSymbol : periodSymbol, DWORD(e.id));
    }
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, parent, 0, 0, x, y))
        return false;
    id = chosen;
    return true;
}

}  // namespace

void InstallZeitraumUi()
{
    SetZeitraumUi({RunZeitraumDialog, ChooseZeitraumEntry});
}

bool StepOrChooseZeitraum(CWnd* page, CHtmlTextCtrl& caption, CZeitraum& zeitraum)
{
    // A negative m_pressedArrow means that the link itself was clicked, which opens the menu.
    // Otherwise 1 becomes Step(true) and any other arrow value, such as 0, Step(false).
    if (caption.m_pressedArrow >= 0)
        return zeitraum.Step(caption.m_pressedArrow == 1);
    POINT at;
    caption.GetLinkPopupPoint(&at, 0, FALSE);
    return zeitraum.ShowMenu(page, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y);
}
