#include "store/AutoBackup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/ByteArray.h"
#include "foundation/DatumZeit.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/ReplacingFile.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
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
    CString begun;     // "yyyy-mm-dd hh:mm:ss", the writer's local time
    CString begunAt;   // the same instant in seconds since 1970 (UTC); "" in records of earlier versions
    CString failure;   // what failed or was left out; "" while it is being written
    CString partial;   // a package without some receipts, kept until one with all is written
    CString writer;    // the program writing it: WriterStamp; "" where it cannot be named
    CString system;    // the running system it was noted on: SystemId
    CString mark;      // what names the record in its computer's own notes: NewMark; "" for none
    CString lockFile;  // the lock file its writer holds the slot's lock in: LockFileId; "" for none
    CString before;    // what lay in the places it writes when it began: PlacesNow
    bool incomplete = false;   // the last backup wrote that package
    bool told = false;
};

/// Tests only: runs between finding a slot and writing its record.
std::atomic<void (*)(int)> g_slotFoundHook{nullptr};

/// Process \p pid as a record names its writer: its id and the time it
/// started ("4711:123456"), so that a later process given the same id is
/// not taken for it. "" when it cannot be read; errno is ENOENT when there
/// is no such process (or it has ended and waits to be collected).
CString ProcessStamp(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ESRCH)
            errno = EACCES;
        return CString();
    }
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    const std::string line(buffer, n > 0 ? size_t(n) : 0);
    // After the name in brackets: the state (the 3rd field), then the
    // fields up to the start time, the 22nd.
    const size_t close = line.rfind(')');
    std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
    std::string state, field;
    fields >> state;
    for (int i = 4; i <= 22 && fields >> field; ++i) {
    }
    if (!fields || state.empty()) {
        errno = n < 0 && errno == ESRCH ? ENOENT : EACCES;
        return CString();
    }
    if (state == "Z" || state == "X") {
        errno = ENOENT;
        return CString();
    }
    CString stamp;
    stamp.Format("%d:%s", int(pid), field.c_str());
    return stamp;
}

/// The whole of a small file of the system's own (/proc); "" when it
/// cannot be read.
std::string SystemFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

/// The first line of \p path; "-" when it cannot be read.
CString FirstLine(const char* path)
{
    std::string line = SystemFile(path);
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? CString("-") : CString(line);
}

/// The running system as tests make it: SetAutoBackupSystem.
std::mutex g_systemMutex;
CString g_bootForTests, g_machineForTests;

/// The running system as a record names it: the kernel's boot id, which
/// another computer (one that sees the same folder over the network, or a
/// copy of this one's system image), or this one started again, does not
/// have, "@" and the computer's machine id, which stays when it is started
/// again and which copies of one image share ("-" for what cannot be read).
/// Read once: neither changes while the program runs.
CString SystemId()
{
    static const CString boot = FirstLine("/proc/sys/kernel/random/boot_id");
    static const CString machine = [] {
        const CString id = FirstLine("/etc/machine-id");
        return id == "-" ? FirstLine("/var/lib/dbus/machine-id") : id;
    }();
    std::lock_guard<std::mutex> hold(g_systemMutex);
    return (g_bootForTests.IsEmpty() ? boot : g_bootForTests) + "@" +
           (g_machineForTests.IsEmpty() ? machine : g_machineForTests);
}

/// A new name for a record in its computer's notes: 32 random hex digits;
/// "" when the system gives no random bytes.
CString NewMark()
{
    ByteArray bytes;
    bytes.SetSize(16);
    if (::getrandom(bytes.GetData(), size_t(bytes.GetSize()), 0) != ssize_t(bytes.GetSize()))
        return CString();
    return bytes.ToHex();
}

/// The records a computer's notes keep: the last ones begun there. Only a
/// record whose backup a restart cut off is looked for, at the next start.
constexpr int kKeptNotes = 64;

/// File systems another computer may see the same files of: a note kept
/// there proves nothing of this computer.
bool IsSharedFileSystem(long type)
{
    const unsigned long kShared[] = {
        0x6969,       // NFS
        0x517B,       // SMB
        0xFF534D42,   // CIFS
        0xFE534D42,   // SMB2
        0x65735546,   // FUSE (sshfs, virtiofs)
        0x01021997,   // 9P
        0x00C36400,   // Ceph
        0x5346414F,   // AFS
        0x01161970,   // GFS2
        0x7461636F,   // OCFS2
    };
    for (const unsigned long shared : kShared)
        if ((unsigned long)type == shared)
            return true;
    return false;
}

/// The notes file that stands in the notes folder \p dir, opened with
/// \p access, when it is a file: what stands in its place is never opened
/// (a FIFO would hold the program until another one writes to it, a device
/// may act on being opened), and should it be put there meanwhile, the
/// open does not wait for it. -1 otherwise.
int OpenNotesFileIn(int dir, int access)
{
    struct stat st {};
    if (::fstatat(dir, "AutoBackupNotes", &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = ::openat(dir, "AutoBackupNotes", access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

/// The file of this computer's own notes of the backup records its programs
/// began, open under its lock: in a folder that this computer alone sees
/// and that a restart keeps, $TARVELIO_LOCAL_DIR or else
/// /var/tmp/tarvelio-<uid>. With \p create (to write) the folder and file
/// are made and the lock is exclusive. -1 where there is none, or where it
/// may not be trusted: another user's folder, one others may write, one on
/// a file system other computers may see.
int OpenOwnNotes(bool create)
{
    const char* given = std::getenv("TARVELIO_LOCAL_DIR");
    const std::string folder = given && *given == '/' ? std::string(given)
                                                      : "/var/tmp/tarvelio-" + std::to_string(::getuid());
    if (create && ::mkdir(folder.c_str(), 0700) == 0) {
        const std::string parent = folder.substr(0, std::max<size_t>(folder.rfind('/'), 1));
        const int above = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (above >= 0) {
            ::fsync(above);
            ::close(above);
        }
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return -1;
    struct stat st {};
    struct statfs fs {};
    const bool trusted = ::fstat(dir, &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 022) == 0 &&
                         ::fstatfs(dir, &fs) == 0 && !IsSharedFileSystem(long(fs.f_type));
    int fd = -1;
    if (trusted && create) {
        // A new file's name is made durable too: a restart may be a power cut.
        fd = ::openat(dir, "AutoBackupNotes", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::fsync(dir);
        else if (errno == EEXIST)
            fd = OpenNotesFileIn(dir, O_RDWR);
    } else if (trusted) {
        fd = OpenNotesFileIn(dir, O_RDONLY);
    }
    ::close(dir);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, create ? LOCK_EX : LOCK_SH) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// The marks in the notes open as \p fd, one a line.
std::vector<std::string> ReadNotes(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += n)
        text.append(buffer, size_t(n));
    std::vector<std::string> marks;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            marks.push_back(line);
    return marks;
}

/// Notes \p mark on this computer before its record is written, durably,
/// so that a start after a restart that cut the backup off finds it. False
/// when it cannot be noted: its record cannot be told then.
bool NoteOnThisComputer(const CString& mark)
{
    if (mark.IsEmpty())
        return false;
    const int fd = OpenOwnNotes(true);
    if (fd < 0)
        return false;
    std::vector<std::string> marks = ReadNotes(fd);
    std::string text;
    const bool whole = int(marks.size()) + 1 > kKeptNotes;
    if (whole) {
        marks.erase(marks.begin(), marks.end() - (kKeptNotes - 1));
        for (const std::string& kept : marks)
            text += kept + '\n';
    }
    text += std::string(mark.GetString()) + '\n';
    const off_t at = whole ? 0 : ::lseek(fd, 0, SEEK_END);
    const bool written = at >= 0 && (!whole || ::ftruncate(fd, 0) == 0) &&
                         ::pwrite(fd, text.data(), text.size(), at) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return written;
}

/// True when this computer noted \p mark.
bool NotedOnThisComputer(const CString& mark)
{
    if (mark.IsEmpty())
        return false;
    const int fd = OpenOwnNotes(false);
    if (fd < 0)
        return false;
    const std::vector<std::string> marks = ReadNotes(fd);
    ::close(fd);
    return std::find(marks.begin(), marks.end(), std::string(mark.GetString())) != marks.end();
}

/// Where the writer of a record ran, as this program sees it.
enum class NotedOn {
    ThisSystem,     // this running system: its lock and process ids tell
    EarlierStart,   // this computer before it was started again: it has ended
    Elsewhere,      // another computer, or it cannot be told
};

/// Where the writer of \p owed ran. A record of another boot is of an
/// earlier start of this computer only where this computer noted it: copies
/// of one system image share the machine id, and neither their clocks nor
/// their zones tell which began first, nor whether the other one still
/// runs. A record of an earlier version, which noted nothing, cannot be
/// told.
NotedOn WhereNoted(const OwedBackup& owed)
{
    const int at = owed.system.Find('@');
    const CString boot = at > 0 ? owed.system.Left(at) : CString();
    if (boot.IsEmpty() || boot == "-")
        return NotedOn::Elsewhere;
    const CString now = SystemId();
    if (boot == now.Left(now.Find('@')))
        return NotedOn::ThisSystem;
    return NotedOnThisComputer(owed.mark) ? NotedOn::EarlierStart : NotedOn::Elsewhere;
}

/// The process-id namespace of this program ("device:inode" of its
/// namespace), when /proc shows the ids of that namespace: only then is a
/// process id read there the one it names to the program. "" where /proc
/// shows another namespace's ids (a sandbox that kept the outer /proc), or
/// where it cannot be told.
CString OwnPidSpace()
{
    // The program's id in each namespace from /proc's own down to the
    // program's: one id when they are the same.
    const std::string status = SystemFile("/proc/self/status");
    const size_t line = status.find("\nNSpid:");
    if (line == std::string::npos)
        return CString();
    const size_t end = status.find('\n', line + 1);
    std::istringstream ids(status.substr(line + 7, end == std::string::npos ? std::string::npos : end - line - 7));
    std::string id;
    int count = 0;
    while (ids >> id)
        ++count;
    struct stat st {};
    if (count != 1 || ::stat("/proc/self/ns/pid", &st) != 0)
        return CString();
    CString space;
    space.Format("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
    return space;
}

/// This program as a record names its writer: ProcessStamp, "@" and its
/// process-id namespace ("4711:123456@4:4026531836"). "" where /proc does
/// not show the program's own ids: nothing read there names it.
CString WriterStamp()
{
    const CString space = OwnPidSpace();
    const CString stamp = space.IsEmpty() ? CString() : ProcessStamp(::getpid());
    return stamp.IsEmpty() ? CString() : stamp + "@" + space;
}

/// The identity of the file open as \p fd ("device:inode"); "" when none.
CString LockFileId(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return CString();
    CString id;
    id.Format("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
    return id;
}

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
        owed.begunAt = Value("BegunAt", slot);
        owed.failure = Value("Failure", slot);
        owed.partial = Value("Partial", slot);
        owed.writer = Value("Writer", slot);
        owed.system = Value("System", slot);
        owed.mark = Value("Mark", slot);
        owed.lockFile = Value("Lock", slot);
        owed.before = Value("Before", slot);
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
        Set("BegunAt", owed.slot, owed.begunAt);
        Set("Failure", owed.slot, failure);
        Set("Partial", owed.slot, owed.partial);
        Set("Writer", owed.slot, owed.writer);
        Set("System", owed.slot, owed.system);
        Set("Mark", owed.slot, owed.mark);
        Set("Lock", owed.slot, owed.lockFile);
        Set("Before", owed.slot, owed.before);
        Set("Incomplete", owed.slot, owed.incomplete ? "1" : "");
        Set("Told", owed.slot, owed.told ? "1" : "");
    }
    void Drop(int slot)
    {
        for (const char* key : {"File", "Target", "Begun", "BegunAt", "Failure", "Partial", "Writer", "System", "Mark",
                                "Lock", "Before", "Incomplete", "Told"})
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
/// to a backup that is not being written any more, as long as its writer
/// held the lock in the file that is there now (the record names it).
class SlotLock {
public:
    /// With \p create (by a writer of a backup) the file is made when
    /// missing; without it (by one who only looks) it is opened for reading
    /// when it may not be written.
    SlotLock(CStammdaten& settings, bool create)
    {
        const std::string path = ToFsPath(GetFolderPart(settings.GetIniPath()) + "AutoBackup.lock").string();
        // Never waited for: a FIFO in its place would block the open.
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
        if (m_fd < 0 && !create)
            m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // Only a file holds locks; anything else there is as no lock file.
        struct stat st;
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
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
    /// The lock file a record names while this program holds the lock of
    /// \p slot in it; "" when it holds none.
    CString HeldIn(int slot) const { return m_slot == slot ? LockFileId(m_fd) : CString(); }
    /// The lock file that is there now; "" when it cannot be opened.
    CString Id() const { return LockFileId(m_fd); }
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

    int m_fd = -1;
    int m_slot = 0;
};

/// The backup's place: the backup folder and the data file's name, for a
/// package with the extension "tvlx".
CString BackupTarget(const CString& folder, const CString& dataFile, bool package)
{
    const CString target = folder + GetFileNamePart(dataFile);
    return package ? ChangeExtToTvlx(target) : target;
}

/// Where a package without some receipts of \p dataFile goes: the subfolder
/// for them in the backup folder \p folder.
CString PartialTarget(const CString& folder, const CString& dataFile)
{
    return AddBackslash(folder + kPartialFolder) + GetFileNamePart(BackupTarget(folder, dataFile, true));
}

/// The identity of the file at \p path ("device:inode"); "-" when there is
/// none. A file put in its place whole (ReplacingFile.h) has another.
CString FileId(const CString& path)
{
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return CString("-");
    CString id;
    id.Format("%llu:%llu", (unsigned long long)st.st_dev, (unsigned long long)st.st_ino);
    return id;
}

/// The places a backup of \p dataFile into \p folder may write: the copy,
/// the package and the package without some receipts.
std::vector<CString> BackupPlaces(const CString& folder, const CString& dataFile)
{
    return {BackupTarget(folder, dataFile, false), BackupTarget(folder, dataFile, true),
            PartialTarget(folder, dataFile)};
}

/// What lies in those places now, as a record keeps it: their FileIds.
CString PlacesNow(const CString& folder, const CString& dataFile)
{
    CString ids;
    for (const CString& place : BackupPlaces(folder, dataFile))
        ids += (ids.IsEmpty() ? "" : " ") + FileId(place);
    return ids;
}

/// What a backup that is not being written any more put in its places
/// since its record began.
enum class Ended {
    Nothing,    // nothing: it was cut off (or noted by an earlier version)
    Whole,      // the copy or the package: its record could not be dropped
    Partial,    // the package without some receipts: told when it ended
};

/// A device's number may change when the computer is started again, a
/// file's inode does not: \p sameStart compares both.
Ended EndedSince(const OwedBackup& owed, bool sameStart)
{
    std::istringstream noted(owed.before.GetString());
    const std::vector<CString> places = BackupPlaces(GetFolderPart(owed.target), owed.file);
    const auto inode = [sameStart](const CString& id) { return sameStart ? id : id.Mid(id.Find(':') + 1); };
    Ended ended = Ended::Nothing;
    for (size_t i = 0; i < places.size(); ++i) {
        std::string id;
        if (!(noted >> id))
            return Ended::Nothing;
        const CString now = FileId(places[i]);
        if (now == "-" || inode(now) == inode(CString(id)))
            continue;
        if (i < 2)
            return Ended::Whole;
        ended = Ended::Partial;
    }
    return ended;
}

enum class Writing { Yes, No, Unknown };

/// Whether the backup of \p owed, which noted no failure, is being written
/// now. A lock file's identity and a process id name something only on the
/// running system that noted them, a process id only in its namespace. So
/// its slot's lock tells, when the lock file there now is the one its
/// writer held it in on this system; else (a lock file another user's,
/// read-only, or removed and made again meanwhile) whether its writer still
/// runs, when it ran on this system in this program's process-id namespace.
/// A writer of this computer before it was started again has ended. Unknown
/// when none of this can be told (a writer in another container, or on
/// another computer that sees the same folder): such a backup is neither
/// waited for nor told as cut off.
Writing BeingWritten(const OwedBackup& owed, const SlotLock& lock)
{
    const CString lockFile = lock.Id();
    const NotedOn noted = WhereNoted(owed);
    if (noted == NotedOn::EarlierStart)
        return Writing::No;
    const bool here = noted == NotedOn::ThisSystem;
    // Noted by an earlier version, which named neither.
    const bool older = owed.writer.IsEmpty() && owed.lockFile.IsEmpty() && owed.system.IsEmpty();
    if (!lockFile.IsEmpty() && ((here && owed.lockFile == lockFile) || older))
        return lock.HeldElsewhere(owed.slot) ? Writing::Yes : Writing::No;
    const int at = owed.writer.Find('@');
    const CString space = at > 0 ? owed.writer.Mid(at + 1) : CString();
    const int pid = at > 0 ? atoi(owed.writer.Left(at)) : 0;
    if (here && pid > 0 && !space.IsEmpty() && space == OwnPidSpace()) {
        const CString now = ProcessStamp(pid);
        if (!now.IsEmpty() || errno == ENOENT)
            return now == owed.writer.Left(at) ? Writing::Yes : Writing::No;
    }
    // The package or copy being written beside its place tells it too.
    return IsReplacementBeingWritten(owed.target) ? Writing::Yes : Writing::Unknown;
}

/// A slot for a backup of another data file, its lock taken: the first free
/// one, else the one owed longest (its record is lost then). 0 when every
/// slot is held by a program writing its backup.
int TakeFreeSlot(const OwedRecords& records, SlotLock& lock)
{
    // By the instant each began; one of an earlier version, which noted
    // none, counts as the oldest.
    std::vector<std::pair<long long, int>> byAge;
    for (int slot = 1; slot <= kOwedSlots; ++slot) {
        const OwedBackup owed = records.Read(slot);
        if (owed.file.IsEmpty() && lock.Take(slot, false) != 0)
            return slot;
        byAge.emplace_back(std::atoll(owed.begunAt.GetString()), slot);
    }
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [begun, slot] : byAge)
        if (lock.Take(slot, false) != 0)
            return slot;
    return 0;
}

/// The records of the backups this program noted: one that still says it is
/// being written, while this program asks, ended while data.ini could not
/// take its end. A child made by fork is another program.
struct OwnRecords {
    std::mutex mutex;
    pid_t pid = 0;
    std::set<std::pair<int, std::string>> records;   // slot, and what else names the record: OwnKey
};

OwnRecords& GetOwnRecords()
{
    static OwnRecords own;
    return own;
}

std::pair<int, std::string> OwnKey(const OwedBackup& owed)
{
    // When it began is told in seconds: the writer names the program.
    const CString names = owed.begun + '|' + owed.writer + '|' + owed.system + '|' + owed.file;
    return {owed.slot, std::string(names.GetString())};
}

void NoteOwnRecord(const OwedBackup& owed)
{
    if (owed.slot == 0)
        return;
    OwnRecords& own = GetOwnRecords();
    std::lock_guard<std::mutex> hold(own.mutex);
    if (own.pid != ::getpid()) {
        own.pid = ::getpid();
        own.records.clear();
    }
    own.records.insert(OwnKey(owed));
}

bool IsOwnRecord(const OwedBackup& owed)
{
    OwnRecords& own = GetOwnRecords();
    std::lock_guard<std::mutex> hold(own.mutex);
    return own.pid == ::getpid() && own.records.count(OwnKey(owed)) != 0;
}

/// Notes in data.ini that the backup of \p dataFile into \p folder begins,
/// in one step with taking its slot and the slot's lock. Another program
/// writing a backup of the same file is waited for. Slot 0 when nothing
/// could be noted (data.ini cannot be written, or every slot is being
/// written); the backup is described all the same.
OwedBackup BeginOwed(CStammdaten& settings, SlotLock& lock, const CString& dataFile, const CString& folder)
{
    const std::time_t instant = GetClockTime();
    CDatumZeit now;
    now.SetFromTime(instant);
    CString begunAt;
    if (instant != std::time_t(-1))
        begunAt.Format("%lld", (long long)instant);
    // This computer notes the record first: a start after a restart that
    // cuts the backup off finds it there, and no other computer does.
    CString mark = NewMark();
    if (!NoteOnThisComputer(mark))
        mark.Empty();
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
            if (const auto hook = g_slotFoundHook.load())
                hook(slot);
            owed.slot = slot;
            owed.file = dataFile;
            owed.target = folder;
            owed.begun = now.Format();
            owed.begunAt = begunAt;
            owed.failure.Empty();
            owed.writer = WriterStamp();
            owed.system = SystemId();
            owed.mark = mark;
            owed.lockFile = lock.HeldIn(slot);
            owed.before = PlacesNow(folder, dataFile);
            owed.incomplete = false;
            owed.told = false;
            records.Write(owed);
            return true;
        });
        if (busy != 0) {
            lock.Take(busy, true);
            continue;
        }
        if (!noted) {
            owed = OwedBackup();
            owed.file = dataFile;
            owed.target = folder;
            owed.begun = now.Format();
            owed.begunAt = begunAt;
        }
        return owed;
    }
}

/// Writes \p owed back over its record (or drops it with \p drop), unless
/// the slot was taken for another file meanwhile. False when it could not
/// be written (no slot, data.ini cannot be written, or the slot is
/// another's now).
bool UpdateOwed(CStammdaten& settings, const OwedBackup& owed, bool drop = false)
{
    if (owed.slot == 0)
        return false;
    return WithOwed(settings, [&](OwedRecords& records) {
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
        FormatStringResource(text, IDS_SICHERUNG_DATEI, MarkupText(GetFileErrorText(report.error)));
    } else {
        FormatStringResource(text, IDS_SICHERUNG_SCHREIBEN,
                             MarkupText(report.error != 0 ? GetFileErrorText(report.error) : report.why));
    }
    const CString leftOut = DescribeLeftOut(report, true);
    return leftOut.IsEmpty() ? text : text + "<br>" + leftOut;
}

/// The message that tells the user of \p owed. Its failure is mark-up
/// already; the names and paths go in as text.
CString DescribeOwed(const OwedBackup& owed)
{
    // In this computer's zone where the instant is known: the writer's
    // local time may be another zone's.
    CDatumZeit begun;
    if (!owed.begunAt.IsEmpty())
        begun.SetFromTime(std::time_t(std::atoll(owed.begunAt.GetString())));
    else
        begun.ParseFixed(owed.begun);
    CString text;
    if (!owed.incomplete) {
        FormatStringResource(text, IDS_SICHERUNG_FEHLER, MarkupText(GetFileNamePart(owed.file)),
                             begun.FormatUser(), owed.failure, MarkupText(owed.target));
        return text;
    }
    CString kept;
    if (FileExists(owed.target))
        FormatStringResource(kept, IDS_SICHERUNG_VOLLSTAENDIG_BLEIBT, MarkupText(owed.target));
    FormatStringResource(text, IDS_SICHERUNG_OHNE_BELEGE, MarkupText(GetFileNamePart(owed.file)),
                         begun.FormatUser(), owed.failure, MarkupText(owed.partial), kept);
    return text;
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

/// Sets or clears the mark in the open data file that its backup is owed
/// though data.ini does not say so: its next activation sets the changed
/// flag from it, so that its next close backs it up.
void MarkOwedInDataFile(bool owed)
{
    if (IsDataFileReadOnly() || (GetOptionTable().GetInt(OPT_SICHERUNG_OFFEN, 0) != 0) == owed)
        return;
    (void)GetOptionTable().SetInt(OPT_SICHERUNG_OFFEN, owed ? 1 : 0);
}

/// \p owed failed or left receipts out, and data.ini cannot keep it: the
/// user hears of it now, and the data file keeps its backup owed.
void TellUnrecorded(const OwedBackup& owed)
{
    SetDataFileChanged(true);
    MarkOwedInDataFile(true);
    ShowHtmlMessage(DescribeOwed(owed), MB_ICONWARNING);
}

}  // namespace

void SetAutoBackupSlotHook(void (*hook)(int slot))
{
    g_slotFoundHook = hook;
}

void SetAutoBackupSystem(const char* bootId, const char* machineId)
{
    std::lock_guard<std::mutex> hold(g_systemMutex);
    g_bootForTests = bootId ? bootId : "";
    g_machineForTests = machineId ? machineId : "";
}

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
    NoteOwnRecord(owed);
    // Where data.ini cannot keep it, the data file keeps it owed until it is
    // written whole, so that its next close backs it up also after a kill;
    // where data.ini keeps it, the mark goes (a failure sets it again). Both
    // before the backup copies the file.
    MarkOwedInDataFile(owed.slot == 0);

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
        MarkOwedInDataFile(false);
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
    if (!UpdateOwed(settings, owed))
        TellUnrecorded(owed);
    return false;
}

void ShowFailedAutoBackups()
{
    CStammdaten settings;
    const SlotLock lock(settings, false);
    std::vector<OwedBackup> untold, whole;
    // Marked as told in the same step: another start tells each once too.
    WithOwed(settings, [&](OwedRecords& records) {
        untold.clear();
        whole.clear();
        bool changed = false;
        for (int slot = 1; slot <= kOwedSlots; ++slot) {
            OwedBackup owed = records.Read(slot);
            if (owed.file.IsEmpty() || owed.told)
                continue;
            if (owed.failure.IsEmpty()) {
                // Being written now, or it cannot be told: it stays owed.
                const bool own = IsOwnRecord(owed);
                if (!own && BeingWritten(owed, lock) != Writing::No)
                    continue;
                // Not cut off where it put its backup in place, or where
                // this program wrote it: data.ini could not take its end.
                // The whole one is owed no more; one that failed or left
                // receipts out was told when it ended, and stays owed.
                const Ended ended = EndedSince(owed, WhereNoted(owed) == NotedOn::ThisSystem);
                changed = true;
                if (ended == Ended::Whole) {
                    records.Drop(slot);
                    whole.push_back(owed);
                    continue;
                }
                if (ended == Ended::Partial || own) {
                    owed.told = true;
                    records.Write(owed);
                    continue;
                }
                owed.failure = LoadStringId(IDS_SICHERUNG_ABGEBROCHEN);
            }
            owed.told = true;
            records.Write(owed);
            untold.push_back(owed);
        }
        return changed || !untold.empty();
    });
    // What its writer would have removed next.
    for (const OwedBackup& owed : whole) {
        const CString folder = GetFolderPart(owed.target);
        RemovePartials(owed.partial, AddBackslash(folder + kPartialFolder), BackupTarget(folder, owed.file, true));
    }
    for (const OwedBackup& owed : untold)
        ShowHtmlMessage(DescribeOwed(owed), MB_ICONWARNING);
}

bool IsAutoBackupRunning(const CString& dataFile)
{
    CStammdaten settings;
    OwedBackup owed;
    WithOwed(settings, [&](OwedRecords& records) {
        if (const int slot = records.Find(dataFile))
            owed = records.Read(slot);
        return true;
    });
    if (owed.file.IsEmpty() || !owed.failure.IsEmpty() || IsOwnRecord(owed))
        return false;
    return BeingWritten(owed, SlotLock(settings, false)) == Writing::Yes;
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
