#pragma once
// CKennwortFestlegenDlg: a new password of the open bookkeeping, entered
// twice. Both entries start with the current password; two empty entries
// remove it.
#include "dialogs/NewDialog.h"

class CKennwortFestlegenDlg : public CNewDialog
{
public:
    explicit CKennwortFestlegenDlg(CWnd* parent);
    ~CKennwortFestlegenDlg() override;

    CString m_password;     ///< in: the current one; after IDOK the new one (a secret)
    CString m_repetition;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
