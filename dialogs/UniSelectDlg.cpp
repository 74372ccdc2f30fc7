/*
 * Fills a one-column list from m_items and translates between its rows and the item indexes the
 * caller knows. OnInitDialog builds m_rowItems, on which both OnShowSelection and OnOK depend. The
 * answer goes back in m_selection, taken from the selected row or, for the add button, from
 * m_addEntry.
 */
#include "dialogs/UniSelectDlg.h"

#include "controls/BitmapX.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Translate.h"
#include "platform/ListView.h"
#include "resources/resource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(UniSelectDlg, CNewDialog)
    ON_COMMAND(IDC_UNISELECT_ADD, &UniSelectDlg::OnAdd)
    ON_COMMAND(IDC_UNISELECT_UPDATE, &UniSelectDlg::OnShowSelection)
    ON_NOTIFY(NM_DBLCLK, IDC_UNISELECT_LIST, &UniSelectDlg::OnDoubleClick)
END_MESSAGE_MAP()

UniSelectDlg::UniSelectDlg(CWnd* parent) : CNewDialog(IDD_UNISELECT, parent), m_imageBitmap(kSymbolsLight) {}

CNewListCtrl6* UniSelectDlg::List() { return dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_UNISELECT_LIST)); }

BOOL UniSelectDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CNewListCtrl6* list = List();
    if (!list) {
        // The record-list design is off: the dialog takes the list view itself.
        list = new CNewListCtrl6;
        // Once attached, the control is left to this setting; only after a failed Attach is it
        // deleted here.
        list->m_autoDelete = TRUE;
        if (!list->Attach(IDC_UNISELECT_LIST, this)) {
            delete list;
            return TRUE;
        }
    }
    list->SetColumnCount(1);
    const int widths[] = {20};
    list->SetColumnWidths(0, widths);
    list->SetColumn(0, TranslateText("Bezeichnung"), LVCFMT_LEFT, 0);

    bool images = false;
    // Skipping the add entry makes rows and items drift apart. With items A, add entry, B the
    // vector becomes {0, 2} and m_addEntry 1, so row 1 stands for item 2.
    m_rowItems.clear();
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const XDropDownItem& item = m_items.GetAt(i);
        images |= item.m_image >= 0;
        if (item.m_id == -1) {
            m_addEntry = i;
            if (CWnd* add = GetDlgItem(IDC_UNISELECT_ADD))
                add->ShowWindow(SW_SHOW);
            continue;
        }
        list->m_store.AddRow(item.m_text, item.m_image, DWORD(item.m_id), -1);
        m_rowItems.push_back(i);
        // The row went straight into the store, so the control's item count has to follow before
        // the new row can be redrawn.
        list->SyncItemCount();
        if (list->IsWindowVisible())
            list->RedrawItems(list->GetItemCount() - 1, list->GetItemCount() - 1);
    }
    // One item with an image is enough to give the list the strip; otherwise 0 leaves it without
    // one. Both fields must be set before RebuildImageLists.
    list->m_preferredRowImageStrip = images ? m_imageBitmap : 0;
    list->m_rowImageStrip = images ? m_imageBitmap : 0;
    list->RebuildImageLists();
    list->FitColumns(-1, -1);
    // Posted rather than called, so that scrolling to the preselection waits until this handler
    // has returned.
    PostMessage(WM_COMMAND, IDC_UNISELECT_UPDATE);
    return TRUE;
}

void UniSelectDlg::OnShowSelection()
{
    // The preselection is an item; its row lies lower behind an add entry.
    CNewListCtrl6* list = List();
    const auto it = std::find(m_rowItems.begin(), m_rowItems.end(), m_selection);
    if (!list || m_selection < 0 || it == m_rowItems.end())
        return;
    // With rows {0, 2} the item 2 gives row 1. The row is only scrolled into view, not selected.
    const int row = int(it - m_rowItems.begin());
    if (row < list->GetItemCount())
        list->EnsureVisible(row, FALSE);
}

void UniSelectDlg::OnAdd()
{
    m_selection = m_addEntry;
    EndDialog(IDOK);
}

void UniSelectDlg::OnDoubleClick(NMHDR*, LRESULT* pResult)
{
    // Posted, so the list finishes its own double-click handling before OnOK closes the dialog.
    PostMessage(WM_COMMAND, IDOK);
    *pResult = 0;
}

void UniSelectDlg::OnOK()
{
    // The rows leave out the add entry: the chosen row gives back its item's index.
    m_selection = -1;
    if (CNewListCtrl6* list = List()) {
        const int row = list->GetNextItem(-1, LVNI_SELECTED);
        // m_rowItems follows the order of adding, so the displayed row is first turned into its
        // storage index. Without a selected row GetNextItem gives -1; an index outside the vector
        // leaves m_selection at -1, and the dialog still ends with IDOK.
        const int stored = list->m_store.GetStorageIndex(row);
        if (stored >= 0 && stored < int(m_rowItems.size()))
            m_selection = m_rowItems[size_t(stored)];
    }
    EndDialog(IDOK);
}

int RunUniSelectDialog(CWnd* parent, const XDropDownArray& items, UINT imageBitmap)
{
    UniSelectDlg dlg(parent);
    if (!dlg.m_items.CopyFrom(items))
        return -1;
    dlg.m_imageBitmap = imageBitmap;
    dlg.m_selection = -1;
    if (dlg.DoModal() != IDOK)
        return -1;
    return dlg.m_selection;
}
