#pragma once
// A main window for the page tests: the left navigation bar, the command
// bar at the top of the rest, and below it the child frame that hosts one
// page (see tests/dialogs/PageTestHost.h). Commands no page takes are
// recorded by the child frame (m_frame.m_heard).
#include "../dialogs/PageTestHost.h"
#include "resources/resource.h"
#include "shell/MyDlgBar.h"

class CShellTestHost : public CPageTestHost
{
public:
    CMyDlgBar m_leftBar;
    bool m_showLeftBar = true;

    bool Open(int width = 1280, int height = 800) { return CPageTestHost::Open(width, height); }
    bool Show(CMainChildDlg* page)
    {
        const bool shown = CPageTestHost::Show(page);
        Place();
        return shown;
    }
    void ShowLeftBar(bool show)
    {
        m_showLeftBar = show;
        m_leftBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
        Place();
    }

protected:
    bool CreateBars() override
    {
        if (!m_leftBar.Create(this, IDD_NAVIGATION_BAR, CBRS_LEFT, 59421))
            return false;
        m_frame.m_site.m_leftBar = &m_leftBar;
        return CPageTestHost::CreateBars();
    }
    int PlaceLeft(const CRect& client) override
    {
        if (!m_showLeftBar || !m_leftBar.GetSafeHwnd())
            return 0;
        const int left = m_leftBar.m_sizeDefault.cx;
        m_leftBar.SetWindowPos(nullptr, 0, 0, left, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return left;
    }
};
