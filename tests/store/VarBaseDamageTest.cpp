// A damaged data file: what cannot be read is reported in the store's log and
// left alone; every other record stays readable and nothing is written over
// a record that could not be read.
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"
#include "platform/Arrays.h"

namespace {

class VarBaseDamageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_store.SetTiming(FastTiming());
        CVarBase::SetFileErrorHandler([this](const CString&, const CString&) { ++m_fileErrors; });
    }
    void TearDown() override { CVarBase::SetFileErrorHandler(nullptr); }

    CTestRecord Insert(int bytes, int32_t value, int type = 10)
    {
        CTestRecord r(type, &m_store);
        r.m_value = value;
        r.SetSize(bytes);
        EXPECT_TRUE(m_store.InsertRecord(r, true));
        return r;
    }
    // Values of the records of \p type, in block order.
    std::vector<int32_t> Values(int type = 10)
    {
        std::vector<int32_t> out;
        CTestRecord r(type, &m_store);
        while (r.ReadNext())
            out.push_back(r.m_value);
        return out;
    }
    std::vector<uint8_t> Bytes() const { return ReadFileBytes(m_path.c_str()); }
    // Changes the file behind the store's back; the store forgets its index.
    void Rewrite(const std::vector<uint8_t>& b)
    {
        WriteFileBytes(m_path.c_str(), b);
        m_store.SetFileName(m_path.Path());
    }
    std::string Log() const { return ReadText(m_path.Log()); }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    CTempPath m_path;
    CVarBase m_store{m_path.Path()};
    int m_fileErrors = 0;
};

} // namespace

TEST_F(VarBaseDamageTest, ARunThatDoesNotAddUpIsSkippedAndKept)
{
    Insert(100, 1);                      // block 1
    CTestRecord b = Insert(600, 2);      // blocks 2-4
    Insert(100, 3);                      // block 5
    Insert(100, 4, 11);                  // block 6, another type ...
    Insert(100, 5);                      // block 7
    std::vector<uint8_t> f = Bytes();
    f[3 * 256 + 1] = 7;    // the middle block of record 2 has a wrong index
    f[6 * 256 + 2] = 200;  // ... and record 4 claims 200 blocks
    Rewrite(f);

    EXPECT_EQ(Values(10), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(Values(11), (std::vector<int32_t>{}));
    EXPECT_EQ(Values(10), (std::vector<int32_t>{1, 3, 5}));
    const std::string log = Log();
    EXPECT_EQ(Count(log, "READ(2) - DAMAGED RUN AT BLOCK 2"), 1u);  // once, not per iteration
    EXPECT_EQ(Count(log, "READ(4) - DAMAGED RUN AT BLOCK 6"), 1u);

    CTestRecord back(10, &m_store);
    EXPECT_FALSE(m_store.LoadRecord(back, b.GetId()));
    // New records go around the damaged blocks.
    for (int i = 0; i < 3; ++i)
        Insert(300, 10 + i);
    const std::vector<uint8_t> after = Bytes();
    EXPECT_TRUE(std::equal(f.begin() + 2 * 256, f.begin() + 5 * 256, after.begin() + 2 * 256));
    EXPECT_TRUE(std::equal(f.begin() + 6 * 256, f.begin() + 7 * 256, after.begin() + 6 * 256));
    EXPECT_EQ(m_fileErrors, 0);
}

TEST_F(VarBaseDamageTest, ATruncatedFileKeepsTheRecordsBeforeTheCut)
{
    Insert(100, 1);
    Insert(100, 2);
    CTestRecord d = Insert(600, 3);  // blocks 3-5
    std::vector<uint8_t> f = Bytes();
    f.resize(4 * 256 + 100);  // the file ends inside the record's second block
    Rewrite(f);

    EXPECT_EQ(m_store.GetBlockCount(), 5u);
    CTestRecord back(10, &m_store);
    EXPECT_FALSE(m_store.LoadRecord(back, d.GetId()));
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 2}));
    const std::string log = Log();
    EXPECT_NE(log.find("READ - FILE ENDS INSIDE BLOCK 4 (100 BYTES)"), std::string::npos) << log;
    EXPECT_NE(log.find("READ(3) - DAMAGED RUN AT BLOCK 3"), std::string::npos) << log;

    CTestRecord n = Insert(100, 4);
    EXPECT_EQ(n.GetFirstBlock(), 5u);  // after the damaged run, not over it
    const std::vector<uint8_t> after = Bytes();
    EXPECT_TRUE(std::equal(f.begin() + 3 * 256, f.begin() + 4 * 256 + 100, after.begin() + 3 * 256));
}

TEST_F(VarBaseDamageTest, AnIdClashIsReportedAndBothRecordsStay)
{
    Insert(100, 1);
    Insert(100, 2);
    std::vector<uint8_t> f = Bytes();
    f.resize(4 * 256);
    std::copy(f.begin() + 2 * 256, f.begin() + 3 * 256, f.begin() + 3 * 256);  // record 2 twice
    f[3 * 256 + 8] = 9;  // with another value
    PutLe32(f, 4, 2);    // and a header that would give out id 2 again
    Rewrite(f);

    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 2, 9}));
    CTestRecord n = Insert(100, 4);
    EXPECT_EQ(n.GetId(), 3u);  // above every stored id
    const std::string log = Log();
    EXPECT_NE(log.find("READ(2) - ID CLASH AT BLOCKS 2 AND 3"), std::string::npos) << log;
    EXPECT_NE(log.find("INSERT(3) - NEXT ID 2 BELOW STORED IDS, RAISED"), std::string::npos) << log;
}

TEST_F(VarBaseDamageTest, DebrisOfATornWriteIsSkippedUntilRepaired)
{
    Insert(100, 1);
    Insert(100, 2);
    Insert(100, 3);
    std::vector<uint8_t> f = Bytes();
    uint8_t* b = f.data() + 2 * 256;  // record 2 becomes debris
    b[0] = 2;
    b[1] = 3;
    b[2] = 5;
    PutLe32(f, 2 * 256 + 4, 200000000);
    Rewrite(f);

    // Reading never writes: the debris stays until a repair.
    EXPECT_EQ(Values(11), (std::vector<int32_t>{}));
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Bytes(), f);
    EXPECT_EQ(Log().find("CLEARED"), std::string::npos);

    EXPECT_EQ(m_store.Repair(), 1);
    const std::vector<uint8_t> after = Bytes();
    for (int i = 2 * 256; i < 3 * 256; ++i)
        ASSERT_EQ(after[i], 0);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 3}));
    EXPECT_NE(Log().find("REPAIR - DAMAGED BLOCK 2 CLEARED"), std::string::npos);
    EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, CVarBase::FileCheck::State::Sound);
}

TEST_F(VarBaseDamageTest, NothingIsWrittenOverAForeignRecord)
{
    CTestRecord a = Insert(600, 1);  // blocks 1-3
    Insert(100, 2);                  // block 4
    std::vector<uint8_t> f = Bytes();
    PutLe32(f, 2 * 256 + 4, 99);     // the run's second block belongs to another record
    Rewrite(f);

    a.m_value = 11;  // same size: in place
    EXPECT_FALSE(m_store.SaveRecord(a));
    EXPECT_EQ(Bytes(), f);
    EXPECT_NE(Log().find("SAVERAW(1) - CHECK BLOCK FOUND DIFFERENT ID"), std::string::npos);

    // A move whose old run cannot be cleared stops: no second run of id 1.
    a.SetSize(1000);
    EXPECT_FALSE(m_store.SaveRecord(a));
    EXPECT_EQ(Bytes(), f);
    EXPECT_NE(Log().find("SAVE(1) - CLEAR OLD DATA FAILED"), std::string::npos);
    EXPECT_EQ(a.GetFirstBlock(), 1u);

    // A record whose first block does not match it is not saved at all.
    CTestRecord wrong(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecordAt(wrong, 4));
    wrong.SetId(5);
    EXPECT_FALSE(m_store.SaveRecord(wrong));
    EXPECT_NE(Log().find("SAVE(5) - TEST BLOCK FAILED\nBlock Id: 5 / Test Id: 2\nBlockcount: 1 / Testcount: 1\n"
                         "Block Object: 10 / Test Object: 10\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Bytes(), f);
}

TEST_F(VarBaseDamageTest, AFailedMoveLeavesTheOldRun)
{
    CTestRecord a = Insert(100, 1);
    Insert(100, 2);
    const std::vector<uint8_t> before = Bytes();
    // Another holder of the file keeps everything past its end locked, so the
    // moved record cannot be appended.
    CStoreFile other;
    ASSERT_TRUE(other.Open(m_path.Path()));
    ASSERT_TRUE(other.TryLock(3 * 256, 0));

    a.SetSize(400);
    EXPECT_FALSE(m_store.SaveRecord(a));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(a.GetFirstBlock(), 1u);
    EXPECT_EQ(a.GetBlockCount(), 1);
    const std::string log = Log();
    // The old run is cleared only after the new one is written: nothing to restore.
    EXPECT_EQ(Count(log, "SAVE(1) - INSERT NEW DATA FAILED\nBlock Id: 1\nBlockcount: 1\nBlock Object: 10\n"), 1u);
    EXPECT_EQ(Count(log, "RESTORE"), 0u) << log;
    EXPECT_EQ(m_fileErrors, 0);  // a held lock is no file error

    other.Close();
    ASSERT_TRUE(m_store.SaveRecord(a));
    EXPECT_EQ(a.GetFirstBlock(), 3u);
}

TEST_F(VarBaseDamageTest, ALockHeldElsewhereTimesOutWithoutAMessage)
{
    CTestRecord a = Insert(100, 1);
    CStoreFile other;
    ASSERT_TRUE(other.Open(m_path.Path()));
    ASSERT_TRUE(other.TryLock(256, 256));
    CTestRecord back(10, &m_store);
    EXPECT_FALSE(m_store.LoadRecord(back, a.GetId()));
    a.m_value = 5;
    EXPECT_FALSE(m_store.SaveRecord(a));
    EXPECT_EQ(m_fileErrors, 0);
    EXPECT_FALSE(m_store.IsOpen());
    other.Unlock(256, 256);
    ASSERT_TRUE(m_store.SaveRecord(a));
    ASSERT_TRUE(m_store.LoadRecord(back, a.GetId()));
    EXPECT_EQ(back.m_value, 5);
}

TEST_F(VarBaseDamageTest, FileErrorsAreReported)
{
    CVarBase missing(CString(testing::TempDir().c_str()) + "no/such/folder/x.tvl");
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(m_fileErrors, 1);
    EXPECT_EQ(missing.GetBlockCount(), 0u);
}

TEST_F(VarBaseDamageTest, AMoveCutShortShowsTheLongerRunOnceAndReadingWritesNothing)
{
    Insert(100, 1);                  // record 1, block 1
    Insert(100, 2);                  // record 2, block 2
    Insert(600, 11);                 // blocks 3-5: becomes record 1's grown run
    std::vector<uint8_t> f = Bytes();
    for (int k = 0; k < 3; ++k)
        PutLe32(f, (3 + k) * 256 + 4, 1);
    Rewrite(f);

    EXPECT_EQ(Values(), (std::vector<int32_t>{2, 11}));
    CTestRecord one(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecord(one, 1));
    EXPECT_EQ(one.m_value, 11);
    EXPECT_EQ(one.GetFirstBlock(), 3u);
    CVarBase fresh(m_path.Path());  // a second reader decides alike
    CTestRecord r(10, &fresh);
    std::vector<int32_t> seen;
    while (r.ReadNext())
        seen.push_back(r.m_value);
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 11}));
    EXPECT_EQ(Bytes(), f);  // reading hides the older run, it clears nothing
    // Logged once by each of the two stores, not at every reading.
    EXPECT_EQ(Count(Log(), "READ(1) - UNFINISHED MOVE: RUN AT BLOCK 3 KEPT, OLDER RUN AT BLOCK 1 HIDDEN"), 2u)
        << Log();

    // The next save clears the older run before it shrinks the newer one,
    // which would otherwise have become the shorter of the two.
    one.SetSize(100);
    ASSERT_TRUE(m_store.SaveRecord(one));
    const std::vector<uint8_t> after = Bytes();
    for (int i = 256; i < 512; ++i)
        ASSERT_EQ(after[i], 0) << i;
    EXPECT_NE(Log().find("SAVE(1) - OLDER RUN AT BLOCK 1 CLEARED"), std::string::npos) << Log();
    m_store.SetFileName(m_path.Path());
    EXPECT_EQ(Values(), (std::vector<int32_t>{2, 11}));
    EXPECT_EQ(m_fileErrors, 0);
}

TEST_F(VarBaseDamageTest, RecordIdsNeverWrapToZero)
{
    std::vector<CString> messages;
    CVarBase::SetFileErrorHandler([&](const CString& text, const CString&) { messages.push_back(text); });
    Insert(100, 1);
    struct Case {
        DWORD headerNext;
        DWORD storedId;  // the id record 1 is given, 0: left at 1
        int inserts;     // new records that still get an id
    };
    const Case kCases[] = {
        {0xFFFFFFFE, 0, 1},           // the last id is given out, then none
        {0xFFFFFFFF, 0, 0},           // used up
        {0xFFFFFFFD, 0, 2},
        {5, 0xFFFFFFFF, 0},           // a stored id at the top: raising would wrap
        {5, 0xFFFFFFFE, 0},           // ... and so would the id after it
    };
    const std::vector<uint8_t> start = Bytes();
    for (const Case& c : kCases) {
        std::vector<uint8_t> f = start;
        PutLe32(f, 4, c.headerNext);
        if (c.storedId != 0)
            PutLe32(f, 256 + 4, c.storedId);
        Rewrite(f);
        messages.clear();
        for (int i = 0; i < c.inserts; ++i) {
            CTestRecord ok(10, &m_store);
            EXPECT_TRUE(m_store.InsertRecord(ok, true)) << c.headerNext;
            EXPECT_NE(ok.GetId(), 0u);
        }
        const std::vector<uint8_t> before = Bytes();
        CTestRecord refused(10, &m_store);
        EXPECT_FALSE(m_store.InsertRecord(refused, true)) << c.headerNext << " " << c.storedId;
        EXPECT_EQ(refused.GetId(), 0u);
        CTestRecord a(10, &m_store), b(10, &m_store);
        EXPECT_FALSE(m_store.AppendRecords({&a, &b}));
        EXPECT_EQ(a.GetId(), 0u);
        EXPECT_EQ(Bytes(), before);  // nothing written
        EXPECT_NE(m_store.GetNextId(), 0u);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].Find("aufgebraucht"), -1);
    }
    EXPECT_NE(Log().find("INSERT - NO RECORD ID LEFT (NEXT ID 4294967295)"), std::string::npos) << Log();

    // A record that keeps the top id leaves the header used up, not at 0.
    Rewrite(start);
    CTestRecord top(10, &m_store);
    top.SetId(0xFFFFFFFF);
    ASSERT_TRUE(m_store.InsertRecord(top, false));
    EXPECT_EQ(m_store.GetNextId(), 0xFFFFFFFFu);
    ASSERT_TRUE(m_store.RebuildNextId());
    EXPECT_EQ(m_store.GetNextId(), 0xFFFFFFFFu);
}

TEST_F(VarBaseDamageTest, AnObjectReadFromTheOlderRunIsSavedOverTheNewerOne)
{
    Insert(100, 1);   // record 1, block 1
    Insert(600, 11);  // blocks 2-4: record 1's grown run once the ids say so
    std::vector<uint8_t> f = Bytes();
    for (int k = 0; k < 3; ++k)
        PutLe32(f, (2 + k) * 256 + 4, 1);
    Rewrite(f);
    CTestRecord old(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecordAt(old, 1));  // the older version, as an earlier reading had it
    ASSERT_EQ(old.m_value, 1);
    ASSERT_TRUE(m_store.BuildIndex());

    old.m_value = 5;  // shorter than the newer run: in place there, never beside it
    ASSERT_TRUE(m_store.SaveRecord(old));
    EXPECT_EQ(old.GetFirstBlock(), 2u);
    m_store.SetFileName(m_path.Path());
    EXPECT_EQ(Values(), (std::vector<int32_t>{5}));
}

namespace {

// A record with the arrays a bank account keeps: names and balances.
class CArrayRecord : public CVarData {
public:
    explicit CArrayRecord(CVarBase* store) : CVarData(10), m_store(store) { Init(); }
    void Init() override
    {
        ClearBase();
        m_names.RemoveAll();
        m_values.RemoveAll();
        m_tail = 0;
    }
    void Serialize(CVarArchiv& ar) override
    {
        ar.ExchangeStringArray(m_names);
        ar.ExchangeDWordArray(m_values);
        ar.ExchangeInt(m_tail);
    }
    CVarBase* GetStore() const override { return m_store; }

    CStringArray m_names;
    CDWordArray m_values;
    int32_t m_tail = 0;

private:
    CVarBase* m_store;
};

} // namespace

TEST_F(VarBaseDamageTest, AnElementCountPastTheRecordIsDamageAndReadingStaysBounded)
{
    CArrayRecord a(&m_store);
    for (int i = 0; i < 3; ++i) {
        a.m_names.Add("Konto");
        a.m_values.Add(100u + i);
    }
    a.m_tail = 77;
    ASSERT_TRUE(m_store.InsertRecord(a, true));  // block 1: {3, texts, 3, numbers, 77}
    CArrayRecord big(&m_store);
    for (int i = 0; i < 2000; ++i)
        big.m_names.Add("Saldo der Kasse");
    big.m_values.Add(1);
    ASSERT_TRUE(m_store.InsertRecord(big, true));  // a long record behind it
    Insert(100, 5, 11);
    const std::vector<uint8_t> good = Bytes();
    const size_t bigStart = static_cast<size_t>(big.GetFirstBlock()) * 256 + 8;

    struct Case {
        const char* what;
        size_t at;       // the count's byte offset in the file
        uint32_t count;
    };
    const Case kCases[] = {
        {"text count", 256 + 8, 0x7FFFFFFF},
        {"number count", 256 + 8 + 4 + 3 * 6, 0x40000000},
        {"negative number count", 256 + 8 + 4 + 3 * 6, 0xFFFFFFFF},
        {"text count of the long record", bigStart, 0x00FFFFFF},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> f = good;
        PutLe32(f, c.at, c.count);
        Rewrite(f);
        // In a child under a memory bound: a reader that adds elements
        // until the memory runs out fails there instead of taking the machine.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
            rlimit limit{512L << 20, 512L << 20};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            ::alarm(60);
            CArrayRecord r(&m_store);
            int seen = 0;
            while (r.ReadNext())
                ++seen;
            ::_exit(seen);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;  // the undamaged one

        CArrayRecord r(&m_store);
        const DWORD damagedId = c.at == bigStart ? big.GetId() : a.GetId();
        EXPECT_FALSE(m_store.LoadRecord(r, damagedId)) << c.what;
        EXPECT_NE(Log().find("DAMAGED RECORD"), std::string::npos) << c.what;
    }
    Rewrite(good);
    CArrayRecord back(&m_store);
    ASSERT_TRUE(m_store.LoadRecord(back, a.GetId()));
    EXPECT_EQ(back.m_values.GetSize(), 3);
    EXPECT_EQ(back.m_tail, 77);
}

namespace {

// A record like a bank account: a name, lists whose counts can be damaged,
// and a note that a new record starts with.
class CKeptRecord : public CVarData {
public:
    explicit CKeptRecord(CVarBase* store = nullptr) : CVarData(101), m_store(store) { Init(); }
    void Init() override
    {
        ClearBase();
        m_name.Empty();
        m_names.RemoveAll();
        m_values.RemoveAll();
        m_note = CString('n', 300);
    }
    void Serialize(CVarArchiv& ar) override
    {
        ar.ExchangeString(m_name);
        ar.ExchangeStringArray(m_names);
        ar.ExchangeDWordArray(m_values);
        ar.ExchangeString(m_note);
    }
    CVarBase* GetStore() const override { return m_store; }

    CString m_name;
    CStringArray m_names;
    CDWordArray m_values;
    CString m_note;

private:
    CVarBase* m_store;
};

class VarBaseKeptRecordTest : public VarBaseDamageTest {
protected:
    void SetUp() override
    {
        VarBaseDamageTest::SetUp();
        RegisterRecordKind(101, {[] { return std::make_unique<CKeptRecord>(); }, [](const CVarData& r) {
                                     return "'" + static_cast<const CKeptRecord&>(r).m_name + "'";
                                 }});
    }
    void TearDown() override
    {
        RegisterRecordKind(101, {});
        VarBaseDamageTest::TearDown();
    }
};

} // namespace

// A record whose element count passes its bytes is damage that the check
// names; the repair keeps every field before the count, starts the others
// as a new record does, and leaves the records around it alone.
TEST_F(VarBaseKeptRecordTest, ARecordWithACountPastItsBytesIsNamedAndKeptWithWhatCanBeRead)
{
    struct Case {
        const char* what;
        int noteBytes;     // stored note: the record's length
        int countAt;       // the count's offset in the payload
        uint32_t count;
        int names;         // names read back
        bool moved;        // kept at the end of the file: longer than its run
    };
    const Case kCases[] = {
        {"name count, one block", 0, 10, 0x7FFFFFFF, 0, true},
        {"number count, one block", 0, 10 + 4 + 8, 0x40000000, 2, true},
        {"negative number count, three blocks", 600, 10 + 4 + 8, 0xFFFFFFFF, 2, false},
    };
    for (const Case& c : kCases) {
        m_path.Remove();
        m_store.SetFileName(m_path.Path());
        Insert(100, 1, 11);
        CKeptRecord k(&m_store);
        k.m_name = "Girokonto";
        k.m_names.Add("EUR");
        k.m_names.Add("USD");
        k.m_values.Add(1);
        k.m_values.Add(2);
        k.m_note = CString('x', c.noteBytes);
        ASSERT_TRUE(m_store.InsertRecord(k, true)) << c.what;
        Insert(100, 3, 11);
        std::vector<uint8_t> f = Bytes();
        PutLe32(f, static_cast<size_t>(k.GetFirstBlock()) * 256 + 8 + c.countAt, c.count);
        Rewrite(f);

        const CVarBase::FileCheck check = CVarBase::CheckFile(m_path.Path());
        EXPECT_EQ(check.state, CVarBase::FileCheck::State::Damaged) << c.what;
        EXPECT_EQ(check.damagedBlocks, 0u) << c.what;
        ASSERT_EQ(check.damagedRecords.size(), 1u) << c.what;
        EXPECT_EQ(check.damagedRecords[0].type, 101) << c.what;
        EXPECT_EQ(check.damagedRecords[0].id, k.GetId()) << c.what;
        EXPECT_EQ(check.damagedRecords[0].description, "'Girokonto'") << c.what;
        EXPECT_EQ(Bytes(), f) << c.what;  // the check writes nothing
        // Without reading the records only the blocks count: they are whole.
        const CVarBase::FileCheck blocksOnly = CVarBase::CheckFile(m_path.Path(), false);
        EXPECT_EQ(blocksOnly.state, CVarBase::FileCheck::State::Sound) << c.what;
        EXPECT_TRUE(blocksOnly.damagedRecords.empty()) << c.what;

        CVarBase::RepairReport report;
        EXPECT_EQ(m_store.Repair(&report), 0) << c.what;
        ASSERT_EQ(report.keptRecords.size(), 1u) << c.what;
        EXPECT_EQ(report.keptRecords[0].id, k.GetId()) << c.what;
        EXPECT_EQ(report.keptRecords[0].description, "'Girokonto'") << c.what;
        EXPECT_EQ(report.keptRecords[0].firstBlock == k.GetFirstBlock(), !c.moved) << c.what;
        EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, CVarBase::FileCheck::State::Sound) << c.what;

        CKeptRecord back(&m_store);
        ASSERT_TRUE(m_store.LoadRecord(back, k.GetId())) << c.what;
        EXPECT_EQ(back.m_name, "Girokonto") << c.what;
        EXPECT_EQ(back.m_names.GetSize(), c.names) << c.what;
        EXPECT_EQ(back.m_values.GetSize(), 0) << c.what;
        EXPECT_EQ(back.m_note, CString('n', 300)) << c.what;  // as a new record has it
        EXPECT_EQ(Values(11), (std::vector<int32_t>{1, 3})) << c.what;
        int kept = 0;
        for (CKeptRecord r(&m_store); r.ReadNext();)
            ++kept;
        EXPECT_EQ(kept, 1) << c.what;  // one run of the record, not two
        EXPECT_NE(Log().find("KEPT AT BLOCK"), std::string::npos) << c.what;
        EXPECT_EQ(m_fileErrors, 0) << c.what;
    }
}
