// Bookkeepings whose file or folder names hold umlauts, driven through the
// main frame and its file dialogs: every command acts on exactly the file
// named, and a name Windows-1252 cannot hold is refused with a message.
#include <fstream>

#include "../foundation/FsNames.h"
#include "AppFixture.h"
#include "cashbook/Buchung.h"
#include "foundation/FilePath.h"
#include "resources/resource.h"

namespace {

struct NameCase { const char* folder; const char* file; };
const NameCase kNames[] = {
    {"", "Übung.tvl"},                 // umlaut in the file name
    {"Verein Müller/", "Buch.tvl"},    // umlaut in the folder
    {"Bücher/", "Kasse.tvl"},
    {"", "ä ö ü ß €.tvl"},             // € lies in 0x80..0x9F
};

std::string Stem(const std::string& file) { return file.substr(0, file.size() - 4); }

/// A booking of \p betrag in the open file; its id.
DWORD AddBuchung(int32_t betrag)
{
    CBuchung b;
    b.m_datum = CDatum{14, 3, 2025};
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 8400;
    b.m_betrag = betrag;
    EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
    SetDataFileChanged(true);
    return b.GetId();
}

/// True when the data file \p path holds booking \p id of \p betrag.
bool HoldsBuchung(const CString& path, DWORD id, int32_t betrag)
{
    CVarBase store(path);
    CBuchung b;
    return store.LoadRecord(b, id) && b.m_betrag == betrag;
}

/// True when a message box named \p text.
bool MessageNamed(const CString& text)
{
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::MessageBox && e.text.Find(text) >= 0)
            return true;
    return false;
}

}  // namespace

class FsPathsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(CreateFolder(m_folders.Path("fall")));
        m_root = m_folders.Path("fall/");
    }
    CString m_root;
};

TEST_F(FsPathsTest, EveryFileCommandActsOnTheNamedFile)
{
    const CString backup = m_folders.Path(Cp1252("Sicherung ä/"));
    ASSERT_TRUE(CreateFolder(backup));
    CStammdaten().WriteLocal("backup", backup);
    std::set<std::string> known = {"meinbuch.tvl", "meinbuch.tvlx"};
    for (const NameCase& c : kNames) {
        const std::string sub = c.folder, file = c.file, local = sub + file;
        if (!sub.empty()) {
            ASSERT_TRUE(CreateFolder(m_root + Cp1252(c.folder)));
        }
        const CString folder = m_root + Cp1252(c.folder);
        const CString path = folder + Cp1252(c.file);
        std::set<std::string> want = FsNames(m_root);
        for (const char* prefix : {"", "Gespeichert ", "Entpackt "})
            known.insert({prefix + file, prefix + Stem(file) + ".tvlx"});

        // New bookkeeping: the file and its documents folder.
        TestDriver::PushFileDialogAnswer(path);
        NewFileInSaveDialog();
        EXPECT_EQ(GetCurrentDataFile(), path) << local;
        want.insert({local, local + ".files/"});
        EXPECT_EQ(FsNames(m_root), want) << local;

        // Open it (after another file), change something: it lands in it.
        ASSERT_TRUE(Frame()->OpenFile(DataFolderFile("meinbuch.tvl")));
        ChooseInOpenDlg(path);
        Command(32804);
        ASSERT_EQ(GetCurrentDataFile(), path) << local;
        const DWORD first = AddBuchung(1190);
        EXPECT_TRUE(HoldsBuchung(path, first, 1190)) << local;
        EXPECT_EQ(FsNames(m_root), want) << local;

        // Save as: the new name is the open file, and later changes go there.
        const std::string savedLocal = sub + "Gespeichert " + file;
        const CString saved = folder + Cp1252(("Gespeichert " + file).c_str());
        TestDriver::PushFileDialogAnswer(saved);
        Command(32818);
        ASSERT_EQ(GetCurrentDataFile(), saved) << local;
        const DWORD second = AddBuchung(2380);
        EXPECT_TRUE(HoldsBuchung(saved, first, 1190)) << local;
        EXPECT_TRUE(HoldsBuchung(saved, second, 2380)) << local;
        EXPECT_FALSE(HoldsBuchung(path, second, 2380)) << local;
        want.insert({savedLocal, savedLocal + ".files/"});
        EXPECT_EQ(FsNames(m_root), want) << local;

        // Save a copy as a package; it holds the latest change.
        const std::string packageLocal = sub + Stem(file) + ".tvlx";
        const CString package = folder + Cp1252((Stem(file) + ".tvlx").c_str());
        TestDriver::PushFileDialogAnswer(package);
        Command(32819);
        want.insert(packageLocal);
        EXPECT_EQ(FsNames(m_root), want) << local;

        // Open the package: unpacked where the user says, then open.
        const std::string unpackedLocal = sub + "Entpackt " + file;
        const CString unpacked = folder + Cp1252(("Entpackt " + file).c_str());
        ChooseInOpenDlg(package);
        TypeUnpackTarget(unpacked);
        Command(32804);
        ASSERT_EQ(GetCurrentDataFile(), unpacked) << local;
        EXPECT_TRUE(HoldsBuchung(unpacked, second, 2380)) << local;
        want.insert({unpackedLocal, unpackedLocal + ".files/"});
        EXPECT_EQ(FsNames(m_root), want) << local;

        // The recent list opens the saved file again; switching backs up the
        // changed file it leaves under its own name.
        AddBuchung(500);
        ASSERT_GE(GetRecentFiles().GetSize(), 2);
        EXPECT_EQ(GetRecentFiles()[1], saved) << local;
        Command(32808);
        EXPECT_EQ(GetCurrentDataFile(), saved) << local;
        EXPECT_EQ(FsNames(m_root), want) << local;
        EXPECT_TRUE(FsNames(backup).count("Entpackt " + file)) << local;

        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << local;
        EXPECT_FALSE(BoxShown(29022)) << local;
        EXPECT_FALSE(BoxShown(131)) << local;
    }
    // The backup folder holds backups of these files by their names, no twin.
    for (const std::string& name : FsNames(backup))
        EXPECT_TRUE(known.count(name)) << name;
}

TEST_F(FsPathsTest, ANameWindows1252CannotHoldIsRefusedAndAskedAgain)
{
    const std::string rootUtf8 = ToFsPath(m_root).string();
    std::filesystem::create_directory(rootUtf8 + "Michał");
    const std::string chosen = rootUtf8 + "Michał/Buch.tvl";
    const CString open = GetCurrentDataFile();
    const std::set<std::string> before = FsNames(m_root);

    // New (its save dialog), open, save as, save a copy: each refuses it,
    // names it and asks again.
    for (UINT command : {0u, 32804u, 32818u, 32819u}) {
        TestDriver::Reset();
        if (command == 32804u)
            CancelOpenDlgAfterItsFileDialog();
        TestDriver::PushFileDialogAnswerUtf8(chosen);
        TestDriver::PushMessageBoxAnswer(IDOK);
        TestDriver::PushFileDialogAnswer("");   // then cancelled
        if (command == 0u)
            NewFileInSaveDialog();
        else
            Command(command);
        EXPECT_TRUE(BoxShown(29023)) << command;
        EXPECT_TRUE(MessageNamed("Micha?/Buch.tvl")) << command;
        EXPECT_EQ(Count(TestDriver::ModalKind::FileDialog), 2) << command;
        EXPECT_EQ(GetCurrentDataFile(), open) << command;
        EXPECT_EQ(FsNames(m_root), before) << command;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << command;
    }

    // Asked again, a good name is taken.
    TestDriver::Reset();
    const CString good = m_root + Cp1252("Michael Müller.tvl");
    TestDriver::PushFileDialogAnswerUtf8(chosen);
    CString shown;
    TestDriver::PushMessageBoxAction([&shown](CDialog& d) {
        shown = d.GetDlgItem(IDC_UNIBOX_TEXT)->GetWindowTextString();
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "fspaths_unusable_name.png"));
        d.EndDialog(IDOK);
    });
    TestDriver::PushFileDialogAnswer(good);
    Command(32818);
    EXPECT_EQ(GetCurrentDataFile(), good);
    EXPECT_GE(shown.Find("Micha?/Buch.tvl"), 0) << shown.GetString();
    std::set<std::string> want = before;
    want.insert({"Michael Müller.tvl", "Michael Müller.tvl.files/"});
    EXPECT_EQ(FsNames(m_root), want);
}

class FsStartTest : public AppTest {};

TEST_F(FsStartTest, AUserFolderWindows1252CannotHoldStopsTheStart)
{
    const std::string folder = ToFsPath(m_folders.Root()).string() + "Michał";
    std::filesystem::create_directory(folder);
    const std::set<std::string> before = FsNames(m_folders.Root());
    {
        ScopedEnv home("TARVELIO_HOME", folder + "/tv");
        SetProgramFolders(nullptr, m_folders.Path("install"));
        TestDriver::PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(Start());
        EXPECT_TRUE(BoxShown(29023));
        EXPECT_TRUE(MessageNamed("Micha?/tv"));
        EXPECT_EQ(FsNames(m_folders.Root()), before);   // nothing made anywhere
    }
    SetProgramFolders(m_folders.Path("user"), m_folders.Path("install"));
}

TEST_F(FsStartTest, AFileNamedOnTheCommandLineThatCannotBeHeldMakesNoNewBookkeeping)
{
    const std::string named = ToFsPath(m_folders.Root()).string() + "Michał.tvl";
    for (const char* form : {"/open:", "/OPEN:\""}) {
        const std::string argument = form + named + (form[6] == '"' ? "\"" : "");
        char program[] = "tarvelio";
        char* argv[] = {program, const_cast<char*>(argument.c_str()), nullptr};
        std::string unusable;
        EXPECT_EQ(JoinProgramArguments(2, argv, unusable), "") << form;
        EXPECT_EQ(unusable, named) << form;  // the path alone, for the message
    }

    // No recent file and no data file yet: the user is asked instead of a
    // new empty bookkeeping being made.
    const CString defaultFile = GetDataFile(LoadStringId(132));
    ASSERT_FALSE(FileExists(defaultFile));
    TestDriver::PushDialogAnswer([](CDialog& d) { d.PostMessage(WM_COMMAND, IDCANCEL); });
    EXPECT_FALSE(Start(CString(), true));
    EXPECT_FALSE(FileExists(defaultFile));
    bool asked = false;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        asked = asked || e.kind == TestDriver::ModalKind::Dialog;
    EXPECT_TRUE(asked);
}
