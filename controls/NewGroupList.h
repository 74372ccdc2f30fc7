#pragma once
// CNewGroupList: a scrolling stack of collapsible groups, each a title with
// a list of items (texts with command ids). A click on a group's title
// toggles it; a click on an item posts the item's command id to the list's
// parent (or the list's own id when command mode is 0).
#include "platform/Controls.h"

/// To a group list: toggle group wParam.
inline constexpr UINT WM_GROUPLIST_TOGGLE = WM_USER + 10;
/// To a group list: activate item lParam of group wParam.
inline constexpr UINT WM_GROUPLIST_ACTIVATE = WM_USER + 11;

/// One group of a CNewGroupList: its title band and its items.
class CGroupListPanel : public CWnd
{
public:
    static constexpr int kMaxItems = 50;
    static constexpr int kTitleHeight = 24;

    CString m_title;
    CString m_texts[kMaxItems];
    UINT m_commands[kMaxItems] = {};
    int m_heights[kMaxItems] = {};
    int m_total = 0;                  ///< sum of the item heights
    CSize m_charSize;                 ///< the measured "X"
    int m_measure = 1;                ///< the items must be measured again
    int m_count = 0;
    int m_collapsed = 0;
    int m_fontSize = 90;              ///< tenths of a point
    int m_index = 0;                  ///< position in its list
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_titleBack = RGB(240, 240, 240);
    COLORREF m_textColor = RGB(20, 20, 20);

    /// The item at \p point (client coordinates); -1 for the title or none.
    int HitTestItem(CPoint point) const;

protected:
    void OnPaint();
    void OnLButtonDown(UINT, CPoint) {}
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

class CNewGroupList : public CButton
{
public:
    static constexpr int kMaxGroups = 20;

    CNewGroupList();

    /// Adds a group; its index, or -1 when the list is full or the window
    /// cannot be made.
    int AddGroup(const char* title, int fontSize = 90);
    /// Adds an item to group \p group; false when there is no such group or it is full.
    bool AddItem(int group, const char* text, UINT command);
    /// The height of group \p group for its state (measuring its items when needed).
    int MeasureItemHeight(int group);
    /// Measures the items of group \p group on its device context.
    void MeasureText(int group);
    /// Places the groups (done by the next paint when the layout flag is set).
    void Layout();

    int m_margin;                     ///< pixels left and right of the groups
    int m_gap;                        ///< pixels between the groups
    CGroupListPanel* m_groups[kMaxGroups] = {};
    CRect m_rects[kMaxGroups];        ///< client coordinates, scrolled
    int m_count = 0;
    int m_layout = 1;
    int m_scroll = 0;
    int m_maxScroll = 0;
    COLORREF m_background;            ///< design colour 10
    int m_commandMode = 1;            ///< 1 an item posts its command; 0 the list's id
    int m_autoDelete = 0;             ///< set: the object deletes itself with its window

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// Moves the content to scroll position \p pos (clamped).
    void ScrollTo(int pos);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    LRESULT OnToggle(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
