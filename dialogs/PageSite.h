#pragma once
// CPageSite: the mechanics of hosting one page at a time in a window (the
// main window's child frame). A switch creates the new page before the old
// one goes: the old page is told it is left, the new page's window is made
// from its template inside the container, the old page is destroyed, the
// command bar gets the new page's command table and drop-down menus, and
// the page fills the container. Commands reach the page first, then the
// application object (command ids 0x8000..0xEFFF), then whatever the
// container routes to afterwards.
//
//   class CMainChildFrame : public CWnd {
//       CPageSite m_site{this};
//       BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override
//       { return m_site.RouteCmdMsg(id, code, extra, info) || CWnd::OnCmdMsg(id, code, extra, info); }
//       void OnSize(UINT, int, int) { m_site.FitPage(); }
//   };
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CMainChildDlg;
class CNewDialogBar;
class CPageHost;
class CWnd;

class CPageSite
{
public:
    explicit CPageSite(CWnd* container) : m_container(container) {}
    CPageSite(const CPageSite&) = delete;
    CPageSite& operator=(const CPageSite&) = delete;
    /// Destroys a page still hosted.
    ~CPageSite();

    CMainChildDlg* GetPage() const { return m_page; }
    /// Hosts \p page (a new object, not yet a window) with the window text
    /// \p title for the container; the command bar comes from \p host. True
    /// when the page was created: the site owns it from then on. False when
    /// its window could not be made: the old page stays, \p page stays the caller's.
    bool SetPage(CMainChildDlg* page, const char* title, CPageHost* host);
    /// Destroys the hosted page (window and object).
    void ClosePage();
    /// The page's own routing, then the application's for commands 0x8000..0xEFFF.
    BOOL RouteCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    /// Idle time: the page's command states, then the left bar's entries.
    void IdleUpdate();
    /// Places the page over the container's client area.
    void FitPage();

    CNewDialogBar* m_leftBar = nullptr;   ///< not owned; null without a left bar

private:
    /// Gives the keys to the first control of \p page in the Tab order.
    void FocusPage(CMainChildDlg* page);

    CWnd* m_container;
    CMainChildDlg* m_page = nullptr;
};

/// Destroys the window of \p wnd and deletes the object; false (and nothing
/// done) when it has no valid window.
bool DestroyAndDeleteWindow(CWnd* wnd);
