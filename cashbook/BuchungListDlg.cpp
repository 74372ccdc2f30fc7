/*
 * Carries out commands on the selected list rows in one cycle: a row's data value is the booking
 * id, the booking is loaded from the main store, changed and saved, and its row is rewritten with
 * SetListRow. Marking, deleting and series edits end with UpdateListSummen when something changed.
 * Row data 0 stands for a row without a booking. GetList may return null; GetSelectedRows then
 * gives no rows, and methods without a null check of their own depend on that.
 */
#include "cashbook/BuchungListDlg.h"

#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/CashbookServices.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/ListRowStore.h"
#include "controls/NewListCtrl6.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Workstation.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

bool CBuchungListDlg::LoadRow(int row, CBuchung& b) const
{
    CNewListCtrl6* list = GetList();
    const DWORD id = list && row >= 0 ? list->GetRowData(row) : 0;
    return id != 0 && GetMainStore().LoadRecord(b, id);
}

int CBuchungListDlg::LoadSelected(CBuchung& b) const
{
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    return LoadRow(row, b) ? row : -1;
}

bool CBuchungListDlg::StoreBuchung(CBuchung& b)
{
    if (!GetMainStore().SaveRecord(b)) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        return false;
    }
    // Only a written record makes the data file count as changed.
    SetDataFileChanged(true);
    return true;
}

// ---- several bookings ---------------------------------------------------------

bool CBuchungListDlg::EditSeveral(const std::vector<int>& rows, const CDWordArray& ids)
{
    if (rows.size() < 2)
        return false;
    if (EditMarkierteBuchungen(ids, this)) {
        FillList();
        // The refilled rows stand elsewhere: only the edited ones stay selected.
        SelectRowsOf(ids, true);
        UpdateListSummen();
    }
    return true;
}

void CBuchungListDlg::DeleteSelected(const CDWordArray& ids)
{
    // The result says how much is left to do: Zeilen has already removed its rows and needs only
    // the totals, NeuFuellen needs the rows rebuilt first, Nichts needs neither.
    const ListLoeschung done = DeleteSelectedBuchungen(GetList(), GetSelectedRows(GetList()), ids);
    if (done == ListLoeschung::NeuFuellen)
        FillList();
    if (done != ListLoeschung::Nichts)
        UpdateListSummen();
}

void CBuchungListDlg::SelectRowsOf(const CDWordArray& ids, bool clear)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    if (clear)
        list->SetItemState(-1, 0, LVIS_SELECTED);
    int first = -1;
    for (int r = 0; r < list->m_store.GetRowCount(); ++r) {
        // A row without a booking (the books' opening row) is never taken.
        if (list->GetRowData(r) == 0 || !ContainsId(ids, list->GetRowData(r)))
            continue;
        list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        if (first < 0)
            first = r;
    }
    if (first >= 0)
        list->EnsureVisible(first, FALSE);
    list->Invalidate();
}

// ---- mark -----------------------------------------------------------------------

bool CBuchungListDlg::AnyUnmarkedSelected() const
{
    // Reads the mark from the row's colour, not from the store, so a row must be rewritten after
    // its booking's mark changes.
    CNewListCtrl6* list = GetList();
    for (int r : GetSelectedRows(list))
        if (list->GetRowData(r) != 0 && list->m_store.GetRowColor(r) == GetMarkColor(0))
            return true;
    return false;
}

void CBuchungListDlg::UpdateMarkieren(CCmdUI* pCmdUI, bool checkedWithoutSelection) const
{
    const bool auswahl = !GetSelectedRows(GetList()).empty();
    pCmdUI->Enable(auswahl);
    // AnyUnmarkedSelected is also false for an empty selection, hence the separate test of
    // auswahl.
    pCmdUI->SetCheck((auswahl || checkedWithoutSelection) && !AnyUnmarkedSelected() ? 1 : 0);
}

void CBuchungListDlg::MarkSelected(bool rot)
{
    const std::vector<int> rows = GetSelectedRows(GetList());
    // Decided once before the loop: SetListRow rewrites the rows whose colours are read here, and
    // asking again halfway could turn the action round. One unmarked booking among five makes the
    // command mark, not unmark.
    const bool markieren = AnyUnmarkedSelected();
    bool changed = false;
    for (int r : rows) {
        CBuchung b;
        if (!LoadRow(r, b) || !b.SetMarkierung(markieren))
            continue;
        if (rot)
            b.m_markierung = markieren ? 1 : 0;
        // Rows done before the refusal stay stored, so the totals below still follow them.
        if (!StoreBuchung(b))
            break;
        SetListRow(b, r);
        changed = true;
    }
    if (changed)
        UpdateListSummen();
}

// ---- documents ------------------------------------------------------------------

void CBuchungListDlg::UpdateDokumentEinfuegen(CCmdUI* pCmdUI)
{
    CNewListCtrl6* list = GetList();
    const std::vector<int> rows = GetSelectedRows(list);
    // A null list gives no rows, so the size test must stand before GetRowData.
    pCmdUI->Enable(rows.size() == 1 && list->GetRowData(rows.front()) != 0 && !GetClipboardFileName(this).IsEmpty());
}

void CBuchungListDlg::PasteDokument()
{
    CBuchung b;
    const int row = LoadSelected(b);
    const CString datei = row >= 0 ? GetClipboardFileName(this) : CString();
    // Ordered so that the record is written only once the file has been copied; without a booking
    // datei is empty and nothing is tried.
    if (datei.IsEmpty() || !b.SetDokumentFromFile(datei) || !StoreBuchung(b))
        return;
    SetListRow(b, row);
}

bool CBuchungListDlg::PrintListe(bool mitBelegen,
                                 const std::function<void(CNewListCtrl6& list, const CRect& rand,
                                                          CDruckDokumentBasis& hoch, CDruckDokumentBasis& quer)>& printList)
{
    CNewListCtrl6* list = GetList();
    const CashbookServices& services = GetCashbookServices();
    if (!list || !services.druckHoch || !services.druckQuer)
        return false;
    CDruckDokumentBasis& hoch = *services.druckHoch;
    CDruckDokumentBasis& quer = *services.druckQuer;
    CRect rand(10, 10, 10, 10);
    GetOptionTable().GetDruckRand(rand.left, rand.top, rand.right, rand.bottom);
    hoch.Clear();
    quer.Clear();
    printList(*list, rand, hoch, quer);
    if (mitBelegen) {
        // The documents follow the list in its order.
        CDWordArray ids;
        // Rows without a booking add a 0, which PrintBuchungDokumente skips.
        for (int r = 0; r < list->m_store.GetRowCount(); ++r)
            ids.Add(list->GetRowData(r));
        PrintBuchungDokumente(ids, hoch, quer);
    }
    return true;
}
