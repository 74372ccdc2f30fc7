#include "foundation/ReplacingFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FsNames.h"
#include "TestFolders.h"
#include "foundation/FileSystem.h"

namespace {

/// A folder of its own below the test's folders.
CString MakeFolder(const TestFolders& folders)
{
    const CString folder = folders.Path("sicherung/");
    EXPECT_TRUE(CreateFolder(folder));
    return folder;
}

}  // namespace

// What a writer killed before its end left goes, and nothing else: not a
// name of the user's that only looks alike, not the temporary file of an
// earlier version of the program (which may be writing it now, from another
// computer, without a lock), not a file being written now.
TEST(ReplacingFile, OnlyFilesLeftByAWriterThatDidNotEndGo)
{
    TestFolders folders;
    const CString dir = MakeFolder(folders);
    struct Case {
        const char* name;
        bool removed;
    };
    const Case kCases[] = {
        {"buch.tvlx.tvpart-Ab3dE9", true},          // a package whose writer was killed
        {"buch.tvl.tvpart-0a1B2c", true},           // a copy whose writer was killed
        {"Kopie Verein.TVLX.tvpart-ZZZZZZ", true},  // the extension in any case
        {"buch.tvlx.tmpAb3dE9", false},             // earlier versions' copies and packages
        {"buch.tvl.tmp0a1B2c", false},
        {"buch.tvlx.Ab3dE9", false},                // earlier versions' zip library
        {"buch.tvlx.backup", false},                // six letters, but no writer's name
        {"buch.tvlx.tvpart-", false},
        {"buch.tvlx.tvpart-Ab3dE", false},          // five characters
        {"buch.tvlx.tvpart-Ab3dE9x", false},        // seven
        {"buch.tvlx.tvpart-Ab-dE9", false},         // not letters and digits
        {"buch.tvlx.TVPART-Ab3dE9", false},         // the writer's mark is lower case
        {"notiz.txt.tvpart-Ab3dE9", false},         // a target of another kind
        {"buch.tvlx", false},                       // the backup itself
    };
    for (const Case& c : kCases)
        ASSERT_TRUE(WriteFileAtomic(dir + c.name, "x")) << c.name;
    // A folder and a link of such a name are no files left by a writer.
    ASSERT_TRUE(CreateFolder(dir + "ordner.tvl.tvpart-Ab3dE9"));
    ASSERT_TRUE(WriteFileAtomic(dir + "anderswo.txt", "mine"));
    std::filesystem::create_symlink(ToFsPath(dir + "anderswo.txt"), ToFsPath(dir + "link.tvl.tvpart-Ab3dE9"));
    // And one being written now, under a name of that shape.
    CReplacingFile open;
    ASSERT_TRUE(open.Begin(dir + "offen.tvlx"));
    ASSERT_TRUE(open.Write("PK", 2));
    int written = 0;
    for (const std::string& name : FsNames(dir))
        written += name.size() == 24 && name.rfind("offen.tvlx.tvpart-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(written, 1);

    EXPECT_TRUE(IsReplacementBeingWritten(dir + "offen.tvlx"));
    EXPECT_FALSE(IsReplacementBeingWritten(dir + "buch.tvlx"));   // only left ones
    EXPECT_EQ(RemoveLeftReplacements(dir + "*.tvl") + RemoveLeftReplacements(dir + "*.tvlx"), 3);

    const std::set<std::string> names = FsNames(dir);
    for (const Case& c : kCases)
        EXPECT_EQ(names.count(c.name), c.removed ? 0u : 1u) << c.name;
    for (const char* kept : {"ordner.tvl.tvpart-Ab3dE9/", "link.tvl.tvpart-Ab3dE9", "anderswo.txt"})
        EXPECT_EQ(names.count(kept), 1u) << kept;
    EXPECT_TRUE(IsReplacementBeingWritten(dir + "offen.tvlx"));

    // Written to its end it is the target, and nothing is left beside it.
    ASSERT_TRUE(open.Commit(0600));
    EXPECT_FALSE(IsReplacementBeingWritten(dir + "offen.tvlx"));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(dir + "offen.tvlx", content));
    EXPECT_EQ(content, "PK");
    // The file being written became the target.
    const std::set<std::string> after = FsNames(dir);
    EXPECT_EQ(after.size(), names.size());
    EXPECT_EQ(after.count("offen.tvlx"), 1u);
}

// A writer in another process holds its file until it is killed: then the
// file is left behind unheld, and goes.
TEST(ReplacingFile, AKilledWritersFileGoesOnlyOnceItIsDead)
{
    TestFolders folders;
    const CString dir = MakeFolder(folders);
    const CString target = dir + "buch.tvlx";
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        CReplacingFile file;
        const char byte = file.Begin(target) && file.Write("PK", 2) ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        char wait = 0;
        (void)!::read(hold[0], &wait, 1);   // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    EXPECT_TRUE(IsReplacementBeingWritten(target));
    EXPECT_EQ(RemoveLeftReplacements(dir + "*.tvlx"), 0);
    EXPECT_EQ(FsNames(dir).size(), 1u);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(IsReplacementBeingWritten(target));
    EXPECT_EQ(RemoveLeftReplacements(dir + "*.tvlx"), 1);
    EXPECT_TRUE(FsNames(dir).empty());
    ::close(ready[0]);
    ::close(hold[1]);
}
