/*
 * Translates between column kinds, which index the stored widths and titles, and column positions,
 * which follow the order in shown. LoadKindWidths fills the widths that SetKindColumns then
 * applies.
 */
#include "controls/ListKinds.h"

#include <algorithm>

#include "controls/NewListCtrl6.h"
#include "foundation/Stammdaten.h"

int FindColumnKind(const std::vector<int>& shown, int kind)
{
    // With shown {4, 1, 7}, kind 7 gives 2; a kind listed twice gives its leftmost column.
    const auto it = std::find(shown.begin(), shown.end(), kind);
    return it == shown.end() ? -1 : int(it - shown.begin());
}

void LoadKindWidths(const ListColumnKinds& kinds, const std::vector<int>& shown, UINT* byKind, CUIntArray& widths)
{
    CArray<int> defaults;
    for (int k = 0; k < kinds.count; ++k)
        defaults.Add(int(kinds.width(k)));
    CArray<int> stored;
    CStammdaten().GetListWidths(kinds.listNumber, stored, defaults);
    // A stored list shorter than the kinds leaves the remaining byKind entries untouched; a
    // negative width becomes 0.
    for (int k = 0; k < kinds.count && k < stored.GetSize(); ++k)
        byKind[k] = UINT(std::max(0, stored[k]));
    widths.RemoveAll();
    // With byKind {10, 20, 30} and shown {2, 0} the widths are {30, 10}; a kind out of range gets
    // 0.
    for (int k : shown)
        widths.Add(k >= 0 && k < kinds.count ? byKind[k] : 0u);
}

void SetKindColumns(CNewListCtrl6& list, const ListColumnKinds& kinds, const std::vector<int>& shown,
                    const CUIntArray& widths, int stretchColumn, int imageKind)
{
    list.SetColumnCount(int(shown.size()));
    list.m_imageColumn = FindColumnKind(shown, imageKind);
    for (int c = 0; c < int(shown.size()); ++c) {
        const int kind = shown[size_t(c)];
        list.SetColumnById(c, kinds.firstTitle + UINT(kind), kinds.format(kind), kinds.sortKind(kind));
    }
    list.SetColumnWidthsArray(stretchColumn, widths);
}
