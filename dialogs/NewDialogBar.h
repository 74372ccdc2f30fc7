#pragma once
// CNewDialogBar: a dialog bar with the program's look. Its template's
// controls are converted by the control factory; a button whose caption
// begins with "<group>" becomes the embedded group section control (entries
// from a menu resource); placeholders mark area boxes (ids 20480 and 49201,
// drawn as rounded boxes) and a top band (id -16216, its top edge giving the
// band's height). The background has a bottom band with a logo (design id
// 10) that works as a link (the command of design id 11, else 53265).
#include "controls/GroupCtrl2.h"
#include "controls/BitmapX.h"
#include "foundation/MyArrays.h"
#include "platform/DialogBar.h"

inline constexpr int IDC_BAR_AREA = 49201;
inline constexpr int IDC_BAR_TOPBAND = -16216;
inline constexpr UINT ID_PELMAROT = 53265;

class CNewDialogBar : public CDialogBar
{
public:
    CNewDialogBar();
    ~CNewDialogBar() override;

    /// Paints the background; an empty \p clip means the whole client area.
    virtual void DrawBackground(CDC* dc, const RECT& clip);
    /// After a change of the interface language; the base does nothing.
    virtual void Reinitialize();
    /// Always without disabling controls that have no handler.
    void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) override;

    /// Records \p menuId and reloads the group control from it. FALSE (only
    /// recorded) while the group control has no window.
    BOOL LoadGroupMenu(UINT menuId, int color);
    /// A fresh entry of the group control with \p text.
    static void InitGroupItem(GroupItem* item, const char* text);

    COLORREF m_surroundColor;        ///< design colour 61
    COLORREF m_bottomBandColor;      ///< design colour 62
    COLORREF m_topBandColor;         ///< design colour 64
    COLORREF m_areaColor;            ///< design colour 7
    COLORREF m_frameColor;           ///< design colour 9
    CRectList<CRect> m_areaRects;    ///< client coordinates
    int m_groupCtrlId = 0;
    int m_groupMenu = 0;
    CRect m_logoRect;
    HCURSOR m_handCursor;
    BOOL m_showBottomBand = TRUE;
    BOOL m_showRightEdge = TRUE;
    int m_topBandHeight = 0;
    int m_logoBottomMargin = 15;
    int m_logoAlign = 1;             ///< 0 left, 1 centred, 2 right
    CRect m_groupRect;
    CGroupCtrl2 m_groupCtrl;
    CNewBitmapX m_logo;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
