// Checking a file before it is used, the read-only store and the explicit
// repair: a file that is not a data file is recognised without a byte of it
// changing, a read-only store writes nothing, and only Repair clears damage.
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

using State = CVarBase::FileCheck::State;

class VarBaseCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_store.SetTiming(FastTiming());
        m_store.SetWriteObserver([this](bool written) { ++(written ? m_writes : m_refused); });
    }

    CTestRecord Insert(int bytes, int32_t value)
    {
        CTestRecord r(10, &m_store);
        r.m_value = value;
        r.SetSize(bytes);
        EXPECT_TRUE(m_store.InsertRecord(r, true));
        return r;
    }
    std::vector<int32_t> Values()
    {
        std::vector<int32_t> out;
        CTestRecord r(10, &m_store);
        while (r.ReadNext())
            out.push_back(r.m_value);
        return out;
    }
    // A data file of three records: blocks 1, 2-4 and 5.
    std::vector<uint8_t> MakeBook()
    {
        Insert(100, 1);
        Insert(600, 2);
        Insert(100, 3);
        m_store.SetFileName(m_path.Path());
        return ReadFileBytes(m_path.c_str());
    }
    bool LogExists() const { return ::access(m_path.Log().c_str(), F_OK) == 0; }

    CTempPath m_path;
    CVarBase m_store{m_path.Path()};
    int m_writes = 0;
    int m_refused = 0;
};

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> RandomBytes(size_t n)
{
    std::mt19937 random(4711);
    std::vector<uint8_t> out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

} // namespace

TEST_F(VarBaseCheckTest, ACheckTellsWhatAFileIsAndChangesNothing)
{
    const std::vector<uint8_t> book = MakeBook();
    std::vector<uint8_t> cut = book;
    cut.resize(3 * 256 + 100);  // ends inside the second record
    std::vector<uint8_t> debris = book;
    debris[5 * 256 + 1] = 3;    // record 3 claims to be the fourth block of a run
    std::vector<uint8_t> pdf = Text("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
    pdf.resize(3000, 'x');
    std::vector<uint8_t> zip = Text(std::string("PK\x03\x04", 4));
    zip.resize(1000, 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        State state;
        uint32_t damaged;
    };
    const Case kCases[] = {
        {"empty file", {}, State::Foreign, 0},
        {"text", Text("Einkauf Mehl 12,50\nMiete 800,00\n"), State::Foreign, 0},
        {"random bytes", RandomBytes(71 * 256 + 13), State::Foreign, 0},
        {"pdf", pdf, State::Foreign, 0},
        {"package (zip)", zip, State::Foreign, 0},
        {"cut inside the header", std::vector<uint8_t>(book.begin(), book.begin() + 100), State::Foreign, 0},
        {"data file", book, State::Sound, 0},
        {"data file cut inside a record", cut, State::Damaged, 2},  // the record's first block and the cut one
        {"data file with a stray block", debris, State::Damaged, 1},
    };
    for (const Case& c : kCases) {
        m_path.Remove();
        WriteFileBytes(m_path.c_str(), c.bytes);
        const CVarBase::FileCheck check = CVarBase::CheckFile(m_path.Path());
        EXPECT_EQ(check.state, c.state) << c.what;
        EXPECT_EQ(check.damagedBlocks, c.damaged) << c.what;
        EXPECT_EQ(ReadFileBytes(m_path.c_str()), c.bytes) << c.what;
        EXPECT_FALSE(LogExists()) << c.what;
    }
    m_path.Remove();
    EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, State::Missing);
    EXPECT_EQ(CStoreFile::GetFileLength(m_path.Path()), -1);  // not created
}

TEST_F(VarBaseCheckTest, AReadOnlyStoreReadsAndRefusesEveryWrite)
{
    std::vector<uint8_t> f = MakeBook();
    f[5 * 256 + 1] = 3;  // a damaged block that a reader used to clear
    WriteFileBytes(m_path.c_str(), f);
    m_store.SetReadOnly(true);
    m_store.SetFileName(m_path.Path());  // the mode stays with the store
    ASSERT_TRUE(m_store.IsReadOnly());
    m_writes = 0;

    EXPECT_EQ(Values(), (std::vector<int32_t>{1, 2}));
    CTestRecord r(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecordAt(r, 1));
    r.m_value = 9;
    EXPECT_FALSE(m_store.SaveRecord(r));
    CTestRecord fresh(10, &m_store);
    EXPECT_FALSE(m_store.InsertRecord(fresh, true));
    EXPECT_FALSE(m_store.AppendRecords({&fresh}));
    EXPECT_FALSE(m_store.RebuildNextId());
    EXPECT_EQ(m_store.Repair(), -1);
    EXPECT_FALSE(m_store.DeleteFile());

    EXPECT_EQ(ReadFileBytes(m_path.c_str()), f);
    EXPECT_EQ(m_writes, 0);
    EXPECT_GE(m_refused, 6);

    // A missing file is not created.
    CTempPath missing;
    m_store.SetFileName(missing.Path());
    EXPECT_EQ(Values(), (std::vector<int32_t>{}));
    EXPECT_EQ(CStoreFile::GetFileLength(missing.Path()), -1);
}

TEST_F(VarBaseCheckTest, EveryWriteIsSeenByTheObserver)
{
    CTestRecord a = Insert(100, 1);
    const int afterInsert = m_writes;
    EXPECT_GE(afterInsert, 2);  // the header and the record
    a.m_value = 2;
    ASSERT_TRUE(m_store.SaveRecord(a));
    EXPECT_GT(m_writes, afterInsert);
    const int afterSave = m_writes;
    Values();
    EXPECT_EQ(m_writes, afterSave);  // reading writes nothing
    EXPECT_EQ(m_refused, 0);
}

TEST_F(VarBaseCheckTest, RepairClearsTheDamageAndKeepsTheRest)
{
    std::vector<uint8_t> f = MakeBook();
    f.resize(3 * 256 + 100);  // cut inside record 2 (blocks 2-4)
    PutLe32(f, 4, 1);         // and a header that would hand out id 1 again
    WriteFileBytes(m_path.c_str(), f);
    ASSERT_EQ(CVarBase::CheckFile(m_path.Path()).state, State::Damaged);

    EXPECT_EQ(m_store.Repair(), 2);  // block 2 and the cut block 3
    const std::vector<uint8_t> after = ReadFileBytes(m_path.c_str());
    ASSERT_EQ(after.size(), 4u * 256);
    EXPECT_TRUE(std::equal(f.begin() + 256, f.begin() + 2 * 256, after.begin() + 256));  // record 1 kept
    EXPECT_TRUE(std::all_of(after.begin() + 2 * 256, after.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, State::Sound);
    EXPECT_NE(ReadText(m_path.Log()).find("REPAIR - DAMAGED BLOCK 3 CLEARED"), std::string::npos);
    EXPECT_EQ(Values(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Insert(100, 4).GetId(), 2u);  // above every stored id
    EXPECT_EQ(m_store.Repair(), 0);
}

TEST_F(VarBaseCheckTest, RepairMendsTheHeaderAndKeepsWhatACutLeftWhole)
{
    // Records 1, 2 and 3 in blocks 1, 2-4 and 5 (record 3 has 100 bytes).
    const std::vector<uint8_t> book = MakeBook();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        uint32_t damaged;                  // blocks the check counts
        int cleared;                       // blocks the repair clears
        std::vector<int32_t> values;       // records after the repair
        uint32_t nextId;                   // header after the repair
        bool cut;                          // a cut last block found, completed and kept
        bool lostNextId;                   // a lost next id found
        bool nextIdSet;                    // the repair set the next id
    };
    const Case kCases[] = {
        {"record with the last id beside a stray block",
         [](std::vector<uint8_t>& f) {
             PutLe32(f, 5 * 256 + 4, 0xFFFFFFFF);
             f.resize(7 * 256);
             f[6 * 256] = 1;  // a stray block
             f[6 * 256 + 2] = 4;
         },
         1, 1, {1, 2, 3}, 0xFFFFFFFF, false, false, true},
        {"header without its next id", [](std::vector<uint8_t>& f) { PutLe32(f, 4, 0); }, 1, 0, {1, 2, 3}, 4,
         false, true, true},
        {"header without next id over an empty book",
         [](std::vector<uint8_t>& f) {
             f.resize(256);
             PutLe32(f, 4, 0);
         },
         1, 0, {}, 1, false, true, true},
        {"last block lost its zero padding", [](std::vector<uint8_t>& f) { f.resize(5 * 256 + 8 + 100); }, 1, 0,
         {1, 2, 3}, 4, true, false, false},
        {"last block lost its padding and the header its next id",
         [](std::vector<uint8_t>& f) {
             f.resize(5 * 256 + 30);
             PutLe32(f, 4, 0);
         },
         2, 0, {1, 2, 3}, 4, true, true, true},
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> f = book;
        c.damage(f);
        m_path.Remove();
        WriteFileBytes(m_path.c_str(), f);
        const CVarBase::FileCheck check = CVarBase::CheckFile(m_path.Path());
        EXPECT_EQ(check.state, State::Damaged) << c.what;
        EXPECT_EQ(check.damagedBlocks, c.damaged) << c.what;
        EXPECT_EQ(check.strayBlocks, static_cast<uint32_t>(c.cleared)) << c.what;
        EXPECT_EQ(check.cutLastBlock, c.cut) << c.what;
        EXPECT_EQ(check.lostNextId, c.lostNextId) << c.what;
        m_store.SetFileName(m_path.Path());
        CVarBase::RepairReport report;
        EXPECT_EQ(m_store.Repair(&report), c.cleared) << c.what;
        // What it did, not only what it cleared: a kept cut block is no removed one.
        EXPECT_EQ(report.clearedBlocks, static_cast<uint32_t>(c.cleared)) << c.what;
        EXPECT_EQ(report.completedLastBlock, c.cut) << c.what;
        EXPECT_EQ(report.nextIdSet, c.nextIdSet) << c.what;
        EXPECT_TRUE(report.keptRecords.empty()) << c.what;
        EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, State::Sound) << c.what;
        EXPECT_EQ(ReadFileBytes(m_path.c_str()).size() % 256, 0u) << c.what;
        EXPECT_EQ(Values(), c.values) << c.what;
        EXPECT_EQ(m_store.GetNextId(), c.nextId) << c.what;
        CTestRecord fresh(10, &m_store);
        fresh.SetSize(20);
        EXPECT_EQ(m_store.InsertRecord(fresh, true), c.nextId != 0xFFFFFFFF) << c.what;
        if (c.nextId != 0xFFFFFFFF)
            EXPECT_EQ(fresh.GetId(), c.nextId) << c.what;
        m_store.SetFileName(m_path.Path());
    }
}

TEST_F(VarBaseCheckTest, AFileWithMoreBlocksThan32BitsCountIsRefused)
{
    MakeBook();
    ASSERT_EQ(::truncate(m_path.c_str(), static_cast<off_t>(0x100000000LL * 256)), 0);  // sparse: 1 TiB
    EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, State::TooLarge);
    std::vector<CString> errors;
    CVarBase::SetFileErrorHandler([&](const CString& text, const CString&) { errors.push_back(text); });
    m_store.SetFileName(m_path.Path());
    EXPECT_FALSE(m_store.Open());
    CTestRecord r(10, &m_store);
    r.SetSize(20);
    EXPECT_FALSE(m_store.InsertRecord(r, true));
    EXPECT_EQ(Values(), (std::vector<int32_t>{}));
    CVarBase::SetFileErrorHandler(nullptr);
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(CStoreFile::GetFileLength(m_path.Path()), 0x100000000LL * 256);  // nothing written
}
