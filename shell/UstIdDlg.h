#pragma once
// CUstIDDlg: asks for the partner's VAT identification number when a
// booking goes to a tax-free intra-EU account. "Übernehmen" takes the id
// (enabled while one is typed), "Keine ID eintragen" goes on without one.
#include <cstdint>

#include "dialogs/NewDialog.h"

class CUstIDDlg : public CNewDialog
{
public:
    explicit CUstIDDlg(CWnd* parent);

    int32_t m_konto = 0;      ///< the booking's ledger account
    CString m_ustId;          ///< at most 15 characters; empty after "Keine ID eintragen"

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnIdChange();
    void OnKeineId();
    DECLARE_MESSAGE_MAP()
};
