#pragma once
// CBuchungListDlg: what the two pages that list bookings, the books
// (CBuchenDlg) and the journal (CJournalDlg), do alike with their rows: the
// booking of a row, several bookings in the series dialog, delete, mark, a
// document from the clipboard, selecting rows by their bookings and the
// print of the list with the documents after it. The pages keep their
// commands and call in here; a page tells how its list is filled, how its
// totals follow and how it writes a booking's row.
#include <functional>
#include <vector>

#include "dialogs/BasicDlg.h"
#include "platform/Arrays.h"
#include "platform/Geometry.h"

class CBuchung;
class CCmdUI;
class CDruckDokumentBasis;
class CNewListCtrl6;

class CBuchungListDlg : public CBasicDlg
{
public:
    using CBasicDlg::CBasicDlg;

    /// The page's list; null before the page is built.
    virtual CNewListCtrl6* GetList() const = 0;
    /// Rebuilds every row; the totals follow with UpdateListSummen.
    virtual void FillList() = 0;

protected:
    /// The totals (and balances) under the list worked out again.
    virtual void UpdateListSummen() = 0;
    /// Writes \p b into row \p row; the row index, -1 when it failed.
    virtual int SetListRow(const CBuchung& b, int row) = 0;

    /// Loads the booking of \p row; false when the row has none.
    bool LoadRow(int row, CBuchung& b) const;
    /// Loads the booking of the first selected row; that row, -1 when
    /// nothing is selected or the row has no booking.
    int LoadSelected(CBuchung& b) const;
    /// Writes \p b back into the data file; a refused write is shown and
    /// false.
    bool StoreBuchung(CBuchung& b);

    /// Edit of two or more selected \p rows (bookings \p ids): the series
    /// dialog; after a change the list is filled anew with them selected.
    /// False for fewer than two rows, which the page edits itself.
    bool EditSeveral(const std::vector<int>& rows, const CDWordArray& ids);
    /// The delete command on the selected rows (bookings \p ids).
    void DeleteSelected(const CDWordArray& ids);
    /// Selects every row whose booking is in \p ids (\p clear: only those)
    /// and scrolls the first of them into view.
    void SelectRowsOf(const CDWordArray& ids, bool clear);

    /// True when a selected row's booking is not marked.
    bool AnyUnmarkedSelected() const;
    /// "Markieren": enabled with a selection, checked when no selected
    /// booking is unmarked; without a selection checked only when
    /// \p checkedWithoutSelection (the books' rule; the journal's is not).
    void UpdateMarkieren(CCmdUI* pCmdUI, bool checkedWithoutSelection) const;
    /// Marks the selected bookings, or unmarks them when all are marked;
    /// \p rot marks in red whatever the booking's kind. A refused write is
    /// shown and ends the run.
    void MarkSelected(bool rot);

    /// "Dokument einfügen": one selected booking and a PDF on the clipboard.
    void UpdateDokumentEinfuegen(CCmdUI* pCmdUI);
    /// The PDF file on the clipboard becomes the first selected booking's
    /// document.
    void PasteDokument();

    /// Clears both print documents (portrait, landscape; see
    /// CashbookServices), lets \p printList print the list into them within
    /// the margins of the options and, with \p mitBelegen, adds every row's
    /// document in the list's order. False without a list or without the
    /// print documents.
    bool PrintListe(bool mitBelegen,
                    const std::function<void(CNewListCtrl6& list, const CRect& rand, CDruckDokumentBasis& hoch,
                                             CDruckDokumentBasis& quer)>& printList);
};
