#pragma once
// Rules shared by the own report lists: reading amounts from cells, the
// comparison of two cells by sort kind, fitting preferred column widths to
// a width, the user's resize percentages and the context menu.
#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class CWnd;

/// Sort kinds of list columns.
enum ListSortKind : int {
    kSortText = 0, kSortAmount = 1, kSortDate = 2, kSortTime = 3, kSortDayMonth = 4, kSortAmountDesc = 5,
    kSortDateDesc = 6, kSortTrailing = 7, kSortTrailingDesc = 8, kSortDateTime = 9, kSortDateTimeDesc = 10,
    kSortTimeDesc = 11,
};

/// The text with every "," and "." removed, read as a decimal integer
/// (blanks and a sign first, up to the first other character; 0 without
/// digits). "1.234,56" gives 123456; beyond 32 bits it saturates.
int32_t ReadCellAmount(const CString& text);

/// Order of two cell texts of rows \p rowA and \p rowB by \p kind: negative,
/// 0 or positive. Equal keys fall back to the row order, its reverse, or
/// the texts, as each kind says; kinds above 11 compare equal.
int CompareCellTexts(int kind, const CString& a, const CString& b, int rowA, int rowB);

/// Column widths for \p available pixels: every preferred width when they
/// do not fit; else scaled by available / total (no stretch column) or the
/// stretch column takes the rest less 2 pixels (not below 0). Empty when
/// the total is 0.
std::vector<int> FitColumnWidths(const std::vector<int>& preferred, int stretch, int available);

/// For each column actual × 100 / fitted, 100 when fitted is not positive
/// or the result lies in 96..104. True when some entry is not 100.
bool ColumnPercents(const std::vector<int>& actual, const std::vector<int>& fitted, std::vector<int>& percents);

/// Counts scaled by the percentages (integer), each held to 5..100; counts
/// whose percentage is 100 stay as they are.
void ScaleCountsByPercents(std::vector<unsigned>& counts, const std::vector<int>& percents);

/// Shows the first sub-menu of menu resource \p menuId as the owner-drawn
/// context menu at \p screen; its commands go to \p target. Unless
/// \p throughFrame is set, the commands' states are asked from \p target
/// first. False when the menu does not load.
bool TrackListContextMenu(UINT menuId, CWnd* target, bool throughFrame, CPoint screen);
