/*
 * Checks the helpers that split, complete and clean file names and paths, along with a few small
 * text and size functions. Most work purely on text, so tables of inputs and results suffice; just
 * the unique names need real files, which are created in a test folder. Letters outside ASCII are
 * written as Windows-1252 bytes. The decimal mark is a setting shared by the whole program.
 */
#include "foundation/FilePath.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FileSystem.h"
#include "foundation/Money.h"
#include "TestFolders.h"

TEST(FilePath, NameAndFolderParts)
{
    // The folder part keeps its separator, so folder and name joined give the path again. If
    // nothing follows the last separator, or there is none, both functions return the whole text,
    // so a missing part can't be recognised by an empty result.
    struct Case { const char* path; const char* name; const char* folder; };
    const Case cases[] = {
        {"C:\\Daten/Belege\\x.pdf", "x.pdf", "C:\\Daten/Belege\\"},  // later separator wins
        {"C:x.pdf", "x.pdf", "C:"},                                  // drive colon
        {"x.pdf", "x.pdf", "x.pdf"},                                 // no separator: whole text
        {"C:\\Daten\\", "C:\\Daten\\", "C:\\Daten\\"},               // trailing separator: whole
        {"/home/a/buch.tvl", "buch.tvl", "/home/a/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    }
}

TEST(FilePath, SeparatorsAndExtensions)
{
    // An empty path stays empty; an added separator would turn it into the root.
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("C:\\Daten/"), "C:\\Daten/");
    EXPECT_EQ(AddBackslash("C:\\Daten\\"), "C:\\Daten\\");
    EXPECT_EQ(AddBackslash("/tmp/a"), "/tmp/a/");

    // GetExtension takes everything after the last point, even across a folder separator, so it
    // suits bare names. ChangeExtToTvlx looks for the point in the last name only.
    struct Case { const char* name; const char* ext; const char* tvlx; };
    const Case cases[] = {
        {"archive.tar.gz", "gz", "archive.tar.tvlx"},
        {".profile", "profile", ".profile.tvlx"},     // a leading point is no extension
        {"name.", "", "name.tvlx"},
        {"meinbuch.tvl", "tvl", "meinbuch.tvlx"},
        {"README", "", "README.tvlx"},
        {"/home/a.tvl/buch", "tvl/buch", "/home/a.tvl/buch.tvlx"},  // folder's point left alone
        {"/home/a.tvl/buch.tvl", "tvl", "/home/a.tvl/buch.tvlx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetExtension(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeExtToTvlx(c.name), c.tvlx) << c.name;
    }
}

TEST(FilePath, UniqueNames)
{
    TestFolders folders;
    // Names are compared without regard to case. "Beleg.pdf" is taken, number 2 is taken by
    // "BELEG2.PDF", so 3 is the first free one.
    for (const char* name : {"Beleg.pdf", "BELEG2.PDF"})
        ASSERT_TRUE(WriteFileAtomic(folders.Path(name), "x"));
    EXPECT_EQ(MakeUniqueName(folders.Root(), "Beleg.pdf"), "Beleg3.pdf");
    // A name without an extension gets ".tmp" even though no such file exists.
    EXPECT_EQ(MakeUniqueName(folders.Root(), "README"), "README.tmp");
    EXPECT_EQ(MakeUniqueName(folders.Root(), "neu.pdf"), "neu.pdf");
    EXPECT_EQ(MakeUniquePath(folders.Path("beleg.pdf")), folders.Path("beleg3.pdf"));
    EXPECT_EQ(MakeUniquePath("nofolder.pdf"), "nofolder.pdf");
}

TEST(FilePath, SafeAndAsciiNames)
{
    // MakeSafeName puts one plain letter for an accented one and drops other marks, while
    // MakeAsciiText writes umlauts as two letters and turns unsuitable characters into
    // underscores.
    EXPECT_EQ(MakeSafeName("B\xFCro-PC (2)"), "Buro-PC 2");
    EXPECT_EQ(MakeSafeName("\xC4\xD6\xDC\xDF\xE9\xE8!"), "AOUsee");
    EXPECT_EQ(MakeAsciiText("M\xFCller & S\xF6hne: 50%"), "Mueller_&_Soehne__50%");
    EXPECT_EQ(MakeAsciiText("a/b\\c*?\"<>|\x7F\x80"), "a_b_c______\x7F_");
}

TEST(FilePath, FileNameOfATitle)
{
    // The result can be empty, so a caller needs a name of its own for that case.
    struct Case { const char* title; const char* want; };
    const Case kCases[] = {
        {"Einnahmen der G\xE4rtnerei\nJanuar 2025", "Einnahmen der G\xE4rtnerei Januar 2025"},   // lines joined
        {"1000 Kasse Mai 2024   (Meine Buchhaltung)", "1000 Kasse Mai 2024 (Meine Buchhaltung)"},  // blanks run together
        {"Konten 01/2025: A*B?", "Konten 01-2025- A-B-"},          // marks no file system takes
        {"a\\b\"c<d>e|f\x01g", "a-b-c-d-e-f-g"},
        {"  ..Bericht.  ", "Bericht"},                               // no hidden file, no dot at the end
        {" \r\n\t. ", ""},                                            // nothing left
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MakeFileNameOfTitle(c.title), c.want) << c.title;
    // A long title is cut to 100 characters.
    EXPECT_EQ(MakeFileNameOfTitle(CString(std::string(150, 'x'))), CString(std::string(100, 'x')));
}

TEST(FilePath, SmallTextTests)
{
    // Empty text passes, so callers that need a number must check for emptiness themselves.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));

    // Reading starts at the first digit and ends at the first other character, wherever that is;
    // the minus in "R-5" is not a sign. A result of 0 can also mean that no digit was found.
    struct Case { const char* text; int want; };
    const Case cases[] = {
        {"Beleg 17", 17}, {"Rechnung 2023 (Kopie)", 2023}, {"ohne", 0},
        {"12 34", 12},     // the number reading stops at the blank
        {"", 0}, {"R-5", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTrailingNumber(c.text), c.want) << c.text;
}

TEST(FilePath, Megabytes)
{
    // Called with an argument, this sets the mark. 1536 * 1024 bytes are 1.5 MB at 1024 * 1024
    // bytes each; whole numbers show no decimals.
    GetDecimalMark(",");
    EXPECT_EQ(FormatMegabytes(1536 * 1024), "1,5 MB");
    EXPECT_EQ(FormatMegabytes(10 * 1024 * 1024), "10 MB");
    EXPECT_EQ(FormatMegabytes(0), "0 MB");
    GetDecimalMark(".");
    EXPECT_EQ(FormatMegabytes(10 * 1024 * 1024), "10 MB");
    EXPECT_EQ(FormatMegabytes(1536 * 1024), "1.5 MB");
    // The mark outlives the test, so the comma is set again for whatever runs next.
    GetDecimalMark(",");
}
