#include "controls/ListFactory.h"

#include "controls/NewListCtrl2.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/DesignTable.h"

#include <new>

CWnd* ConvertListView(CWnd* parent, HWND list, BOOL embedded)
{
    if (!parent || !::IsWindow(list))
        return nullptr;
    const DWORD style = DWORD(::GetWindowLong(list, GWL_STYLE));
    if (!(style & LVS_OWNERDATA) || GetDesignFlag(1) != 2)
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
    CWnd* wnd = CWnd::FromHandle(list);
    if (auto* records = dynamic_cast<CNewListCtrl6*>(wnd))
        records->m_pColumnWnd = bar;
    else if (auto* base = dynamic_cast<CNewListCtrl2*>(wnd))
        base->m_pColumnWnd = bar;
}
