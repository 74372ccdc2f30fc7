/*
 * Checks the services a program leans on from its start: the folders it works in, version,
 * registry and brand texts, message boxes, workstation helpers and the clipboard. Several of them
 * keep state for the whole process, so the tests set edition 0 again, put the old message handler
 * back and reset the remembered receipt folder. Tests that write files or settings first build a
 * TestFolders object and work in its user and install folders. The clipboard test needs a process
 * in which no QGuiApplication exists yet.
 */
#include "foundation/AppInfo.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QClipboard>
#include <QGuiApplication>

#include "foundation/Clipboard.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "foundation/Workstation.h"
#include "TestFolders.h"

TEST(ProgramFolders, DerivedPaths)
{
    TestFolders folders;
    // The path ends in a slash, so the expected paths below are made by plain appending.
    const CString user = folders.Path("user/");
    EXPECT_EQ(GetProgramFolder(), user);
    EXPECT_EQ(GetDataFile("data.ini"), user + "daten/data.ini");
    EXPECT_EQ(GetDataFile(""), user + "daten/");
    // An empty name gives the folder tmp without a closing slash, whereas GetDataFile keeps the
    // slash after daten; whoever appends a name must know which form they hold.
    EXPECT_EQ(GetTempFile(""), user + "tmp");
    EXPECT_EQ(GetTempFile("x.pdf"), user + "tmp/x.pdf");
    EXPECT_EQ(GetBackupFolder(), user + "backup/");
    for (const char* sub : {"daten", "tmp", "backup"})
        EXPECT_TRUE(FolderExists(user + sub)) << sub;

    // A shipped file is found in the install folder until the user has one.
    EXPECT_EQ(GetSettingsFile("settings.ini"), user + "settings.ini");
    ASSERT_TRUE(WriteFileAtomic(folders.Path("install/sRGB.icc"), "icc"));
    // The same name is asked for again once the user's copy is written, so the place must be
    // looked up on each call and not remembered from this one.
    EXPECT_EQ(GetSettingsFile("sRGB.icc"), folders.Path("install/sRGB.icc"));
    ASSERT_TRUE(WriteFileAtomic(user + "sRGB.icc", "mine"));
    EXPECT_EQ(GetSettingsFile("sRGB.icc"), user + "sRGB.icc");
    EXPECT_EQ(GetInstallFile("sRGB.icc"), folders.Path("install/sRGB.icc"));
}

// Only the programs the build made, where the build put them, may use the
// build and source trees; an install, even one below the build folder, never.
TEST(ProgramFolders, OnlyTheBuildsOwnProgramsUseTheBuildTree)
{
    struct Case {
        const char* program;
        bool fromBuild;
    };
    // A plain comparison of beginnings would not pass these rows: /b/buildx/shell starts with the
    // same eight characters as /b/build. Depth counts too: tests/foundation is accepted, while
    // tests alone and tests/shell/installed/bin are not.
    const Case kCases[] = {
        {"/b/build/shell", true},                       // the program
        {"/b/build/tests/foundation", true},            // a test program
        {"/b/build/tools/manualpdf", true},             // a tool
        {"/b/build/bench", true},                       // a benchmark
        {"/usr/bin", false},                            // installed
        {"/b/build/install/bin", false},                // installed below the build folder
        {"/b/build/tests/shell/installed/bin", false},  // deeper than a test program
        {"/b/build/tests", false},
        {"/b/build", false},
        {"/b/build/shellx", false},                     // a name that only begins alike
        {"/b/buildx/shell", false},
        {"/b/build-other/shell", false},                // another build
    };
    for (const Case& c : kCases)
        EXPECT_EQ(IsBuildTreeProgramFolder(c.program, "/b/build"), c.fromBuild) << c.program;
    // An empty build folder has to match nothing, although every path begins with an empty text.
    EXPECT_FALSE(IsBuildTreeProgramFolder("/b/build/shell", "")) << "no build folder compiled in";
    EXPECT_TRUE(RunsFromBuildTree()) << "this test program is the build's";
}

TEST(AppInfo, VersionRegistryAndBrandTexts)
{
    // The free functions below take no such object, yet changes made through this reference show
    // in their results.
    CAppInfo& info = CAppInfo::Get();
    info.FillForTarvelio();
    EXPECT_EQ(info.m_languageFile, "lang_tarvel10_de.ini");
    EXPECT_EQ(GetVersionText(), "10.11");
    EXPECT_EQ(GetUserRegistryPath("Zettora4"), "HKEY_CURRENT_USER/Software/Pelmarot/Zettora4/Zettora4");
    EXPECT_EQ(GetHomepageUrl("nl"), "https://www.pelmarot.nl/");

    const CString text("Pelmarot Software, siehe www.pelmarot.de/hilfe und pelmarot-Team");
    EXPECT_EQ(BrandTextCore(text), text);  // edition 0 keeps every text

    info.m_edition = 2;
    info.m_editionDomain = "partner.example";
    info.m_editionCompany = "Partner";
    info.m_editionRegistryCompany = "PartnerCo";
    // BrandText swaps the domain alone, so the maker's name stays at both ends of the text.
    // BrandTextCore swaps the name as well, with a capital or a small first letter, and still
    // turns the address into partner.example as a whole.
    EXPECT_EQ(BrandText(text), "Pelmarot Software, siehe www.partner.example/hilfe und pelmarot-Team");
    EXPECT_EQ(BrandTextCore(text), "Partner Software, siehe www.partner.example/hilfe und Partner-Team");
    EXPECT_EQ(GetUserRegistryPath("X"), "HKEY_CURRENT_USER/Software/PartnerCo/X/X");
    info.m_editionDomain = "pelmarot.partner";  // a domain holding the maker's name ends too
    // One swap is expected: the name inside the inserted domain must not be taken up again.
    EXPECT_EQ(BrandText("pelmarot.de"), "pelmarot.partner");
    // The object outlives this test, so edition 0 must return before a later test reads a brand
    // text.
    info.m_edition = 0;
}

TEST(HtmlMessage, FileErrorBoxGoesThroughTheSink)
{
    struct Shown { CString html; UINT style; };
    std::vector<Shown> shown;
    // The handler holds shown by reference and must be taken out before shown goes out of scope.
    // It answers 1, the value of the OK button.
    const HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT style, int) {
        shown.push_back({html, style});
        return 1;
    });
    std::string content;
    // The read has to fail first: ShowFileErrorBox is given only the path, and the reason it shows
    // is the error this call leaves behind.
    EXPECT_FALSE(ReadWholeFile("/nonexistent/buch.tvl", content));
    ShowFileErrorBox("/nonexistent/buch.tvl");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, MB_ICONWARNING);
    EXPECT_NE(shown[0].html.Find("Dateifehler"), -1);
    EXPECT_NE(shown[0].html.Find("/nonexistent/buch.tvl"), -1);
    // The error text is fetched after the box was shown, so it matches only if showing the box
    // left the last error as it was.
    EXPECT_NE(shown[0].html.Find(GetLastErrorText()), -1);
    SetHtmlMessageHandler(old);

    // Without a handler a question gets the cautious answer.
    const HtmlMessageHandler mine = SetHtmlMessageHandler(nullptr);
    // The numbers are the Windows button values: 7 is No, 2 is Cancel and 1 is OK.
    EXPECT_EQ(ShowHtmlMessage("Frage?", MB_YESNO), 7);
    EXPECT_EQ(ShowHtmlMessage("Frage?", MB_OKCANCEL), 2);
    EXPECT_EQ(ShowHtmlMessage("Info", MB_ICONINFORMATION), 1);
    SetHtmlMessageHandler(old);
}

TEST(Workstation, SmallServices)
{
    // A text of 20 characters stays as it is. One of 21 keeps them all and still gets the dots,
    // ending at 24; one of 29 keeps its first 23 and ends at 26.
    EXPECT_EQ(ShortenText("12345678901234567890"), "12345678901234567890");
    EXPECT_EQ(ShortenText("123456789012345678901"), "123456789012345678901...");
    EXPECT_EQ(ShortenText("12345678901234567890123456789"), "12345678901234567890123...");

    EXPECT_EQ(GetMarkColor(0), RGB(255, 255, 255));
    EXPECT_EQ(GetMarkColor(4), RGB(190, 220, 255));
    // A number outside the table gives 0, at either end.
    EXPECT_EQ(GetMarkColor(5), 0u);
    EXPECT_EQ(GetMarkColor(-1), 0u);

    // An empty list answers 0, so 0 has to be read as nothing copied.
    EXPECT_EQ(GetFirstCopiedBuchungId(), 0u);
    GetCopiedBuchungIds().Add(42);
    EXPECT_EQ(GetFirstCopiedBuchungId(), 42u);
    GetCopiedBuchungIds().RemoveAll();

    // The scheme in the result can differ from the number asked for: 9 comes back as 6. Callers
    // should go on with the returned scheme.
    const DesignColorChoice nine = GetDesignColorChoice(9);
    EXPECT_EQ(nine.scheme, 6);
    EXPECT_EQ(nine.accent, RGB(60, 40, 100));
    const DesignColorChoice zero = GetDesignColorChoice(0);
    EXPECT_EQ(zero.color, RGB(255, 255, 255));
    EXPECT_TRUE(zero.light);
    EXPECT_EQ(zero.colorText, RGB(20, 20, 20));
    EXPECT_EQ(zero.accent, RGB(70, 110, 160));
    EXPECT_EQ(zero.accentText, RGB(255, 255, 255));
}

TEST(Workstation, ColourSchemeFromSettingsIni)
{
    TestFolders folders;
    EXPECT_EQ(LoadDesignColorChoice().scheme, 5);  // no settings.ini yet
    ASSERT_TRUE(WriteIniString("design", "color", "3", GetSettingsFile("settings.ini")));
    EXPECT_EQ(LoadDesignColorChoice().scheme, 3);
    EXPECT_EQ(LoadDesignColorChoice().accent, RGB(50, 120, 20));
    // Section and key are spelled with capitals this time, and the new value is still the one
    // found, so the names match without regard to case.
    ASSERT_TRUE(WriteIniString("Design", "Color", "-4", GetSettingsFile("settings.ini")));
    EXPECT_EQ(LoadDesignColorChoice().scheme, 0);
    EXPECT_EQ(LoadDesignColorChoice().accent, RGB(70, 110, 160));  // held to scheme 0, whose highlight is fixed
    EXPECT_TRUE(FileExists(folders.Path("user/settings.ini")));  // written in the user's folder
}

TEST(Workstation, ReceiptProgramFolder)
{
    TestFolders folders;
    // The folder is remembered in the process, so one found by an earlier test must be dropped
    // first.
    ResetQuittungFolder();
    EXPECT_EQ(GetQuittungFolder(), "");
    ASSERT_TRUE(WriteRegistryString(GetUserRegistryPath("Zettora4"), "path", "/opt/zettora"));
    EXPECT_EQ(GetQuittungFolder(), "/opt/zettora/");  // looked up again while empty
    ASSERT_TRUE(WriteRegistryString(GetUserRegistryPath("Zettora4"), "path", "/elsewhere"));
    EXPECT_EQ(GetQuittungFolder(), "/opt/zettora/");  // cached once found

    CStammdaten settings;
    settings.WriteLocalInt("QuittungManuell", 1);
    settings.WriteLocal("QuittungPath", "/hand/chosen");
    // With QuittungManuell at 1 the hand-set path wins over the registry, which still holds
    // /elsewhere. Without the reset the remembered /opt/zettora/ would be returned.
    ResetQuittungFolder();
    EXPECT_EQ(GetQuittungFolder(), "/hand/chosen/");
    // Otherwise the remembered path would outlast the settings of this test.
    ResetQuittungFolder();
}

TEST(Clipboard, TextsReachTheClipboard)
{
    // This must run before app is built, as it checks the refusal without an application.
    EXPECT_FALSE(CopyTextToClipboard("x"));  // no user interface yet
    // QGuiApplication keeps referring to argc and argv, so they are declared before it and outlive
    // it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // The text goes in as Windows-1252, where FC is one byte for ü, and is read back as UTF-8,
    // where the same letter is C3 BC.
    ASSERT_TRUE(CopyTextToClipboardZ("M\xFCller"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "M\xC3\xBCller");
}
