#pragma once
// UniSelectDlg: picks one of many items (text, optional symbol, id) from a
// one-column list; the drop-down opens it when it holds more than 20 items.
// An item with id -1 is not listed: it shows the "Hinzufügen" button, which
// returns that item's index.
#include <vector>

#include "controls/DropDownCtrl.h"
#include "dialogs/NewDialog.h"

class CNewListCtrl6;

class UniSelectDlg : public CNewDialog
{
public:
    explicit UniSelectDlg(CWnd* parent);

    XDropDownArray m_items;      ///< filled by the caller before the dialog runs
    UINT m_imageBitmap;          ///< symbols of items with an image index of 0 or more
    int m_selection = -1;        ///< in: the item to show; out: the chosen item's index, -1 for none
    int m_addEntry = -1;         ///< index of the item with id -1

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnShowSelection();
    void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    /// The list (the record list the factory made of the template's list view).
    CNewListCtrl6* List();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<int> m_rowItems;   ///< item index of each listed row (by storage index, the order they were added)
};

/// The drop-down's list selection dialog (XDropDownCtrl::SelectDialogFn):
/// UniSelectDlg over a copy of \p items, none of them marked. The chosen
/// item's index; -1 when cancelled, when OK chose no row, or when the items
/// could not be copied.
int RunUniSelectDialog(CWnd* parent, const XDropDownArray& items, UINT imageBitmap);
