#include "shell/DataFileChoice.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/ProgressDlg.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/FileDialog.h"
#include "resources/resource.h"
#include "shell/KennwortAbfrageDlg.h"
#include "shell/OpenDlgs.h"
#include "store/DataFileCreate.h"
#include "store/FilePassword.h"
#include "store/Package.h"
#include "store/VarBase.h"

namespace {

/// The folder the dialogs start in: the open file's, else the data folder.
CString StartFolder()
{
    const CString current = GetCurrentDataFile();
    return current.IsEmpty() ? GetDataFile("") : GetFolderPart(current);
}

/// The first line of string \p id (the long text of a command).
CString FirstLine(UINT id)
{
    const CString text = LoadStringId(id);
    const int newline = text.Find('\n');
    return newline < 0 ? text : text.Left(newline);
}

}  // namespace

bool CDataFileDialogs::AskPassword(const CString& fileName, CString& entry)
{
    CKennwortAbfrageDlg dlg(AfxGetMainWnd());
    dlg.m_fileName = fileName;
    if (dlg.DoModal() != IDOK)
        return false;
    entry = dlg.m_entry;
    WipeSecret(dlg.m_entry);
    return true;
}

CString CDataFileDialogs::AskUnpackTarget(const CString& packagePath, const CString& proposed)
{
    // The target is typed or chosen freely: a file there is replaced only
    // after the question (with its safety copy), the open file never.
    CString target = proposed;
    for (;;) {
        COpenTvlXDlg dlg(AfxGetMainWnd());
        dlg.m_paket = packagePath;
        dlg.m_ziel = target;
        if (dlg.DoModal() != IDOK || dlg.m_ziel.IsEmpty())
            return CString();
        target = dlg.m_ziel;
        if (ConfirmOverwritingFile(target))
            return target;
    }
}

void CDataFileDialogs::ReportReadOnly(const CString&)
{
    // The store is inside its operation, perhaps on a worker thread: the
    // main window shows the notice when its turn comes.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->PostMessage(WM_COMMAND, ID_READONLY_NOTICE, 0);
}

bool CDataFileDialogs::WaitWhileBackedUp(const CString& fileName, const std::function<bool()>& busy)
{
    struct Wait {
        CString head;
        CString text;
        const std::function<bool()>* busy;
    } wait{LoadStringId(IDS_SICHERUNG_WARTEN), CString(), &busy};
    // The window's text line is plain text: the name goes in as it is.
    FormatStringResource(wait.text, IDS_SICHERUNG_WARTEN_TEXT, fileName);
    const auto job = [](void* data, const std::atomic<bool>* stop, ProgressDlg* dlg) {
        const Wait& w = *static_cast<const Wait*>(data);
        dlg->SetHead(w.head);
        dlg->SetText(w.text);
        dlg->SetRange(0);   // no measure of what is left: a moving bar
        while (!*stop && (*w.busy)())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return *stop ? IDCANCEL : IDOK;
    };
    return RunWithProgress(job, &wait, AfxGetMainWnd()) == IDOK;
}

void InstallDataFileDialogs()
{
    static CDataFileDialogs dialogs;
    SetDataFilePrompts(&dialogs);
}

CString DataFileFilter(bool withPackages)
{
    const CString files = LoadStringId(352);
    const CString all = LoadStringId(29081);
    CString filter;
    if (withPackages)
        filter.Format("%s (*.tvl;*.tvlx;*.wmr)|*.tvl;*.tvlx;*.wmr|%s (*.*)|*.*||", files.GetString(), all.GetString());
    else
        filter.Format("%s (*.tvl)|*.tvl|%s (*.*)|*.*||", files.GetString(), all.GetString());
    return filter;
}

CString ChooseDataFileToOpen(CWnd* owner)
{
    if (GetRecentFiles().GetSize() > 0) {
        COpenDlg dlg(owner);
        if (dlg.DoModal() != IDOK)
            return CString();
        return PrepareChosenDataFile(dlg.m_pfad);
    }
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.title = FirstLine(32804);
    request.filter = DataFileFilter(true);
    request.folder = StartFolder();
    return PrepareChosenDataFile(RunFileDialog(owner, request));
}

CString ChooseNewDataFile(const CString& proposedName, CWnd* owner)
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.title = FirstLine(32815);
    request.filter = DataFileFilter(false);
    request.folder = GetDataFile("");
    request.proposedName = MakeUniqueName(request.folder, proposedName);
    request.defaultExt = "tvl";
    request.confirmOverwrite = false;  // asked below, with a safety copy
    const CString path = RunFileDialog(owner, request);
    // A package is no data file: nothing is made or replaced there.
    if (path.IsEmpty() || GetExtension(path).CompareNoCase("tvlx") == 0 || !ConfirmReplacingDataFile(path))
        return CString();
    return path;
}

bool ConfirmReplacingDataFile(const CString& path)
{
    if (!FileExists(path))
        return true;
    CString text;
    const CString current = GetCurrentDataFile();
    if (!current.IsEmpty() && IsSameFile(path, current)) {
        FormatStringResource(text, 30467, GetFileNamePart(path));
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    // Creating the file keeps the old one as a safety copy first.
    FormatStringResource(text, 30466, GetFileNamePart(path));
    return ShowHtmlMessage(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool ConfirmOverwritingFile(const CString& target)
{
    if (!FileExists(target))
        return true;
    CString text;
    const CString current = GetCurrentDataFile();
    if (!current.IsEmpty() && IsSameFile(target, current)) {
        FormatStringResource(text, 30467, GetFileNamePart(target));
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    FormatStringResource(text, 30468, GetFileNamePart(target));
    if (ShowHtmlMessage(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    using FileState = CVarBase::FileCheck::State;
    // Only whether it is a data file counts: its records need not be read.
    const FileState state = CVarBase::CheckFile(target, false).state;
    if (state != FileState::Sound && state != FileState::Damaged)
        return true;  // no bookkeeping: nothing to keep
    if (!SaveSafetyCopy(target, "vor Ersetzen").IsEmpty())
        return true;
    FormatStringResource(text, 30462, target);
    ShowHtmlMessage(text, MB_ICONWARNING);
    return false;
}

bool CreateDefaultDataFile(const CString& path)
{
    return CreateDataFile(path, GetSprachVorlage(GetSprachIndex()), 1, CString(), -1) == 1;
}
