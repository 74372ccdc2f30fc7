#pragma once
// CGroupCtrl2: a vertical list of command entries in titled groups, each
// group on its own coloured panel: the body of a dialog bar's "<group>"
// button and so of the main window's navigation bar. It is filled from a
// menu resource (pop-ups become the groups, their items the entries); a
// click on an entry posts the entry's command to the parent. Entry texts
// may carry "<b>", "<red>" and "<green>".
//
// Besides the default style (panels, used by the navigation bar) there is a
// large style (bigger fonts and symbols, no panels) and a flat style (every
// row the same height, headers as a line).
#include "platform/Controls.h"
#include "platform/ImageList.h"
#include "platform/UniArrays.h"

/// One entry or group header (command 0).
struct GroupItem {
    CString text;
    UINT command = 0;
    int image = -1;
    int colorIndex = -1;     ///< 0..23 a palette entry; -1 none
    CRect rect;              ///< client pixels, from the layout
    int underlined = 0;
    int enabled = 1;
    int postOwnId = 0;       ///< a click posts the control's id instead of the command
};

class CGroupCtrl2 : public CButton
{
public:
    CGroupCtrl2();
    ~CGroupCtrl2() override;

    /// Fills the control from menu \p menuId: colour index \p color for every
    /// entry, or (negative) 1, 2 ... 7 by group. The control takes its total height.
    void LoadFromMenu(UINT menuId, int color);
    void RemoveAll();
    /// Appends \p item (owned from now on); its index.
    int AddItem(GroupItem* item);
    int GetCount() const { return m_items.GetSize(); }
    GroupItem* GetItem(int index) const { return m_items.GetPtr(index); }
    /// 2 + the heights of all rows + 5.
    int GetTotalHeight() const;
    /// The entry (never a header) at the client point; -1 for none.
    int HitTest(int x, int y) const;
    /// The entries' enabled states from \p target's update handlers.
    void UpdateCommandUI(CCmdTarget* target);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int m_largeStyle = 0;
    BYTE m_flatStyle = 0;
    int m_largeImageSize;
    int m_smallImageSize;
    int m_fontSize = 90;                      ///< tenths of a point
    CImageList m_images;
    CImageList m_smallImages;
    CImageList m_hoverImages;
    CImageList m_smallHoverImages;
    int m_entryHeight;
    int m_headerHeight;
    int m_compactEntryHeight;
    int m_compactHeaderHeight;
    int m_compact = 0;
    int m_commandUpdate = 1;
    int m_boldHeaders = 0;
    int m_tallHeaders = 0;
    int m_bandHeaders = 0;                    ///< panels as bands with two lines
    Uni::BasicClassArrayT<GroupItem> m_items;
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_panelBorder = RGB(220, 220, 220);
    COLORREF m_textColor = RGB(20, 20, 20);
    COLORREF m_disabledText = RGB(160, 160, 160);
    COLORREF m_headerText;                    ///< design colour 67
    COLORREF m_hoverBack = 0xE4C2AB;
    COLORREF m_hoverText = RGB(20, 20, 20);
    int m_panelPenWidth = 1;
    int m_hovered = -1;
    int m_keyEntry = -1;                      ///< the entry the keys are on; -1 none yet

    /// Moves the keys to entry \p index. False for a header, a disabled entry or none.
    bool SetKeyEntry(int index);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void LayoutItems(const CRect& client);
    void BuildImageLists();
    void DrawPanels(CDC& dc, const CRect& client);
    void DrawEntry(CDC& dc, int index);
    COLORREF BorderColor(int colorIndex) const;
    int RowHeight(const GroupItem& item) const;
    void SetHovered(int index);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    /// The usable entry after (\p step > 0) or before \p from; -1 none.
    int NextEntry(int from, int step) const;
    /// Posts what entry \p index stands for to the parent.
    void OpenEntry(int index);
    void PreSubclassWindow() override;
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

/// The command update of one entry of a group control.
class CGroupBtCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}

    CGroupCtrl2* m_group = nullptr;
    BOOL m_changed = FALSE;
    int m_entry = -1;
};
