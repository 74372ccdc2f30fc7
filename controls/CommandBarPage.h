#pragma once
// What the command bar (CMetroBarCtrl) asks of the page whose commands it
// shows: the page base of the dialogs (CMainChildDlg) is one. Which page is
// shown the main window's page host knows; its registration sets the
// function that tells the bar (SetShownBarPage).
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class CDC;
class CWnd;
struct MetroBarButton;

/// Drop-down menu id of a command whose drop-down the page builds itself.
inline constexpr UINT kPageDropDownMenu = 0xFFFE;

class CCommandBarPage
{
public:
    virtual ~CCommandBarPage() = default;
    /// The bar paints a button whose image the page may draw (flag 0x200);
    /// true when the page drew it.
    virtual bool DrawBarButtonImage(CDC* dc, const RECT& imageRect, COLORREF background,
                                    const MetroBarButton& button) = 0;
    /// The user opened a bar button whose drop-down the page builds; (x, y)
    /// is the screen point under the button.
    virtual void ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button) = 0;
};

/// The window of the page shown now; null when none.
using ShownBarPageFn = CWnd* (*)();
/// Sets the function the bar asks for the shown page (null: none is shown).
void SetShownBarPage(ShownBarPageFn shownPage);
/// The page shown now as the set function tells it; null without one.
CWnd* GetShownBarPage();
