/*
 * Turns the mount table into a list of start folders and walks them depth first for data files.
 * GetSearchPlaces reads the table, ParseMountInfo splits it, BuildSearchPlaces sorts the mounts
 * into roots and barred device numbers, and CDataFileSearch::Run hands each chosen root to the
 * recursive SearchFolder. The walk knows volumes, folders and files by the numbers stat returns,
 * not by path, so a link or a second mount of the same volume leads to no second visit. Results
 * leave through the onFolder and onFound callbacks; the walk itself does not touch the
 * process-wide lists.
 */
#include "store/DataFileSearch.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "foundation/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// The process-wide lists of the last search (constructed with the program).
CStringArray g_foundDataFiles;
std::vector<std::string> g_refusedDataFiles;

// Guards g_folderHook, which one thread may set while the searching thread copies it.
std::mutex g_hookMutex;
DataFileSearchFolderHook g_folderHook;

/// A mount table field with its octal escapes ("\040" for a space) undone.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // The bound demands three characters after the backslash: in "a\040" i is 1 and the size
        // 5, so 4 < 5 holds. A shorter tail is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // For "040" this is 0 * 64 + 4 * 8 + 0 = 32, the space.
                out += char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                // Leaves i on the last digit; the loop's own step then moves past it.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The character after the prefix must be a slash or the end, so "/dev" and "/dev/shm" count as
// under "/dev" but "/devel" does not.
bool IsUnder(const std::string& path, const char* folder)
{
    const size_t n = std::char_traits<char>::length(folder);
    return path.compare(0, n, folder) == 0 && (path.size() == n || path[n] == '/');
}

// An inode number is unique only within its device, so both together name a folder or file.
std::pair<uint64_t, uint64_t> Identity(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text)
{
    std::vector<MountEntry> out;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        const auto dash = std::find(f.begin(), f.end(), "-");
        // Six fixed fields must stand before the dash, and the type and source after it, because
        // f[4], dash + 1 and dash + 2 are read below unchecked.
        if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3)
            continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(f[2].c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        MountEntry m;
        // makedev packs the pair into the form of st_dev, which lets the walk compare this number
        // directly with what stat reports.
        m.device = uint64_t(makedev(major, minor));
        // Undone only after the line was split at blanks; earlier, a mount point with a space
        // would have become two fields.
        m.mountPoint = Unescape(f[4]);
        m.fsType = Unescape(*(dash + 1));
        m.source = Unescape(*(dash + 2));
        out.push_back(std::move(m));
    }
    return out;
}

bool IsSystemMount(const MountEntry& mount)
{
    static const char* const kPseudo[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs", "tracefs",
        "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "autofs", "rpc_pipefs",
        "nsfs", "efivarfs", "selinuxfs", "squashfs", "ramfs", "fuse.portal", "fuse.gvfsd-fuse", "nfsd"};
    for (const char* type : kPseudo)
        if (mount.fsType == type)
            return true;
    // Catches volumes whose type is not in the table above, such as a tmpfs on /dev/shm.
    for (const char* folder : {"/proc", "/sys", "/dev", "/run"})
        if (IsUnder(mount.mountPoint, folder))
            return true;
    return false;
}

// The type decides first, then the form of the source. "host:/export" matches, while "/mnt/a:/b"
// does not, since a leading slash means a local path. An empty source fails the find, so front()
// is not reached on it.
bool IsNetworkMount(const MountEntry& mount)
{
    static const char* const kNetwork[] = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs",
        "lustre", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.curlftpfs", "fuse.glusterfs"};
    for (const char* type : kNetwork)
        if (mount.fsType == type)
            return true;
    // "server:/export" and "//server/share" name another computer.
    return mount.source.rfind("//", 0) == 0 ||
           (mount.source.find(":/") != std::string::npos && mount.source.front() != '/');
}

// Network mounts are gathered apart and appended last, so that localCount can be a plain border in
// one list. With the home folder and the mounts "/", "/nas" (nfs) and "/data", the roots are home,
// "/", "/data", "/nas" and localCount is 3.
SearchPlaces BuildSearchPlaces(const fs::path& home, const std::vector<MountEntry>& mounts)
{
    SearchPlaces places;
    std::vector<fs::path> network;
    // Also true for an empty path, so a missing home folder adds no root. A home folder that is
    // itself a network mount point is already known and stays among the local roots.
    const auto known = [&](const fs::path& root) {
        return root.empty() || std::find(places.roots.begin(), places.roots.end(), root) != places.roots.end() ||
               std::find(network.begin(), network.end(), root) != network.end();
    };
    if (!known(home))
        places.roots.push_back(home);
    for (const MountEntry& m : mounts) {
        if (IsSystemMount(m)) {
            places.systemDevices.insert(m.device);
            continue;
        }
        const bool remote = IsNetworkMount(m);
        // Recorded even when the mount point is already a root, because the device bars the walk
        // from other roots too.
        if (remote)
            places.networkDevices.insert(m.device);
        if (!known(fs::path(m.mountPoint)))
            (remote ? network : places.roots).push_back(fs::path(m.mountPoint));
    }
    // A system volume shown again elsewhere (a bind mount) is no place either.
    const auto isSystem = [&](const fs::path& root) {
        for (const MountEntry& m : mounts)
            if (fs::path(m.mountPoint) == root && places.systemDevices.count(m.device))
                return true;
        return false;
    };
    // Must wait until the loop is done: a bind mount can stand in the table before the entry that
    // marks its device as a system one.
    std::erase_if(places.roots, isSystem);
    std::erase_if(network, isSystem);
    // Taken after the system volumes are gone and before the network roots are appended; at any
    // other point the border would be wrong.
    places.localCount = places.roots.size();
    places.roots.insert(places.roots.end(), network.begin(), network.end());
    return places;
}

SearchPlaces GetSearchPlaces()
{
    fs::path home;
    // Only an absolute $HOME is taken; a relative one would depend on the current folder.
    if (const char* env = std::getenv("HOME"); env && *env == '/')
        home = env;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    std::string table;
    // If the text stays empty there are no mounts, and the home folder is the only place left.
    ReadWholeFile("/proc/self/mountinfo", table);
    SearchPlaces places = BuildSearchPlaces(home, ParseMountInfo(table));
    // Runs backwards so that an erase does not shift entries still to be checked.
    for (size_t i = places.roots.size(); i-- > 0;) {
        struct stat st;
        if (::stat(places.roots[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        places.roots.erase(places.roots.begin() + std::ptrdiff_t(i));
        // Removing a local root moves the border down: with localCount 3, dropping index 1 gives
        // 2, while dropping index 3 leaves it at 3.
        if (i < places.localCount)
            --places.localCount;
    }
    return places;
}

bool IsDataFileName(std::string_view name)
{
    // The length check keeps size() - 4 from wrapping around below.
    if (name.size() < 4 || name.front() == '$')
        return false;
    std::string end(name.substr(name.size() - 4));
    // Goes through unsigned char because tolower is undefined for negative values, which bytes of
    // a UTF-8 name can have.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".tvl" || end == ".wmr";
}

bool CDataFileSearch::Run(const SearchPlaces& places, int choice, const std::atomic<bool>* stop)
{
    // Cleared once per run and not per root: a home folder walked first is then not walked again
    // from "/".
    m_folders.clear();
    m_files.clear();
    for (size_t i = 0; i < places.roots.size(); ++i) {
        // Choice 2 takes only roots[1]; a choice beyond the list matches no root, and Run returns
        // true without a walk.
        if (choice == 0 ? i >= places.localCount : size_t(choice) != i + 1)
            continue;
        const fs::path& root = places.roots[i];
        // Built afresh for each root, since the exemption given below to one root's network volume
        // must not hold for the next. A system device stays barred even for a root.
        m_skipped = places.systemDevices;
        m_skipped.insert(places.networkDevices.begin(), places.networkDevices.end());
        // The place itself is entered, also when it lies on a network volume.
        if (struct stat st; ::stat(root.c_str(), &st) == 0 && !places.systemDevices.count(uint64_t(st.st_dev)))
            m_skipped.erase(uint64_t(st.st_dev));
        // A root that was already visited or has gone is passed over; only a stop ends the run
        // early.
        if (EnterFolder(root) && !SearchFolder(root, stop))
            return false;
    }
    return true;
}

// Tests and marks in one step, so it may be called only once per visit, right before SearchFolder.
// stat follows links, so a link to a folder counts as the folder it leads to.
bool CDataFileSearch::EnterFolder(const fs::path& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || m_skipped.count(uint64_t(st.st_dev)))
        return false;
    return m_folders.insert(Identity(st)).second;
}

// Expects that EnterFolder has accepted the folder. False means stopped and travels up through all
// levels of the recursion, each closing its own directory stream on the way.
bool CDataFileSearch::SearchFolder(const fs::path& folder, const std::atomic<bool>* stop)
{
    if (onFolder)
        onFolder(folder);
    {
        // The hook is copied under the lock but called without it, so a hook that blocks for long
        // does not hold up SetDataFileSearchFolderHook.
        DataFileSearchFolderHook hook;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            hook = g_folderHook;
        }
        if (hook)
            hook(folder, stop);
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return true;   // unreadable: nothing found here, the search goes on
    bool complete = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (stop && stop->load(std::memory_order_acquire)) {
            complete = false;
            break;
        }
        const std::string_view name = entry->d_name;
        // Following ".." would lead the walk up and out of its root.
        if (name == "." || name == "..")
            continue;
        const fs::path full = folder / std::string(name);
        struct stat st;
        if (::stat(full.c_str(), &st) != 0)
            continue;   // a dangling link or a name that went
        if (S_ISDIR(st.st_mode)) {
            if (EnterFolder(full) && !SearchFolder(full, stop)) {
                complete = false;
                break;
            }
            continue;
        }
        // The identity is inserted last, so only data files are recorded. A hard link with another
        // ending therefore does not hide the same file under a matching name.
        if (!S_ISREG(st.st_mode) || !IsDataFileName(name) || !m_files.insert(Identity(st)).second)
            continue;
        // The file under its own name, whichever link led here first.
        std::error_code ec;
        FoundDataFile found;
        found.fsPath = fs::canonical(full, ec);
        if (ec)
            found.fsPath = full;
        // A path that does not convert exactly is marked refused and gets a text meant for display
        // instead.
        bool exact = false;
        found.path = FromFsPath(found.fsPath, &exact);
        found.refused = !exact;
        if (found.refused)
            found.path = FsPathForMessage(found.fsPath);
        found.hasStatus = true;
        found.size = int64_t(st.st_size);
        found.changed = st.st_mtime;
        if (onFound)
            onFound(found);
    }
    ::closedir(dir);
    return complete;
}

void SetDataFileSearchFolderHook(DataFileSearchFolderHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_folderHook = std::move(hook);
}

CString FolderLineText(const CString& folder)
{
    constexpr int kChars = 40;
    // 40 characters stay as they are; 41 become the three dots and the last 40, which is 43.
    return folder.GetLength() > kChars ? "..." + folder.Right(kChars) : folder;
}

CStringArray& GetFoundDataFiles() { return g_foundDataFiles; }

std::vector<std::string>& GetRefusedDataFiles() { return g_refusedDataFiles; }
