#pragma once
// Searching the disks for data files: the places to search (the user's home
// folder and the local volumes of the mount table) and the walk over them.
// The walk lists every file whose name ends in ".tvl" or ".wmr"; it never
// opens a file it finds, enters every folder at most once (device and inode,
// so a symbolic link loop ends) and never enters a pseudo or system volume
// (/proc, /sys, /dev, /run); a network volume only when the user chose it.
//
//   CDataFileSearch search;
//   search.onFound = [&](const FoundDataFile& f) { ... };
//   bool complete = search.Run(GetSearchPlaces(), 0, &stop);
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// One line of the mount table (/proc/self/mountinfo).
struct MountEntry {
    std::string mountPoint;   ///< with the table's escapes undone
    std::string fsType;
    std::string source;
    uint64_t device = 0;      ///< the st_dev of the volume's files
};

/// The entries of a mount table text, in its order; lines that do not parse are passed over.
std::vector<MountEntry> ParseMountInfo(std::string_view text);
/// A pseudo file system (proc, sysfs, cgroup ...) or a volume mounted on or
/// under /proc, /sys, /dev or /run.
bool IsSystemMount(const MountEntry& mount);
/// A volume that lies on another computer (NFS, SMB, sshfs ...).
bool IsNetworkMount(const MountEntry& mount);

/// Where a search looks.
struct SearchPlaces {
    /// The home folder first, then the local volumes, then the network volumes.
    std::vector<std::filesystem::path> roots;
    size_t localCount = 0;                 ///< roots before this index are searched by "all"
    std::set<uint64_t> systemDevices;      ///< never entered
    std::set<uint64_t> networkDevices;     ///< entered only as the chosen place (or the home folder)
};

/// The places from \p home and \p mounts: the home folder, every local
/// volume's mount point in table order, then every network volume's, each
/// once. Pseudo and system volumes are no place; their devices, like the
/// network volumes', mark borders a walk does not cross.
SearchPlaces BuildSearchPlaces(const std::filesystem::path& home, const std::vector<MountEntry>& mounts);
/// BuildSearchPlaces for this process: $HOME (else the password entry's
/// home) and /proc/self/mountinfo; roots that are no folder are left out.
SearchPlaces GetSearchPlaces();

/// A file name of a data file: ends in ".tvl" or ".wmr" (any case) and does not begin with "$".
bool IsDataFileName(std::string_view name);

/// A data file the walk found.
struct FoundDataFile {
    std::filesystem::path fsPath;   ///< without links: the same for every way to the file
    CString path;            ///< the program path; with '?' when refused
    bool refused = false;    ///< Windows-1252 cannot hold the path: listed, never opened by a look-alike name
    bool hasStatus = false;  ///< size and change time could be read
    int64_t size = 0;
    std::time_t changed = 0;
};

class CDataFileSearch
{
public:
    /// Called with every folder before its entries are read.
    std::function<void(const std::filesystem::path& folder)> onFolder;
    /// Called with every data file found (each file once, also when reached twice).
    std::function<void(const FoundDataFile& file)> onFound;

    /// Walks root \p choice - 1 of \p places, or every local root when
    /// \p choice is 0. A root is entered whatever volume it is on; below it
    /// the walk crosses into no system volume and no network volume other
    /// than the root's own. \p stop is read before every folder entry.
    /// False when stopped.
    bool Run(const SearchPlaces& places, int choice, const std::atomic<bool>* stop);

private:
    bool SearchFolder(const std::filesystem::path& folder, const std::atomic<bool>* stop);
    /// True when the folder (by device and inode) is new and on no skipped volume.
    bool EnterFolder(const std::filesystem::path& folder);

    std::set<uint64_t> m_skipped;   ///< for the root being walked
    std::set<std::pair<uint64_t, uint64_t>> m_folders;
    std::set<std::pair<uint64_t, uint64_t>> m_files;
};

/// For tests: called on the searching thread before each folder, after
/// onFolder, with the search's stop flag (an empty function removes it).
/// Lets a test hold a search where it wants.
using DataFileSearchFolderHook = std::function<void(const std::filesystem::path& folder, const std::atomic<bool>* stop)>;
void SetDataFileSearchFolderHook(DataFileSearchFolderHook hook);

/// The folder line of the search dialog: a folder longer than 40
/// characters as "..." and its last 40 characters.
CString FolderLineText(const CString& folder);

/// The data files the last search found, for the whole program run: the
/// search dialog empties it when a search starts and shows it again when it
/// opens. Used on the user-interface thread only.
CStringArray& GetFoundDataFiles();
/// The files of the last search whose path Windows-1252 cannot hold (UTF-8):
/// shown as refused, never opened.
std::vector<std::string>& GetRefusedDataFiles();
