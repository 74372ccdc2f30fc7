#pragma once
// CUniCsvImportDlg: "Umsätze importieren". The user picks the statement
// file of a file account (CSV, PayPal CSV or MT940) and starts the import,
// which CUmsatzImport runs: new transactions are stored at once, the
// account's balances, currencies and fetch date change in memory and the
// caller stores the account. OK means an import ran to its end.
#include "banking/UmsatzImport.h"
#include "dialogs/NewDialog.h"

class CBankingKonto;

class CUniCsvImportDlg : public CNewDialog
{
public:
    CUniCsvImportDlg(CBankingKonto& konto, CWnd* parent);

    /// The file information and whether the file exists.
    void ShowFileInfo();
    /// Transactions inserted by the last import.
    int GetNeue() const { return m_import.GetNeue(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnChooseFile();
    DECLARE_MESSAGE_MAP()

private:
    CBankingKonto& m_konto;
    CUmsatzImport m_import;
    bool m_exists = false;
};
