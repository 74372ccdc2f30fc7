// The program's start-up and exit, headless, on a fresh user folder.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include <filesystem>
#include <fstream>

#include "dialogs/NewHtmlCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/Today.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/DataFileChoice.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "tests/dialogs/WholeTextChecks.h"

namespace {

/// Makes a data file at \p path (it becomes the open file), with \p password
/// when not empty, and leaves no file open.
void MakeDataFile(const CString& path, const char* password = "")
{
    ASSERT_TRUE(CreateDefaultDataFile(path));
    if (*password) {
        ASSERT_TRUE(GetOptionTable().SetString(OPT_KENNWORT, password));
    }
    SetDataFileChanged(false);
    GetRecentFiles().RemoveAll();
    CStammdaten().SetLastFiles(CStringArray());
}

void TypePassword(const char* text)
{
    TestDriver::PushDialogAnswer([text](CDialog& d) {
        d.SetDlgItemText(IDC_KENNWORT_EINGABE, text);
        d.PostMessage(WM_COMMAND, IDOK);
    });
}

}  // namespace

TEST_F(AppTest, FirstStartCreatesTheDefaultFileOpensItAndShowsTheLastPage)
{
    ASSERT_TRUE(Start());
    const CString book = DataFolderFile("meinbuch.tvl");
    EXPECT_TRUE(FileExists(book));
    EXPECT_EQ(GetCurrentDataFile(), book);
    ASSERT_EQ(GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(GetRecentFiles()[0], book);
    // Full screen is the default: the home page, after the options page.
    EXPECT_EQ(Page(), UINT(kPageHome));
    EXPECT_EQ(History(), (std::vector<UINT>{0, kPageOptions}));
    EXPECT_EQ(Frame()->GetWindowTextString(), "meinbuch.tvl");
    EXPECT_EQ(m_app->m_strAppName, "Tarvelio");   // the title of the plain message boxes
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Uebernahme9", 0), 1);
    // The report period is the current month.
    EXPECT_EQ(GetReportZeitraum().GetFrom().GetDay(), 1);
    EXPECT_EQ(GetReportZeitraum().GetFrom().GetMonth(), GetToday().GetMonth());
    EXPECT_EQ(CStammdaten().GetLastFiles().GetSize(), 1);
    EXPECT_EQ(TestDriver::Shown().size(), 0u);   // nothing was asked
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(AppTest, TheFirstPageFollowsLastChildAndTheScreenMode)
{
    struct Case {
        const char* lastChild;   // nullptr: not stored
        int fullscreen;
        UINT page;
    };
    const Case cases[] = {
        {nullptr, 0, kPageCash}, {"5", 0, kPageReports}, {"14", 0, kPageManual}, {"-1", 0, kPageManual},
        {"1", 0, kPageOptions},  {"5", 1, kPageHome},
    };
    for (const Case& c : cases) {
        CStammdaten settings;
        if (c.lastChild)
            settings.WriteLocal("LastChild", c.lastChild);
        else
            settings.DeleteLocal("LastChild");
        settings.WriteGlobalInt("Fullscreen", c.fullscreen);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Page(), c.page) << (c.lastChild ? c.lastChild : "none") << " " << c.fullscreen;
        // Starting on the options page records nothing more.
        const std::vector<UINT> history = c.page == kPageOptions ? std::vector<UINT>{0}
                                                                 : std::vector<UINT>{0, kPageOptions};
        EXPECT_EQ(History(), history);
        Stop();
    }
}

TEST_F(AppTest, ParseOpenSwitchFindsThePath)
{
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"/OPEN:\"/home/anna/Meine Buecher/buch.tvl\"", "/home/anna/Meine Buecher/buch.tvl"},
        {"/open: \"/tmp/a b.tvl\" /x", "/tmp/a b.tvl"},
        {"/Open:  C:\\Daten\\Buch.tvl\\", "C:\\Daten\\Buch.tvl"},
        {"-x /open:/tmp/buch.tvl", "/tmp/buch.tvl"},
        {"/open:", ""},
        {"/version", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseOpenSwitch(c.line), c.path) << c.line;
}

TEST_F(AppTest, OpenSwitchOpensTheNamedFile)
{
    CreateFolder(m_folders.Path("Meine Buecher"));
    const CString book = m_folders.Path("Meine Buecher/Verein.tvl");
    MakeDataFile(book);
    ASSERT_TRUE(Start("/Open:\"" + book + "\""));
    EXPECT_EQ(GetCurrentDataFile(), book);
    EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl")));
    EXPECT_EQ(GetRecentFiles()[0], book);
    EXPECT_EQ(Frame()->GetWindowTextString(), "Verein.tvl");
}

TEST_F(AppTest, OpenSwitchUnpacksAPackageFirst)
{
    const CString book = m_folders.Path("Verein.tvl");
    MakeDataFile(book);
    const CString package = m_folders.Path("Verein.tvlx");
    ASSERT_TRUE(PackTvlx(book, package));
    const CString target = m_folders.Path("entpackt.tvl");
    TypeUnpackTarget(target);
    ASSERT_TRUE(Start("/open:" + package));
    EXPECT_EQ(GetCurrentDataFile(), target);
    EXPECT_TRUE(FileExists(target));
}

// A file manager's "open with" names the file alone, as one argument: a
// data file or a package named so opens as with "/open:".
TEST_F(AppTest, ABareDataFileArgumentOpensLikeTheOpenSwitch)
{
    CreateFolder(m_folders.Path("Meine Buecher"));
    const CString book = m_folders.Path("Meine Buecher/Verein 2025.TVL");
    MakeDataFile(book);
    const CString package = m_folders.Path("Meine Buecher/Kopie Verein.tvlx");
    ASSERT_TRUE(PackTvlx(book, package));
    const CString unpacked = m_folders.Path("Meine Buecher/entpackt.tvl");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        CString opened;
    };
    const Case kCases[] = {
        {"absolute, blanks and capitals", {ToFsPath(book).string()}, book},
        {"relative to the current folder", {"Meine Buecher/./Verein 2025.TVL"}, book},
        {"a package, unpacked first", {ToFsPath(package).string()}, unpacked},
        {"after another argument", {"/x", ToFsPath(book).string()}, book},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ToFsPath(m_folders.Root()));
    for (const Case& c : kCases) {
        GetRecentFiles().RemoveAll();
        CStammdaten().SetLastFiles(CStringArray());
        if (c.opened == unpacked)
            TypeUnpackTarget(unpacked);
        ASSERT_TRUE(StartWithArguments(c.arguments)) << c.what;
        EXPECT_EQ(GetCurrentDataFile(), c.opened) << c.what;
        EXPECT_EQ(GetRecentFiles()[0], c.opened) << c.what;
        EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl"))) << c.what;
        Stop();
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A bare data file that cannot be opened is named to the user exactly as
// "/open:" names it; cancelling ends the start and makes no new file.
TEST_F(AppTest, ABareDataFileThatIsMissingGetsTheOpenSwitchMessage)
{
    const CString missing = m_folders.Path("weg/Buch.tvl");
    std::vector<CString> texts;
    for (int form = 0; form < 2; ++form) {
        TestDriver::Reset();
        TestDriver::PushDialogAnswer([&texts](CDialog& d) {
            texts.push_back(d.GetDlgItem(IDC_WAHL_TEXT)->GetWindowTextString());
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        const bool started = form == 0 ? Start("/open:\"" + missing + "\"")
                                       : StartWithArguments({ToFsPath(missing).string()});
        EXPECT_FALSE(started) << form;
        ASSERT_EQ(Count(TestDriver::ModalKind::Dialog), 1) << form;
        EXPECT_EQ(TestDriver::Shown()[0].id, UINT(IDD_ERROR_OPEN)) << form;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << form;
        Stop();
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].Find(missing), -1) << texts[0];
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl")));
}

TEST_F(AppTest, CancellingTheUnpackingEndsTheStart)
{
    const CString book = m_folders.Path("Verein.tvl");
    MakeDataFile(book);
    const CString package = m_folders.Path("Verein.tvlx");
    ASSERT_TRUE(PackTvlx(book, package));
    TestDriver::PushDialogResult(IDCANCEL);          // the unpack dialog
    EXPECT_FALSE(Start("/open:" + package));
    ASSERT_EQ(Count(TestDriver::ModalKind::Dialog), 1);
    EXPECT_EQ(TestDriver::Shown()[0].id, UINT(IDD_OPEN_TVLX));
    EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl")));
}

TEST_F(AppTest, AWrongPasswordIsAskedAgainAndCancelEnds)
{
    const CString book = m_folders.Path("geheim.tvl");
    MakeDataFile(book, "sesam");
    TypePassword("falsch");
    TestDriver::PushMessageBoxAnswer(IDOK);          // message 140
    TestDriver::PushDialogResult(IDCANCEL);          // the second question
    TestDriver::PushDialogResult(IDCANCEL);          // the choice after the failure
    EXPECT_FALSE(Start("/open:" + book));
    EXPECT_TRUE(BoxShown(140));
    EXPECT_EQ(Count(TestDriver::ModalKind::Dialog), 3);
    EXPECT_EQ(TestDriver::Shown().back().id, UINT(IDD_NEU_ODER_OEFFNEN));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    // The options page was shown when the start ended: the next start shows it.
    Stop();
    EXPECT_EQ(CStammdaten().GetLastChild(), int(kPageOptions));
}

TEST_F(AppTest, TheRightPasswordOpensAfterAWrongOneAndARetry)
{
    const CString book = m_folders.Path("geheim.tvl");
    MakeDataFile(book, "sesam");
    TypePassword("falsch");
    TestDriver::PushMessageBoxAnswer(IDOK);          // message 140
    TestDriver::PushDialogResult(IDCANCEL);
    TestDriver::PushDialogResult(IDOK);              // "Wiederholen"
    TypePassword("SESAM");
    ASSERT_TRUE(Start("/open:" + book));
    EXPECT_EQ(GetCurrentDataFile(), book);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(AppTest, AMissingRecentFileOffersAnotherOrANewFile)
{
    const CString gone = m_folders.Path("weg.tvl");
    CStringArray recent;
    recent.Add(gone);
    CStammdaten().SetLastFiles(recent);
    CString shown;
    TestDriver::PushDialogAnswer([&shown](CDialog& d) {
        shown = d.GetDlgItem(IDC_WAHL_TEXT)->GetWindowTextString();
        const QImage picture = RenderedPng(&d, "error_open.png");
        EXPECT_EQ(picture.size(), ClientSize(&d));
        EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(dynamic_cast<CNewDialog&>(d))));
        CWnd* link = d.GetDlgItem(IDC_WAHL_NEU);
        CRect r;
        link->GetClientRect(&r);
        TestDriver::ClickAt(link, CPoint(r.left + 8, r.CenterPoint().y));   // on the link's text
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {   // the new bookkeeping
        TestDriver::TypeText(d.GetDlgItem(IDC_NEU_NAME), "Verein 2025");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PushMessageBoxAnswer(IDOK);   // where the new file went
    ASSERT_TRUE(Start());
    EXPECT_NE(shown.Find("weg.tvl"), -1) << shown;
    EXPECT_NE(shown.Find("konnte nicht ge"), -1) << shown;
    const CString fresh = DataFolderFile("Verein2025.tvl");
    EXPECT_EQ(GetCurrentDataFile(), fresh);
    EXPECT_TRUE(FileExists(fresh));
    EXPECT_EQ(GetRecentFiles()[0], fresh);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A file that cannot be opened is named whole, however long its path (over
// 185 characters, with blanks or without): the choice grows as the message
// box does, so that every word of its text lies inside the text, nothing
// scrolls and no line is cut, and the links and buttons stand below it.
// Look at the pictures.
TEST_F(AppTest, AMissingFileIsNamedWholeHoweverLongItsPath)
{
    struct Case {
        const char* png;
        CString path;
    };
    const Case kCases[] = {
        {"png/error_open_long_path_blanks.png",
         m_folders.Path("Buchhaltungen/Verein f\xFCr Heimatpflege und Brauchtum e.V. 2027/Kassenbuch und Bankbuch/"
                        "Unterlagen des Vorstands f\xFCr die Mitgliederversammlung im M\xE4rz/Entw\xFCrfe und Korrekturen/"
                        "Hauptbuch des Vereins 2027 Entwurf vom Kassenwart.tvl")},
        {"png/error_open_long_path.png",
         m_folders.Path("Buchhaltungen/VereinFuerHeimatpflegeUndBrauchtum2027/KassenbuchUndBankbuch/"
                        "UnterlagenDesVorstands/HauptbuchDesVereins2027EntwurfVomKassenwartMitAllenBelegen.tvl")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.png);
        ASSERT_GE(c.path.GetLength(), 185);
        TestDriver::Reset();
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_ERROR_OPEN));
            auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_WAHL_TEXT));
            ASSERT_NE(view, nullptr);
            const QImage picture = RenderedPng(&d, c.png);
            ExpectDialogPicture(picture, d);
            CRect work;
            ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
            CRect box;
            d.GetWindowRect(&box);
            EXPECT_LE(box.Width(), work.Width());
            EXPECT_LE(box.Height(), work.Height());

            // Every word inside the text, which shows all of it, above the
            // links and the buttons, which stand inside the dialog.
            EXPECT_TRUE(ViewWordsInside(*view));
            EXPECT_EQ(view->m_scrollMax, 0);
            const CRect text = ClientRectOf(&d, view);
            CRect client;
            d.GetClientRect(&client);
            int below = client.bottom;
            for (const int id : {int(IDC_WAHL_ANDERE), int(IDC_WAHL_NEU), int(IDOK), int(IDCANCEL)}) {
                const CRect r = ClientRectOf(&d, d.GetDlgItem(id));
                EXPECT_GE(r.top, text.bottom) << id;
                EXPECT_LE(r.right, client.right) << id;
                EXPECT_LE(r.bottom, client.bottom) << id;
                below = std::min(below, int(r.top));
            }
            for (const CRect& r : view->m_wordRects) {
                const CRect word = InDialog(&d, view, r);
                EXPECT_TRUE(text.PtInRect(word.TopLeft()) && word.right <= text.right && word.bottom <= below)
                    << word.left << "," << word.top << "-" << word.right << "," << word.bottom;
            }
            // The words make the whole path; its end, the file's name, is drawn.
            const std::vector<CString> words = ViewWordTexts(*view);
            ASSERT_EQ(words.size(), view->m_wordRects.size());
            CString joined, path = c.path;
            for (const CString& w : words)
                joined += w;
            path.Remove(' ');
            EXPECT_NE(joined.Find("'" + path + "'"), -1) << joined;
            const int name = ViewWordEndingWith(*view, ".tvl'");
            ASSERT_GE(name, 0);
            EXPECT_GT(InkIn(picture, InDialog(&d, view, view->m_wordRects[size_t(name)]), view->m_background), 0);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        EXPECT_FALSE(Start("/open:\"" + c.path + "\""));
        EXPECT_EQ(Count(TestDriver::ModalKind::Dialog), 1);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        Stop();
    }
}

TEST_F(AppTest, VersionWritesTheVersionFileAndEnds)
{
    const CString before = GetCurrentDataFile();
    EXPECT_FALSE(Start("/open:/tmp/x.tvl /VERSION"));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    std::ifstream in(m_folders.Path("version.htm").GetString());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1011");
    EXPECT_EQ(GetCurrentDataFile(), before);
    EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl")));
}

// Paths are written with "/": a book in a folder whose name begins with
// "version" opens, however it is named, and writes no version file.
TEST_F(AppTest, APathIsNeverTakenForTheVersionSwitch)
{
    const CString books[] = {m_folders.Path("Versionen 2024/buch.tvl"), m_folders.Path("version/Kasse.tvl"),
                             m_folders.Path("VERSION.alt/x.tvl")};
    for (const CString& book : books) {
        CreateFolder(GetFolderPart(book));
        MakeDataFile(book);
    }
    struct Case {
        std::vector<std::string> arguments;
        const CString& opened;
    };
    const Case kCases[] = {
        {{ToFsPath(books[0]).string()}, books[0]},
        {{"/open:" + ToFsPath(books[0]).string()}, books[0]},
        {{"/open:", ToFsPath(books[1]).string()}, books[1]},
        {{"/OPEN:" + ToFsPath(books[2]).string()}, books[2]},
    };
    for (const Case& c : kCases) {
        GetRecentFiles().RemoveAll();
        CStammdaten().SetLastFiles(CStringArray());
        ASSERT_TRUE(StartWithArguments(c.arguments)) << c.arguments[0];
        EXPECT_EQ(GetCurrentDataFile(), c.opened) << c.arguments[0];
        EXPECT_FALSE(FileExists(m_folders.Path("version.htm"))) << c.arguments[0];
        Stop();
    }

    // The switch itself, also beside a path that holds it.
    const std::vector<std::string> kSwitches[] = {{"/version"},
                                                  {"/Version"},
                                                  {"/open:" + ToFsPath(books[1]).string(), "/VERSION"},
                                                  {"/version:"},
                                                  {"/version/open:" + ToFsPath(books[1]).string()}};
    for (const std::vector<std::string>& arguments : kSwitches) {
        DeleteFileQuiet(m_folders.Path("version.htm"));
        EXPECT_FALSE(StartWithArguments(arguments)) << arguments.back();
        EXPECT_EQ(m_app->m_pMainWnd, nullptr) << arguments.back();
        EXPECT_TRUE(FileExists(m_folders.Path("version.htm"))) << arguments.back();
        Stop();
    }
    const std::vector<CString> paths = {"/Versionen 2024/buch.tvl", "/version 2024/buch.tvl", "/version/buch.tvl",
                                        "/versions/", "/VERSION.TVLX"};
    for (const CString& path : paths)
        EXPECT_FALSE(HasProgramSwitch({path}, "/version", false)) << path;
    EXPECT_FALSE(HasProgramSwitch({"/modules:x"}, "/modules", true));
    EXPECT_TRUE(HasProgramSwitch({"/MODULES"}, "/modules", true));
}

// "/open:" counts wherever an argument holds it, as the start-up reads the
// command line: text before it changes nothing. Without a path after it the
// start is the one without a file (here the recent file), never the choice
// of another file; with one, in the same argument or the next, that file
// opens.
TEST_F(AppTest, TextBeforeTheOpenSwitchChangesNothing)
{
    const CString recent = m_folders.Path("zuletzt.tvl");
    const CString named = m_folders.Path("Meine Buecher/Verein 2025.tvl");
    CreateFolder(GetFolderPart(named));
    MakeDataFile(recent);
    MakeDataFile(named);
    const std::string path = ToFsPath(named).string();
    struct Case {
        std::vector<std::string> arguments;
        const CString& opened;
    };
    const Case kCases[] = {
        {{"/open:"}, recent},                 // the switch alone names no file
        {{"x/open:"}, recent},                // nor does it after other text
        {{"--Start/OPEN:"}, recent},
        {{"x/open:\"\""}, recent},             // an empty quoted path
        {{"-x", "x/open:"}, recent},
        {{"/open:" + path}, named},
        {{"x/open:" + path}, named},          // the path in the same argument
        {{"x/Open:\"" + path + "\""}, named},
        {{"x/open:", path}, named},           // the path as the next argument
        {{"/open:", path}, named},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments.front());
        TestDriver::Reset();
        GetRecentFiles().RemoveAll();
        CStringArray last;
        last.Add(recent);
        CStammdaten().SetLastFiles(last);
        ASSERT_TRUE(StartWithArguments(c.arguments));
        // A file named beside the switch is the one the switch names.
        EXPECT_TRUE(m_app->m_startFile.IsEmpty() || m_app->m_startFile == c.opened) << m_app->m_startFile;
        EXPECT_EQ(GetCurrentDataFile(), c.opened);
        EXPECT_EQ(GetRecentFiles()[0], c.opened);
        EXPECT_EQ(Count(TestDriver::ModalKind::Dialog), 0);   // no choice of another file
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        Stop();
    }
}

TEST_F(AppTest, ExitStoresThePageAndBacksUpOnlyAChangedFile)
{
    CStammdaten().WriteGlobalInt("Fullscreen", 0);
    ASSERT_TRUE(Start());
    Command(32792);   // reports, page 5
    ASSERT_EQ(Page(), UINT(kPageReports));
    Stop();
    CStammdaten settings;
    EXPECT_EQ(settings.GetLastChild(), int(kPageReports));
    EXPECT_EQ(settings.ReadLocalInt("ShowHelp", -1), 1);
    CStringArray backups;
    FindFiles(GetBackupFolder() + "*", backups);
    EXPECT_EQ(backups.GetSize(), 0) << "unchanged file backed up";

    // A change, and a page that is not started with.
    ASSERT_TRUE(Start());
    Command(32784);   // other bookings, page 4
    SetDataFileChanged(true);
    Stop();
    EXPECT_EQ(CStammdaten().GetLastChild(), int(kPageReports));
    backups.RemoveAll();
    FindFiles(GetBackupFolder() + "*", backups);
    ASSERT_EQ(backups.GetSize(), 1);
    EXPECT_TRUE(backups[0].Find("meinbuch.tvl") >= 0);
}

TEST_F(AppTest, RestartStartsTheProgramAgainAfterTheExit)
{
    ASSERT_TRUE(Start());
    Command(53333);
    // The exit is posted, and the exit posts the closing of the main window:
    // two rounds of handling at least, however long each takes.
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return m_app->m_pMainWnd == nullptr; }));
    m_started = false;
    m_app->ExitInstance();
    ASSERT_EQ(TestDriver::StartedPrograms().size(), 1u);
    EXPECT_TRUE(TestDriver::StartedPrograms()[0].Find("test_shell") >= 0);
}
