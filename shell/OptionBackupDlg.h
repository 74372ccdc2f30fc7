#pragma once
// OptionBackupDlg: whether the changed bookkeeping is backed up on exit,
// and into which folder. Settings of this computer in data.ini.
#include "dialogs/NewDialog.h"

class OptionBackupDlg : public CNewDialog
{
public:
    explicit OptionBackupDlg(CWnd* parent);

    int m_backup = 1;
    CString m_folder;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBackupClicked();
    void OnFolderLink();
    DECLARE_MESSAGE_MAP()

private:
    void ShowFolder();
    void EnableFolder();
};

/// Runs the dialog over \p parent with the stored settings; after OK stores
/// "AutoBackup" and "Backup" (this computer). True after OK.
bool EditBackupOptions(CWnd* parent);
