#include "store/VarBase.h"

#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

class VarBaseTest : public testing::Test {
protected:
    void SetUp() override { m_store.SetTiming(FastTiming()); }

    // Inserts a record of \p bytes serialised bytes; returns it.
    CTestRecord Insert(int bytes, int32_t value, int type = 10)
    {
        CTestRecord r(type, &m_store);
        r.m_value = value;
        r.SetSize(bytes);
        EXPECT_TRUE(m_store.InsertRecord(r, true));
        return r;
    }
    // All records of \p type by id, through the iteration.
    std::map<DWORD, CTestRecord> All(int type = 10)
    {
        std::map<DWORD, CTestRecord> out;
        CTestRecord r(type, &m_store);
        while (r.ReadNext()) {
            EXPECT_TRUE(r.m_padOk) << r.GetId();
            EXPECT_TRUE(out.emplace(r.GetId(), r).second) << "id twice: " << r.GetId();
        }
        return out;
    }
    std::vector<uint8_t> Bytes() const { return ReadFileBytes(m_path.c_str()); }
    std::string Log() const { return ReadText(m_path.Log()); }

    CTempPath m_path;
    CVarBase m_store{m_path.Path()};
};

} // namespace

TEST_F(VarBaseTest, OpeningCreatesAnEmptyFileAndTheFirstInsertWritesTheHeader)
{
    EXPECT_EQ(m_store.GetBlockCount(), 0u);  // closed, missing: nothing created
    EXPECT_EQ(CStoreFile::GetFileLength(m_path.Path()), -1);
    ASSERT_TRUE(m_store.Open());
    EXPECT_EQ(CStoreFile::GetFileLength(m_path.Path()), 0);
    EXPECT_TRUE(m_store.Close());
    EXPECT_FALSE(m_store.Close());  // not open any more

    CTestRecord r = Insert(20, 5);
    EXPECT_EQ(r.GetId(), 1u);
    EXPECT_EQ(r.GetFirstBlock(), 1u);
    EXPECT_EQ(r.GetBlockCount(), 1);
    EXPECT_EQ(r.GetStatus(), 1);
    const std::vector<uint8_t> b = Bytes();
    ASSERT_EQ(b.size(), 512u);
    EXPECT_EQ(Le32(b, 0), 1u);
    EXPECT_EQ(Le32(b, 4), 2u);  // next record id
    EXPECT_EQ(b[256], 1);       // status
    EXPECT_EQ(b[257], 0);       // index in the run
    EXPECT_EQ(b[258], 1);       // run length
    EXPECT_EQ(b[259], 10);      // type code
    EXPECT_EQ(Le32(b, 260), 1u);
    EXPECT_EQ(Le32(b, 264), 5u);  // the payload starts with the record's first field
    EXPECT_EQ(m_store.GetNextId(), 2u);
    EXPECT_FALSE(m_store.IsOpen());
}

TEST_F(VarBaseTest, RecordSizesTakeTheirBlocksAndRoundTrip)
{
    struct Case { int bytes; int blocks; };
    const Case cases[] = {{248, 1}, {249, 2}, {5000, 21}, {60000, 242}};
    for (const Case& c : cases) {
        CTestRecord r = Insert(c.bytes, c.bytes);
        EXPECT_EQ(r.GetBlockCount(), c.blocks) << c.bytes;
        CTestRecord back(10, &m_store);
        ASSERT_TRUE(m_store.LoadRecord(back, r.GetId()));
        EXPECT_EQ(back.m_value, c.bytes);
        EXPECT_EQ(back.m_pad, r.m_pad);
        EXPECT_TRUE(back.m_padOk);
        EXPECT_EQ(back.GetFirstBlock(), r.GetFirstBlock());
    }
}

TEST_F(VarBaseTest, SaveGrowsMovesShrinksAndDeletes)
{
    CTestRecord a = Insert(100, 1);  // block 1
    CTestRecord b = Insert(600, 2);  // blocks 2-4
    CTestRecord c = Insert(100, 3);  // block 5
    CTestRecord d = Insert(100, 4);  // block 6
    CTestRecord e = Insert(100, 5);  // block 7

    // Shrink 3 -> 1: the two blocks behind become free, a second save works.
    b.SetSize(100);
    ASSERT_TRUE(m_store.SaveRecord(b));
    EXPECT_EQ(b.GetBlockCount(), 1);
    std::vector<uint8_t> bytes = Bytes();
    EXPECT_EQ(bytes[2 * 256 + 2], 1);
    for (int i = 3 * 256; i < 5 * 256; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    b.m_value = 22;
    ASSERT_TRUE(m_store.SaveRecord(b));

    // Grow 1 -> 2: the old block is cleared; the free run at 3-4 passes the
    // scan's limit (3 + 2 < 8), so the record moves there and keeps its id.
    a.SetSize(300);
    ASSERT_TRUE(m_store.SaveRecord(a));
    EXPECT_EQ(a.GetFirstBlock(), 3u);
    EXPECT_EQ(a.GetId(), 1u);
    bytes = Bytes();
    for (int i = 256; i < 512; ++i)
        ASSERT_EQ(bytes[i], 0);

    // Delete: every block of the run is zeroed and the id never comes back.
    c.SetStatus(0);
    ASSERT_TRUE(m_store.SaveRecord(c));
    bytes = Bytes();
    for (int i = 5 * 256; i < 6 * 256; ++i)
        ASSERT_EQ(bytes[i], 0);
    CTestRecord gone(10, &m_store);
    EXPECT_FALSE(m_store.LoadRecord(gone, c.GetId()));
    CTestRecord f = Insert(100, 6);
    EXPECT_EQ(f.GetId(), 6u);  // ids only grow
    EXPECT_EQ(f.GetFirstBlock(), 1u);  // first fit

    std::map<DWORD, CTestRecord> all = All();
    EXPECT_EQ((std::set<DWORD>{1, 2, 4, 5, 6}), [&] {
        std::set<DWORD> ids;
        for (auto& [id, r] : all)
            ids.insert(id);
        return ids;
    }());
    EXPECT_EQ(all.at(2).m_value, 22);
    EXPECT_EQ(all.at(1).m_pad, a.m_pad);
    (void)d;
    (void)e;
}

TEST_F(VarBaseTest, FreeRunNearTheEndIsNotReused)
{
    CTestRecord a = Insert(100, 1);  // block 1
    CTestRecord b = Insert(100, 2);  // block 2
    CTestRecord c = Insert(100, 3);  // block 3
    c.SetStatus(0);
    ASSERT_TRUE(m_store.SaveRecord(c));  // block 3 free, file still 4 blocks
    b.SetStatus(0);
    ASSERT_TRUE(m_store.SaveRecord(b));  // run 2-3 free but ends at the limit
    CTestRecord d = Insert(300, 4);
    EXPECT_EQ(d.GetFirstBlock(), 4u);  // appended
    (void)a;
}

TEST_F(VarBaseTest, LoadChecksTheTypeAndFindsRecordsOfOtherStores)
{
    CTestRecord a = Insert(50, 1, 10);
    CTestRecord other(11, &m_store);
    EXPECT_FALSE(m_store.LoadRecord(other, a.GetId()));  // another type
    EXPECT_EQ(other.GetId(), 0u);                        // unchanged

    // A second store on the same file inserts; the first store's index is
    // stale and rebuilds once.
    CVarBase second(m_path.Path());
    second.SetTiming(FastTiming());
    CTestRecord b(10, &second);
    b.m_value = 77;
    ASSERT_TRUE(second.InsertRecord(b, true));
    CTestRecord back(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecord(back, b.GetId()));
    EXPECT_EQ(back.m_value, 77);
    EXPECT_TRUE(m_store.IsIndexValid());
}

TEST_F(VarBaseTest, StaleIndexNeverLoadsAnotherRecord)
{
    CTestRecord a = Insert(100, 1);  // block 1
    Insert(100, 2);                  // block 2
    CTestRecord keep(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecord(keep, a.GetId()));  // index knows id 1 at block 1

    // Another store deletes record 1 and puts a new record at block 1.
    CVarBase second(m_path.Path());
    second.SetTiming(FastTiming());
    CTestRecord gone(10, &second);
    ASSERT_TRUE(second.LoadRecord(gone, a.GetId()));
    gone.SetStatus(0);
    ASSERT_TRUE(second.SaveRecord(gone));
    CTestRecord c(10, &second);
    c.m_value = 3;
    ASSERT_TRUE(second.InsertRecord(c, true));
    ASSERT_EQ(c.GetFirstBlock(), 1u);

    CTestRecord back(10, &m_store);
    back.m_value = -1;
    EXPECT_FALSE(m_store.LoadRecord(back, a.GetId()));  // not record 3 under id 1
    EXPECT_EQ(back.m_value, -1);
}

TEST_F(VarBaseTest, IterationSeesEachTypeInBlockOrderAndGivesBackItsLevel)
{
    for (int i = 0; i < 30; ++i)
        Insert(100 + i * 40, i, i % 3 == 0 ? 11 : 10);
    EXPECT_EQ(All(10).size(), 20u);
    EXPECT_EQ(All(11).size(), 10u);
    EXPECT_FALSE(m_store.IsOpen());

    // Abandoned after the first record: destroying the object gives the level back.
    ASSERT_TRUE(m_store.Open());
    {
        CTestRecord r(10, &m_store);
        ASSERT_TRUE(r.ReadNext());
        EXPECT_TRUE(r.IsIterating());
    }
    EXPECT_TRUE(m_store.Close());
    EXPECT_FALSE(m_store.IsOpen());
    // ... and so does Init or EndIteration.
    CTestRecord r(10, &m_store);
    ASSERT_TRUE(r.ReadNext());
    r.Init();
    EXPECT_FALSE(m_store.IsOpen());
    ASSERT_TRUE(r.ReadNext());
    r.EndIteration();
    EXPECT_FALSE(m_store.IsOpen());
    // A store re-pointed under a running iteration: the iteration just ends.
    ASSERT_TRUE(r.ReadNext());
    m_store.SetFileName(m_path.Path());
    EXPECT_FALSE(r.ReadNext());
    EXPECT_FALSE(m_store.IsOpen());
}

TEST_F(VarBaseTest, RebuildNextIdAndTheIndex)
{
    Insert(10, 1);
    Insert(10, 2);
    Insert(10, 3);
    std::vector<uint8_t> b = Bytes();
    PutLe32(b, 4, 5);
    WriteFileBytes(m_path.c_str(), b);
    ASSERT_TRUE(m_store.RebuildNextId());
    EXPECT_EQ(m_store.GetNextId(), 6u);  // block 0's entry was 5
    EXPECT_TRUE(m_store.IsIndexValid());

    // A header that fell below the stored ids does not give out an id twice.
    b = Bytes();
    PutLe32(b, 4, 2);
    WriteFileBytes(m_path.c_str(), b);
    m_store.SetFileName(m_path.Path());
    CTestRecord r = Insert(10, 4);
    EXPECT_EQ(r.GetId(), 4u);
    EXPECT_EQ(m_store.GetNextId(), 5u);
}

TEST_F(VarBaseTest, AFileBuiltByHandOpens)
{
    // Header, a 2-block record of type 11 id 7, a free block, a 1-block
    // record of type 10 id 3 whose fields are {9, "ab", 0}.
    std::vector<uint8_t> f(5 * 256, 0);
    PutLe32(f, 0, 1);
    PutLe32(f, 4, 8);
    for (int k = 0; k < 2; ++k) {
        const size_t at = (1 + k) * 256;
        f[at] = 1;
        f[at + 1] = static_cast<uint8_t>(k);
        f[at + 2] = 2;
        f[at + 3] = 11;
        PutLe32(f, at + 4, 7);
    }
    // Type 11 payload: value 1234, text of 300 'z', pad 0.
    std::vector<uint8_t> payload(4 + 301 + 4, 0);
    PutLe32(payload, 0, 1234);
    for (int i = 0; i < 300; ++i)
        payload[4 + i] = 'z';
    for (size_t i = 0; i < payload.size(); ++i)
        f[(1 + i / 248) * 256 + 8 + i % 248] = payload[i];
    const size_t at = 4 * 256;
    f[at] = 1;
    f[at + 2] = 1;
    f[at + 3] = 10;
    PutLe32(f, at + 4, 3);
    PutLe32(f, at + 8, 9);
    f[at + 12] = 'a';
    f[at + 13] = 'b';
    WriteFileBytes(m_path.c_str(), f);

    CTestRecord big(11, &m_store);
    ASSERT_TRUE(m_store.LoadRecord(big, 7));
    EXPECT_EQ(big.m_value, 1234);
    EXPECT_EQ(big.m_text, CString(std::string(300, 'z')));
    EXPECT_EQ(big.GetBlockCount(), 2);
    std::map<DWORD, CTestRecord> tens = All(10);
    ASSERT_EQ(tens.size(), 1u);
    EXPECT_EQ(tens.at(3).m_value, 9);
    EXPECT_EQ(tens.at(3).m_text, "ab");
    EXPECT_EQ(tens.at(3).GetFirstBlock(), 4u);
    EXPECT_EQ(m_store.GetNextId(), 8u);
    CTestRecord n = Insert(100, 1);
    EXPECT_EQ(n.GetId(), 8u);
    EXPECT_EQ(n.GetFirstBlock(), 3u);  // first fit: the free block between them
    EXPECT_EQ(Log(), "");              // nothing to complain about
}

namespace {

/// Two texts with numbers behind each, as a booking or bank line has them.
class CTwoTexts : public CVarData {
public:
    explicit CTwoTexts(CVarBase* store) : CVarData(12), m_store(store) {}
    void Serialize(CVarArchiv& ar) override
    {
        ar.ExchangeString(m_long);
        ar.ExchangeInt(m_middle);
        ar.ExchangeString(m_short);
        ar.ExchangeInt(m_last);
        ar.ExchangeBytes(m_tail.data(), static_cast<uint32_t>(m_tail.size()));
    }
    CVarBase* GetStore() const override { return m_store; }

    CString m_long, m_short;
    int32_t m_middle = 0, m_last = 0;
    std::vector<uint8_t> m_tail = std::vector<uint8_t>(16, 0);
    CVarBase* m_store;
};

} // namespace

TEST_F(VarBaseTest, ATextPastTheRecordsCapacityIsCutAndTheFieldsBehindItStay)
{
    struct Case {
        int longText;   // bytes of the long text
        size_t tail;    // raw bytes at the end, which cannot be cut
        bool saved;
        int storedLong; // its length after the save
    };
    // Fixed part: 1 + 4 + ("behind" + 1) + 4 + tail bytes.
    const Case kCases[] = {
        {1000, 16, true, 1000},                 // fits: untouched
        {70000, 16, true, 60000 - 32},          // cut to what is left
        {59968, 16, true, 59968},               // exactly full
        {59969, 16, true, 59968},               // one byte over
        {10, 60000, false, 0},                  // raw bytes over the capacity: refused
    };
    for (const Case& c : kCases) {
        CTwoTexts rec(&m_store);
        rec.m_long = CString(std::string(static_cast<size_t>(c.longText), 'L'));
        rec.m_middle = 7;
        rec.m_short = "behind";
        rec.m_last = -9;
        rec.m_tail.assign(c.tail, 0xA5);
        const std::vector<uint8_t> before = Bytes();
        ASSERT_EQ(m_store.InsertRecord(rec, true), c.saved) << c.longText;
        if (!c.saved) {
            EXPECT_EQ(Bytes(), before);  // nothing written
            EXPECT_NE(Log().find("RECORD TOO LARGE, NOT SAVED"), std::string::npos);
            continue;
        }
        EXPECT_EQ(rec.m_long.GetLength(), c.storedLong);  // the object holds what was stored
        CTwoTexts back(&m_store);
        ASSERT_TRUE(m_store.LoadRecord(back, rec.GetId()));
        EXPECT_EQ(back.m_long.GetLength(), c.storedLong);
        EXPECT_EQ(back.m_middle, 7);
        EXPECT_EQ(back.m_short, "behind");
        EXPECT_EQ(back.m_last, -9);
        EXPECT_EQ(back.m_tail, rec.m_tail);

        // The same holds when a saved record grows past the capacity.
        back.m_long += CString(std::string(70000, 'M'));
        back.m_short = "still behind";
        ASSERT_TRUE(m_store.SaveRecord(back));
        CTwoTexts again(&m_store);
        ASSERT_TRUE(m_store.LoadRecord(again, rec.GetId()));
        EXPECT_EQ(again.m_short, "still behind");
        EXPECT_EQ(again.m_last, -9);
        EXPECT_EQ(again.m_long, back.m_long);
        EXPECT_EQ(again.m_long.GetLength(), 60000 - 38);
    }
    EXPECT_NE(Log().find("SAVE(2) - 1 TEXT(S) CUT TO 59968 BYTES"), std::string::npos) << Log();
}

TEST_F(VarBaseTest, AnIndexOfTheSameFileIsTakenOverNotBuiltAgain)
{
    for (int i = 0; i < 12; ++i)
        Insert(100 + i * 60, i);
    CVarBase reader(m_path.Path());
    reader.SetTiming(FastTiming());
    CTestRecord r(10, &reader);
    int read = 0;
    while (r.ReadNext())
        ++read;
    ASSERT_EQ(read, 12);
    ASSERT_TRUE(reader.IsIndexValid());

    // Refused: from itself, from a store without an index, of another file.
    CVarBase fresh(m_path.Path());
    fresh.SetTiming(FastTiming());
    EXPECT_FALSE(fresh.TakeIndexFrom(fresh));
    CVarBase empty(m_path.Path());
    EXPECT_FALSE(fresh.TakeIndexFrom(empty));
    CTempPath otherPath;
    CVarBase other(otherPath.Path());
    EXPECT_FALSE(other.TakeIndexFrom(reader));
    EXPECT_TRUE(reader.IsIndexValid());

    // Taken: the index is there before the first read, the giver has none,
    // and every record is found through it.
    ASSERT_TRUE(fresh.TakeIndexFrom(reader));
    EXPECT_TRUE(fresh.IsIndexValid());
    EXPECT_FALSE(reader.IsIndexValid());
    CTestRecord again(10, &fresh);
    std::set<int32_t> values;
    while (again.ReadNext())
        values.insert(again.m_value);
    EXPECT_EQ(values.size(), 12u);
    // A record it adds goes where the taken index says the file is free.
    CTestRecord added(10, &fresh);
    added.m_value = 99;
    ASSERT_TRUE(fresh.InsertRecord(added, true));
    const std::map<DWORD, CTestRecord> all = All();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.at(added.GetId()).m_value, 99);
}
