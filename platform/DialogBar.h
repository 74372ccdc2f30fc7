#pragma once
// CDialogBar: a bar along one edge of a frame window whose content comes
// from a dialog template (a WS_CHILD template, made a child dialog of the
// frame). The frame places its bars by their alignment (CBRS_TOP, CBRS_LEFT,
// CBRS_BOTTOM ...) and gives the rest of its client area to the page. At
// idle time (WM_IDLEUPDATECMDUI) a visible bar updates the command states of
// its controls through OnUpdateCmdUI, with its owner (else its parent) as
// the command target. Enter and Escape never close a bar.
#include "platform/Dialog.h"

enum : DWORD {
    CBRS_BORDER_LEFT = 0x0100, CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
    CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000,
    CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
    CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
};

class CDialogBar : public CDialog
{
public:
    /// Makes the bar from template \p nIDTemplate as a visible child of
    /// \p pParentWnd with the control id \p nID; \p nStyle holds its CBRS_*
    /// alignment. False when the template is missing or the window cannot be made.
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    /// Updates the command states of the bar's controls; the base asks
    /// \p pTarget for each button (UpdateDialogControls).
    virtual void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler);

    /// The window size right after creation (the template's size, or what
    /// the bar's WM_INITDIALOG made of it): the frame gives the bar this
    /// height (top and bottom bars) or width (left and right bars).
    CSize m_sizeDefault;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DWORD m_dwStyle = 0;
    DECLARE_MESSAGE_MAP()
};
