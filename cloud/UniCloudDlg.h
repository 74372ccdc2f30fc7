#pragma once
// CUniCloudDlg: the settings of the cloud drive account: use the drive,
// user name and password, with "Prüfen" testing the account against the
// server before the values are taken over. OK tests too; with the drive
// switched off it closes without a request.
#include "dialogs/NewDialog.h"

class CUniCloudDlg : public CNewDialog
{
public:
    explicit CUniCloudDlg(CWnd* parent);

    /// Tests the account; shows why when it fails. True when the drive is
    /// off or the account was accepted.
    bool CheckAccount();

    CString m_user;
    CString m_password;
    int m_enabled = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnUseCloud();
    void OnUserChange();
    void OnInfoLink();
    void OnCheck();
    DECLARE_MESSAGE_MAP()

private:
    void EnableAccountFields();
    /// Strips blanks from both ends of user and password when either holds one.
    void StripBlanks();
    bool m_updating = false;
};
