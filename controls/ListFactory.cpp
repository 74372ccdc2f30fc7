/*
 * Swaps a template's list view for an own list object on the same window, choosing the class by
 * the window's owner-data style and design flag 1. Both paths allocate without throwing, set the
 * object's options, then take over the window by its control id; a failure on the way gives null.
 * LinkColumnBar works on the result, finding the object through its window handle.
 */
#include "controls/ListFactory.h"

#include "controls/DesignTable.h"
#include "controls/NewListCtrl2.h"
#include "controls/NewListCtrl5.h"
#include "controls/NewListCtrl6.h"

#include <new>

namespace {

/// A list view that keeps its rows becomes the grouped owner-drawn list.
CWnd* ConvertGroupedList(CWnd* parent, HWND list, BOOL embedded)
{
    CNewListCtrl3* grouped = GetDesignFlag(1) != 0 ? new (std::nothrow) CNewListCtrl5
                                                   : new (std::nothrow) CNewListCtrl3;
    if (!grouped)
        return nullptr;
    grouped->m_autoDelete = TRUE;
    grouped->m_commandsThroughFrame = embedded;
    // Self-deletion comes with the window's destruction, so an object that never got its window is
    // deleted here.
    if (!grouped->SubclassDlgItem(UINT(::GetDlgCtrlID(list)), parent)) {
        delete grouped;
        return nullptr;
    }
    grouped->ModifyStyle(0, LVS_OWNERDRAWFIXED);
    InitReportListStyle(grouped);
    grouped->SetSmallImages(UINT(GetDesignId(3)));
    return grouped;
}

}  // namespace

CWnd* ConvertListView(CWnd* parent, HWND list, BOOL embedded)
{
    if (!parent || !::IsWindow(list))
        return nullptr;
    const DWORD style = DWORD(::GetWindowLong(list, GWL_STYLE));
    if (!(style & LVS_OWNERDATA))
        return ConvertGroupedList(parent, list, embedded);
    // An owner-data list never falls back to the grouped list: with flag 1 at 0 or 1 it stays as
    // it is.
    if (GetDesignFlag(1) != 2)
        return nullptr;
    auto* records = new (std::nothrow) CNewListCtrl6;
    if (!records)
        return nullptr;
    records->m_autoDelete = TRUE;
    records->m_commandsThroughFrame = embedded;
    if (!records->Attach(UINT(::GetDlgCtrlID(list)), parent)) {
        delete records;
        return nullptr;
    }
    return records;
}

void LinkColumnBar(HWND list, CColumnWnd* bar)
{
    // For a handle without an own object FromHandle gives a plain temporary CWnd; both casts then
    // fail and nothing is linked.
    CWnd* wnd = CWnd::FromHandle(list);
    if (auto* records = dynamic_cast<CNewListCtrl6*>(wnd))
        records->m_pColumnWnd = bar;
    else if (auto* base = dynamic_cast<CNewListCtrl2*>(wnd))
        base->m_pColumnWnd = bar;
}
