#pragma once
// CJournalDlg: the journal, one flat table of bookings, one row per booking
// as seen from its finance account, with the totals of the list or of the
// selected rows under it. One class serves five pages of the main window,
// told apart by JournalModus, which the page registration sets just before
// it constructs the page:
//
//   0 page 7,  the journal: the bookings of the shared report period;
//   1 page 8,  the search result: what the booking search accepts;
//   2 page 13, the bookings behind a figure: what the journal filter accepts;
//   3 page 15, the documents: bookings with a document in the period;
//   4 page 17, choosing a booking: the journal filter with its own period
//              and amount, both changeable from the caption.
//
// The list changes only through the page's commands; a booking written
// elsewhere shows when the page is built again or refilled.
#include <functional>
#include <memory>
#include <vector>

#include "cashbook/Bankzweck.h"
#include "cashbook/JournalZeile.h"
#include "cashbook/BuchungListDlg.h"
#include "controls/ListZeilen.h"
#include "platform/Arrays.h"

class CBuchung;
struct CBuchungInfo;
class CColumnWnd;
class CHtmlTextCtrl;
class CJournalVorschau;
class CNewListCtrl6;
class CZeitraum;

/// Mode of the next journal page, 0..4 (CJournalZeile::Modus).
extern int JournalModus;

/// Commands of the journal view.
inline constexpr UINT ID_JOURNAL_ZEITRAUM = 32849;
inline constexpr UINT ID_JOURNAL_NETTO = 32845;
inline constexpr UINT ID_JOURNAL_ANSICHT = 32961;
inline constexpr UINT ID_JOURNAL_BANKZWECK = 32945;   ///< on the bar in the internal mode only

class CJournalDlg : public CBuchungListDlg
{
public:
    using enum CJournalZeile::Spalte;

    CJournalDlg();
    ~CJournalDlg() override;

    /// Decides the shown columns, their titles, alignments and widths.
    void SetupColumns();
    /// Rebuilds every row for the mode, sorted by date (a day's bookings in
    /// the order they were entered).
    void FillList() override;
    /// Writes \p b into row \p row (-1: a new row at the end); the row index.
    int SetBuchungRow(const CBuchung& b, int row);
    /// The totals bar: the money sums (of the selected rows when more than
    /// one is selected; always in the search and filter modes) and the count.
    void UpdateSummen();
    /// The caption for the mode.
    void UpdateTitel();
    /// The document beside the list: in the documents mode that of the one
    /// selected row (none with several selected), in the choosing mode the
    /// mail document; shown when there is one, hidden otherwise; a file
    /// that cannot be opened leaves the preview blank but shown.
    void UpdatePreview();

    int GetModus() const { return m_modus; }
    /// The DATEV export run of command 32868; the page registration installs
    /// it (it lives with the exports, which build on the cash book).
    std::function<void(CJournalDlg&)> m_datevExport;
    /// The text export of command 32869 (journal only), the tax-audit export
    /// of 33035 and the accounts' export options of 32865, installed likewise.
    std::function<void(CJournalDlg&)> m_textExport;
    std::function<void(CJournalDlg&)> m_gdpduExport;
    std::function<void(CJournalDlg&)> m_exportOptionen;
    /// Shows the print preview with the portrait document first; installed
    /// by the page registration (the preview belongs to the shell).
    std::function<bool()> m_showPrintPage;
    /// Reads a booking's bank transaction (set by the page registration).
    BankumsatzLeser m_bankumsatz;
    /// The title of the printouts: the search description (its first 40
    /// characters), the filter's title or "Journal" and the period, with the
    /// open data file's path.
    CString GetDruckTitel() const;
    CNewListCtrl6* GetList() const override;
    CColumnWnd* GetSummen() const;
    /// Display column of kind \p kind; -1 when it is not shown.
    int FindSpalte(int kind) const;
    /// Stores the column widths the user changed.
    void OnLeave() override;
    /// Caption, list and totals bar in a grid inside margins of 20 dialog units.
    void ApplyLayout() override;

protected:
    BOOL OnInitDialog() override;
    void DrawBackground(CDC* dc, const RECT& clip) override;
    void OnDestroy();
    void OnZeitraum();
    void OnUpdateZeitraum(CCmdUI* pCmdUI);
    void OnZeitraumSchritt();
    void OnNetto();
    void OnUpdateNetto(CCmdUI* pCmdUI);
    void OnCaptionClick();
    /// Command 32868: the bookings of the list as a DATEV batch (journal only).
    void OnDatevExport();
    void OnUpdateDatevExport(CCmdUI* pCmdUI);
    /// The export button of the bar: enabled as 32868, labelled "Datev-Export".
    void OnUpdateExport(CCmdUI* pCmdUI);
    /// Command 32869: the bookings as a text file (journal only).
    void OnTextExport();
    void OnUpdateTextExport(CCmdUI* pCmdUI);
    /// Command 32851: the list as shown, as a CSV or text file.
    void OnCsvExport();
    /// Command 33035: the bookings of the list as a tax-audit data set.
    void OnGdpduExport();
    void OnUpdateGdpduExport(CCmdUI* pCmdUI);
    void OnExportOptionen();
    void OnUpdateExportOptionen(CCmdUI* pCmdUI);
    /// Command 32777: the list with its totals into both print documents,
    /// then the print preview.
    void OnDrucken();
    /// Command 32992: as 32777, with the bookings' documents after the list
    /// and an outline entry for each.
    void OnDruckenMitBelegen();
    /// Command 32831: one selected booking in the entry dialog, several in
    /// the series dialog.
    void OnBearbeiten();
    /// Command 32833: the selected bookings deleted after a question.
    void OnLoeschen();
    /// Command 33037: marks the selected bookings red, or, when all of them
    /// are marked, unmarks them.
    void OnMarkieren();
    void OnUpdateMarkieren(CCmdUI* pCmdUI);
    /// Command 33136 of the choosing mode: the mail document handed over by
    /// the documents page becomes the selected booking's document, the mail
    /// document counts as booked, and the documents page shows again.
    void OnDokumentUebernehmen();
    void OnUpdateDokumentUebernehmen(CCmdUI* pCmdUI);
    /// Command 32991: the first selected booking's document.
    void OnDokumentAnzeigen();
    /// The choose-booking view's first row becomes the chosen booking and
    /// takes the mail document (posted when it is the only candidate).
    void OnAutoselect();
    void OnUpdateDokumentAnzeigen(CCmdUI* pCmdUI);
    /// Command 33106: the PDF file on the clipboard becomes the selected
    /// booking's document.
    void OnDokumentEinfuegen();
    void OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI);
    /// Command 32895: the search dialog and a new search result.
    void OnSuchen();
    /// Command 33039: the booking of the first selected row on its card; a
    /// mark changed there is stored and shown.
    void OnAnzeigen();
    /// Command 33114: the documents of the selected rows copied to a file
    /// (one row) or a folder (several) the user chooses.
    void OnDokumenteSpeichern();
    /// Command 33116: the documents of the selected rows (all rows without a
    /// selection) mailed to the tax adviser.
    void OnDokumenteSenden();
    /// A double click shows the booking's card (outside the choosing mode,
    /// whose attaching command comes with the mail documents).
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateSelected(CCmdUI* pCmdUI);
    void OnUpdateHasRows(CCmdUI* pCmdUI);
    void OnUpdateAlwaysOn(CCmdUI* pCmdUI);
    /// Command 32945: name and purpose of the bank transaction of the first
    /// selected row's booking.
    void OnBankzweckAnzeigen();
    LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
    /// UpdateSummen.
    void UpdateListSummen() override;
    /// SetBuchungRow.
    int SetListRow(const CBuchung& b, int row) override;
    DECLARE_MESSAGE_MAP()

private:
    CHtmlTextCtrl* GetCaption() const;
    std::vector<int> SelectedRows() const;
    /// Record ids of the selected rows, each once.
    CDWordArray SelectedIds() const;
    void Drucken(bool mitBelegen);
    /// After \p b (shown in \p row) was edited and saved: its row rewritten
    /// in place, or, when it left the period or renumbered others, the
    /// period becomes its month and the list is refilled; it is selected.
    void NachBearbeiten(const CBuchung& b, int row);
    /// Selects the rows of \p ids and scrolls the first into view.
    void SelectIds(const CDWordArray& ids);
    /// The period the arrows, keys and the period link step: the journal
    /// filter's when choosing a booking, else the shared report period.
    CZeitraum& GetSchrittZeitraum() const;
    void Reload();
    /// The amount link of the choosing mode: all bookings, or only those of the amount.
    bool ChooseBetrag(CHtmlTextCtrl& caption);
    /// "ListWidth7" when the user resized columns.
    void StoreWidths();
    /// SetBuchungRow into \p list; \p redraw repaints the row at once.
    /// \p info is the room for the booking's GetBetraege: one kept through a
    /// fill keeps its buffers.
    int SetBuchungRow(CNewListCtrl6& list, const CBuchung& b, int row, bool redraw, CBuchungInfo& info);
    /// Sum of the money column of kind \p kind over all rows or the selected ones.
    int32_t Summe(int kind, bool auswahl) const;

    int m_modus = 0;
    bool m_ust = true;                    ///< option 5
    bool m_netto = true;                  ///< "ColNetto" (only with VAT)
    UINT m_breiten[CJournalZeile::kSpaltenArten] = {};
    std::vector<int> m_arten;             ///< kind of each shown column
    CUIntArray m_spaltenBreiten;          ///< width of each shown column
    std::unique_ptr<CJournalVorschau> m_preview;   ///< modes 3 and 4
    /// The rows' texts, which their values point to; refilled with the list.
    CJournalZeile::Texte m_texte;
    /// The rows' values; the list formats a cell from them when it reads it.
    CListZeilen<CJournalZeile::Zeile> m_zeilen;
};
