/*
 * Lets the user switch the automatic backup on or off and choose its folder, starting from the
 * stored settings and writing them back only after OK. The tick box goes through the data
 * exchange, while the folder is kept in m_folder and drawn as a link by hand. So each change of
 * m_folder needs ShowFolder, and each change of m_backup needs EnableFolder.
 */
#include "shell/OptionBackupDlg.h"

#include "controls/NewCheckBox.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(OptionBackupDlg, CNewDialog)
    ON_BN_CLICKED(IDC_BACKUP_USE, &OptionBackupDlg::OnBackupClicked)
    ON_BN_CLICKED(IDC_BACKUP_FOLDER, &OptionBackupDlg::OnFolderLink)
END_MESSAGE_MAP()

OptionBackupDlg::OptionBackupDlg(CWnd* parent) : CNewDialog(IDD_OPTION_BACKUP, parent) {}

BOOL OptionBackupDlg::OnInitDialog()
{
    m_insideTextColor = RGB(100, 100, 100);
    CNewDialog::OnInitDialog();
    ShowFolder();
    EnableFolder();
    return TRUE;
}

void OptionBackupDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_BACKUP_USE, m_backup);
}

// With no folder chosen the link shows text 457 instead; m_folder itself stays empty, so that text
// is never stored as a path.
void OptionBackupDlg::ShowFolder()
{
    CString shown = m_folder;
    if (shown.IsEmpty())
        LoadStringTranslated(shown, 457);
    CString text;
    text.Format("<link>%s</link>", shown.GetString());
    if (CWnd* link = GetDlgItem(IDC_BACKUP_FOLDER)) {
        link->SetWindowText(text);
        link->Invalidate();
    }
}

void OptionBackupDlg::EnableFolder()
{
    for (int id : {IDC_BACKUP_LABEL, IDC_BACKUP_FOLDER})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_backup != 0);
}

// The box must be read into m_backup first, because EnableFolder goes by the member and not by the
// control.
void OptionBackupDlg::OnBackupClicked()
{
    UpdateData(TRUE);
    EnableFolder();
}

// A save dialog stands in for a folder picker: if the user confirms a name in D:\Data, the name is
// dropped and only the folder is kept. Cancelling leaves m_folder as it was.
void OptionBackupDlg::OnFolderLink()
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.folder = m_folder;
    LoadStringTranslated(request.proposedName, 493);
    // Only the folder of the name is used; no file is written, so there is
    // nothing to replace and nothing to ask about.
    request.confirmOverwrite = false;
    const CString path = RunFileDialog(this, request);
    if (path.IsEmpty())
        return;
    // A name typed with a folder that does not exist chooses no folder.
    const CString folder = GetFolderPart(path);
    if (!FolderExists(folder))
        return;
    m_folder = folder;
    ShowFolder();
}

bool EditBackupOptions(CWnd* parent)
{
    CStammdaten settings;
    OptionBackupDlg dlg(parent);
    dlg.m_backup = settings.GetAutoBackup() ? 1 : 0;
    dlg.m_folder = settings.GetBackupFolder();
    if (dlg.DoModal() != IDOK)
        return false;
    // The folder is stored even when the backup is switched off, so it is there again when the
    // user switches it back on.
    settings.WriteLocalInt("AutoBackup", dlg.m_backup);
    settings.WriteLocal("Backup", dlg.m_folder);
    return true;
}
