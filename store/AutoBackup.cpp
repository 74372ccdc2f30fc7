#include "store/AutoBackup.h"

#include <chrono>
#include <thread>
#include <vector>

#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ReplacingFile.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/Package.h"
#include "store/StoreFile.h"

namespace {

/// Data files whose backups can be owed at once.
constexpr int kOwedSlots = 10;

/// An owed backup as data.ini keeps it (keys "AutoBackup...%d").
struct OwedBackup {
    int slot = 0;
    CString file;      // the data file
    CString target;    // the backup it is to become
    CString begun;     // "yyyy-mm-dd hh:mm:ss"
    CString failure;   // what failed; "" while it is being written
    bool told = false;
};

CString OwedKey(const char* key, int slot)
{
    CString name;
    name.Format("AutoBackup%s%d", key, slot);
    return name;
}

/// The backup owed in \p slot; its file is "" when the slot is free.
OwedBackup ReadOwed(CStammdaten& settings, int slot)
{
    OwedBackup owed;
    owed.slot = slot;
    owed.file = settings.ReadLocal(OwedKey("File", slot), "");
    if (owed.file.IsEmpty())
        return owed;
    owed.target = settings.ReadLocal(OwedKey("Target", slot), "");
    owed.begun = settings.ReadLocal(OwedKey("Begun", slot), "");
    owed.failure = settings.ReadLocal(OwedKey("Failure", slot), "");
    owed.told = settings.ReadLocalInt(OwedKey("Told", slot), 0) != 0;
    return owed;
}

// Each key is a write of its own (a key that stays as it is, or is absent
// and empty, is not written): the data file's key makes the slot an owed
// backup, so it is written last and deleted first, and a write that fails
// on the way (a full disk) never leaves half a backup owed.
void WriteOwed(CStammdaten& settings, const OwedBackup& owed)
{
    settings.WriteLocal(OwedKey("Target", owed.slot), owed.target);
    settings.WriteLocal(OwedKey("Begun", owed.slot), owed.begun);
    if (owed.failure.IsEmpty())
        settings.DeleteLocal(OwedKey("Failure", owed.slot));
    else
        settings.WriteLocal(OwedKey("Failure", owed.slot), owed.failure);
    if (owed.told)
        settings.WriteLocalInt(OwedKey("Told", owed.slot), 1);
    else
        settings.DeleteLocal(OwedKey("Told", owed.slot));
    settings.WriteLocal(OwedKey("File", owed.slot), owed.file);
}

void DropOwed(CStammdaten& settings, int slot)
{
    for (const char* key : {"File", "Target", "Begun", "Failure", "Told"})
        settings.DeleteLocal(OwedKey(key, slot));
}

/// The slot of the backup owed for \p dataFile ("": a free slot); 0 when
/// there is none.
int FindOwedSlot(CStammdaten& settings, const CString& dataFile)
{
    for (int slot = 1; slot <= kOwedSlots; ++slot)
        if (settings.ReadLocal(OwedKey("File", slot), "") == dataFile)
            return slot;
    return 0;
}

/// What failed, in the words of a message, from what the writing met.
CString DescribeFailure(const CPackReport& report, const CString& dataFile)
{
    CString text;
    if (!report.unreadable.empty()) {
        for (const auto& [name, error] : report.unreadable)
            text += (text.IsEmpty() ? "" : "<br>") + DescribeUnreadableDocument(name, error);
    } else if (!report.locked) {
        text = LoadStringId(IDS_SICHERUNG_GESPERRT);
    } else if (report.failedFile == dataFile) {
        FormatStringResource(text, IDS_SICHERUNG_DATEI, GetFileErrorText(report.error));
    } else {
        FormatStringResource(text, IDS_SICHERUNG_SCHREIBEN,
                             report.error != 0 ? GetFileErrorText(report.error) : report.why);
    }
    return text;
}

/// The backup's place: the backup folder and the data file's name, for a
/// package with the extension "tvlx".
CString BackupTarget(const CString& folder, const CString& dataFile, bool package)
{
    const CString target = folder + GetFileNamePart(dataFile);
    return package ? ChangeExtToTvlx(target) : target;
}

bool IsBackupBeingWritten(const CString& dataFile)
{
    const CString folder = CStammdaten().GetBackupFolder();
    return IsReplacementBeingWritten(BackupTarget(folder, dataFile, true)) ||
           IsReplacementBeingWritten(BackupTarget(folder, dataFile, false));
}

}  // namespace

bool AutoBackupDataFile()
{
    const CString current = GetCurrentDataFile();
    CStammdaten settings;
    OwedBackup owed;
    owed.slot = current.IsEmpty() ? 0 : FindOwedSlot(settings, current);
    const bool changed = IsDataFileChanged();
    if (!changed && owed.slot == 0)
        return true;
    if (!settings.GetAutoBackup())
        return true;  // the flag stays for a later backup
    if (current.IsEmpty())
        return true;
    // A change made while the backup is written sets the flag again.
    SetDataFileChanged(false);

    const CString folder = settings.GetBackupFolder();
    // What a backup that did not end left behind goes first: it may be what
    // fills the disk. Files being written by another program stay.
    RemoveLeftReplacements(folder + "*.tvl");
    RemoveLeftReplacements(folder + "*.tvlx");

    CStringArray pdfs, unusable;
    FindFiles(GetDocumentsPath("*.pdf"), pdfs, &unusable);
    const bool package = !pdfs.IsEmpty() || !unusable.IsEmpty();   // a package names what it cannot take
    if (owed.slot == 0) {
        const int free = FindOwedSlot(settings, "");   // the first free slot, else the last
        owed.slot = free != 0 ? free : kOwedSlots;
    }
    owed.file = current;
    owed.target = BackupTarget(folder, current, package);
    CDatumZeit now;
    now.SetNow();
    owed.begun = now.Format();
    owed.failure.Empty();
    owed.told = false;

    CPackReport report;
    if (!package && (owed.target.CompareNoCase(current) == 0 || IsSameFile(owed.target, current))) {
        owed.failure = LoadStringId(IDS_SICHERUNG_EIGENER_ORDNER);
    } else {
        // Owed from here on: a backup killed while it is written is owed too.
        WriteOwed(settings, owed);
        // A document that cannot be read fails the whole package: the older
        // one, which may hold it, is not replaced by one without it.
        const bool written = package ? PackTvlx(current, owed.target, true, report)
                                     : CopyDataFileAlone(current, owed.target, report);
        if (written) {
            DropOwed(settings, owed.slot);
            ShowUnusableFilesBox(report.unusable);
            return true;
        }
        owed.failure = DescribeFailure(report, current);
    }
    WriteOwed(settings, owed);
    if (changed)
        SetDataFileChanged(true);
    return false;
}

void ShowFailedAutoBackups()
{
    CStammdaten settings;
    for (int slot = 1; slot <= kOwedSlots; ++slot) {
        OwedBackup owed = ReadOwed(settings, slot);
        if (owed.file.IsEmpty() || owed.told)
            continue;
        if (owed.failure.IsEmpty()) {
            if (IsReplacementBeingWritten(owed.target))
                continue;   // another program is writing it now
            owed.failure = LoadStringId(IDS_SICHERUNG_ABGEBROCHEN);
        }
        CDatumZeit begun;
        begun.ParseFixed(owed.begun);
        CString text;
        FormatStringResource(text, IDS_SICHERUNG_FEHLER, GetFileNamePart(owed.file), begun.FormatUser(),
                             owed.failure, owed.target);
        owed.told = true;
        WriteOwed(settings, owed);
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
}

bool IsAutoBackupRunning(const CString& dataFile)
{
    return CStoreFile::IsLockedElsewhere(dataFile) && IsBackupBeingWritten(dataFile);
}

bool WaitForAutoBackup(const CString& dataFile)
{
    // A backup names its file right after it has locked the data file: a
    // lock without that file is looked at again for a moment.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!IsAutoBackupRunning(dataFile)) {
        if (!CStoreFile::IsLockedElsewhere(dataFile) || std::chrono::steady_clock::now() >= until)
            return true;   // no backup: another writer's locks the store waits for itself
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto busy = [dataFile] { return CStoreFile::IsLockedElsewhere(dataFile); };
    if (CDataFilePrompts* prompts = GetDataFilePrompts())
        return prompts->WaitWhileBackedUp(GetFileNamePart(dataFile), busy);
    while (busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}
