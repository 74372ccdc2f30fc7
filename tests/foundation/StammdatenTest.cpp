/*
 * Tests settings kept in an ini file, in one section per computer (local) and one shared section
 * (global), and the shortening of the computer names that label the local ones. The typed readers
 * convert the stored text and fall back to a default, and CStammdaten adds accessors for single
 * workstation settings on top. Each settings test creates a TestFolders object first, because the
 * store finds its file below the folders set up there.
 */
#include "foundation/Stammdaten.h"

#include <gtest/gtest.h>

#include "foundation/ComputerName.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "TestFolders.h"

TEST(Stammdaten, DefaultFileAndSections)
{
    TestFolders folders;
    CUniStammdaten store;
    EXPECT_EQ(store.GetIniPath(), folders.Path("user/daten/data.ini"));
    EXPECT_EQ(store.GetLocalSection(), "TESTPC");
    EXPECT_TRUE(store.WriteLocal("FontSize", "90"));
    EXPECT_TRUE(store.WriteGlobal("Uebernahme9", "1"));
    // Read past the store, straight from the file, to prove which section and key the value went
    // to.
    EXPECT_EQ(ReadIniString("TESTPC", "FontSize", "", GetDataFile("data.ini")), "90");
    EXPECT_EQ(CUniStammdaten().ReadGlobal("Uebernahme9", ""), "1");  // seen by a new object

    // A computer name with nothing safe in it shares the GLOBAL section.
    SetComputerNameOverride("***");
    CUniStammdaten odd;
    EXPECT_EQ(odd.GetLocalSection(), "GLOBAL");
    // Both names lead to the same entry, so the 1 written globally above is also the local value.
    EXPECT_EQ(odd.ReadLocal("Uebernahme9", ""), odd.ReadGlobal("Uebernahme9", ""));

    // Another file and shared-section name (the cloud's local.ini).
    CUniStammdaten local(GetDataFile("local.ini"));
    local.SetGlobalSection("clouddrive");
    EXPECT_TRUE(local.WriteGlobal("enabled", "0"));
    EXPECT_EQ(ReadIniString("clouddrive", "enabled", "", GetDataFile("local.ini")), "0");
}

TEST(Stammdaten, TypedValues)
{
    TestFolders folders;
    CUniStammdaten store;
    struct Case { const char* stored; int want; };
    // Only an empty or missing value gives the default of 7. Other text is read as far as it is a
    // number: "12x" gives 12, and "abc" gives 0 rather than 7.
    const Case cases[] = {{"", 7}, {"abc", 0}, {"12x", 12}, {" -3", -3}};
    for (const Case& c : cases) {
        store.WriteLocal("n", c.stored);
        EXPECT_EQ(store.ReadLocalInt("n", 7), c.want) << c.stored;
        store.WriteGlobal("n", c.stored);
        EXPECT_EQ(store.ReadGlobalInt("n", 7), c.want) << c.stored;
    }
    EXPECT_EQ(store.ReadLocalInt("missing", 4), 4);

    store.WriteGlobalDatum("d", CDatum(5, 3, 2024));
    EXPECT_EQ(store.ReadGlobal("d", ""), "05.03.2024");
    EXPECT_EQ(store.ReadGlobalDatum("d", CDatum()), CDatum(5, 3, 2024));
    store.WriteGlobal("d", "");
    // An empty text counts as no date, so the caller's default comes back.
    EXPECT_EQ(store.ReadGlobalDatum("d", CDatum(1, 1, 2000)), CDatum(1, 1, 2000));
    store.WriteLocalDatum("ld", CDatum(31, 12, 2023));
    EXPECT_EQ(store.ReadLocalDatum("ld"), CDatum(31, 12, 2023));
    EXPECT_EQ(store.ReadLocalDatum("none"), CDatum());

    store.WriteGlobal("gone", "x");
    EXPECT_TRUE(store.DeleteGlobal("gone"));
    EXPECT_EQ(store.ReadGlobal("gone", "default"), "default");
}

TEST(Stammdaten, WorkstationAccessors)
{
    TestFolders folders;
    CStammdaten settings;
    struct FontCase { const char* stored; int want; };
    // Sizes are held between 80 and 110, and 100 applies when nothing is stored. "abc" reads as 0
    // and is therefore raised to 80.
    const FontCase fonts[] = {{nullptr, 100}, {"79", 80}, {"111", 110}, {"abc", 80}, {"95", 95}};
    for (const FontCase& c : fonts) {
        settings.WriteLocal("FontSize", c.stored);
        EXPECT_EQ(settings.GetFontSize(), c.want) << (c.stored ? c.stored : "missing");
    }

    CArray<int> defaults, widths;
    for (int w : {50, 60, 70})
        defaults.Add(w);
    settings.WriteLocal("ListWidth3", "10,20");
    settings.GetListWidths(3, widths, defaults);
    // Stored widths replace the defaults position by position: 10 and 20 are stored, and 70 fills
    // the third place.
    EXPECT_EQ(widths.vec(), (std::vector<int>{10, 20, 70}));
    settings.WriteLocal("ListWidth3", "10,20,30,40");
    settings.GetListWidths(3, widths, defaults);
    // Stored widths beyond the number of defaults are kept.
    EXPECT_EQ(widths.vec(), (std::vector<int>{10, 20, 30, 40}));
    settings.GetListWidths(4, widths, defaults);
    // Nothing is stored for list 4, so the defaults apply, and the fourth width left from the call
    // before must go.
    EXPECT_EQ(widths.vec(), (std::vector<int>{50, 60, 70}));
    settings.SetListWidths(5, defaults);
    EXPECT_EQ(settings.ReadLocal("ListWidth5", ""), "50,60,70");
    settings.SetListSortCol(5, 2);
    EXPECT_EQ(settings.GetListSortCol(5), 2);
    EXPECT_EQ(settings.GetListSortCol(6), 0);

    CStringArray paths;
    paths.Add("/a/eins.tvl");
    paths.Add("/a/zwei.tvl");
    settings.SetLastFiles(paths);
    EXPECT_EQ(settings.ReadLocal("LastFile2", "x"), "/a/zwei.tvl");
    // The default "x" would show up if a key were absent. Writing the unused places empty keeps
    // paths of an earlier, longer list from coming back.
    for (const char* key : {"LastFile3", "LastFile4", "LastFile5"})
        EXPECT_EQ(settings.ReadLocal(key, "x"), "") << key;  // written empty
    // Differs from the first path only in case, so it counts as a repeat.
    settings.WriteLocal("LastFile4", "/A/EINS.TVL");
    EXPECT_EQ(settings.GetLastFiles().GetSize(), 2);  // empty and repeated entries left out

    EXPECT_EQ(settings.GetBackupFolder(), GetBackupFolder());
    settings.WriteLocal("backup", folders.Path("install"));
    // The stored path has no slash at the end; the accessor adds it.
    EXPECT_EQ(settings.GetBackupFolder(), folders.Path("install/"));
    settings.WriteLocal("backup", folders.Path("gone"));
    EXPECT_EQ(settings.GetBackupFolder(), GetBackupFolder());  // a vanished folder counts as unset

    EXPECT_TRUE(settings.GetAutoBackup());
    settings.WriteLocal("AutoBackup", "0");
    EXPECT_FALSE(settings.GetAutoBackup());
    settings.WriteLocal("AutoBackup", "");
    // Only the stored "0" turns the backup off here; an empty value counts as unset, which means
    // on.
    EXPECT_TRUE(settings.GetAutoBackup());
    EXPECT_EQ(settings.GetMsgMailOk(), 1);
    EXPECT_EQ(settings.GetQuittungManuell(), 0);
}

TEST(ComputerName, LongHostNamesAreShortenedTheSameWayEveryTime)
{
    EXPECT_EQ(ShortenComputerName("buero"), "buero");
    // The domain is cut off at the dot, and the 15 characters left just fit.
    EXPECT_EQ(ShortenComputerName("pc15charactersx.example.org"), "pc15charactersx");
    const CString a = ShortenComputerName("build-server-01-production");
    const CString b = ShortenComputerName("build-server-01-testing");
    EXPECT_EQ(a.GetLength(), 15);
    // Ten characters of the name and a hyphen are followed by four that depend on the rest of the
    // name, which makes 15.
    EXPECT_EQ(a.Left(11), "build-serv-");
    EXPECT_NE(a, b);  // a common start does not merge two computers
    // The domain goes before the shortening, so it does not influence the last four characters.
    EXPECT_EQ(a, ShortenComputerName("build-server-01-production.lan"));
    EXPECT_LE(GetComputerNameCached().GetLength(), 15);
}
