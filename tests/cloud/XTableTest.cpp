#include "cloud/XTable.h"

#include "cloud/VarData3.h"
#include "foundation/ByteArray.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "tests/cloud/FakeDrive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

XJsonValue Kunde(const char* name, const char* ort)
{
    XJsonValue item;
    item.SetMemberString("name", name);
    item.SetMemberString("ort", ort);
    return item;
}

/// The table's items and the server's, compared member by member in the
/// server's order.
void ExpectSameItems(const XTable& table, const std::vector<XJsonValue>& server)
{
    ASSERT_EQ(table.GetItemCount(), static_cast<int>(server.size()));
    for (const XJsonValue& item : server) {
        const CString id = item.GetMember("id").ToString();
        const int at = table.items.FindMember(id);
        ASSERT_GE(at, 0) << id.GetString();
        XJsonValue expected = item;
        expected.SetName(id);
        EXPECT_EQ(table.GetItemAt(at).ToJson(), expected.ToJson()) << id.GetString();
    }
}

class XTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VarData3 prototype;
        prototype.tableName = "kunden";
        m_context.tables.Add(std::unique_ptr<XTable>(prototype.CreateTable()));
        m_drive.Add("kunden", Kunde("Otto", "Bonn"));
        m_drive.Add("kunden", Kunde("Anna", "Köln"));
        m_drive.Add("kunden", Kunde("Berta", "Ulm"));
    }
    void TearDown() override { DeleteFileQuiet(GetDataFile("kunden.bson")); }

    XTable& Table() { return m_context.tables.Find("kunden"); }

    FakeDrive m_drive;
    FakeCloudContext m_context;
};

}  // namespace

// A plain record's table: its name, page size, interval and one type name
// per member of the cloud form.
TEST_F(XTableTest, DefinitionFromTheRecord)
{
    EXPECT_EQ(Table().name, "kunden");
    EXPECT_EQ(Table().pageSize, 1000);
    EXPECT_EQ(Table().refreshInterval, 60000);
    EXPECT_EQ(Table().definition.ToJson(), R"({"id":"id","stamp":"timestamp","_uuid":"text"})");
    EXPECT_EQ(m_context.tables.IndexOf("Kunden"), -1);   // exact case
    EXPECT_TRUE(m_context.tables.Find("fehlt").name.IsEmpty());
}

// Loading sends the definitions and reads the status; refreshes then bring
// only what changed, once per interval unless forced; items deleted on the
// server are pruned; the written cache equals the server's data.
TEST_F(XTableTest, SyncKeepsTheCopyEqualToTheServer)
{
    EXPECT_FALSE(Table().Refresh(true));   // never loaded: no request
    EXPECT_EQ(m_drive.requests, 0);

    ASSERT_TRUE(m_context.tables.LoadAll());
    EXPECT_EQ(m_drive.sentDefinitions.GetMember("kunden").ToJson(), Table().definition.ToJson());
    EXPECT_EQ(Table().status.valid, 1);
    EXPECT_EQ(Table().status.rows, 3);
    EXPECT_EQ(Table().status.size, 1234);   // a text read as a number
    EXPECT_TRUE(Table().loaded);

    ASSERT_TRUE(Table().Refresh(false));
    ExpectSameItems(Table(), m_drive.data["kunden"]);
    EXPECT_EQ(Table().serverTime.Format(), "2026-12-14 09:00:00");
    const int afterFirst = m_drive.requests;
    EXPECT_TRUE(Table().Refresh(false));   // within the interval: no request
    EXPECT_EQ(m_drive.requests, afterFirst);

    // Another computer changes one item, deletes one and adds one.
    m_drive.now = "2026-12-14 09:05:00";
    const int anna = m_drive.Find("kunden", 102);
    m_drive.data["kunden"][anna].GetMember("ort").SetString("Kiel");
    m_drive.data["kunden"][anna].GetMember("stamp").SetString("2026-12-14 09:05:00");
    m_drive.data["kunden"].erase(m_drive.data["kunden"].begin());
    m_drive.Add("kunden", Kunde("Cäsar", "Trier"));
    const size_t queriesBefore = m_drive.queries.size();
    ASSERT_TRUE(Table().Refresh(true));
    ASSERT_EQ(m_drive.queries.size(), queriesBefore + 2);   // the changes, then the ids
    EXPECT_EQ(m_drive.queries[queriesBefore], R"({"q":{"stamp":{"gte":"2026-12-14 09:00:00"}}})");
    ExpectSameItems(Table(), m_drive.data["kunden"]);

    // The cache holds the copy and its server time; a new table starts from it.
    ASSERT_TRUE(m_context.tables.WriteCaches());
    XTable fresh;
    fresh.name = "kunden";
    ASSERT_TRUE(fresh.LoadCache());
    EXPECT_EQ(fresh.serverTime.Format(), "2026-12-14 09:05:00");
    ExpectSameItems(fresh, m_drive.data["kunden"]);

    // With a cache that matches the status, the first refresh waits.
    FakeCloudContext again;
    VarData3 prototype;
    prototype.tableName = "kunden";
    again.tables.Add(std::unique_ptr<XTable>(prototype.CreateTable()));
    m_drive.now = "2026-12-14 09:05:00";
    ASSERT_TRUE(again.tables.LoadAll());
    const int before = m_drive.requests;
    EXPECT_TRUE(again.tables.Find("kunden").Refresh(false));
    EXPECT_EQ(m_drive.requests, before);
    ExpectSameItems(again.tables.Find("kunden"), m_drive.data["kunden"]);
}

// Large tables are read in pages of pageSize items.
TEST_F(XTableTest, LargeTablesAreReadInPages)
{
    for (int i = 0; i < 7; ++i)
        m_drive.Add("kunden", Kunde("Viele", "Orte"));
    Table().LoadCache();
    Table().pageSize = 4;
    Table().status.size = 200000000;
    ASSERT_TRUE(Table().Refresh(true));
    EXPECT_EQ(m_drive.pages, 3);
    ExpectSameItems(Table(), m_drive.data["kunden"]);
}

TEST_F(XTableTest, DamagedOrEmptyCache)
{
    const CString path = GetDataFile("kunden.bson");
    ASSERT_TRUE(WriteFileAtomic(path, "\x07kaputt"));
    EXPECT_FALSE(Table().LoadCache());
    EXPECT_FALSE(FileExists(path));
    ASSERT_EQ(m_drive.log.size(), 1u);
    EXPECT_EQ(m_drive.log[0], "-- kunden.bson deleted / invalid json format");

    ASSERT_TRUE(WriteFileAtomic(path, ""));
    EXPECT_TRUE(Table().LoadCache());
    EXPECT_TRUE(Table().loaded);
    EXPECT_EQ(Table().GetItemCount(), 0);
}

// Writes go to the server and bring its id and stamp into the copy; an item
// saved with only its changed members sends just those; offline nothing is
// sent and the copy answers reads.
TEST_F(XTableTest, WritesAndOffline)
{
    ASSERT_TRUE(m_context.tables.LoadAll());
    ASSERT_TRUE(Table().Refresh(true));

    XJsonValue neu = Kunde("Dora", "Hof");
    neu.SetMemberString("stamp", "");
    ASSERT_TRUE(Table().InsertOne(neu));
    EXPECT_EQ(neu.GetMember("id").GetInt(), 104);
    EXPECT_EQ(neu.GetMember("stamp").GetText(), "2026-12-14 09:00:00");

    XJsonValue changed = Table().GetItemAt(Table().items.FindMember("102"));
    changed.GetMember("ort").SetString("Kiel");
    ASSERT_TRUE(Table().UpdateOneChanged(changed));
    ASSERT_EQ(m_drive.lastSent.GetCount(), 1);
    EXPECT_EQ(m_drive.lastSent.GetAt(0).ToJson(), R"x({"ort":"Kiel","id":102,"stamp":"now()"})x");
    ExpectSameItems(Table(), m_drive.data["kunden"]);

    ASSERT_TRUE(Table().DeleteIds({101, 103, 999}));
    ExpectSameItems(Table(), m_drive.data["kunden"]);

    m_drive.offline = true;
    const int before = m_drive.requests;
    XJsonValue found;
    EXPECT_TRUE(Table().FindById(102, found, false));
    EXPECT_EQ(found.GetMember("ort").GetText(), "Kiel");
    EXPECT_TRUE(Table().Refresh(true));
    EXPECT_FALSE(Table().InsertOne(neu));
    EXPECT_FALSE(Table().DeleteAll());
    EXPECT_EQ(m_drive.requests, before);
    m_drive.offline = false;
    ASSERT_TRUE(Table().DeleteAll());
    EXPECT_EQ(Table().GetItemCount(), 0);
}

// Live changes as the live-sync channel hands them to the table list.
TEST_F(XTableTest, LiveChangesApply)
{
    ASSERT_TRUE(m_context.tables.LoadAll());
    ASSERT_TRUE(Table().Refresh(true));
    struct Case {
        const char* message;
        bool applied;
        int count;
        const char* check;   // an id that must be present, or ""
    };
    const Case cases[] = {
        {R"({"class":"kunden","op":"UPDATE","items":[{"id":102,"name":"Anna","ort":"Kiel"}]})", true, 3, "102"},
        {R"({"class":"kunden","op":"insert","items":[{"id":200,"name":"X"},{"id":201,"name":"Y"}]})", true, 5, "201"},
        {R"({"class":"kunden","op":"delete","ids":[200,"201"]})", true, 3, "101"},
        {R"({"class":"Kunden","op":"delete"})", false, 3, ""},     // unknown table (exact name)
        {R"({"class":"kunden","op":"merge","items":[]})", false, 3, ""},  // unknown op
        {R"({"op":"delete"})", false, 3, ""},                      // no class
        {R"({"class":"kunden","op":"Delete","ids":[]})", true, 0, ""},  // no ids: emptied
    };
    for (const Case& c : cases) {
        XJsonValue message;
        ASSERT_TRUE(message.Parse(c.message)) << c.message;
        EXPECT_EQ(m_context.tables.ApplyChange(message), c.applied) << c.message;
        EXPECT_EQ(Table().GetItemCount(), c.count) << c.message;
        if (*c.check) {
            EXPECT_GE(Table().items.FindMember(c.check), 0) << c.message;
        }
    }
}

// Put: a stored id is replaced; two new items of one id in one put are both kept.
TEST(XTableItems, PutMergesByIdAndKeepsNewTwins)
{
    XTable table;
    XJsonValue list;
    ASSERT_TRUE(list.Parse(R"([{"id":1,"v":"a"},{"id":2,"v":"b"}])"));
    table.PutItems(list, false);
    ASSERT_TRUE(list.Parse(R"([{"id":2,"v":"B"},{"id":3,"v":"c"},{"id":3,"v":"d"}])"));
    table.PutItems(list, false);
    EXPECT_EQ(table.items.ToJson(), R"({"1":{"id":1,"v":"a"},"2":{"id":2,"v":"B"},"3":{"id":3,"v":"c"},"3":{"id":3,"v":"d"}})");
    std::vector<uint32_t> keep{3, 1};
    table.KeepOnly(keep);
    EXPECT_EQ(table.GetItemCount(), 3);
    EXPECT_TRUE(table.dirty);
}
