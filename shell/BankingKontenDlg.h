#pragma once
// BankingKontenDlg: page 14, the bank accounts of the data file with their
// balance, last fetch, open transactions and ledger account. Accounts of
// every kind are created, edited and deleted (with their transactions)
// here, file accounts import their statements through the refresh, and
// "Umsätze anzeigen" opens the online banking page on the chosen account.
// Every change is stored at once.
#include "controls/MultiListCtrl.h"
#include "dialogs/BasicDlg.h"
#include "foundation/MyArrays.h"

class CBankingKonto;

class BankingKontenDlg : public CBasicDlg
{
public:
    BankingKontenDlg();

    /// The account selected when the page was last left; 0 none.
    static int32_t s_AuswahlId;

    CMultiListCtrl* GetList();
    void FillList();
    /// Writes \p konto into \p row (-1 appends); the row index.
    int SetRow(const CBankingKonto& konto, int row);
    /// Recounts the open transactions of \p kontoId (0: of every account).
    void CountOpen(int32_t kontoId = 0);
    void UpdateSummen();
    void ApplyLayout() override;

protected:
    BOOL OnInitDialog() override;
    void OnUmsaetze();
    void OnBearbeiten();
    void OnLoeschen();
    void OnRefresh();
    void OnRefreshAll();
    void OnResynchronise();
    void OnRegeln();
    void OnSelect();
    void OnNeuFinTs();
    void OnNeuPaypal();
    void OnNeuCsv();
    void OnNeuMt940();
    void OnNeuStripe();
    void OnDrucken();
    void OnCsvDatei();
    void OnUpdateSelected(CCmdUI* pCmdUI);
    void OnUpdateRefreshAll(CCmdUI* pCmdUI);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Neu(int art);
    /// The account of the first selected row; false when none loads.
    bool LoadSelected(CBankingKonto& konto, int& row);
    /// Stores \p konto; a failed write is shown.
    bool Store(CBankingKonto& konto);

    CMultiListCtrl m_list;   ///< two lines a row: name and kind, source and state
    CDWordMap m_open;        ///< account id -> open transactions
    int m_summenZeilen = 1;  ///< lines of the totals bar: one per currency
};
