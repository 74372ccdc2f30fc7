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
