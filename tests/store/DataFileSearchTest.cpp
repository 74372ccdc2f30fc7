// The search for data files without a window: the places it searches on
// this kind of system, the names it takes, and the walk over a folder tree
// with hidden folders, symbolic link loops and names Windows-1252 cannot hold.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/TestFolders.h"
#include "DataFileTree.h"
#include "store/DataFileSearch.h"

namespace fs = std::filesystem;

namespace {

// Excerpt of a desktop's mount table with the kinds a search meets.
const char kMountInfo[] =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:3 - devtmpfs udev rw\n"
    "26 25 0:23 / /dev/shm rw shared:4 - tmpfs tmpfs rw\n"
    "27 22 0:24 / /run rw shared:5 - tmpfs tmpfs rw\n"
    "28 22 8:3 / /home rw,relatime shared:6 - ext4 /dev/sda3 rw\n"
    "29 22 0:25 / /tmp rw shared:7 - tmpfs tmpfs rw\n"
    "30 22 0:40 / /mnt/nas rw shared:8 - nfs4 server:/export rw\n"
    "31 22 0:41 / /mnt/buero rw shared:9 - cifs //buero/daten rw\n"
    "32 22 8:17 / /media/anna/USB\\040Stick rw shared:10 - vfat /dev/sdb1 rw\n"
    "33 22 0:42 / /mnt/fern rw - fuse.sshfs anna@host:/ rw\n"
    "34 22 7:1 / /snap/core/1 ro - squashfs /dev/loop1 ro\n"
    "35 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "kaputte Zeile\n";

std::vector<std::string> Names(const std::vector<fs::path>& roots)
{
    std::vector<std::string> out;
    for (const fs::path& p : roots)
        out.push_back(p.string());
    return out;
}

/// Runs a search; the found files by path, refused ones marked with "!".
std::vector<std::string> Search(const SearchPlaces& places, int choice, bool* complete = nullptr,
                                const std::atomic<bool>* stop = nullptr)
{
    std::vector<std::string> found;
    CDataFileSearch search;
    search.onFound = [&](const FoundDataFile& f) {
        found.push_back((f.refused ? "!" : "") + f.fsPath.string());
        EXPECT_TRUE(f.hasStatus);
        if (!f.refused) {
            EXPECT_EQ(std::string(f.path.GetString()), f.fsPath.string());   // ASCII paths: the same text
        }
    };
    const bool done = search.Run(places, choice, stop);
    if (complete)
        *complete = done;
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

TEST(DataFileSearch, MountTableGivesHomeAndLocalVolumes)
{
    const std::vector<MountEntry> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 14u);   // the broken line is passed over
    EXPECT_EQ(mounts[10].mountPoint, "/media/anna/USB Stick");
    EXPECT_EQ(mounts[1].device, uint64_t(makedev(0, 21)));

    const SearchPlaces places = BuildSearchPlaces("/home/anna", mounts);
    // Home first, the local volumes, then the network ones; pseudo and system volumes are no place.
    EXPECT_EQ(Names(places.roots),
              (std::vector<std::string>{"/home/anna", "/", "/home", "/tmp", "/media/anna/USB Stick", "/mnt/nas",
                                        "/mnt/buero", "/mnt/fern"}));
    EXPECT_EQ(places.localCount, 5u);
    // A walk from "/" stops at the border of every system volume ...
    for (unsigned minor : {21u, 22u, 5u, 23u, 24u, 26u})
        EXPECT_TRUE(places.systemDevices.count(uint64_t(makedev(0, minor)))) << minor;
    EXPECT_TRUE(places.systemDevices.count(uint64_t(makedev(7, 1))));   // the software image
    // ... and of every network volume.
    EXPECT_EQ(places.networkDevices, (std::set<uint64_t>{makedev(0, 40), makedev(0, 41), makedev(0, 42)}));
    EXPECT_FALSE(places.systemDevices.count(uint64_t(makedev(8, 3))));
}

TEST(DataFileSearch, ThisMachinesPlacesStartAtHomeAndAreFolders)
{
    const SearchPlaces places = GetSearchPlaces();
    for (const fs::path& root : places.roots) {
        EXPECT_TRUE(fs::is_directory(root)) << root;
        EXPECT_NE(root, fs::path("/proc"));
        EXPECT_NE(root, fs::path("/sys"));
    }
    struct stat st;
    ASSERT_EQ(::stat("/proc/self", &st), 0);
    EXPECT_TRUE(places.systemDevices.count(uint64_t(st.st_dev)));   // /proc is never entered
    if (const char* home = std::getenv("HOME"); home && fs::is_directory(home)) {
        ASSERT_FALSE(places.roots.empty());
        EXPECT_EQ(places.roots[0], fs::path(home));
    }
    EXPECT_LE(places.localCount, places.roots.size());
}

TEST(DataFileSearch, DataFileNames)
{
    struct Case { const char* name; bool found; };
    const Case kCases[] = {
        {"meinbuch.tvl", true},  {"ALT.TVL", true},    // any case
        {"kasse.wmr", true},     {"Kasse.WmR", true},  // the old format
        {"$meinbuch.tvl", false},                      // a lock or temporary file
        {"meinbuch.tvlx", false},                      // a package
        {"meinbuch.tvl.bak", false}, {"tvl", false},   {"", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsDataFileName(c.name), c.found) << c.name;
}

// Every data file once, also the one in a hidden folder and the one that
// link loops lead to again and again; nothing else, no file opened or changed.
TEST(DataFileSearch, WalkFindsEachDataFileOnce)
{
    TestFolders folders;
    const DataFileTree tree(fs::path(folders.Path("baum").GetString()));
    const auto before = tree.Contents();
    SearchPlaces places;
    places.roots = {tree.root};
    places.localCount = 1;
    bool complete = false;
    const std::vector<std::string> found = Search(places, 0, &complete);
    EXPECT_TRUE(complete);
    std::vector<std::string> want = {fs::canonical(tree.top).string(), fs::canonical(tree.hidden).string(),
                                     fs::canonical(tree.looped).string(), "!" + fs::canonical(tree.refused).string()};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want);
    EXPECT_EQ(tree.Contents(), before);
}

TEST(DataFileSearch, RefusedNameIsListedWithMarksNotAsALookAlike)
{
    TestFolders folders;
    const DataFileTree tree(fs::path(folders.Path("baum").GetString()));
    SearchPlaces places;
    places.roots = {tree.root / "Briefe"};
    places.localCount = 1;
    std::vector<FoundDataFile> found;
    CDataFileSearch search;
    search.onFound = [&](const FoundDataFile& f) { found.push_back(f); };
    ASSERT_TRUE(search.Run(places, 0, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].refused);
    EXPECT_EQ(found[0].fsPath, fs::canonical(tree.refused));
    EXPECT_TRUE(found[0].path.Right(10) == "/?????.tvl") << found[0].path.GetString();
}

TEST(DataFileSearch, ChoiceSearchesOnlyThatPlace)
{
    TestFolders folders;
    const DataFileTree tree(fs::path(folders.Path("baum").GetString()));
    SearchPlaces places;
    places.roots = {tree.root / "ring", tree.root / ".versteckt"};
    places.localCount = 2;
    EXPECT_EQ(Search(places, 2), std::vector<std::string>{fs::canonical(tree.hidden).string()});
    // The loop back to the top reaches every file from the first place.
    EXPECT_EQ(Search(places, 1).size(), 4u);
}

// A system volume is never entered; a network volume is entered only as
// the chosen place, never by "all"; a stop ends the walk.
TEST(DataFileSearch, VolumeBordersAndStopEndTheWalk)
{
    TestFolders folders;
    const DataFileTree tree(fs::path(folders.Path("baum").GetString()));
    struct stat st;
    ASSERT_EQ(::stat(tree.root.c_str(), &st), 0);
    SearchPlaces places;
    places.roots = {tree.root};
    places.localCount = 1;
    places.systemDevices = {uint64_t(st.st_dev)};
    EXPECT_TRUE(Search(places, 0).empty());
    EXPECT_TRUE(Search(places, 1).empty());

    places.systemDevices.clear();
    places.networkDevices = {uint64_t(st.st_dev)};
    places.localCount = 0;   // the tree as a network volume
    EXPECT_TRUE(Search(places, 0).empty());
    EXPECT_EQ(Search(places, 1).size(), 4u);

    places.networkDevices.clear();
    places.localCount = 1;
    const std::atomic<bool> stop{true};
    bool complete = true;
    EXPECT_TRUE(Search(places, 0, &complete, &stop).empty());
    EXPECT_FALSE(complete);
}

TEST(DataFileSearch, FolderLineShowsTheEndOfALongFolder)
{
    struct Case { const char* folder; const char* shown; };
    const Case kCases[] = {
        {"/home/anna/Buchhaltung", "/home/anna/Buchhaltung"},                                 // short: whole
        {"/0123456789012345678901234567890123456789", "...0123456789012345678901234567890123456789"},  // 41: cut
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},       // 40: whole
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FolderLineText(c.folder), c.shown) << c.folder;
}
