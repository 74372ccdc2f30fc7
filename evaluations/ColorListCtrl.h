#pragma once
// CColorListCtrl: the value table beside the pie chart of the statistics
// page. The low byte of a row's item data is the index of its colour
// swatch (0..19, matching the pie's slices; anything above 19 none); a cell
// "<line>" draws a dotted separator, "<red>" anywhere in a cell draws it red.
#include "controls/NewListCtrl3.h"

class CPrintJob;

class CColorListCtrl : public CNewListCtrl3
{
public:
    static constexpr int kSwatches = 20;

    CColorListCtrl();

    /// The swatch index of \p row; -1 when it has none.
    int GetSwatch(int row) const;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    /// Lays the whole list out in the rectangle of the print job's page
    /// (device units): swatches, the columns' texts, dotted separators.
    int PrintList(CPrintJob& job, int left, int top, int right, int bottom);

    COLORREF m_swatchColors[kSwatches];
    COLORREF m_rowBack = RGB(255, 255, 255);
    COLORREF m_rowText = RGB(0x1E, 0x1E, 0x1E);
    int m_fontSize;                  ///< tenths of a point

protected:
    /// A divider being dragged: answered with 0, nothing else happens.
    void OnHeaderTrack(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
