// Program paths are Windows-1252; the file system names them in UTF-8. Each
// file operation of this layer acts on exactly the file named, and a name
// Windows-1252 cannot hold is refused, never mangled.
#include <fstream>
#include <zip.h>

#include <gtest/gtest.h>

#include "FsNames.h"
#include "TestFolders.h"
#include "foundation/ByteArray.h"
#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/JsonValue.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/Translate.h"
#include "foundation/UniStdioFile.h"
#include "foundation/ZipArchive.h"

namespace {

/// The names of the table: umlauts and the euro sign in files and folders.
struct NameCase { const char* folder; const char* file; };
// The literals are UTF-8: Cp1252() turns them into program paths, while the expected names use
// them as they are. A folder is empty or ends in "/", so folder + file needs no separator and
// matches what FsNames returns.
const NameCase kNames[] = {
    {"", "Übung.tvl"},                 // umlaut in the file name
    {"Verein Müller/", "Buch.tvl"},    // umlaut in the folder
    {"Bücher/", "Kasse.tvl"},
    {"", "ä ö ü ß €.tvl"},             // € lies in 0x80..0x9F
};

/// Records the messages shown meanwhile.
class Messages {
public:
    // The handler captures this, so the object has to stay in place until the destructor puts the
    // previous handler back. Returning 1 answers each box at once.
    Messages()
    {
        m_old = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            texts.push_back(html);
            return 1;
        });
    }
    ~Messages() { SetHtmlMessageHandler(m_old); }
    std::vector<CString> texts;

private:
    HtmlMessageHandler m_old;
};

}  // namespace

// The set want grows and shrinks along with the operations, and comparing it with the whole folder
// tree also catches a stray file or one under a mangled name, which checking single files would
// miss.
TEST(FsPaths, EveryFileOperationActsOnTheNamedFile)
{
    for (const NameCase& c : kNames) {
        TestFolders folders;
        const std::string folder = c.folder, file = c.file;
        if (!folder.empty()) {
            ASSERT_TRUE(CreateFolder(folders.Path(Cp1252(c.folder))));
        }
        const CString path = folders.Root() + Cp1252((folder + file).c_str());
        const std::string utf8 = folder + file;
        // These folders belong to the fresh TestFolders and must be listed, because FsNames
        // returns everything below the root.
        std::set<std::string> want = {"install/", "user/", "user/backup/", "user/daten/", "user/tmp/"};
        if (!folder.empty())
            want.insert(folder);

        // Text files in every encoding the program writes.
        CUniStdioFile text;
        ASSERT_TRUE(text.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite)) << utf8;
        text.m_writeMode = CUniStdioFile::writeAnsi;
        text.WriteString("Zeile\n");
        ASSERT_TRUE(text.Close());
        want.insert(utf8);
        EXPECT_EQ(FsNames(folders.Root()), want) << utf8;
        CUniStdioFile2 whole;
        ASSERT_TRUE(whole.Open(path)) << utf8;
        // The single \n written above comes back as CR LF.
        EXPECT_EQ(whole.GetContent(), "Zeile\r\n");

        // Settings: data.ini keeps its Windows-1252 text, also a path in it.
        const CString ini = path + ".ini";
        ASSERT_TRUE(WriteIniString("TESTPC", "LastFile1", path, ini));
        want.insert(utf8 + ".ini");
        EXPECT_EQ(ReadIniString("TESTPC", "LastFile1", "", ini), path);
        std::string raw;
        ASSERT_TRUE(ReadWholeFile(ini, raw));
        // Reading the value back would also succeed if it were converted both ways, so the raw
        // bytes are searched: Ü has to be the one byte DC, not the UTF-8 pair C3 9C.
        EXPECT_NE(raw.find(path.GetString()), std::string::npos) << "stored as Windows-1252 bytes";

        // Bytes and JSON files.
        std::FILE* f = OpenFileAnsi(path + ".bin", "wb");
        ASSERT_NE(f, nullptr) << utf8;
        std::fclose(f);
        want.insert(utf8 + ".bin");
        XJsonValue json;
        ASSERT_TRUE(json.ParseAnsi("{\"a\": 1}"));
        ASSERT_TRUE(json.Save(path + ".json"));
        want.insert(utf8 + ".json");

        // Copy, rename, archive and back.
        ASSERT_TRUE(CopyFileOver(path, path + ".kopie"));
        // The .kopie name never enters want, so a rename that left its source behind would fail
        // the next comparison.
        ASSERT_TRUE(RenameFile(path + ".kopie", path + ".neu"));
        want.insert(utf8 + ".neu");
        CZipArchive zip;
        ASSERT_TRUE(zip.Create(path + ".zip"));
        ASSERT_TRUE(zip.AddFile(path));
        ASSERT_TRUE(zip.Close());
        want.insert(utf8 + ".zip");
        ASSERT_TRUE(CreateFolder(path + ".aus"));
        ASSERT_TRUE(zip.Open(path + ".zip"));
        EXPECT_EQ(zip.ExtractMatching("*.tvl", path + ".aus"), 1);
        want.insert(utf8 + ".aus/");
        // The entry is stored without its folder: "Verein Müller/Buch.tvl" unpacks to "Buch.tvl"
        // directly inside the .aus folder.
        want.insert(utf8 + ".aus/" + file);
        EXPECT_EQ(FsNames(folders.Root()), want) << utf8;

        CStringArray names;
        FindFiles(folders.Root() + Cp1252(c.folder) + "*.tvl", names);
        // The files made beside it end in .ini, .bin, .json and so on, and the unpacked copy lies
        // one folder deeper, so the pattern matches one name, given without its folder.
        ASSERT_EQ(names.GetSize(), 1);
        EXPECT_EQ(names[0], Cp1252(c.file));
        EXPECT_TRUE(DeleteFileQuiet(path + ".neu"));
        want.erase(utf8 + ".neu");
        EXPECT_EQ(FsNames(folders.Root()), want) << utf8;
    }
}

TEST(FsPaths, NamesWindows1252CannotHoldAreRefusedNotMangled)
{
    TestFolders folders;
    Messages messages;
    const std::filesystem::path root = ToFsPath(folders.Root());
    std::ofstream(root / "a.pdf") << "a";
    // Windows-1252 has no byte for ł, so the file is made through std::filesystem instead of a
    // program path. The temporary stream closes at the end of the statement, before the folder is
    // listed.
    std::ofstream(root / "Rechnung ł.pdf") << "b";
    const std::set<std::string> before = FsNames(folders.Root());

    // Found while listing a folder: reported by name, never listed.
    CStringArray names, unusable;
    FindFiles(folders.Root() + "*.pdf", names, &unusable);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], "a.pdf");
    ASSERT_EQ(unusable.GetSize(), 1);
    // The "?" stands in for ł in the reported text only; no file of that name may appear, as the
    // last comparison checks.
    EXPECT_EQ(unusable[0], "Rechnung ?.pdf");
    ShowUnusableFilesBox(unusable);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_GE(messages.texts[0].Find("'Rechnung ?.pdf'"), 0);
    // Only the start is compared with the string, since the message also carries the file name.
    EXPECT_EQ(messages.texts[0].Left(40), LoadStringId(29024).Left(40));

    // Packed: only what the program can name, the rest reported.
    CZipArchive zip;
    ASSERT_TRUE(zip.Create(folders.Path("p.zip")));
    CStringArray notPacked;
    EXPECT_EQ(zip.AddFilesMatching(folders.Root() + "*.pdf", &notPacked), 1);
    EXPECT_EQ(notPacked.GetSize(), 1);
    ASSERT_TRUE(zip.Close());

    // An archive made elsewhere with such a name: that entry is refused.
    int error = 0;
    // Built with libzip directly, so that the archive can hold a name the program cannot express.
    // The entry data is a string literal because libzip reads the buffer only in zip_close, and
    // the 0 tells it not to free it.
    zip_t* za = zip_open((root / "fremd.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const char* name : {"gut.pdf", "Beleg ł.pdf"})
        zip_file_add(za, name, zip_source_buffer(za, "x", 1, 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(za), 0);
    ASSERT_TRUE(CreateFolder(folders.Path("aus")));
    ASSERT_TRUE(zip.Open(folders.Path("fremd.zip")));
    int skipped = 0;
    CStringArray refused;
    // One entry is unpacked; the other is counted in skipped and named in refused, so a caller can
    // tell a partial result from a full one.
    EXPECT_EQ(zip.ExtractMatching("*.pdf", folders.Path("aus"), &skipped, &refused), 1);
    EXPECT_EQ(skipped, 1);
    ASSERT_EQ(refused.GetSize(), 1);
    EXPECT_EQ(refused[0], "Beleg ?.pdf");
    EXPECT_EQ(FsNames(folders.Path("aus")), (std::set<std::string>{"gut.pdf"}));

    std::set<std::string> want = before;
    for (const char* made : {"p.zip", "fremd.zip", "aus/", "aus/gut.pdf"})
        want.insert(made);
    EXPECT_EQ(FsNames(folders.Root()), want);   // nothing under a mangled name
}

TEST(FsPaths, UserAndConfigFoldersAreUsedByTheirNamesOrRefused)
{
    TestFolders folders;
    const std::string root = ToFsPath(folders.Root()).string();
    struct Case { const char* name; bool usable; };
    const Case kCases[] = {{"Müller", true}, {"Michał", false}};
    for (const Case& c : kCases) {
        // No separator is added, so this relies on root ending in "/".
        const std::string folder = root + c.name;
        std::filesystem::create_directory(folder);
        const std::set<std::string> before = FsNames(folders.Root());
        {
            // The variables last only for the inner block and are put back before the folders are
            // set again below.
            ScopedEnv home("TARVELIO_HOME", folder + "/tv");
            ScopedEnv config("XDG_CONFIG_HOME", folder + "/config");
            // With null arguments the folders come from the environment: TARVELIO_HOME gives the
            // program folder and XDG_CONFIG_HOME the place of registry.ini.
            SetProgramFolders(nullptr, nullptr);
            SetRegistryFiles(nullptr, nullptr);
            // The result is kept because both outcomes are expected: the write succeeds below
            // Müller and must fail below Michał without creating anything.
            const bool written = WriteRegistryString("HKEY_CURRENT_USER/Software/Pelmarot", "Probe", "1");
            if (c.usable) {
                EXPECT_EQ(GetUnusableProgramFolder(), "");
                EXPECT_EQ(GetUnusableConfigFolder(), "");
                EXPECT_EQ(GetProgramFolder(), Cp1252((folder + "/tv/").c_str()));
                EXPECT_TRUE(written);
                std::set<std::string> want = before;
                for (const char* made : {"/tv/", "/tv/backup/", "/tv/daten/", "/tv/tmp/", "/config/",
                                         "/config/Pelmarot/", "/config/Pelmarot/registry.ini"})
                    want.insert(c.name + std::string(made));
                EXPECT_EQ(FsNames(folders.Root()), want);
            } else {
                // The refused folder is reported as the UTF-8 path from the environment, since
                // Windows-1252 could not show it unchanged; an empty result means nothing was
                // refused.
                EXPECT_EQ(GetUnusableProgramFolder(), folder + "/tv");
                EXPECT_EQ(GetUnusableConfigFolder(), folder + "/config");
                EXPECT_FALSE(FolderExists(GetProgramFolder()));
                EXPECT_FALSE(written);
                EXPECT_EQ(FsNames(folders.Root()), before);   // no look-alike folder
            }
        }
        // These settings outlive the block, so each round points them back at the test's own
        // folders.
        SetProgramFolders(folders.Path("user"), folders.Path("install"));
        SetRegistryFiles(folders.Path("registry.ini"), folders.Path("machine.ini"));
    }
}
