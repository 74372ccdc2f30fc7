#pragma once
// CKontoExportEditDlg: the options of one ledger account that only the
// exports for the tax adviser use: merge its bookings, export it under
// another number, DATEV automatic account, tax-free EU account. The opener
// fills and reads the fields.
#include "dialogs/NewDialog.h"

class CKontoExportEditDlg : public CNewDialog
{
public:
    explicit CKontoExportEditDlg(CWnd* parent);

    int32_t m_nummer = 0;           ///< the account's number (shown only)
    int32_t m_ersatzNummer = 0;     ///< 0 unless "replace" is ticked after OK
    int m_zusammenfassen = 0;
    int m_ersetzen = 0;
    int m_datevAutomatik = 0;
    int m_euSteuerfrei = 0;
    CString m_neueNummer;           ///< text of the new number

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnErsetzen();
    DECLARE_MESSAGE_MAP()

private:
    void EnableNeueNummer();
};
