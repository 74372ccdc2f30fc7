#pragma once
// CMainChildFrame: the single child window of the main frame that hosts the
// page shown at the moment (through CPageSite, dialogs/PageSite.h). It fills
// the main window's page area, keeps the page sized to it, passes the focus
// on to the page, routes commands to the page first (then the application
// for command ids 0x8000..0xEFFF, then its own map) and drives the idle
// update of the page and of the left navigation bar.
#include "dialogs/PageSite.h"
#include "platform/Wnd.h"

class CNewDialogBar;
class CPageHost;

/// Control id of the child frame inside the main frame.
inline constexpr UINT IDC_MAIN_CHILD_FRAME = 59648;

class CMainChildFrame : public CWnd
{
public:
    /// Creates the window inside \p mainFrame (text "Titel", visible, no
    /// frame of its own). False when it cannot be made.
    bool Create(CWnd* mainFrame);

    /// Hosts \p page (see CPageSite::SetPage); null closes the shown page.
    /// The command bar comes from \p host.
    bool SetPage(CMainChildDlg* page, const char* title, CPageHost* host);
    /// Closes the shown page (window and object).
    void ClosePage() { m_site.ClosePage(); }
    CMainChildDlg* GetPage() const { return m_site.GetPage(); }
    /// Idle time: the page's command states, then the left bar's entries.
    void IdleUpdate() { m_site.IdleUpdate(); }
    /// The left navigation bar whose entries follow the command states (not owned).
    void SetLeftBar(CNewDialogBar* bar) { m_site.m_leftBar = bar; }
    CNewDialogBar* GetLeftBar() const { return m_site.m_leftBar; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }   // the page covers the whole area
    void OnUpdateChooseFunction(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()

private:
    CPageSite m_site{this};
};
