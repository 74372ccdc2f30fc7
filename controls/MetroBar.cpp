/*
 * Lays out a strip as wide as its parent, hosts the button row in it and paints what the row
 * leaves free. OnInitDialog sets the margin first, because both the bar's height and the row's
 * position are computed from it; OnSize then keeps the row fitted. The row may be missing when its
 * control could not be taken over, hence the window checks before its use.
 */
#include "controls/MetroBar.h"

#include "controls/DesignTable.h"
#include "controls/UiHelpers.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(CMetroBar, CDialogBar)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMetroBar::OnInitDialog()
{
    const BOOL result = CDialogBar::OnInitDialog();
    if (GetDesignFlag(12))
        m_topMargin = 1;
    const int h = m_pageHalf.GetButtonSize().cy;
    CRect parent;
    if (CWnd* p = GetParent())
        p->GetClientRect(&parent);
    else
        GetClientRect(&parent);
    // Margin 1 and a row height of 40 give 43; OnSize then leaves the row 43 - 1 - 1 = 41, the
    // same as margin plus row height below.
    SetWindowPos(nullptr, 0, 0, parent.Width(), 2 * m_topMargin + h + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* right = GetDlgItem(49354))
        right->ShowWindow(SW_HIDE);
    if (m_pageHalf.LoadImages(IDC_METROBAR_PAGE, this))
        m_pageHalf.SetWindowPos(nullptr, 0, m_topMargin, parent.Width(), m_topMargin + h, SWP_NOZORDER | SWP_NOACTIVATE);
    return result;
}

void CMetroBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    if (m_pageHalf.GetSafeHwnd())
        m_pageHalf.SetWindowPos(nullptr, 0, m_topMargin, cx, cy - m_topMargin - 1, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMetroBar::OnDestroy()
{
    if (m_pageHalf.GetSafeHwnd())
        m_pageHalf.DestroyWindow();
    CDialogBar::OnDestroy();
}

BOOL CMetroBar::OnEraseBkgnd(CDC* pDC)
{
    const int saved = pDC->SaveDC();
    if (m_pageHalf.GetSafeHwnd()) {
        CRect half;
        m_pageHalf.GetWindowRect(&half);
        ScreenToClient(&half);
        // The row paints its own area, so leaving it out here avoids flicker.
        pDC->ExcludeClipRect(&half);
    }
    CRect client;
    GetClientRect(&client);
    const COLORREF base = m_pageHalf.m_baseColor;
    if (GetDesignFlag(9))
        FillGradientRect(pDC, base, 1, client.left, client.top, client.right, client.bottom);
    else
        pDC->FillSolidRect(&client, base);
    CPen pen(PS_SOLID, 1, GetDesignColor(2));
    pDC->SelectObject(&pen);
    if (GetDesignFlag(8)) {
        pDC->MoveTo(client.left, client.bottom - 1);
        pDC->LineTo(client.right, client.bottom - 1);
    }
    if (GetDesignFlag(12)) {
        pDC->MoveTo(client.left, client.top);
        pDC->LineTo(client.right, client.top);
    }
    pDC->RestoreDC(saved);
    return TRUE;
}

void CMetroBar::OnUpdateCmdUI(CWnd* pTarget, BOOL)
{
    if (m_pageHalf.GetSafeHwnd())
        m_pageHalf.UpdateCommandUI(pTarget);
}
