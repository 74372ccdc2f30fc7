#pragma once
// CNewListCtrl5: the report list the control factory puts in place of the
// dialogs' list views (those without owner data). It draws in the list font
// size with its own symbol strips and the flat check boxes. Cell prefixes
// (matched without case, taken in this order): "<tab>" (indent by a
// symbol), "<strike>" or else "<b>", then one colour of "<gray>", "<red>",
// "<green>", "<blue>", and "<proz>v" for a percentage bar.
#include "controls/NewListCtrl3.h"

class CNewListCtrl5 : public CNewListCtrl3
{
public:
    CNewListCtrl5();
    ~CNewListCtrl5() override;

    /// Symbol strips (set before the first paint; 0 none): a strip of
    /// 16-pixel symbols and one of 32-pixel symbols.
    UINT m_bitmap16;                   ///< design id 3
    UINT m_bitmap32;                   ///< design id 8
    COLORREF m_red = RGB(0xA4, 0, 0);
    COLORREF m_blue;                   ///< design colour 67
    COLORREF m_green = RGB(0, 0x90, 0x20);

    int GetSymbolSize() const { return m_symbolSize; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    /// The symbol lists over the list background and the highlight, on first paint.
    void BuildSymbolLists();
    /// Whether \p point lies in the flat check square of \p row.
    bool HitsFlatCheckBox(int row, CPoint point);

    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);

    CImageList m_symbols;
    CImageList m_selectedSymbols;
    int m_symbolSize = 0;

    DECLARE_MESSAGE_MAP()
};
