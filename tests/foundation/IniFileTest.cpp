#include "foundation/IniFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "FsNames.h"
#include "foundation/FileSystem.h"
#include "foundation/ReplacingFile.h"
#include "TestFolders.h"

namespace {

std::string Raw(const CString& path)
{
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

}  // namespace

TEST(IniFile, ReadsWithTheProfileRules)
{
    TestFolders folders;
    const CString ini = folders.Path("x.ini");
    ASSERT_TRUE(WriteFileAtomic(ini,
        "key=outside any section\r\n"
        "[Global]\r\n"
        "  Name =  Wert mit Blanks  \r\n"
        "quoted=\"  in quotes  \"\r\n"
        "single='a'\r\n"
        "half=\"open\r\n"
        "empty=\r\n"
        "; comment=no\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "umlaut=M\xFCller\n"          // a bare LF line end is read too
        "[ other ]\r\n"
        "name=other section\r\n"));

    struct Case { const char* section; const char* key; const char* want; };
    const Case cases[] = {
        {"GLOBAL", "name", "Wert mit Blanks"},   // names ignore case, value trimmed
        {"global", "QUOTED", "  in quotes  "},   // outer quotes stripped, inside kept
        {"Global", "single", "a"},
        {"Global", "half", "\"open"},            // unmatched quote stays
        {"Global", "empty", ""},                 // empty value is not the default
        {"Global", "; comment", "def"},
        {"Global", "dup", "first"},              // first key wins
        {"Global", "umlaut", "M\xFCller"},       // Windows-1252 bytes as they are
        {"Other", "name", "other section"},      // section name trimmed
        {"Global", "key", "def"},                // keys before a section belong to none
        {"Missing", "name", "def"},
        {"Global", "missing", "def"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniString(c.section, c.key, "def", ini), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(ReadIniString("Global", "missing", "def  ", ini), "def");  // default trimmed at its end
    EXPECT_EQ(ReadIniString("Global", "name", "def", folders.Path("none.ini")), "def");

    EXPECT_EQ(ReadIniInt("Global", "missing", 5, ini), 5);
    EXPECT_EQ(ReadIniInt("Global", "name", 5, ini), 0);  // not a number
    EXPECT_EQ(ReadIniSections(ini).GetSize(), 2);
    EXPECT_EQ(ReadIniKeys("global", ini).GetSize(), 8);
}

TEST(IniFile, WritesCreateReplaceAndDelete)
{
    TestFolders folders;
    const CString ini = folders.Path("data.ini");
    EXPECT_TRUE(WriteIniString("GLOBAL", "A", "1", ini));  // creates file and section
    EXPECT_TRUE(WriteIniString("TESTPC", "LastFile1", "/x/buch.tvl", ini));
    EXPECT_TRUE(WriteIniString("global", "b", "2", ini));   // same section, other case
    EXPECT_TRUE(WriteIniString("GLOBAL", "a", "3", ini));   // replaces A
    EXPECT_EQ(Raw(ini), "[GLOBAL]\r\na=3\r\nb=2\r\n\r\n[TESTPC]\r\nLastFile1=/x/buch.tvl\r\n");

    EXPECT_TRUE(WriteIniString("GLOBAL", "a", nullptr, ini));  // a missing value deletes
    EXPECT_EQ(ReadIniString("GLOBAL", "a", "gone", ini), "gone");
    EXPECT_TRUE(WriteIniString("GLOBAL", "never", nullptr, ini));   // deleting nothing is fine
    EXPECT_TRUE(WriteIniString("NOSECTION", "x", nullptr, ini));
    EXPECT_TRUE(WriteIniString("TESTPC", nullptr, nullptr, ini));   // whole section
    EXPECT_EQ(Raw(ini), "[GLOBAL]\r\nb=2\r\n\r\n");

    // Line breaks or key forms that would read back as something else.
    EXPECT_FALSE(WriteIniString("GLOBAL", "k", "two\r\n[evil]", ini));
    EXPECT_FALSE(WriteIniString("GLOBAL", "k=v", "x", ini));
    EXPECT_FALSE(WriteIniString("GLOBAL", "[k", "x", ini));
    EXPECT_FALSE(WriteIniString("GL]OBAL", "k", "x", ini));
    EXPECT_FALSE(WriteIniString("GLOBAL", "k", "x", folders.Path("missing/data.ini")));
    EXPECT_EQ(Raw(ini), "[GLOBAL]\r\nb=2\r\n\r\n");
}

TEST(IniFile, KeepsOtherLinesAndCutsLongValues)
{
    TestFolders folders;
    const CString ini = folders.Path("keep.ini");
    ASSERT_TRUE(WriteFileAtomic(ini, "; my notes\r\n[S]\r\nx = 1\r\n\r\n[T]\r\ny=2\r\n"));
    EXPECT_TRUE(WriteIniString("S", "z", "3", ini));  // after the section's last key
    EXPECT_EQ(Raw(ini), "; my notes\r\n[S]\r\nx = 1\r\nz=3\r\n\r\n[T]\r\ny=2\r\n");

    const std::string longValue(70000, 'v');
    EXPECT_TRUE(WriteIniString("S", "long", longValue.c_str(), ini));
    EXPECT_EQ(ReadIniString("S", "long", "", ini).GetLength(), 59999);
}

TEST(IniFile, ReadsUtf8FilesWithByteOrderMark)
{
    TestFolders folders;
    const CString ini = folders.Path("utf8.ini");
    ASSERT_TRUE(WriteFileAtomic(ini, "\xEF\xBB\xBF[S]\r\nname=M\xC3\xBCller\r\n"));
    EXPECT_EQ(ReadIniString("S", "name", "", ini), "M\xFCller");
    EXPECT_TRUE(WriteIniString("S", "other", "x", ini));  // rewritten as Windows-1252
    EXPECT_EQ(Raw(ini), "[S]\r\nname=M\xFCller\r\nother=x\r\n");
}

TEST(IniFile, TwoProcessesWritingLoseNothing)
{
    TestFolders folders;
    const CString ini = folders.Path("shared.ini");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* prefix = child == 0 ? "c" : "p";
    bool ok = true;
    for (int i = 0; i < 60; ++i) {
        CString key;
        key.Format("%s%d", prefix, i);
        ok = WriteIniString("S", key, "1", ini) && ok;
    }
    if (child == 0)
        ::_exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadIniKeys("S", ini).GetSize(), 120);
}

// What an edit reads is what it writes over: two processes counting up in
// one key, each read and write one edit, lose no count. An edit that
// changes nothing, or gives up, leaves the file as it was.
TEST(IniFile, AnEditReadsAndWritesInOneStep)
{
    TestFolders folders;
    const CString ini = folders.Path("shared.ini");
    ASSERT_TRUE(WriteIniString("S", "other", "kept", ini));
    const auto countUp = [&ini] {
        return EditIniFile(ini, [](CIniEdit& edit) {
            CString next;
            next.Format("%d", atoi(edit.Read("S", "count", "0")) + 1);
            return edit.Write("S", "count", next);
        });
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    bool ok = true;
    for (int i = 0; i < 60; ++i)
        ok = countUp() && ok;
    if (child == 0)
        ::_exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadIniString("S", "count", "", ini), "120");

    const std::string before = Raw(ini);
    EXPECT_FALSE(EditIniFile(ini, [](CIniEdit& edit) { return edit.Write("S", "count", "0") && false; }));
    EXPECT_TRUE(EditIniFile(ini, [](CIniEdit& edit) { return edit.Write("S", "count", "120"); }));
    EXPECT_FALSE(EditIniFile(ini, [](CIniEdit& edit) { return edit.Write("S", "a\nb", "x"); }));   // refused
    EXPECT_EQ(Raw(ini), before);
    EXPECT_TRUE(EditIniFile(ini, [](CIniEdit& edit) { return edit.Write("S", "other", nullptr); }));
    EXPECT_EQ(Raw(ini), "[S]\r\ncount=120\r\n");
}

namespace {

/// Ends the process at its first write of a replacing file.
int KillAtWrite(const char*, int64_t, size_t)
{
    ::kill(::getpid(), SIGKILL);
    return 0;
}

/// A program that writes \p ini and is killed while it replaces the file.
void KilledWhileWriting(const CString& ini)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CReplacingFile::SetWriteHook(&KillAtWrite);
        WriteIniString("S", "neu", "1", ini);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

/// Runs \p write in a program of its own: true when it returned true.
bool InAnotherProgram(const std::function<bool()>& write)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(write() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The temporary files beside \p ini in \p folders.
std::set<std::string> LeftBeside(const TestFolders& folders, const char* ini)
{
    std::set<std::string> left;
    for (const std::string& name : FsNames(folders.Path("")))
        if (name.rfind(std::string(ini) + ".tvpart-", 0) == 0)
            left.insert(name);
    return left;
}

}  // namespace

// A program killed while it replaces an ini file leaves its temporary file
// beside it; the next program's first write of the file, a write or an
// edit, removes it. Nothing else goes: not the file another writer is
// writing now, not a temporary file of another ini file, nor any file of
// another name.
TEST(IniFile, TheNextWriteRemovesWhatAKilledWriterLeft)
{
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "an edit" : "a write");
        TestFolders folders;
        const CString ini = folders.Path("data.ini");
        ASSERT_TRUE(WriteIniString("S", "alt", "1", ini));
        // Two programs killed while they wrote it.
        for (int kill = 0; kill < 2; ++kill)
            KilledWhileWriting(ini);
        const std::set<std::string> left = LeftBeside(folders, "data.ini");
        ASSERT_EQ(left.size(), 1u);   // the second killed write removed the first's

        // Being written by another program now.
        CReplacingFile writing;
        ASSERT_TRUE(writing.Begin(ini));
        const char* kOthers[] = {
            "andere.ini.tvpart-AbCdEf",   // another ini file's
            "data.ini.tvpart-AbCdE",      // five characters
            "data.ini.tvpart-AbCdEf7",    // seven
            "data.ini.tvpart-Ab-dEf",     // not letters and digits
            "data.ini.tvpart-AbCdEf.bak", // the user's
            "data.ini.tmpAbCdEf",         // an earlier version's
            "data.ini.AbCdEf",
            "data.ini.bak",
        };
        for (const char* name : kOthers)
            ASSERT_TRUE(WriteFileAtomic(folders.Path(name), "mine"));
        const std::set<std::string> before = FsNames(folders.Path(""));

        EXPECT_TRUE(InAnotherProgram([&] {
            if (edit)
                return EditIniFile(ini, [](CIniEdit& e) { return e.Write("S", "neu", "2"); });
            return WriteIniString("S", "neu", "2", ini);
        }));
        EXPECT_EQ(ReadIniString("S", "neu", "", ini), "2");
        EXPECT_EQ(ReadIniString("S", "alt", "", ini), "1");
        std::set<std::string> want = before;
        for (const std::string& name : left)
            want.erase(name);
        EXPECT_EQ(FsNames(folders.Path("")), want);
        writing.Abort();
    }
}

// A program looks beside an ini file for what a killed writer left at its
// first write of the file only, not at every write: a folder may hold many
// other files. What a writer killed later leaves stays until the next
// program writes the file; another ini file's first write looks beside it.
TEST(IniFile, AProgramLooksForWhatAKilledWriterLeftAtItsFirstWriteOfTheFile)
{
    TestFolders folders;
    const CString ini = folders.Path("data.ini");
    const CString other = folders.Path("local.ini");
    ASSERT_TRUE(WriteIniString("S", "alt", "1", ini));
    KilledWhileWriting(ini);
    KilledWhileWriting(other);
    const std::set<std::string> left = LeftBeside(folders, "data.ini");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(LeftBeside(folders, "local.ini").size(), 1u);

    // Written again by this program: it stays.
    EXPECT_TRUE(WriteIniString("S", "neu", "2", ini));
    EXPECT_TRUE(EditIniFile(ini, [](CIniEdit& e) { return e.Write("S", "neu", "3"); }));
    EXPECT_EQ(LeftBeside(folders, "data.ini"), left);
    // This program's first write of the other file removes what was left beside it.
    EXPECT_TRUE(WriteIniString("S", "neu", "2", other));
    EXPECT_TRUE(LeftBeside(folders, "local.ini").empty());
    // The next program's first write removes it.
    EXPECT_TRUE(InAnotherProgram([&] { return WriteIniString("S", "neu", "4", ini); }));
    EXPECT_TRUE(LeftBeside(folders, "data.ini").empty());
    EXPECT_EQ(ReadIniString("S", "neu", "", ini), "4");
}
