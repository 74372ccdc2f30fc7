#pragma once
// CMetroBar: the command bar docked at the top of the main window (dialog
// bar template 24670). Its control 49353 becomes the button row of the shown
// page (m_pageHalf); the bar paints the accent colour around it, with lines
// along the bottom (design flag 8) or top (design flag 12) edge. At idle
// time it asks the command routing for the buttons' states.
#include "controls/MetroBarCtrl.h"
#include "platform/DialogBar.h"
#include "resources/resource.h"   // IDD_METROBAR

class CMetroBar : public CDialogBar
{
public:
    CMetroBarCtrl m_pageHalf;
    int m_topMargin = 0;

    void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
