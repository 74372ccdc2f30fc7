#pragma once
// NavDlgBar: the tab bar at the bottom of the main window for the full-screen
// start. Each tab stands for one command of the list the frame gives it; a
// click posts that command to the main window. The frame hides the bar at
// the first page change.
#include "platform/Arrays.h"
#include "platform/DialogBar.h"

class CMyTabCtrl;

class NavDlgBar : public CDialogBar
{
public:
    NavDlgBar() = default;

    /// The tabs' texts: the short text (after "\n") of each command's string.
    void BuildTabTexts();
    /// The tabs span the width less the inset on both sides, at the top.
    void LayoutTabs();
    CMyTabCtrl* GetTabs();

    int m_inset = 20;                         ///< pixels left and right of the tabs
    CUIntArray m_commands;                    ///< one command per tab, in order
    COLORREF m_barColor = RGB(255, 255, 255);

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTabCommand();
    DECLARE_MESSAGE_MAP()
};
