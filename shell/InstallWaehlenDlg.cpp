/*
 * Lets the user pick an automatic or a manual install folder and edit that folder. m_manual and
 * m_folder bring the choice in before the dialog opens and hold it afterwards. Both option
 * handlers read the controls first and then go through SetManual, which writes them back and
 * enables the folder controls only for the manual choice.
 */
#include "shell/InstallWaehlenDlg.h"

#include "controls/NewCheckBox.h"
#include "foundation/FilePath.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CInstallWaehlenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_INSTALL_AUTO, &CInstallWaehlenDlg::OnAuto)
    ON_BN_CLICKED(IDC_INSTALL_MANUAL, &CInstallWaehlenDlg::OnManual)
    ON_BN_CLICKED(IDC_INSTALL_CHOOSE, &CInstallWaehlenDlg::OnChoose)
END_MESSAGE_MAP()

CInstallWaehlenDlg::CInstallWaehlenDlg(CWnd* parent) : CNewDialog(IDD_INSTALL_WAEHLEN, parent) {}

BOOL CInstallWaehlenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    SetManual(m_manual);
    return TRUE;
}

void CInstallWaehlenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // The automatic box has no member of its own: it is shown as the opposite of m_manual, and
    // what is read back from it is dropped.
    int automatic = m_manual ? 0 : 1;
    DDX_CheckBox(pDX, IDC_INSTALL_AUTO, automatic);
    DDX_CheckBox(pDX, IDC_INSTALL_MANUAL, m_manual);
    DDX_Text(pDX, IDC_INSTALL_FOLDER, m_folder);
}

void CInstallWaehlenDlg::SetManual(int manual)
{
    m_manual = manual ? 1 : 0;
    UpdateData(FALSE);
    for (int id : {IDC_INSTALL_FOLDER, IDC_INSTALL_CHOOSE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_manual);
}

void CInstallWaehlenDlg::OnAuto()
{
    // Read the folder field first: SetManual writes m_folder back and would wipe out what was
    // typed.
    UpdateData(TRUE);
    SetManual(0);
}

void CInstallWaehlenDlg::OnManual()
{
    UpdateData(TRUE);
    SetManual(1);
}

void CInstallWaehlenDlg::OnChoose()
{
    UpdateData(TRUE);
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.folder = m_folder;
    CString label;
    LoadStringTranslated(label, 426);
    request.filter.Format("%s|%s||", label.GetString(), m_programFile.GetString());
    const CString path = RunFileDialog(this, request);
    if (path.IsEmpty())
        return;
    // Only the folder counts; the name of the chosen file is dropped.
    m_folder = GetFolderPart(path);
    UpdateData(FALSE);
}
