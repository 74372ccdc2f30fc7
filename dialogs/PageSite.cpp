/*
 * Swaps the page shown in a container window and passes commands and idle time on to it. The
 * methods share m_page: SetPage sets it, ClosePage empties it, and FitPage, RouteCmdMsg and
 * IdleUpdate use it only while it has a window. A switch changes m_page only once the new window
 * exists, and sets up the command bar before the page is fitted, shown and given the focus.
 */
#include "dialogs/PageSite.h"

#include "controls/GroupCtrl2.h"
#include "controls/MetroBar.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/NewDialogBar.h"
#include "dialogs/PageHost.h"
#include "platform/App.h"

CPageSite::~CPageSite() { ClosePage(); }

bool DestroyAndDeleteWindow(CWnd* wnd)
{
    // False leaves the object alive, so a caller that owns it still has to delete it, as ClosePage
    // and SetPage do.
    if (!wnd || !::IsWindow(wnd->GetSafeHwnd()))
        return false;
    wnd->DestroyWindow();
    delete wnd;
    return true;
}

void CPageSite::ClosePage()
{
    CMainChildDlg* page = m_page;
    // Cleared before the window goes, so a command or resize arriving during the destruction finds
    // no page.
    m_page = nullptr;
    // A page whose window has gone already is not destroyed again, only freed.
    if (page && !DestroyAndDeleteWindow(page))
        delete page;
}

bool CPageSite::SetPage(CMainChildDlg* page, const char* title, CPageHost* host)
{
    if (!page) {
        ClosePage();
        return true;
    }
    if (m_page)
        m_page->OnLeave();
    if (!page->Create(page->m_templateId, m_container))
        return false;
    page->m_pParentWnd = m_container;
    CMainChildDlg* old = m_page;
    m_page = page;
    if (old && !DestroyAndDeleteWindow(old))
        delete old;

    CMetroBar* bar = host ? host->GetCommandBar() : nullptr;
    if (bar && bar->GetSafeHwnd()) {
        const bool wasVisible = bar->IsWindowVisible() != FALSE;
        if (page->m_barCommands.GetSize() == 0) {
            bar->ShowWindow(SW_HIDE);
            host->RecalcLayout();
        } else {
            bar->m_pageHalf.AddButtons(page->m_barCommands, page->m_barFlags, page->m_barTextOff);
            // The two arrays run in parallel and the shorter one ends the loop: with three
            // commands and two menus the third button gets none.
            for (int i = 0; i < page->m_dropDownCommands.GetSize() && i < page->m_dropDownMenus.GetSize(); ++i)
                if (page->m_dropDownMenus[i])
                    bar->m_pageHalf.SetButtonMenu(page->m_dropDownCommands[i], page->m_dropDownMenus[i]);
            bar->Invalidate(TRUE);
            bar->m_pageHalf.Invalidate(TRUE);
            if (!wasVisible)
                bar->ShowWindow(SW_SHOWNOACTIVATE);
            bar->UpdateWindow();
            bar->m_pageHalf.UpdateWindow();
            if (!wasVisible)
                host->RecalcLayout();
        }
    }
    // Comes after RecalcLayout, which may have changed the container's size.
    FitPage();
    page->ShowWindow(SW_SHOW);
    page->UpdateWindow();
    FocusPage(page);
    if (m_container)
        m_container->SetWindowText(title ? title : "");
    return true;
}

void CPageSite::FocusPage(CMainChildDlg* page)
{
    // The keys go to the new page unless it took them itself or another
    // window (a dialog over the main window) has them.
    CWnd* focus = CWnd::GetFocus();
    if (focus && (focus == page || page->IsChild(focus)))
        return;
    if (focus && m_container && focus->GetTopLevelParent() != m_container->GetTopLevelParent())
        return;
    // A page without a tab stop takes the focus itself.
    CWnd* first = page->GetNextDlgTabItem(nullptr);
    (first ? first : static_cast<CWnd*>(page))->SetFocus();
}

void CPageSite::FitPage()
{
    if (!m_page || !m_page->GetSafeHwnd() || !m_container)
        return;
    CRect client;
    m_container->GetClientRect(&client);
    m_page->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(),
                         SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
}

BOOL CPageSite::RouteCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (!m_page || !m_page->GetSafeHwnd())
        return FALSE;
    if (m_page->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    const bool command = nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI);
    // 0xE100 has the 0x8000 bit and lies below 0xF000, so it goes on to the application; 0x0400
    // lacks the bit and 0xF020 is too high, so both end in FALSE.
    if (command && (nID & 0x8000) && nID < 0xF000)
        if (CWinApp* app = AfxGetApp())
            return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

void CPageSite::IdleUpdate()
{
    if (m_page && m_page->GetSafeHwnd())
        m_page->IdleUpdate();
    if (m_leftBar && m_leftBar->GetSafeHwnd() && m_leftBar->m_groupCtrl.GetSafeHwnd()) {
        CWnd* target = m_leftBar->m_groupCtrl.GetTopLevelParent();
        m_leftBar->m_groupCtrl.UpdateCommandUI(target);
    }
}
