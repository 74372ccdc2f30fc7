#pragma once
// The user's choices around data files: the password question and the
// target of an unpacked package (the store's prompts), choosing a file to
// open (the recent files or the file dialog) or to create.
#include "platform/CString.h"
#include "store/DataFile.h"

class CWnd;

/// Posted to the main window when a change of the read-only file was not
/// saved; the window then shows the notice once.
constexpr UINT ID_READONLY_NOTICE = 33190;

/// The store's questions answered by the user: the password dialog, a file
/// dialog for the target of an unpacked package and the wait for a backup.
class CDataFileDialogs : public CDataFilePrompts
{
public:
    bool AskPassword(const CString& fileName, CString& entry) override;
    CString AskUnpackTarget(const CString& packagePath, const CString& proposed) override;
    void ReportReadOnly(const CString& fileName) override;
    /// The progress window "Die Datei wird noch gesichert ..." with a moving
    /// bar until the backup is written; Cancel gives up.
    bool WaitWhileBackedUp(const CString& fileName, const std::function<bool()>& busy) override;
};

/// Installs the dialogs as the store's prompts (start-up).
void InstallDataFileDialogs();

/// The filter of data files and packages for the file dialogs; the one
/// with packages, for opening, also offers first-generation files (".wmr").
CString DataFileFilter(bool withPackages);
/// Lets the user choose a data file or package to open: from the recent
/// files (COpenDlg), else in the file dialog. A package is unpacked and the
/// file must be writable (else message 131). The path to
/// open, or "" when cancelled or unusable.
CString ChooseDataFileToOpen(CWnd* owner);
/// Lets the user name a new data file, proposing \p proposedName in the
/// data folder or, when that exists, the first free "name2", "name3" ....
/// An existing file is chosen only when the user agrees to replace it
/// (ConfirmReplacingDataFile). The path, or "" when cancelled or refused.
CString ChooseNewDataFile(const CString& proposedName, CWnd* owner);
/// Whether a new data file may be made at \p path: a free name may; the
/// open file never (message); another existing file only when the user
/// agrees to replace it (CreateDataFile then keeps its safety copy).
bool ConfirmReplacingDataFile(const CString& path);
/// Whether a copy may be written to \p target: a free name may; the open
/// file never (message); another existing file only when the user agrees,
/// and a data file only after its safety copy was written.
bool ConfirmOverwritingFile(const CString& target);
/// Creates the data file \p path with the chart of accounts of the
/// interface language and VAT on; it becomes the open file. False when it
/// cannot be created.
bool CreateDefaultDataFile(const CString& path);
