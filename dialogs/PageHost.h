#pragma once
// What the pages and the command bar need of the main window. The main
// frame implements CPageHost and registers itself for its lifetime
// (SetPageHost); the hosting itself (create, leave, destroy, fill the
// command bar, route commands) is CPageSite's, which the frame's child
// frame owns. The command bar of controls/ finds the shown page through
// the registered host (SetShownBarPage).
class CMainChildDlg;
class CMetroBar;

class CPageHost
{
public:
    virtual ~CPageHost() = default;
    /// The page shown now; null when none.
    virtual CMainChildDlg* GetShownPage() = 0;
    /// The main window's command bar; null when it has none.
    virtual CMetroBar* GetCommandBar() = 0;
    /// Places the bars and the page area again (the command bar was shown or hidden).
    virtual void RecalcLayout() = 0;
};

/// Registers the main window's host; null unregisters.
void SetPageHost(CPageHost* host);
/// The registered host; null when none.
CPageHost* GetPageHost();
