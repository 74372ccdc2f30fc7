#pragma once
// A small main window for the page tests: the command bar at the top and a
// child frame below it that hosts one page through CPageSite, with the
// command routing and idle update a main frame gives its pages.
#include "controls/MetroBar.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/PageHost.h"
#include "dialogs/PageSite.h"
#include "platform/App.h"

#include <vector>

/// The window that hosts the page: commands go to the page first.
class CTestChildFrame : public CWnd
{
public:
    CPageSite m_site{this};
    std::vector<UINT> m_heard;   ///< commands no page or application took

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        if (m_site.RouteCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        if (nCode == int(CN_COMMAND) && !pHandlerInfo && nID >= 0x8000) {
            m_heard.push_back(nID);
            return TRUE;
        }
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    // (No message map: the header is shared by several test files.)
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND)
            return TRUE;
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_SIZE)
            m_site.FitPage();
        return r;
    }
};

class CPageTestHost : public CWnd, public CPageHost
{
public:
    CMetroBar m_bar;
    CTestChildFrame m_frame;
    int m_layouts = 0;   ///< RecalcLayout calls

    bool Open(int width = 900, int height = 560)
    {
        if (!CreateEx(0, nullptr, "Tarvelio", WS_POPUP, CRect(0, 0, width, height), nullptr, 0))
            return false;
        if (!CreateBars())
            return false;
        if (!m_frame.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 59648))
            return false;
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
    bool Show(CMainChildDlg* page) { return m_frame.m_site.SetPage(page, "Seite", this); }
    CMainChildDlg* Page() { return m_frame.m_site.GetPage(); }

    CMainChildDlg* GetShownPage() override { return Page(); }
    CMetroBar* GetCommandBar() override { return &m_bar; }
    void RecalcLayout() override
    {
        ++m_layouts;
        Place();
    }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        if (m_frame.GetSafeHwnd() && m_frame.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    /// Creates the bars around the page; false if one could not be made.
    virtual bool CreateBars() { return m_bar.Create(this, IDD_METROBAR, CBRS_TOP, 59392) != FALSE; }
    /// Places what stands left of the command bar and the page; returns its width.
    virtual int PlaceLeft(const CRect&) { return 0; }

    void Place()
    {
        CRect client;
        GetClientRect(&client);
        const int left = PlaceLeft(client);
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
