#pragma once
// CBuchenDlg: the booking view, one finance account at a time. One class
// serves three pages of the main window, told apart by g_BuchenModus, which
// the page registration sets just before it constructs the page: 0 the cash
// book (the cash account of the file's options), 1 the bank book (a finance
// account other than the cash account), 2 the other bookings (one income or
// expense account).
//
// The list shows every booking of the shared report period that touches the
// account, in date order (a day's bookings without a receipt number first,
// in the order they were entered, then the others by receipt number), under
// an opening row that carries the balance brought forward: the account's
// opening balance plus every earlier booking. The balance column runs from
// there; sorted by "Datum" the list shows the bookings' order, or its
// exact reverse, so that every balance follows from the row above it (or
// below it). The totals bar under the list sums the money columns. Both are
// worked out from the amounts the page keeps per row; a row's cells are
// formatted only when the list reads them (painting, print, export, sort),
// so a year of bookings opens at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "cashbook/Bankzweck.h"
#include "cashbook/BuchenZeile.h"
#include "cashbook/BuchungListDlg.h"
#include "controls/ListZeilen.h"
#include "foundation/Datum.h"
#include "platform/Arrays.h"

class CBuchung;
class CColumnWnd;
class CHtmlTextCtrl;
class CListRowStore;
class CNewListCtrl6;

/// Booking mode of the next booking page: 0 cash, 1 bank, 2 other.
extern int g_BuchenModus;
/// Account number the shown booking page lists (0 none).
extern int g_Finanzkonto;
/// The last bank account shown; stored as option 25 when a page goes.
extern int g_LetztesBankkonto;
/// The last income or expense account shown in the other bookings.
extern int g_LetztesSonstigesKonto;
/// What is still to be booked of a split started in the entry dialog; the
/// next new booking of any booking page is offered it.
extern int g_SplitRest;

/// Commands of the booking view.
inline constexpr UINT ID_BUCHEN_COL_BELEG = 32844;
inline constexpr UINT ID_BUCHEN_COL_NETTO = 32845;
inline constexpr UINT ID_BUCHEN_COL_TEXT = 32846;
inline constexpr UINT ID_BUCHEN_SHORT_DATE = 32847;
inline constexpr UINT ID_BUCHEN_ZEITRAUM = 32849;
inline constexpr UINT ID_BUCHEN_ANSICHT = 32961;
inline constexpr UINT ID_BUCHEN_BEARBEITEN = 32831;
inline constexpr UINT ID_BUCHEN_ANZEIGEN = 33039;
inline constexpr UINT ID_BUCHEN_NEU = 32829;
inline constexpr UINT ID_BUCHEN_NEU_PDF = 33150;
inline constexpr UINT ID_BUCHEN_LOESCHEN = 32833;
inline constexpr UINT ID_BUCHEN_KOPIEREN = 32835;
inline constexpr UINT ID_BUCHEN_EINFUEGEN = 32837;
inline constexpr UINT ID_BUCHEN_MARKIEREN = 33037;
inline constexpr UINT ID_BUCHEN_SALDO = 33095;
inline constexpr UINT ID_BUCHEN_SELECT = 32995;
inline constexpr UINT ID_BUCHEN_QUITTUNG = 32839;
inline constexpr UINT ID_BUCHEN_QUITTUNG_FERTIG = 32997;
inline constexpr UINT ID_BUCHEN_MENU = 32957;          ///< the bar's "Bearbeiten" drop-down
inline constexpr UINT ID_BUCHEN_DRUCKEN = 32777;
inline constexpr UINT ID_BUCHEN_DRUCKEN_BELEGE = 32992;
inline constexpr UINT ID_BUCHEN_CSV = 32851;
inline constexpr UINT ID_BUCHEN_DOKUMENT = 32991;
inline constexpr UINT ID_BUCHEN_DOKUMENT_EINFUEGEN = 33106;
/// Commands of the internal mode (only on its command bar).
inline constexpr UINT ID_BUCHEN_BELEGE_SUCHEN = 32941;
inline constexpr UINT ID_BUCHEN_BELEGE_ENTFERNEN = 32943;
inline constexpr UINT ID_BUCHEN_BANKZWECK = 32945;
inline constexpr UINT ID_BUCHEN_OHNE_BELEG = 32947;
inline constexpr UINT ID_BUCHEN_EU_UST = 33030;
inline constexpr UINT ID_BUCHEN_PELMAROT = 33033;   ///< the bar's "Pelmarot" drop-down

/// What the opening-balance dialog shows and returns.
struct CSaldoEingabe {
    int32_t konto = 0;
    CDatum erstesDatum;          ///< the day before the account's first booking
    int32_t anfangsbestand = 0;  ///< in and out: the account's opening balance
    CDatum periodeDatum;         ///< the day before the shown period
    int32_t buchungenVorher = 0; ///< the bookings before the period
};

class CBuchenDlg : public CBuchungListDlg
{
public:
    /// Column kinds (CBuchenZeile::Spalte).
    using enum CBuchenZeile::Spalte;

    CBuchenDlg();
    ~CBuchenDlg() override;

    /// Sets g_Finanzkonto for the mode: the cash account, or the last account
    /// of the mode when it still qualifies, else the first that does (0 none).
    void SelectFinanzkonto();
    /// Decides the shown columns, their titles, alignments and widths.
    void SetupColumns();
    /// Rebuilds every row for g_Finanzkonto and the report period; the
    /// balances follow with UpdateSalden.
    void FillList() override;
    /// Writes every shown cell of \p b and its row data into row \p row
    /// (-1: a new row at the end). The row index.
    int FillRow(const CBuchung& b, int row);
    /// Recomputes the balance column and the totals bar from the amounts.
    void UpdateSalden();
    /// Places a just saved booking into the list, or, when it lies outside
    /// the period, switches the period to its month and reloads. The row
    /// index; -1 when the booking is not listed.
    int InsertRow(const CBuchung& b);
    /// Row order of the list: true when storage row \p a goes before \p b.
    /// The list keeps its rows in this order beside the one it shows.
    static bool CompareRows(const CListRowStore& store, int a, int b);
    void UpdateCaption();
    void UpdateKontoLink();

    CNewListCtrl6* GetList() const override;
    CColumnWnd* GetSummen() const;
    /// Display column of kind \p kind; -1 when it is not shown.
    int FindSpalte(int kind) const;
    int GetSaldoSpalte() const { return m_saldoSpalte; }
    int GetTextSpalte() const { return m_textSpalte; }
    int32_t GetAnfangsSaldo() const { return m_anfangsSaldo; }
    /// Stores the last bank account (option 25) and the column widths.
    void OnLeave() override;
    const CDatum& GetAnfangsDatum() const { return m_anfangsDatum; }

    /// The opening-balance dialog (set by the page's registration); true
    /// when confirmed.
    std::function<bool(CWnd* parent, CSaldoEingabe& werte)> m_saldoDialog;
    /// Reads a booking's bank transaction (set by the page's registration)
    /// for the internal-mode commands.
    BankumsatzLeser m_bankumsatz;

    /// The new-booking loop; from a PDF the chosen file is the first
    /// booking's document. True when the entry dialog ran.
    bool NeueBuchung(bool ausPdf);
    /// Pending selection := \p id; the page selects it once the current
    /// command has finished.
    void SelectIdLater(DWORD id);
    /// The common end of edit and show: the row follows the saved booking.
    void NachSpeichern(const CBuchung& b, int row, const CDatum& altesDatum);
    /// Pastes two or more copied bookings without the entry dialog.
    void EinfuegenMehrere();
    /// Fills the print documents; with \p mitBelegen the documents follow.
    void Drucken(bool mitBelegen);

protected:
    BOOL OnInitDialog() override;
    void DrawBackground(CDC* dc, const RECT& clip) override;
    void OnDestroy();
    void OnColBeleg();
    void OnColNetto();
    void OnColText();
    void OnShortDate();
    void OnUpdateColBeleg(CCmdUI* pCmdUI);
    void OnUpdateColNetto(CCmdUI* pCmdUI);
    void OnUpdateColText(CCmdUI* pCmdUI);
    void OnUpdateShortDate(CCmdUI* pCmdUI);
    void OnZeitraum();
    void OnZeitraumSchritt();
    void OnCaptionClick();
    void OnKontoLink();
    /// The selected booking on its card; a changed mark is saved.
    void OnAnzeigen();
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNeueBuchung();
    void OnNeuAusPdf();
    void OnBearbeiten();
    void OnLoeschen();
    void OnKopieren();
    void OnEinfuegen();
    void OnMarkieren();
    void OnSaldo();
    void OnSelectId();
    void OnQuittung();
    void OnQuittungFertig();
    void OnDrucken();
    void OnDruckenMitBelegen();
    void OnCsvDatei();
    void OnDokumentAnzeigen();
    void OnDokumentEinfuegen();
    void OnUpdateBearbeiten(CCmdUI* pCmdUI);
    void OnUpdateBuchungGewaehlt(CCmdUI* pCmdUI);
    void OnUpdateEinfuegen(CCmdUI* pCmdUI);
    void OnUpdateMarkieren(CCmdUI* pCmdUI);
    void OnUpdateDokumentAnzeigen(CCmdUI* pCmdUI);
    void OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI);
    void OnBelegnummernSuchen();
    void OnBelegnummernEntfernen();
    void OnBankzweckAnzeigen();
    void OnNaechsterOhneBeleg();
    /// Command 33030: the EU VAT reconciliation: the shop's orders of a
    /// chosen period from the web interface; the order file instead when the
    /// period dialog is cancelled and the user asks for it.
    void OnEuUstAbgleich();
    /// The web interface's address and access.
    void OnWebApiEinstellen();
    /// UpdateSalden.
    void UpdateListSummen() override;
    /// FillRow.
    int SetListRow(const CBuchung& b, int row) override;
    DECLARE_MESSAGE_MAP()

private:
    /// Columns, rows and balances built again after a column switch.
    void Rebuild();
    /// The reload after the account or the period changed.
    void Reload();
    void SetupHinweis();
    /// Option 25 when it changed, "ListWidth2" when the user resized columns.
    void StoreState();
    void ToggleSwitch(bool& value, const char* key);
    /// The selected rows in display order.
    std::vector<int> SelectedRows() const;
    /// The record ids of the selected rows in display order, each once.
    CDWordArray SelectedIds() const;
    /// The period follows \p b when it lies outside, then the list is read again.
    void ReloadAround(const CBuchung& b);
    /// Stores the new booking \p b (entered today) and shows it; a refused
    /// write is shown and false.
    bool InsertBuchung(CBuchung& b);
    /// The booking of \p row; the opening row opens the opening-balance
    /// dialog instead (false).
    bool LoadBuchungOderSaldo(int row, CBuchung& b);
    /// Selects every row whose record id is in \p ids and shows the first.
    void SelectIds(const CDWordArray& ids, bool clear);

    /// What a row shows, kept until its cells are read.
    struct Zeile {
        CBuchenZeile::Werte werte;
        int32_t saldo = 0;
        bool hatSaldo = false;   ///< false: the balance cell is empty
        bool eroeffnung = false; ///< the opening row: only its text and balance
    };
    /// FillRow into \p list; \p redraw repaints the row at once. \p i is
    /// the room for the booking's GetInfo: one kept through a fill keeps its
    /// buffers.
    int FillRow(CNewListCtrl6& list, const CBuchung& b, int row, bool redraw, CBuchungInfo& i);
    /// The text of column \p column of a row with the values \p z.
    CString ZellenText(const Zeile& z, int column) const;

    CBuchenZeile::Schalter m_schalter;   ///< options 5 and 6, "ColBeleg", "ColNetto", "ColText"
    bool m_kurzesDatum = true;           ///< data.ini "ShortDate"
    UINT m_breiten[kSpaltenArten] = {};   ///< relative widths by kind
    std::vector<int> m_arten;             ///< kind of each shown column
    CUIntArray m_spaltenBreiten;          ///< width of each shown column
    int m_textSpalte = -1;
    int m_saldoSpalte = -1;
    int32_t m_anfangsSaldo = 0;
    CDatum m_anfangsDatum;
    CListZeilen<Zeile> m_zeilen;   ///< the rows' values; the list formats a cell from them when it reads it
    std::vector<int32_t> m_salden; ///< UpdateSalden's room: per storage row its movement, then its balance
    CString m_eroeffnungText;                    ///< text of the opening row
    DWORD m_selectId = 0;       ///< pending selection after a reload
    DWORD m_quittungId = 0;     ///< the booking handed to the receipt pad
};
