#pragma once
// CBuchenDlg: the booking view, one finance account at a time. One class
// serves three pages of the main window, told apart by g_BuchenModus, which
// the page registration sets just before it constructs the page: 0 the cash
// book (the cash account of the file's options), 1 the bank book (a finance
// account other than the cash account), 2 the other bookings (one income or
// expense account).
//
// The list shows every booking of the shared report period that touches the
// account, in date order (bookings of one day by receipt number, the rest in
// the order they were entered), under an opening row that carries the
// balance brought forward: the account's opening balance plus every earlier
// booking. The balance column runs from there and is worked out from the
// cell texts; the totals bar under the list sums the money columns.
#include <cstdint>
#include <functional>
#include <vector>

#include "cashbook/BuchenZeile.h"
#include "dialogs/BasicDlg.h"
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

/// Commands of the booking view.
inline constexpr UINT ID_BUCHEN_COL_BELEG = 32844;
inline constexpr UINT ID_BUCHEN_COL_NETTO = 32845;
inline constexpr UINT ID_BUCHEN_COL_TEXT = 32846;
inline constexpr UINT ID_BUCHEN_SHORT_DATE = 32847;
inline constexpr UINT ID_BUCHEN_ZEITRAUM = 32849;
inline constexpr UINT ID_BUCHEN_ANSICHT = 32961;
inline constexpr UINT ID_BUCHEN_BEARBEITEN = 32831;
inline constexpr UINT ID_BUCHEN_ANZEIGEN = 33039;

class CBuchenDlg : public CBasicDlg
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
    void FillList();
    /// Writes every shown cell of \p b and its row data into row \p row
    /// (-1: a new row at the end). The row index.
    int FillRow(const CBuchung& b, int row);
    /// Recomputes the balance column from the cell texts and the totals bar.
    void UpdateSalden();
    /// Places a just saved booking into the list, or, when it lies outside
    /// the period, switches the period to its month and reloads. The row
    /// index; -1 when the booking is not listed.
    int InsertRow(const CBuchung& b);
    /// Row order of the list: true when storage row \p a goes before \p b.
    static bool CompareRows(const CListRowStore& store, int a, int b);
    void UpdateCaption();
    void UpdateKontoLink();

    CNewListCtrl6* GetList() const;
    CColumnWnd* GetSummen() const;
    /// Display column of kind \p kind; -1 when it is not shown.
    int FindSpalte(int kind) const;
    int GetSaldoSpalte() const { return m_saldoSpalte; }
    int GetTextSpalte() const { return m_textSpalte; }
    int32_t GetAnfangsSaldo() const { return m_anfangsSaldo; }
    /// Stores the last bank account (option 25) and the column widths.
    void OnLeave() override;
    const CDatum& GetAnfangsDatum() const { return m_anfangsDatum; }

    /// Edits several bookings together (the series dialog of the shell);
    /// true when one was changed and saved. Set by the page registration.
    std::function<bool(const CDWordArray& ids, CWnd* parent)> m_editMarkierte;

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
    /// "Bearbeiten": several selected rows go to the series dialog.
    void OnBearbeiten();
    /// Runs the series dialog over the selected rows when there are more
    /// than one; afterwards they are listed anew and selected again. False
    /// when fewer than two rows are selected.
    bool EditMarkierte();
    DECLARE_MESSAGE_MAP()

private:
    CHtmlTextCtrl* GetMarkupCtrl(UINT id) const;
    /// Columns, rows and balances built again after a column switch.
    void Rebuild();
    /// The reload after the account or the period changed.
    void Reload();
    void SetupHinweis();
    /// Option 25 when it changed, "ListWidth2" when the user resized columns.
    void StoreState();
    void ToggleSwitch(bool& value, const char* key);

    CBuchenZeile::Schalter m_schalter;   ///< options 5 and 6, "ColBeleg", "ColNetto", "ColText"
    bool m_kurzesDatum = true;           ///< data.ini "ShortDate"
    UINT m_breiten[kSpaltenArten] = {};   ///< relative widths by kind
    std::vector<int> m_arten;             ///< kind of each shown column
    CUIntArray m_spaltenBreiten;          ///< width of each shown column
    int m_textSpalte = -1;
    int m_saldoSpalte = -1;
    int32_t m_anfangsSaldo = 0;
    CDatum m_anfangsDatum;
};
