#pragma once
// XDropDownCtrl: the program's drop-down list. An owner-drawn button that
// takes the place of a drop-down combo box: a rounded box with the selected
// item's text and a chevron at the right. A click, Down or Return opens the
// items below the control (a popup list), or the list selection dialog when
// there are more than 20 (the dialog the control factory of the dialogs
// gives it, m_selectDialog). A finished choice is posted to the parent as
// WM_COMMAND with the control's id; the parent reads the selection with
// CB_GETCURSEL or DDX_DropDownValue (the selected item's id).
#include <cstdint>

#include "controls/HookButton.h"
#include "platform/ClassVector.h"
#include "platform/DataExchange.h"
#include "platform/Gdi.h"

/// One entry of a drop-down.
struct XDropDownItem {
    int32_t m_image = -1;   ///< index into the control's image bitmap; -1 none
    int32_t m_id = 0;       ///< the value the entry stands for
    CString m_text;
};

/// The entries of a drop-down; an index outside the list reads the default
/// entry {-1, 0, ""}.
class XDropDownArray : public ClassVector<XDropDownItem>
{
public:
    /// Takes \p item and puts it before \p index (index = count appends).
    /// False for an index below 0 or above the count: the caller keeps the item.
    bool InsertAt(int index, XDropDownItem* item);
    /// Appends a copy of every entry of \p other. False when memory ran out
    /// (the copies made so far stay).
    bool CopyFrom(const XDropDownArray& other);
    /// Index of the last entry with \p id; -1 when none. (Unlike the
    /// container's FindById, which gives the first element itself.)
    int FindById(int32_t id) const;
};

class XDropDownCtrl : public HookButton
{
public:
    /// The list selection dialog over \p items with the symbols of
    /// \p imageBitmap, none of them marked: the chosen item's index, or -1
    /// when the user cancelled or chose no row.
    using SelectDialogFn = int (*)(CWnd* parent, const XDropDownArray& items, UINT imageBitmap);

    /// Number of items up to which the list opens as a popup.
    static constexpr int kPopupLimit = 20;
    /// The list selection dialog's template.
    static constexpr UINT kSelectTemplate = 24718;

    XDropDownCtrl();

    /// Subclasses control \p nID, registers it for hover tracking, makes the
    /// control font and measures the text inset. False when there is no
    /// such control.
    bool Attach(UINT nID, CWnd* parent);
    using CWnd::Attach;
    /// Opens the items; the chosen index (now the selection), or -1 when
    /// nothing was chosen or the list is empty.
    int ShowList();
    /// Opens the list selection dialog over the items; the chosen index
    /// (now the selection), or -1 (also without a dialog).
    int RunSelectDialog();
    /// Index of the last item with \p id; -1 when none.
    int FindById(int32_t id) const { return m_items.FindById(id); }
    /// Appends an item; its index.
    int AddItem(const char* text, int32_t id, int32_t image = -1);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    XDropDownArray m_items;
    BYTE m_autoDelete = 1;                 ///< set: the object deletes itself with its window
    int m_fontSize;                        ///< tenths of a point
    COLORREF m_borderColor = RGB(210, 210, 210);
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_disabledBackground = RGB(240, 240, 240);
    COLORREF m_accentColor = RGB(0, 120, 215);
    int m_textInset = 0;                   ///< average character width of the font
    CFont m_font;
    CRect m_chevronRect;                   ///< set by each paint, for the hover test
    int m_selection = -1;                  ///< -1: none
    UINT m_imageBitmap;                    ///< item images; the themed command symbols by default
    BYTE m_hovered = 0;                    ///< the pointer is over the chevron
    SelectDialogFn m_selectDialog = nullptr;   ///< the list selection dialog; null: none

protected:
    /// Posts the choice to the parent.
    void NotifyParent();
    /// Focuses the control, activating its window first when needed.
    void TakeFocus();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnGetCurSel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

/// The id of the selected item of drop-down \p nIDC: saving gives it (0 when
/// the selection lies outside the items); loading selects the last item with
/// the value's id (none when no item has it) and repaints, unless that item
/// is already selected.
void DDX_DropDownValue(CDataExchange* pDX, int nIDC, int& value);
