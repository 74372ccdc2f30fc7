#include "cloud/SqlTable.h"

#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

namespace {

class SqlTableTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DeleteFileQuiet(GetDataFile("testtabv2.cache"));
        DeleteFileQuiet(GetDataFile("testtab.cache"));
    }
    static void AddRow(CSqlTable& table, int id, const char* name)
    {
        CSqlItem row;
        row.SetInt("id", id);
        row.SetText("name", name);
        table.rows.Rows().AddCopy(row);
    }
    static std::string Content(const CString& path)
    {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
};

}  // namespace

// The registry always holds "files" with its six columns; names are exact.
TEST(SqlTableRegistry, FilesIsBuiltIn)
{
    CSqlTableRegistry registry;
    EXPECT_TRUE(registry.IsRegistered("files"));
    EXPECT_FALSE(registry.IsRegistered("Files"));
    const CSqlTable& files = registry.Get("files");
    ASSERT_EQ(files.columnNames.GetSize(), 6);
    const char* names[] = {"id", "stamp", "name", "prgid", "size", "tmpname"};
    const UINT types[] = {0, 4, 1, 0, 0, 1};
    const UINT lengths[] = {0, 0, 100, 0, 0, 40};
    const char* defaults[] = {"", "0000-00-00 00:00:00", "", "0", "0", ""};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(files.columnNames[i], names[i]);
        EXPECT_EQ(files.columnTypes[i], types[i]) << names[i];
        EXPECT_EQ(files.columnLengths[i], lengths[i]) << names[i];
        EXPECT_EQ(files.columnDefaults[i], defaults[i]) << names[i];
    }

    CSqlTable again;
    again.name = "files";
    again.AddColumn("anders", 0, 0, "");
    registry.Register(again);   // a second "files" changes nothing
    EXPECT_EQ(registry.Get("files").columnNames.GetSize(), 6);
    CSqlTable unnamed;
    registry.Register(unnamed);
    CSqlTable b, a;
    b.name = "b";
    a.name = "a";
    registry.Register(b);
    registry.Register(a);
    std::vector<CSqlTable*> all;
    ASSERT_EQ(registry.GetAll(all), 3);
    EXPECT_EQ(all[0]->name, "a");
    EXPECT_EQ(all[2]->name, "files");
}

// A copy of a definition takes the definition, not the rows.
TEST(SqlTableAssign, CopiesTheDefinitionOnly)
{
    CSqlTable from;
    from.name = "t";
    from.AddColumn("id", 0, 0, "");
    from.value1 = 7;
    from.value8 = 3;
    from.cacheTime = CDatumZeit(1, 2, 2026, 3, 4, 5);
    CSqlItem row;
    row.SetInt("id", 1);
    from.rows.Rows().AddCopy(row);
    CSqlTable to;
    to.Assign(from);
    EXPECT_EQ(to.name, "t");
    EXPECT_EQ(to.columnNames.GetSize(), 1);
    EXPECT_EQ(to.value1, 7);
    EXPECT_EQ(to.value8, 3);
    EXPECT_TRUE(to.cacheTime.IsEmpty());
    EXPECT_EQ(to.rows.GetSize(), 0);
}

// The cache file: written with the rows and the server time as its file
// time; rows of unequal field counts leave the old file; no rows delete it;
// the first-generation cache always goes.
TEST_F(SqlTableTest, CacheFileRules)
{
    CSqlTable table;
    table.name = "testtab";
    const CString path = GetDataFile("testtabv2.cache");
    ASSERT_TRUE(WriteFileAtomic(GetDataFile("testtab.cache"), "alt"));
    AddRow(table, 1, "Eins");
    AddRow(table, 2, "Zwei");
    table.cacheTime = CDatumZeit(14, 12, 2026, 10, 11, 12);
    ASSERT_TRUE(table.WriteCache());
    EXPECT_FALSE(FileExists(GetDataFile("testtab.cache")));
    const std::string written = Content(path);
    // 8 bytes of time, names block length 4 + "id\0name\0" = 12, two rows.
    EXPECT_EQ(written.size(), 8u + 4 + 12 + 2 * (4 + 7));
    EXPECT_EQ(written.substr(24, 11), std::string("\x07\0\0\0" "1\0Eins\0", 11));
    struct stat st{};
    ASSERT_EQ(stat(ToFsPath(path).c_str(), &st), 0);
    std::tm local{};
    const std::time_t mtime = st.st_mtime;
    localtime_r(&mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2026);
    EXPECT_EQ(local.tm_mon + 1, 12);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_min, 11);
    EXPECT_EQ(local.tm_sec, 12);

    CSqlItem odd;
    odd.SetInt("id", 3);
    table.rows.Rows().AddCopy(odd);
    ASSERT_TRUE(table.WriteCache());
    EXPECT_EQ(Content(path), written);   // unequal rows: the old file stays

    table.rows.Clear();
    ASSERT_TRUE(table.WriteCache());
    EXPECT_FALSE(FileExists(path));
}

// A row too large for one block is left out; the others are written.
TEST_F(SqlTableTest, OversizedRowIsLeftOut)
{
    CSqlTable table;
    table.name = "testtab";
    AddRow(table, 1, "klein");
    AddRow(table, 2, CString('x', 70000));
    AddRow(table, 3, "auch klein");
    ASSERT_TRUE(table.WriteCache());
    const std::string written = Content(GetDataFile("testtabv2.cache"));
    EXPECT_EQ(written.size(), 8u + 4 + 12 + (4 + 8) + (4 + 13));
}
