#pragma once
// CMyTabCtrl: a strip of up to 30 tabs whose texts are the window text,
// separated by "|". Joined tabs stand on a frame line that runs around the
// selected one; the flat style shows coloured blocks. A click on a tab
// selects it before the parent hears BN_CLICKED; the parent then reads
// m_selected (and may set it, followed by a repaint).
#include "controls/HookButton.h"

class CMyTabCtrl : public HookButton
{
public:
    static constexpr int kMaxTabs = 30;

    CMyTabCtrl();

    /// The tab at \p point (client coordinates); -1 for none or while the
    /// tabs are not laid out.
    int HitTest(CPoint point) const;
    /// Lays the tabs out now when they wait for it (painting does it too).
    void LayoutTabs();
    /// Selects the next visible tab in \p step's direction (from the last
    /// to the first and back) and tells the parent as a click does. False
    /// when no other tab is visible.
    bool StepTab(int step);

    int m_flat = 0;                   ///< 0 joined tabs, else flat blocks
    int m_rightToLeft = 0;
    int m_hoverHighlight = 0;         ///< the hovered tab is brighter (flat style)
    int m_styleFlags = 8;             ///< 2 from the right edge, 8 hang at the bottom
    COLORREF m_gradientColor = 0;     ///< joined: gradient end; flat: colour of tabs without one
    COLORREF m_coloredText = 0;       ///< text on tabs filled with that colour
    COLORREF m_unselectedFill;        ///< design colour 56
    COLORREF m_unselectedText;        ///< design colour 57
    COLORREF m_background;            ///< design colour 0
    COLORREF m_selectedText;          ///< design colour 1
    COLORREF m_separatorColor;        ///< design colour 55
    COLORREF m_frameColor;            ///< design colour 54
    int m_autoDelete = 0;             ///< set: the object deletes itself with its window
    static constexpr int kSmallestFontSize = 70;
    int m_fontSize = 90;              ///< tenths of a point
    int m_layoutFontSize = 90;        ///< the size the layout chose: smaller when the tabs would not fit
    HCURSOR m_cursor;
    int m_layout = 1;                 ///< the tabs must be laid out again
    int m_selected = 0;
    int m_hovered = -1;
    CString m_texts[kMaxTabs];
    CRect m_rects[kMaxTabs];          ///< empty for invisible tabs
    COLORREF m_colors[kMaxTabs] = {};
    int m_visible[kMaxTabs];
    int m_count = 0;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void DrawJoined(CDC* dc, const CRect& client, CFont& normal, CFont& bold);
    void DrawFlat(CDC* dc, CFont& normal);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
