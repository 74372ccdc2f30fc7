#pragma once
// CBankingDlg: page 9, the transactions of one bank account on two tabs,
// the open ones ("Neue Umsätze") and the booked ones of the shared period.
// From here transactions are fetched, shown in detail, booked by hand,
// collectively or by their recognition rules, turned into rules, removed
// or deleted, printed and written as a CSV file. Which account and tab
// show outlives the page, so other pages can choose them before showing it.
#include <memory>
#include <vector>

#include "controls/ListZeilen.h"
#include "controls/MultiListCtrl.h"
#include "dialogs/BasicDlg.h"
#include "foundation/Datum.h"
#include "foundation/MyArrays.h"

class CBankingItem;
class CBankingKonto;
class CRegel;
class CColumnWnd;
class CHtmlTextCtrl;

class CBankingDlg : public CBasicDlg
{
public:
    static int32_t s_KontoId;   ///< record id of the shown bank account; 0 none
    static int32_t s_Tab;       ///< 0 open transactions, 1 booked ones

    CBankingDlg();

    CMultiListCtrl6& GetList() { return m_list; }
    void ShowTab(int tab);
    void FillList();
    void UpdateSummen();
    void ApplyLayout() override;

protected:
    BOOL OnInitDialog() override;
    void LoadKontenListe();
    void SetColumns();
    void SetRow(const CBankingItem& t, int row);
    void UpdateTitel();
    void UpdateKontoLink();
    bool IsDeaktiviert() const;
    /// Record ids of the selected rows, in row order.
    std::vector<DWORD> SelectedIds() const;
    void RegelnAnwenden();

    void OnTab();
    void OnTitelLink();
    void OnKontoLink();
    void OnZeitraum();
    void OnBankkonten();
    void OnRefresh();
    void OnUpdateRefresh(CCmdUI* pCmdUI);
    void OnLoeschen();
    void OnDetails();
    void OnBuchen();
    void OnUpdateBuchen(CCmdUI* pCmdUI);
    void OnUpdateSelected(CCmdUI* pCmdUI);
    void OnRegelAusUmsatz();
    void OnRegeln();
    void OnAutoBuchen();
    void OnUpdateAutoBuchen(CCmdUI* pCmdUI);
    void OnDrucken();
    void OnCsv();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    /// The shown account and the first selected transaction; false when
    /// there is none or one of them does not load.
    bool LoadGewaehlt(CBankingKonto& konto, CBankingItem& t) const;
    /// The list, the caption and the totals after the period changed.
    void NeuFuellen();
    void BuchenManuell();
    void Sammelbuchen();
    /// Inserts \p r through the rule editor; true when it was inserted.
    bool NeueRegel(CRegel& r);
    CHtmlTextCtrl* GetMarkup(int id) const;

    /// One shown transaction as its row is made of it: the list formats
    /// the row's cells from it when they are first read and sorts by its
    /// values; the totals line adds up its amounts.
    struct Zeile {
        bool erkannt = false;
        CDatum datum;
        int32_t betrag = 0;
        int32_t gebuehr = 0;
        CString waehrung;
        CString buchungstext;
        CString name;
        CString zweck;
        CString erkennung;   ///< the recognition cell's text without its mark
    };
    /// The text of column \p column of a row with the values \p z.
    static CString ZellenText(const Zeile& z, int column);

    CMultiListCtrl6 m_list;
    CListZeilen<Zeile> m_zeilen;
    int32_t m_art = 0;
    CString m_bezeichnung;
    bool m_neuesKontoWaehlen = false;
    int m_summenZeilen = 1;   ///< lines of the totals bar: one per currency
    CNameValueList m_regelNamen;
    CDWordMap m_regelSymbole;
    CChoiceList m_konten;
};

/// 1 while the page books a transaction through the entry dialog.
extern BOOL BankBuchungModus;
