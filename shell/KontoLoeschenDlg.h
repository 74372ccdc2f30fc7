#pragma once
// CKontoLoeschenDlg: an account about to be deleted is still used in
// bookings; the user picks the account the bookings move to. "Nicht
// ersetzen" stands at the top of the list, but OK with it is refused:
// bookings never lose their account.
#include "dialogs/NewDialog.h"
#include "foundation/MyArrays.h"

class CKontoLoeschenDlg : public CNewDialog
{
public:
    explicit CKontoLoeschenDlg(CWnd* parent);

    DWORD m_geloeschtesKonto = 0;    ///< record id of the account to delete
    CMyDWordArray m_ausgeschlossen;  ///< record ids not offered (all accounts being deleted)
    DWORD m_ersatz = 0;              ///< record id of the replacement after IDOK
    int32_t m_symbol = -1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
