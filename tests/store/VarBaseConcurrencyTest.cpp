// Several writers on one data file: threads of this process on one store,
// and two processes with their own stores. No record may be lost or mixed.
#include <map>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

// The fate of record i of a writer: deleted, grown (moved), shrunk or kept.
enum class Fate { Deleted, Grown, Shrunk, Kept };
Fate FateOf(int i)
{
    if (i % 7 == 0)
        return Fate::Deleted;
    if (i % 3 == 0)
        return Fate::Grown;
    if (i % 5 == 0)
        return Fate::Shrunk;
    return Fate::Kept;
}
int SizeOf(Fate f) { return f == Fate::Grown ? 700 : f == Fate::Shrunk ? 60 : 300; }

CVarBaseTiming PatientTiming()
{
    CVarBaseTiming t;
    t.lockTimeoutMs = 20000;
    t.lockRetryMs = 1;
    return t;
}

CString TextOf(int tag, int i)
{
    CString s;
    s.Format("W%d-%d", tag, i);
    return s;
}

// One writer: inserts \p count records (every fourth through a batch
// append), then changes each by its fate. Returns false on any failure.
bool RunWriter(CVarBase& store, int tag, int count)
{
    std::vector<DWORD> ids;
    for (int i = 0; i < count; ++i) {
        if (i % 4 == 3) {
            std::vector<std::unique_ptr<CTestRecord>> batch;
            std::vector<CVarData*> ptrs;
            for (int k = 0; k < 2 && i < count; ++k, ++i) {
                batch.push_back(std::make_unique<CTestRecord>(10, &store));
                batch.back()->m_value = tag * 100000 + i;
                batch.back()->SetSize(300, TextOf(tag, i));
                ptrs.push_back(batch.back().get());
            }
            --i;
            if (!store.AppendRecords(ptrs))
                return false;
            for (auto& r : batch)
                ids.push_back(r->GetId());
            continue;
        }
        CTestRecord r(10, &store);
        r.m_value = tag * 100000 + i;
        r.SetSize(300, TextOf(tag, i));
        if (!store.InsertRecord(r, true))
            return false;
        ids.push_back(r.GetId());
    }
    for (int i = 0; i < count; ++i) {
        CTestRecord r(10, &store);
        if (!store.LoadRecord(r, ids[i]) || r.m_value != tag * 100000 + i || r.m_text != TextOf(tag, i))
            return false;
        const Fate f = FateOf(i);
        if (f == Fate::Kept)
            continue;
        if (f == Fate::Deleted)
            r.SetStatus(0);
        else
            r.SetSize(SizeOf(f), TextOf(tag, i));
        if (!store.SaveRecord(r))
            return false;
    }
    return true;
}

// Checks the file: for each writer tag exactly the surviving records, each
// with its own text and size, and every id once.
void CheckFile(CVarBase& store, const std::vector<int>& tags, int count)
{
    std::map<int, std::map<int, CTestRecord>> seen;
    std::set<DWORD> ids;
    CTestRecord r(10, &store);
    while (r.ReadNext()) {
        EXPECT_TRUE(ids.insert(r.GetId()).second) << "id twice: " << r.GetId();
        EXPECT_TRUE(r.m_padOk) << r.GetId();
        const int tag = r.m_value / 100000, i = r.m_value % 100000;
        EXPECT_EQ(r.m_text, TextOf(tag, i));
        EXPECT_TRUE(seen[tag].emplace(i, r).second) << "record twice: " << tag << "/" << i;
    }
    for (int tag : tags) {
        for (int i = 0; i < count; ++i) {
            const Fate f = FateOf(i);
            const auto it = seen[tag].find(i);
            if (f == Fate::Deleted) {
                EXPECT_TRUE(it == seen[tag].end()) << tag << "/" << i;
                continue;
            }
            ASSERT_TRUE(it != seen[tag].end()) << "lost: " << tag << "/" << i;
            EXPECT_EQ(it->second.m_pad + 9 + it->second.m_text.GetLength(), SizeOf(f)) << tag << "/" << i;
        }
    }
    EXPECT_GT(store.GetNextId(), *ids.rbegin());
}

} // namespace

TEST(VarBaseConcurrency, ThreadsShareOneStore)
{
    CTempPath path("threads");
    CVarBase store(path.Path());
    store.SetTiming(PatientTiming());
    constexpr int kCount = 150;
    bool ok[3] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] { ok[t] = RunWriter(store, t + 1, kCount); });
    // A reader iterates meanwhile; it must never see a torn record.
    threads.emplace_back([&] {
        for (int round = 0; round < 20; ++round) {
            CTestRecord r(10, &store);
            while (r.ReadNext())
                EXPECT_TRUE(r.m_padOk);
        }
    });
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(ok[0] && ok[1] && ok[2]);
    CheckFile(store, {1, 2, 3}, kCount);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(ReadText(path.Log()), "");
}

TEST(VarBaseConcurrency, TwoProcessesWriteOneFile)
{
    CTempPath path("procs");
    constexpr int kCount = 200;
    {
        // The file exists before the second process starts.
        CVarBase store(path.Path());
        CTestRecord r(10, &store);
        r.m_value = 9 * 100000;
        r.SetSize(300, TextOf(9, 0));
        ASSERT_TRUE(store.InsertRecord(r, true));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second process opens the file through its own store.
        CVarBase store(path.Path());
        store.SetTiming(PatientTiming());
        const bool ok = RunWriter(store, 2, kCount);
        store.SetFileName("");
        ::_exit(ok ? 0 : 1);
    }
    CVarBase store(path.Path());
    store.SetTiming(PatientTiming());
    const bool ok = RunWriter(store, 1, kCount);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    CheckFile(store, {1, 2}, kCount);
    EXPECT_EQ(ReadText(path.Log()), "");
}

TEST(VarBaseConcurrency, AppendTakesTheLocksOfTheOtherWrites)
{
    CTempPath path("append");
    CVarBase store(path.Path());
    store.SetTiming(FastTiming());
    std::vector<std::unique_ptr<CTestRecord>> kept;
    std::vector<CVarData*> batch;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<CTestRecord>(10, &store));
        kept.back()->m_value = i;
        batch.push_back(kept.back().get());
    }
    kept[1]->SetId(40);  // a record that keeps its id
    EXPECT_TRUE(store.AppendRecords({}));
    ASSERT_TRUE(store.AppendRecords(batch));
    EXPECT_EQ(kept[0]->GetId(), 1u);
    EXPECT_EQ(kept[2]->GetId(), 41u);  // raised past the kept id
    EXPECT_EQ(store.GetNextId(), 42u);
    EXPECT_EQ(kept[2]->GetFirstBlock(), 3u);
    CTestRecord back(10, &store);
    ASSERT_TRUE(store.LoadRecord(back, 40));
    EXPECT_EQ(back.m_value, 1);
    back.SetSize(2000);
    EXPECT_TRUE(store.SaveRecord(back));  // appended records can be saved again

    // While another holder of the file has the header, the append waits and
    // then gives up without writing.
    CStoreFile other;
    ASSERT_TRUE(other.Open(path.Path()));
    ASSERT_TRUE(other.TryLock(0, 256));
    const std::vector<uint8_t> before = ReadFileBytes(path.c_str());
    CTestRecord more(10, &store);
    std::vector<CVarData*> one = {&more};
    EXPECT_FALSE(store.AppendRecords(one));
    EXPECT_EQ(ReadFileBytes(path.c_str()), before);
    EXPECT_FALSE(store.IsOpen());
}
