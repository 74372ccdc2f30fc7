#pragma once
// A main window for the page tests: the left navigation bar, the command
// bar at the top of the rest, and below it the child frame that hosts one
// page (see tests/dialogs/PageTestHost.h). Commands no page takes are
// recorded by the child frame (m_frame.m_heard).
#include "../dialogs/PageTestHost.h"
#include "resources/resource.h"
#include "shell/MyDlgBar.h"

class CShellTestHost : public CWnd, public CPageHost
{
public:
    CMyDlgBar m_leftBar;
    CMetroBar m_bar;
    CTestChildFrame m_frame;
    bool m_showLeftBar = true;

    bool Open(int width = 1280, int height = 800)
    {
        if (!CreateEx(0, nullptr, "Tarvelio", WS_POPUP, CRect(0, 0, width, height), nullptr, 0))
            return false;
        if (!m_leftBar.Create(this, IDD_NAVIGATION_BAR, CBRS_LEFT, 59421))
            return false;
        if (!m_bar.Create(this, IDD_METROBAR, CBRS_TOP, 59392))
            return false;
        if (!m_frame.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 59648))
            return false;
        m_frame.m_site.m_leftBar = &m_leftBar;
        SetPageHost(this);
        ShowWindow(SW_SHOW);
        Place();
        return true;
    }
    void Close()
    {
        m_frame.m_site.ClosePage();
        if (GetPageHost() == this)
            SetPageHost(nullptr);
        DestroyWindow();
    }
    bool Show(CMainChildDlg* page)
    {
        const bool shown = m_frame.m_site.SetPage(page, "Seite", this);
        Place();
        return shown;
    }
    CMainChildDlg* Page() { return m_frame.m_site.GetPage(); }
    void ShowLeftBar(bool show)
    {
        m_showLeftBar = show;
        m_leftBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
        Place();
    }

    CMainChildDlg* GetShownPage() override { return Page(); }
    CMetroBar* GetCommandBar() override { return &m_bar; }
    void RecalcLayout() override { Place(); }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        if (m_frame.GetSafeHwnd() && m_frame.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    void Place()
    {
        CRect client;
        GetClientRect(&client);
        int left = 0;
        if (m_showLeftBar && m_leftBar.GetSafeHwnd()) {
            left = m_leftBar.m_sizeDefault.cx;
            m_leftBar.SetWindowPos(nullptr, 0, 0, left, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        int top = 0;
        if (m_bar.GetSafeHwnd() && m_bar.IsWindowVisible()) {
            CRect bar;
            m_bar.GetWindowRect(&bar);
            m_bar.SetWindowPos(nullptr, left, 0, client.Width() - left, bar.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            top = bar.Height();
        }
        if (m_frame.GetSafeHwnd())
            m_frame.SetWindowPos(nullptr, left, top, client.Width() - left, client.Height() - top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_IDLEUPDATECMDUI) {
            m_frame.m_site.IdleUpdate();
            return 0;
        }
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE)
            Place();
        return r;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (CMetroBarCtrl::HandleDropDownNotify(this, lParam, pResult))
            return TRUE;
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};
