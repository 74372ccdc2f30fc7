#pragma once
// CWebApiDlg: address, user and password of the maker's web interface. The
// address must be https; the password goes to the user's secret store.
#include "dialogs/NewDialog.h"

class CWebApiDlg : public CNewDialog
{
public:
    explicit CWebApiDlg(CWnd* parent);
    ~CWebApiDlg() override;

    CString m_server;
    CString m_user;
    CString m_password;   ///< a secret: wiped with the dialog

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

/// Runs the dialog with the stored settings and stores them after OK; true
/// then. Cancel changes nothing: false. A failed store is reported: false.
bool EditWebApiSettings(CWnd* parent);
