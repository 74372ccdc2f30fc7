#pragma once
// The command bar's button row (CMetroBarCtrl): flat owner-drawn buttons in
// the accent colour, each with a symbol of the themed strip and/or a short
// text, separators, a right-aligned group, hover and pressed states,
// tooltips and buttons that open drop-down menus. The buttons are the shown
// page's command bar list; at idle time the command routing sets each
// button's enabled, checked and text state through CMetroUI.
//
// Button flags given with a command: the low 4 bits are the kind (2 = right
// group), 0x200 the page draws the image, 0x400 a drop-down arrow, 0x800 a
// text button without image. A text-off mark of 1 shows the image only.
#include <vector>

#include "platform/Controls.h"
#include "platform/ImageList.h"
#include "platform/Arrays.h"
#include "platform/ToolTip.h"
#include "platform/UniArrays.h"

inline constexpr UINT kBarKindMask = 0x000F;
inline constexpr UINT kBarRightGroup = 2;
inline constexpr UINT kBarPageDrawnImage = 0x200;
inline constexpr UINT kBarDropDownArrow = 0x400;
inline constexpr UINT kBarTextOnly = 0x800;
/// The control id of the main window's command bar row (the page half).
inline constexpr int IDC_METROBAR_PAGE = 49353;

/// One button or separator of the bar.
struct MetroBarButton {
    int isButton = 0;        ///< 0: a separator (command 0)
    int image = -1;          ///< index into the bar's image lists; -1 none
    UINT command = 0;
    UINT menuId = 0;         ///< 0 none; 0xFFFE the shown page builds it; else a menu resource
    CString text;
    CString toolTip;         ///< kept empty: tooltips come from the string table
    int enabled = 1;
    int checked = 0;         ///< drawn like pressed
    CRect rect;              ///< bar client coordinates, from the layout
    int width = 0;
    int kind = 0;            ///< 2: right group
    int pageDrawnImage = 0;
    int dropDownArrow = 0;
    int visible = 1;
    void Reset() { *this = MetroBarButton(); }
};

class MetroBarButtonArray : public Uni::BasicClassArrayT<MetroBarButton>
{
public:
    using Uni::BasicClassArrayT<MetroBarButton>::Add;
    /// A new button for \p command (0: a separator) with its text from the
    /// string table; returns its index.
    int Add(UINT command, UINT flags, UINT textOff);
    /// The index of the button of \p command; -1 when none.
    int Find(UINT command) const;
    /// The button of \p command, or a spare reset record.
    MetroBarButton& GetByCommand(UINT command) { return GetAt(Find(command)); }
};

class CMetroBarCtrl : public CButton
{
public:
    /// One entry of AddButtons2.
    struct ButtonRecord {
        UINT command = 0;
        UINT flags = 0;
        UINT textOff = 0;
        UINT menuId = 0;
    };

    CMetroBarCtrl();
    ~CMetroBarCtrl() override;

    /// Subclasses control \p controlId of \p parent, loads the arrow and
    /// symbol images and creates the tooltips. FALSE when there is no such control.
    BOOL LoadImages(UINT controlId, CWnd* parent);
    /// Replaces all buttons by the commands (missing flags and marks count
    /// as 0), asks the command routing for their states and lays them out.
    void AddButtons(const CUIntArray& commands, const CUIntArray& flags, const CUIntArray& textOff);
    void AddButtons2(const std::vector<ButtonRecord>& records);
    void SetButtonMenu(UINT command, UINT menuId);
    void EnableButton(UINT command, BOOL on);
    void CheckButton(UINT command, int state);
    void SetButtonText(UINT command, const char* text);
    /// Shows or hides a button and a separator right after it.
    void ShowButton(UINT command, BOOL show);
    /// Each button's state from the bar's own routing, else from \p target.
    void UpdateCommandUI(CCmdTarget* target);
    /// Derives hover, disabled, separator and pressed colours from \p base.
    void SetColors(COLORREF base);
    void RebuildImages();
    /// Lays out the buttons; (left-group width, height).
    CSize Layout();
    /// (left-group width, button height); the height is measured once per process.
    CSize GetButtonSize();
    /// The enabled button at \p point; -1 for none.
    int HitTest(CPoint point) const;
    /// Opens the drop-down of \p command's button under it, for \p owner.
    void ShowDropDown(UINT command, CWnd* owner);
    void UpdateToolTips();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// Where a click's command goes: the command target, else the top-level window.
    CWnd* GetCommandWindow() const;

    /// The frame's answer to WM_NOTIFY from its command bar row: TRUE (and
    /// result 0) when \p lParam is the row's TBN_DROPDOWN, whose drop-down
    /// then opens for \p frame.
    static BOOL HandleDropDownNotify(CWnd* frame, LPARAM lParam, LRESULT* pResult);

    CImageList m_normalImages;
    CImageList m_hotImages;
    CImageList m_disabledImages;
    CImageList m_arrowImages;
    COLORREF m_hoverColor = 0;
    COLORREF m_baseColor = 0;
    COLORREF m_disabledTextColor = 0;
    COLORREF m_separatorColor = 0;
    COLORREF m_pressedBorderColor = 0;
    int m_leftWidth = 0;           ///< laid-out left-group width; 0 before the first layout
    int m_buttonHeight = 0;
    int m_hot = -1;
    int m_pressed = -1;
    int m_captured = 0;
    MetroBarButtonArray m_buttons;
    UINT m_openDropDown = 0;       ///< the command whose drop-down is showing
    CToolTipCtrl m_toolTip;
    CWnd* m_commandTarget = nullptr;
    int m_imageWidth = 20;
    int m_imageHeight = 20;
    int m_fontSize = 90;
    int m_outerMarginX = 0;
    int m_outerMarginY = 0;
    int m_innerPaddingX = 0;
    int m_innerPaddingY = 0;
    int m_imageGap = 0;
    int m_showTexts = 1;
    int m_keyButton = -1;          ///< the button the keys are on; -1 none yet

    /// Moves the keys to button \p index. False for a separator, a hidden
    /// or disabled button or none.
    bool SetKeyButton(int index);
    /// What a click on button \p index does: its command or its drop-down.
    void ActivateButton(int index);

protected:
    void Repaint();
    void BuildArrowImages();
    void FillBackground(CDC& dc, const CRect& rect) const;
    void DrawButton(CDC& dc, int index);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT nType, int cx, int cy);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    /// Opens the drop-down of button \p index.
    void OpenButtonDropDown(int index);
    /// The usable button after (\p step > 0) or before \p from; -1 none.
    int NextButton(int from, int step) const;
    DECLARE_MESSAGE_MAP()
};

/// The command state of one bar button, set by command-update handlers.
class CMetroUI : public CCmdUI
{
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCTSTR lpszText) override;

private:
    CMetroBarCtrl* Bar() const;
};
