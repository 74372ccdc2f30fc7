#pragma once
// CNewListCtrl3: the owner-drawn report list of dialogs and pages whose
// rows live in the list view. A cell's text steers its look with prefixes
// (matched without case):
//   "<group>"    column 0: the row is a group header (band, bold, row image)
//   "<subgroup>" column 0: a sub-group header (row colours)
//   "<line>"     column 0: a separator line
//   "<b>"        bold (first), "<tab>" 20 pixels indent
//   "<green>", "<red>", "<blue>", "<gray>" text colour, or "<icon>n": the cell's
//                sub-item image n times (one of them, in this order)
//   "<proz>v"    a bar of v percent (negative: red)
// The prefixes never reach sorting, measuring or sums (GetItemText).
// With LVS_EX_CHECKBOXES column 0 shows a check box; a click on it toggles
// the check without changing the selection.
#include "controls/NewListCtrl2.h"
#include "platform/Gdi.h"

class CDruckDokumentBasis;

/// Bitmap of the check boxes (nine 16 x 16 images): 0 empty, 1 ticked; 6, 7 the same in the flat look.
inline constexpr UINT kListCheckBitmap = 24694;

class CNewListCtrl3 : public CNewListCtrl2
{
public:
    CNewListCtrl3();
    ~CNewListCtrl3() override;

    BOOL m_autoDelete = FALSE;     ///< the factory's lists delete themselves
    COLORREF m_groupBack;          ///< design colour 42
    COLORREF m_groupText;          ///< design colour 43
    COLORREF m_highlightBack;      ///< design colour 51
    COLORREF m_highlightText;      ///< design colour 52
    COLORREF m_normalText = RGB(0x1E, 0x1E, 0x1E);
    COLORREF m_disabledText = RGB(0x80, 0x80, 0x80);
    COLORREF m_listBack = RGB(255, 255, 255);

    /// The cell text without its prefixes; "" for "<line>" and "<proz>" cells.
    CString GetItemText(int row, int column) const override;
    using CNewListCtrl2::GetItemText;
    /// 1 for group, sub-group and line rows (they never widen a column).
    int GetTextWidth(int row, int column) override;
    void SetColumnCount(int count) override;
    /// The list view's small image list, or null.
    CImageList* GetSmallImageList() const;
    /// Check state of a row: 0 or 1.
    int GetCheck(int row) const;
    void SetCheck(int row, int state);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    /// Lays the rows out as a table on \p doc (NewListCtrl3Print.cpp): the
    /// columns as shown, the cell prefixes as print styles, a column bar's
    /// texts as the totals row. False when the list has no rows; the
    /// document is then untouched.
    bool PrintList(CDruckDokumentBasis& doc, const CString& title, bool landscape, int left, int top, int right,
                   int bottom) const;

protected:
    /// Fonts, check boxes flag and check images, made on the first paint.
    void PrepareDrawing();
    /// Whether \p point lies in the check square of \p row.
    bool HitsCheckBox(int row, CPoint point);
    void ToggleCheck(int row);

    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnEndTrack(NMHDR* pNMHDR, LRESULT* pResult);
    void PostNcDestroy() override;

    CFont m_normalFont;
    CFont m_boldFont;
    CImageList m_checkImages;
    int m_checkSize = 16;
    int m_hasCheckBoxes = -1;      ///< -1 until the first paint

    DECLARE_MESSAGE_MAP()
};

/// Takes the prefix \p prefix off the start of \p text (ignoring case); true when it was there.
bool TakeListPrefix(CString& text, const char* prefix);
