#pragma once
// The dialogs around bank accounts: the production dialogs of a bank
// account's operations (CBankingKontoUi), the ledger account that books a
// bank account (CBankBuchungskontoDlg through ChooseBankBuchungskonto), the
// booking note of a transaction (CBuchungskontenDlg) and the bank-account
// manager (CBankKontenDlg).
#include "banking/BankingKonto.h"
#include "dialogs/NewDialog.h"

class CNewListCtrl3;

/// The dialogs a bank account's operations open: the settings dialog of
/// each kind, the statement import and the banking run dialog.
class CBankingKontoUi : public CBankingKontoDialoge
{
public:
    explicit CBankingKontoUi(CWnd* parent) : m_parent(parent) {}

    bool EditFinTs(CBankingKonto& konto) override;
    bool EditPaypal(CBankingKonto& konto) override;
    bool EditCsv(CBankingKonto& konto) override;
    bool EditMt940(CBankingKonto& konto) override;
    bool EditStripe(CBankingKonto& konto) override;
    bool RunImport(CBankingKonto& konto) override;
    bool AskPin(CBankingKonto& konto) override;
    bool RunBanking(CBankingKonto& konto, bool nurSynchronisieren, int& fehlerCode, CString& fehlerText) override;
    void ShowBankingError(const CBankingKonto& konto, int fehlerCode, const CString& fehlerText) override;
    std::unique_ptr<CFinApi> CreateFinApi() override;

private:
    CWnd* m_parent;
};

/// The ledger-account dialog for \p konto and, for a new account, the
/// settings dialog of its kind. True after OK (the data file counts as
/// changed); the caller stores the account.
bool ChooseBankBuchungskonto(CBankingKonto& konto, CWnd* parent);
/// A new bank account of kind \p art: its ledger account is chosen, then
/// it is stored (a failed write shows the file error). False when either
/// did not happen.
bool CreateBankKonto(int art, CBankingKonto& konto, CWnd* parent);
/// Asks before "Synchronisieren" of the FinTS account \p konto whether to
/// synchronise it again, where it is synchronised; one that is not (a new
/// one, or one whose first synchronisation failed) is synchronised without
/// a question. False when the user declined.
bool AskSynchronise(const CBankingKonto& konto);

class CBankBuchungskontoDlg : public CNewDialog
{
public:
    CBankBuchungskontoDlg(CBankingKonto& konto, CWnd* parent);

    int32_t m_buchungskonto = -1;   ///< -1: none chosen
    int m_deaktiviert = 0;

    /// Fills the combo box with the finance accounts (not the cash account)
    /// and "Neues Konto..."; selects the chosen account.
    void FillCombo();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnKontoChanged();
    void OnDeaktiviert();
    void OnBearbeiten();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateStates();
    CBankingKonto& m_konto;
};

class CBuchungskontenDlg : public CNewDialog
{
public:
    explicit CBuchungskontenDlg(CWnd* parent);
    CString m_text;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CBankKontenDlg : public CNewDialog
{
public:
    explicit CBankKontenDlg(CWnd* parent);

    BOOL m_changed = FALSE;
    BOOL m_pickMode = FALSE;
    int32_t m_pickedId = 0;

    CNewListCtrl3* GetList();

protected:
    BOOL OnInitDialog() override;
    void OnBearbeiten();
    void OnLoeschen();
    void OnSynchronisieren();
    void OnNeuFinTs();
    void OnNeuPaypal();
    void OnNeuCsv();
    void OnNeuMt940();
    void OnNeuStripe();
    void OnAuswaehlen();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Neu(int art);
    void SetRow(int row, const CBankingKonto& konto);
    void UpdateButtons();
    /// The account of the first selected row; false when none loads.
    bool LoadSelected(CBankingKonto& konto, int& row);
};
