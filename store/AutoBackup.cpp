#include "store/AutoBackup.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/ReplacingFile.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/Package.h"

namespace {

/// Data files whose backups can be owed at once.
constexpr int kOwedSlots = 10;

/// The subfolder of the backup folder that takes a package written without
/// some receipts: the package with all of them keeps its own place, and no
/// data file's backup can have this path.
constexpr const char kPartialFolder[] = "unvollst\xE4ndig";

/// An owed backup as data.ini keeps it (keys "AutoBackup...%d").
struct OwedBackup {
    int slot = 0;
    CString file;      // the data file
    CString target;    // the backup it is to become; the backup folder until its kind is known
    CString begun;     // "yyyy-mm-dd hh:mm:ss"
    CString failure;   // what failed or was left out; "" while it is being written
    CString partial;   // a package without some receipts, kept until one with all is written
    bool incomplete = false;   // the last backup wrote that package
    bool told = false;
};

CString OwedKey(const char* key, int slot)
{
    CString name;
    name.Format("AutoBackup%s%d", key, slot);
    return name;
}

/// The owed backups in data.ini's text while EditIniFile holds it.
class OwedRecords {
public:
    OwedRecords(CIniEdit& ini, const CString& section) : m_ini(ini), m_section(section) {}

    /// The backup owed in \p slot; its file is "" when the slot is free.
    OwedBackup Read(int slot) const
    {
        OwedBackup owed;
        owed.slot = slot;
        owed.file = Value("File", slot);
        if (owed.file.IsEmpty())
            return owed;
        owed.target = Value("Target", slot);
        owed.begun = Value("Begun", slot);
        owed.failure = Value("Failure", slot);
        owed.partial = Value("Partial", slot);
        owed.incomplete = Value("Incomplete", slot) == "1";
        owed.told = Value("Told", slot) == "1";
        return owed;
    }
    void Write(const OwedBackup& owed)
    {
        // A file's name may break a line, which no key holds.
        CString failure = owed.failure;
        failure.Replace("\r", " ");
        failure.Replace("\n", " ");
        Set("File", owed.slot, owed.file);
        Set("Target", owed.slot, owed.target);
        Set("Begun", owed.slot, owed.begun);
        Set("Failure", owed.slot, failure);
        Set("Partial", owed.slot, owed.partial);
        Set("Incomplete", owed.slot, owed.incomplete ? "1" : "");
        Set("Told", owed.slot, owed.told ? "1" : "");
    }
    void Drop(int slot)
    {
        for (const char* key : {"File", "Target", "Begun", "Failure", "Partial", "Incomplete", "Told"})
            Set(key, slot, "");
    }
    /// The slot of the backup owed for \p dataFile; 0 when there is none.
    int Find(const CString& dataFile) const
    {
        for (int slot = 1; slot <= kOwedSlots; ++slot)
            if (Value("File", slot) == dataFile)
                return slot;
        return 0;
    }

private:
    CString Value(const char* key, int slot) const { return m_ini.Read(m_section, OwedKey(key, slot), ""); }
    /// An empty value is no key at all.
    void Set(const char* key, int slot, const CString& value)
    {
        m_ini.Write(m_section, OwedKey(key, slot), value.IsEmpty() ? nullptr : value.GetString());
    }

    CIniEdit& m_ini;
    CString m_section;
};

/// Runs \p use(OwedRecords&) on the owed backups of this computer in one
/// step under data.ini's lock, so that no other program takes or changes a
/// slot between what it reads and what it writes. Nothing is written when
/// \p use returns false. False also when data.ini cannot be read or written.
template <typename Use>
bool WithOwed(CStammdaten& settings, Use use)
{
    const CString section = settings.GetLocalSection();
    return EditIniFile(settings.GetIniPath(), [&](CIniEdit& ini) {
        OwedRecords records(ini, section);
        return use(records);
    });
}

/// The slot of the backup owed for \p dataFile; 0 when there is none.
int FindOwedSlot(CStammdaten& settings, const CString& dataFile)
{
    int slot = 0;
    WithOwed(settings, [&](OwedRecords& records) {
        slot = records.Find(dataFile);
        return true;
    });
    return slot;
}

/// The lock a program holds on the slot of the backup it writes, from the
/// moment its record is written until the record is dropped or tells what
/// failed: a byte of "AutoBackup.lock" beside data.ini. The lock goes with
/// the program however it ends, so a record whose slot nobody holds belongs
/// to a backup that is not being written any more.
class SlotLock {
public:
    /// With \p create the file is made when missing (by a writer of a
    /// backup; without it nobody holds a lock).
    SlotLock(CStammdaten& settings, bool create)
        : m_fd(::open(ToFsPath(GetFolderPart(settings.GetIniPath()) + "AutoBackup.lock").c_str(),
                      O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600))
    {
    }
    ~SlotLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

    /// Takes the lock of \p slot, giving up the one held before; with
    /// \p wait until the program holding it lets it go. 1 when taken, 0 when
    /// another holds it, -1 when there are no locks here (taken as taken).
    int Take(int slot, bool wait)
    {
        if (m_fd < 0)
            return -1;
        if (m_slot != 0 && m_slot != slot)
            Set(m_slot, F_UNLCK, false);
        m_slot = 0;
        for (;;) {
            if (Set(slot, F_WRLCK, wait)) {
                m_slot = slot;
                return 1;
            }
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EACCES ? 0 : -1;
        }
    }
    /// True when another program (or another lock of this one) holds the
    /// lock of \p slot.
    bool HeldElsewhere(int slot) const
    {
        struct flock fl = Range(slot, F_WRLCK);
        return m_fd >= 0 && ::fcntl(m_fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }

private:
    static struct flock Range(int slot, short type)
    {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = slot;
        fl.l_len = 1;
        return fl;
    }
    bool Set(int slot, short type, bool wait)
    {
        struct flock fl = Range(slot, type);
        return ::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
    }

    int m_fd;
    int m_slot = 0;
};

/// A slot for a backup of another data file, its lock taken: the first free
/// one, else the one owed longest (its record is lost then). 0 when every
/// slot is held by a program writing its backup.
int TakeFreeSlot(const OwedRecords& records, SlotLock& lock)
{
    std::vector<std::pair<CString, int>> byAge;
    for (int slot = 1; slot <= kOwedSlots; ++slot) {
        const OwedBackup owed = records.Read(slot);
        if (owed.file.IsEmpty() && lock.Take(slot, false) != 0)
            return slot;
        byAge.emplace_back(owed.begun, slot);
    }
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [begun, slot] : byAge)
        if (lock.Take(slot, false) != 0)
            return slot;
    return 0;
}

/// Notes in data.ini that the backup of \p dataFile into \p folder begins,
/// in one step with taking its slot and the slot's lock. Another program
/// writing a backup of the same file is waited for. Slot 0 when nothing
/// could be noted.
OwedBackup BeginOwed(CStammdaten& settings, SlotLock& lock, const CString& dataFile, const CString& folder)
{
    CDatumZeit now;
    now.SetNow();
    for (;;) {
        OwedBackup owed;
        int busy = 0;
        const bool noted = WithOwed(settings, [&](OwedRecords& records) {
            int slot = records.Find(dataFile);
            if (slot != 0 && lock.Take(slot, false) == 0) {
                busy = slot;
                return false;
            }
            if (slot != 0)
                owed = records.Read(slot);   // with the package an earlier backup kept
            else if ((slot = TakeFreeSlot(records, lock)) == 0)
                return false;
            owed.slot = slot;
            owed.file = dataFile;
            owed.target = folder;
            owed.begun = now.Format();
            owed.failure.Empty();
            owed.incomplete = false;
            owed.told = false;
            records.Write(owed);
            return true;
        });
        if (busy == 0)
            return noted ? owed : OwedBackup();
        lock.Take(busy, true);
    }
}

/// Writes \p owed back over its record (or drops it with \p drop), unless
/// the slot was taken for another file meanwhile.
void UpdateOwed(CStammdaten& settings, const OwedBackup& owed, bool drop = false)
{
    if (owed.slot == 0)
        return;
    WithOwed(settings, [&](OwedRecords& records) {
        if (records.Read(owed.slot).file != owed.file)
            return false;
        if (drop)
            records.Drop(owed.slot);
        else
            records.Write(owed);
        return true;
    });
}

/// What failed, in the words of a message, from what the writing met, with
/// the receipts it left out.
CString DescribeFailure(const CPackReport& report, const CString& dataFile)
{
    CString text;
    if (!report.locked) {
        text = LoadStringId(IDS_SICHERUNG_GESPERRT);
    } else if (report.failedFile == dataFile) {
        FormatStringResource(text, IDS_SICHERUNG_DATEI, GetFileErrorText(report.error));
    } else {
        FormatStringResource(text, IDS_SICHERUNG_SCHREIBEN,
                             report.error != 0 ? GetFileErrorText(report.error) : report.why);
    }
    const CString leftOut = DescribeLeftOut(report, true);
    return leftOut.IsEmpty() ? text : text + "<br>" + leftOut;
}

/// The message that tells the user of \p owed.
CString DescribeOwed(const OwedBackup& owed)
{
    CDatumZeit begun;
    begun.ParseFixed(owed.begun);
    CString text;
    if (!owed.incomplete) {
        FormatStringResource(text, IDS_SICHERUNG_FEHLER, GetFileNamePart(owed.file), begun.FormatUser(),
                             owed.failure, owed.target);
        return text;
    }
    CString kept;
    if (FileExists(owed.target))
        FormatStringResource(kept, IDS_SICHERUNG_VOLLSTAENDIG_BLEIBT, owed.target);
    FormatStringResource(text, IDS_SICHERUNG_OHNE_BELEGE, GetFileNamePart(owed.file), begun.FormatUser(),
                         owed.failure, owed.partial, kept);
    return text;
}

/// The backup's place: the backup folder and the data file's name, for a
/// package with the extension "tvlx".
CString BackupTarget(const CString& folder, const CString& dataFile, bool package)
{
    const CString target = folder + GetFileNamePart(dataFile);
    return package ? ChangeExtToTvlx(target) : target;
}

/// Removes the packages without some receipts that a backup with all of
/// them makes needless: \p kept (a record named it) and the one in
/// \p partialFolder for \p target, then that folder when it is empty.
void RemovePartials(const CString& kept, const CString& partialFolder, const CString& target)
{
    if (!kept.IsEmpty())
        DeleteFileQuiet(kept);
    DeleteFileQuiet(partialFolder + GetFileNamePart(ChangeExtToTvlx(target)));
    ::rmdir(ToFsPath(partialFolder).c_str());
}

}  // namespace

bool AutoBackupDataFile()
{
    const CString current = GetCurrentDataFile();
    if (current.IsEmpty())
        return true;
    CStammdaten settings;
    const bool changed = IsDataFileChanged();
    if (!changed && FindOwedSlot(settings, current) == 0)
        return true;
    if (!settings.GetAutoBackup())
        return true;  // the flag stays for a later backup
    // A change made while the backup is written sets the flag again.
    SetDataFileChanged(false);

    // Owed from here on, before any work that can take time: a backup
    // killed from now on is told at the next start.
    const CString folder = settings.GetBackupFolder();
    SlotLock lock(settings, true);
    OwedBackup owed = BeginOwed(settings, lock, current, folder);

    // What a backup that did not end left behind goes first: it may be what
    // fills the disk. Files being written by another program stay.
    const CString partialFolder = AddBackslash(folder + kPartialFolder);
    RemoveLeftReplacements(folder + "*.tvl");
    RemoveLeftReplacements(folder + "*.tvlx");
    RemoveLeftReplacements(partialFolder + "*.tvlx");

    // A receipt that cannot be read makes a package too: it names it.
    CStringArray pdfs, unusable;
    std::vector<std::pair<CString, int>> unreadable;
    const int listing = FindFilesToRead(GetDocumentsPath("*.pdf"), pdfs, &unusable, unreadable);
    const bool package = !pdfs.IsEmpty() || !unusable.IsEmpty() || !unreadable.empty() || listing != 0;
    owed.target = BackupTarget(folder, current, package);
    UpdateOwed(settings, owed);

    CPackReport report;
    bool written = false;
    if (!package && (owed.target.CompareNoCase(current) == 0 || IsSameFile(owed.target, current))) {
        owed.failure = LoadStringId(IDS_SICHERUNG_EIGENER_ORDNER);
    } else if (package) {
        // Without some receipts the package goes beside the older one,
        // which may hold them: that stays until all can be packed again.
        CreateFolder(partialFolder);
        written = PackTvlx(current, owed.target, partialFolder + GetFileNamePart(owed.target), report);
    } else {
        written = CopyDataFileAlone(current, owed.target, report);
    }
    if (written && report.Complete()) {
        // The record goes before the package it names.
        UpdateOwed(settings, owed, true);
        RemovePartials(owed.partial, partialFolder, owed.target);
        return true;
    }
    if (written) {
        owed.partial = report.written;
        owed.incomplete = true;
        owed.failure = DescribeLeftOut(report, true);
    } else {
        ::rmdir(ToFsPath(partialFolder).c_str());   // made for nothing, unless it holds one
        if (owed.failure.IsEmpty())
            owed.failure = DescribeFailure(report, current);
        if (changed)
            SetDataFileChanged(true);
    }
    UpdateOwed(settings, owed);
    return false;
}

void ShowFailedAutoBackups()
{
    CStammdaten settings;
    const SlotLock lock(settings, false);
    std::vector<OwedBackup> untold;
    // Marked as told in the same step: another start tells each once too.
    WithOwed(settings, [&](OwedRecords& records) {
        untold.clear();
        for (int slot = 1; slot <= kOwedSlots; ++slot) {
            OwedBackup owed = records.Read(slot);
            if (owed.file.IsEmpty() || owed.told)
                continue;
            if (owed.failure.IsEmpty()) {
                if (lock.HeldElsewhere(slot))
                    continue;   // another program is writing it now
                owed.failure = LoadStringId(IDS_SICHERUNG_ABGEBROCHEN);
            }
            owed.told = true;
            records.Write(owed);
            untold.push_back(owed);
        }
        return !untold.empty();
    });
    for (const OwedBackup& owed : untold)
        ShowHtmlMessage(DescribeOwed(owed), MB_ICONWARNING);
}

bool IsAutoBackupRunning(const CString& dataFile)
{
    CStammdaten settings;
    const int slot = FindOwedSlot(settings, dataFile);
    return slot != 0 && SlotLock(settings, false).HeldElsewhere(slot);
}

bool WaitForAutoBackup(const CString& dataFile)
{
    if (!IsAutoBackupRunning(dataFile))
        return true;
    const auto busy = [dataFile] { return IsAutoBackupRunning(dataFile); };
    if (CDataFilePrompts* prompts = GetDataFilePrompts())
        return prompts->WaitWhileBackedUp(GetFileNamePart(dataFile), busy);
    while (busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}
