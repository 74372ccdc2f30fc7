/*
 * Creates a bar from a dialog template, notes its size before showing it, and refreshes its
 * controls' command states on idle messages while it is visible.
 */
#include "platform/DialogBar.h"

#include "platform/App.h"

BEGIN_MESSAGE_MAP(CDialogBar, CDialog)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDialogBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    // A style without alignment bits docks at the top: 0 becomes 0x2800.
    m_dwStyle = nStyle & CBRS_ALIGN_ANY ? nStyle : nStyle | CBRS_TOP;
    if (!CDialog::Create(nIDTemplate, pParentWnd))
        return FALSE;
    SetDlgCtrlID(int(nID));
    CRect r;
    GetWindowRect(&r);
    m_sizeDefault = r.Size();
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CDialogBar::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

LRESULT CDialogBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!IsWindowVisible())
        return 0;
    // The owner takes precedence over the parent as command target.
    CWnd* target = GetOwner();
    if (!target)
        target = GetParent();
    if (target)
        OnUpdateCmdUI(target, BOOL(wParam));
    return 0;
}
