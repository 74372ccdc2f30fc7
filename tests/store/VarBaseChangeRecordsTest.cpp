// Changing many records where they stand in one batch: every record is
// saved, only the blocks that changed are written, a refusal or a failed
// write leaves every record as it was and the locks are given back, and a
// writer killed at any write or torn at any page boundary of one leaves
// every record whole in its old or its new version.
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

constexpr int64_t kBatchPage = 4096;

CString BatchText(int key, int version)
{
    CString t;
    t.Format("K%d v%d ", key, version);
    return t;
}

// The records of the batch tests by key: serialised size before and after,
// and whether the change touches the text only (the version is in the text;
// the value, which the filler follows, stays).
struct BatchKey {
    int bytes;
    int newBytes;
    bool textOnly = false;
};
// Single-block records over more than one page, one that stays as it is
// (so that the changed blocks come in two groups), two of five blocks that
// change throughout, one of them shrinking, and one of five blocks that
// changes in its first block only.
std::vector<BatchKey> BatchKeys()
{
    std::vector<BatchKey> keys;
    for (int i = 0; i < 20; ++i)
        keys.push_back({120, 120});
    keys.push_back({1000, 1000});
    keys.push_back({1000, 600});
    for (int i = 0; i < 10; ++i)
        keys.push_back({120, 120});
    keys.push_back({1000, 1000, true});
    return keys;
}
constexpr int kBatchUnchanged = 20 + 2 + 3;  // the key the change leaves alone

void FillBatch(CTestRecord& r, int key, int version, int bytes)
{
    r.m_value = key * 1000 + (BatchKeys()[key].textOnly ? 0 : version);
    r.SetSize(bytes, BatchText(key, version));
}

// Writes the records of BatchKeys() in version 0 to \p path; their runs.
std::vector<CVarBase::RunRef> WriteBatchFile(const CString& path)
{
    CVarBase store(path);
    std::vector<CVarBase::RunRef> runs;
    const std::vector<BatchKey> keys = BatchKeys();
    for (int key = 0; key < static_cast<int>(keys.size()); ++key) {
        CTestRecord r(10, &store);
        FillBatch(r, key, 0, keys[key].bytes);
        EXPECT_TRUE(store.InsertRecord(r, true));
        runs.push_back({r.GetFirstBlock(), r.GetId()});
    }
    return runs;
}

// The change of the tests: every key but one goes to version 1.
bool ToVersionOne(CVarData& rec)
{
    auto& r = static_cast<CTestRecord&>(rec);
    const int key = r.m_value / 1000;
    if (key != kBatchUnchanged)
        FillBatch(r, key, 1, BatchKeys()[key].newBytes);
    return true;
}

// Key -> version of every record of \p path; a failure for a mixture, a
// record twice or missing, or a version the change cannot give.
std::map<int, int> BatchVersions(const CString& path, const std::string& when)
{
    CVarBase store(path);
    store.SetReadOnly(true);
    std::map<int, int> seen;
    const std::vector<BatchKey> keys = BatchKeys();
    CTestRecord r(10, &store);
    for (r.m_padOk = true; r.ReadNext(); r.m_padOk = true) {
        const int key = r.m_value / 1000;
        int version = -1;
        EXPECT_EQ(std::sscanf(r.m_text.GetString(), "K%*d v%d", &version), 1) << when;
        EXPECT_TRUE(r.m_padOk) << "record " << key << " is a mixture, " << when;
        EXPECT_EQ(r.m_text, BatchText(key, version)) << when;
        EXPECT_EQ(r.m_value % 1000, keys[key].textOnly ? 0 : version) << "record " << key << " is a mixture, " << when;
        EXPECT_TRUE(version == 0 || (version == 1 && key != kBatchUnchanged)) << when;
        const int size = 9 + r.m_text.GetLength() + r.m_pad;
        EXPECT_EQ(size, version == 0 ? keys[key].bytes : keys[key].newBytes) << when;
        EXPECT_TRUE(seen.emplace(key, version).second) << "record " << key << " twice, " << when;
    }
    EXPECT_EQ(seen.size(), keys.size()) << "a record is lost, " << when;
    return seen;
}

// Runs \p body in a child process that ends with its result; the exit
// code, -1 when the child did not end by itself.
int InChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class VarBaseChangeRecordsTest : public testing::Test {
protected:
    void SetUp() override { m_store.SetTiming(FastTiming()); }
    std::vector<uint8_t> Bytes() const { return ReadFileBytes(m_path.c_str()); }
    std::string Log() const { return ReadText(m_path.Log()); }
    // Whether another holder of the file can lock all of it: the store holds no lock.
    bool FileUnlocked() const
    {
        CStoreFile other;
        return other.Open(m_path.Path()) && other.TryLock(0, 0);
    }

    CTempPath m_path{"batch"};
    CVarBase m_store{m_path.Path()};
};

}  // namespace

TEST_F(VarBaseChangeRecordsTest, EveryRecordIsSavedAndOnlyTheChangedBlocksAreWritten)
{
    const std::vector<CVarBase::RunRef> runs = WriteBatchFile(m_path.Path());
    const std::vector<uint8_t> before = Bytes();
    ASSERT_TRUE(m_store.Open());  // as the import holds it: the batch gives back its locks, not the level
    CTestRecord rec(10, &m_store);
    ASSERT_TRUE(m_store.ChangeRecords(rec, runs, ToVersionOne));
    EXPECT_TRUE(FileUnlocked());
    EXPECT_TRUE(m_store.Close());

    const std::map<int, int> versions = BatchVersions(m_path.Path(), "after the batch");
    for (const auto& [key, version] : versions)
        EXPECT_EQ(version, key == kBatchUnchanged ? 0 : 1) << key;
    // Each record stays where it stood and differs in the blocks that
    // changed only; the two of five blocks that changed throughout went
    // through copies that are cleared (zeros past the old end), the shrunk
    // one left free blocks.
    const std::vector<uint8_t> after = Bytes();
    ASSERT_EQ(after.size(), before.size() + (5 + 3) * 256);  // the new versions of the two
    for (size_t at = before.size(); at < after.size(); ++at)
        ASSERT_EQ(after[at], 0) << at;
    const std::vector<BatchKey> keys = BatchKeys();
    for (size_t key = 0; key < runs.size(); ++key) {
        const size_t at = static_cast<size_t>(runs[key].first) * 256;
        EXPECT_EQ(Le32(after, at + 4), runs[key].id);
        const int blocks = (keys[key].bytes + 247) / 248;
        for (int k = 0; k < blocks; ++k) {
            const size_t b = at + 256 * k;
            const bool same = std::equal(before.begin() + b, before.begin() + b + 256, after.begin() + b);
            const bool changes = static_cast<int>(key) != kBatchUnchanged && (k == 0 || !keys[key].textOnly);
            EXPECT_EQ(same, !changes) << key << " block " << k;
        }
    }
    const size_t shrunk = static_cast<size_t>(runs[21].first + 4) * 256;
    EXPECT_EQ(after[shrunk], 0);  // the fifth block of the shrunk record is free
    EXPECT_EQ(CVarBase::CheckFile(m_path.Path()).state, CVarBase::FileCheck::State::Sound);

    // The store's index follows: the records load, the free block is used.
    CTestRecord back(10, &m_store);
    ASSERT_TRUE(m_store.LoadRecord(back, runs[21].id));
    EXPECT_EQ(back.GetBlockCount(), 3);
    CTestRecord small(10, &m_store);
    small.SetSize(100);
    ASSERT_TRUE(m_store.InsertRecord(small, true));
    EXPECT_EQ(small.GetFirstBlock(), runs[21].first + 3);
    EXPECT_TRUE(m_store.ChangeRecords(rec, {}, ToVersionOne));
}

TEST_F(VarBaseChangeRecordsTest, ARefusalWritesNothingAndGivesBackTheLocks)
{
    const std::vector<CVarBase::RunRef> runs = WriteBatchFile(m_path.Path());
    const std::vector<uint8_t> before = Bytes();
    auto grows = [](CVarData& rec) {
        ToVersionOne(rec);
        auto& r = static_cast<CTestRecord&>(rec);
        if (r.m_value / 1000 == 30)
            r.SetSize(400, BatchText(30, 1));
        return true;
    };
    auto givesUp = [](CVarData& rec) { return ToVersionOne(rec) && static_cast<CTestRecord&>(rec).m_value / 1000 != 28; };
    auto deletes = [](CVarData& rec) {
        ToVersionOne(rec);
        if (static_cast<CTestRecord&>(rec).m_value / 1000 == 29)
            rec.SetStatus(0);
        return true;
    };
    std::vector<CVarBase::RunRef> twice = runs, wrongId = runs, outside = runs;
    twice.push_back(runs[3]);
    wrongId[31].id = runs[30].id;
    outside.push_back({9999, 77});
    struct Case {
        const char* what;
        std::vector<CVarBase::RunRef> runs;
        std::function<bool(CVarData&)> change;
        const char* logged;
    };
    const Case cases[] = {
        {"a record grows", runs, grows, "RECORD GROWS"},
        {"the change gives up", runs, givesUp, "CHANGE GIVEN UP"},
        {"a record is deleted", runs, deletes, "RECORD DELETED OR MOVED"},
        {"a run twice", twice, ToVersionOne, "RUN OUTSIDE THE FILE OR TWICE"},
        {"a run of another record", wrongId, ToVersionOne, "TEST BLOCK FAILED"},
        {"a run past the file", outside, ToVersionOne, "RUN OUTSIDE THE FILE OR TWICE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_store.Open());
        CTestRecord rec(10, &m_store);
        EXPECT_FALSE(m_store.ChangeRecords(rec, c.runs, c.change)) << c.what;
        EXPECT_TRUE(FileUnlocked()) << c.what;
        EXPECT_TRUE(m_store.Close());
        EXPECT_FALSE(m_store.IsOpen()) << c.what;
        EXPECT_EQ(Bytes(), before) << c.what;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
    }

    // Another holder of the file has a block: the batch waits, gives up and
    // writes nothing.
    CStoreFile other;
    ASSERT_TRUE(other.Open(m_path.Path()));
    ASSERT_TRUE(other.TryLock(runs[5].first * 256, 256));
    CTestRecord rec(10, &m_store);
    EXPECT_FALSE(m_store.ChangeRecords(rec, runs, ToVersionOne));
    EXPECT_FALSE(m_store.IsOpen());
    EXPECT_EQ(Bytes(), before);
    other.Close();
    // A read-only store refuses at once.
    m_store.SetReadOnly(true);
    EXPECT_FALSE(m_store.ChangeRecords(rec, runs, ToVersionOne));
    m_store.SetReadOnly(false);
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(m_store.ChangeRecords(rec, runs, ToVersionOne));
    EXPECT_NE(Bytes(), before);
}

// The writes of the batch fail from the second one on (the file size limit
// falls below the second group of changed blocks after the first write and
// rises again once that write is taken back): every record keeps its stored
// version, and so does the file.
TEST_F(VarBaseChangeRecordsTest, AFailedWriteTakesBackWhatWasWritten)
{
    const std::vector<CVarBase::RunRef> runs = WriteBatchFile(m_path.Path());
    const std::vector<uint8_t> before = Bytes();
    const int code = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        static int s_errors = 0;
        CVarBase::SetFileErrorHandler([](const CString&, const CString&) { ++s_errors; });
        CVarBase store(m_path.Path());
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t low = static_cast<rlim_t>(runs[kBatchUnchanged].first) * 256;
        int writes = 0;
        store.SetWriteObserver([&](bool) {
            rlimit l = limit;
            if (++writes == 2)  // the copies, then the first group of blocks
                l.rlim_cur = low;
            ::setrlimit(RLIMIT_FSIZE, &l);
        });
        CTestRecord rec(10, &store);
        const bool saved = store.ChangeRecords(rec, runs, ToVersionOne);
        // Written: the copies, the first group; back: both groups; the copies
        // cleared. The failure is reported.
        return saved ? 1 : writes != 5 ? 2 : s_errors != 1 ? 3 : 0;
    });
    EXPECT_EQ(code, 0);
    const std::vector<uint8_t> after = Bytes();
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    for (size_t at = before.size(); at < after.size(); ++at)
        ASSERT_EQ(after[at], 0) << at;
    EXPECT_NE(Log().find("WRITE IN PLACE FAILED, STORED VERSIONS WRITTEN BACK"), std::string::npos) << Log();
    for (const auto& [key, version] : BatchVersions(m_path.Path(), "after the failed write"))
        EXPECT_EQ(version, 0) << key;
}

// --- a writer killed inside the batch -------------------------------------------

namespace {

int g_batchWrite = 0;  // the write to end at
int g_batchCut = 0;    // -1: before it; else at its page boundary of that number

size_t BatchCut(int64_t offset, size_t count)
{
    if (g_batchWrite-- != 0)
        return count;
    if (g_batchCut < 0)
        ::_exit(0);
    const int64_t at = (offset / kBatchPage + 1 + g_batchCut) * kBatchPage;
    if (at >= offset + static_cast<int64_t>(count))
        ::_exit(1);  // the write has no such boundary
    return static_cast<size_t>(at - offset);
}

}  // namespace

TEST_F(VarBaseChangeRecordsTest, AWriterKilledAtAnyWriteOrPageBoundaryLeavesEveryRecordWhole)
{
    const std::vector<CVarBase::RunRef> runs = WriteBatchFile(m_path.Path());
    const std::vector<uint8_t> start = Bytes();
    int kills = 0;
    bool allDone = false;
    for (int write = 0; write < 50 && !allDone; ++write) {
        for (int cut = -1;; ++cut) {
            WriteFileBytes(m_path.c_str(), start);
            const int code = InChild([&] {
                g_batchWrite = write;
                g_batchCut = cut;
                CStoreFile::SetWriteHook(BatchCut);
                CVarBase store(m_path.Path());
                CTestRecord rec(10, &store);
                return store.ChangeRecords(rec, runs, ToVersionOne) ? 2 : 3;
            });
            // 0: killed; 1: the write has no such boundary; 2: the batch is done.
            ASSERT_TRUE(code >= 0 && code <= 2) << "write " << write << " cut " << cut << ": " << code;
            allDone = code == 2;
            if (code != 0)
                break;
            ++kills;
            const std::string when = "write " + std::to_string(write) + ", cut " + std::to_string(cut);
            using State = CVarBase::FileCheck::State;
            const State state = CVarBase::CheckFile(m_path.Path()).state;
            ASSERT_TRUE(state == State::Sound || state == State::Damaged) << when;
            BatchVersions(m_path.Path(), when);
            // Work goes on: the batch run again finishes it.
            CVarBase store(m_path.Path());
            CTestRecord rec(10, &store);
            std::vector<CVarBase::RunRef> now;
            while (rec.ReadNext())
                now.push_back({rec.GetFirstBlock(), rec.GetId()});
            EXPECT_TRUE(store.ChangeRecords(rec, now, ToVersionOne)) << when;
            for (const auto& [key, version] : BatchVersions(m_path.Path(), when + ", run again"))
                EXPECT_EQ(version, key == kBatchUnchanged ? 0 : 1) << when;
            if (HasFailure())
                return;
        }
    }
    EXPECT_TRUE(allDone);
    EXPECT_GT(kills, 5);
    std::printf("[ batch ] %d kills\n", kills);
}
