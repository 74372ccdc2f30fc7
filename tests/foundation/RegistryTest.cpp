/*
 * Checks string values kept under registry-like paths in INI files. HKEY_CURRENT_USER leads to the
 * user's store, which can be read and written; other roots read the machine's store and refuse
 * writes. The tests work in folders of their own made by TestFolders, and the last one switches to
 * the default files found through the XDG variables. The choice of files and the environment hold
 * for the whole process, so that test puts them back.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/AppInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "TestFolders.h"

TEST(Registry, WritesAndReadsTheUsersKeys)
{
    TestFolders folders;
    const CString key = GetUserRegistryPath("Tarvelio10");
    EXPECT_EQ(key, "HKEY_CURRENT_USER/Software/Pelmarot/Tarvelio10/Tarvelio10");

    EXPECT_EQ(ReadRegistryString(key, "Path"), "");  // nothing yet
    EXPECT_TRUE(WriteRegistryString(key, "Path", "/opt/tarvelio/"));  // creates both sub-keys
    EXPECT_EQ(ReadRegistryString(key, "path"), "/opt/tarvelio/");     // names ignore case
    EXPECT_EQ(ReadRegistryString("hkey_current_user/software/PELMAROT/tarvelio10//Tarvelio10/", "Path"),
              "/opt/tarvelio/");  // lower-case root, empty parts skipped

    // Blanks and quotes at the ends survive.
    EXPECT_TRUE(WriteRegistryString(key, "Odd", " \"x\" "));
    EXPECT_EQ(ReadRegistryString(key, "Odd"), " \"x\" ");
    // An empty text is stored successfully but reads back like a missing value, so a reader cannot
    // tell the two apart.
    EXPECT_TRUE(WriteRegistryString(key, "Odd", ""));
    EXPECT_EQ(ReadRegistryString(key, "Odd"), "");
}

TEST(Registry, RefusesWhatTheRegistryWouldRefuse)
{
    TestFolders folders;
    struct Case { const char* path; const char* name; const char* text; };
    // The last three rows hold characters with a meaning in an INI file: ] closes a section name,
    // = ends a value's name and a line break ends its text.
    const Case refused[] = {
        {"HKEY_CURRENT_USER", "Path", "x"},                        // a single part
        {"HKEY_LOCAL_MACHINE/Software/Pelmarot", "Path", "x"},     // never the machine
        {"Anything/Software/Pelmarot", "Path", "x"},
        {"HKEY_CURRENT_USER/NoSuchKey/Pelmarot", "Path", "x"},     // second part must exist
        {"HKEY_CURRENT_USER/Software/Pel]marot", "Path", "x"},
        {"HKEY_CURRENT_USER/Software/Pelmarot", "Pa=th", "x"},
        {"HKEY_CURRENT_USER/Software/Pelmarot", "Path", "two\nlines"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(WriteRegistryString(c.path, c.name, c.text)) << c.path << " " << c.name;
    // The refused write to HKEY_LOCAL_MACHINE must not even have created the machine's file.
    EXPECT_FALSE(FileExists(folders.Path("machine.ini")));
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER", "Path"), "");
}

TEST(Registry, OtherRootsReadTheMachinesStore)
{
    TestFolders folders;
    // Written straight into the file, since WriteRegistryString refuses this root. The section is
    // the path without its root and with backslashes: HKEY_LOCAL_MACHINE/Software/Pelmarot becomes
    // Software\Pelmarot.
    ASSERT_TRUE(WriteIniString("Software\\Pelmarot\\Zettora4\\Zettora4", "path", "/opt/zettora",
                               folders.Path("machine.ini")));
    EXPECT_EQ(ReadRegistryString("HKEY_LOCAL_MACHINE/Software/Pelmarot/Zettora4/Zettora4", "path"),
              "/opt/zettora");
    EXPECT_EQ(ReadRegistryString("Whatever/Software/Pelmarot/Zettora4/Zettora4", "path"), "/opt/zettora");
    // The user's root does not fall back to the machine's store.
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER/Software/Pelmarot/Zettora4/Zettora4", "path"), "");

    // A value of more than 4095 bytes does not fit the reader.
    const std::string big(5000, 'x');
    // Writing 5000 bytes succeeds; reading them gives an empty string, not the first 4095 bytes.
    ASSERT_TRUE(WriteRegistryString("HKEY_CURRENT_USER/Software/Big", "v", big.c_str()));
    EXPECT_EQ(ReadRegistryString("HKEY_CURRENT_USER/Software/Big", "v"), "");
}

TEST(Registry, DefaultFilesLieInTheXdgConfigFolders)
{
    TestFolders folders;
    const std::string root = folders.Root().GetString();
    // Both come back at the end.
    struct Restore {
        const char* names[2] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
        // Left empty for a variable that was not set, so that it is unset again and not set to an
        // empty text.
        std::optional<std::string> values[2];
        Restore()
        {
            for (int i = 0; i < 2; ++i)
                if (const char* value = std::getenv(names[i]))
                    values[i] = value;
        }
        // Runs after a failed ASSERT too, and before the folders object goes, as it was declared
        // later.
        ~Restore()
        {
            for (int i = 0; i < 2; ++i)
                values[i] ? setenv(names[i], values[i]->c_str(), 1) : unsetenv(names[i]);
            SetRegistryFiles(nullptr, nullptr);
        }
    } restore;
    setenv("XDG_CONFIG_HOME", (root + "user").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "site:" + root + "other").c_str(), 1);
    // Null for both files selects the default places, here below the two variables just set.
    SetRegistryFiles(nullptr, nullptr);

    ASSERT_TRUE(CreateFolder(folders.Path("site")) && CreateFolder(folders.Path("site/Pelmarot")));
    ASSERT_TRUE(WriteIniString("Software\\Pelmarot\\X", "v", "machine", folders.Path("site/Pelmarot/registry.ini")));
    EXPECT_EQ(ReadRegistryString("HKEY_LOCAL_MACHINE/Software/Pelmarot/X", "v"), "machine");  // first folder only
    EXPECT_TRUE(WriteRegistryString("HKEY_CURRENT_USER/Software/Pelmarot/X", "v", "user"));
    // The test made only the site folders, so the user's folders on this path are not its work but
    // come with the write.
    EXPECT_TRUE(FileExists(folders.Path("user/Pelmarot/registry.ini")));
}
