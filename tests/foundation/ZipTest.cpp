#include "foundation/ZipArchive.h"
#include "foundation/ZipText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <zip.h>

#include "foundation/FileSystem.h"
#include "TestFolders.h"

namespace {

struct RawEntry {
    const char* name;
    const char* data;
    mode_t mode;  // 0: no Unix attributes
};

/// Writes an archive with entries exactly as given, as a hostile sender could.
void WriteRawZip(const CString& path, std::initializer_list<RawEntry> entries, const char* password = nullptr)
{
    int error = 0;
    zip_t* za = zip_open(ToFsPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const RawEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.data, std::strlen(e.data), 0);
        const zip_int64_t index = zip_file_add(za, e.name, src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << e.name;
        if (e.mode)
            zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(e.mode) << 16);
        if (password) {
            ASSERT_EQ(zip_file_set_encryption(za, index, ZIP_EM_AES_256, password), 0);
        }
    }
    ASSERT_EQ(zip_close(za), 0);
}

}  // namespace

TEST(ZipArchive, NeverWritesOutsideTheTargetFolder)
{
    TestFolders folders;
    const CString package = folders.Path("evil.zip");
    WriteRawZip(package, {
        {"../escape.pdf", "a", 0},              // climbs out
        {"/tmp/absolute.pdf", "b", 0},          // absolute
        {"sub/nested.pdf", "c", 0},             // folders are not ours
        {"..\\back.pdf", "d", 0},               // Windows separator
        {"link.pdf", "/etc/passwd", S_IFLNK | 0777},
        {"good.pdf", "e", S_IFREG | 0644},
        {"plain.pdf", "f", 0},
    });
    ASSERT_TRUE(CreateFolder(folders.Path("target")));

    CZipArchive zip;
    ASSERT_TRUE(zip.Open(package));
    EXPECT_EQ(zip.GetEntryCount(), 7);
    int skipped = 0;
    EXPECT_EQ(zip.ExtractMatching("*.pdf", folders.Path("target"), &skipped), 2);
    EXPECT_EQ(skipped, 5);

    CStringArray inside;
    ListFilesSorted(folders.Path("target/*.*"), inside);
    ASSERT_EQ(inside.GetSize(), 2);
    EXPECT_EQ(inside[0], "good.pdf");
    EXPECT_EQ(inside[1], "plain.pdf");
    EXPECT_FALSE(FileExists(folders.Path("escape.pdf")));
    EXPECT_FALSE(FileExists(folders.Path("target/sub")));
    EXPECT_EQ(zip.FindFirstEntry("link.*"), -1);  // unsafe entries are not found either
    std::string data;
    EXPECT_FALSE(zip.ReadEntry(0, data));
}

TEST(ZipArchive, WritesFilesAndTextsUnderTheirNames)
{
    TestFolders folders;
    ASSERT_TRUE(WriteFileAtomic(folders.Path("Beleg \xFC.pdf"), "pdf"));
    CZipArchive out;
    ASSERT_TRUE(out.Create(folders.Path("p.zip")));
    EXPECT_TRUE(out.AddFile(folders.Path("Beleg \xFC.pdf")));
    EXPECT_FALSE(out.AddFile(folders.Path("missing.pdf")));
    EXPECT_TRUE(out.AddData("notiz.txt", "text"));
    ASSERT_TRUE(out.Close());

    CZipArchive in;
    ASSERT_TRUE(in.Open(folders.Path("p.zip")));
    ASSERT_EQ(in.GetEntryCount(), 2);
    EXPECT_EQ(in.GetEntryName(0), "Beleg \xFC.pdf");  // Windows-1252 name round trip
    const int index = in.FindFirstEntry("*.TXT");
    ASSERT_EQ(index, 1);
    ASSERT_TRUE(in.ExtractEntryTo(index, folders.Path("other name.txt")));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(folders.Path("other name.txt"), content));
    EXPECT_EQ(content, "text");

    CZipArchive broken;
    ASSERT_TRUE(WriteFileAtomic(folders.Path("broken.zip"), "not a zip"));
    EXPECT_FALSE(broken.Open(folders.Path("broken.zip")));
}

// A file added to an archive is read from disk as Close writes it, to its
// end: a file changed, replaced by a larger or a smaller one, or one of many
// blocks, comes whole and byte for byte as it stands then. One gone by then
// fails the archive, and an older file at the archive's path stays as it
// was; what cannot be opened as a file (none, a folder, a pipe) is refused
// when it is added.
TEST(ZipArchive, AddedFilesAreReadWhenTheArchiveIsWritten)
{
    TestFolders folders;
    std::string blocks(3 * 1024 * 1024 + 17, '\0');
    uint32_t x = 12345;
    for (char& c : blocks)
        c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const std::string kGone = "\x01gone";
    struct Case {
        const char* what;
        std::string added, atClose;   // kGone: removed before Close
    };
    const Case kCases[] = {
        {"kept", "Beleg", "Beleg"},
        {"rewritten, as long as before", "Beleg A", "Beleg B"},
        {"replaced by a larger one", "kurz", "viel l\xE4nger als vorher"},
        {"replaced by a smaller one", "viel l\xE4nger als vorher", "kurz"},
        {"many blocks, replaced by more", "x", blocks},
        {"empty", "", ""},
        {"gone", "Beleg", kGone},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CString file = folders.Path("beleg.pdf"), archive = folders.Path("p.zip");
        ASSERT_TRUE(WriteFileAtomic(archive, "older"));
        ASSERT_TRUE(WriteFileAtomic(file, c.added));
        CZipArchive out;
        ASSERT_TRUE(out.Create(archive));
        ASSERT_TRUE(out.AddFile(file));
        const bool gone = c.atClose == kGone;
        if (gone) {
            ASSERT_TRUE(DeleteFileQuiet(file));
        } else if (c.atClose != c.added) {
            ASSERT_TRUE(WriteFileAtomic(file, c.atClose));
        }
        EXPECT_EQ(out.Close(), !gone);
        std::string raw;
        ASSERT_TRUE(ReadWholeFile(archive, raw));
        if (gone) {
            EXPECT_EQ(raw, "older");
            continue;
        }
        CZipArchive in;
        ASSERT_TRUE(in.Open(archive));
        ASSERT_EQ(in.GetEntryCount(), 1);
        EXPECT_EQ(in.GetEntrySize(0), c.atClose.size());
        std::string content;
        ASSERT_TRUE(in.ReadEntry(0, content));
        EXPECT_TRUE(content == c.atClose) << content.size();
    }

    ASSERT_TRUE(CreateFolder(folders.Path("ordner.pdf")));
    ASSERT_EQ(::mkfifo(ToFsPath(folders.Path("rohr.pdf")).c_str(), 0600), 0);
    CZipArchive out;
    ASSERT_TRUE(out.Create(folders.Path("q.zip")));
    for (const char* name : {"fehlt.pdf", "ordner.pdf", "rohr.pdf"})
        EXPECT_FALSE(out.AddFile(folders.Path(name))) << name;
    EXPECT_TRUE(out.AddData("notiz.txt", "text"));
    EXPECT_TRUE(out.Close());
    CZipArchive in;
    ASSERT_TRUE(in.Open(folders.Path("q.zip")));
    EXPECT_EQ(in.GetEntryCount(), 1);
}

TEST(ZipText, PlainFilesAndSingleEntryArchives)
{
    TestFolders folders;
    ASSERT_TRUE(WriteFileAtomic(folders.Path("a.txt"), "eins\r\nzwei"));
    EXPECT_EQ(ReadTextOrZip(folders.Path("a.txt")), "eins\nzwei\n");  // last line gets its "\n"
    EXPECT_EQ(ReadTextOrZip(folders.Path("missing.txt")), "");

    EXPECT_TRUE(WriteTextOrZip(folders.Path("b.txt"), "x\ny\n"));
    std::string raw;
    ReadWholeFile(folders.Path("b.txt"), raw);
    EXPECT_EQ(raw, "x\r\ny\r\n");

    const CString zipped = folders.Path("daten.txt.zip");
    EXPECT_TRUE(WriteTextOrZip(zipped, "M\xFCller\n"));
    EXPECT_EQ(ReadTextOrZip(zipped), "M\xFCller\n");
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(zipped));
    ASSERT_EQ(zip.GetEntryCount(), 1);
    EXPECT_EQ(zip.GetEntryName(0), "daten.txt");

    WriteRawZip(folders.Path("X.ZIP"), {{"X", "upper", 0}});
    EXPECT_EQ(ReadTextOrZip(folders.Path("X.ZIP")), "upper");  // an archive in any case
    WriteRawZip(folders.Path("c.xml.zip"), {{"other.xml", "x", 0}});
    EXPECT_EQ(ReadTextOrZip(folders.Path("c.xml.zip")), "");    // entry of another name
}

TEST(ZipText, EncryptedArchivesOpenWithTheDerivedPassword)
{
    TestFolders folders;
    EXPECT_EQ(DeriveZipPassword("/x/rechnung.xml.zip"), DeriveZipPassword("/y/rechnung.pdf.zip"));
    EXPECT_NE(DeriveZipPassword("/x/rechnung.xml.zip"), DeriveZipPassword("/x/angebot.xml.zip"));
    EXPECT_EQ(DeriveZipPassword("/x/.hidden.zip"), "");
    EXPECT_EQ(DeriveZipPassword("/x/a.zip").GetLength(), 64);

    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip without AES";
    const CString path = folders.Path("rechnung.xml.zip");
    const CString password = DeriveZipPassword(path);
    WriteRawZip(path, {{"rechnung.xml", "<xml/>", 0}}, password);
    EXPECT_EQ(ReadTextOrZip(path), "<xml/>");
}
