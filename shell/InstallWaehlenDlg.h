#pragma once
// CInstallWaehlenDlg: where a companion program is installed: found
// automatically, or a folder chosen by hand.
#include "dialogs/NewDialog.h"

class CInstallWaehlenDlg : public CNewDialog
{
public:
    explicit CInstallWaehlenDlg(CWnd* parent);

    CString m_programFile;   ///< the program's file name, offered in the file dialog
    int m_manual = 0;        ///< 1: the folder is set by hand
    CString m_folder;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAuto();
    void OnManual();
    void OnChoose();
    DECLARE_MESSAGE_MAP()

private:
    void SetManual(int manual);
};
