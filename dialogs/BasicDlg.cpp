/*
 * Sets up the command bar and drop-down menus that pages share, and builds the file menu each time
 * it opens. The constructor adds the standard buttons, so those from a derived constructor follow
 * them. OnInitDialog then ties menus to commands once the window exists. Paging keys and the send
 * command become posted messages, which are handled after the current one is done.
 */
#include "dialogs/BasicDlg.h"

#include "controls/DesignTable.h"
#include "controls/IconBtn.h"
#include "controls/LineCtrl.h"
#include "controls/MetroBarCtrl.h"
#include "controls/PopupCmdList.h"
#include "foundation/FilePath.h"
#include "platform/App.h"
#include "store/DataFile.h"

BEGIN_MESSAGE_MAP(CBasicDlg, CMainChildDlg)
    ON_COMMAND(ID_PAGE_SEND, &CBasicDlg::OnSend)
    ON_UPDATE_COMMAND_UI(ID_PAGE_PRINT_OUTPUT, &CBasicDlg::OnUpdatePrintOutput)
END_MESSAGE_MAP()

CBasicDlg::CBasicDlg(UINT templateId, CWnd* parent) : CMainChildDlg(templateId, parent)
{
    AddStandardCommands();
}

void CBasicDlg::AddStandardCommands()
{
    AddBarCommand(ID_PAGE_BACK, 0, 1);
    AddBarCommand(0);
    AddBarCommand(ID_PAGE_HOME, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_PAGE_VIEW, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_PAGE_FILEMENU, kBarTextOnly, 0);
    AddBarCommand(0);
}

void CBasicDlg::SetCommandMenu(UINT command, UINT menuId)
{
    for (int i = 0; i < m_dropDownCommands.GetSize(); ++i)
        if (m_dropDownCommands[i] == command) {
            m_dropDownMenus[i] = menuId;
            return;
        }
    // Without a window there are no controls to look up, so a call from a constructor goes
    // straight to the table. A later call for the same command then finds that entry above and
    // replaces it.
    if (auto* icon = dynamic_cast<XIconBtn*>(GetSafeHwnd() ? GetDlgItem(int(command)) : nullptr)) {
        icon->m_dropDownMenu = menuId;
        icon->m_dropDownMenu2 = 0;
        return;
    }
    m_dropDownCommands.Add(command);
    m_dropDownMenus.Add(menuId);
}

BOOL CBasicDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CaptureLayout();
    SetCommandMenu(ID_PAGE_FILEMENU, kPageDropDownMenu);
    SetCommandMenu(ID_PAGE_VIEW, IDR_PAGE_VIEW_MENU);
    SetCommandMenu(ID_PAGE_SCREEN, IDR_PAGE_SCREEN_MENU);
    if (auto* line = dynamic_cast<CLineCtrl*>(GetDlgItem(IDC_PAGE_HEADLINE)))
        line->m_lineWidth = m_avgCharWidth ? MulDiv(3, m_avgCharWidth, 4) : 3;
    return TRUE;
}

BOOL CBasicDlg::PreTranslateMessage(MSG* pMsg)
{
    // The keys are caught here before the focused control sees them, so with paging on, Left and
    // Right don't move a caret in an edit.
    if (pMsg->message == WM_KEYDOWN && m_paging) {
        int direction = -1;
        if (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_LEFT)
            direction = 0;
        else if (pMsg->wParam == VK_NEXT || pMsg->wParam == VK_RIGHT)
            direction = 1;
        if (direction >= 0) {
            // The posted command carries no direction, so the member must be set for its handler
            // to read.
            m_stepDirection = direction;
            PostMessage(WM_COMMAND, ID_PAGE_STEP, 0);
            return TRUE;
        }
    }
    return CMainChildDlg::PreTranslateMessage(pMsg);
}

void CBasicDlg::OnSend()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_PAGE_SEND_FRAME, 0);
}

void CBasicDlg::OnUpdatePrintOutput(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// A page that overrides this must call ShowFileMenu itself to keep the file menu.
void CBasicDlg::ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button)
{
    ShowFileMenu(x, y, owner, button);
}

void CBasicDlg::ShowFileMenu(int x, int y, CWnd* owner, const MetroBarButton& button)
{
    if (button.command != ID_PAGE_FILEMENU)
        return;
    static const UINT kFileCommands[] = {32815, 32804, 0, 32818, 32819, 0, ID_PAGE_SEND, 0};
    static const UINT kRecentCommands[] = {32806, 32808, 32810, 32812, 32813};
    CPopupCmdList list;
    for (UINT command : kFileCommands) {
        if (command)
            list.AddCommand(command);
        else
            list.AddSeparator();
    }
    const CMyStringArray& recent = GetRecentFiles();
    // Entry i belongs to kRecentCommands[i], so the limit of 5 must match that table's length. A
    // skipped empty entry doesn't shift the others: when entry 1 is empty, entry 2 still gets
    // 32810.
    for (int i = 0; i < recent.GetSize() && i < 5; ++i) {
        if (recent[i].IsEmpty())
            continue;
        list.AddItem(GetFileNamePart(recent[i]), GetCommandImage(kRecentCommands[i]), kRecentCommands[i]);
    }
    list.AddSeparator();
    list.AddCommand(53256);
    CWnd* main = AfxGetMainWnd();
    // The main window receives the chosen command; the given owner only stands in when there is
    // none.
    list.TrackCommands(main ? main : owner, 0, x, y);
}
