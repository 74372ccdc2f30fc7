#pragma once
// Lists whose columns a page picks by kind: every kind has a title, an
// alignment, a sort kind and a default width, and the user's widths are
// kept per kind ("ListWidth<n>" of the user's settings), so that a column
// hidden and shown again keeps the width it had.
//
//   m_arten = ...the kinds shown, left to right...;
//   LoadKindWidths(kinds, m_arten, m_breiten, m_spaltenBreiten);
//   SetKindColumns(*list, kinds, m_arten, m_spaltenBreiten, stretchColumn, imageKind);
#include <functional>
#include <vector>

#include "platform/Arrays.h"
#include "platform/WinTypes.h"

class CNewListCtrl6;

/// The column kinds a list may show.
struct ListColumnKinds {
    int count = 0;                 ///< number of kinds; a width is stored for each
    int listNumber = 0;            ///< "ListWidth<n>"
    UINT firstTitle = 0;           ///< the title of kind k is string firstTitle + k
    std::function<unsigned(int kind)> width;   ///< default width in average characters
    std::function<int(int kind)> format;       ///< LVCFMT_LEFT, _RIGHT or _CENTER
    std::function<int(int kind)> sortKind;     ///< a ListSortKind
};

/// The column of kind \p kind in \p shown; -1 when it is not shown.
int FindColumnKind(const std::vector<int>& shown, int kind);
/// \p byKind (one entry per kind) := the stored widths, the defaults where
/// none is stored; \p widths := the widths of the kinds \p shown.
void LoadKindWidths(const ListColumnKinds& kinds, const std::vector<int>& shown, UINT* byKind, CUIntArray& widths);
/// The columns of \p list := the kinds \p shown with their titles,
/// alignments and sort kinds, \p widths wide; \p stretchColumn (-1 none)
/// takes what is left, and the row's second image shows in the column of
/// kind \p imageKind.
void SetKindColumns(CNewListCtrl6& list, const ListColumnKinds& kinds, const std::vector<int>& shown,
                    const CUIntArray& widths, int stretchColumn, int imageKind);
