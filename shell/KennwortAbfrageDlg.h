#pragma once
// CKennwortAbfrageDlg: asks the password of a data file before it is
// opened. It shows the file's name and takes the entry; the store compares
// it (store/FilePassword.h) and asks again after a wrong one.
#include "dialogs/NewDialog.h"

class CKennwortAbfrageDlg : public CNewDialog
{
public:
    explicit CKennwortAbfrageDlg(CWnd* parent);
    ~CKennwortAbfrageDlg() override;

    CString m_fileName;   ///< shown in the dialog
    CString m_entry;      ///< what was typed (after IDOK); a secret

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
