/*
 * Holds no page state of its own: size changes, focus and commands that reach this window are
 * handed to m_site or to the page it holds, with CWnd as the fallback for commands.
 */
#include "dialogs/MainChildFrame.h"

#include "dialogs/MainChildDlg.h"

namespace {
/// "Wählen Sie eine Funktion": always available.
constexpr UINT ID_CHOOSE_FUNCTION = 53250;
}  // namespace

BEGIN_MESSAGE_MAP(CMainChildFrame, CWnd)
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_UPDATE_COMMAND_UI(ID_CHOOSE_FUNCTION, &CMainChildFrame::OnUpdateChooseFunction)
END_MESSAGE_MAP()

bool CMainChildFrame::Create(CWnd* mainFrame)
{
    // The 100 by 100 rectangle is a start size; OnSize fits the page again after a resize.
    return CreateEx(0, nullptr, "Titel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 100, 100), mainFrame,
                    IDC_MAIN_CHILD_FRAME) != FALSE;
}

bool CMainChildFrame::SetPage(CMainChildDlg* page, const char* title, CPageHost* host)
{
    return m_site.SetPage(page, title, host);
}

BOOL CMainChildFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The base class sees only the commands that this routing leaves over.
    if (m_site.RouteCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainChildFrame::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    m_site.FitPage();
}

void CMainChildFrame::OnSetFocus(CWnd* pOldWnd)
{
    CMainChildDlg* page = m_site.GetPage();
    // A page object can be set without having a window; the focus then stays here.
    if (!page || !page->GetSafeHwnd())
        return;
    // Focus coming back from the page is not bounced to it again.
    if (pOldWnd && (pOldWnd == page || page->IsChild(pOldWnd)))
        return;
    page->SetFocus();
}
