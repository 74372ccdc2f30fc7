#include "foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "TestFolders.h"

TEST(FileSystem, ListingMatchesWildcardsIgnoringCase)
{
    TestFolders folders;
    for (const char* name : {"a.pdf", "B.PDF", "c.txt", "d.pdfx", "\xFC" "ber.pdf"})
        ASSERT_TRUE(WriteFileAtomic(folders.Path(name), "12345"));
    ASSERT_TRUE(CreateFolder(folders.Path("sub.pdf")));  // folders are skipped

    CStringArray names;
    EXPECT_TRUE(ListFilesSorted(folders.Root() + "*.pdf", names));
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "B.PDF");
    EXPECT_EQ(names[1], "a.pdf");
    EXPECT_EQ(names[2], "\xFC" "ber.pdf");  // the UTF-8 name comes back in Windows-1252

    CStringArray all;
    CDWordArray sizes;
    all.Add("stale");
    EXPECT_TRUE(ListFilesWithSizes(folders.Root() + "*.*", all, sizes));
    EXPECT_EQ(all.GetSize(), 5);
    EXPECT_EQ(sizes.GetSize(), 5);
    EXPECT_EQ(sizes[0], 5u);

    CStringArray none;
    EXPECT_TRUE(FindFiles(folders.Path("missing/*.pdf"), none));
    EXPECT_TRUE(none.IsEmpty());

    struct Case { const char* name; const char* pattern; bool match; };
    const Case cases[] = {{"x.pdf", "*.PDF", true}, {"x", "*.*", true}, {"ab", "a?", true},
                          {"abc", "a?", false},     {"x.pdf.bak", "*.pdf", false}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Files that are all to be read (the receipts of a package) are listed with
// every entry that cannot be read as a file named, not passed over; folders
// are no files.
TEST(FileSystem, FilesToReadNameWhatCannotBeRead)
{
    TestFolders folders;
    const CString dir = folders.Path("belege/");
    ASSERT_TRUE(CreateFolder(dir));
    ASSERT_TRUE(WriteFileAtomic(dir + "a.pdf", "1"));
    ASSERT_TRUE(WriteFileAtomic(dir + "notiz.txt", "2"));
    ASSERT_TRUE(CreateFolder(dir + "ordner.pdf"));
    const auto link = [&](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, ToFsPath(dir + name).c_str()), 0) << name;
    };
    link("a.pdf", "verweis.pdf");                    // a link to a file: a file
    link("ordner.pdf", "zum ordner.pdf");            // a link to a folder: a folder
    link("/nicht/verbunden/b.pdf", "weg.pdf");       // a link whose target is gone
    ASSERT_EQ(::mkfifo(ToFsPath(dir + "rohr.pdf").c_str(), 0600), 0);

    CStringArray names;
    std::vector<std::pair<CString, int>> unreadable;
    EXPECT_EQ(FindFilesToRead(dir + "*.pdf", names, nullptr, unreadable), 0);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[0], "a.pdf");
    EXPECT_EQ(names[1], "verweis.pdf");
    std::sort(unreadable.begin(), unreadable.end());
    EXPECT_EQ(unreadable, (std::vector<std::pair<CString, int>>{{dir + "rohr.pdf", kErrorNotAFile},
                                                               {dir + "weg.pdf", ENOENT}}));

    // A folder that is not there has no files; one that is there but cannot
    // be listed (its link's target is gone) says why.
    names.RemoveAll();
    unreadable.clear();
    EXPECT_EQ(FindFilesToRead(folders.Path("fehlt/*.pdf"), names, nullptr, unreadable), 0);
    ASSERT_EQ(::symlink("/nicht/verbunden", ToFsPath(folders.Path("geteilt")).c_str()), 0);
    EXPECT_EQ(FindFilesToRead(folders.Path("geteilt/*.pdf"), names, nullptr, unreadable), ENOENT);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_TRUE(unreadable.empty());
    EXPECT_NE(GetFileErrorText(kErrorNotAFile).Find("Pipe"), -1);
}

TEST(FileSystem, AtomicWritesAndCopies)
{
    TestFolders folders;
    const CString file = folders.Path("data.bin");
    ASSERT_TRUE(WriteFileAtomic(file, std::string("a\0b", 3)));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(file, content));
    EXPECT_EQ(content, std::string("a\0b", 3));

    struct stat st {};
    ASSERT_EQ(::stat(ToFsPath(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // new files are private

    ASSERT_TRUE(CopyFileOver(file, folders.Path("copy.bin")));
    ASSERT_TRUE(WriteFileAtomic(file, "new"));
    ASSERT_TRUE(CopyFileOver(file, folders.Path("copy.bin")));  // overwrites
    ASSERT_TRUE(ReadWholeFile(folders.Path("copy.bin"), content));
    EXPECT_EQ(content, "new");
    EXPECT_EQ(GetFileSize(folders.Path("copy.bin")), 3);

    EXPECT_FALSE(CopyFileOver(folders.Path("missing"), folders.Path("x")));
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    EXPECT_FALSE(WriteFileAtomic(folders.Path("no/such/folder.txt"), "x"));

    CStringArray leftovers;
    FindFiles(folders.Root() + "*.bin.*", leftovers);
    EXPECT_TRUE(leftovers.IsEmpty());  // no temporary file stays behind

    EXPECT_EQ(ReadFileBase64(file), "bmV3");
    EXPECT_EQ(ReadFileBase64(folders.Path("missing")), "");

    EXPECT_TRUE(IsSameFile(file, folders.Root() + "./data.bin"));
    EXPECT_FALSE(IsSameFile(file, folders.Path("copy.bin")));
    EXPECT_TRUE(RenameFile(folders.Path("copy.bin"), folders.Path("moved.bin")));
    EXPECT_FALSE(RenameFile(folders.Path("moved.bin"), file));  // never over an existing file
    EXPECT_TRUE(DeleteFileQuiet(folders.Path("moved.bin")));
    EXPECT_FALSE(DeleteFileQuiet(folders.Path("moved.bin")));
}

// A file error is told in the program's language, never in the system's
// English; an unknown one by its number.
TEST(FileSystem, FileErrorsAreToldInTheProgramsLanguage)
{
    struct Case { int error; const char* part; };
    const Case kCases[] = {{ENOENT, "nicht gefunden"},        {EACCES, "verweigert"},
                           {EROFS, "schreibgesch\xFCtzt"},   {ENOSPC, "nicht genug Platz"},
                           {EFBIG, "Die Datei ist zu gro\xDF."}, {EIO, "Lese- oder Schreibfehler"},
                           {ENAMETOOLONG, "zu lang"},         {4711, "Nummer 4711"}};
    for (const Case& c : kCases) {
        const CString text = GetFileErrorText(c.error);
        EXPECT_NE(text.Find(c.part), -1) << c.error << ": " << text;
        EXPECT_EQ(text.Find(std::strerror(c.error)), -1) << c.error << ": " << text;
    }
    EXPECT_EQ(GetFileErrorText(0), "");
    errno = EFBIG;
    EXPECT_EQ(GetLastErrorText(), GetFileErrorText(EFBIG));
}
