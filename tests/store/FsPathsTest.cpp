// The life cycle of a bookkeeping whose file or folder name holds umlauts:
// every operation acts on exactly the file named and no twin appears.
#include <fstream>
#include <functional>

#include "../foundation/FsNames.h"
#include "LifecycleFixture.h"
#include "foundation/FilePath.h"
#include "foundation/Stammdaten.h"
#include "foundation/ZipArchive.h"
#include "resources/resource.h"
#include "store/AutoBackup.h"
#include "store/DataFileCreate.h"
#include "store/Package.h"

namespace {

struct NameCase { const char* folder; const char* file; };
const NameCase kNames[] = {
    {"", "Übung.tvl"},                 // umlaut in the file name
    {"Verein Müller/", "Buch.tvl"},    // umlaut in the folder
    {"Bücher/", "Kasse.tvl"},
    {"", "ä ö ü ß €.tvl"},             // € lies in 0x80..0x9F
};

std::string Stem(const std::string& file) { return file.substr(0, file.size() - 4); }

}  // namespace

class FsPaths : public LifecycleTest {};

TEST_F(FsPaths, TheLifeOfABookkeepingStaysWithItsFile)
{
    for (const NameCase& c : kNames) {
        const std::string folder = std::string("fall/") + c.folder, file = c.file, utf8 = folder + file;
        ASSERT_TRUE(CreateFolder(m_folders.Path("fall")));
        if (*c.folder) {
            ASSERT_TRUE(CreateFolder(m_folders.Path(Cp1252(folder.c_str()))));
        }
        const CString root = m_folders.Path("fall/");
        const CString path = m_folders.Path(Cp1252(utf8.c_str()));
        const CString backupFolder = m_folders.Path(Cp1252("fall/Sicherung ä/"));
        ASSERT_TRUE(CreateFolder(backupFolder));
        CStammdaten().WriteLocal("backup", backupFolder);
        std::set<std::string> want = {"Sicherung ä/"};
        if (*c.folder)
            want.insert(c.folder);
        const auto names = [&] { return FsNames(root); };
        const std::string local = std::string(c.folder) + file;   // below "fall/"

        // Create: the file and its documents folder, nothing else.
        ASSERT_EQ(CreateDataFile(path, KP_LEER, 1, "", 1900), 1) << utf8;
        EXPECT_EQ(GetCurrentDataFile(), path);
        want.insert(local);
        want.insert(local + ".files/");
        EXPECT_EQ(names(), want) << utf8;

        // Change and save: the record is in that file.
        const int64_t size = GetFileSize(path);
        CTestRecord record(10, &GetMainStore());
        record.m_value = 4711;
        ASSERT_TRUE(GetMainStore().InsertRecord(record, true)) << utf8;
        SetDataFileChanged(true);
        EXPECT_GT(GetFileSize(path), size) << utf8;
        {
            CVarBase again(path);
            CTestRecord read(10, &again);
            ASSERT_TRUE(again.LoadRecord(read, record.GetId())) << utf8;
            EXPECT_EQ(read.m_value, 4711);
        }
        // The store's log beside it; a document in its documents folder.
        GetMainStore().WriteLog("Eintrag");
        want.insert(local + "-log.txt");
        ASSERT_EQ(GetDocumentsFolder(), path + ".files/");
        ASSERT_TRUE(WriteFileAtomic(GetDocumentsPath(Cp1252("Beleg ä.pdf")), "%PDF"));
        want.insert(local + ".files/Beleg ä.pdf");
        EXPECT_EQ(names(), want) << utf8;

        // A copy and a package of it, beside it.
        const CString copy = GetFolderPart(path) + Cp1252(("Kopie " + file).c_str());
        ASSERT_TRUE(SaveDataFileCopy(path, copy)) << utf8;
        const std::string copyLocal = std::string(c.folder) + "Kopie " + file;
        want.insert(copyLocal);
        want.insert(copyLocal + ".files/");
        want.insert(copyLocal + ".files/Beleg ä.pdf");
        const CString package = GetFolderPart(path) + Cp1252((Stem(file) + ".tvlx").c_str());
        ASSERT_TRUE(SaveDataFileCopy(path, package)) << utf8;
        want.insert(std::string(c.folder) + Stem(file) + ".tvlx");
        EXPECT_EQ(names(), want) << utf8;

        // Unpacked into a new place: that file and its documents.
        const CString target = GetFolderPart(path) + Cp1252(("Entpackt " + file).c_str());
        m_prompts.targets = {target};
        EXPECT_EQ(UnpackTvlx(package), target) << utf8;
        const std::string targetLocal = std::string(c.folder) + "Entpackt " + file;
        want.insert(targetLocal);
        want.insert(targetLocal + ".files/");
        want.insert(targetLocal + ".files/Beleg ä.pdf");
        EXPECT_EQ(names(), want) << utf8;
        std::string a, b;
        ASSERT_TRUE(ReadWholeFile(target, a));
        ASSERT_TRUE(ReadWholeFile(path, b));
        EXPECT_EQ(a, b);

        // The automatic backup: a package of that name in the backup folder.
        EXPECT_TRUE(AutoBackupDataFile()) << utf8;
        want.insert("Sicherung ä/" + Stem(file) + ".tvlx");
        EXPECT_EQ(names(), want) << utf8;

        // The recent list names it as it is.
        AddRecentFile(path);
        GetRecentFiles().RemoveAll();
        LoadRecentFiles();
        ASSERT_GE(GetRecentFiles().GetSize(), 1);
        EXPECT_EQ(GetRecentFiles()[0], path);
        EXPECT_TRUE(m_messages.empty()) << utf8;

        GetMainStore().SetFileName("");
        std::error_code ec;
        std::filesystem::remove_all(ToFsPath(root), ec);
        CStammdaten().WriteLocal("backup", "");
    }
}

TEST_F(FsPaths, DocumentsTheProgramCannotNameAreReportedNotLost)
{
    const CString path = Book("buch.tvl");
    ASSERT_EQ(CreateDataFile(path, KP_LEER, 1, "", 1900), 1);
    ASSERT_TRUE(WriteFileAtomic(path + ".files/gut.pdf", "%PDF-1"));
    std::ofstream(ToFsPath(path + ".files") / "Rechnung ł.pdf") << "%PDF-2";

    // The backup is told at the next start: it is written without the file.
    struct Case { const char* what; std::function<bool()> run; UINT told; };
    const Case kCases[] = {
        {"copy", [&] { return SaveDataFileCopy(path, Book("kopie.tvl")); }, 29024},
        {"package", [&] { return SaveDataFileCopy(path, Book("paket.tvlx")); }, 29024},
        {"backup",
         [&] {
             SetDataFileChanged(true);
             const bool whole = AutoBackupDataFile();
             ShowFailedAutoBackups();
             return !whole;
         },
         IDS_SICHERUNG_OHNE_BELEGE},
    };
    for (const Case& c : kCases) {
        m_messages.clear();
        EXPECT_TRUE(c.run()) << c.what;
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_TRUE(Shown(c.told)) << c.what;
        EXPECT_GE(m_messages[0].Find("'Rechnung ?.pdf'"), 0) << c.what << ": " << m_messages[0];
    }
    EXPECT_EQ(FsNames(Book("kopie.tvl.files")), (std::set<std::string>{"gut.pdf"}));
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(Book("paket.tvlx")));
    EXPECT_EQ(zip.GetEntryCount(), 2);   // the data file and gut.pdf
    // The original stays whole.
    EXPECT_EQ(FsNames(path + ".files"), (std::set<std::string>{"gut.pdf", "Rechnung ł.pdf"}));
}
